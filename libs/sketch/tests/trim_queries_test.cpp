/*
 * Checks the queries and small edits that a trim is built from, each test on its own sketch, so
 * nothing passes from one test to the next. The first test rewrites constraints on a circle for
 * the arc that replaces it, and the next two ask for constraints, lines and points by position or
 * use. The last edits end points and constraints in place, so its steps must keep their order:
 * later expectations rest on what earlier calls left behind.
 */
#include "sketch/edit/trim_queries.hpp"

#include <gtest/gtest.h>

#include "sketch/edit/edit_primitives.hpp"
#include "sketch/model/model.hpp"

namespace vx::sketch {
namespace {

using namespace kind;

TEST(TrimQueries, CircleConstraintsCarryOverToTheArc) {
  Sketch s = empty_sketch();
  const CircleId x = add_circle(s, add_point(s, 0, 0), 5);
  // Both circles touch x, whose radius is 5. near has its centre at distance 3 = 5 - 2, so it
  // touches from inside; far has its centre at 7 = 5 + 2, so it touches from outside. The flag of
  // the expected TangentRounds, true for near and false for far, depends on these numbers.
  const CircleId near = add_circle(s, add_point(s, 3, 0), 2);
  const CircleId far = add_circle(s, add_point(s, 7, 0), 2);
  // cut and end share a position but are separate points, with end standing for the arc's own end.
  // That is why a constraint holding cut on the circle becomes a Coincident of the two, and why a
  // tangent line starting at cut becomes tangent at that end.
  const PointId cut = add_point(s, 5, 0), end = add_point(s, 5, 0), other = add_point(s, 0, 5);
  const LineId touching = add_line(s, cut, add_point(s, 5, 5)), elsewhere = add_line(s, other, add_point(s, 9, 5));
  const ArcId arc{0};
  // No arc is added to the sketch: arc 0 and point 3 are ids that the results should carry, point
  // 3 coming back as the arc's centre.
  const CircleToArc ctx{x, arc, PointId{3}, {{cut, end, ArcEnd::End}}};
  const Round r = round_ref::Arc{arc};
  const struct {
    Constraint in;
    std::optional<Constraint> out;
    // True just for a diameter turned into a radius, here 10 into 5.
    bool halved;
  } cases[] = {
      {Radius{x, 5}, ArcRadius{arc, 5}, false},
      {Diameter{x, 10}, ArcRadius{arc, 5}, true},
      {EqualRadius{near, x}, EqualRounds{round_ref::Circle{near}, r}, false},
      {ConcentricCircles{x, far}, ConcentricRounds{r, round_ref::Circle{far}}, false},
      {PointOnCircle{cut, x}, Coincident{end, cut}, false},
      {PointOnCircle{other, x}, PointOnArc{other, arc}, false},
      {ConcentricPointCircle{other, x}, Coincident{other, PointId{3}}, false},
      {Tangent{x, touching}, ArcTangent{arc, ArcEnd::End, touching}, false},
      {Tangent{x, elsewhere}, TangentRoundLine{r, elsewhere}, false},
      {TangentCircles{x, near}, TangentRounds{r, round_ref::Circle{near}, true}, false},
      {TangentCircles{far, x}, TangentRounds{round_ref::Circle{far}, r, false}, false},
      {Radius{near, 2}, std::nullopt, false},
      {TangentAt{cut, round_ref::Circle{x}, round_ref::Circle{near}}, std::nullopt, false},
  };
  for (const auto& c : cases) {
    const auto got = circle_constraint_to_arc(s, c.in, ctx);
    // The printed index is the constraint's variant alternative, not the row, so both Tangent rows
    // print the same number.
    ASSERT_EQ(got.has_value(), c.out.has_value()) << c.in.index();
    if (got) {
      EXPECT_EQ(got->first, *c.out) << c.in.index();
      EXPECT_EQ(got->second, c.halved) << c.in.index();
    }
  }
}

TEST(TrimQueries, ConstraintsInsideASegment) {
  Sketch s = empty_sketch();
  const LineId l = add_line(s, add_point(s, 0, 0), add_point(s, 10, 0));
  const struct {
    double x;
    // The stretch from 2 to 8 leaves out its ends with a small margin: 1e-7 past 2 still counts as
    // the end, 2e-7 past it is inside.
    bool inside;
  } cases[] = {{2.0, false}, {2.0 + 1e-7, false}, {2.0 + 2e-7, true}, {5.0, true}, {8.0 - 2e-7, true}, {8.0, false}};
  for (const auto& c : cases) s.constraints.push_back(PointOnLine{add_point(s, c.x, 0), l});
  s.driven.push_back(PointOnLine{add_point(s, 5, 0), l});
  s.constraints.push_back(PointOnLine{add_point(s, 5, 0), LineId{0}});  // another line
  const auto got = constraints_inside_segment(s, l, {0, 0}, {1, 0}, 2, 8);
  std::vector<ConstraintRef> want;
  for (std::size_t i = 0; i < std::size(cases); ++i)
    if (cases[i].inside) want.push_back({false, i});
  // Driven constraints follow the driving ones and are indexed in their own list, hence index 0
  // again.
  want.push_back({true, 0});
  EXPECT_EQ(got, want);
}

TEST(TrimQueries, EntityQueries) {
  Sketch s = empty_sketch();
  const PointId o = s.origin;
  const LineId a = add_line(s, o, add_point(s, 3, 3));
  add_line(s, add_point(s, 5, 5), add_point(s, 6, 6));
  const LineId c = add_line(s, add_point(s, -1, 0), o);
  s.lines[c.index].centerline = true;
  // An axis flagged as a centerline must still be left out of the result.
  s.lines[s.axes.first.index].centerline = true;
  EXPECT_EQ(lines_touching_point(s, o), (std::vector<LineId>{a, c}));
  EXPECT_EQ(sketch_centerlines(s), (std::vector<LineId>{c}));
  const PointId loose = add_point(s, 7, 7);
  std::vector<bool> used(s.points.size(), true);
  used[loose.index] = false;
  // The origin is marked unused as well, yet only the loose point may be reported.
  used[o.index] = false;
  EXPECT_EQ(loose_point_positions(s, used), (std::vector<DVec2>{{7, 7}}));
  // A point held only by a dimension dangles; one on another line does not.
  const PointId end = s.lines[a.index].b;
  EXPECT_FALSE(dangling_constraint_point(s, end, a));
  s.constraints.push_back(Distance{end, o, 4});
  EXPECT_TRUE(dangling_constraint_point(s, end, a));
  add_line(s, end, add_point(s, 0, 9));
  EXPECT_FALSE(dangling_constraint_point(s, end, a));
}

TEST(EditPrimitives, EndPointsAndHits) {
  Sketch s = empty_sketch();
  const LineId l = add_line(s, add_point(s, 0, 0.5), add_point(s, 10, 0));
  const PointId b = s.lines[l.index].b;
  // Free end: moved. An existing point nearby (< 1e-7): reused. A dimensioned end: a new point.
  EXPECT_EQ(end_point_at(s, b, 12, 0, l), b);
  EXPECT_EQ(s.points[b.index].pos, (DVec2{12, 0}));
  const PointId there = add_point(s, 20, 0);
  EXPECT_EQ(end_point_at(s, b, 20 + 0.99e-7, 0, l), there);
  EXPECT_NE(end_point_at(s, b, 20 + 1e-7, 0, l), there);
  s.constraints.push_back(Distance{b, s.origin, 12});
  // Taken before the call, so the id equal to the old count proves that a point was appended.
  const std::size_t count = s.points.size();
  EXPECT_EQ(end_point_at(s, b, 30, 0, l), PointId{count});
  // The axis ends are never found; the origin is.
  EXPECT_EQ(find_or_add_point(s, 0, 0), s.origin);
  EXPECT_NE(find_or_add_point(s, 1, 0), s.lines[s.axes.first.index].b);
  // A point hit turns the hit point's PointOnLine on the line into the Coincident.
  const PointId hit = add_point(s, 5, 0.25), e = add_point(s, 5, 0.25);
  s.constraints.push_back(PointOnLine{hit, l});
  attach_end_to_hit(s, e, {CutKind::Point, hit.index}, l);
  EXPECT_EQ(s.constraints.back(), (Constraint{Coincident{e, hit}}));
  // An end that hits itself, and a hit left at its defaults, must leave the last constraint as it
  // was.
  attach_end_to_hit(s, e, {CutKind::Point, e.index}, l);
  attach_end_to_hit(s, e, {}, l);
  EXPECT_EQ(s.constraints.back(), (Constraint{Coincident{e, hit}}));
  // Stretch constraints move to the new line.
  const LineId other = add_line(s, add_point(s, 0, 9), add_point(s, 1, 9));
  // This point is (0, 0.5) + 0.2 * (10, -0.5), so it lies within the stretch from 0.1 to 0.3 and
  // has to move.
  s.constraints.push_back(PointOnLine{add_point(s, 2, 0.4), l});
  move_stretch_constraints(s, l, other, {0, 0.5}, {10, -0.5}, 0.1, 0.3);
  EXPECT_EQ(std::get<PointOnLine>(s.constraints.back()).l, other);
}

}  // namespace
}  // namespace vx::sketch
