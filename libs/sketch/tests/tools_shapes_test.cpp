#include "sketch/tools/shapes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "sketch/model/model.hpp"
#include "sketch/tests/tool_fixtures.hpp"

namespace vx::sketch {
namespace {

using namespace kind;
using testing::appended;
constexpr double pi = std::numbers::pi;

void expect_at(const Sketch& s, PointId p, DVec2 at) {
  EXPECT_NEAR(s.points[p.index].pos.x, at.x, 1e-9) << "point " << p.index;
  EXPECT_NEAR(s.points[p.index].pos.y, at.y, 1e-9) << "point " << p.index;
}

TEST(AddPolygon, VerticesOnAConstructionCircleEqualToTheFirstSide) {
  Sketch s = empty_sketch();
  // Lies 0.5e-7 from the second corner (0, 1), near enough for add_polygon to reuse it.
  const PointId shared = add_point(s, 0, 1 + 0.5e-7);
  const auto sides = add_polygon(s, s.origin, 1.0, 0.0, 2 * pi / 4, 4);
  ASSERT_EQ(sides.size(), 4u);
  ASSERT_EQ(s.circles.size(), 1u);
  EXPECT_TRUE(s.circles[0].construction);
  const DVec2 corners[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  EXPECT_EQ(s.lines[sides[1].index].a, shared);
  // Corner 1 is left out because the reused point keeps its own position, which is off by more
  // than the 1e-9 allowed.
  for (int i : {0, 2, 3}) expect_at(s, s.lines[sides[i].index].a, corners[i]);
  EXPECT_EQ(s.lines[sides[3].index].b, s.lines[sides[0].index].a);
  std::vector<Constraint> expected;
  for (int i = 0; i < 4; ++i) expected.push_back(PointOnCircle{s.lines[sides[i].index].a, CircleId(0)});
  // Comparing the other sides with the first takes 3 constraints for 4 sides and leaves no
  // redundant pair.
  for (int i = 1; i < 4; ++i) expected.push_back(EqualLength{sides[0], sides[i]});
  EXPECT_EQ(s.constraints, expected);
}

TEST(ThreePointArc, DirectionFollowsTheThroughPoint) {
  struct Case {
    DVec2 p3;
    double start, end;
  };
  // Arcs are stored counter-clockwise. Through (0, 1) the arc runs from the first pick at 0 to pi;
  // through (0, -1) it must start at the second pick, at pi, and run to 2 pi.
  for (const Case& c : {Case{{0, 1}, 0, pi}, Case{{0, -1}, pi, 2 * pi}}) {
    Sketch s = empty_sketch();
    const auto arc = add_three_point_arc(s, {1, 0}, {-1, 0}, c.p3);
    ASSERT_TRUE(arc);
    const Arc& a = s.arcs[arc->index];
    expect_at(s, a.center, {0, 0});
    EXPECT_NE(a.center, s.origin);  // always a new centre point
    EXPECT_NEAR(a.radius, 1, 1e-12);
    EXPECT_NEAR(a.start, c.start, 1e-12);
    EXPECT_NEAR(a.end, c.end, 1e-12);
  }
  Sketch s = empty_sketch();
  // Three points on one line have no circle through them.
  EXPECT_FALSE(add_three_point_arc(s, {0, 0}, {1, 1}, {2, 2}));
  EXPECT_EQ(s, empty_sketch());
}

TEST(ArcSlot, ConcentricArcsCapsAndTangencies) {
  Sketch s = empty_sketch();
  const auto slot = add_arc_slot(s, {0, 0}, {10, 0}, {0, 10}, 2);
  ASSERT_TRUE(slot);
  const auto [outer, inner] = *slot;
  // The picks are centre, start and end at radius 10, and the width of 2 splits into 10 + 1 and 10
  // - 1.
  EXPECT_EQ(s.arcs[outer.index], (Arc{s.origin, 11, 0, pi / 2, false}));
  EXPECT_EQ(s.arcs[inner.index], (Arc{s.origin, 9, 0, pi / 2, false}));
  ASSERT_EQ(s.arcs.size(), 4u);
  expect_at(s, s.arcs[2].center, {10, 0});
  expect_at(s, s.arcs[3].center, {0, 10});
  EXPECT_EQ(s.arcs[2].radius, 1);
  // The cap about (10, 0) runs counter-clockwise from the inner arc at pi to the outer one, the
  // cap about (0, 10) from the outer arc at pi / 2 to the inner one, so both bulge away from the
  // slot.
  EXPECT_NEAR(s.arcs[2].start, pi, 1e-12);
  EXPECT_NEAR(s.arcs[3].start, pi / 2, 1e-12);
  const PointId m = *arc_end_point(s, outer, ArcEnd::Start), o = *arc_end_point(s, outer, ArcEnd::End);
  const PointId u = *arc_end_point(s, inner, ArcEnd::Start), v = *arc_end_point(s, inner, ArcEnd::End);
  const ArcId f(2), g(3);
  using round_ref::Arc;
  // From the using line on, the plain name Arc means round_ref::Arc in this block, no longer the
  // struct compared above.
  const std::vector<Constraint> expected{
      ArcEndpoint{u, f, ArcEnd::Start}, ArcEndpoint{m, f, ArcEnd::End},  ArcEndpoint{o, g, ArcEnd::Start},
      ArcEndpoint{v, g, ArcEnd::End},   TangentAt{m, Arc(outer), Arc(f)}, TangentAt{u, Arc(inner), Arc(f)},
      TangentAt{o, Arc(outer), Arc(g)}, TangentAt{v, Arc(inner), Arc(g)}};
  // Skips the four ArcEndpoint constraints of the outer and inner arcs.
  EXPECT_EQ(appended(s, 4), expected);

  for (double width : {20.0, 0.0}) {
    Sketch t = empty_sketch();
    // A width of 20 would take the inner radius to 10 - 10 = 0.
    EXPECT_FALSE(add_arc_slot(t, {0, 0}, {10, 0}, {0, 10}, width));
    EXPECT_FALSE(add_arc_slot(t, {0, 0}, {10, 0}, {10, 1e-8}, 2));  // no sweep
    EXPECT_EQ(t, empty_sketch());
  }
}

TEST(AddConic, RhoIsClampedApexAlwaysNew) {
  // rho is held within 0.01 to 0.99. The apex pick falls on the start, which reuses the origin,
  // yet it gets a point of its own.
  for (auto [rho, stored] : {std::pair{1.5, 0.99}, {0.0, 0.01}, {0.4, 0.4}}) {
    Sketch s = empty_sketch();
    const std::optional<ConicId> k = add_conic(s, {0, 0}, {4, 0}, {0, 0}, rho);
    ASSERT_TRUE(k);
    EXPECT_EQ(s.conics[k->index].rho, stored);
    EXPECT_EQ(s.conics[k->index].start, s.origin);
    EXPECT_NE(s.conics[k->index].apex, s.origin);
  }
}

TEST(LineArcEndDirection, PointsAwayFromTheCurve) {
  Sketch s = empty_sketch();
  auto [arc, start, end] = add_arc(s, add_point(s, 0, 0), 1, 0, pi / 2);
  // At pi / 2 a counter-clockwise arc travels towards -x, so going on from its end gives (-1, 0).
  // At the start the way out is against the travel, (0, -1).
  const auto at_end = line_arc_end_direction(s, end);
  ASSERT_TRUE(at_end);
  EXPECT_NEAR(at_end->direction.x, -1, 1e-12);
  EXPECT_NEAR(at_end->direction.y, 0, 1e-12);
  EXPECT_EQ(at_end->curve, (std::variant<LineId, ArcId>(arc)));
  const auto at_start = line_arc_end_direction(s, start);
  ASSERT_TRUE(at_start);
  EXPECT_NEAR(at_start->direction.x, 0, 1e-12);
  EXPECT_NEAR(at_start->direction.y, -1, 1e-12);

  const PointId tip = add_point(s, 3, 4);
  const LineId line = add_line(s, s.origin, tip);
  const auto from_line = line_arc_end_direction(s, tip);
  ASSERT_TRUE(from_line);
  EXPECT_NEAR(from_line->direction.x, 0.6, 1e-12);
  EXPECT_NEAR(from_line->direction.y, 0.8, 1e-12);
  EXPECT_EQ(from_line->curve, (std::variant<LineId, ArcId>(line)));
  add_line(s, end, add_point(s, 0, 5));  // a line wins over an arc at the same point
  EXPECT_TRUE(std::holds_alternative<LineId>(line_arc_end_direction(s, end)->curve));
  EXPECT_FALSE(line_arc_end_direction(s, PointId(1)));  // axis end
}

TEST(AddSlot, PointsArcsAndConstraints) {
  Sketch s = empty_sketch();
  const auto slot = add_slot(s, {0, 0}, {10, 0}, 4);
  ASSERT_TRUE(slot);
  const auto [k1, k2] = *slot;
  EXPECT_EQ(s.lines[2].a, s.origin);
  EXPECT_TRUE(s.lines[2].construction);
  const PointId m(4), o(5), t(6), u(7);
  for (auto [p, at] : {std::pair{m, DVec2{0, 2}}, {o, {10, 2}}, {t, {10, -2}}, {u, {0, -2}}}) expect_at(s, p, at);
  EXPECT_EQ(s.lines[3], (Line{m, o, false, false}));
  EXPECT_EQ(s.lines[4], (Line{t, u, false, false}));
  EXPECT_EQ(s.arcs[k2.index].center, PointId(3));
  // Each cap turns counter-clockwise around the outside of its end: k2 from (10, -2) through (12,
  // 0) to (10, 2), k1 from (0, 2) through (-2, 0) to (0, -2).
  EXPECT_NEAR(s.arcs[k2.index].start, -pi / 2, 1e-12);
  EXPECT_NEAR(s.arcs[k2.index].end, pi / 2, 1e-12);
  EXPECT_NEAR(s.arcs[k1.index].start, pi / 2, 1e-12);
  EXPECT_NEAR(s.arcs[k1.index].end, 3 * pi / 2, 1e-12);
  EXPECT_EQ(s.arcs[k1.index].radius, 2);
  const LineId v(3), w(4);
  const std::vector<Constraint> expected{
      ArcEndpoint{t, k2, ArcEnd::Start}, ArcEndpoint{o, k2, ArcEnd::End}, ArcEndpoint{m, k1, ArcEnd::Start},
      ArcEndpoint{u, k1, ArcEnd::End},   ArcTangent{k2, ArcEnd::Start, w}, ArcTangent{k2, ArcEnd::End, v},
      ArcTangent{k1, ArcEnd::Start, v},  ArcTangent{k1, ArcEnd::End, w},
      EqualRounds{round_ref::Arc(k1), round_ref::Arc(k2)}};
  EXPECT_EQ(s.constraints, expected);

  Sketch again = empty_sketch();
  const PointId existing = add_point(again, 10, 2 + 0.5e-7);
  add_slot(again, {0, 0}, {10, 0}, 4);
  EXPECT_EQ(again.lines[3].b, existing);

  // Neither a width of 0 nor two equal centres makes a slot.
  for (auto [p2, width] : {std::pair{DVec2{10, 0}, 0.0}, {DVec2{0, 0}, 4.0}}) {
    Sketch r = empty_sketch();
    EXPECT_FALSE(add_slot(r, {0, 0}, p2, width));
    EXPECT_EQ(r, empty_sketch());
  }
}

TEST(Rectangles, ThreePointAndCentre) {
  Sketch s = empty_sketch();
  const auto r = add_three_point_rectangle(s, {0, 0}, {4, 4}, {0, 8});
  ASSERT_TRUE(r);
  // The third pick counts by its distance from the first side's line y = x, 8 / sqrt(2). Laid off
  // along the normal (-1, 1) / sqrt(2), it moves (4, 4) by (-4, 4) to (0, 8).
  const double h = 8 / std::sqrt(2.0);
  expect_at(s, r->points[2], {4 - h / std::sqrt(2.0), 4 + h / std::sqrt(2.0)});
  EXPECT_EQ(r->points[0], s.origin);
  // One right angle and two parallel pairs are enough to keep a rectangle.
  EXPECT_EQ(s.constraints, (std::vector<Constraint>{Perpendicular{r->lines[0], r->lines[1]},
                                                    Parallel{r->lines[0], r->lines[2]},
                                                    Parallel{r->lines[1], r->lines[3]}}));
  Sketch flat = empty_sketch();
  EXPECT_FALSE(add_three_point_rectangle(flat, {0, 0}, {4, 0}, {8, 0}));
  // The corner lies straight above the centre, so the width is 0.
  EXPECT_FALSE(add_center_rectangle(flat, {1, 1}, {1, 5}));
  EXPECT_EQ(flat, empty_sketch());

  Sketch c = empty_sketch();
  const auto rect = add_center_rectangle(c, {1, 1}, {4, -1});
  ASSERT_TRUE(rect);
  // The half sizes are |4 - 1| = 3 and |-1 - 1| = 2. Corner 0 is the lower left one, although the
  // lower right one was picked.
  expect_at(c, rect->points[0], {-2, -1});
  expect_at(c, rect->points[2], {4, 3});
  ASSERT_EQ(c.lines.size(), 2u + 4u + 2u);
  EXPECT_EQ(c.lines[6], (Line{rect->points[0], rect->points[2], true, false}));
  EXPECT_EQ(c.lines[7], (Line{rect->points[1], rect->points[3], true, false}));
  expect_at(c, PointId(c.points.size() - 1), {1, 1});
  EXPECT_EQ(c.constraints.back(), (Constraint{Midpoint{PointId(c.points.size() - 1), LineId(6)}}));
}

TEST(Polygons, AtCentreAndOnEdge) {
  // Fewer than 3 sides are raised to 3.
  for (std::uint64_t sides : {0u, 1u, 2u, 3u}) {
    Sketch s = empty_sketch();
    EXPECT_EQ(add_polygon_at_center(s, {0, 0}, {1, 0}, sides, false).size(), 3u);
  }
  Sketch v = empty_sketch();
  const auto square = add_polygon_at_center(v, {0, 0}, {2, 0}, 4, false);
  expect_at(v, v.lines[square[0].index].a, {2, 0});

  Sketch m = empty_sketch();
  const auto outer = add_polygon_at_center(m, {0, 0}, {2, 0}, 4, true);
  // (2, 0) is the middle of the first side; the construction circle of radius 2 touches it.
  expect_at(m, m.lines[outer[0].index].a, {2, -2});
  expect_at(m, m.lines[outer[0].index].b, {2, 2});
  ASSERT_EQ(m.circles.size(), 2u);
  // The centre is a point of its own, id 3, although the pick fell on the origin.
  EXPECT_EQ(m.circles[1], (Circle{PointId(3), 2, true}));
  EXPECT_EQ(m.constraints.back(), (Constraint{Tangent{CircleId(1), outer[0]}}));

  Sketch e = empty_sketch();
  const auto on_edge = add_polygon_on_edge(e, {0, 0}, {2, 0}, 4, {1, 5});
  ASSERT_EQ(on_edge.size(), 4u);
  // The last pick only chooses the side of the edge: the centre lies above it, half a side away at
  // (1, 1), and the corners are sqrt(2) from there.
  expect_at(e, PointId(3), {1, 1});
  EXPECT_NEAR(e.circles[0].radius, std::sqrt(2.0), 1e-12);
  EXPECT_EQ(e.lines[on_edge[0].index].a, e.origin);
  expect_at(e, e.lines[on_edge[0].index].b, {2, 0});
  Sketch below = empty_sketch();
  const auto down = add_polygon_on_edge(below, {0, 0}, {2, 0}, 4, {1, -5});
  expect_at(below, PointId(3), {1, -1});
  // With the centre below, the first side still runs from the first pick to the second.
  expect_at(below, below.lines[down[0].index].b, {2, 0});
  Sketch none = empty_sketch();
  EXPECT_TRUE(add_polygon_on_edge(none, {1, 1}, {1, 1}, 5, {0, 0}).empty());
  EXPECT_EQ(none, empty_sketch());
}

TEST(Circles, TwoAndThreePoints) {
  Sketch s = empty_sketch();
  EXPECT_FALSE(add_two_point_circle(s, {1, 1}, {1, 1}));
  EXPECT_FALSE(add_three_point_circle(s, {0, 0}, {1, 1}, {3, 3}));
  EXPECT_EQ(s, empty_sketch());
  const auto two = add_two_point_circle(s, {0, 0}, {4, 0});
  ASSERT_TRUE(two);
  EXPECT_EQ(s.circles[two->index].radius, 2);
  expect_at(s, s.circles[two->index].center, {2, 0});
  const auto three = add_three_point_circle(s, {1, 0}, {0, 1}, {-1, 0});
  ASSERT_TRUE(three);
  EXPECT_NEAR(s.circles[three->index].radius, 1, 1e-12);
  expect_at(s, s.circles[three->index].center, {0, 0});
  EXPECT_NE(s.circles[three->index].center, s.origin);
}

TEST(TangentArc, FromALineAndFromAnArc) {
  Sketch s = empty_sketch();
  const PointId end = add_point(s, 10, 0);
  const LineId line = add_line(s, s.origin, end);
  const auto arc = add_tangent_arc(s, end, {10, 10});
  ASSERT_TRUE(arc);
  const Arc& a = s.arcs[arc->index];
  // The arc leaves (10, 0) along +x, so its centre sits straight above, as far from (10, 0) as
  // from (10, 10), which gives a height of 5.
  expect_at(s, a.center, {10, 5});
  EXPECT_NEAR(a.radius, 5, 1e-12);
  EXPECT_NEAR(a.start, -pi / 2, 1e-12);
  EXPECT_NEAR(a.end, pi / 2, 1e-12);
  const PointId target = *arc_end_point(s, *arc, ArcEnd::End);
  expect_at(s, target, {10, 10});
  EXPECT_EQ(s.constraints.back(), (Constraint{ArcTangent{*arc, ArcEnd::Start, line}}));

  // Clockwise: the line's end becomes the arc's End.
  Sketch cw = s;
  // cw is a copy of s, where end already carries both the line and the first arc; the new arc is
  // tied to the line.
  const auto down = add_tangent_arc(cw, end, {10, -10});
  ASSERT_TRUE(down);
  EXPECT_EQ(*arc_end_point(cw, *down, ArcEnd::End), end);
  expect_at(cw, cw.arcs[down->index].center, {10, -5});
  EXPECT_NEAR(cw.arcs[down->index].start, -pi / 2, 1e-12);
  EXPECT_NEAR(cw.arcs[down->index].end, pi / 2, 1e-12);
  EXPECT_EQ(cw.constraints.back(), (Constraint{ArcTangent{*down, ArcEnd::End, line}}));

  // Continuing from an arc, the shared point is held by a TangentAt between two rounds, as
  // ArcTangent takes a line.
  const auto next = add_tangent_arc(s, target, {0, 0});
  ASSERT_TRUE(next);
  EXPECT_EQ(s.constraints.back(),
            (Constraint{TangentAt{target, round_ref::Arc(*arc), round_ref::Arc(*next)}}));

  Sketch straight = s;
  // (20, 0) lies straight ahead, where no arc can lead. The point in the next call ends no curve,
  // so there is no direction to continue.
  EXPECT_FALSE(add_tangent_arc(straight, end, {20, 0}));
  EXPECT_FALSE(add_tangent_arc(straight, add_point(straight, 50, 50), {0, 0}));
}

TEST(TangentCircle, TwoAndThreeLines) {
  Sketch s = empty_sketch();
  const LineId bottom = add_line(s, add_point(s, 0, 0), add_point(s, 10, 0));
  const LineId top = add_line(s, add_point(s, 0, 4), add_point(s, 10, 4));
  const LineId left = add_line(s, add_point(s, 0, -10), add_point(s, 0, 10));
  EXPECT_EQ(tangent_circle_geometry(s, {bottom, top}, {3, 1}), (CircleShape{{3, 1}, 2}));
  const auto corner = tangent_circle_geometry(s, {bottom, left}, {1, 1});
  ASSERT_TRUE(corner);
  EXPECT_NEAR(corner->radius, 1, 1e-12);
  EXPECT_NEAR(corner->center.x, 1, 1e-12);
  EXPECT_NEAR(corner->center.y, 1, 1e-12);
  // Bottom and top are 4 apart, which fixes the radius at 2 and the centre at y = 2. The pick lies
  // to the right of the third line and so chooses x = 2 over x = -2.
  const auto three = tangent_circle_geometry(s, {bottom, top, left}, {5, 1});
  ASSERT_TRUE(three);
  EXPECT_NEAR(three->radius, 2, 1e-12);
  EXPECT_NEAR(three->center.x, 2, 1e-12);
  EXPECT_NEAR(three->center.y, 2, 1e-12);
  EXPECT_FALSE(tangent_circle_geometry(s, {bottom}, {1, 1}));
  // LineId(2) is bottom itself, the first line added, so no line crosses the other two.
  EXPECT_FALSE(tangent_circle_geometry(s, {bottom, top, LineId(2)}, {5, 1}));  // parallel triple

  const auto circle = add_tangent_circle(s, {bottom, top, left}, {5, 1});
  ASSERT_TRUE(circle);
  EXPECT_EQ(s.constraints, (std::vector<Constraint>{Tangent{*circle, bottom}, Tangent{*circle, top},
                                                    Tangent{*circle, left}}));
}

TEST(CentreEllipse, MinorFromThePickedPoint) {
  Sketch s = empty_sketch();
  // Solving x^2 / 4^2 + y^2 / b^2 = 1 for (2, sqrt(3)) gives 3 / b^2 = 3 / 4, so b = 2.
  const auto e = add_center_ellipse(s, {0, 0}, {4, 0}, {2, std::sqrt(3.0)});
  ASSERT_TRUE(e);
  EXPECT_NEAR(s.ellipses[e->index].minor, 2, 1e-12);
  EXPECT_EQ(s.ellipses[e->index].center, s.origin);
  Sketch flat = empty_sketch();
  // (7, 0) is on the line of the major axis, which leaves no minor radius; in the next call the
  // major axis has no length.
  EXPECT_FALSE(add_center_ellipse(flat, {0, 0}, {4, 0}, {7, 0}));
  EXPECT_FALSE(add_center_ellipse(flat, {1, 1}, {1, 1}, {7, 0}));
  EXPECT_EQ(flat, empty_sketch());
}

TEST(MidpointLine, RunsThroughTheMidpoint) {
  Sketch s = empty_sketch();
  const std::optional<LineId> made = add_midpoint_line(s, {0, 0}, {3, 4});
  ASSERT_TRUE(made);
  const LineId l = *made;
  // The start is the end pick reflected through the midpoint, (0, 0) - (3, 4).
  expect_at(s, s.lines[l.index].a, {-3, -4});
  expect_at(s, s.lines[l.index].b, {3, 4});
  const PointId mid(s.points.size() - 1);
  EXPECT_NE(mid, s.origin);
  EXPECT_EQ(s.constraints, (std::vector<Constraint>{Midpoint{mid, l}}));
}

// Picks that give a shape no size: the centre clicked again, a midpoint line's end on its midpoint, a conic
// that ends where it starts. Nothing is added, not even a point.
TEST(DegeneratePicks, AddNothing) {
  struct Case {
    const char* name;
    // Returns whether the tool made anything. A plain function pointer is enough because the
    // lambdas capture nothing.
    bool (*build)(Sketch&);
  };
  const Case cases[] = {
      {"polygon, vertex on the centre", [](Sketch& s) { return !add_polygon_at_center(s, {3, 4}, {3, 4}, 6, false).empty(); }},
      {"polygon, side midpoint on the centre",
       [](Sketch& s) { return !add_polygon_at_center(s, {3, 4}, {3, 4}, 6, true).empty(); }},
      {"midpoint line, end on the midpoint", [](Sketch& s) { return add_midpoint_line(s, {3, 4}, {3, 4}).has_value(); }},
      {"conic, end on the start", [](Sketch& s) { return add_conic(s, {3, 4}, {3, 4}, {5, 7}, 0.5).has_value(); }},
  };
  for (const Case& c : cases) {
    Sketch s = empty_sketch();
    EXPECT_FALSE(c.build(s)) << c.name;
    EXPECT_EQ(s, empty_sketch()) << c.name;
  }
}

}  // namespace
}  // namespace vx::sketch
