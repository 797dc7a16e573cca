/*
 * Tests the helpers that act on a selection in place: collecting its points, moving, scaling, and
 * switching the construction and fixed flags. selection_points resolves curves to the points they
 * depend on, without duplicates and without the origin and axis ends, and the SetFixed test uses
 * it to find what should have changed. Besides the selected items, the tests check what must stay
 * alone, such as fixed points, axes and dimensions that reach outside the selection.
 */
#include "sketch/tools/select.hpp"

#include <gtest/gtest.h>

#include <numbers>

#include "sketch/model/model.hpp"
#include "tool_fixtures.hpp"

namespace vx::sketch {
namespace {

using namespace kind;
using testing::Pick;

TEST(SelectionPoints, OrderDuplicatesAndTheFixedFrame) {
  Sketch s = empty_sketch();
  const PointId p = add_point(s, 1, 1), q = add_point(s, 2, 2);
  const LineId l1 = add_line(s, s.origin, p), l2 = add_line(s, p, q);
  const LineId to_axis_end = add_line(s, q, PointId(1));
  SketchSelection sel;
  sel.points = {q.index};
  sel.lines = {l1.index, l2.index, to_axis_end.index};
  // The directly selected q comes first, then the points of the lines in order. The origin and the
  // axis end PointId(1) are left out, and p and q appear once although two lines share p and q is
  // picked as well.
  EXPECT_EQ(selection_points(s, sel), (std::vector<PointId>{q, p}));

  // An arc with only its start tied contributes its centre and that point.
  const PointId c = add_point(s, 5, 5), a = add_point(s, 6, 5);
  s.arcs.push_back(Arc{c, 1, 0, 1, false});
  s.constraints.push_back(ArcEndpoint{a, ArcId(0), ArcEnd::Start});
  EXPECT_EQ(selection_points(s, Pick().arcs({0})), (std::vector<PointId>{c, a}));
}

TEST(TransformItems, MovesFreePointsAndTurnsArcsAndTexts) {
  Sketch s = empty_sketch();
  const PointId p = add_point(s, 1, 0), q = add_point(s, 2, 0);
  s.points[q.index].fixed = true;
  add_line(s, s.origin, p);
  add_line(s, p, q);
  s.arcs.push_back(Arc{p, 1, 0.5, 1.0, false});
  s.texts.push_back([&] {
    Text t = testing::make_text(p, "x", 1);
    t.angle = 0.25;
    return t;
  }());
  const SketchSelection sel = Pick().lines({2, 3}).arcs({0}).texts({0});
  const double angle = std::numbers::pi / 2;
  // The angle goes in beside the point map because arcs and texts store angles that the map cannot
  // turn; the two must describe the same rotation.
  transform_items(s, sel, [](DVec2 v) { return DVec2{-v.y, v.x}; }, angle);
  // p belongs to both lines, the arc and the text, but moves once: a second turn would put it at
  // (-1, 0).
  EXPECT_EQ(s.points[p.index].pos, (DVec2{0, 1}));
  EXPECT_EQ(s.points[q.index].pos, (DVec2{2, 0}));  // fixed
  EXPECT_EQ(s.points[s.origin.index].pos, (DVec2{0, 0}));
  EXPECT_DOUBLE_EQ(s.arcs[0].start, 0.5 + angle);
  EXPECT_DOUBLE_EQ(s.arcs[0].end, 1.0 + angle);
  EXPECT_EQ(s.arcs[0].radius, 1.0);
  EXPECT_DOUBLE_EQ(s.texts[0].angle, 0.25 + angle);
}

TEST(ScaleItems, ScalesGeometryAndDimensionsInsideTheSelection) {
  Sketch s = empty_sketch();
  const PointId c = add_point(s, 1, 1), far = add_point(s, 9, 9);
  s.points[c.index].fixed = true;  // scaled all the same
  const CircleId circle = add_circle(s, c, 3);
  s.constraints = {Radius{circle, 3}, Distance{c, far, 7}, Angle{LineId(0), LineId(1), 0.5},
                   Translated{c, c, 1, 2}};
  s.driven = {Diameter{circle, 6}};
  const Sketch before = s;
  // A factor must be above zero; otherwise nothing changes.
  for (double bad : {0.0, -2.0}) {
    scale_items(s, Pick().circles({0}), 0, 0, bad);
    EXPECT_EQ(s, before);
  }
  scale_items(s, Pick().circles({0}), 0, 0, 2);
  EXPECT_EQ(s.points[c.index].pos, (DVec2{2, 2}));
  EXPECT_EQ(s.points[far.index].pos, (DVec2{9, 9}));
  EXPECT_EQ(s.circles[0].radius, 6);
  EXPECT_EQ(s.constraints[0], (Constraint{Radius{circle, 6}}));
  EXPECT_EQ(s.constraints[1], (Constraint{Distance{c, far, 7}}));  // reaches outside
  EXPECT_EQ(s.constraints[2], (Constraint{Angle{LineId(0), LineId(1), 0.5}}));
  // Both points are inside the selection, so the offsets scale as lengths do, 1 to 2 and 2 to 4.
  EXPECT_EQ(s.constraints[3], (Constraint{Translated{c, c, 2, 4}}));
  EXPECT_EQ(s.driven[0], (Constraint{Diameter{circle, 12}}));
}

TEST(SetConstruction, AxesStayAndCenterlinesClearOnlyWhenTurningOn) {
  Sketch s = empty_sketch();
  const LineId l = add_line(s, add_point(s, 1, 1), add_point(s, 2, 2));
  s.lines[l.index].centerline = true;
  add_circle(s, s.origin, 1);
  set_construction(s, Pick().lines({l.index}), false);
  EXPECT_TRUE(s.lines[l.index].centerline);
  set_construction(s, Pick().lines({0, l.index, 99}).circles({0}), true);
  EXPECT_TRUE(s.lines[l.index].construction);
  EXPECT_FALSE(s.lines[l.index].centerline);
  EXPECT_TRUE(s.circles[0].construction);
  set_construction(s, Pick().lines({0, l.index}).circles({0}), false);
  EXPECT_TRUE(s.lines[0].construction);  // an axis
  EXPECT_FALSE(s.lines[l.index].construction);
  EXPECT_FALSE(s.circles[0].construction);
}

TEST(SetFixed, FixAddsSizeDimensionsUnfixReleasesAndUnlinks) {
  Sketch s = empty_sketch();
  const CircleId circle = add_circle(s, add_point(s, 5, 5), 2);
  auto [held, a0, a1] = add_arc(s, add_point(s, 10, 0), 1, 0, 1);
  const PointId loose_centre = add_point(s, 20, 0);
  s.arcs.push_back(Arc{loose_centre, 3, 0, 1, false});  // no ArcEndpoint
  const PointId ec = add_point(s, 0, 5), em = add_point(s, 3, 5);
  s.ellipses.push_back(Ellipse{ec, em, 1.5, false, std::nullopt});
  s.points[em.index].link = Link{4, 0};
  const std::size_t before = s.constraints.size();
  const SketchSelection sel = Pick().circles({circle.index}).arcs({held.index, 1}).ellipses({0});
  set_fixed(s, sel, true);
  for (PointId p : selection_points(s, sel)) EXPECT_TRUE(s.points[p.index].fixed);
  // Fixed points leave the size of a circle, an ellipse or an arc without end points open, so each
  // of those gets a dimension at its current value. The held arc gets none, since its fixed centre
  // and end points already determine the radius.
  ASSERT_EQ(s.constraints.size(), before + 3);
  EXPECT_EQ(s.constraints[before], (Constraint{Radius{circle, 2}}));
  EXPECT_EQ(s.constraints[before + 1], (Constraint{ArcRadius{ArcId(1), 3}}));
  EXPECT_EQ(s.constraints[before + 2], (Constraint{EllipseMinor{EllipseId(0), 1.5}}));
  EXPECT_TRUE(s.points[em.index].link.has_value());

  // Releasing clears the fixed flags and the link, but the three dimensions stay.
  set_fixed(s, sel, false);
  for (PointId p : selection_points(s, sel)) EXPECT_FALSE(s.points[p.index].fixed);
  EXPECT_FALSE(s.points[em.index].link.has_value());
  EXPECT_EQ(s.constraints.size(), before + 3);
  EXPECT_TRUE(s.points[s.origin.index].fixed);
}

}  // namespace
}  // namespace vx::sketch
