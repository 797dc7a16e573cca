/*
 * Checks the cubic spline fitter by evaluating its result independently: one helper computes
 * points by de Boor's scheme, another the first and second derivatives at both ends. The tests use
 * them to confirm interpolation, natural ends on open fits and a smooth seam on closed ones. Both
 * helpers assume clamped cubic knots, so there are four more knots than control points. Degenerate
 * input and agreement between the plane and space fits are checked as well.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/traits/spline_fit.hpp"

namespace vx::kernel::traits {
namespace {

// de Boor evaluation of a clamped cubic, with the derivative order d taken by finite differences.
Point2 eval(const SplineFit2& f, double t) {
  const auto& k = f.knots;
  const std::size_t n = f.control_points.size();
  // The search starts at the first span of a clamped cubic and stops at n - 1, so t = 1 is
  // evaluated in the last real span and not past the end.
  std::size_t span = 3;
  while (span + 1 < n && t >= k[span + 1]) ++span;
  // Just four control points affect a cubic span; they are copied because the loop below
  // overwrites them.
  std::vector<Point2> d(f.control_points.begin() + static_cast<long>(span - 3),
                        f.control_points.begin() + static_cast<long>(span + 1));
  // Each round blends neighbours in place. j runs downwards so that d[j - 1] still holds the
  // previous round's value when d[j] reads it.
  for (std::size_t r = 1; r <= 3; ++r)
    for (std::size_t j = 3; j >= r; --j) {
      const std::size_t i = span - 3 + j;
      const double den = k[i + 4 - r] - k[i];
      // An empty knot range would divide by zero; a = 0 takes the left neighbour instead.
      const double a = den == 0.0 ? 0.0 : (t - k[i]) / den;
      d[j] = {(1 - a) * d[j - 1].x + a * d[j].x, (1 - a) * d[j - 1].y + a * d[j].y};
    }
  return d[3];
}

// End derivatives of a clamped cubic from its control points and knots.
struct EndDerivatives {
  Point2 d1_start, d1_end, d2_start, d2_end;
};
// Differentiates the control polygon. The first derivative is 3 (q1 - q0) / (k4 - k1). The second
// is the difference of two such slopes times 2 / (k4 - k2); the slopes s0 and s1 leave out their
// factor 3, so it appears as 6 = 3 x 2. The far end mirrors this with indices counted back from m.
// The knot differences must not be zero, as nothing here guards the divisions.
EndDerivatives end_derivatives(const SplineFit2& f) {
  const auto& q = f.control_points;
  const auto& k = f.knots;
  const std::size_t m = q.size();
  const double a1 = k[4] - k[1], a2 = k[5] - k[2], b1 = k[m + 2] - k[m - 1], b2 = k[m + 1] - k[m - 2];
  const double am = k[4] - k[2], bm = k[m + 1] - k[m - 1];
  auto lin = [](Point2 p, double s, Point2 r, double t) { return Point2{s * p.x + t * r.x, s * p.y + t * r.y}; };
  EndDerivatives e;
  e.d1_start = lin(q[1], 3 / a1, q[0], -3 / a1);
  e.d1_end = lin(q[m - 1], 3 / b1, q[m - 2], -3 / b1);
  const Point2 s1 = lin(q[2], 1 / a2, q[1], -1 / a2), s0 = lin(q[1], 1 / a1, q[0], -1 / a1);
  e.d2_start = lin(s1, 6 / am, s0, -6 / am);
  const Point2 t1 = lin(q[m - 1], 1 / b1, q[m - 2], -1 / b1), t0 = lin(q[m - 2], 1 / b2, q[m - 3], -1 / b2);
  e.d2_end = lin(t1, 6 / bm, t0, -6 / bm);
  return e;
}

TEST(SplineFit, TwoPointsGiveTheSegment) {
  // Closing two points changes nothing: both cases expect the straight cubic, with control points
  // at thirds of the segment, (0,0), (1,2), (2,4), (3,6).
  for (bool closed : {false, true}) {
    const auto f = fit_spline_2d({{0, 0}, {3, 6}}, closed, {});
    ASSERT_EQ(f.control_points.size(), 4u);
    EXPECT_EQ(f.knots, (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_NEAR(f.control_points[i].x, static_cast<double>(i), 1e-12);
      EXPECT_NEAR(f.control_points[i].y, 2.0 * static_cast<double>(i), 1e-12);
    }
  }
}

TEST(SplineFit, OpenFitInterpolatesWithChordKnotsAndNaturalEnds) {
  const std::vector<Point2> pts{{0, 0}, {3, 4}, {3, 10}, {10, 10}};  // chords 5, 6, 7
  const auto f = fit_spline_2d(pts, false, {});
  // Four points give two extra control points, one per end condition, and 6 + 4 = 10 knots.
  ASSERT_EQ(f.control_points.size(), 6u);
  ASSERT_EQ(f.knots.size(), 10u);
  // Interior knots are running chord lengths over the total of 18: 5/18, then (5 + 6)/18.
  EXPECT_NEAR(f.knots[4], 5.0 / 18.0, 1e-15);
  EXPECT_NEAR(f.knots[5], 11.0 / 18.0, 1e-15);
  const double params[] = {0.0, 5.0 / 18.0, 11.0 / 18.0, 1.0};
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const Point2 p = eval(f, params[i]);
    EXPECT_NEAR(p.x, pts[i].x, 1e-9) << i;
    EXPECT_NEAR(p.y, pts[i].y, 1e-9) << i;
  }
  const EndDerivatives e = end_derivatives(f);
  // Without handles an open fit has no curvature at its ends, so both second derivatives vanish.
  for (const Point2& dd : {e.d2_start, e.d2_end}) {
    EXPECT_NEAR(dd.x, 0.0, 1e-9);
    EXPECT_NEAR(dd.y, 0.0, 1e-9);
  }
}

TEST(SplineFit, ClosedFitMatchesDerivativesAtTheSeam) {
  const auto f = fit_spline_2d({{0, 0}, {4, 0}, {2, 3}}, true, {});
  // The start is repeated to close the loop, so three points are fitted as four and give 4 + 2
  // control points.
  ASSERT_EQ(f.control_points.size(), 6u);
  ASSERT_EQ(f.knots.size(), 10u);
  EXPECT_NEAR(f.control_points.front().x, f.control_points.back().x, 1e-12);
  EXPECT_NEAR(f.control_points.front().y, f.control_points.back().y, 1e-12);
  const EndDerivatives e = end_derivatives(f);
  EXPECT_NEAR(e.d1_start.x, e.d1_end.x, 1e-9);
  EXPECT_NEAR(e.d1_start.y, e.d1_end.y, 1e-9);
  EXPECT_NEAR(e.d2_start.x, e.d2_end.x, 1e-9);
  EXPECT_NEAR(e.d2_start.y, e.d2_end.y, 1e-9);
  // Zero derivatives at both ends would also match each other; this rules out that empty success.
  EXPECT_GT(std::hypot(e.d1_start.x, e.d1_start.y), 1.0);
  // The first interior knot is the parameter of the second input point, (4,0).
  const Point2 p = eval(f, f.knots[4]);
  EXPECT_NEAR(p.x, 4.0, 1e-9);
  EXPECT_NEAR(p.y, 0.0, 1e-9);
}

TEST(SplineFit, HandlesAreTheSecondAndSecondToLastControlPoints) {
  const Point2 h0{1, 2}, h1{-4, 7};
  const auto f = fit_spline_2d({{0, 0}, {5, 5}, {10, 0}}, false, {h0, h1});
  ASSERT_EQ(f.control_points.size(), 5u);
  // Handles are positions, not offsets from the ends, and are stored unchanged, hence the exact
  // comparison.
  EXPECT_EQ(f.control_points[1], h0);
  EXPECT_EQ(f.control_points[3], h1);
  const Point2 mid = eval(f, f.knots[4]);
  EXPECT_NEAR(mid.x, 5.0, 1e-9);
  EXPECT_NEAR(mid.y, 5.0, 1e-9);
}

TEST(SplineFit, DegenerateInputs) {
  const std::vector<double> unit{0, 0, 0, 0, 1, 1, 1, 1};
  struct Case {
    const char* name;
    std::vector<Point2> pts;
    Point2 expected;
  };
  const Case cases[] = {
      {"none", {}, {0, 0}},
      {"one", {{2, 3}}, {2, 3}},
      {"coincident", {{1, 1}, {1, 1}, {1, 1}}, {1, 1}},
  };
  // Without any length to parametrise, the fit collapses to four copies of the point, or of the
  // origin when there is none, on unit knots.
  for (const Case& c : cases) {
    const auto f = fit_spline_2d(c.pts, false, {});
    EXPECT_EQ(f.control_points, std::vector<Point2>(4, c.expected)) << c.name;
    EXPECT_EQ(f.knots, unit) << c.name;
  }
  // Two equal consecutive points still get increasing knots and a finite curve.
  const auto f = fit_spline_2d({{0, 0}, {1, 0}, {1, 0}, {2, 0}}, false, {});
  // The chords are 1, 0, 1, so plain chord length would give the two equal points the same knot.
  EXPECT_GT(f.knots[5], f.knots[4]);
  for (const Point2& p : f.control_points) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST(SplineFit, SpaceFitAgreesWithThePlaneFit) {
  const std::vector<Point2> flat{{0, 0}, {2, 1}, {3, 4}, {1, 5}};
  std::vector<Point3> space;
  for (const Point2& p : flat) space.push_back({p.x, p.y, 0.0});
  for (bool closed : {false, true}) {
    const auto a = fit_spline_2d(flat, closed, {});
    const auto b = fit_spline_3d(space, closed, {});
    ASSERT_EQ(a.control_points.size(), b.control_points.size());
    // A zero z adds nothing to the chord lengths, so the knots must match exactly while control
    // points may differ by a few units in the last place.
    EXPECT_EQ(a.knots, b.knots);
    for (std::size_t i = 0; i < a.control_points.size(); ++i) {
      EXPECT_DOUBLE_EQ(a.control_points[i].x, b.control_points[i].x);
      EXPECT_DOUBLE_EQ(a.control_points[i].y, b.control_points[i].y);
      EXPECT_EQ(b.control_points[i].z, 0.0);
    }
  }
}

}  // namespace
}  // namespace vx::kernel::traits
