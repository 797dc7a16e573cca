#pragma once
// Bound operations of the modelling unit for surface bodies and their edits, Form solids and the reading
// operations (plane sections, topology, hidden-line projection): each as the unit's answer or
// OperationFailed.
#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "kernel/bridge/binding_error.hpp"
#include "kernel/bridge/shape.hpp"
#include "kernel/bridge/slice.hpp"

namespace vx::kernel::adapter::bound_ops {

using kernel::bridge::BindingError;
using kernel::bridge::F64Slice;
using kernel::bridge::I32Slice;
using kernel::bridge::ShapeHandle;
using kernel::bridge::ShapeWithHistory;
using Numbers = std::expected<std::vector<double>, BindingError>;

// A result with the operation's flag: a closed shell became a solid.
struct FlaggedShape {
  ShapeWithHistory result;
  bool flag = false;
};

Numbers section(const ShapeHandle& body, kernel::traits::Point3 point, kernel::traits::Point3 normal,
                std::span<const std::int32_t> faces);
Numbers topology(const ShapeHandle& body);
Numbers edges(const ShapeHandle& body);
// `view`: origin, view direction, X direction.
Numbers project(const ShapeHandle& body, const std::array<double, 9>& view, bool with_hidden, bool exact,
                double deflection);

// Kinds 0 extrude, 1 revolve, 2 sweep, 3 loft, 4 patch.
std::expected<ShapeWithHistory, BindingError> surface(std::int32_t kind, F64Slice first, F64Slice second,
                                                      F64Slice numbers);
std::expected<FlaggedShape, BindingError> trim_faces(std::uint32_t code, const ShapeHandle& body, I32Slice indices,
                                                     F64Slice numbers);
std::expected<FlaggedShape, BindingError> form_solid(F64Slice patches, double tolerance);
std::expected<ShapeHandle, BindingError> compound_pair(const ShapeHandle& first, const ShapeHandle& second);
// True when no vertex of the second shape is a vertex of the first.
bool no_shared_vertex(const ShapeHandle& first, const ShapeHandle& second);

}  // namespace vx::kernel::adapter::bound_ops
