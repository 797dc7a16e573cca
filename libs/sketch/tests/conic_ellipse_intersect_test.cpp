#include "sketch/geometry/conic_ellipse_intersect.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sketch/geometry/conic.hpp"
#include "sketch/geometry/ellipse.hpp"
#include "sketch/model/model.hpp"

namespace vx::sketch {
namespace {

constexpr double kPi = std::numbers::pi;

// Conic 0 from (0, 0) over apex (5, 5) to (10, 0); ellipse 0 at (5, 0) with semi-axes 3 (x) and 1.
struct Fixture {
  Sketch s = empty_sketch();
  ConicId k{0};
  EllipseId e{0};
  Fixture() {
    const PointId a = add_point(s, 0, 0), b = add_point(s, 10, 0), apex = add_point(s, 5, 5);
    s.conics.push_back(Conic{a, b, apex, 0.5, false});
    const PointId c = add_point(s, 5, 0), m = add_point(s, 8, 0);
    s.ellipses.push_back(Ellipse{c, m, 1.0, false, std::nullopt});
  }
  void ellipse_arc(double t0, double t1) {
    const DVec2 p = ellipse_point(s, e, t0), q = ellipse_point(s, e, t1);
    s.ellipses[0].ends = std::pair{add_point(s, p.x, p.y), add_point(s, q.x, q.y)};
  }
};

TEST(ScanRoots, SignChangesExactZerosAndNaN) {
  auto r = scan_roots([](double x) { return x - 0.3; }, 0, 0.25, 4, false);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_NEAR(r[0], 0.3, 1e-15);
  r = scan_roots([](double x) { return x - 0.5; }, 0, 0.25, 4, false);  // exact zero at a sample
  EXPECT_EQ(r, (std::vector<double>{0.5}));
  EXPECT_EQ(scan_roots([](double x) { return x - 1.0; }, 0, 0.25, 4, false), std::vector<double>{});
  EXPECT_EQ(scan_roots([](double x) { return x - 1.0; }, 0, 0.25, 4, true), (std::vector<double>{1.0}));
  EXPECT_TRUE(scan_roots([](double) { return std::nan(""); }, 0, 0.25, 4, true).empty());
}

TEST(ConicIntersections, Lines) {
  Fixture f;
  auto r = conic_line_intersections(f.s, f.k, {0, 0}, {10, 0});
  ASSERT_EQ(r.size(), 2u);
  std::sort(r.begin(), r.end());
  EXPECT_NEAR(r[0].first, 0.0, 1e-12);
  EXPECT_NEAR(r[0].second, 0.0, 1e-12);
  EXPECT_NEAR(r[1].first, 1.0, 1e-12);
  EXPECT_NEAR(r[1].second, 1.0, 1e-12);
  r = conic_line_intersections(f.s, f.k, {5, -1}, {0, 2});  // the vertical through the top
  ASSERT_EQ(r.size(), 1u);
  EXPECT_NEAR(r[0].second, 0.5, 1e-12);
  EXPECT_NEAR(r[0].first, 1.75, 1e-12);  // y 2.5 on the parabola
  EXPECT_TRUE(conic_line_intersections(f.s, f.k, {0, 0}, {0, 0}).empty());
  EXPECT_TRUE(conic_line_intersections(f.s, f.k, {0, 10}, {1, 0}).empty());
  // A root just past t = 1: within 1e-9 clamped, beyond dropped. The vertical x = 10 + e meets the
  // parabola x = 10 t only at t = 1 + e / 10.
  r = conic_line_intersections(f.s, f.k, {10 + 5e-9, 0}, {0, 1});
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].second, 1.0);
  EXPECT_TRUE(conic_line_intersections(f.s, f.k, {10 + 2e-8, 0}, {0, 1}).empty());
}

TEST(ConicIntersections, CirclesAndCurves) {
  Fixture f;
  // Through the end point exactly: recorded at t = 1 (and the start at t = 0).
  auto pts = conic_circle_intersections(f.s, f.k, {10, 5}, 5);
  ASSERT_FALSE(pts.empty());
  EXPECT_EQ(pts.back(), (DVec2{10, 0}));
  pts = conic_circle_intersections(f.s, f.k, {0, -3}, 3);
  ASSERT_FALSE(pts.empty());
  EXPECT_EQ(pts.front(), (DVec2{0, 0}));

  const auto g = conic_geometry(f.s, f.k);
  // The ellipse moved up around the parabola's top, (5, 2.5).
  f.s.points[f.s.ellipses[0].center.index].pos = {5, 2.5};
  f.s.points[f.s.ellipses[0].major.index].pos = {8, 2.5};
  // Every kind the trim cuts against gives points on the conic.
  const PointId c = add_point(f.s, 5, 2.5);
  add_circle(f.s, c, 1.0);
  add_arc(f.s, c, 1.0, 0.0, kPi);  // the upper half only
  const PointId q0 = add_point(f.s, 5, -1), q1 = add_point(f.s, 5, 3), q2 = add_point(f.s, 6, 4);
  add_spline(f.s, {q0, q1, q2});
  const PointId a = add_point(f.s, 0, 3), b = add_point(f.s, 10, 3), apex = add_point(f.s, 5, -2);
  f.s.conics.push_back(Conic{a, b, apex, 0.5, false});
  const struct {
    const char* name;
    PathCurve other;
    std::size_t count;
  } cases[] = {
      {"circle", path_curve::Circle{CircleId{0}}, 2},
      {"arc", path_curve::Arc{ArcId{0}}, 0},  // the conic meets the circle below its centre
      {"ellipse", path_curve::Ellipse{EllipseId{0}}, 2},
      {"conic", path_curve::Conic{ConicId{1}}, 2},
      {"spline", path_curve::Spline{SplineId{0}}, 1},
  };
  for (const auto& cs : cases) {
    pts = conic_curve_points(f.s, f.k, cs.other);
    EXPECT_EQ(pts.size(), cs.count) << cs.name;
    for (const DVec2& p : pts) EXPECT_NEAR(conic_implicit(g, p.x, p.y), 0.0, 1e-9) << cs.name;
  }
  // A collinear other conic gives nothing.
  f.s.points[apex.index].pos = {5, 3};
  EXPECT_TRUE(conic_curve_points(f.s, f.k, path_curve::Conic{ConicId{1}}).empty());
}

TEST(EllipseIntersections, LinesCirclesAndRanges) {
  Fixture f;
  auto s = ellipse_line_intersections(f.s, f.e, {0, 0}, {1, 0});
  ASSERT_EQ(s.size(), 2u);
  EXPECT_NEAR(s[0], 2.0, 1e-12);
  EXPECT_NEAR(s[1], 8.0, 1e-12);
  EXPECT_TRUE(ellipse_line_intersections(f.s, f.e, {0, 2}, {1, 0}).empty());
  EXPECT_TRUE(ellipse_line_intersections(f.s, f.e, {0, 0}, {0, 0}).empty());
  // The upper half only: the line y = 0.5 keeps both, y = -0.5 none.
  f.ellipse_arc(0.0, kPi);
  EXPECT_EQ(ellipse_line_intersections(f.s, f.e, {0, 0.5}, {1, 0}).size(), 2u);
  EXPECT_TRUE(ellipse_line_intersections(f.s, f.e, {0, -0.5}, {1, 0}).empty());

  Fixture g;
  auto pts = ellipse_circle_intersections(g.s, g.e, {5, 0}, 2);
  EXPECT_EQ(pts.size(), 4u);
  for (const DVec2& p : pts) EXPECT_NEAR(std::hypot(p.x - 5, p.y), 2.0, 1e-9);
  g.ellipse_arc(0.0, kPi);
  pts = ellipse_circle_intersections(g.s, g.e, {5, 0}, 2);
  EXPECT_EQ(pts.size(), 2u);
  for (const DVec2& p : pts) EXPECT_GT(p.y, 0.0);
}

TEST(EllipseIntersections, OtherCurves) {
  Fixture f;
  f.s.points[f.s.conics[0].apex.index].pos = {5, 1};  // a flat parabola through the ellipse
  const PointId c = add_point(f.s, 5, 1), m = add_point(f.s, 6, 1);
  f.s.ellipses.push_back(Ellipse{c, m, 1.0, false, std::nullopt});  // unit circle as an ellipse at (5, 1)
  add_arc(f.s, c, 1.0, kPi, 2 * kPi);                                 // its lower half as an arc
  const PointId q0 = add_point(f.s, 0, -2), q1 = add_point(f.s, 5, 0.5), q2 = add_point(f.s, 10, -2);
  add_spline(f.s, {q0, q1, q2});
  const struct {
    const char* name;
    PathCurve other;
    std::size_t count;
  } cases[] = {
      {"ellipse", path_curve::Ellipse{EllipseId{1}}, 2},
      {"arc", path_curve::Arc{ArcId{0}}, 2},
      {"conic", path_curve::Conic{ConicId{0}}, 2},
      {"spline", path_curve::Spline{SplineId{0}}, 2},
  };
  for (const auto& cs : cases) {
    const auto pts = ellipse_curve_points(f.s, f.e, cs.other);
    EXPECT_EQ(pts.size(), cs.count) << cs.name;
    for (const DVec2& p : pts) EXPECT_NEAR(ellipse_implicit(f.s, f.e, p.x, p.y), 0.0, 1e-6) << cs.name;
  }
}

TEST(ArcAngleTest, SpanAndWholeTurns) {
  const Arc upper{PointId{0}, 1.0, 0.0, kPi, false};
  EXPECT_TRUE(point_on_arc_angle(upper, {0, 0}, {0, 1}));
  EXPECT_FALSE(point_on_arc_angle(upper, {0, 0}, {0, -1}));
  EXPECT_TRUE(point_on_arc_angle(upper, {0, 0}, {-1, 0}));
  const Arc turn{PointId{0}, 1.0, 0.5, 0.5 + 2 * kPi, false};
  EXPECT_FALSE(point_on_arc_angle(turn, {0, 0}, {0, 1}));
  EXPECT_TRUE(point_on_arc_angle(turn, {0, 0}, {std::cos(0.5), std::sin(0.5)}));
}

}  // namespace
}  // namespace vx::sketch
