#pragma once
// Evaluable geometry of one sketch curve: point, derivatives, curvature and nearest parameter.
#include <utility>
#include <variant>
#include <vector>

#include "sketch/records/sketch_records.hpp"

namespace vx::sketch {

struct LineCurve {
  DVec2 base;
  DVec2 delta;
};
// Circles are arcs from 0 to exactly 2 pi.
struct ArcCurve {
  double radius = 0.0;
  double start = 0.0;
  double end = 0.0;
  DVec2 center;
};
struct EllipseCurve {
  double major_radius = 0.0;
  double minor_radius = 0.0;
  double start = 0.0;
  double end = 0.0;
  DVec2 center;
  DVec2 major_axis;
};
struct ConicCurve {
  double weight = 1.0;
  DVec2 p0, p1, p2;
};
struct SplineCurve {
  bool closed = false;
  std::uint64_t degree = 3;
  std::vector<DVec2> control_points;
  std::vector<double> knots;
};

using CurveGeometry = std::variant<LineCurve, ArcCurve, EllipseCurve, ConicCurve, SplineCurve>;

std::pair<double, double> curve_param_range(const CurveGeometry& g);
bool is_periodic(const CurveGeometry& g);
double normalize_curve_param(const CurveGeometry& g, double t);
DVec2 curve_point(const CurveGeometry& g, double t);
DVec2 curve_tangent(const CurveGeometry& g, double t);
DVec2 curve_second_derivative(const CurveGeometry& g, double t);
double curve_curvature(const CurveGeometry& g, double t);
// The segments of the curve's even sampling (sample_curve_params): 1 a line, one a degree of turn (at
// least 16) an arc or an ellipse, 128 a conic, 32 a knot span (at least 64) a spline.
std::size_t curve_segment_count(const CurveGeometry& g);
// Seeded at the nearest of those samples (the earlier on a tie, in total order), then refined.
double closest_curve_param(const CurveGeometry& g, double x, double y);

}  // namespace vx::sketch
