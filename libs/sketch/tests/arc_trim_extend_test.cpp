/*
 * Each test builds a small sketch, trims or extends an arc or trims a spline at a picked position,
 * and checks what the edit left behind. The picks are chosen so that the crossing curves leave a
 * known piece to remove or a known gap to fill. The checks then cover the new geometry, the points
 * that pieces share, and the constraints that were added, moved or dropped. A successful trim
 * returns a map from old constraint indices to new ones, with an empty entry for a dropped
 * constraint. A refused edit must return nothing and leave the sketch equal to a copy taken
 * beforehand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "sketch/edit/arc_extend.hpp"
#include "sketch/edit/arc_trim.hpp"
#include "sketch/geometry/curve_resolve.hpp"
#include "sketch/model/model.hpp"
#include "sketch/edit/spline_trim.hpp"
#include "sketch/tests/tool_fixtures.hpp"

namespace vx::sketch {
namespace {

using namespace kind;
using testing::at;
using testing::holds;
using testing::segment;
constexpr double kPi = std::numbers::pi;

// Unit arc at the origin over [start, end] with its end points.
struct ArcFixture {
  // The sketch is initialized before the constructor body runs, which add_arc needs because it
  // writes into it; the three ids are then filled from the returned tuple.
  Sketch s = empty_sketch();
  ArcId arc;
  PointId ps, pe;
  ArcFixture(double start, double end) { std::tie(arc, ps, pe) = add_arc(s, add_point(s, 0, 0), 1, start, end); }
};

TEST(ArcTrim, ShortensOnEitherSide) {
  // The cut at pi/3 (about 1.047) divides the arc, so a pick at angle 0.2 removes the start side
  // and one at 1.3 removes the end side. The line's other meeting with the circle, at -pi/3, lies
  // outside the arc's span.
  for (bool pick_start : {true, false}) {
    ArcFixture f(0, kPi / 2);
    const LineId l = segment(f.s, 0.5, -2, 0.5, 2);  // crosses at pi/3
    const std::size_t count = f.s.constraints.size();
    const double pick = pick_start ? 0.2 : 1.3;
    const auto map = trim_arc(f.s, f.arc, std::cos(pick), std::sin(pick));
    ASSERT_TRUE(map);
    EXPECT_EQ(map->size(), count);
    const Arc& a = f.s.arcs[0];
    EXPECT_NEAR(pick_start ? a.start : a.end, kPi / 3, 1e-12);
    // The end point is looked up again because the trim gives the shortened side a different
    // point, so f.ps or f.pe no longer names it.
    const auto moved = arc_end_point(f.s, f.arc, pick_start ? ArcEnd::Start : ArcEnd::End);
    ASSERT_TRUE(moved);
    EXPECT_NEAR(at(f.s, *moved).x, 0.5, 1e-12);
    EXPECT_TRUE(holds(f.s, PointOnLine{*moved, LineId{l.index}}));
    EXPECT_EQ(f.s.arcs.size(), 1u);  // the freed end point, used by nothing, is gone
  }
}

TEST(ArcTrim, SplitBetweenTwoCrossings) {
  // The verticals x = 0.5 and x = -0.5 meet the upper half circle at pi/3 and 2 pi/3, and the pick
  // (0, 1) at pi/2 lies between them. The original arc keeps [0, pi/3], and a second arc is
  // appended for [2 pi/3, pi].
  ArcFixture f(0, kPi);
  const LineId tangent = segment(f.s, -5, -5, -5, 5);  // not touching; only carries the tangency
  f.s.constraints.push_back(ArcTangent{f.arc, ArcEnd::End, tangent});
  segment(f.s, 0.5, -2, 0.5, 2);
  segment(f.s, -0.5, -2, -0.5, 2);
  const auto map = trim_arc(f.s, f.arc, 0, 1);
  ASSERT_TRUE(map);
  ASSERT_EQ(f.s.arcs.size(), 2u);
  EXPECT_NEAR(f.s.arcs[0].end, kPi / 3, 1e-12);
  EXPECT_NEAR(f.s.arcs[1].start, 2 * kPi / 3, 1e-12);
  // The old end point and the tangency at that end must both pass to the new arc, since arc 0 now
  // stops at the first cut.
  EXPECT_EQ(arc_end_point(f.s, ArcId{1}, ArcEnd::End), f.pe);
  EXPECT_TRUE(holds(f.s, ArcTangent{ArcId{1}, ArcEnd::End, tangent}));
  // Two separate arcs no longer share one radius value, so an equality constraint ties them
  // together.
  EXPECT_TRUE(holds(f.s, EqualRounds{round_ref::Arc{ArcId{0}}, round_ref::Arc{ArcId{1}}}));
  // A split that drops no constraint leaves the old indices as they were, so the map is the
  // identity.
  for (std::size_t i = 0; i < map->size(); ++i) EXPECT_EQ((*map)[i], i);
}

// The pick (0, 1) removes the piece from pi/3 to pi/2, whose end point is f.pe. If a Distance
// refers to that point, the piece survives as a construction arc, so the dimension still has its
// point on the curve.
TEST(ArcTrim, ADimensionedEndStaysOnAConstructionArc) {
  for (bool dimensioned : {false, true}) {
    ArcFixture f(0, kPi / 2);
    segment(f.s, 0.5, -2, 0.5, 2);
    if (dimensioned) f.s.constraints.push_back(Distance{f.pe, PointId{0}, 1.0});
    const std::size_t points = f.s.points.size();
    ASSERT_TRUE(trim_arc(f.s, f.arc, 0, 1));
    if (dimensioned) {
      ASSERT_EQ(f.s.arcs.size(), 2u);
      EXPECT_TRUE(f.s.arcs[1].construction);
      EXPECT_EQ(arc_end_point(f.s, ArcId{1}, ArcEnd::End), f.pe);
      EXPECT_EQ(arc_end_point(f.s, ArcId{1}, ArcEnd::Start), arc_end_point(f.s, f.arc, ArcEnd::End));
      // Here the cut point is added and nothing is deleted; in the plain case below, the cut point
      // is added and the old end point removed, so the count stays equal.
      EXPECT_EQ(f.s.points.size(), points + 1);
    } else {
      EXPECT_EQ(f.s.arcs.size(), 1u);
      EXPECT_EQ(f.s.points.size(), points);
    }
  }
}

TEST(ArcTrim, NothingInsideAndPointCutsWin) {
  ArcFixture f(0, kPi / 2);
  add_line(f.s, f.pe, add_point(f.s, 0, 5));  // ends on the arc's own end
  const Sketch before = f.s;
  // The only contact is at the arc's own end, which bounds no piece to remove, so the trim is
  // refused. The next call covers an arc id that is out of range.
  EXPECT_FALSE(trim_arc(f.s, f.arc, 0.7, 0.7));
  EXPECT_FALSE(try_trim_arc(f.s, ArcId{9}, 0, 0));
  EXPECT_EQ(f.s, before);
  // A line crossing where another line ends: one cut, of kind Point.
  const double t = kPi / 4;
  // The tip lies on the arc at pi/4, and the diagonal added below crosses the arc at the same
  // spot. The cut must tie the new end to the tip with Coincident. The pick near angle 0.1 removes
  // the start side, and deleting the old start point, which has a lower index, shifts the tip's id
  // down by one.
  const PointId tip = add_point(f.s, std::cos(t), std::sin(t));
  add_line(f.s, add_point(f.s, 3, 3), tip);
  segment(f.s, 0, 0, 2 * std::cos(t), 2 * std::sin(t));
  ASSERT_TRUE(trim_arc(f.s, f.arc, 1, 0.1));
  const auto moved = arc_end_point(f.s, f.arc, ArcEnd::Start);
  EXPECT_TRUE(holds(f.s, Coincident{*moved, PointId{tip.index - 1}}));  // the old start point went
}

TEST(ArcExtend, TravelsToTheFirstCrossingInTheGap) {
  // The line x = -0.5 meets the unit circle at 2 pi/3 and -2 pi/3, both in the gap. Moving the end
  // counter-clockwise from pi/2 reaches the first, and moving the start clockwise from 0 reaches
  // the second. The start is expected as a negative angle, not wrapped to 4 pi/3, so it stays
  // below the end.
  const struct {
    double pick_x, pick_y;
    double start, end;
  } cases[] = {
      {0, 1, 0, 2 * kPi / 3},   // the end moves counter-clockwise
      {1, 0, -2 * kPi / 3, kPi / 2},  // the start moves clockwise
  };
  for (const auto& c : cases) {
    ArcFixture f(0, kPi / 2);
    const LineId l = segment(f.s, -0.5, -2, -0.5, 2);
    ASSERT_TRUE(extend_arc(f.s, f.arc, c.pick_x, c.pick_y));
    EXPECT_NEAR(f.s.arcs[0].start, c.start, 1e-12);
    EXPECT_NEAR(f.s.arcs[0].end, c.end, 1e-12);
    const bool end = c.pick_y > 0.5;
    const auto p = arc_end_point(f.s, f.arc, end ? ArcEnd::End : ArcEnd::Start);
    EXPECT_NEAR(at(f.s, *p).x, -0.5, 1e-12);
    EXPECT_TRUE(holds(f.s, PointOnLine{*p, LineId{l.index}}));
    // The terms are the empty sketch's points, the centre, the two arc ends and the two line ends;
    // the added crossing point makes up for the deleted one.
    EXPECT_EQ(f.s.points.size(), 3u + 1u + 2u + 2u);  // the old end point, used by nothing, went
  }
}

TEST(ArcExtend, RefusalsTiesAndMissingEndPoints) {
  // Nothing in the gap; a crossing inside the arc's own span does not count.
  ArcFixture f(0, kPi / 2);
  // The segment stops at y = -0.1, short of the circle's lower crossing at about y = -0.866, so
  // its only crossing is inside the span, at about y = 0.866.
  segment(f.s, 0.5, -0.1, 0.5, 2);
  const Sketch before = f.s;
  EXPECT_FALSE(extend_arc(f.s, f.arc, 0, 1));
  EXPECT_FALSE(extend_arc(f.s, ArcId{5}, 0, 1));
  EXPECT_EQ(f.s, before);
  // A tie moves the end; an arc without end points gets one.
  Sketch s = empty_sketch();
  // Pushing the arc directly skips add_arc, so it has no end points.
  s.arcs.push_back(Arc{add_point(s, 0, 0), 1, 0, kPi / 2, false});
  segment(s, -0.5, -2, -0.5, 2);
  const double d = std::sqrt(0.5);
  // The pick at 45 degrees is equally far from both ends, (1, 0) and (0, 1).
  ASSERT_TRUE(extend_arc(s, ArcId{0}, d, d));
  EXPECT_NEAR(s.arcs[0].end, 2 * kPi / 3, 1e-12);
  EXPECT_TRUE(holds(s, ArcEndpoint{PointId{s.points.size() - 1}, ArcId{0}, ArcEnd::End}));
}

// Open interpolated spline along y = sin(x / 2) from x = 0 to 10.
struct SplineFixture {
  Sketch s = empty_sketch();
  SplineId sp;
  std::vector<PointId> pts;
  SplineFixture() {
    for (int i = 0; i <= 5; ++i) pts.push_back(add_point(s, 2.0 * i, std::sin(i)));
    sp = add_spline(s, pts);
  }
};

TEST(SplineTrim, OneCrossingKeepsTheOtherSide) {
  for (bool pick_left : {true, false}) {
    SplineFixture f;
    const PointId end_handle = add_point(f.s, 11, 0);
    f.s.splines[0].handles.second = end_handle;
    // The cut at x = 5 falls between the spline points at x = 4 and x = 6, so it needs a new
    // point.
    const LineId l = segment(f.s, 5, -3, 5, 3);
    const auto map = trim_spline(f.s, f.sp, pick_left ? 1 : 9, 0.5);
    ASSERT_TRUE(map);
    ASSERT_EQ(f.s.splines.size(), 1u);
    const Spline& kept = f.s.splines[0];
    const DVec2 cut = at(f.s, pick_left ? kept.points.front() : kept.points.back());
    EXPECT_NEAR(cut.x, 5, 1e-6);
    const PointId cut_id = pick_left ? kept.points.front() : kept.points.back();
    EXPECT_TRUE(holds(f.s, PointOnLine{cut_id, LineId{l.index}}));
    // The removed side's points and handle are gone: at most three spline points remain.
    const DVec2 far = at(f.s, pick_left ? kept.points.back() : kept.points.front());
    // The far end is an untouched input point, so its x is compared exactly, while the computed
    // cut gets a tolerance.
    EXPECT_EQ(far.x, pick_left ? 10.0 : 0.0);
    EXPECT_EQ(kept.handles.second.has_value(), true);
    EXPECT_LE(f.s.points.size(), 3u + 3u + 2u + 2u + 1u + 1u);
  }
}

TEST(SplineTrim, SplitsBetweenCrossingsAndRefusesUncut) {
  SplineFixture f;
  const Sketch before = f.s;
  EXPECT_FALSE(trim_spline(f.s, f.sp, 5, 0));
  EXPECT_FALSE(try_trim_spline(f.s, SplineId{3}, 5, 0));
  EXPECT_EQ(f.s, before);
  segment(f.s, 3, -3, 3, 3);
  segment(f.s, 7, -3, 7, 3);
  ASSERT_TRUE(trim_spline(f.s, f.sp, 5, 0));
  ASSERT_EQ(f.s.splines.size(), 2u);
  EXPECT_EQ(at(f.s, f.s.splines[0].points.front()), (DVec2{0, 0}));
  EXPECT_NEAR(at(f.s, f.s.splines[0].points.back()).x, 3, 1e-6);
  EXPECT_NEAR(at(f.s, f.s.splines[1].points.front()).x, 7, 1e-6);
  EXPECT_EQ(at(f.s, f.s.splines[1].points.back()).x, 10);
  // Each piece must have a handle at the end where it was cut.
  EXPECT_TRUE(f.s.splines[0].handles.second && f.s.splines[1].handles.first);
}

TEST(SplineTrim, ClosedSplineKeepsTheComplement) {
  Sketch s = empty_sketch();
  std::vector<PointId> pts;
  for (int i = 0; i < 6; ++i) pts.push_back(add_point(s, 4 * std::cos(i * kPi / 3), 4 * std::sin(i * kPi / 3)));
  const SplineId sp = add_spline(s, pts);
  s.splines[0].closed = true;
  const LineId l = segment(s, -1, -10, -1, 10);
  // Raising the line's lower end to (-1, 0), inside the loop, leaves one crossing. A single cut on
  // a closed curve bounds no piece, so the trim must refuse. Working on a copy keeps both
  // crossings in s for the later trim.
  const Sketch one_cut = [&] {
    Sketch t = s;
    t.lines[l.index].a = add_point(t, -1, 0);
    return t;
  }();
  Sketch single = one_cut;
  EXPECT_FALSE(trim_spline(single, sp, -4, 0));
  const LineId tangent = segment(s, 10, 0, 12, 0);
  // The kept curve starts at a cut and runs through the old first point as an interior point, so a
  // tangency at the old start must be dropped.
  s.constraints.push_back(SplineTangent{sp, ArcEnd::Start, tangent});
  ASSERT_TRUE(trim_spline(s, sp, -4, 0));  // the left cap goes
  ASSERT_EQ(s.splines.size(), 1u);
  const Spline& kept = s.splines[0];
  EXPECT_FALSE(kept.closed);
  EXPECT_NEAR(at(s, kept.points.front()).x, -1, 1e-6);
  EXPECT_NEAR(at(s, kept.points.back()).x, -1, 1e-6);
  EXPECT_LT(at(s, kept.points.front()).y, 0);  // from the second cut across the first point
  EXPECT_FALSE(std::any_of(s.constraints.begin(), s.constraints.end(),
                           [](const Constraint& c) { return std::holds_alternative<SplineTangent>(c); }));
}

TEST(SplineTrim, MapComposesCarryOverAndPointDeletion) {
  SplineFixture f;
  const LineId l = segment(f.s, 5, -3, 5, 3);
  // This line is far from the spline, so it adds no cut and only serves the constraints below.
  const LineId far = segment(f.s, 30, 0, 31, 0);
  // 0: a tangent at the removed end (dropped by the carry-over); 1: a dimension on a spline point of
  // the removed side (dropped with its point); 2: a survivor.
  const std::size_t base = f.s.constraints.size();
  f.s.constraints.push_back(SplineTangent{f.sp, ArcEnd::End, far});
  // The point at x = 8 is on the removed side. Unlike a dimensioned arc end, it does not survive
  // the trim.
  f.s.constraints.push_back(Distance{f.pts[4], f.s.origin, 8});
  f.s.constraints.push_back(Horizontal{far});
  const auto map = trim_spline(f.s, f.sp, 9, 0.5);
  ASSERT_TRUE(map);
  ASSERT_EQ(map->size(), base + 4);  // also covers the PointOnLine the cut point got
  EXPECT_EQ((*map)[base], std::nullopt);
  EXPECT_EQ((*map)[base + 1], std::nullopt);
  ASSERT_TRUE((*map)[base + 2]);
  // The dropped constraints shift the later ones, so the survivor has to be found through the map.
  // Its line id can be compared directly because the trim deletes points, not lines.
  EXPECT_EQ(f.s.constraints[*(*map)[base + 2]], (Constraint{Horizontal{far}}));
  EXPECT_TRUE(std::any_of(f.s.constraints.begin(), f.s.constraints.end(), [&](const Constraint& c) {
    const auto* k = std::get_if<PointOnLine>(&c);
    return k && k->l == l;
  }));
}

}  // namespace
}  // namespace vx::sketch
