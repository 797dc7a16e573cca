/*
 * Finds the control points of a cubic B-spline through given points by solving one linear system.
 * `fit` spaces the parameters by chord length, builds the knots from them, writes one equation per
 * point plus two end conditions, and solves by elimination. Points become arrays of D coordinates
 * on the way in and return as points at the end, so one template serves plane and space.
 */
#include "kernel/traits/spline_fit.hpp"

#include <array>
#include <cmath>
#include <cstddef>

namespace vx::kernel::traits {
namespace {

constexpr double kTiny = 1e-300;

template <std::size_t D>
using Vec = std::array<double, D>;

Vec<2> to_vec(const Point2& p) { return {p.x, p.y}; }
Vec<3> to_vec(const Point3& p) { return {p.x, p.y, p.z}; }
Point2 from_vec(const Vec<2>& v) { return {v[0], v[1]}; }
Point3 from_vec(const Vec<3>& v) { return {v[0], v[1], v[2]}; }

template <std::size_t D>
double distance(const Vec<D>& a, const Vec<D>& b) {
  double s = 0.0;
  for (std::size_t k = 0; k < D; ++k) s += (a[k] - b[k]) * (a[k] - b[k]);
  return std::sqrt(s);
}

// The four non-zero cubic basis values at t of the span starting at knots[span].
std::array<double, 4> cubic_basis(const std::vector<double>& knots, std::size_t span, double t) {
  std::array<double, 4> n{1.0, 0.0, 0.0, 0.0};
  std::array<double, 4> left{}, right{};
  for (std::size_t j = 1; j <= 3; ++j) {
    left[j] = t - knots[span + 1 - j];
    right[j] = knots[span + j] - t;
    double saved = 0.0;
    for (std::size_t r = 0; r < j; ++r) {
      // right and left together span the knot interval under n[r]. Where that has no length the
      // term counts as zero.
      const double den = right[r + 1] + left[j - r];
      const double term = std::abs(den) < kTiny ? 0.0 : n[r] / den;
      n[r] = saved + right[r + 1] * term;
      saved = left[j - r] * term;
    }
    n[j] = saved;
  }
  return n;
}

template <class P, std::size_t D>
SplineFit<P> fit(const std::vector<P>& given, bool closed, const SplineEnds<P>& ends) {
  const std::vector<double> unit_knots{0, 0, 0, 0, 1, 1, 1, 1};
  const P first = given.empty() ? P{} : given.front();
  if (given.size() < 2) return {std::vector<P>(4, first), unit_knots};

  std::vector<Vec<D>> pts;
  pts.reserve(given.size() + 1);
  for (const P& p : given) pts.push_back(to_vec(p));
  const bool close = closed && given.size() != 2;
  // The first point is repeated as the last, so the curve returns to it. Three given points make n
  // = 4, with 6 control points and 10 knots.
  if (close) pts.push_back(pts.front());
  const std::size_t n = pts.size();

  std::vector<double> s(n, 0.0);
  for (std::size_t i = 1; i < n; ++i) s[i] = s[i - 1] + distance(pts[i], pts[i - 1]);
  // Must precede the division by the total length below.
  if (s[n - 1] < 1e-12) return {std::vector<P>(4, first), unit_knots};

  std::vector<double> t(n, 0.0);
  // The minimum step keeps parameters increasing when neighbours coincide: lengths 0, 1, 1, 3 give
  // 0, 1/3, 1/3 + 1e-9, 1. Dividing by the last value then restores an end of exactly 1.
  for (std::size_t i = 1; i < n; ++i) t[i] = std::max(s[i] / s[n - 1], t[i - 1] + 1e-9);
  const double last = t[n - 1];
  for (double& v : t) v /= last;

  std::vector<double> k;
  k.reserve(n + 6);
  k.insert(k.end(), 4, 0.0);
  for (std::size_t i = 1; i + 1 < n; ++i) k.push_back(t[i]);
  k.insert(k.end(), 4, 1.0);

  const std::size_t m = n + 2;
  std::vector<std::vector<double>> a(m, std::vector<double>(m, 0.0));
  std::vector<Vec<D>> rhs(m, Vec<D>{});
  // Knot distances that scale control point differences into end derivatives; the slope at the
  // start is 3 * (q[1] - q[0]) / d1.
  const double d1 = k[4] - k[1], d2 = k[5] - k[2];
  const double e1 = k[n + 4] - k[n + 1], e2 = k[n + 3] - k[n];
  const double m1 = k[4] - k[2], m2 = k[n + 3] - k[n + 1];

  a[0][0] = 1.0;
  rhs[0] = pts[0];
  a[n + 1][n + 1] = 1.0;
  rhs[n + 1] = pts[n - 1];
  for (std::size_t j = 1; j + 1 < n; ++j) {
    // Parameter t[j] sits at knot index j + 3, and the four basis values there belong to control
    // points j to j + 3.
    const auto basis = cubic_basis(k, j + 3, t[j]);
    for (std::size_t i = 0; i < 4; ++i) a[j + 1][j + i] += basis[i];
    rhs[j + 1] = pts[j];
  }
  // Row 1 equates the slopes at both ends and row n the second derivatives, which makes the
  // closure smooth. Handles are ignored here.
  if (close) {
    a[1][1] += 3.0 / d1;
    a[1][0] -= 3.0 / d1;
    a[1][n + 1] -= 3.0 / e1;
    a[1][n] += 3.0 / e1;
    const double f = 6.0 / m1, g = 6.0 / m2;
    a[n][2] += f / d2;
    a[n][1] -= f / d2 + f / d1;
    a[n][0] += f / d1;
    a[n][n + 1] -= g / e1;
    a[n][n] += g / e1 + g / e2;
    a[n][n - 1] -= g / e2;
  } else {
    if (ends.start_handle) {
      a[1][1] = 1.0;
      rhs[1] = to_vec(*ends.start_handle);
    } else {
      // Without a handle the second derivative at this end is zero. Two points at 0 and 3 thus get
      // control points 0, 1, 2, 3, a straight line.
      a[1][0] += 1.0 / d1;
      a[1][1] -= 1.0 / d1 + 1.0 / d2;
      a[1][2] += 1.0 / d2;
    }
    if (ends.end_handle) {
      a[n][n] = 1.0;
      rhs[n] = to_vec(*ends.end_handle);
    } else {
      a[n][n + 1] += 1.0 / e1;
      a[n][n] -= 1.0 / e1 + 1.0 / e2;
      a[n][n - 1] += 1.0 / e2;
    }
  }

  // Gaussian elimination with partial pivoting; a later row wins a tie.
  for (std::size_t c = 0; c < m; ++c) {
    std::size_t pivot = c;
    for (std::size_t r = c + 1; r < m; ++r)
      if (std::abs(a[r][c]) >= std::abs(a[pivot][c])) pivot = r;
    std::swap(a[c], a[pivot]);
    std::swap(rhs[c], rhs[pivot]);
    // A column without a usable pivot is skipped, and back substitution likewise leaves its value
    // undivided.
    if (std::abs(a[c][c]) < kTiny) continue;
    for (std::size_t r = c + 1; r < m; ++r) {
      const double f = a[r][c] / a[c][c];
      if (f == 0.0) continue;
      for (std::size_t q = c; q < m; ++q) a[r][q] -= f * a[c][q];
      for (std::size_t d = 0; d < D; ++d) rhs[r][d] -= f * rhs[c][d];
    }
  }
  std::vector<Vec<D>> q(m, Vec<D>{});
  // Solves from the last row up, since each row needs the values to its right.
  for (std::size_t r = m; r-- > 0;) {
    Vec<D> v = rhs[r];
    for (std::size_t c = r + 1; c < m; ++c)
      for (std::size_t d = 0; d < D; ++d) v[d] -= a[r][c] * q[c][d];
    if (std::abs(a[r][r]) >= kTiny)
      for (std::size_t d = 0; d < D; ++d) v[d] /= a[r][r];
    q[r] = v;
  }

  SplineFit<P> out;
  out.knots = std::move(k);
  out.control_points.reserve(m);
  for (const auto& v : q) out.control_points.push_back(from_vec(v));
  return out;
}

}  // namespace

SplineFit2 fit_spline_2d(const std::vector<Point2>& points, bool closed, const SplineEnds<Point2>& ends) {
  return fit<Point2, 2>(points, closed, ends);
}

SplineFit3 fit_spline_3d(const std::vector<Point3>& points, bool closed, const SplineEnds<Point3>& ends) {
  return fit<Point3, 3>(points, closed, ends);
}

}  // namespace vx::kernel::traits
