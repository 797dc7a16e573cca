#pragma once
// Private to the kernel libraries' .cpp files: the steps of the fillet and chamfer ladder.
#include <TopoDS_Shape.hxx>

#include <cstdint>
#include <vector>

#include "kernel/model/solid/blend_state_kernel.hpp"

namespace vx::kernel::model {

// Blends the current images of the edges at `positions` and advances the state past the blend. False
// when nothing was blended (the state may then be partly advanced: restore a saved copy). Raises nothing.
bool try_edge_blend(BlendState& state, const std::vector<std::int32_t>& positions, std::int32_t type,
                    double a, double b, bool check_validity) noexcept;

// Edge positions grouped by the kernel's blend contours, then every ungrouped edge alone.
std::vector<std::vector<std::int32_t>> group_blend_edges(const BlendState& state, std::int32_t type);

// The kernel's validity verdict of the whole shape, through a process-wide cache of 4 shapes.
bool cached_shape_valid(const TopoDS_Shape& shape);

// The kernel's validity verdict of the faces of `new_shape` that `old_shape` does not have.
bool new_faces_valid(const TopoDS_Shape& old_shape, const TopoDS_Shape& new_shape);

// Merges same-domain faces and edges of the state's shape and advances the state. Raises kernel failures.
bool unify_faces_step(BlendState& state);

}  // namespace vx::kernel::model
