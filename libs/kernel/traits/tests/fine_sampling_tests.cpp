/*
 * Exercises the adaptive samplers, which start from a uniform split of the parameter range and add
 * points where a tolerance policy asks for them. A zero tolerance switches refinement off, so many
 * tests pass it to check the uniform points by index. Other tests use a fixed tolerance, a clip
 * rectangle or a view callback to check where refinement happens and where it stops. Point counts
 * are one more than segment counts, since both ends are kept.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "kernel/traits/fine_sampling.hpp"

namespace vx::kernel::traits {
namespace {

constexpr double kPi = std::numbers::pi;

TEST(FineSampling, ArcSegmentCounts) {
  struct Case {
    double a0, a1;
    std::uint64_t n;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // One segment covers an eighth of pi, so a full turn gives 16 in either direction and 3 pi gives
  // 24. Two is the floor, also for an empty or NaN sweep, and a huge sweep saturates rather than
  // overflowing the integer.
  const Case cases[] = {{0, kPi / 4, 2},  {0, 0, 2},         {0, nan, 2},     {0, 3 * kPi, 24},
                        {0, 2 * kPi, 16}, {0, -2 * kPi, 16}, {1, 1 + kPi, 8}, {0, 1e300, UINT64_MAX}};
  for (const Case& c : cases) EXPECT_EQ(arc_segment_count(c.a0, c.a1), c.n) << c.a0 << " " << c.a1;
}

TEST(FineSampling, FullCircleKeepsUniformPointsWhenCoarse) {
  // Zero and negative tolerances ask for no refinement. With 5.0 the uniform chords are already
  // good enough: their sagitta is 2 (1 - cos(pi/16)), about 0.04.
  for (double tol : {0.0, -1.0, 5.0}) {
    const auto pts = sample_arc_fine({1, 2}, 2.0, 0, 2 * kPi, FixedTolerance{std::nullopt, tol});
    ASSERT_EQ(pts.size(), 17u) << tol;
    EXPECT_NEAR(pts.back().x, pts.front().x, 1e-12);
    EXPECT_NEAR(pts.back().y, pts.front().y, 1e-12);
  }
}

TEST(FineSampling, RefinedCircleStaysWithinTolerance) {
  const double r = 10.0, tol = 1e-3;
  const auto pts = sample_arc_fine({0, 0}, r, 0, 2 * kPi, FixedTolerance{std::nullopt, tol});
  // The 16 uniform chords miss this circle by 10 (1 - cos(pi/16)), about 0.19, so a tolerance of
  // 0.001 must add points.
  ASSERT_GT(pts.size(), 17u);
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    const double mx = (pts[i].x + pts[i + 1].x) / 2, my = (pts[i].y + pts[i + 1].y) / 2;
    // The distance from a chord's midpoint to the circle is its largest error; one percent is left
    // for the sampler's own way of measuring it.
    EXPECT_LT(r - std::hypot(mx, my), tol * 1.01);
    EXPECT_NEAR(std::hypot(pts[i].x, pts[i].y), r, 1e-12);
    // The cross and dot products give the signed angle between neighbours, which is positive only
    // if the walk goes counter-clockwise without a repeated point.
    EXPECT_GT(std::atan2(pts[i].x * pts[i + 1].y - pts[i].y * pts[i + 1].x,
                         pts[i].x * pts[i + 1].x + pts[i].y * pts[i + 1].y),
              0.0);  // parameter order, no repeats
  }
}

TEST(FineSampling, BudgetCapsPointCount) {
  // A tolerance near rounding error cannot be met within the limit, so the count must land exactly
  // on the cap.
  const auto pts = sample_arc_fine({0, 0}, 1.0, 0, 2 * kPi, FixedTolerance{std::nullopt, 1e-15});
  EXPECT_EQ(pts.size(), kFineSampleLimit);
  // The tail keeps only the uniform segment ends.
  const double last_step = 2 * kPi / 16;
  // atan2 answers within -pi to pi, so the next-to-last point at 15 pi/8 reads as -pi/8; hence the
  // full turn taken off the expected value.
  EXPECT_NEAR(std::atan2(pts[pts.size() - 2].y, pts[pts.size() - 2].x), 2 * kPi - last_step - 2 * kPi, 1e-9);
}

TEST(FineSampling, StraightCurveAndClipAndViewSkipRefinement) {
  const auto line = sample_fine([](double t) { return Point2{t, 2 * t}; }, 0, 1, 4, FixedTolerance{{}, 1e-9});
  EXPECT_EQ(line.size(), 5u);
  // The rectangle lies far from the unit circle, so the 17 uniform points remain however tight the
  // tolerance is.
  const FixedTolerance far{ClipRect{100, 100, 200, 200}, 1e-6};
  EXPECT_EQ(sample_arc_fine({0, 0}, 1.0, 0, 2 * kPi, far).size(), 17u);
  // An empty optional marks a span as unseen and leaves it unrefined, whereas a value is used as
  // that span's tolerance.
  const ViewTolerance hidden{[](Point2, Point2) { return std::optional<double>{}; }};
  EXPECT_EQ(sample_arc_fine({0, 0}, 1.0, 0, 2 * kPi, hidden).size(), 17u);
  const ViewTolerance seen{[](Point2, Point2) { return std::optional<double>{1e-4}; }};
  EXPECT_GT(sample_arc_fine({0, 0}, 1.0, 0, 2 * kPi, seen).size(), 17u);
  // A clip rectangle over one quadrant refines only there.
  const FixedTolerance quadrant{ClipRect{0.5, 0.5, 2, 2}, 1e-6};
  const auto pts = sample_arc_fine({0, 0}, 1.0, 0, 2 * kPi, quadrant);
  std::size_t inside = 0;
  for (const Point2& p : pts) inside += (p.x > 0 && p.y > 0) ? 1 : 0;
  EXPECT_GT(inside, pts.size() / 2);
}

TEST(FineSampling, ClosedSpanMeasuresFromStart) {
  // With a single segment over a full turn both ends coincide and the chord has no direction.
  // Distance is then taken from the start point, from which the point at t = pi lies 2 away, well
  // over 0.1.
  const auto pts = sample_fine([](double t) { return Point2{std::cos(t), std::sin(t)}; }, 0, 2 * kPi, 1,
                               FixedTolerance{{}, 0.1});
  EXPECT_GT(pts.size(), 2u);
}

TEST(FineSampling, BackwardsWalk) {
  const auto pts = sample_arc_fine({0, 0}, 1.0, 0, -kPi, FixedTolerance{{}, 0});
  ASSERT_EQ(pts.size(), 9u);
  EXPECT_LT(pts[1].y, 0.0);
  EXPECT_NEAR(pts.back().x, -1.0, 1e-15);
}

TEST(FineSampling, ConicClampsRho) {
  const Point2 a{0, 0}, apex{1, 1}, b{2, 0};
  // Rho is held within 0.01 to 0.99, so the limits 0 and 1 must give exactly the points of those
  // bounds.
  EXPECT_EQ(sample_conic_fine(a, apex, b, 0.0, {{}, 0}), sample_conic_fine(a, apex, b, 0.01, {{}, 0}));
  EXPECT_EQ(sample_conic_fine(a, apex, b, 1.0, {{}, 0}), sample_conic_fine(a, apex, b, 0.99, {{}, 0}));
  const auto parabola = sample_conic_fine(a, apex, b, 0.5, {{}, 0});
  ASSERT_EQ(parabola.size(), 9u);
  // Index 4 of 8 segments is the middle. The shoulder lies rho of the way from the chord's
  // midpoint (1,0) to the apex (1,1), hence y = 0.5.
  EXPECT_NEAR(parabola[4].y, 0.5, 1e-15);
  EXPECT_EQ(parabola.back(), b);
}

TEST(FineSampling, Ellipses) {
  // The second argument is a point on the curve, not a vector. Here it equals the centre, so U has
  // no length, and V is expected to point along +y: a quarter turn gives 1 + 2 = 3.
  const auto degenerate = sample_ellipse_fine({1, 1}, {1, 1}, 2.0, {{}, 0});
  ASSERT_EQ(degenerate.size(), 17u);
  for (const Point2& p : degenerate) EXPECT_NEAR(p.x, 1.0, 1e-15);
  EXPECT_NEAR(degenerate[4].y, 3.0, 1e-15);
  const auto e = sample_ellipse_fine({0, 0}, {0, 3}, 1.0, {{}, 0});
  EXPECT_NEAR(e[0].y, 3.0, 1e-15);
  EXPECT_NEAR(e[4].x, -1.0, 1e-15);  // V is U turned by +90 degrees
  const auto range = sample_ellipse_range_fine({0, 0}, {1, 0}, 2, {0, 1}, 1, 0, -2 * kPi, 16, {{}, 0});
  ASSERT_EQ(range.size(), 17u);
  // The sweep runs backwards, so index 4 of 16 is at -pi/2 and lands on minus the second axis.
  EXPECT_NEAR(range[4].y, -1.0, 1e-15);
}

TEST(FineSampling, BSplines) {
  const std::vector<Point2> ctrl{{0, 0}, {1, 2}, {2, -2}, {3, 0}};
  const std::vector<double> clamped{0, 0, 0, 0, 1, 1, 1, 1};
  const auto curve = sample_bspline_fine(ctrl, clamped, 3, {3, 0}, {{}, 0});
  ASSERT_EQ(curve.size(), 3u);  // one knot interval: two segments
  EXPECT_EQ(curve.front(), ctrl.front());
  EXPECT_EQ(curve.back(), ctrl.back());
  // On a single clamped interval the middle is the Bezier midpoint: x = (0 + 3 + 6 + 3) / 8 = 1.5
  // and y = (0 + 6 - 6 + 0) / 8 = 0.
  EXPECT_NEAR(curve[1].x, 1.5, 1e-15);
  EXPECT_NEAR(curve[1].y, 0.0, 1e-15);
  // Four control points of degree 3 need 8 knots; with another count the control points come back
  // as they are.
  EXPECT_EQ(sample_bspline_fine(ctrl, std::vector<double>{0, 1}, 3, {3, 0}, {{}, 0}), ctrl);
  const std::vector<double> flat(8, 0.5);
  // Knots that are all equal span no parameter range, so the three points of a two-segment curve
  // all take the given end point.
  EXPECT_EQ(sample_bspline_fine(ctrl, flat, 3, {7, 7}, {{}, 0}), (std::vector<Point2>(3, Point2{7, 7})));
  EXPECT_TRUE(sample_bspline_fine({}, clamped, 3, {0, 0}, {{}, 0}).empty());
  EXPECT_EQ(sample_bspline_fine(std::vector<Point2>{{4, 4}}, clamped, 3, {0, 0}, {{}, 0}).size(), 1u);
  const std::vector<double> uniform{0, 1, 2, 3, 4, 5, 6, 7};
  // Eight distinct knots make 7 intervals of two segments each, which is 15 points.
  EXPECT_EQ(sample_bspline_fine(ctrl, uniform, 3, {9, 9}, {{}, 0}).size(), 2u * 7u + 1u);
}

TEST(FineSampling, HighDegreeBSplineIsItsBezier) {
  // Degree 17 needs more de Boor points than the evaluator keeps on the stack.
  std::vector<Point2> ctrl;
  for (int i = 0; i < 18; ++i) ctrl.push_back({double(i), double((i * 7) % 5)});
  std::vector<double> knots(18, 0.0);
  // Eighteen zeros and eighteen ones make the 18 + 17 + 1 knots needed. With no interior knot the
  // spline has one interval, matching the two starting segments asked of the Bezier below.
  knots.resize(36, 1.0);
  const FixedTolerance tolerance{{}, 1e-4};
  const auto spline = sample_bspline_fine(ctrl, knots, 17, ctrl.back(), tolerance);
  const auto bezier = sample_rational_bezier_fine(ctrl, {}, 0.0, 1.0, 2, tolerance);
  ASSERT_EQ(spline.size(), bezier.size());
  for (std::size_t i = 0; i < spline.size(); ++i) {
    EXPECT_NEAR(spline[i].x, bezier[i].x, 1e-9);
    EXPECT_NEAR(spline[i].y, bezier[i].y, 1e-9);
  }
}

TEST(FineSampling, BeziersAgree) {
  // A cubic with evenly spaced control points on a quadratic's hull is the same curve.
  const Point2 p0{0, 0}, p1{1, 2}, p2{2, 0};
  // Degree elevation: each inner point lies two thirds of the way from an end to p1, as in 2/3
  // (1,2) = (2/3, 4/3).
  const Point2 c1{2.0 / 3, 4.0 / 3}, c2{4.0 / 3, 4.0 / 3};
  const auto q = sample_quadratic_bezier_fine(p0, p1, p2, 0, 1, 4, {{}, 1e-4});
  const auto c = sample_cubic_bezier_fine(p0, c1, c2, p2, 0, 1, 4, {{}, 1e-4});
  const std::vector<Point2> ctrl{p0, p1, p2};
  // One weight for three control points must still give the quadratic, so missing weights count as
  // 1.
  const auto r = sample_rational_bezier_fine(ctrl, std::vector<double>{1}, 0, 1, 4, {{}, 1e-4});
  ASSERT_EQ(q.size(), c.size());
  ASSERT_EQ(q.size(), r.size());
  for (std::size_t i = 0; i < q.size(); ++i) {
    EXPECT_NEAR(q[i].x, c[i].x, 1e-12);
    EXPECT_NEAR(q[i].y, r[i].y, 1e-12);
  }
  // With no control points the sampler still returns segments + 1 points, each at the default
  // position.
  EXPECT_EQ(sample_rational_bezier_fine({}, {}, 0, 1, 2, {{}, 0}), (std::vector<Point2>(3, Point2{})));
}

TEST(FineSampling, Curves3d) {
  const ViewTolerance3d tol{[](Point3, Point3) { return std::optional<double>{1e-3}; }};
  const auto circle = sample_curve3d_fine(
      [](double t) { return circle3d_point({0, 0, 1}, {1, 0, 0}, {0, 0, 1}, 2.0, t); }, 0, 2 * kPi, 16, tol);
  ASSERT_GT(circle.size(), 17u);
  for (const Point3& p : circle) EXPECT_NEAR(std::hypot(p.x, p.z - 1), 2.0, 1e-12);
  const std::vector<Point3> ctrl{{0, 0, 0}, {1, 1, 1}, {2, 1, 0}, {3, 0, 0}};
  const std::vector<double> knots{0, 0, 0, 0, 1, 1, 1, 1};
  EXPECT_EQ(bspline3d_point(ctrl, knots, 1.0, {3, 0, 0}, 0.0), ctrl.front());
  // At the last parameter the given end point is returned untouched, even where it differs from
  // the last control point.
  EXPECT_EQ(bspline3d_point(ctrl, knots, 1.0, {5, 5, 5}, 1.0), (Point3{5, 5, 5}));
  EXPECT_NEAR(bspline3d_point(ctrl, knots, 1.0, {3, 0, 0}, 0.5).y, 0.75, 1e-15);
}

}  // namespace
}  // namespace vx::kernel::traits
