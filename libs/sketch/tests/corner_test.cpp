/*
 * Exercises rounding and cutting off the corner where two sketch lines share an end point. The
 * edits return either the id of the new curve or a CornerError, and the tests look at both the
 * geometry and the constraints that are rewritten or appended. Each test starts from a fresh
 * sketch because a successful edit shortens the lines. The position of a constraint in the list is
 * part of what is checked.
 */
#include "sketch/edit/corner.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "sketch/model/model.hpp"

namespace vx::sketch {
namespace {

using namespace kind;
constexpr double kPi = std::numbers::pi;

// Lines (10, 0)-C and C-(0, 10) meeting at C = (0, 0) at a right angle.
struct Square {
  Sketch s = empty_sketch();
  PointId c;
  LineId l1, l2;
  Square() {
    c = add_point(s, 0, 0);
    // The first line ends at the corner and the second starts there, so the edit has to find out
    // which end of a line to move.
    l1 = add_line(s, add_point(s, 10, 0), c);
    l2 = add_line(s, c, add_point(s, 0, 10));
  }
};

TEST(CornerFillet, SquareCorner) {
  Square f;
  // The fillet shortens the line from 10 to 8, so a Length of 10 would no longer fit. It is
  // expected to become a Distance from the far end to the old corner, which keeps the dimension's
  // value; driven dimensions are treated alike.
  f.s.constraints.push_back(Length{f.l1, 10});
  f.s.driven.push_back(Length{f.l2, 10});
  const auto arc = fillet_corner(f.s, f.c, 2);
  ASSERT_TRUE(arc);
  const Arc& a = f.s.arcs[arc->index];
  EXPECT_EQ(a.radius, 2);
  EXPECT_NEAR(a.end - a.start, kPi / 2, 1e-12);
  const DVec2 m = f.s.points[a.center.index].pos;
  EXPECT_NEAR(m.x, 2, 1e-12);
  EXPECT_NEAR(m.y, 2, 1e-12);
  // Both lines now end at the tangent points and hold the corner; two construction stubs remain.
  const DVec2 t1 = f.s.points[f.s.lines[f.l1.index].b.index].pos, t2 = f.s.points[f.s.lines[f.l2.index].a.index].pos;
  EXPECT_NEAR(t1.x, 2, 1e-12);
  EXPECT_EQ(t1.y, 0);
  EXPECT_EQ(t2.x, 0);
  EXPECT_NEAR(t2.y, 2, 1e-12);
  // Two axis lines come with an empty sketch, then the two sides, then the stubs, which therefore
  // have indices 4 and 5.
  EXPECT_EQ(f.s.lines.size(), 2u + 2u + 2u);
  EXPECT_TRUE(f.s.lines[4].construction && f.s.lines[5].construction);
  EXPECT_EQ(f.s.constraints[0], (Constraint{Distance{f.s.lines[f.l1.index].a, f.c, 10}}));
  EXPECT_EQ(f.s.driven[0], (Constraint{Distance{f.s.lines[f.l2.index].b, f.c, 10}}));
  const std::vector<Constraint> tail(f.s.constraints.end() - 5, f.s.constraints.end());
  EXPECT_TRUE(std::holds_alternative<ArcEndpoint>(tail[0]));
  EXPECT_TRUE(std::holds_alternative<ArcTangent>(tail[1]));
  EXPECT_EQ(tail[4], (Constraint{ArcRadius{*arc, 2}}));
}

TEST(CornerFillet, Refusals) {
  // At a right angle the tangent points lie one radius from the corner, so 10 would use up the
  // whole side while 9.999 leaves 0.001. Zero and negative radii report the same TooLarge error.
  const struct {
    double r;
    bool ok;
  } cases[] = {{10, false}, {9.999, true}, {0, false}, {-1, false}};
  for (const auto& c : cases) {
    Square f;
    const Sketch before = f.s;
    const auto arc = fillet_corner(f.s, f.c, c.r);
    EXPECT_EQ(arc.has_value(), c.ok) << c.r;
    if (!c.ok) {
      EXPECT_EQ(arc.error(), CornerError::TooLarge);
      EXPECT_EQ(f.s, before);
    }
  }
  Square three;
  add_line(three.s, three.c, add_point(three.s, -5, -5));
  EXPECT_EQ(corner_of_point(three.s, three.c).error(), CornerError::NotACorner);
  Sketch straight = empty_sketch();
  const PointId c = add_point(straight, 0, 0);
  add_line(straight, add_point(straight, -5, 0), c);
  add_line(straight, c, add_point(straight, 5, 0));
  // Two lines that run straight on do meet at the point, but there is no angle to round, hence a
  // different error from NotACorner.
  EXPECT_EQ(fillet_corner(straight, c, 1).error(), CornerError::Degenerate);
  // The axis lines do not count: a line from the origin alone is no corner.
  Sketch axis = empty_sketch();
  add_line(axis, axis.origin, add_point(axis, 3, 4));
  EXPECT_EQ(corner_of_point(axis, axis.origin).error(), CornerError::NotACorner);
  EXPECT_EQ(corner_of_point(axis, PointId{99}).error(), CornerError::NotACorner);
}

TEST(CornerChamfer, SquareCornerAndPickedLines) {
  Square f;
  EXPECT_EQ(lines_meeting_at(f.s, f.c), (std::pair{f.l1, f.l2}));
  const auto line = chamfer_corner(f.s, f.c, 3);
  ASSERT_TRUE(line);
  const Line& l = f.s.lines[line->index];
  EXPECT_EQ(f.s.points[l.a.index].pos, (DVec2{3, 0}));
  EXPECT_EQ(f.s.points[l.b.index].pos, (DVec2{0, 3}));
  EXPECT_EQ(f.s.constraints.back(), (Constraint{Distance{f.c, l.b, 3}}));
  // The first line no longer ends at the corner, so this constraint is what keeps the corner on it
  // and gives the chamfer distances a meaning.
  EXPECT_TRUE(std::count(f.s.constraints.begin(), f.s.constraints.end(), Constraint{PointOnLine{f.c, f.l1}}));
}

}  // namespace
}  // namespace vx::sketch
