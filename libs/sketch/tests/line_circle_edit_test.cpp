#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "sketch/edit/circle_trim.hpp"
#include "sketch/edit/line_edit.hpp"
#include "sketch/model/model.hpp"
#include "sketch/tests/tool_fixtures.hpp"

namespace vx::sketch {
namespace {

using namespace kind;
using testing::at;
using testing::holds;
using testing::segment;
constexpr double kPi = std::numbers::pi;

TEST(ExtendLine, ToTheNextCurveAlongThePick) {
  Sketch s = empty_sketch();
  const LineId l = segment(s, 0, 0, 10, 0);
  const LineId v = segment(s, 15, -5, 15, 5);
  const Sketch before = s;
  EXPECT_FALSE(extend_line(s, l, 1, 0));  // looks left: nothing there
  EXPECT_FALSE(extend_line(s, s.axes.first, 1, 0));
  EXPECT_FALSE(extend_line(s, LineId{40}, 1, 0));
  EXPECT_EQ(s, before);
  ASSERT_TRUE(extend_line(s, l, 9, 0));
  const PointId b = s.lines[l.index].b;
  EXPECT_EQ(at(s, b), (DVec2{15, 0}));
  EXPECT_EQ(b, before.lines[l.index].b);  // the free end itself moved
  EXPECT_TRUE(holds(s, PointOnLine{b, v}));
  // Already ending on the vertical line: goes on to the next curve, a circle touched tangentially.
  add_circle(s, add_point(s, 25, 3), 3);
  ASSERT_TRUE(extend_line(s, l, 14, 0));
  EXPECT_NEAR(at(s, s.lines[l.index].b).x, 25, 1e-6);
  EXPECT_TRUE(holds(s, PointOnCircle{s.lines[l.index].b, CircleId{0}}));
}

TEST(ExtendLine, ReusesPointsAndKeepsSharedEnds) {
  // The target line ends exactly on the prolongation: its end point is taken, no constraint added.
  Sketch s = empty_sketch();
  const LineId l = segment(s, 0, 0, 10, 0);
  const LineId v = add_line(s, add_point(s, 15, -5), add_point(s, 15, 0));
  const std::size_t constraints = s.constraints.size();
  ASSERT_TRUE(extend_line(s, l, 5, 0));  // a tie moves b
  EXPECT_EQ(s.lines[l.index].b, s.lines[v.index].b);
  EXPECT_EQ(s.constraints.size(), constraints);
  // A moving end shared with another line: a new point; the other line keeps the old one.
  Sketch t = empty_sketch();
  const LineId m = segment(t, 0, 0, 10, 0);
  const PointId shared = t.lines[m.index].b;
  add_line(t, shared, add_point(t, 10, 5));
  segment(t, 15, -5, 15, 5);
  ASSERT_TRUE(extend_line(t, m, 9, 0));
  EXPECT_NE(t.lines[m.index].b, shared);
  EXPECT_EQ(at(t, shared), (DVec2{10, 0}));
  // A target line hit just past its end: s = 1.00000005 counts, 1.000001 does not.
  for (const auto& [stop, hits] : {std::pair{10 - 10 / 1.00000005, true}, std::pair{10 - 10 / 1.000001, false}}) {
    Sketch u = empty_sketch();
    const LineId n = segment(u, 0, 0, 10, 0);
    add_line(u, add_point(u, 15, 10), add_point(u, 15, stop));  // s = 10 / (10 - stop)
    EXPECT_EQ(extend_line(u, n, 9, 0), hits) << stop;
  }
}

TEST(TrimLine, PiecesConstructionAndConstraints) {
  struct Case {
    double pick;
    bool dimension_at_start;
    bool point_on_middle;
  };
  // Line (0,0)-(10,0) crossed at x = 3 and x = 7.
  auto fixture = [](Sketch& s, LineId& l, LineId& v3, LineId& v7) {
    s = empty_sketch();
    l = segment(s, 0, 0, 10, 0);
    v3 = segment(s, 3, -1, 3, 1);
    v7 = segment(s, 7, -1, 7, 1);
  };
  {
    Sketch s;
    LineId l, v3, v7;
    fixture(s, l, v3, v7);
    ASSERT_TRUE(trim_line(s, l, 5, 0));
    EXPECT_EQ(at(s, s.lines[l.index].b), (DVec2{3, 0}));
    const Line& far = s.lines.back();
    EXPECT_EQ(at(s, far.a), (DVec2{7, 0}));
    EXPECT_EQ(at(s, far.b), (DVec2{10, 0}));
    EXPECT_FALSE(far.construction);
    EXPECT_TRUE(holds(s, PointOnLine{s.lines[l.index].b, v3}));
    EXPECT_TRUE(holds(s, PointOnLine{far.a, v7}));
  }
  {
    Sketch s;
    LineId l, v3, v7;
    fixture(s, l, v3, v7);
    const PointId a = s.lines[l.index].a;
    ASSERT_TRUE(trim_line(s, l, 1, 0));  // the free start point moves to the cut
    EXPECT_EQ(s.lines[l.index].a, a);
    EXPECT_EQ(at(s, a), (DVec2{3, 0}));
    EXPECT_EQ(s.lines.size(), 2u + 3u);
  }
  {
    Sketch s;
    LineId l, v3, v7;
    fixture(s, l, v3, v7);
    const PointId a = s.lines[l.index].a;
    s.constraints.push_back(Distance{a, s.origin, 0});
    ASSERT_TRUE(trim_line(s, l, 1, 0));  // the dimensioned piece stays as construction
    EXPECT_EQ(at(s, s.lines[l.index].a), (DVec2{3, 0}));
    const Line& aside = s.lines.back();
    EXPECT_TRUE(aside.construction);
    EXPECT_EQ(aside.a, a);
    EXPECT_EQ(aside.b, s.lines[l.index].a);
  }
  {
    Sketch s;
    LineId l, v3, v7;
    fixture(s, l, v3, v7);
    const PointId held = add_point(s, 5, 0);
    s.constraints.push_back(PointOnLine{held, l});
    ASSERT_TRUE(trim_line(s, l, 5, 0));
    const LineId gap{s.lines.size() - 1};
    EXPECT_TRUE(s.lines[gap.index].construction);
    EXPECT_TRUE(holds(s, PointOnLine{held, gap}));
  }
  {
    Sketch s = empty_sketch();
    const LineId l = segment(s, 0, 0, 10, 0);
    const Sketch before = s;
    EXPECT_FALSE(trim_line(s, l, 5, 0));
    EXPECT_EQ(s, before);
  }
}

TEST(TrimLine, PointCutsWinAndCloseCrossingsMerge) {
  // A line ending at (5, 0) and another crossing there: one cut, of kind Point.
  Sketch s = empty_sketch();
  const LineId l = segment(s, 0, 0, 10, 0);
  const PointId tip = add_point(s, 5, 0);
  add_line(s, add_point(s, 5, 5), tip);
  segment(s, 5, -1, 5 + 5e-7, 1);
  ASSERT_TRUE(trim_line(s, l, 9, 0));  // the piece beyond the cut goes, and its free end point
  const PointId b = s.lines[l.index].b;
  EXPECT_EQ(at(s, b).x, 5);
  const PointId tip_now{tip.index - 1};
  EXPECT_EQ(at(s, tip_now), (DVec2{5, 0}));
  EXPECT_TRUE(holds(s, Coincident{b, tip_now}));
  // A pick beyond the end removes the last piece.
  Sketch t = empty_sketch();
  const LineId m = segment(t, 0, 0, 10, 0);
  segment(t, 3, -1, 3, 1);
  ASSERT_TRUE(trim_line(t, m, 50, 0));
  EXPECT_EQ(at(t, t.lines[m.index].b), (DVec2{3, 0}));
}

TEST(TrimCircle, UpperHalfGoes) {
  Sketch s = empty_sketch();
  const CircleId c = add_circle(s, add_point(s, 0, 0), 5);
  const LineId l = segment(s, -10, 0, 10, 0);
  s.constraints.push_back(Diameter{c, 10});
  const auto r = trim_circle_with_map(s, c, 0, 5);
  ASSERT_TRUE(r);
  EXPECT_TRUE(s.circles.empty());
  ASSERT_EQ(s.arcs.size(), 1u);
  EXPECT_NEAR(s.arcs[0].start, kPi, 1e-12);
  EXPECT_NEAR(s.arcs[0].end, 2 * kPi, 1e-12);
  const PointId ps = *arc_end_point(s, ArcId{0}, ArcEnd::Start), pe = *arc_end_point(s, ArcId{0}, ArcEnd::End);
  EXPECT_TRUE(holds(s, PointOnLine{ps, l}));
  EXPECT_TRUE(holds(s, PointOnLine{pe, l}));
  ASSERT_EQ(r->changed.size(), 1u);
  EXPECT_EQ(s.constraints[r->changed[0]], (Constraint{ArcRadius{ArcId{0}, 5}}));
}

TEST(TrimCircle, RefusalsLineEndsAndTangents) {
  Sketch s = empty_sketch();
  const CircleId c = add_circle(s, add_point(s, 0, 0), 5);
  segment(s, 0, 0, 10, 0);  // one crossing only
  const Sketch before = s;
  EXPECT_FALSE(trim_circle(s, c, 0, 5));
  EXPECT_FALSE(trim_circle(s, CircleId{3}, 0, 5));
  EXPECT_EQ(s, before);
  // A line ending on the circle: the arc's end there is that end point itself, with nothing added.
  const LineId ends = add_line(s, add_point(s, 0, -10), add_point(s, 0, -5));
  const PointId tip = s.lines[ends.index].b;
  // A tangent line at the top carrying a Tangent constraint.
  const LineId top = segment(s, -10, 5, 10, 5);
  s.constraints.push_back(Tangent{c, top});
  ASSERT_TRUE(trim_circle(s, c, 3, -4));  // the piece from -pi/2 to 0 goes
  ASSERT_EQ(s.arcs.size(), 1u);
  EXPECT_EQ(arc_end_point(s, ArcId{0}, ArcEnd::End), tip);
  EXPECT_NEAR(s.arcs[0].start, 0, 1e-12);
  EXPECT_NEAR(s.arcs[0].end, 1.5 * kPi, 1e-12);
  EXPECT_TRUE(holds(s, TangentRoundLine{round_ref::Arc{ArcId{0}}, top}));
  // The tangent line only touches: its crossing does not bound the removed piece here.
  EXPECT_FALSE(holds(s, ArcTangent{ArcId{0}, ArcEnd::Start, top}));
}

TEST(TrimCircle, TangentLineAtTheRemovedPiecesEnd) {
  // A secant at x = 3 and a line tangent at the top carrying Tangent: the touch is one cut.
  Sketch s = empty_sketch();
  const CircleId c = add_circle(s, add_point(s, 0, 0), 5);
  const LineId secant = segment(s, 3, -10, 3, 10);
  const LineId top = segment(s, -10, 5, 10, 5);
  s.constraints.push_back(Tangent{c, top});
  ASSERT_TRUE(trim_circle(s, c, -5, 0));  // the left piece, from the top round to the lower crossing
  const double lower = std::atan2(-4.0, 3.0) + 2 * kPi;
  EXPECT_NEAR(s.arcs[0].start, lower, 1e-9);  // angles of hits lie in [0, 2 pi); the end is raised past it
  EXPECT_NEAR(s.arcs[0].end, kPi / 2 + 2 * kPi, 1e-9);
  const PointId end = *arc_end_point(s, ArcId{0}, ArcEnd::End);
  EXPECT_TRUE(holds(s, ArcTangent{ArcId{0}, ArcEnd::End, top}));
  EXPECT_FALSE(holds(s, PointOnLine{end, top}));
  EXPECT_TRUE(holds(s, PointOnLine{*arc_end_point(s, ArcId{0}, ArcEnd::Start), secant}));
  EXPECT_TRUE(holds(s, TangentRoundLine{round_ref::Arc{ArcId{0}}, top}));
}

}  // namespace
}  // namespace vx::sketch
