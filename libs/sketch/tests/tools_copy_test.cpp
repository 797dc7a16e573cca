/*
 * Tests the tools that copy selected geometry: mirroring, a free transform, and circular and
 * rectangular patterns. A test builds a small sketch, runs one tool on a selection, then compares
 * the new points, curves and constraints with expected values. The tools append their constraints,
 * so tests note the count beforehand and read what follows it, or index from zero when the sketch
 * starts without constraints. Ids are positions in the sketch's lists, and empty_sketch already
 * holds two axis lines, so the first line a test adds is LineId(2).
 */
#include "sketch/tools/copy.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "sketch/model/model.hpp"
#include "tool_fixtures.hpp"

namespace vx::sketch {
namespace {

using namespace kind;
using testing::Pick;
constexpr double pi = std::numbers::pi;

void expect_near(DVec2 a, DVec2 b) {
  EXPECT_NEAR(a.x, b.x, 1e-12);
  EXPECT_NEAR(a.y, b.y, 1e-12);
}

// A sketch with the vertical mirror line x = 0 from (0, -5) to (0, 5) as line 2.
Sketch with_mirror_line() {
  Sketch s = empty_sketch();
  // The two add_point calls are function arguments, whose order of evaluation C++ leaves open, so
  // nothing may rely on which end gets the lower id.
  add_line(s, add_point(s, 0, -5), add_point(s, 0, 5));
  return s;
}

TEST(MirrorItems, PointsOnTheLineAreSharedOthersReflected) {
  Sketch s = with_mirror_line();
  const PointId on = add_point(s, 0, 2), off = add_point(s, 3, 1);
  const LineId l = add_line(s, on, off);
  const std::size_t before = s.constraints.size();
  const SketchSelection made = mirror_items(s, Pick().lines({l.index}), LineId(2));
  ASSERT_EQ(made.points.size(), 1u);
  const PointId copy(made.points[0]);
  expect_near(s.points[copy.index].pos, {-3, 1});
  ASSERT_EQ(made.lines.size(), 1u);
  EXPECT_EQ(s.lines[made.lines[0]].a, on);
  EXPECT_EQ(s.lines[made.lines[0]].b, copy);
  // Only the reflected point needs a Symmetric; the shared one lies on the mirror line and ties
  // the copy by itself.
  ASSERT_EQ(s.constraints.size(), before + 1);
  EXPECT_EQ(s.constraints.back(), (Constraint{Symmetric{off, copy, LineId(2)}}));
}

TEST(MirrorItems, ArcIsReversedAndItsEndsSwap) {
  Sketch s = with_mirror_line();
  auto [arc, start, end] = add_arc(s, add_point(s, 2, 0), 1, 0, pi / 2);
  const PointId centre = s.arcs[arc.index].center;
  const std::size_t before = s.constraints.size();
  const SketchSelection made = mirror_items(s, Pick().arcs({arc.index}), LineId(2));
  ASSERT_EQ(made.arcs.size(), 1u);
  const ArcId copy(made.arcs[0]);
  const Arc& a = s.arcs[copy.index];
  // Mirroring in x = 0 sends an angle t to pi - t, so 0 becomes pi and pi / 2 stays. Arcs run
  // counter-clockwise, hence the copy starts at pi / 2, where the original ended.
  EXPECT_NEAR(a.start, pi / 2, 1e-12);
  EXPECT_NEAR(a.end, pi, 1e-12);
  expect_near(s.points[a.center.index].pos, {-2, 0});
  // Copies in selection order: centre, start (1, 0) -> (-3, 0), end (2, 1) -> (-2, 1).
  ASSERT_EQ(made.points.size(), 3u);
  const PointId c2(made.points[0]), s2(made.points[1]), e2(made.points[2]);
  const std::vector<Constraint> expected{
      ArcEndpoint{s2, copy, ArcEnd::End}, ArcEndpoint{e2, copy, ArcEnd::Start},
      Symmetric{centre, c2, LineId(2)},  // the arc's end points carry no relation of their own
      EqualRounds{round_ref::Arc(arc), round_ref::Arc(copy)}, ArcMirrored{arc, copy, LineId(2)}};
  EXPECT_EQ(std::vector<Constraint>(s.constraints.begin() + long(before), s.constraints.end()), expected);
}

TEST(MirrorItems, ZeroLengthLineCopiesNoPoint) {
  Sketch s = empty_sketch();
  const PointId m = add_point(s, 1, 1);
  // Both ends are one point, so this mirror has no direction to reflect in; the copied line then
  // reuses the original's end points.
  const LineId mirror = add_line(s, m, m);
  const LineId l = add_line(s, add_point(s, 3, 3), add_point(s, 4, 5));
  const SketchSelection made = mirror_items(s, Pick().lines({l.index}), mirror);
  EXPECT_TRUE(made.points.empty());
  ASSERT_EQ(made.lines.size(), 1u);
  EXPECT_EQ(s.lines[made.lines[0]], s.lines[l.index]);
}

TEST(CopyWithTransform, SharedCentreFreeCopiesAndTexts) {
  Sketch s = empty_sketch();
  const PointId c = add_point(s, 1, 1);
  add_circle(s, c, 2);
  const PointId anchor = add_point(s, 3, 1);
  s.points[anchor.index].fixed = true;
  auto [arc, a0, a1] = add_arc(s, c, 4, 0, 1);
  Text on_arc = testing::make_text(anchor, "A", 1);
  on_arc.angle = 0.3;
  on_arc.path = TextPath{path_curve::Arc(arc), true};
  Text on_axis = on_arc;
  on_axis.path = TextPath{path_curve::Line(LineId(0)), false};
  s.texts = {on_arc, on_axis};
  // A quarter turn about (1, 1), which maps the centre c to itself. The Rotation below states an
  // angle of 1.0 instead, and the copied text follows that value: 0.3 + 1.0 = 1.3.
  const auto rotate = [](DVec2 p) { return DVec2{1 - (p.y - 1), 1 + (p.x - 1)}; };
  const CopyResult r = copy_with_transform(s, Pick().circles({0}).arcs({arc.index}).texts({0, 1}), rotate,
                                           copy_relation::Rotation{c, 1.0}, false);
  ASSERT_EQ(r.created.circles.size(), 1u);
  EXPECT_EQ(s.circles[r.created.circles[0]].center, c);  // the centre is not copied
  for (auto [from, to] : r.point_pairs) {
    EXPECT_NE(from, c);
    EXPECT_FALSE(s.points[to.index].fixed);
  }
  ASSERT_EQ(r.created.texts.size(), 2u);
  const Text& t0 = s.texts[r.created.texts[0]];
  EXPECT_DOUBLE_EQ(t0.angle, 1.3);
  EXPECT_EQ(t0.path, (TextPath{path_curve::Arc(ArcId(r.created.arcs[0])), true}));
  EXPECT_FALSE(s.texts[r.created.texts[1]].path.has_value());  // its line was not selected
  EXPECT_FALSE(s.points[t0.anchor.index].fixed);

  // A translation has no angle to add, so the copied text keeps 0.3.
  const CopyResult moved = copy_with_transform(s, Pick().texts({0}), [](DVec2 p) { return p; },
                                               copy_relation::Translation{0, 0}, false);
  EXPECT_DOUBLE_EQ(s.texts[moved.created.texts[0]].angle, 0.3);
}

TEST(CopyWithTransform, CopiesOnlyConstraintsInsideTheSelection) {
  Sketch s = with_mirror_line();
  const PointId p = add_point(s, 1, 1), q = add_point(s, 2, 3), outside = add_point(s, 9, 9);
  const LineId l = add_line(s, p, q);
  // Assigning the whole list puts these at indices 0 to 3. Horizontal and Distance name only the
  // line and its ends, while Coincident reaches outside and PointOnLine the mirror line, so two
  // are copied and land at 4 and 5. Free adds no link between original and copy.
  s.constraints = {Horizontal{l}, Distance{p, q, 5}, Coincident{p, outside}, PointOnLine{p, LineId(2)}};
  const CopyResult r = copy_with_transform(s, Pick().lines({l.index}),
                                           [](DVec2 v) { return DVec2{v.x + 10, v.y}; }, copy_relation::Free{}, true);
  ASSERT_EQ(r.point_pairs.size(), 2u);
  const PointId p2 = r.point_pairs[0].second, q2 = r.point_pairs[1].second;
  const LineId l2(r.created.lines[0]);
  EXPECT_EQ(s.constraints.size(), 6u);
  EXPECT_EQ(s.constraints[4], (Constraint{Horizontal{l2}}));
  EXPECT_EQ(s.constraints[5], (Constraint{Distance{p2, q2, 5}}));
}

TEST(CircularPattern, InstanceAngles) {
  struct Case {
    // Number of instances with the original included; 0 and 1 give the same result as 2.
    std::uint64_t count;
    double angle;
    bool symmetric;
    std::vector<double> expected;
  };
  // A full turn divides by the count, 2 pi / 4 = pi / 2, and symmetric changes nothing. A smaller
  // angle divides by count - 1, (pi / 2) / 3 = pi / 6, so the last instance sits on the full
  // angle. Symmetric spreads the instances from -angle / 2 to angle / 2: with 3 the middle one is
  // the original and two copies remain, with 4 none falls on the original and four copies are
  // made.
  const std::vector<Case> cases{
      {4, 2 * pi, false, {pi / 2, pi, 3 * pi / 2}},
      {4, 2 * pi, true, {pi / 2, pi, 3 * pi / 2}},
      {4, pi / 2, false, {pi / 6, pi / 3, pi / 2}},
      {3, pi / 2, true, {-pi / 4, pi / 4}},
      {4, pi / 2, true, {-pi / 4, -pi / 12, pi / 12, pi / 4}},
      {1, 1.0, false, {1.0}},
      {0, 2 * pi, false, {pi}},
  };
  for (const Case& c : cases) {
    Sketch s = empty_sketch();
    const PointId centre = add_point(s, 1, 1), p = add_point(s, 3, 1);
    const auto copies = circular_pattern(s, Pick().points({p.index}), centre, c.count, c.angle, c.symmetric);
    ASSERT_EQ(copies.size(), c.expected.size()) << c.count << " " << c.angle;
    for (std::size_t i = 0; i < copies.size(); ++i) {
      // One selected point yields one Rotated per copy and the sketch began without constraints,
      // so constraint i belongs to copy i.
      const auto* rot = std::get_if<Rotated>(&s.constraints[i]);
      ASSERT_NE(rot, nullptr);
      EXPECT_NEAR(rot->theta, c.expected[i], 1e-12);
      EXPECT_EQ(rot->p, p);
      EXPECT_EQ(rot->o, centre);
      EXPECT_EQ(rot->q, PointId(copies[i].points[0]));
      expect_near(s.points[rot->q.index].pos, {1 + 2 * std::cos(c.expected[i]), 1 + 2 * std::sin(c.expected[i])});
    }
  }
}

TEST(RectangularPattern, GridSteps) {
  struct Case {
    PatternGrid grid;
    bool symmetric;
    std::vector<DVec2> expected;
  };
  // The step is extent / (count - 1), as in 20 / 2 = 10, and a direction's length does not matter:
  // {2, 0} still steps by 5. The second direction runs fastest. With symmetric and 4 instances the
  // original keeps a grid place, giving -10, 10 and 20. A zero direction with count 0 leaves a
  // single row.
  const std::vector<Case> cases{
      {{{1, 0}, 3, 20, {0, 1}, 1, 0}, false, {{10, 0}, {20, 0}}},
      {{{1, 0}, 3, 20, {0, 1}, 1, 0}, true, {{-10, 0}, {10, 0}}},
      {{{2, 0}, 2, 5, {0, 3}, 2, 7}, false, {{0, 7}, {5, 0}, {5, 7}}},
      {{{1, 0}, 4, 30, {0, 0}, 0, 4}, true, {{-10, 0}, {10, 0}, {20, 0}}},
  };
  for (const Case& c : cases) {
    Sketch s = empty_sketch();
    const PointId p = add_point(s, 1, 2);
    const auto copies = rectangular_pattern(s, Pick().points({p.index}), c.grid, c.symmetric);
    ASSERT_EQ(copies.size(), c.expected.size());
    for (std::size_t i = 0; i < copies.size(); ++i) {
      const auto* t = std::get_if<Translated>(&s.constraints[i]);
      ASSERT_NE(t, nullptr);
      EXPECT_NEAR(t->dx, c.expected[i].x, 1e-12);
      EXPECT_NEAR(t->dy, c.expected[i].y, 1e-12);
      expect_near(s.points[copies[i].points[0]].pos, {1 + c.expected[i].x, 2 + c.expected[i].y});
    }
  }
}

TEST(RectangularPattern, ArcsGetRoundConstraintsEllipsesMinorEqual) {
  Sketch s = empty_sketch();
  auto [arc, a0, a1] = add_arc(s, add_point(s, 0, 5), 1, 0, 1);
  s.ellipses.push_back(Ellipse{add_point(s, 5, 5), add_point(s, 7, 5), 1, false, std::nullopt});
  const std::size_t before = s.constraints.size();
  const auto copies = rectangular_pattern(s, Pick().arcs({arc.index}).ellipses({0}), {{1, 0}, 2, 10, {0, 1}, 1, 0},
                                          false);
  ASSERT_EQ(copies.size(), 1u);
  const ArcId copy(copies[0].arcs[0]);
  std::vector<Constraint> tail(s.constraints.begin() + long(before), s.constraints.end());
  // Two ArcEndpoint of the copy, Translated for the arc centre and both ellipse points, then rounds.
  ASSERT_EQ(tail.size(), 2u + 3u + 3u);
  EXPECT_EQ(tail[5], (Constraint{EqualRounds{round_ref::Arc(arc), round_ref::Arc(copy)}}));
  // A shift does not turn the arc, hence the 0.0.
  EXPECT_EQ(tail[6], (Constraint{ArcRotated{arc, copy, 0.0}}));
  // Translated already ties the ellipse's centre and axis point, which leaves only the minor
  // radius to hold.
  EXPECT_EQ(tail[7], (Constraint{MinorEqual{EllipseId(0), EllipseId(1)}}));
}

}  // namespace
}  // namespace vx::sketch
