#pragma once
// The kernel adapter's core: the application's view of solids through the call bridge. Every fallible
// operation returns its result or a BuildError with its French/English text; shape arguments are
// borrowed, result shapes are new owned handles.
#include <atomic>
#include <cstdint>
#include <expected>
#include <span>
#include <variant>
#include <vector>

#include "kernel/adapter/messages.hpp"
#include "kernel/adapter/origins.hpp"
#include "kernel/traits/build_error.hpp"
#include "kernel/bridge/shape.hpp"

namespace vx::kernel::adapter {

using kernel::bridge::ShapeHandle;
using kernel::traits::BuildError;
using kernel::traits::Point3;

template <class T>
using Built = std::expected<T, BuildError>;

// True when the shape has no face.
bool is_empty_shape(const ShapeHandle& shape);

enum class BooleanOp : std::uint8_t { Union, Difference, Intersection, NewBody };

// Cancelled once `stop` is set: the kernel breaks its work off.
Built<ShapeWithOrigins> boolean_op(const ShapeHandle& body, const ShapeHandle& tool, BooleanOp kind,
                                   const std::atomic<bool>* stop = nullptr);

// A 3x4 affine matrix row by row: three linear coefficients then the translation, for x, y and z.
// The shape with the faces that lie on one surface merged, except across `kept_edges` (numbers in its edge
// map); each face's origin (FromBody) is, of the faces merged into it, the one of the lowest `face_rank`.
Built<ShapeWithOrigins> unify_faces(const ShapeHandle& shape, std::span<const std::int32_t> kept_edges,
                                    std::span<const std::int32_t> face_rank);

Built<ShapeHandle> transform_shape(const ShapeHandle& shape, std::span<const double> matrix);
// Relocates by a rigid matrix without copying; any other matrix goes through transform_shape.
Built<ShapeHandle> place_shape(const ShapeHandle& shape, std::span<const double> matrix);
// The same for a shape the caller found not empty (`is_empty_shape`), as when placing many copies of it.
Built<ShapeHandle> place_nonempty_shape(const ShapeHandle& shape, std::span<const double> matrix);
// Adds to the compound the copy `place_nonempty_shape` makes, without a handle of its own for it: the
// copies of a pattern go into their compound one by one.
Built<void> compound_add_placed(kernel::bridge::CompoundHandle& compound, const ShapeHandle& shape,
                                std::span<const double> matrix);

// One compound of all the shapes; an empty list gives an empty compound.
ShapeHandle make_compound(std::span<const ShapeHandle> shapes);

namespace primitive {
struct Box {
  double width = 0, depth = 0, height = 0;
  bool operator==(const Box&) const = default;
};
struct Cylinder {
  double radius = 0, height = 0;
  bool operator==(const Cylinder&) const = default;
};
struct Sphere {
  double radius = 0;
  bool operator==(const Sphere&) const = default;
};
struct Cone {
  double bottom_radius = 0, top_radius = 0, height = 0;
  bool operator==(const Cone&) const = default;
};
struct Torus {
  double major_radius = 0, minor_radius = 0;
  bool operator==(const Torus&) const = default;
};
}  // namespace primitive

using Primitive =
    std::variant<primitive::Box, primitive::Cylinder, primitive::Sphere, primitive::Cone, primitive::Torus>;

// The solid centred on the origin with its axis along +Z, then moved by the offset.
Built<ShapeHandle> make_primitive(const Primitive& primitive, Point3 offset);

// The common tail of the modelling operations: a failed call gives the operation's text, an empty result
// EmptySolid, otherwise the history read with the operation's rule.

Built<ShapeWithOrigins> convert_result(
    std::expected<kernel::bridge::ShapeWithHistory, kernel::bridge::BindingError> result, OriginRule rule,
    const Message& failure);

}  // namespace vx::kernel::adapter
