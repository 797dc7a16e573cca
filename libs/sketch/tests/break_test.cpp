#include "sketch/edit/break_tool.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "sketch/geometry/conic.hpp"
#include "sketch/edit/crossings.hpp"
#include "sketch/geometry/curve_resolve.hpp"
#include "sketch/model/model.hpp"
#include "sketch/tests/tool_fixtures.hpp"

namespace vx::sketch {
namespace {

using namespace kind;
using testing::at;
using testing::count_of;
using testing::holds;
using testing::segment;
constexpr double kPi = std::numbers::pi;

TEST(BreakLines, SplitAtEveryInteriorCrossing) {
  for (bool construction : {false, true}) {
    Sketch s = empty_sketch();
    const LineId l = segment(s, 0, 0, 10, 0);
    s.lines[l.index].construction = construction;
    const PointId old_b = s.lines[l.index].b;
    const LineId v1 = segment(s, 3, -1, 3, 1), v2 = segment(s, 7, -1, 7, 1);
    const auto map = break_curve(s, path_curve::Line{l});
    ASSERT_TRUE(map);
    ASSERT_EQ(s.lines.size(), 2u + 5u);
    EXPECT_EQ(at(s, s.lines[l.index].b), (DVec2{3, 0}));
    const Line& mid = s.lines[5];
    const Line& last = s.lines[6];
    EXPECT_EQ(mid.a, s.lines[l.index].b);
    EXPECT_EQ(at(s, mid.b), (DVec2{7, 0}));
    EXPECT_EQ(last.a, mid.b);
    EXPECT_EQ(last.b, old_b);
    for (const Line& piece : {s.lines[l.index], mid, last}) EXPECT_EQ(piece.construction, construction);
    EXPECT_EQ(count_of(s, PointOnLine{mid.a, v1}), 1u);
    EXPECT_EQ(count_of(s, PointOnLine{mid.b, v2}), 1u);
  }
}

TEST(BreakLines, EndsParallelsAndSegmentLimits) {
  // Crossed only at its ends and by a parallel overlapping line.
  Sketch s = empty_sketch();
  const LineId l = segment(s, 0, 0, 10, 0);
  segment(s, 0, -1, 0, 1);
  segment(s, 10, -1, 10, 1);
  segment(s, 2, 0, 8, 0);
  const Sketch before = s;
  EXPECT_FALSE(break_curve(s, path_curve::Line{l}));
  EXPECT_EQ(s, before);
  // The other line's parameter: u = 1 still cuts, u = 1.000000002 does not.
  const struct {
    double y_end;
    bool cuts;
  } cases[] = {{0.0, true}, {2e-9, false}};
  for (const auto& c : cases) {
    Sketch t = empty_sketch();
    const LineId m = segment(t, 0, 0, 10, 0);
    segment(t, 4, 1, 4, c.y_end);
    EXPECT_EQ(line_circle_arc_crossings(t, CutKind::Line, m.index).size(), c.cuts ? 1u : 0u) << c.y_end;
  }
  // Two crossings 5e-8 apart make one cut.
  Sketch u = empty_sketch();
  const LineId n = segment(u, 0, 0, 10, 0);
  segment(u, 5, -1, 5, 1);
  segment(u, 5 + 5e-8, -1, 5 + 5e-8, 1);
  ASSERT_TRUE(break_curve(u, path_curve::Line{n}));
  EXPECT_EQ(u.lines.size(), 2u + 4u);
}

TEST(BreakRounds, CircleNeedsTwoCutsAndBecomesArcs) {
  Sketch s = empty_sketch();
  const CircleId c = add_circle(s, add_point(s, 0, 0), 5);
  segment(s, 0, 5, 10, 5);  // tangent: two equal angles, one cut
  const Sketch before = s;
  EXPECT_FALSE(break_curve(s, path_curve::Circle{c}));
  EXPECT_EQ(s, before);
  const LineId l = segment(s, -10, 0, 10, 0);
  s.constraints.push_back(Radius{c, 5});
  ASSERT_TRUE(break_curve(s, path_curve::Circle{c}));
  EXPECT_TRUE(s.circles.empty());
  ASSERT_EQ(s.arcs.size(), 3u);  // the tangent touch at pi/2 cuts too
  for (const Arc& a : s.arcs) EXPECT_EQ(a.radius, 5);
  EXPECT_NEAR(s.arcs[0].start, 0.0, 1e-12);
  EXPECT_NEAR(s.arcs[2].end, 2 * kPi, 1e-12);
  // The last piece ends on the first piece's start point; the circle's constraint went with it.
  EXPECT_EQ(arc_end_point(s, ArcId{2}, ArcEnd::End), arc_end_point(s, ArcId{0}, ArcEnd::Start));
  EXPECT_FALSE(std::any_of(s.constraints.begin(), s.constraints.end(),
                           [](const Constraint& k) { return std::holds_alternative<Radius>(k); }));
  const PointId at_pi = *arc_end_point(s, ArcId{1}, ArcEnd::End);
  EXPECT_EQ(count_of(s, PointOnLine{at_pi, l}), 2u);  // once per piece ending there
}

TEST(BreakRounds, ArcPiecesReuseTheOldEnds) {
  Sketch s = empty_sketch();
  const auto [a, ps, pe] = add_arc(s, add_point(s, 0, 0), 1, 0, kPi / 2);
  const LineId l = segment(s, 0.5, -2, 0.5, 2);
  ASSERT_TRUE(break_curve(s, path_curve::Arc{a}));
  ASSERT_EQ(s.arcs.size(), 2u);
  EXPECT_NEAR(s.arcs[0].end, kPi / 3, 1e-12);
  EXPECT_NEAR(s.arcs[1].start, kPi / 3, 1e-12);
  EXPECT_EQ(arc_end_point(s, ArcId{0}, ArcEnd::Start), ps);
  EXPECT_EQ(arc_end_point(s, ArcId{1}, ArcEnd::End), pe);
  const PointId mid = *arc_end_point(s, ArcId{0}, ArcEnd::End);
  EXPECT_EQ(arc_end_point(s, ArcId{1}, ArcEnd::Start), mid);
  EXPECT_EQ(count_of(s, PointOnLine{mid, l}), 2u);
  // Concentric circles never cross, even with the same radius.
  Sketch t = empty_sketch();
  const PointId o = add_point(t, 0, 0);
  const CircleId c = add_circle(t, o, 2);
  add_circle(t, o, 2);
  EXPECT_TRUE(line_circle_arc_crossings(t, CutKind::Circle, c.index).empty());
}

TEST(BreakCurves, EllipseArcsAndWholeEllipses) {
  Sketch s = empty_sketch();
  const PointId c = add_point(s, 0, 0), m = add_point(s, 4, 0);
  s.ellipses.push_back(Ellipse{c, m, 2, false, std::nullopt});
  segment(s, 0, -5, 0, 0);  // one crossing, at -pi/2
  const Sketch before = s;
  EXPECT_FALSE(break_curve(s, path_curve::Ellipse{EllipseId{0}}));
  EXPECT_EQ(s, before);
  s.ellipses[0].ends = std::pair{add_point(s, -4, 0), m};  // the lower half, counter-clockwise
  ASSERT_TRUE(break_curve(s, path_curve::Ellipse{EllipseId{0}}));
  ASSERT_EQ(s.ellipses.size(), 2u);
  const PointId cut = s.ellipses[0].ends->second;
  EXPECT_NEAR(at(s, cut).y, -2, 1e-9);
  EXPECT_EQ(s.ellipses[1].ends->first, cut);
  EXPECT_EQ(s.ellipses[1].ends->second, m);
  EXPECT_TRUE(holds(s, MinorEqual{EllipseId{0}, EllipseId{1}}));
  EXPECT_TRUE(holds(s, PointOnEllipse{cut, EllipseId{0}}));
}

TEST(BreakCurves, ConicAtItsMiddle) {
  Sketch s = empty_sketch();
  const PointId p0 = add_point(s, 0, 0), p2 = add_point(s, 10, 0), apex = add_point(s, 5, 5);
  s.conics.push_back(Conic{p0, p2, apex, 0.5, false});
  const ConicCurve k = conic_geometry(s, ConicId{0});
  const DVec2 mid = conic_point(k, 0.5), late = conic_point(k, 0.8);
  segment(s, mid.x, -1, mid.x, 10);
  const PointId on_late = add_point(s, late.x, late.y);
  s.constraints.push_back(PointOnConic{on_late, ConicId{0}});
  const auto map = break_curve(s, path_curve::Conic{ConicId{0}});
  ASSERT_TRUE(map);
  ASSERT_EQ(s.conics.size(), 2u);
  // Apexes at the midpoints of p0-p1 and p1-p2, weight 1 kept; the old apex is gone (ids shift down).
  const Conic& a = s.conics[0];
  const Conic& b = s.conics[1];
  EXPECT_EQ(at(s, a.apex), (DVec2{2.5, 2.5}));
  EXPECT_EQ(at(s, b.apex), (DVec2{7.5, 2.5}));
  EXPECT_NEAR(a.rho, 0.5, 1e-12);
  EXPECT_NEAR(b.rho, 0.5, 1e-12);
  EXPECT_EQ(a.end, b.start);
  // Base 3, conic 3, line 2, the held point, the cut point, two new apexes, less the old apex.
  EXPECT_EQ(s.points.size(), 3u + 3u + 2u + 1u + 1u + 2u - 1u);
  const PointId late_now{on_late.index - 1};
  EXPECT_TRUE(holds(s, PointOnConic{late_now, ConicId{1}}));
}

TEST(BreakCurves, OpenSplineCutTwiceAndRedundantPointOnDropped) {
  Sketch s = empty_sketch();
  std::vector<PointId> pts;
  for (int i = 0; i <= 4; ++i) pts.push_back(add_point(s, 2.5 * i, std::sin(i)));
  const SplineId sp = add_spline(s, pts);
  const PointId h0 = add_point(s, -1, -1);
  s.splines[sp.index].handles.first = h0;
  const auto g = *curve_geometry(s, path_curve::Spline{sp});
  const DVec2 c1 = curve_point(g, closest_curve_param(g, 3, 0.8));
  // An existing point on the spline, held there, which the crossing reuses as a piece end.
  const PointId held = add_point(s, c1.x, c1.y);
  s.constraints.push_back(PointOnSpline{held, sp});
  segment(s, c1.x, -3, c1.x, 3);
  segment(s, 7, -3, 7, 3);
  const std::size_t before = s.constraints.size();
  const auto map = break_curve(s, path_curve::Spline{sp});
  ASSERT_TRUE(map);
  EXPECT_EQ(s.splines.size(), 3u);
  EXPECT_EQ(s.splines[0].handles.first, h0);
  EXPECT_EQ(s.splines[0].points.back(), held);
  EXPECT_EQ(s.splines[1].points.front(), held);
  EXPECT_EQ(s.splines[2].points.back(), pts.back());
  EXPECT_GE(map->size(), before);
  EXPECT_EQ((*map)[before - 1], std::nullopt);  // the PointOnSpline, now on a piece's own end
}

TEST(BreakCurves, RedundantPointOnCurveKinds) {
  Sketch s = empty_sketch();
  const LineId l = segment(s, 0, 0, 1, 0);
  const auto [a, ps, pe] = add_arc(s, add_point(s, 5, 5), 1, 0, 1);
  const PointId free = add_point(s, 9, 9);
  const struct {
    Constraint c;
    bool redundant;
  } cases[] = {
      {PointOnLine{s.lines[l.index].a, l}, true}, {PointOnLine{free, l}, false},
      {PointOnArc{pe, a}, true},                  {PointOnArc{free, a}, false},
      {PointOnCircle{free, CircleId{0}}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_redundant_point_on_curve(s, c.c), c.redundant) << c.c.index();
  EXPECT_FALSE(break_curve(s, path_curve::Spline{SplineId{7}}));  // out of range
}

TEST(BreakCurves, ClosedSplineCutThreeTimes) {
  Sketch s = empty_sketch();
  std::vector<PointId> pts;
  for (int i = 0; i < 6; ++i) pts.push_back(add_point(s, 4 * std::cos(i * kPi / 3), 4 * std::sin(i * kPi / 3)));
  const SplineId sp = add_spline(s, pts);
  s.splines[0].closed = true;
  const LineId tangent = segment(s, 20, 0, 21, 0);
  s.constraints.push_back(SplineTangent{sp, ArcEnd::Start, tangent});
  // Three rays from the centre, each crossing the loop once.
  for (double a : {0.5, 2.5, 4.5}) segment(s, 0, 0, 10 * std::cos(a), 10 * std::sin(a));
  Sketch once = s;
  once.lines.resize(once.lines.size() - 2);
  EXPECT_FALSE(break_curve(once, path_curve::Spline{sp}));  // one cut is not enough on a loop
  ASSERT_TRUE(break_curve(s, path_curve::Spline{sp}));
  ASSERT_EQ(s.splines.size(), 3u);
  for (const Spline& piece : s.splines) {
    EXPECT_FALSE(piece.closed);
    EXPECT_TRUE(piece.handles.first && piece.handles.second);
  }
  // Consecutive pieces meet; the third runs from the last cut across the first point to the first cut.
  EXPECT_EQ(s.splines[0].points.back(), s.splines[1].points.front());
  EXPECT_EQ(s.splines[1].points.back(), s.splines[2].points.front());
  EXPECT_EQ(s.splines[2].points.back(), s.splines[0].points.front());
  const auto& third = s.splines[2].points;
  EXPECT_TRUE(std::any_of(third.begin(), third.end(), [&](PointId p) { return at(s, p) == (DVec2{4, 0}); }));
  EXPECT_FALSE(std::any_of(s.constraints.begin(), s.constraints.end(),
                           [](const Constraint& c) { return std::holds_alternative<SplineTangent>(c); }));
}

TEST(BreakCurves, WholeEllipseCutTwiceAndConicPointAtACut) {
  Sketch s = empty_sketch();
  const PointId c = add_point(s, 0, 0), m = add_point(s, 4, 0);
  s.ellipses.push_back(Ellipse{c, m, 2, true, std::nullopt});
  segment(s, 0, -5, 0, 5);  // crosses at -pi/2 and pi/2
  ASSERT_TRUE(break_curve(s, path_curve::Ellipse{EllipseId{0}}));
  ASSERT_EQ(s.ellipses.size(), 2u);
  const auto a = *s.ellipses[0].ends, b = *s.ellipses[1].ends;
  EXPECT_EQ(a.second, b.first);
  EXPECT_EQ(b.second, a.first);
  EXPECT_TRUE(s.ellipses[1].construction);
  EXPECT_EQ(s.ellipses[1].center, c);
  EXPECT_TRUE(holds(s, MinorEqual{EllipseId{0}, EllipseId{1}}));

  // A held point at the cut is reused as the end of the piece before it; its PointOnConic, carried to
  // that piece, is then redundant and goes.
  Sketch t = empty_sketch();
  const PointId p0 = add_point(t, 0, 0), p2 = add_point(t, 10, 0), apex = add_point(t, 5, 5);
  t.conics.push_back(Conic{p0, p2, apex, 0.5, false});
  const DVec2 mid = conic_point(conic_geometry(t, ConicId{0}), 0.5);
  segment(t, mid.x, -1, mid.x, 10);
  const PointId on = add_point(t, mid.x, mid.y + 1e-12);
  t.constraints.push_back(PointOnConic{on, ConicId{0}});
  const std::size_t held = t.constraints.size() - 1;
  const auto map = break_curve(t, path_curve::Conic{ConicId{0}});
  ASSERT_TRUE(map);
  const PointId on_now{on.index - 1};  // the old apex, used by nothing, went
  EXPECT_EQ(t.conics[0].end, on_now);
  EXPECT_EQ(t.conics[1].start, on_now);
  EXPECT_EQ((*map)[held], std::nullopt);
  EXPECT_FALSE(std::any_of(t.constraints.begin(), t.constraints.end(),
                           [](const Constraint& k) { return std::holds_alternative<PointOnConic>(k); }));
}

}  // namespace
}  // namespace vx::sketch
