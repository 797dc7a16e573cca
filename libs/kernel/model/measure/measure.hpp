#pragma once
// Measuring queries: mass properties, sub-shape distances, plane sections, copies, shared vertices.
#include "kernel/model/base/model_common.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace vx::kernel::model {

// 32 values: volume, area, centre (3), inertia matrix row by row (9), principal moments (3), principal
// axes (9), box min and max (6, zeros when void). A negative `area` is computed, any other is returned
// as given. Without volume: 0, area, fifteen zeros, the identity axes and the box.
bool compute_mass_properties(const Shape& shape, double area, bool with_volume, std::vector<double>& out);

// Sub-shape kinds: 1 edge, 2 vertex, anything else face; numbers as in the topology export.
// Output: distance, closest point on the first, closest point on the second.
bool subshape_distance(const Shape& shape, int kind_a, int number_a, int kind_b, int number_b,
                       std::vector<double>& out);

// Cuts the shape, or the faces at `numbers` when not empty, by a plane; output: E, then E edge records
// of the topology export with both faces -1.
bool section_by_plane(const Shape& shape, const std::array<double, 3>& point, const std::array<double, 3>& normal,
                      std::span<const std::int32_t> numbers, std::vector<double>& out);

// A copy with its own geometry and no triangulations (`ok` true), or the input itself (`ok` false).
Shape duplicate_shape(const Shape& shape, bool& ok);

// True when no vertex of `second` is a vertex of `first` (same kernel vertex and placement); false
// also when the kernel fails.
bool vertices_disjoint(const Shape& first, const Shape& second);

}  // namespace vx::kernel::model
