#pragma once
// Sampling of resolved curves, acceptance of a parameter as lying on a curve, and the point-on-curve
// constraint test; the evaluation itself is curve_model.hpp.
#include <optional>
#include <vector>

#include "sketch/geometry/curve_model.hpp"

namespace vx::sketch {

struct CurveSample {
  double param = 0.0;
  DVec2 point;
  bool operator==(const CurveSample&) const = default;
};

// Periodic: wrapped, always accepted. Otherwise accepted within tol of the domain and clamped to it;
// NaN is refused.
std::optional<double> param_on_curve(const CurveGeometry& g, double t, double tol);

// n + 1 samples in increasing parameter order: 1 segment for a line, one per degree of turn (at least
// 16) for arcs and ellipses, 128 for a conic, 32 per knot span (at least 64) for a spline.
std::vector<CurveSample> sample_curve_params(const CurveGeometry& g);

// Whether the constraint is the point-on-curve kind of that curve, naming this point and this curve.
bool is_point_on_constraint(const PathCurve& curve, PointId point, const Constraint& c);

}  // namespace vx::sketch
