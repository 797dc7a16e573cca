#include "sketch/edit/ellipse_trim.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "sketch/geometry/ellipse.hpp"
#include "sketch/model/model.hpp"

namespace vx::sketch {
namespace {

using namespace kind;
constexpr double kPi = std::numbers::pi;

// Ellipse 0 at the origin with semi-axes 4 (x) and 2.
struct Fixture {
  Sketch s = empty_sketch();
  EllipseId e{0};
  Fixture() {
    const PointId c = add_point(s, 0, 0), m = add_point(s, 4, 0);
    s.ellipses.push_back(Ellipse{c, m, 2.0, false, std::nullopt});
  }
  DVec2 at(double t) const { return ellipse_point(s, e, t); }
  LineId vertical(double x) { return add_line(s, add_point(s, x, -5), add_point(s, x, 5)); }
  void make_arc(double t0, double t1) {
    const DVec2 p = at(t0), q = at(t1);
    s.ellipses[0].ends = std::pair{add_point(s, p.x, p.y), add_point(s, q.x, q.y)};
  }
  double angle(PointId p) const { return ellipse_param(s, e, s.points[p.index].pos.x, s.points[p.index].pos.y); }
};

TEST(EllipseTrim, FullEllipseBecomesTheRemainingArc) {
  Fixture f;
  const LineId l = f.vertical(2);  // crosses at angles +-pi/3
  const DVec2 pick = f.at(0.1);
  ASSERT_TRUE(trim_ellipse(f.s, f.e, pick.x, pick.y));
  const auto ends = f.s.ellipses[0].ends;
  ASSERT_TRUE(ends);
  EXPECT_NEAR(f.angle(ends->first), kPi / 3, 1e-9);
  EXPECT_NEAR(f.angle(ends->second), -kPi / 3, 1e-9);
  EXPECT_NE(std::find(f.s.constraints.begin(), f.s.constraints.end(), Constraint{PointOnLine{ends->first, l}}),
            f.s.constraints.end());
  EXPECT_NE(std::find(f.s.constraints.begin(), f.s.constraints.end(), Constraint{PointOnEllipse{ends->second, f.e}}),
            f.s.constraints.end());
}

TEST(EllipseTrim, RefusesWithoutTwoCuts) {
  Fixture f;
  f.vertical(4);  // touches at angle 0 only
  const Sketch before = f.s;
  EXPECT_FALSE(trim_ellipse(f.s, f.e, 4, 0));
  EXPECT_FALSE(trim_ellipse(f.s, EllipseId{2}, 4, 0));
  EXPECT_EQ(f.s, before);
  Fixture g;
  g.make_arc(0.0, kPi);
  g.vertical(-10);
  EXPECT_FALSE(trim_ellipse(g.s, g.e, 0, 2));
}

TEST(EllipseTrim, ArcShortenedSplitOrKeptAside) {
  // Clicked on the side of the second end: the arc now ends at the crossing; the old end goes.
  {
    Fixture f;
    f.make_arc(0.0, kPi);
    f.vertical(0);  // crosses the arc at pi/2
    const std::size_t points = f.s.points.size();
    const DVec2 pick = f.at(2.5);
    ASSERT_TRUE(trim_ellipse(f.s, f.e, pick.x, pick.y));
    EXPECT_NEAR(f.angle(f.s.ellipses[0].ends->second), kPi / 2, 1e-9);
    EXPECT_EQ(f.s.ellipses.size(), 1u);
    EXPECT_EQ(f.s.points.size(), points);  // one made, the freed one deleted
  }
  // A dimension on the freed point keeps the removed piece as a construction arc.
  {
    Fixture f;
    f.make_arc(0.0, kPi);
    f.vertical(0);
    const PointId old_second = f.s.ellipses[0].ends->second;
    f.s.constraints.push_back(Distance{old_second, PointId{0}, 4.0});
    const DVec2 pick = f.at(2.5);
    ASSERT_TRUE(trim_ellipse(f.s, f.e, pick.x, pick.y));
    ASSERT_EQ(f.s.ellipses.size(), 2u);
    EXPECT_TRUE(f.s.ellipses[1].construction);
    EXPECT_EQ(f.s.ellipses[1].ends->second, old_second);
    EXPECT_EQ(f.s.constraints.back(), (Constraint{MinorEqual{f.e, EllipseId{1}}}));
  }
  // Crossed twice, clicked between: two arcs tied by MinorEqual, the second keeping the old end.
  {
    Fixture f;
    f.make_arc(0.0, kPi);
    f.vertical(2);
    f.vertical(-2);
    const PointId old_second = f.s.ellipses[0].ends->second;
    const DVec2 pick = f.at(kPi / 2);
    ASSERT_TRUE(trim_ellipse(f.s, f.e, pick.x, pick.y));
    ASSERT_EQ(f.s.ellipses.size(), 2u);
    EXPECT_EQ(f.s.ellipses[1].ends->second, old_second);
    EXPECT_NEAR(f.angle(f.s.ellipses[0].ends->second), kPi / 3, 1e-9);
    EXPECT_NEAR(f.angle(f.s.ellipses[1].ends->first), 2 * kPi / 3, 1e-9);
    EXPECT_EQ(f.s.constraints.back(), (Constraint{MinorEqual{f.e, EllipseId{1}}}));
  }
}

TEST(EllipseTrim, SiblingArcsNeverCutAndAPickBeyondTheArcTakesItsLastPiece) {
  Fixture f;
  f.make_arc(0.0, kPi);
  // Another arc of the same ellipse, ending inside this one's range.
  const DVec2 p = f.at(kPi / 4), q = f.at(kPi / 2);
  f.s.ellipses.push_back(Ellipse{f.s.ellipses[0].center, f.s.ellipses[0].major, 2.0, false,
                                 std::pair{add_point(f.s, p.x, p.y), add_point(f.s, q.x, q.y)}});
  const Sketch before = f.s;
  EXPECT_FALSE(trim_ellipse(f.s, f.e, 0, 2));
  EXPECT_EQ(f.s, before);
  f.vertical(0);
  const DVec2 below = f.at(-kPi / 2);  // outside the arc: counts as its end
  ASSERT_TRUE(trim_ellipse(f.s, f.e, below.x, below.y));
  EXPECT_NEAR(f.angle(f.s.ellipses[0].ends->first), 0.0, 1e-9);
  EXPECT_NEAR(f.angle(f.s.ellipses[0].ends->second), kPi / 2, 1e-9);
}

}  // namespace
}  // namespace vx::sketch
