#include "sketch/model/splines.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "sketch/model/model.hpp"
#include "sketch/geometry/spline_math.hpp"

namespace vx::sketch {
namespace {

using namespace kind;

double dist(DVec2 a, DVec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

TEST(SplineMath, KnotsAndInterpolation) {
  EXPECT_EQ(knot_vector(4, 3, false), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
  EXPECT_EQ(knot_vector(2, 3, false), (std::vector<double>{0, 0, 1, 1}));
  EXPECT_EQ(knot_vector(3, 0, false), (std::vector<double>{0, 0, 0.5, 1, 1}));
  EXPECT_EQ(knot_vector(4, 3, true).size(), 11u);
  EXPECT_EQ(sample_bspline({{0, 0}, {1, 1}, {2, 0}}, 3, false, 4).size(), 9u);

  // Interpolation passes through every point, open with an interior handle and closed.
  std::vector<DVec2> pts{{0, 0}, {1, 2}, {3, 3}, {5, 0}};
  HandleList h(4);
  h[1] = DVec2{1.5, 2.5};
  BSplineData open = interpolate_spline_handles(pts, h);
  EXPECT_EQ(open.control_points.size(), 8u);
  EXPECT_EQ(open.knots.size(), 12u);
  auto u = chord_params(pts);
  for (std::size_t i = 0; i < pts.size(); ++i)
    EXPECT_LT(dist(bspline_point(open.knots, open.control_points, 3, i == 3 ? 1.0 - 1e-12 : u[i]), pts[i]), 1e-6);
  BSplineData closed = interpolate_spline_2d({{0, 0}, {4, 0}, {2, 3}});
  EXPECT_EQ(closed.control_points.size(), 6u);
  auto poly = sample_closed_spline({{0, 0}, {4, 0}, {2, 3}}, 5);
  EXPECT_EQ(poly.size(), 16u);
  EXPECT_EQ(poly.back(), (DVec2{0, 0}));
  // Two points without handles: a straight segment.
  auto seg = sample_handle_spline({{0, 0}, {4, 2}}, {}, 4);
  ASSERT_EQ(seg.size(), 5u);
  EXPECT_NEAR(seg[2].x, 2.0, 1e-12);
  EXPECT_NEAR(seg[2].y, 1.0, 1e-12);
}

struct SplineFixture {
  Sketch s = empty_sketch();
  SplineId sp;
  SplineFixture() { sp = add_spline(s, {add_point(s, 0, 0), add_point(s, 5, 3), add_point(s, 10, 0)}); }
};

TEST(SplineHandles, PositionsAndCreation) {
  SplineFixture f;
  Sketch& s = f.s;
  EXPECT_EQ(spline_handles(s, f.sp), HandleList(3));
  auto first = ensure_handle(s, f.sp, 0);
  ASSERT_TRUE(first);
  EXPECT_EQ(ensure_handle(s, f.sp, 0), first);
  EXPECT_EQ(s.splines[0].handles.first, first);
  auto interior = ensure_handle(s, f.sp, 1);
  ASSERT_TRUE(interior);
  EXPECT_EQ(s.splines[0].inner.size(), 1u);
  HandleList h = spline_handles(s, f.sp);
  EXPECT_EQ(h[0], s.points[first->index].pos);
  EXPECT_EQ(h[1], s.points[interior->index].pos);
  // The interior handle points along the curve: roughly horizontal at the top.
  EXPECT_GT(s.points[interior->index].pos.x, 5.0);
  EXPECT_NEAR(s.points[interior->index].pos.y, 3.0, 0.5);
  // Handle points beside the defining points: start, end, then inner, whatever the creation order.
  auto last = ensure_handle(s, f.sp, 2);
  ASSERT_TRUE(last);
  EXPECT_EQ(spline_aux_points(s.splines[0]), (std::vector<PointId>{*first, *last, *interior}));

  // A two-point spline's first handle is the second vertex of its control polygon.
  Sketch t = empty_sketch();
  SplineId two = add_spline(t, {add_point(t, 0, 0), add_point(t, 3, 0)});
  auto p = ensure_handle(t, two, 0);
  ASSERT_TRUE(p);
  EXPECT_NEAR(t.points[p->index].pos.x, 1.0, 1e-9);

  s.splines[0].closed = true;
  EXPECT_TRUE(spline_handles(s, f.sp).empty());
  EXPECT_FALSE(default_handle_position(s, f.sp, 0));
}

TEST(SplineEditing, InsertAndRemove) {
  SplineFixture f;
  Sketch& s = f.s;
  // On an existing point: nothing.
  EXPECT_FALSE(insert_spline_point(s, f.sp, 5, 3));
  EXPECT_TRUE(insert_spline_point(s, f.sp, 2.5, 2.2));
  ASSERT_EQ(s.splines[0].points.size(), 4u);
  EXPECT_EQ(s.splines[0].points[1], PointId(s.points.size() - 1));
  EXPECT_FALSE(insert_spline_point(s, SplineId(9), 0, 0));

  // Control splines take the nearest point of their polygon.
  Sketch c = empty_sketch();
  SplineId cs = add_spline(c, {add_point(c, 0, 0), add_point(c, 4, 0), add_point(c, 4, 4), add_point(c, 0, 4)});
  c.splines[0].control = true;
  EXPECT_TRUE(insert_spline_point(c, cs, 4.5, 2));
  EXPECT_EQ(c.points[c.splines[0].points[2].index].pos, (DVec2{4, 2}));
  // Degree 3 needs four points: a 4-point control spline keeps them; here five, so one can go.
  EXPECT_TRUE(remove_spline_point(c, c.splines[0].points[2], cs));
  EXPECT_FALSE(remove_spline_point(c, c.splines[0].points[0], cs));

  Sketch two = empty_sketch();
  SplineId ts = add_spline(two, {add_point(two, 0, 0), add_point(two, 1, 0)});
  EXPECT_FALSE(remove_spline_point(two, PointId(3), ts));

  // A spline point that is also a line's end stays; only the spline forgets it.
  SplineFixture g;
  LineId l = add_line(g.s, g.s.splines[0].points[1], add_point(g.s, 9, 9));
  g.s.constraints.push_back(Horizontal{l});
  std::size_t count = g.s.points.size();
  auto map = remove_spline_point(g.s, g.s.splines[0].points[1], g.sp);
  ASSERT_TRUE(map);
  EXPECT_EQ(*map, (ConstraintMap{0}));
  EXPECT_EQ(g.s.points.size(), count);
  EXPECT_EQ(g.s.splines[0].points.size(), 2u);

  // A point used by nothing else is deleted with its interior handle.
  SplineFixture h;
  h.s.splines[0].points.push_back(add_point(h.s, 15, 3));
  auto handle = ensure_handle(h.s, h.sp, 1);
  ASSERT_TRUE(handle);
  PointId mid = h.s.splines[0].points[1];
  h.s.constraints.push_back(Distance{mid, h.s.origin, 1});
  h.s.constraints.push_back(Distance{h.s.splines[0].points[0], h.s.origin, 1});
  std::size_t before = h.s.points.size();
  auto m2 = remove_spline_point(h.s, mid, h.sp);
  ASSERT_TRUE(m2);
  EXPECT_EQ(*m2, (ConstraintMap{std::nullopt, 0}));
  EXPECT_EQ(h.s.points.size(), before - 2);
  EXPECT_TRUE(h.s.splines[0].inner.empty());
}

TEST(SplineEditing, ClearHandles) {
  SplineFixture f;
  auto a = ensure_handle(f.s, f.sp, 0);
  auto b = ensure_handle(f.s, f.sp, 2);
  ASSERT_TRUE(a && b);
  // The end handle is also a line's end: it stays as a point.
  add_line(f.s, *b, f.s.origin);
  std::size_t n = f.s.points.size();
  ConstraintMap m = clear_spline_handles(f.s, f.sp);
  EXPECT_TRUE(m.empty());
  EXPECT_EQ(f.s.points.size(), n - 1);
  EXPECT_FALSE(f.s.splines[0].handles.first);
  EXPECT_FALSE(f.s.splines[0].handles.second);
}

TEST(SampleCounts, CountsFromOutsideAreCapped) {
  // A count of 1e15 would need petabytes; it is held to 2^20 segments.
  const auto conic = sample_conic({0, 0}, {1, 1}, {2, 0}, 0.5, std::size_t{1000000000000000});
  EXPECT_EQ(conic.size(), (std::size_t{1} << 20) + 1);
  const auto b = sample_bspline({{0, 0}, {1, 1}, {2, 0}}, 2, false, std::size_t{1000000000000000});
  EXPECT_LE(b.size(), (std::size_t{1} << 20) + 1);
  const auto per_span = sample_handle_spline({{0, 0}, {1, 1}, {2, 0}}, {}, std::size_t{1000000000000000});
  EXPECT_LE(per_span.size(), 2 * 4096u + 1);
}

// A closed interpolated spline through twelve points of a circle of radius 5, anticlockwise or clockwise.
Sketch circle_spline(bool clockwise) {
  Sketch s = empty_sketch();
  std::vector<PointId> pts;
  for (int k = 0; k < 12; ++k) {
    const double a = (clockwise ? -1.0 : 1.0) * k * 2.0 * M_PI / 12.0;
    pts.push_back(add_point(s, 5.0 * std::cos(a), 5.0 * std::sin(a)));
  }
  const SplineId sp = add_spline(s, pts);
  s.splines[sp.index].closed = true;
  return s;
}

TEST(SplineCurvatureComb, CircleLikeSplineHasTheCirclesCurvatureAndNormals) {
  for (const bool clockwise : {false, true}) {
    const Sketch s = circle_spline(clockwise);
    const std::vector<CombSample> comb = spline_curvature_comb(s, 0, 120);
    ASSERT_EQ(comb.size(), 120u) << clockwise;  // 12 spans of 10
    for (const CombSample& c : comb) {
      EXPECT_NEAR(std::hypot(c.point.x, c.point.y), 5.0, 0.01);
      EXPECT_NEAR(c.curvature, clockwise ? -0.2 : 0.2, 0.004);
      EXPECT_NEAR(std::hypot(c.normal.x, c.normal.y), 1.0, 1e-9);
      // The left normal points to the centre when the curve turns left, away from it otherwise.
      const double inward = -(c.normal.x * c.point.x + c.normal.y * c.point.y) / 5.0;
      EXPECT_NEAR(inward, clockwise ? -1.0 : 1.0, 0.01);
    }
  }
}

TEST(SplineCurvatureComb, InflectionChangesTheSignOnceAtTheMiddle) {
  Sketch s = empty_sketch();
  add_spline(s, {add_point(s, 0, 0), add_point(s, 5, 3), add_point(s, 10, 0), add_point(s, 15, -3),
                 add_point(s, 20, 0)});
  const std::vector<CombSample> comb = spline_curvature_comb(s, 0, 120);
  ASSERT_EQ(comb.size(), 120u);
  int changes = 0;
  for (std::size_t i = 1; i < comb.size(); ++i)
    if ((comb[i - 1].curvature < 0) != (comb[i].curvature < 0)) {
      ++changes;
      EXPECT_NEAR(comb[i].point.x, 10.0, 0.5);
    }
  EXPECT_EQ(changes, 1);
  EXPECT_LT(comb.front().curvature, 0.0);  // over the hump: turning right
  EXPECT_GT(comb.back().curvature, 0.0);
  // Point symmetry about (10, 0): opposite curvatures at mirrored samples.
  for (std::size_t i = 0; i < comb.size(); ++i)
    EXPECT_NEAR(comb[i].curvature, -comb[comb.size() - 1 - i].curvature, 1e-6);
}

TEST(SplineCurvatureComb, SampleCountsAndCurvesWithoutAComb) {
  Sketch s = empty_sketch();
  // Collinear points: no curvature, one normal.
  add_spline(s, {add_point(s, 0, 0), add_point(s, 1, 1), add_point(s, 3, 3)});
  const auto straight = spline_curvature_comb(s, 0, 120);
  ASSERT_FALSE(straight.empty());
  for (const CombSample& c : straight) {
    EXPECT_NEAR(c.curvature, 0.0, 1e-6);
    EXPECT_NEAR(c.normal.x, -M_SQRT1_2, 1e-9);
    EXPECT_NEAR(c.normal.y, M_SQRT1_2, 1e-9);
  }
  // A control polygon of degree 1 (or 0) is a polyline.
  for (const std::uint64_t degree : {0u, 1u}) {
    const SplineId poly = add_spline(s, {add_point(s, 0, 0), add_point(s, 2, 3), add_point(s, 4, 0)});
    s.splines[poly.index].control = true;
    s.splines[poly.index].degree = degree;
    EXPECT_TRUE(spline_curvature_comb(s, poly.index, 120).empty()) << degree;
  }
  // Fifty spans share 120 samples: two each, raised to three.
  std::vector<PointId> wave;
  for (int k = 0; k <= 50; ++k) wave.push_back(add_point(s, k, k % 2));
  const SplineId many = add_spline(s, wave);
  EXPECT_EQ(spline_curvature_comb(s, many.index, 120).size(), 150u);
  EXPECT_FALSE(sketch_spline_curve(s, s.splines.size()));
  EXPECT_TRUE(spline_curvature_comb(s, s.splines.size(), 120).empty());
}

TEST(SampleBsplineData, EqualStepsEndingOnTheLastControlPoint) {
  const std::vector<DVec2> control{{0, 0}, {1, 2}, {3, 2}, {4, 0}};
  const std::vector<double> knots{0, 0, 0, 0, 1, 1, 1, 1};
  const auto few = sample_bspline_data(control, knots, 3, 2);  // raised to 8 steps
  ASSERT_EQ(few.size(), 9u);
  EXPECT_EQ(few.front(), control.front());
  EXPECT_EQ(few.back(), control.back());
  EXPECT_NEAR(few[4].x, 2.0, 1e-12);
  EXPECT_NEAR(few[4].y, 1.5, 1e-12);
  EXPECT_LT(dist(few[7], control.back()), dist(few[6], control.back()));
  // Knots that do not fit the control points give the control polygon; one point gives itself.
  EXPECT_EQ(sample_bspline_data(control, {0, 0, 1, 1}, 3, 32), control);
  EXPECT_EQ(sample_bspline_data({{5, 6}}, {}, 3, 32), (std::vector<DVec2>{{5, 6}}));
  EXPECT_TRUE(sample_bspline_data({}, knots, 3, 32).empty());
}

}  // namespace
}  // namespace vx::sketch
