/*
 * Evaluates a curve given as a variant of plain data, with one formula per kind chosen by
 * std::visit or std::get_if. Every evaluation starts from the parameter range and the point
 * function: arcs and ellipses have exact derivatives, while conics and splines get theirs by
 * differencing points. Curvature combines the two derivatives, and the nearest parameter comes
 * from sampling followed by interval shrinking. Nothing is stored between calls, and the parameter
 * is an angle for arcs and ellipses and 0 to 1 for lines and conics.
 */
#include "sketch/geometry/curve_model.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <numbers>

#include "record/overloaded.hpp"
#include "sketch/geometry/plane_geometry.hpp"
#include "sketch/geometry/spline_math.hpp"

namespace vx::sketch {

namespace {

using plane::norm;

constexpr double two_pi = 2.0 * std::numbers::pi;
}  // namespace

std::pair<double, double> curve_param_range(const CurveGeometry& g) {
  return std::visit(
      record::overloaded{[](const LineCurve&) { return std::pair{0.0, 1.0}; },
                         [](const ArcCurve& a) { return std::pair{a.start, a.end}; },
                         [](const EllipseCurve& e) { return std::pair{e.start, e.end}; },
                         [](const ConicCurve&) { return std::pair{0.0, 1.0}; },
                         [](const SplineCurve& s) {
                           std::size_t n = s.control_points.size();
                           // Both knot indices read below must exist, so too short a knot list
                           // falls back to 0 to 1. With degree 3 and 5 control points the domain
                           // runs from knots[3] to knots[5].
                           if (s.knots.size() <= n || s.knots.size() <= s.degree) return std::pair{0.0, 1.0};
                           return std::pair{s.knots[s.degree], s.knots[n]};
                         }},
      g);
}

bool is_periodic(const CurveGeometry& g) {
  // The sweep is compared with a tolerance because start + 2 pi - start need not give back exactly
  // 2 pi once rounded.
  if (auto* a = std::get_if<ArcCurve>(&g)) return std::abs(a->end - a->start - two_pi) < 1e-9;
  if (auto* e = std::get_if<EllipseCurve>(&g)) return std::abs(e->end - e->start - two_pi) < 1e-9;
  if (auto* s = std::get_if<SplineCurve>(&g)) return s->closed;
  return false;
}

double normalize_curve_param(const CurveGeometry& g, double t) {
  auto [lo, hi] = curve_param_range(g);
  if (is_periodic(g)) {
    // fmod keeps the sign of its first argument, so a negative remainder is lifted by one period.
    // On a circle from 0, t = -0.5 gives r = -0.5 and then about 5.783. The upper end hi maps to
    // lo.
    double r = std::fmod(t - lo, hi - lo);
    if (r < 0) r += std::abs(hi - lo);
    return lo + r;
  }
  return std::clamp(t, lo, hi);
}

DVec2 curve_point(const CurveGeometry& g, double t) {
  return std::visit(
      record::overloaded{[&](const LineCurve& l) {
                           return DVec2{l.base.x + t * l.delta.x, l.base.y + t * l.delta.y};
                         },
                         [&](const ArcCurve& a) {
                           return DVec2{a.center.x + a.radius * std::cos(t), a.center.y + a.radius * std::sin(t)};
                         },
                         [&](const EllipseCurve& e) {
                           // v is u turned a quarter turn counterclockwise. u must have unit
                           // length for the two radii to be true lengths. t is the ellipse's own
                           // parameter, not the polar angle of the point, unless the radii are
                           // equal or the point is on an axis.
                           DVec2 u = e.major_axis, v{-u.y, u.x};
                           double c = std::cos(t), s = std::sin(t);
                           return DVec2{e.center.x + e.major_radius * c * u.x + e.minor_radius * s * v.x,
                                        e.center.y + e.major_radius * c * u.y + e.minor_radius * s * v.y};
                         },
                         [&](const ConicCurve& k) {
                           double s = std::clamp(t, 0.0, 1.0);
                           // Rational quadratic Bezier weights, with the weight applied to the
                           // middle point only. At s = 0.5 and weight 1 they are 0.25, 0.5 and
                           // 0.25 with den = 1; a larger weight pulls the curve towards p1.
                           double b0 = (1 - s) * (1 - s), b1 = 2 * s * (1 - s) * k.weight, b2 = s * s;
                           double den = b0 + b1 + b2;
                           return DVec2{(b0 * k.p0.x + b1 * k.p1.x + b2 * k.p2.x) / den,
                                        (b0 * k.p0.y + b1 * k.p1.y + b2 * k.p2.y) / den};
                         },
                         [&](const SplineCurve& s) {
                           return bspline_point(s.knots, s.control_points, s.degree, normalize_curve_param(g, t));
                         }},
      g);
}

DVec2 curve_tangent(const CurveGeometry& g, double t) {
  // Divides by the actual distance between the two parameters, so the slope stays correctly scaled
  // when a caller cuts one side short at the end of the domain.
  auto quotient = [&](double a, double b) {
    DVec2 pa = curve_point(g, a), pb = curve_point(g, b);
    return DVec2{(pb.x - pa.x) / (b - a), (pb.y - pa.y) / (b - a)};
  };
  return std::visit(record::overloaded{[&](const LineCurve& l) { return l.delta; },
                                       [&](const ArcCurve& a) {
                                         return DVec2{-a.radius * std::sin(t), a.radius * std::cos(t)};
                                       },
                                       [&](const EllipseCurve& e) {
                                         DVec2 u = e.major_axis, v{-u.y, u.x};
                                         double c = std::cos(t), s = std::sin(t);
                                         return DVec2{-e.major_radius * s * u.x + e.minor_radius * c * v.x,
                                                      -e.major_radius * s * u.y + e.minor_radius * c * v.y};
                                       },
                                       [&](const ConicCurve&) {
                                         double h = 1e-5;
                                         // At t = 0 this becomes a one-sided difference over 0 to
                                         // 1e-5. Without the limits curve_point would clamp the
                                         // outer sample while the divisor still counted the full
                                         // width, halving the slope.
                                         return quotient(std::max(t - h, 0.0), std::min(t + h, 1.0));
                                       },
                                       [&](const SplineCurve& s) {
                                         auto [lo, hi] = curve_param_range(g);
                                         // The step follows the domain's length, so the knot scale
                                         // does not matter; the 1e-12 floor keeps it above zero. A
                                         // closed spline needs no limits, since curve_point wraps
                                         // a parameter that steps over the seam.
                                         double h = std::max(std::abs(hi - lo), 1e-12) * 1e-5;
                                         if (s.closed) return quotient(t - h, t + h);
                                         return quotient(std::max(t - h, lo), std::min(t + h, hi));
                                       }},
                    g);
}

DVec2 curve_second_derivative(const CurveGeometry& g, double t) {
  auto second = [&](double s, double h) {
    DVec2 a = curve_point(g, s + h), b = curve_point(g, s - h), c = curve_point(g, s);
    return DVec2{(a.x + b.x - 2 * c.x) / (h * h), (a.y + b.y - 2 * c.y) / (h * h)};
  };
  return std::visit(record::overloaded{[&](const LineCurve&) { return DVec2{}; },
                                       [&](const ArcCurve& a) {
                                         return DVec2{-a.radius * std::cos(t), -a.radius * std::sin(t)};
                                       },
                                       [&](const EllipseCurve& e) {
                                         DVec2 u = e.major_axis, v{-u.y, u.x};
                                         double c = std::cos(t), s = std::sin(t);
                                         return DVec2{-e.major_radius * c * u.x - e.minor_radius * s * v.x,
                                                      -e.major_radius * c * u.y - e.minor_radius * s * v.y};
                                       },
                                       [&](const ConicCurve&) {
                                         double h = 2e-4;
                                         // Both neighbours must stay within 0 to 1, or curve_point
                                         // would clamp one and distort the difference. The value
                                         // reported at t = 0 is therefore the one at 2e-4.
                                         return second(std::clamp(t, h, 1 - h), h);
                                       },
                                       [&](const SplineCurve& s) {
                                         auto [lo, hi] = curve_param_range(g);
                                         // Twenty times the tangent's step, because dividing by h
                                         // squared magnifies rounding error far more than dividing
                                         // by h. A domain of length 1 gives h = 2e-4.
                                         double h = std::max(std::abs(hi - lo), 1e-12) * 1e-5 * 20;
                                         if (s.closed) return second(t, h);
                                         // A domain shorter than two steps has no clamping range; evaluate at its
                                         // middle.
                                         double at = lo + h <= hi - h ? std::clamp(t, lo + h, hi - h) : 0.5 * (lo + hi);
                                         return second(at, h);
                                       }},
                    g);
}

// Positive where the curve turns left as t grows. An arc of radius 2 has a tangent of length 2 and
// a cross product of 4, giving 4 / 8 = 0.5. A vanishing tangent yields 0 instead of a division by
// zero.
double curve_curvature(const CurveGeometry& g, double t) {
  DVec2 d1 = curve_tangent(g, t), d2 = curve_second_derivative(g, t);
  double n = norm(d1);
  if (n < 1e-12) return 0.0;
  return (d1.x * d2.y - d1.y * d2.x) / (n * n * n);
}

std::size_t curve_segment_count(const CurveGeometry& g) {
  if (std::holds_alternative<LineCurve>(g)) return 1;
  if (std::holds_alternative<ConicCurve>(g)) return 128;
  if (auto* s = std::get_if<SplineCurve>(&g)) {
    std::size_t spans = 0;
    // Repeated knots make spans of zero width, which hold no part of the curve and are not
    // counted. Two real spans give 64 segments and three give 96.
    for (std::size_t i = s->degree; i < s->control_points.size() && i + 1 < s->knots.size(); ++i)
      if (s->knots[i] < s->knots[i + 1]) ++spans;
    return 32 * spans >= 65 ? 32 * spans : 64;
  }
  auto [lo, hi] = curve_param_range(g);
  double turns = std::ceil(std::abs(hi - lo) / two_pi * 360.0);
  // The cap is applied before the conversion, since converting a double too large for std::size_t
  // is undefined. A sweep of 0.1 rad is 5.73 degrees, rounded up to 6 and then raised to 16.
  return std::max<std::size_t>(16, static_cast<std::size_t>(std::min(turns, 1e7)));
}

double closest_curve_param(const CurveGeometry& g, double x, double y) {
  DVec2 p{x, y};
  if (auto* l = std::get_if<LineCurve>(&g)) {
    // The floor keeps a line of zero length from dividing by zero; its numerator is 0, so the
    // result is t = 0.
    double d2 = std::max(l->delta.x * l->delta.x + l->delta.y * l->delta.y, 1e-300);
    double t = ((p.x - l->base.x) * l->delta.x + (p.y - l->base.y) * l->delta.y) / d2;
    return std::clamp(t, 0.0, 1.0);
  }
  auto [lo, hi] = curve_param_range(g);
  // The samples of sample_curve_params, walked without building their list: the solver's residuals
  // ask for nearest parameters on every evaluation.
  std::size_t n = curve_segment_count(g);
  double best_t = lo, best_d = 0.0;
  bool have = false;
  for (std::size_t i = 0; i <= n; ++i) {
    double t = double(i) * (hi - lo) / double(n) + lo;
    DVec2 q = curve_point(g, t);
    double d = (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y);
    if (!have || std::strong_order(d, best_d) < 0) {
      best_d = d;
      best_t = t;
      have = true;
    }
  }
  double step = (hi - lo) / double(n);
  // The nearest sample may lie on either side of the true minimum, so the bracket spans one step
  // each way. On a periodic curve it may run past the seam, which lets a minimum there be
  // approached from both sides; otherwise it stops at the ends.
  double a = best_t - step, b = best_t + step;
  if (!is_periodic(g)) {
    a = std::max(a, lo);
    b = std::min(b, hi);
  }
  // Ternary search: each round drops the outer third next to the farther probe, so 80 rounds leave
  // about 1e-14 of the bracket. It relies on the distance having a single minimum inside the
  // bracket, which is why the seed sampling has to be fine enough.
  for (int it = 0; it < 80; ++it) {
    double third = (b - a) / 3;
    double m1 = a + third, m2 = b - third;
    DVec2 q1 = curve_point(g, m1), q2 = curve_point(g, m2);
    double d1 = (q1.x - p.x) * (q1.x - p.x) + (q1.y - p.y) * (q1.y - p.y);
    double d2 = (q2.x - p.x) * (q2.x - p.x) + (q2.y - p.y) * (q2.y - p.y);
    if (d2 > d1)
      b = m2;
    else
      a = m1;
  }
  // Brings a result found beyond the seam back into the domain.
  return normalize_curve_param(g, (a + b) * 0.5);
}

}  // namespace vx::sketch
