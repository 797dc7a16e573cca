#pragma once
// Unbounded forms of sketch curves for the radius join: points at a parameter and nearest parameters.
#include <optional>
#include <variant>
#include <vector>

#include "sketch/records/sketch_records.hpp"

namespace vx::sketch {

namespace join {
struct Line {  // parameter: signed distance along the unit direction
  DVec2 origin, direction;
  bool operator==(const Line&) const = default;
};
struct Ellipse {  // parameter: angle; a circle has equal semi-axes and axis (1, 0)
  double semi_major = 0.0, semi_minor = 0.0;
  DVec2 center, axis;
  bool operator==(const Ellipse&) const = default;
};
struct Polyline {  // parameter: arc length from the first point
  std::vector<DVec2> points;
  bool operator==(const Polyline&) const = default;
};
}  // namespace join
using JoinCurve = std::variant<join::Line, join::Ellipse, join::Polyline>;

// None for a zero-length line, an ellipse whose major point is its centre, a spline of fewer than two
// samples, a conic or an index out of range.
std::optional<JoinCurve> join_curve(const Sketch& s, const PathCurve& curve);

DVec2 join_curve_point(const JoinCurve& c, double t);
// Quick: exact for lines and polylines, to the whole degree for ellipses.
double join_curve_param(const JoinCurve& c, double x, double y);

struct JoinClosest {
  double t = 0.0;
  DVec2 point;
};
JoinClosest closest_on_join_curve(const JoinCurve& c, double x, double y);

}  // namespace vx::sketch
