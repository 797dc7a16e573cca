#pragma once
// Spline handles (tangent points of open interpolated splines) and the editing of a spline's points.
#include <cstdint>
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
// The points a spline holds besides its defining points: start handle, end handle, then the inner
// handles in list order.
std::vector<PointId> spline_aux_points(const Spline& sp);

// Polyline of a spline from its stored positions, `density` samples per span (per point for
// control splines).
std::vector<DVec2> spline_curve(const Sketch& s, SplineId spline, std::size_t density);

// The B-spline of the spline at that index from its stored positions and flags; none past the last.
std::optional<BSplineData> sketch_spline_curve(const Sketch& s, std::uint64_t spline);

// One tooth of a curvature comb: a point of the curve, its unit left normal and its signed curvature
// (positive where the curve turns left).
struct CombSample {
  DVec2 point;
  DVec2 normal;
  double curvature = 0.0;
};
// About `total` samples spread evenly over the knot spans (at least three per span), by central
// differences; empty for a polyline (degree 1 or less) or a missing spline.
std::vector<CombSample> spline_curvature_comb(const Sketch& s, std::uint64_t spline, std::size_t total);

bool insert_spline_point(Sketch& s, SplineId spline, double x, double y);
std::optional<ConstraintMap> remove_spline_point(Sketch& s, PointId point, SplineId spline);
ConstraintMap clear_spline_handles(Sketch& s, SplineId spline);

}  // namespace vx::sketch
