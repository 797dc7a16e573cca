/*
 * Checks the simplified curves that joins are measured against: lines, polylines and ellipses,
 * with a circle as an ellipse of equal axes. join_curve_param takes a position to a parameter and
 * join_curve_point takes it back, while closest_on_join_curve gives a refined parameter together
 * with its point. The last test covers building such curves from sketch entities, and which ones
 * yield none.
 */
#include "sketch/geometry/join_curve.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "sketch/model/model.hpp"

namespace vx::sketch {
namespace {

constexpr double kPi = std::numbers::pi;

TEST(JoinCurve, LineAndPolyline) {
  const JoinCurve line = join::Line{{1, 1}, {1, 0}};
  // With a unit direction the parameter is a signed distance from the start, and it is not
  // limited: x = -2 lies 3 before x = 1.
  EXPECT_EQ(join_curve_param(line, -2, 5), -3.0);
  EXPECT_EQ(join_curve_point(line, -3), (DVec2{-2, 1}));

  // The parameter is the length along the path, 3 + 0 + 4 = 7 in total. The repeated corner makes
  // a segment of zero length that must not divide by zero; (4, 2) projects to 3 + 2 = 5.
  const JoinCurve poly = join::Polyline{{{0, 0}, {3, 0}, {3, 0}, {3, 4}}};
  const struct {
    DVec2 q;
    double t;
  } cases[] = {{{1, 1}, 1.0}, {{-5, 0}, 0.0}, {{3, 10}, 7.0}, {{4, 2}, 5.0}};
  for (const auto& c : cases) EXPECT_NEAR(join_curve_param(poly, c.q.x, c.q.y), c.t, 1e-12) << c.t;
  EXPECT_EQ(join_curve_point(poly, -1), (DVec2{0, 0}));
  EXPECT_EQ(join_curve_point(poly, 99), (DVec2{3, 4}));
  EXPECT_EQ(join_curve_point(poly, 5), (DVec2{3, 2}));
  EXPECT_EQ(join_curve_point(join::Polyline{}, 1), (DVec2{0, 0}));
  EXPECT_EQ(join_curve_param(join::Polyline{{{2, 2}}}, 0, 0), 0.0);
}

TEST(JoinCurve, CirclesAndEllipses) {
  const JoinCurve circle = join::Ellipse{2, 2, {1, 1}, {1, 0}};
  const auto c = closest_on_join_curve(circle, 1, -5);
  // The angle may be negative; it is not brought into 0 to 2 pi.
  EXPECT_NEAR(c.t, -kPi / 2, 1e-15);
  EXPECT_NEAR(c.point.y, -1.0, 1e-12);

  const JoinCurve ell = join::Ellipse{2, 1, {0, 0}, {0, 1}};  // first axis along +Y
  // One target in each quadrant.
  for (double target : {0.3, 1.9, 4.0, 5.5}) {
    const DVec2 on = join_curve_point(ell, target);
    const DVec2 q{on.x * 1.5, on.y * 1.5};  // outside, along the radius (not the normal)
    const double quick = join_curve_param(ell, q.x, q.y);
    const auto fine = closest_on_join_curve(ell, q.x, q.y);
    // The refined point is at least as near as every whole degree.
    const double fine_d = std::hypot(fine.point.x - q.x, fine.point.y - q.y);
    for (int k = 0; k < 360; ++k) {
      const DVec2 p = join_curve_point(ell, k * kPi / 180);
      EXPECT_LE(fine_d, std::hypot(p.x - q.x, p.y - q.y) + 1e-12);
    }
    const DVec2 qp = join_curve_point(ell, quick);
    // The quick parameter may miss the nearest point, but its distance may exceed the refined one
    // by at most 0.05.
    EXPECT_LE(std::hypot(qp.x - q.x, qp.y - q.y), fine_d + 0.05) << target;
  }
  // From the centre the two ends of the minor axis tie: the smaller angle stays.
  EXPECT_EQ(join_curve_param(ell, 0, 0), 90 * kPi / 180);
}

TEST(JoinCurve, FromSketchCurves) {
  Sketch s = empty_sketch();
  const PointId a = add_point(s, 1, 1), b = add_point(s, 4, 5);
  add_line(s, a, b);
  add_line(s, a, a);
  add_circle(s, a, 2);
  s.ellipses.push_back(Ellipse{a, b, -1.0, false, std::nullopt});
  s.ellipses.push_back(Ellipse{a, a, 1.0, false, std::nullopt});
  s.conics.push_back(Conic{a, b, add_point(s, 0, 9), 0.5, false});
  EXPECT_EQ(join_curve(s, path_curve::Line{LineId{2}}), (JoinCurve{join::Line{{1, 1}, {0.6, 0.8}}}));
  EXPECT_FALSE(join_curve(s, path_curve::Line{LineId{3}}));
  EXPECT_EQ(join_curve(s, path_curve::Circle{CircleId{0}}), (JoinCurve{join::Ellipse{2, 2, {1, 1}, {1, 0}}}));
  // The first axis is the distance from centre to major point, 5, and the minor length -1 is taken
  // as 1. Ellipse 1 has its major point on its centre, so it gives nothing.
  EXPECT_EQ(join_curve(s, path_curve::Ellipse{EllipseId{0}}), (JoinCurve{join::Ellipse{5, 1, {1, 1}, {0.6, 0.8}}}));
  EXPECT_FALSE(join_curve(s, path_curve::Ellipse{EllipseId{1}}));
  EXPECT_FALSE(join_curve(s, path_curve::Conic{ConicId{0}}));
  EXPECT_FALSE(join_curve(s, path_curve::Arc{ArcId{0}}));
}

}  // namespace
}  // namespace vx::sketch
