/*
 * Turns parametric curves into polylines that are fine where a curve bends and coarse where it is
 * flat. Wrappers for arcs, conics, ellipses, B-splines and Béziers build an evaluator from
 * parameter to point and pass it to `sample`, which lays out uniform segments.
 * `Sampler::refine_span` then halves a segment for as long as the curve strays too far from its
 * chord. How far is too far comes from the policy through `span_tolerance`. The last two functions
 * evaluate single points of 3D curves and do no sampling.
 */
#include "kernel/traits/fine_sampling.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace vx::kernel::traits {
namespace {

constexpr double kEps = 2.220446049250313e-16;
// Depths 0 to 29 may split, so a segment is halved at most 30 times along one branch. This ends
// the recursion even where a curve jumps and its deviation never falls.
constexpr int kMaxDepth = 29;

// Small vector arithmetic shared by the 2D and 3D samplers.
Point2 sub(Point2 a, Point2 b) { return {a.x - b.x, a.y - b.y}; }
Point3 sub(Point3 a, Point3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Point2 axpy(Point2 a, double s, Point2 b) { return {a.x + s * b.x, a.y + s * b.y}; }
Point3 axpy(Point3 a, double s, Point3 b) { return {a.x + s * b.x, a.y + s * b.y, a.z + s * b.z}; }
double dot(Point2 a, Point2 b) { return a.x * b.x + a.y * b.y; }
double dot(Point3 a, Point3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Point2 grow_min(Point2 a, Point2 b) { return {std::min(a.x, b.x), std::min(a.y, b.y)}; }
Point3 grow_min(Point3 a, Point3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
Point2 grow_max(Point2 a, Point2 b) { return {std::max(a.x, b.x), std::max(a.y, b.y)}; }
Point3 grow_max(Point3 a, Point3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }
Point2 offset(Point2 p, double d) { return {p.x + d, p.y + d}; }
Point3 offset(Point3 p, double d) { return {p.x + d, p.y + d, p.z + d}; }

// Squared: the deviation takes one square root for its three points (the root is monotonic, so the
// root of the largest square is the largest distance).
template <class P>
double chord_distance2(P p, P s, P c, double len2) {
  const P ps = sub(p, s);
  if (len2 > 1e-300) {
    // Clamping measures a point beyond an end to that end, so a curve that overshoots its chord
    // counts as deviating. With s = (0,0) and c = (4,0), p = (1,3) gives u = 4/16 = 0.25 and the
    // result 9; p = (6,0) gives 1.5, clamped to 1, and the result 4.
    const double u = std::clamp(dot(ps, c) / len2, 0.0, 1.0);
    const P off = axpy(ps, -u, c);
    return dot(off, off);
  }
  // Start and end coincide, as when one segment covers a full turn. There is no chord direction,
  // so the distance to the shared point is the measure.
  return dot(ps, ps);
}

// The tolerance for a span's box, or none when the span needs no look.
std::optional<double> span_tolerance(const FixedTolerance& policy, Point2 lo, Point2 hi) {
  if (policy.clip) {
    const ClipRect& r = *policy.clip;
    // Strict comparisons keep a box that only touches the clip edge.
    if (r.min_x > hi.x || lo.x > r.max_x || r.min_y > hi.y || lo.y > r.max_y) return std::nullopt;
  }
  return policy.tolerance;
}
std::optional<double> span_tolerance(const ViewTolerance& policy, Point2 lo, Point2 hi) {
  // Without a callback the curve keeps its uniform points; calling an empty std::function would
  // throw.
  return policy.span_tolerance ? policy.span_tolerance(lo, hi) : std::nullopt;
}
std::optional<double> span_tolerance(const ViewTolerance3d& policy, Point3 lo, Point3 hi) {
  return policy.span_tolerance ? policy.span_tolerance(lo, hi) : std::nullopt;
}

template <class P>
struct Sample {
  double t;
  P point;
};

// The state shared by one curve's recursion. The evaluator, policy and output are references, so a
// sampler must not outlive the `sample` call that made it.
template <class P, class Eval, class Policy>
struct Sampler {
  const Eval& eval;
  const Policy& policy;
  std::vector<P>& out;
  std::uint64_t budget;

  // Writes only the points between s and e; the caller has written s and writes e afterwards. m
  // must be the curve at the middle parameter, because the children reuse q1 and q3 as their own
  // middles. For a unit circle in 16 segments with tolerance 0.01, the deviation is 1 - cos(pi/16)
  // = 0.019, so each segment splits once; the halves deviate by 0.005 and stop, giving 33 points.
  void refine_span(const Sample<P>& s, const Sample<P>& m, const Sample<P>& e, int depth) {
    if (depth > kMaxDepth || budget == 0) return;
    // The quarter points catch a curve that crosses its chord: an S shape can have m on the chord
    // and would look straight from m alone.
    const Sample<P> q1{(s.t + m.t) / 2.0, eval((s.t + m.t) / 2.0)};
    const Sample<P> q3{(m.t + e.t) / 2.0, eval((m.t + e.t) / 2.0)};
    const P c = sub(e.point, s.point);
    const double len2 = dot(c, c);
    const double d = std::sqrt(std::max({chord_distance2(q1.point, s.point, c, len2),
                                         chord_distance2(m.point, s.point, c, len2),
                                         chord_distance2(q3.point, s.point, c, len2)}));
    P lo = s.point, hi = s.point;
    for (const P& p : {e.point, m.point, q1.point, q3.point}) {
      lo = grow_min(lo, p);
      hi = grow_max(hi, p);
    }
    // The five samples can miss a bulge between them, so the box grows by twice the deviation
    // before the policy judges it.
    const std::optional<double> tol = span_tolerance(policy, offset(lo, -2.0 * d), offset(hi, 2.0 * d));
    // The negated comparisons make a NaN deviation or tolerance stop the recursion as well.
    if (!tol || !(d > *tol) || !(*tol > 0.0)) return;
    --budget;
    // First half, middle, second half keeps `out` in parameter order. The earlier part of a curve
    // also draws on the budget first, so later spans stay coarse once it is spent.
    refine_span(s, q1, m, depth + 1);
    out.push_back(m.point);
    refine_span(m, q3, e, depth + 1);
  }
};

template <class P, class Eval, class Policy>
std::vector<P> sample(const Eval& eval, double t0, double t1, std::uint64_t n, const Policy& policy,
                      std::optional<P> last = std::nullopt) {
  n = std::max<std::uint64_t>(n, 1);
  std::vector<P> out;
  // The uniform points are charged first: n = 16 leaves 40000 - 17 = 39983 splits of one point
  // each. A count beyond the limit, such as 50000, still gets its uniform points but no splits.
  Sampler<P, Eval, Policy> sampler{eval, policy, out, n + 1 > kFineSampleLimit ? 0 : kFineSampleLimit - (n + 1)};
  out.push_back(eval(t0));
  const double span = t1 - t0;
  const double count = static_cast<double>(n);
  for (std::uint64_t i = 0; i < n; ++i) {
    // The point is copied out of the vector because the pushes in `refine_span` may reallocate it.
    const Sample<P> s{static_cast<double>(i) * span / count + t0, out.back()};
    const bool final_segment = i + 1 == n;
    // The final end is t1 itself, since the computed value can miss it by rounding and the conic
    // evaluator tests for exactly 1.0.
    const double te = final_segment ? t1 : static_cast<double>(i + 1) * span / count + t0;
    const Sample<P> e{te, final_segment && last ? *last : eval(te)};
    const double tm = (s.t + e.t) / 2.0;
    const Sample<P> m{tm, eval(tm)};
    sampler.refine_span(s, m, e, 0);
    out.push_back(e.point);
  }
  return out;
}

template <class Policy>
std::vector<Point2> arc(Point2 c, double r, double a0, double a1, const Policy& policy) {
  const auto eval = [&](double t) { return Point2{c.x + r * std::cos(t), c.y + r * std::sin(t)}; };
  const Point2 end{c.x + r * std::cos(a1), c.y + r * std::sin(a1)};
  return sample<Point2>(eval, a0, a1, arc_segment_count(a0, a1), policy, std::optional<Point2>(end));
}

template <class Policy>
std::vector<Point2> conic(Point2 p0, Point2 p1, Point2 p2, double rho, const Policy& policy) {
  rho = std::clamp(rho, 0.01, 0.99);
  // This weight puts the point at t = 0.5 a fraction rho of the way from the chord's midpoint to
  // p1. rho = 0.5 gives w = 1, a parabola; rho = 0.75 gives w = 3. The clamp above keeps the
  // divisor away from zero.
  const double w = rho / (1.0 - rho);
  const auto eval = [&](double t) {
    if (t == 1.0) return p2;
    const double a = (1 - t) * (1 - t), b = 2 * t * (1 - t) * w, c = t * t;
    const double den = a + b + c;
    return Point2{(a * p0.x + b * p1.x + c * p2.x) / den, (a * p0.y + b * p1.y + c * p2.y) / den};
  };
  return sample<Point2>(eval, 0.0, 1.0, 8, policy);
}

// An ellipse as an evaluator. The axes are used as given, so a and b are the true radii only when
// u and v are perpendicular unit vectors.
struct EllipseFrame {
  Point2 c, u, v;
  double a, b;
  Point2 operator()(double t) const {
    const double ca = a * std::cos(t), sb = b * std::sin(t);
    return {c.x + ca * u.x + sb * v.x, c.y + ca * u.y + sb * v.y};
  }
};

// m is a point, not an offset from the centre. For c = (1,1) and m = (4,5) the axis is (3,4), so a
// = 5, u = (0.6,0.8) and v, a quarter turn counterclockwise, is (-0.8,0.6). A negative b therefore
// runs the ellipse clockwise. An axis too short to give a direction falls back to x.
EllipseFrame frame_from_major_end(Point2 c, Point2 m, double b) {
  const Point2 axis = sub(m, c);
  const double a = std::sqrt(dot(axis, axis));
  const Point2 u = a > kEps ? Point2{axis.x / a, axis.y / a} : Point2{1.0, 0.0};
  return {c, u, {-u.y, u.x}, a, b};
}

// De Boor's value on the knot span holding t, for a curve whose knot vector has the right length.
// Sketch degrees are small, so the triangle lives on the stack; only a higher degree allocates.
template <class P>
P de_boor(std::span<const P> control, std::span<const double> knots, std::size_t k, double t) {
  const std::size_t count = control.size();
  // Finds the last knot not above t, so a repeated knot yields its last copy. A t before the
  // domain stays on the first span.
  std::size_t j = k;
  for (std::size_t i = k; i < count; ++i)
    if (knots[i] <= t) j = i;
  constexpr std::size_t kStackPoints = 16;
  std::array<P, kStackPoints> stack_points;
  std::vector<P> heap_points;
  P* d = stack_points.data();
  // Degree k needs k + 1 points, so degrees up to 15 stay on the stack.
  if (k + 1 > kStackPoints) {
    heap_points.resize(k + 1);
    d = heap_points.data();
  }
  std::copy(control.begin() + static_cast<std::ptrdiff_t>(j - k),
            control.begin() + static_cast<std::ptrdiff_t>(j + 1), d);
  for (std::size_t r = 1; r <= k; ++r) {
    // Going down in i lets one array hold the triangle: d[i - 1] still belongs to the previous
    // level when d[i] is overwritten.
    for (std::size_t i = k; i >= r; --i) {
      const double lo = knots[i + j - k];
      const double den = knots[i + 1 + j - r] - lo;
      // A knot interval without length would divide by zero; alpha 0 keeps d[i - 1] instead. The
      // blend below is (1 - alpha) * d[i - 1] + alpha * d[i].
      const double alpha = std::abs(den) < 1e-12 ? 0.0 : (t - lo) / den;
      d[i] = axpy(axpy(d[i - 1], -alpha, d[i - 1]), alpha, d[i]);
    }
  }
  return d[k];
}

template <class Policy>
std::vector<Point2> bspline(std::span<const Point2> control, std::span<const double> knots,
                            std::uint64_t degree, Point2 end, const Policy& policy) {
  const std::size_t count = control.size();
  if (count == 0) return {};
  if (count == 1) return {control.front()};
  // The first test keeps a huge degree from wrapping the sum in the second.
  if (degree >= knots.size() || knots.size() != count + degree + 1)
    return {control.begin(), control.end()};
  const std::size_t k = degree;
  std::uint64_t intervals = 0;
  for (std::size_t i = 0; i + 1 < knots.size(); ++i)
    if (knots[i] < knots[i + 1]) ++intervals;
  const double t_end = knots[count];
  const auto eval = [&](double t) { return t >= t_end ? end : de_boor<Point2>(control, knots, k, t); };
  // Starts with two segments per non-empty knot interval: five cubic control points on knots 0 0 0
  // 0 0.5 1 1 1 1 have two intervals and so four segments.
  return sample<Point2>(eval, knots[k], t_end, 2 * std::max<std::uint64_t>(intervals, 1), policy);
}

template <class Policy>
std::vector<Point2> quadratic(Point2 p0, Point2 p1, Point2 p2, double t0, double t1, std::uint64_t n,
                              const Policy& policy) {
  // t0 and t1 need not be 0 and 1, so a part of the curve can be sampled.
  const auto eval = [&](double t) {
    const double a = (1 - t) * (1 - t), b = 2 * t * (1 - t), c = t * t;
    return Point2{a * p0.x + b * p1.x + c * p2.x, a * p0.y + b * p1.y + c * p2.y};
  };
  return sample<Point2>(eval, t0, t1, n, policy);
}

template <class Policy>
std::vector<Point2> cubic(Point2 p0, Point2 p1, Point2 p2, Point2 p3, double t0, double t1,
                          std::uint64_t n, const Policy& policy) {
  const auto eval = [&](double t) {
    const double s = 1 - t;
    const double a = s * s * s, b = 3 * t * s * s, c = 3 * t * t * s, d = t * t * t;
    return Point2{a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
  };
  return sample<Point2>(eval, t0, t1, n, policy);
}

}  // namespace

std::uint64_t arc_segment_count(double a0, double a1) {
  const double n = std::ceil(std::abs(a1 - a0) / (2.0 * std::numbers::pi) * 16.0);
  // NaN and values too large for 64 bits must be caught before the cast, which is undefined for
  // them; 2^64 is about 1.845e19.
  if (std::isnan(n)) return 2;
  if (n >= 1.8e19) return UINT64_MAX;
  return std::max<std::uint64_t>(static_cast<std::uint64_t>(n), 2);
}

std::vector<Point2> sample_fine(const Evaluator2& curve, double t0, double t1, std::uint64_t n,
                                const FixedTolerance& policy) {
  return sample<Point2>(curve, t0, t1, n, policy);
}
std::vector<Point2> sample_fine(const Evaluator2& curve, double t0, double t1, std::uint64_t n,
                                const ViewTolerance& policy) {
  return sample<Point2>(curve, t0, t1, n, policy);
}
std::vector<Point3> sample_curve3d_fine(const Evaluator3& curve, double t0, double t1, std::uint64_t n,
                                        const ViewTolerance3d& policy) {
  return sample<Point3>(curve, t0, t1, n, policy);
}

std::vector<Point2> sample_arc_fine(Point2 c, double r, double a0, double a1, const FixedTolerance& p) {
  return arc(c, r, a0, a1, p);
}
std::vector<Point2> sample_arc_fine(Point2 c, double r, double a0, double a1, const ViewTolerance& p) {
  return arc(c, r, a0, a1, p);
}
std::vector<Point2> sample_conic_fine(Point2 p0, Point2 p1, Point2 p2, double rho, const FixedTolerance& p) {
  return conic(p0, p1, p2, rho, p);
}
std::vector<Point2> sample_conic_fine(Point2 p0, Point2 p1, Point2 p2, double rho, const ViewTolerance& p) {
  return conic(p0, p1, p2, rho, p);
}
// The last point is evaluated at 2 pi, so it can differ from the first by rounding.
std::vector<Point2> sample_ellipse_fine(Point2 c, Point2 m, double b, const FixedTolerance& p) {
  return sample<Point2>(frame_from_major_end(c, m, b), 0.0, 2.0 * std::numbers::pi, 16, p);
}
std::vector<Point2> sample_ellipse_fine(Point2 c, Point2 m, double b, const ViewTolerance& p) {
  return sample<Point2>(frame_from_major_end(c, m, b), 0.0, 2.0 * std::numbers::pi, 16, p);
}
std::vector<Point2> sample_ellipse_range_fine(Point2 c, Point2 u, double a, Point2 v, double b, double t0,
                                              double t1, std::uint64_t n, const FixedTolerance& p) {
  return sample<Point2>(EllipseFrame{c, u, v, a, b}, t0, t1, n, p);
}
std::vector<Point2> sample_bspline_fine(std::span<const Point2> control, std::span<const double> knots,
                                        std::uint64_t degree, Point2 end, const FixedTolerance& p) {
  return bspline(control, knots, degree, end, p);
}
std::vector<Point2> sample_bspline_fine(std::span<const Point2> control, std::span<const double> knots,
                                        std::uint64_t degree, Point2 end, const ViewTolerance& p) {
  return bspline(control, knots, degree, end, p);
}
std::vector<Point2> sample_quadratic_bezier_fine(Point2 p0, Point2 p1, Point2 p2, double t0, double t1,
                                                 std::uint64_t n, const FixedTolerance& p) {
  return quadratic(p0, p1, p2, t0, t1, n, p);
}
std::vector<Point2> sample_quadratic_bezier_fine(Point2 p0, Point2 p1, Point2 p2, double t0, double t1,
                                                 std::uint64_t n, const ViewTolerance& p) {
  return quadratic(p0, p1, p2, t0, t1, n, p);
}
std::vector<Point2> sample_cubic_bezier_fine(Point2 p0, Point2 p1, Point2 p2, Point2 p3, double t0,
                                             double t1, std::uint64_t n, const FixedTolerance& p) {
  return cubic(p0, p1, p2, p3, t0, t1, n, p);
}
std::vector<Point2> sample_cubic_bezier_fine(Point2 p0, Point2 p1, Point2 p2, Point2 p3, double t0,
                                             double t1, std::uint64_t n, const ViewTolerance& p) {
  return cubic(p0, p1, p2, p3, t0, t1, n, p);
}

std::vector<Point2> sample_rational_bezier_fine(std::span<const Point2> control,
                                                std::span<const double> weights, double t0, double t1,
                                                std::uint64_t n, const FixedTolerance& policy) {
  const auto eval = [&](double t) {
    // No control points evaluate to the origin, so the result is a run of origins rather than an
    // empty list as for a B-spline.
    if (control.empty()) return Point2{};
    const int p = static_cast<int>(control.size()) - 1;
    double sx = 0.0, sy = 0.0, sw = 0.0;
    for (int i = 0; i <= p; ++i) {
      double binom = 1.0;
      // Each intermediate value is itself a binomial coefficient, so the divisions leave no
      // fraction. For p = 4 and i = 2: 1 * 4 / 1 = 4, then 4 * 3 / 2 = 6.
      for (int j = 0; j < i; ++j) binom = binom * (p - j) / (j + 1);
      const double w = static_cast<std::size_t>(i) < weights.size() ? weights[static_cast<std::size_t>(i)] : 1.0;
      const double bw = binom * std::pow(t, i) * std::pow(1.0 - t, p - i) * w;
      sx += bw * control[static_cast<std::size_t>(i)].x;
      sy += bw * control[static_cast<std::size_t>(i)].y;
      sw += bw;
    }
    // The floor prevents a division by zero when the weights cancel or vanish.
    const double den = std::max(sw, kEps);
    return Point2{sx / den, sy / den};
  };
  return sample<Point2>(eval, t0, t1, n, policy);
}

Point3 circle3d_point(Point3 c, Point3 u, Point3 v, double r, double t) {
  return axpy(axpy(c, r * std::cos(t), u), r * std::sin(t), v);
}

Point3 bspline3d_point(std::span<const Point3> control, std::span<const double> knots, double domain_end,
                       Point3 end, double t) {
  // The cubic needs four control points and four more knots than that; with fewer the answer is
  // `end`. Surplus knots are accepted, unlike in the 2D sampler.
  if (t >= domain_end || control.size() < 4 || knots.size() < control.size() + 4) return end;
  return de_boor<Point3>(control, knots, 3, t);
}

}  // namespace vx::kernel::traits
