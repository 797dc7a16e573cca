#pragma once
// The application side of the bound modelling operations: each takes its inputs from owned handles and
// views, calls the modelling unit and turns its answer into a result or a BindingError.
#include <atomic>
#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "kernel/bridge/shape.hpp"
#include "kernel/bridge/slice.hpp"

namespace vx::kernel::bridge {

// Any invertible affine map of 12 values, row by row; OperationFailed otherwise.
std::expected<ShapeHandle, BindingError> transform(const ShapeHandle& shape, F64Slice matrix);
// Rigid motions only; none for any other matrix.
std::optional<ShapeHandle> place(const ShapeHandle& shape, F64Slice matrix);
// Adds what `place` gives to the compound; false, adding nothing, where it gives none.
bool compound_add_placed(CompoundHandle& compound, const ShapeHandle& shape, F64Slice matrix);

// Fuse 0, cut 1 (body minus tool), any other value common. A set `stop` breaks the kernel's work off.
std::expected<ShapeWithHistory, BindingError> boolean(const ShapeHandle& body, const ShapeHandle& tool,
                                                      std::int32_t kind, const std::atomic<bool>* stop = nullptr);

// Faces on one surface merged across every edge but the kept ones (numbers in the shape's edge map); each
// face's history names the merged face of the lowest rank (one rank per face of the shape's face map).
std::expected<ShapeWithHistory, BindingError> unify_faces(const ShapeHandle& shape, I32Slice kept_edges,
                                                          I32Slice face_rank);

std::expected<ShapeWithHistory, BindingError> extrude(F64Slice regions, Point3 direction);
std::expected<ShapeWithHistory, BindingError> revolve(F64Slice regions, Point3 axis_point, Point3 axis_direction,
                                                      double angle);

std::expected<ShapeWithHistory, BindingError> press_pull(const ShapeHandle& body, I32Slice faces,
                                                         double distance);


// The 32 values of the kernel measurement. Mode 1 measures the volume; mode 0 only the area (index 1)
// and the box. A negative reference value asks for the area to be computed.
std::expected<std::vector<double>, BindingError> mass(const ShapeHandle& shape, double reference, std::int32_t mode);
// The volume a boolean measured of the shape it made, kept with its handle; none for any other handle.
std::optional<double> measured_volume(const ShapeHandle& shape);

// Distance, nearest point on the first element, nearest point on the second. Kinds: 0 face, 1 edge,
// 2 vertex, each indexed from 0 in the shape's maps.
std::expected<std::vector<double>, BindingError> distance(const ShapeHandle& shape, std::int32_t first_kind,
                                                          std::int32_t first_index, std::int32_t second_kind,
                                                          std::int32_t second_index);

}  // namespace vx::kernel::bridge
