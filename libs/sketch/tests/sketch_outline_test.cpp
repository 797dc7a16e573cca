/*
 * Checks the polylines that sketch_outline_polylines makes from a sketch. Each test builds a small
 * sketch, outlines it with one shared tolerance and finds shapes by their index in the result, so
 * the output order is part of what is tested. Changing the sketch and outlining again shows which
 * entities drop out.
 */
#include "sketch/polylines/sketch_outline.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "sketch/model/model.hpp"

namespace vx::sketch {
namespace {

const kernel::traits::FixedTolerance kFine{std::nullopt, 0.01};

TEST(SketchOutline, LinesInOrderWithoutConstructionOrAxes) {
  Sketch s = empty_sketch();
  EXPECT_TRUE(sketch_outline_polylines(s, kFine).empty());
  const Rectangle r = add_rectangle(s, 0, 0, 4, 2);
  auto lines = sketch_outline_polylines(s, kFine);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], (Polyline2{{0, 0}, {4, 0}}));
  EXPECT_EQ(lines[3], (Polyline2{{0, 2}, {0, 0}}));
  // Dropping the right side leaves no gap: the top side, from (4, 2) to (0, 2), moves up to index
  // 1.
  s.lines[r.l1.index].construction = true;
  lines = sketch_outline_polylines(s, kFine);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], (Polyline2{{4, 2}, {0, 2}}));
}

TEST(SketchOutline, CurvesByKindAndClosedCircles) {
  Sketch s = empty_sketch();
  const PointId c = add_point(s, 1, 1);
  add_circle(s, c, 2);
  add_arc(s, c, 3, 0, std::numbers::pi / 2);
  add_spline(s, {add_point(s, 0, 0), add_point(s, 5, 3), add_point(s, 10, 0)});
  s.ellipses.push_back(Ellipse{c, add_point(s, 5, 1), 1, false, std::nullopt});
  s.conics.push_back(Conic{add_point(s, 0, 0), add_point(s, 4, 0), add_point(s, 2, 2), 0.5, false});
  s.circles.push_back(Circle{c, 9, true});  // construction: left out
  const auto out = sketch_outline_polylines(s, kFine);
  // One polyline per curve, grouped by kind: circle, arc, spline, ellipse, conic. The ellipse at
  // index 3 is only counted.
  ASSERT_EQ(out.size(), 5u);
  const auto& circle = out[0];
  EXPECT_NEAR(circle.front().x, 3, 1e-12);
  EXPECT_NEAR(circle.back().x, circle.front().x, 1e-9);
  EXPECT_NEAR(circle.back().y, circle.front().y, 1e-9);
  // The bound sits just above the 0.01 of kFine, leaving room for rounding.
  for (const auto& p : circle) EXPECT_NEAR(std::hypot(p.x - 1, p.y - 1), 2, 0.011);
  // Centre y 1 plus radius 3 at a quarter turn gives 4.
  EXPECT_NEAR(out[1].back().y, 4, 1e-9);                 // the arc ends at its end angle
  EXPECT_EQ(out[2].front(), (kernel::traits::Point2{0, 0}));  // the spline from its first point
  EXPECT_NEAR(out[2].back().x, 10, 1e-9);
  EXPECT_NEAR(out[4].back().x, 4, 1e-9);                 // the conic to its end
}

TEST(SketchOutline, TextContoursBecomeOnePolylineEach) {
  Sketch s = empty_sketch();
  Text t;
  t.anchor = add_point(s, 0, 0);
  t.height = 10;
  t.content = "o";
  s.texts.push_back(t);
  const auto out = sketch_outline_polylines(s, kFine);
  ASSERT_EQ(out.size(), 2u);  // the outer and the inner ring of the letter
  for (const Polyline2& ring : out) {
    ASSERT_GT(ring.size(), 8u);
    EXPECT_NEAR(ring.front().x, ring.back().x, 1e-9);
    EXPECT_NEAR(ring.front().y, ring.back().y, 1e-9);
  }
  // A blank has no contours, so it adds no polyline, not even an empty one.
  s.texts[0].content = " ";
  EXPECT_TRUE(sketch_outline_polylines(s, kFine).empty());
}

}  // namespace
}  // namespace vx::sketch
