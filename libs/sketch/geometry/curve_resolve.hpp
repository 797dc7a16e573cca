#pragma once
// From a sketch's curves to evaluable geometry, and which curves end at a point and how they leave it.
#include <optional>
#include <vector>

#include "sketch/geometry/curve_model.hpp"
#include "sketch/records/sketch_records.hpp"

namespace vx::sketch {

// None for an index out of range, a line shorter than 1e-12 or a spline without consistent data.
std::optional<CurveGeometry> curve_geometry(const Sketch& s, const PathCurve& curve);

// Every curve but the two axis lines: lines, circles, arcs, splines, ellipses, conics.
std::vector<PathCurve> sketch_curves(const Sketch& s);

// The points that belong to a spline (points, then handles), an ellipse or a conic; empty otherwise.
std::vector<PointId> curve_own_points(const Sketch& s, const PathCurve& curve);

struct CurveEnd {
  PathCurve curve;
  bool at_end = false;  // false: the point is the curve's start
  bool operator==(const CurveEnd&) const = default;
};
std::vector<CurveEnd> curve_ends_at_point(const Sketch& s, PointId p);

struct CurveEndDirection {
  PathCurve curve;
  DVec2 direction;         // unit, away from the curve; (0, 0) without a usable tangent
  double curvature = 0.0;  // signed with respect to direction
  bool operator==(const CurveEndDirection&) const = default;
};
// How the first curve ending at the point leaves it.
std::optional<CurveEndDirection> curve_end_direction(const Sketch& s, PointId p);

}  // namespace vx::sketch
