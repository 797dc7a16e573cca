/*
 * Checks curve evaluation, curve sampling, pairwise intersection and the bounding boxes used to
 * rule pairs out. Curves are built directly as geometry values, with no sketch behind them. An
 * intersection comes back as a pair of parameters, first curve then second, so the tests turn
 * parameters into points with curve_point and compare positions. The sampling test matters to the
 * rest: its segment counts explain how many pairs two coincident curves give.
 */
#include "sketch/geometry/intersect.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "sketch/geometry/curve_eval.hpp"
#include "sketch/geometry/spline_math.hpp"

namespace vx::sketch {
namespace {

constexpr double kPi = std::numbers::pi;

// Stored as a start point and a direction, so parameter 0 is the first point and 1 is the second.
CurveGeometry line(double x0, double y0, double x1, double y1) { return LineCurve{{x0, y0}, {x1 - x0, y1 - y0}}; }
CurveGeometry circle(double cx, double cy, double r) { return ArcCurve{r, 0.0, 2 * kPi, {cx, cy}}; }
// Fits a B-spline through the points and repacks its degree, control points and knots as curve
// geometry.
CurveGeometry spline_through(const std::vector<DVec2>& pts) {
  const BSplineData d = fit_spline_2d(pts, false, std::nullopt, std::nullopt);
  return SplineCurve{false, d.degree, d.control_points, d.knots};
}

TEST(CurveEval, ParamOnCurveAndSampling) {
  const CurveGeometry quarter = ArcCurve{1.0, 0.0, kPi / 2, {0, 0}};
  const double tol = 1e-6;
  // Half a tolerance past the end snaps to exactly the end value; two tolerances past it is off
  // the curve. A full circle wraps instead, so 7.0 comes back as about 0.717.
  EXPECT_EQ(param_on_curve(quarter, kPi / 2 + 0.5 * tol, tol), kPi / 2);
  EXPECT_FALSE(param_on_curve(quarter, kPi / 2 + 2 * tol, tol));
  EXPECT_FALSE(param_on_curve(quarter, std::nan(""), tol));
  EXPECT_NEAR(*param_on_curve(circle(0, 0, 1), 7.0, tol), 7.0 - 2 * kPi, 1e-12);

  // Arcs get one segment per degree but at least 16, so five degrees give 16. The spline rows
  // agree with 32 per knot span and at least 64: four spans give 128, and the repeated knot adds
  // no span, leaving two and 64. Their control points may all be zero because the count does not
  // depend on them.
  const struct {
    const char* name;
    CurveGeometry g;
    std::size_t segments;
  } cases[] = {
      {"line", line(0, 0, 1, 1), 1},
      {"circle", circle(0, 0, 1), 360},
      {"quarter", quarter, 90},
      {"five degrees", ArcCurve{1.0, 0.0, 5 * kPi / 180, {0, 0}}, 16},
      {"conic", ConicCurve{1.0, {0, 0}, {1, 1}, {2, 0}}, 128},
      {"one span", SplineCurve{false, 3, {{0, 0}, {1, 1}, {2, 1}, {3, 0}}, {0, 0, 0, 0, 1, 1, 1, 1}}, 64},
      {"four spans",
       SplineCurve{false, 3, std::vector<DVec2>(7), {0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4}}, 128},
      {"repeated knot", SplineCurve{false, 3, std::vector<DVec2>(6), {0, 0, 0, 0, 1, 1, 2, 2, 2, 2}}, 64},
  };
  for (const auto& c : cases) {
    const auto s = sample_curve_params(c.g);
    // There is one more sample than segments. Stopping on a mismatch also keeps front and back
    // from being called on an empty list.
    ASSERT_EQ(s.size(), c.segments + 1) << c.name;
    const auto [lo, hi] = curve_param_range(c.g);
    EXPECT_EQ(s.front().param, lo) << c.name;
    EXPECT_NEAR(s.back().param, hi, 1e-12) << c.name;
  }
}

TEST(CurveEval, PointOnConstraintMatchesKindPointAndIndex) {
  using namespace kind;
  const PathCurve arc = path_curve::Arc{ArcId{2}};
  EXPECT_TRUE(is_point_on_constraint(arc, PointId{5}, PointOnArc{PointId{5}, ArcId{2}}));
  // Each of the next three changes one thing: the arc index, the point, then the kind of curve
  // while both indices still match.
  EXPECT_FALSE(is_point_on_constraint(arc, PointId{5}, PointOnArc{PointId{5}, ArcId{1}}));
  EXPECT_FALSE(is_point_on_constraint(arc, PointId{4}, PointOnArc{PointId{5}, ArcId{2}}));
  EXPECT_FALSE(is_point_on_constraint(arc, PointId{5}, PointOnCircle{PointId{5}, CircleId{2}}));
  EXPECT_TRUE(is_point_on_constraint(path_curve::Conic{ConicId{0}}, PointId{1}, PointOnConic{PointId{1}, ConicId{0}}));
  EXPECT_FALSE(is_point_on_constraint(path_curve::Line{LineId{0}}, PointId{1}, Coincident{PointId{1}, PointId{0}}));
}

TEST(CurveIntersection, PairsOfKinds) {
  const CurveGeometry ell = EllipseCurve{2.0, 1.0, 0.0, 2 * kPi, {0, 0}, {1, 0}};
  const CurveGeometry conic = ConicCurve{1.0, {-3, -1}, {0, 2}, {3, -1}};
  const struct {
    const char* name;
    CurveGeometry a, b;
    std::vector<DVec2> points;
  } cases[] = {
      {"line line", line(0, 0, 2, 2), line(0, 2, 2, 0), {{1, 1}}},
      {"line circle", line(-2, 0.5, 2, 0.5), circle(0, 0, 1), {{std::sqrt(0.75), 0.5}, {-std::sqrt(0.75), 0.5}}},
      {"circle circle", circle(0, 0, 1), circle(1, 0, 1), {{0.5, std::sqrt(0.75)}, {0.5, -std::sqrt(0.75)}}},
      {"line ellipse", line(0, -2, 0, 2), ell, {{0, 1}, {0, -1}}},
      {"ellipse conic", ell, conic, {}},  // filled below from the implicit check
      {"line spline", line(1.5, -5, 1.5, 5), spline_through({{0, 0}, {1, 1}, {2, 0}, {3, 1}}), {}},
      {"apart", line(0, 0, 1, 0), circle(5, 5, 1), {}},
      {"collinear overlap", line(0, 0, 2, 0), line(1, 0, 3, 0), {}},
  };
  // The expected order counts, since points are compared by position in the list. In the line and
  // circle row the crossing at the line's t of about 0.717 comes before the one at 0.283, so
  // results are not sorted by the first curve's parameter.
  for (const auto& c : cases) {
    const auto r = intersect_curves(c.a, c.b);
    // Whatever the row expects, both parameters of a pair must lead to the same place.
    for (const auto& [ta, tb] : r) {
      const DVec2 p = curve_point(c.a, ta), q = curve_point(c.b, tb);
      EXPECT_NEAR(std::hypot(p.x - q.x, p.y - q.y), 0.0, 1e-9) << c.name;
    }
    // This row and the next kind list no coordinates, so the count and the check above are all
    // that is tested. Without the continue, the size comparison with their empty lists would fail.
    // The string_view makes this compare text and not addresses.
    if (std::string_view(c.name) == "ellipse conic") {
      EXPECT_EQ(r.size(), 2u) << c.name;
      continue;
    }
    if (std::string_view(c.name) == "line spline") {
      EXPECT_EQ(r.size(), 1u) << c.name;
      continue;
    }
    ASSERT_EQ(r.size(), c.points.size()) << c.name;
    for (std::size_t i = 0; i < r.size(); ++i) {
      const DVec2 p = curve_point(c.a, r[i].first);
      EXPECT_NEAR(p.x, c.points[i].x, 1e-9) << c.name << " " << i;
      EXPECT_NEAR(p.y, c.points[i].y, 1e-9) << c.name << " " << i;
    }
  }
}

TEST(CurveIntersection, SeamEndsAndCoincidence) {
  // A crossing at the circle's seam is met by its first and last segments and kept once, in [0, 2 pi).
  auto r = intersect_curves(circle(0, 0, 1), line(1, -1, 1, 1));
  ASSERT_EQ(r.size(), 1u);
  EXPECT_GE(r[0].first, 0.0);
  EXPECT_LT(r[0].first, 2 * kPi);
  // Compared through the cosine because a parameter just above 0 and one just below 2 pi are the
  // same place.
  EXPECT_NEAR(std::cos(r[0].first), 1.0, 1e-9);
  EXPECT_NEAR(r[0].second, 0.5, 1e-9);

  // Touching at the end of an open line: clamped to the end.
  r = intersect_curves(line(0, 0, 1, 0), line(1, -1, 1, 1));
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].first, 1.0);
  // Past the end by more than the tolerance: nothing.
  EXPECT_TRUE(intersect_curves(line(0, 0, 1 - 1e-4, 0), line(1, -1, 1, 1)).empty());

  // The same quarter arc twice: one pair per interior sample point (89 of them).
  const CurveGeometry quarter = ArcCurve{1.0, 0.0, kPi / 2, {0, 0}};
  r = intersect_curves(quarter, quarter);
  // The quarter is sampled in 90 one-degree segments, which gives 91 points, less the two ends.
  EXPECT_EQ(r.size(), 89u);

  // Far from the origin the tolerances follow the curves' size.
  r = intersect_curves(line(1e6, 1e6, 1e6 + 2, 1e6 + 2), line(1e6, 1e6 + 2, 1e6 + 2, 1e6));
  ASSERT_EQ(r.size(), 1u);
  EXPECT_NEAR(r[0].first, 0.5, 1e-9);
}

TEST(CurveHullBox, HoldsTheCurveAndSparesApartPairs) {
  // Sine and cosine of 45 degrees. For the tilted ellipse the half extent is sqrt((2 c45)^2 + (1
  // c45)^2) = sqrt(2.5) in both x and y.
  const double c45 = std::sqrt(0.5);
  const struct {
    CurveGeometry g;
    CurveBox box;
  } cases[] = {
      {LineCurve{{1, 2}, {-3, 1}}, {-2, 2, 1, 3}},
      {ArcCurve{2, 0, 1, {1, 1}}, {-1, -1, 3, 3}},  // the full circle of an arc
      {EllipseCurve{2, 1, 0, 6.283185307179586, {0, 0}, {c45, c45}},
       {-std::sqrt(2.5), -std::sqrt(2.5), std::sqrt(2.5), std::sqrt(2.5)}},
      {ConicCurve{1, {0, 0}, {2, 3}, {4, 0}}, {0, 0, 4, 3}},
  };
  for (const auto& c : cases) {
    const auto b = curve_hull_box(c.g);
    ASSERT_TRUE(b);
    EXPECT_NEAR(b->x0, c.box.x0, 1e-12);
    EXPECT_NEAR(b->y0, c.box.y0, 1e-12);
    EXPECT_NEAR(b->x1, c.box.x1, 1e-12);
    EXPECT_NEAR(b->y1, c.box.y1, 1e-12);
    // Tests the box against the curve itself and not just the listed numbers; the slack allows for
    // rounding.
    for (const CurveSample& p : sample_curve_params(c.g)) {
      EXPECT_GE(p.point.x, b->x0 - 1e-12);
      EXPECT_LE(p.point.x, b->x1 + 1e-12);
      EXPECT_GE(p.point.y, b->y0 - 1e-12);
      EXPECT_LE(p.point.y, b->y1 + 1e-12);
    }
  }
  // No box can be given for this conic, so callers must allow for an empty result.
  EXPECT_FALSE(curve_hull_box(ConicCurve{-1, {0, 0}, {1, 1}, {2, 0}}));
  // A line touching a circle's box edge is still intersected; one just past it is not.
  const CurveGeometry circle = ArcCurve{1, 0, 6.283185307179586, {0, 0}};
  EXPECT_FALSE(hull_boxes_apart(circle, LineCurve{{-2, 1}, {4, 0}}));
  EXPECT_EQ(intersect_curves(circle, LineCurve{{-2, 0.5}, {4, 0}}).size(), 2u);
  EXPECT_TRUE(hull_boxes_apart(circle, LineCurve{{-2, 1.001}, {4, 0}}));
}

}  // namespace
}  // namespace vx::sketch
