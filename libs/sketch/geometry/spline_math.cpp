/*
 * Builds B-splines from sketch points and turns them, and conics, into polylines. Points act
 * either as control points, with knots made here, or as points to pass through, where the kernel
 * fit supplies a cubic. Handles at interior points split such a fit into runs that are then
 * stitched into one curve. The samplers rest on one point evaluation, which needs knots, control
 * points and degree to agree: n control points take n + degree + 1 knots.
 */
#include "sketch/geometry/spline_math.hpp"

#include "kernel/traits/spline_fit.hpp"

#include <algorithm>
#include <cmath>

namespace vx::sketch {

namespace {

// Sample counts can come from outside (control tools, files); a count past these makes a polyline
// far finer than any display or tool needs, so it is capped instead of exhausting memory.
constexpr std::size_t kMaxSamples = std::size_t{1} << 20;
constexpr std::size_t kMaxPerSpan = std::size_t{1} << 12;

// A degree needs one more control point than itself, so three points cap degree 5 at 2. The result
// is at least 1 even for n of 0 or 1.
std::uint64_t clamp_degree(std::uint64_t d, std::size_t n) {
  std::uint64_t top = n == 0 ? 0 : n - 1;
  return std::max<std::uint64_t>(1, std::min<std::uint64_t>(d, top));
}

// Finds the span from p to n - 1 that holds t. At a repeated knot it lands after the last copy, on
// a span with width; t at or past the end falls to the last span, so the end parameter can still
// be evaluated.
std::size_t find_span(const std::vector<double>& knots, std::size_t n, std::size_t p, double t) {
  for (std::size_t i = p + 1; i < n; ++i)
    if (t < knots[i]) return i - 1;
  return std::max(n, p + 1) - 1;
}

}  // namespace

std::vector<double> knot_vector(std::size_t n, std::uint64_t degree, bool closed) {
  std::vector<double> k;
  if (closed) {
    // Even knots for a curve whose first `degree` points are repeated at the end: n + degree
    // control points need n + 2 * degree + 1 knots.
    for (std::uint64_t i = 0; i <= n + 2 * degree; ++i) k.push_back(double(i));
    return k;
  }
  std::uint64_t p = clamp_degree(degree, n);
  // Interior knots are what remains after the p + 1 copies at each end: n = 5 and p = 3 give
  // 0,0,0,0, 0.5, 1,1,1,1.
  std::size_t m = n > p + 1 ? n - p - 1 : 0;
  for (std::uint64_t i = 0; i <= p; ++i) k.push_back(0.0);
  for (std::size_t i = 1; i <= m; ++i) k.push_back(double(i) / double(m + 1));
  for (std::uint64_t i = 0; i <= p; ++i) k.push_back(1.0);
  return k;
}

// De Boor's algorithm: blends the p + 1 control points that act on the span until one is left.
// Counts that do not fit together return the last control point instead of reading out of range.
DVec2 bspline_point(const std::vector<double>& knots, const std::vector<DVec2>& control,
                   std::uint64_t degree, double t) {
  std::size_t n = control.size();
  std::size_t p = degree;
  if (n == 0) return {};
  if (knots.size() < n + p + 1 || n < p + 1) return control.back();
  std::size_t k = find_span(knots, n, p, t);
  if (p == 0) return control[k];
  std::vector<DVec2> d(p + 1);
  for (std::size_t j = 0; j <= p; ++j) d[j] = control[k - p + j];
  for (std::size_t r = 1; r <= p; ++r) {
    // j runs downwards because d[j - 1] must still hold the previous round's value.
    for (std::size_t j = p; j >= r; --j) {
      double den = knots[k + 1 + j - r] - knots[k - p + j];
      // Repeated knots give a zero-width interval; alpha 0 avoids the division.
      double alpha = std::abs(den) < 1e-12 ? 0.0 : (t - knots[k - p + j]) / den;
      d[j] = {alpha * d[j].x + (1 - alpha) * d[j - 1].x, alpha * d[j].y + (1 - alpha) * d[j - 1].y};
      if (j == r) break;
    }
  }
  return d[p];
}

std::vector<DVec2> sample_bspline(const std::vector<DVec2>& points, std::uint64_t degree, bool closed,
                                 std::size_t samples) {
  std::size_t n = points.size();
  if (n == 0) return {};
  if (n == 1) return {points[0]};
  std::size_t s = std::clamp<std::size_t>(samples, 8, kMaxSamples);
  std::uint64_t p = clamp_degree(degree, n);
  std::vector<DVec2> out;
  out.reserve(s + 1);
  if (!closed || n == 2) {
    auto knots = knot_vector(n, p, false);
    for (std::size_t i = 0; i < s; ++i) out.push_back(bspline_point(knots, points, p, double(i) / double(s)));
    // The last control point is added exactly, so the open polyline has s + 1 points and no
    // rounding at its end.
    out.push_back(points.back());
    return out;
  }
  std::vector<DVec2> control = points;
  // Repeating the first p points closes the curve smoothly; p is at most n - 1, so the index stays
  // in range.
  for (std::uint64_t i = 0; i < p; ++i) control.push_back(points[i]);
  auto knots = knot_vector(n, p, true);
  // One full period: n = 4 and p = 3 run from 3 to 7. The factor below stops just short of 7, so
  // the closing sample matches the first only to within rounding and that factor.
  double t0 = double(p), t1 = double(n + p);
  for (std::size_t i = 0; i <= s; ++i)
    out.push_back(bspline_point(knots, control, p, t0 + (double(i) * (t1 - t0) / double(s)) * 0.999999999999));
  return out;
}

// Expects ascending knots and keeps the first of each run. Comparing with the last kept knot, not
// the neighbour, stops a chain of tiny steps from vanishing whole.
void dedup_knots(std::vector<double>& knots) {
  if (knots.size() < 2) return;
  std::vector<double> kept{knots[0]};
  for (std::size_t i = 1; i < knots.size(); ++i)
    if (std::abs(knots[i] - kept.back()) >= 1e-12) kept.push_back(knots[i]);
  knots = std::move(kept);
}

// Distance travelled along the points, scaled to end at 1: (0,0), (3,0), (3,1) give 0, 0.75, 1.
// When all points coincide the raw, near-zero lengths stay, avoiding a division by zero.
std::vector<double> chord_params(const std::vector<DVec2>& points) {
  std::vector<double> u;
  if (points.empty()) return u;
  u.push_back(0.0);
  for (std::size_t i = 1; i < points.size(); ++i)
    u.push_back(u.back() + std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y));
  double total = u.back();
  if (total > 1e-12)
    for (double& v : u) v /= total;
  return u;
}

BSplineData fit_spline_2d(const std::vector<DVec2>& input, bool closed, std::optional<DVec2> start,
                          std::optional<DVec2> end) {
  using kernel::traits::Point2;
  auto to = [](DVec2 p) { return Point2{p.x, p.y}; };
  std::vector<Point2> pts;
  pts.reserve(input.size());
  for (DVec2 p : input) pts.push_back(to(p));
  kernel::traits::SplineEnds<Point2> ends;
  if (start) ends.start_handle = to(*start);
  if (end) ends.end_handle = to(*end);
  kernel::traits::SplineFit2 fit = kernel::traits::fit_spline_2d(pts, closed, ends);
  BSplineData out;
  out.degree = 3;
  out.knots = std::move(fit.knots);
  out.control_points.reserve(fit.control_points.size());
  for (Point2 p : fit.control_points) out.control_points.push_back({p.x, p.y});
  return out;
}

namespace {

BSplineData fit_open_spline(const std::vector<DVec2>& points, std::optional<DVec2> start, std::optional<DVec2> end) {
  return fit_spline_2d(points, false, start, end);
}

// The interior points (neither end) whose handle slot holds a handle, ascending.
std::vector<std::size_t> interior_handle_indices(const HandleList& h, std::size_t n) {
  std::vector<std::size_t> out;
  for (std::size_t i = 1; i + 1 < n; ++i)
    if (i < h.size() && h[i]) out.push_back(i);
  return out;
}

}  // namespace

// Closes the curve through three or more points; fewer get an open fit.
BSplineData interpolate_spline_2d(const std::vector<DVec2>& points) {
  if (points.size() <= 2) return fit_open_spline(points, std::nullopt, std::nullopt);
  return fit_spline_2d(points, true, std::nullopt, std::nullopt);
}

// Without interior handles this is a single open fit. Otherwise the points are cut at each
// interior handle, each run is fitted alone, and the pieces are joined over the chord parameters
// of the whole list. A short handle list counts as having no handle in the missing slots.
BSplineData interpolate_spline_handles(const std::vector<DVec2>& p, const HandleList& h) {
  std::size_t n = p.size();
  auto slot = [&](std::size_t i) -> std::optional<DVec2> { return i < h.size() ? h[i] : std::nullopt; };
  std::optional<DVec2> start = h.empty() ? std::nullopt : h[0];
  std::optional<DVec2> end = n >= 1 ? slot(n - 1) : std::nullopt;
  const std::vector<std::size_t> breaks = interior_handle_indices(h, n);
  if (breaks.empty()) return fit_open_spline(p, start, end);
  auto u = chord_params(p);
  std::vector<std::size_t> s{0};
  s.insert(s.end(), breaks.begin(), breaks.end());
  s.push_back(n - 1);
  BSplineData out;
  out.degree = 3;
  for (std::size_t k = 0; k + 1 < s.size(); ++k) {
    std::size_t a = s[k], b = s[k + 1];
    std::optional<DVec2> hs = a == 0 ? start : slot(a);
    std::optional<DVec2> he;
    if (b == n - 1)
      he = end;
    else if (auto hb = slot(b))
      he = DVec2{2 * p[b].x - hb->x, 2 * p[b].y - hb->y};
    std::vector<DVec2> run(p.begin() + std::ptrdiff_t(a), p.begin() + std::ptrdiff_t(b) + 1);
    BSplineData piece = fit_open_spline(run, hs, he);
    std::vector<double> mapped;
    // Moves the run's knots from 0..1 to its share of the whole: 0.5 on a run from 0.25 to 0.75
    // stays 0.5, while 0 becomes 0.25.
    for (double kn : piece.knots) mapped.push_back(u[a] + kn * (u[b] - u[a]));
    if (k == 0) {
      out.control_points = piece.control_points;
      out.knots.assign(mapped.begin(), mapped.end() - 1);
    } else {
      // The first control point repeats the joint already stored by the previous piece, so it is
      // dropped.
      out.control_points.insert(out.control_points.end(), piece.control_points.begin() + 1,
                                piece.control_points.end());
      // Relies on four equal knots at each piece end. Dropping one at the end and four at the
      // start leaves a triple knot at the joint. Two pieces of 4 control points give 7 control
      // points and 7 + 3 knots, and the closing 1.0 makes the required 11.
      out.knots.insert(out.knots.end(), mapped.begin() + 4, mapped.end() - 1);
    }
  }
  out.knots.push_back(1.0);
  return out;
}

namespace {
// Works for cubics only: the usable range runs from knot 3 to the fourth from the end. Each span
// with width gives m points from its start, without its end, so joints are not doubled and the
// caller must add the final point.
void sample_spans(const BSplineData& c, std::size_t m, std::vector<DVec2>& out) {
  std::size_t kc = c.knots.size();
  if (kc < 8) return;
  for (std::size_t i = 3; i + 5 <= kc; ++i) {
    double a = c.knots[i], b = c.knots[i + 1];
    if (!(b > a)) continue;
    for (std::size_t j = 0; j < m; ++j)
      out.push_back(bspline_point(c.knots, c.control_points, 3, a + double(j) * (b - a) / double(m)));
  }
}
}  // namespace

std::vector<DVec2> sample_bspline_data(const std::vector<DVec2>& control, const std::vector<double>& knots,
                                       std::uint64_t degree, std::size_t samples) {
  const std::size_t n = control.size();
  if (n <= 1) return control;
  // Knots that do not match the control points yield the control polygon.
  if (knots.size() != n + degree + 1) return control;
  const std::size_t s = std::max<std::size_t>(samples, 8);
  const double t0 = knots[degree], t1 = knots[n];
  std::vector<DVec2> out;
  out.reserve(s + 1);
  for (std::size_t i = 0; i < s; ++i)
    out.push_back(bspline_point(knots, control, degree, t0 + static_cast<double>(i) * (t1 - t0) / static_cast<double>(s)));
  // Ends on the last control point itself, which suits knots clamped at the end.
  out.push_back(control.back());
  return out;
}

std::vector<DVec2> sample_handle_spline(const std::vector<DVec2>& p, const HandleList& h,
                                       std::size_t per_span) {
  if (p.empty()) return {};
  if (p.size() == 1) return {p[0]};
  BSplineData c = interpolate_spline_handles(p, h);
  std::vector<DVec2> out;
  sample_spans(c, std::clamp<std::size_t>(per_span, 2, kMaxPerSpan), out);
  out.push_back(p.back());
  return out;
}

std::vector<DVec2> sample_closed_spline(const std::vector<DVec2>& p, std::size_t per_span) {
  // Fewer than three points cannot close, so they take the open route.
  if (p.size() < 3) return sample_handle_spline(p, {}, per_span);
  BSplineData c = interpolate_spline_2d(p);
  std::vector<DVec2> out;
  sample_spans(c, std::clamp<std::size_t>(per_span, 2, kMaxPerSpan), out);
  out.push_back(p.front());
  return out;
}

// For control points density is samples per point, so 5 points at 16 give 80 steps; otherwise it
// is samples per knot span. It is capped before multiplying to keep the product in bounds. Handles
// matter only for an open curve through its points.
std::vector<DVec2> sample_spline(const std::vector<DVec2>& positions, const HandleList& handles, bool control,
                                 std::uint64_t degree, bool closed, std::size_t density) {
  if (control)
    return sample_bspline(positions, degree, closed, positions.size() * std::min(density, kMaxSamples));
  if (closed) return sample_closed_spline(positions, density);
  return sample_handle_spline(positions, handles, density);
}

std::optional<BSplineData> spline_from_points(const std::vector<DVec2>& points, bool control,
                                              std::uint64_t degree, bool closed,
                                              const HandleList& handles) {
  std::size_t n = points.size();
  if (n < 2) return std::nullopt;
  // Two points stay open even when closed is asked for, as in the samplers.
  bool is_closed = closed && n != 2;
  if (control) {
    std::uint64_t p = degree == 0 ? 1 : std::min<std::uint64_t>(degree, n - 1);
    BSplineData d;
    d.degree = p;
    if (is_closed) {
      d.control_points = points;
      // The wrapped points must go with the closed knot vector; one without the other breaks the
      // count that evaluation checks.
      for (std::uint64_t i = 0; i < p; ++i) d.control_points.push_back(points[i]);
      d.knots = knot_vector(n, p, true);
    } else {
      d.control_points = points;
      d.knots = knot_vector(n, p, false);
    }
    return d;
  }
  if (is_closed) return interpolate_spline_2d(points);
  return interpolate_spline_handles(points, handles);
}

std::vector<DVec2> sample_conic(DVec2 start, DVec2 apex, DVec2 end, double rho, std::size_t count) {
  double r = std::clamp(rho, 0.01, 0.99);
  // Weight of the apex: rho 0.5 gives 1, a parabola, and 0.75 gives 3. At t = 0.5 the curve lies
  // rho of the way from the chord's middle to the apex. The clamp keeps 1 - r from reaching zero.
  double w = r / (1.0 - r);
  std::size_t n = std::clamp<std::size_t>(count, 4, kMaxSamples);
  std::vector<DVec2> out;
  out.reserve(n + 1);
  for (std::size_t i = 0; i <= n; ++i) {
    double t = double(i) / double(n);
    double b0 = (1 - t) * (1 - t), b1 = 2 * t * (1 - t) * w, b2 = t * t;
    double den = b0 + b1 + b2;
    out.push_back({(b0 * start.x + b1 * apex.x + b2 * end.x) / den,
                   (b0 * start.y + b1 * apex.y + b2 * end.y) / den});
  }
  return out;
}

}  // namespace vx::sketch
