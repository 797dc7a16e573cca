#pragma once
// Kernel-side forms of the measuring queries, for the unit's own sources and tests only.
#include "kernel/model/measure/measure.hpp"

#include <TopoDS_Shape.hxx>

#include <cstdint>
#include <span>
#include <vector>

namespace vx::kernel::model {

// 32 values: volume, area, centre, inertia, principal moments and axes, box. A negative `area`
// asks for it to be computed; without volume only the area and the box are filled.
bool compute_mass_properties(const TopoDS_Shape& shape, double area, bool with_volume, std::vector<double>& out);

// Kind 1 edge, 2 vertex, anything else face; numbered as in the topology export.
bool select_subshape(const TopoDS_Shape& shape, int kind, int number, TopoDS_Shape& result);
bool subshape_distance(const TopoDS_Shape& shape, int kind_a, int number_a, int kind_b, int number_b,
                       std::vector<double>& out);
bool section_by_plane(const TopoDS_Shape& shape, const double point[3], const double normal[3],
                      std::span<const std::int32_t> numbers, std::vector<double>& out);
// A deep copy without triangulations; when copying fails, the input itself with `ok` false.
TopoDS_Shape duplicate_shape(const TopoDS_Shape& shape, bool& ok);
bool vertices_disjoint(const TopoDS_Shape& first, const TopoDS_Shape& second);

}  // namespace vx::kernel::model
