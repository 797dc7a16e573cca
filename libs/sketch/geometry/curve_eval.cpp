/*
 * Turns resolved geometry into evenly spaced samples and decides whether a parameter or a
 * constraint belongs to a curve. Everything works on the values passed in and relies on the range,
 * periodicity and evaluation functions of the curve model. No state is kept between calls.
 */
#include "sketch/geometry/curve_eval.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vx::sketch {

std::optional<double> param_on_curve(const CurveGeometry& g, double t, double tol) {
  if (is_periodic(g)) return normalize_curve_param(g, t);
  const auto [lo, hi] = curve_param_range(g);
  if (!(t <= hi + tol && t >= lo - tol)) return std::nullopt;
  return std::clamp(t, lo, hi);
}

std::vector<CurveSample> sample_curve_params(const CurveGeometry& g) {
  const std::size_t n = curve_segment_count(g);
  const auto [lo, hi] = curve_param_range(g);
  std::vector<CurveSample> out;
  out.reserve(n + 1);
  for (std::size_t i = 0; i <= n; ++i) {
    // Dividing by n after multiplying makes i = 0 land exactly on lo. On a full circle the last
    // sample repeats the first point, up to rounding.
    const double t = static_cast<double>(i) * (hi - lo) / static_cast<double>(n) + lo;
    out.push_back({t, curve_point(g, t)});
  }
  return out;
}

// Both the constraint kind and the curve kind must match before ids are compared; a PointOnArc
// tested against a circle falls through every pair to false.
bool is_point_on_constraint(const PathCurve& curve, PointId point, const Constraint& c) {
  using namespace kind;
  if (const auto* k = std::get_if<PointOnLine>(&c))
    if (const auto* v = std::get_if<path_curve::Line>(&curve)) return k->p == point && k->l == v->value;
  if (const auto* k = std::get_if<PointOnCircle>(&c))
    if (const auto* v = std::get_if<path_curve::Circle>(&curve)) return k->p == point && k->c == v->value;
  if (const auto* k = std::get_if<PointOnArc>(&c))
    if (const auto* v = std::get_if<path_curve::Arc>(&curve)) return k->p == point && k->a == v->value;
  if (const auto* k = std::get_if<PointOnSpline>(&c))
    if (const auto* v = std::get_if<path_curve::Spline>(&curve)) return k->p == point && k->s == v->value;
  if (const auto* k = std::get_if<PointOnEllipse>(&c))
    if (const auto* v = std::get_if<path_curve::Ellipse>(&curve)) return k->p == point && k->e == v->value;
  if (const auto* k = std::get_if<PointOnConic>(&c))
    if (const auto* v = std::get_if<path_curve::Conic>(&curve)) return k->p == point && k->k == v->value;
  return false;
}

}  // namespace vx::sketch
