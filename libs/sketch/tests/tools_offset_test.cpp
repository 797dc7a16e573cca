/*
 * Tests the tools that offset curves: offset_curves for chains of lines and arcs and for lone
 * circles, and offset_curve_as_spline, which samples a curve and lays an interpolated spline
 * beside it. In offset_curves a positive distance lies to the left of an open chain's direction,
 * but outward on a closed chain or a circle. The tests reach the new geometry through the returned
 * ids and compare the constraints that tie it to its source, where LineLineDistance or
 * RadiusOffset holds the distance. A failed call must leave the sketch as it was.
 */
#include "sketch/tools/offset.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "sketch/geometry/curve_resolve.hpp"
#include "sketch/model/model.hpp"
#include "tool_fixtures.hpp"

namespace vx::sketch {
namespace {

using namespace kind;
using testing::appended;
using testing::Pick;
constexpr double pi = std::numbers::pi;

DVec2 at(const Sketch& s, std::uint64_t p) { return s.points[p].pos; }

void expect_at(const Sketch& s, std::uint64_t p, DVec2 want) {
  EXPECT_NEAR(at(s, p).x, want.x, 1e-9) << "point " << p;
  EXPECT_NEAR(at(s, p).y, want.y, 1e-9) << "point " << p;
}

// A polygon of lines through the given corners (closed), lines numbered from 2 in order.
Sketch polygon(const std::vector<DVec2>& corners) {
  Sketch s = empty_sketch();
  std::vector<PointId> p;
  // The corners go in before the first line, so point ids follow the corner order and the closing
  // line can refer back to corner 0.
  for (DVec2 c : corners) p.push_back(add_point(s, c.x, c.y));
  for (std::size_t i = 0; i < p.size(); ++i) add_line(s, p[i], p[(i + 1) % p.size()]);
  return s;
}

TEST(OffsetCurves, OneLineEitherSide) {
  for (double d : {2.0, -2.0}) {
    Sketch s = empty_sketch();
    const PointId a = add_point(s, 0, 0), b = add_point(s, 10, 0);
    const LineId l = add_line(s, a, b);
    const auto r = offset_curves(s, Pick().lines({l.index}), d);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->points.size(), 2u);
    // Running along +x, left is +y, so d = 2 lands at y = 2 and d = -2 at y = -2.
    expect_at(s, r->points[0], {0, d});
    expect_at(s, r->points[1], {10, d});
    ASSERT_EQ(r->lines.size(), 1u);
    const LineId n(r->lines[0]);
    EXPECT_EQ(s.lines[n.index], (Line{PointId(r->points[0]), PointId(r->points[1]), false, false}));
    // LineLineDistance stores the size without the sign, 2 in both runs. The open chain also gets
    // a PerpendicularPoints at each end, which stops the new end from sliding along its line.
    EXPECT_EQ(s.constraints,
              (std::vector<Constraint>{Parallel{l, n}, LineLineDistance{l, n, 2},
                                       PerpendicularPoints{a, PointId(r->points[0]), l},
                                       PerpendicularPoints{b, PointId(r->points[1]), l}}));
  }
}

TEST(OffsetCurves, ClosedSquareGrowsWhicheverWayItRuns) {
  const std::vector<DVec2> ccw{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const std::vector<DVec2> cw{{0, 0}, {0, 10}, {10, 10}, {10, 0}};
  // Left is inside the first loop and outside the second, yet +1 grows both: a coordinate of 0
  // moves to -1 and one of 10 to 11.
  for (const auto& corners : {ccw, cw}) {
    Sketch s = polygon(corners);
    const auto r = offset_curves(s, Pick().lines({2, 3, 4, 5}), 1);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->points.size(), 4u);  // closed: one corner per joint
    for (std::size_t k = 0; k < 4; ++k) {
      const DVec2 c = corners[k];
      expect_at(s, r->points[k], {c.x == 0 ? -1.0 : 11.0, c.y == 0 ? -1.0 : 11.0});
    }
    EXPECT_EQ(r->lines.size(), 4u);
    // Parallel and LineLineDistance per side; no PerpendicularPoints on a closed chain.
    EXPECT_EQ(s.constraints.size(), 8u);
    for (const Constraint& c : s.constraints) EXPECT_FALSE(std::holds_alternative<PerpendicularPoints>(c));
  }
}

TEST(OffsetCurves, LoneArcShrinksLoneCircleGrows) {
  Sketch s = empty_sketch();
  const PointId c = add_point(s, 3, 3);
  add_circle(s, c, 5);
  auto [arc, a0, a1] = add_arc(s, c, 5, 0, pi / 2);
  // Taken after add_arc, because that call adds ArcEndpoint constraints of its own.
  const std::size_t before = s.constraints.size();
  const auto r = offset_curves(s, Pick().circles({0}).arcs({arc.index}), 1);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->circles.size(), 1u);
  EXPECT_EQ(s.circles[r->circles[0]], (Circle{c, 6, false}));
  ASSERT_EQ(r->arcs.size(), 1u);
  const Arc& n = s.arcs[r->arcs[0]];
  EXPECT_EQ(n.center, c);
  // Arcs run counter-clockwise, which puts the centre on the left, so +1 takes the radius to 5 - 1
  // = 4 and the ends to (7, 3) and (3, 7). The signed RadiusOffset of -1 records this, against +1
  // for the circle.
  EXPECT_DOUBLE_EQ(n.radius, 4);
  EXPECT_NEAR(n.start, 0, 1e-12);
  EXPECT_NEAR(n.end, pi / 2, 1e-12);
  expect_at(s, r->points[0], {7, 3});
  expect_at(s, r->points[1], {3, 7});
  const ArcId na(r->arcs[0]);
  EXPECT_EQ(appended(s, before),
            (std::vector<Constraint>{
                RadiusOffset{round_ref::Circle(CircleId(0)), round_ref::Circle(CircleId(1)), 1},
                ArcEndpoint{PointId(r->points[0]), na, ArcEnd::Start}, ArcEndpoint{PointId(r->points[1]), na, ArcEnd::End},
                RadiusOffset{round_ref::Arc(arc), round_ref::Arc(na), -1}}));
}

TEST(OffsetCurves, FailuresLeaveTheSketchUnchanged) {
  auto fails = [](Sketch s, const SketchSelection& sel, double d) {
    const Sketch before = s;
    EXPECT_FALSE(offset_curves(s, sel, d));
    EXPECT_EQ(s, before);
  };
  Sketch circle = empty_sketch();
  add_circle(circle, add_point(circle, 0, 0), 1);
  // A radius of 1 - 1 = 0 is no circle.
  fails(circle, Pick().circles({0}), -1);

  Sketch branch = empty_sketch();
  const PointId hub = add_point(branch, 0, 0);
  for (DVec2 d : {DVec2{5, 0}, {0, 5}, {-5, 0}}) add_line(branch, hub, add_point(branch, d.x, d.y));
  add_circle(branch, hub, 2);  // offset first, then the chain fails: nothing stays
  fails(branch, Pick().circles({0}).lines({2, 3, 4}), 1);

  Sketch apart = empty_sketch();
  add_line(apart, add_point(apart, 0, 0), add_point(apart, 1, 0));
  add_line(apart, add_point(apart, 0, 5), add_point(apart, 1, 5));
  // The two lines share no end point, so they do not form one chain.
  fails(apart, Pick().lines({2, 3}), 1);

  Sketch loose = empty_sketch();
  loose.arcs.push_back(Arc{add_point(loose, 0, 0), 2, 0, 1, false});  // no end points
  fails(loose, Pick().arcs({0}), 1);

  Sketch small = empty_sketch();
  add_arc(small, add_point(small, 0, 0), 1, 0, 1);
  // The centre is on the left of this arc, so its radius would be 1 - 1 = 0.
  fails(small, Pick().arcs({0}), 1);

  Sketch nothing = empty_sketch();
  add_point(nothing, 1, 1);
  // Points are not offset. A selection without curves succeeds with an empty result, which callers
  // can tell from a failure.
  const auto r = offset_curves(nothing, Pick().points({3}), 1);
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, SketchSelection{});
}

TEST(OffsetCurves, LineIntoTangentArc) {
  // A line from (0, 0) to (10, 0) continued by a counter-clockwise arc about (10, 5).
  Sketch s = empty_sketch();
  const PointId a = add_point(s, 0, 0), b = add_point(s, 10, 0);
  const LineId l = add_line(s, a, b);
  auto [arc, a0, a1] = add_arc(s, add_point(s, 10, 5), 5, -pi / 2, 0);
  // add_arc reuses the point already at (10, 0), and this shared id is what joins line and arc
  // into one chain.
  ASSERT_EQ(a0, b);
  const std::size_t before = s.constraints.size();
  const auto r = offset_curves(s, Pick().lines({l.index}).arcs({arc.index}), 1);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->points.size(), 3u);
  expect_at(s, r->points[1], {10, 1});  // the shared corner, no intersection needed
  // The line moves up to y = 1 and the arc shrinks to radius 4, whose lowest point is 5 - 4 = 1,
  // so both meet at (10, 1).
  EXPECT_DOUBLE_EQ(s.arcs[r->arcs[0]].radius, 4);
  const LineId nl(r->lines[0]);
  const ArcId na(r->arcs[0]);
  // The line has no LineLineDistance here: its tangency to the arc and the arc's RadiusOffset
  // already fix the distance. Only the line's free end gets a PerpendicularPoints.
  const std::vector<Constraint> expected{
      ArcEndpoint{PointId(r->points[1]), na, ArcEnd::Start}, ArcEndpoint{PointId(r->points[2]), na, ArcEnd::End},
      Parallel{l, nl}, ArcTangent{na, ArcEnd::Start, nl},
      RadiusOffset{round_ref::Arc(arc), round_ref::Arc(na), -1}, PerpendicularPoints{a, PointId(r->points[0]), l}};
  EXPECT_EQ(appended(s, before), expected);
}

TEST(OffsetCurves, CollinearLinesConstructionFilterAndZeroDistance) {
  Sketch s = empty_sketch();
  const PointId p0 = add_point(s, 0, 0), p1 = add_point(s, 5, 0), p2 = add_point(s, 9, 0);
  add_line(s, p0, p1);
  add_line(s, p1, p2);
  // Lines in one direction have no single intersection, so the corner is p1 moved along the
  // normal, to (5, 2).
  const auto r = offset_curves(s, Pick().lines({2, 3}), 2);
  ASSERT_TRUE(r);
  expect_at(s, r->points[1], {5, 2});

  Sketch mixed = empty_sketch();
  add_line(mixed, add_point(mixed, 0, 0), add_point(mixed, 4, 0));
  const LineId guide = add_line(mixed, add_point(mixed, 0, 9), add_point(mixed, 4, 9));
  mixed.lines[guide.index].construction = true;
  // The guide is picked first, yet only the normal line is offset. Had both counted, the call
  // would fail like the separate lines in the test above.
  const auto m = offset_curves(mixed, Pick().lines({3, 2}), 1);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->lines.size(), 1u);
  expect_at(mixed, m->points[0], {0, 1});

  Sketch zero = empty_sketch();
  const LineId l = add_line(zero, add_point(zero, 0, 0), add_point(zero, 4, 0));
  const auto z = offset_curves(zero, Pick().lines({l.index}), 0);
  ASSERT_TRUE(z);
  expect_at(zero, z->points[1], {4, 0});
  // Distance 0 still makes a copy on top of the source, with the usual four constraints of a
  // single line.
  EXPECT_EQ(zero.constraints.size(), 4u);
}

TEST(OffsetCurveAsSpline, InterpolatedSplines) {
  Sketch s = empty_sketch();
  const SplineId open = add_spline(s, {add_point(s, 0, 0), add_point(s, 5, 3), add_point(s, 10, 0)});
  s.splines[open.index].construction = true;
  const auto o = offset_curve_as_spline(s, path_curve::Spline(open), 1);
  ASSERT_TRUE(o);
  const Spline& sp = s.splines[o->index];
  // Four samples per span and one more for the end: 3 points make 2 spans, 2 * 4 + 1 = 9.
  EXPECT_EQ(sp.points.size(), 9u);
  EXPECT_TRUE(sp.construction);
  EXPECT_FALSE(sp.closed);
  ASSERT_TRUE(sp.handles.first && sp.handles.second);
  // The ends are offset along the curve's normal, the handles parallel to its end tangents.
  const auto g = curve_geometry(s, path_curve::Spline(open));
  const auto [lo, hi] = curve_param_range(*g);
  const DVec2 t0 = curve_tangent(*g, lo), c0 = curve_point(*g, lo);
  const double len = std::hypot(t0.x, t0.y);
  // (-t0.y, t0.x) / len is the unit normal on the left of the tangent.
  expect_at(s, sp.points[0].index, {c0.x - t0.y / len, c0.y + t0.x / len});
  const DVec2 h = at(s, sp.handles.first->index), o0 = at(s, sp.points[0].index), o1 = at(s, sp.points[1].index);
  // A zero cross product means the handle is parallel to the tangent. Its length is a third of the
  // distance between the first two samples.
  EXPECT_NEAR((h.x - o0.x) * t0.y - (h.y - o0.y) * t0.x, 0, 1e-9);
  EXPECT_NEAR(std::hypot(h.x - o0.x, h.y - o0.y), std::hypot(o1.x - o0.x, o1.y - o0.y) / 3, 1e-9);
  (void)hi;

  Sketch c = empty_sketch();
  const SplineId closed =
      add_spline(c, {add_point(c, 0, 0), add_point(c, 4, 0), add_point(c, 4, 4), add_point(c, 0, 4)});
  c.splines[closed.index].closed = true;
  const auto k = offset_curve_as_spline(c, path_curve::Spline(closed), 1);
  ASSERT_TRUE(k);
  // A closed spline has as many spans as points, 4 * 4 = 16, and gets no end handles.
  EXPECT_EQ(c.splines[k->index].points.size(), 16u);
  EXPECT_TRUE(c.splines[k->index].closed);
  EXPECT_FALSE(c.splines[k->index].handles.first);
  // Counter-clockwise and offset by +1: outward, away from the centre (2, 2).
  for (PointId p : c.splines[k->index].points) EXPECT_GT(std::hypot(at(c, p.index).x - 2, at(c, p.index).y - 2), 2.0);

  Sketch twice = empty_sketch();
  const PointId q = add_point(twice, 5, 3);
  const SplineId dup = add_spline(twice, {add_point(twice, 0, 0), q, q, add_point(twice, 10, 0)});
  const auto d = offset_curve_as_spline(twice, path_curve::Spline(dup), 1);
  ASSERT_TRUE(d);
  EXPECT_EQ(twice.splines[d->index].points.size(), 9u);  // the repeated point counts once
}

TEST(OffsetCurveAsSpline, EllipsesConicsAndMissingGeometry) {
  Sketch s = empty_sketch();
  const PointId c = add_point(s, 0, 0);
  s.ellipses.push_back(Ellipse{c, add_point(s, 4, 0), 2, false, std::nullopt});
  const auto e = offset_curve_as_spline(s, path_curve::Ellipse(EllipseId(0)), 1);
  ASSERT_TRUE(e);
  const Spline& sp = s.splines[e->index];
  EXPECT_EQ(sp.points.size(), 16u);
  EXPECT_TRUE(sp.closed);
  // Sample 0 lies beyond the major end, 4 + 1 = 5, and sample 4, a quarter of the way round,
  // beyond the minor end, 2 + 1 = 3.
  expect_at(s, sp.points[0].index, {5, 0});
  expect_at(s, sp.points[4].index, {0, 3});

  s.conics.push_back(Conic{add_point(s, 0, 10), add_point(s, 10, 10), add_point(s, 5, 15), 0.5, false});
  const auto k = offset_curve_as_spline(s, path_curve::Conic(ConicId(0)), 1);
  ASSERT_TRUE(k);
  const Spline& ks = s.splines[k->index];
  EXPECT_EQ(ks.points.size(), 9u);
  // Left of the way from start to end: below this upward-bulging conic's start tangent.
  const DVec2 first = at(s, ks.points.front().index), last = at(s, ks.points.back().index);
  EXPECT_NEAR(std::hypot(first.x, first.y - 10), 1, 1e-9);
  EXPECT_NEAR(std::hypot(last.x - 10, last.y - 10), 1, 1e-9);
  // The conic leaves its start towards the apex (5, 15), so the left normal points to -x and +y.
  EXPECT_LT(first.x, 0);

  const std::size_t points = s.points.size();
  EXPECT_FALSE(offset_curve_as_spline(s, path_curve::Conic(ConicId(5)), 1));
  // Built on the existing centre c, so this adds no point and the count taken above stays valid.
  const SplineId one = add_spline(s, {c});
  EXPECT_FALSE(offset_curve_as_spline(s, path_curve::Spline(one), 1));
  EXPECT_EQ(s.points.size(), points);
}

}  // namespace
}  // namespace vx::sketch
