#pragma once
// Spline handles (tangent points of open interpolated splines) and the editing of a spline's points.
#include <optional>
#include <vector>

#include "sketch/records/sketch_records.hpp"
#include "sketch/geometry/spline_math.hpp"

namespace vx::sketch {

std::vector<DVec2> spline_control_points(const Sketch& s, SplineId spline);
// One optional handle position per point of an open interpolated spline; empty for other splines.
HandleList spline_handles(const Sketch& s, SplineId spline);
std::optional<DVec2> default_handle_position(const Sketch& s, SplineId spline, std::size_t index);
// The handle point of that spline point, created at its default position when missing.
std::optional<PointId> ensure_handle(Sketch& s, SplineId spline, std::size_t index);

// Polyline of a spline from its stored positions, `density` samples per span (per point for
// control splines).
std::vector<DVec2> spline_curve(const Sketch& s, SplineId spline, std::size_t density);

bool insert_spline_point(Sketch& s, SplineId spline, double x, double y);
std::optional<ConstraintMap> remove_spline_point(Sketch& s, PointId point, SplineId spline);
ConstraintMap clear_spline_handles(Sketch& s, SplineId spline);

}  // namespace vx::sketch
