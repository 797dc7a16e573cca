/*
 * Tests rounding between two picked curves of any mix of line, circle and spline, which need not
 * share a point. A curve is named by kind and index, and the point picked on it helps choose among
 * several possible arcs. The tests then check the arc's centre, which ends were moved or added,
 * and which tangency constraints were written. Failed calls must leave the sketch as it was.
 */
#include "sketch/edit/curve_fillet.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "sketch/model/model.hpp"
#include "sketch/model/splines.hpp"
#include "sketch/tests/tool_fixtures.hpp"

namespace vx::sketch {
namespace {

using namespace kind;
using testing::at;
using testing::holds;
using testing::segment;
constexpr double kPi = std::numbers::pi;

constexpr FilletCurve line(std::uint64_t i) { return {FilletKind::Line, i}; }

TEST(CurveFillet, TwoLinesWithFreeEnds) {
  Sketch s = empty_sketch();
  // The segments stop short of each other; only their extensions meet, at (0, 0). The fillet must
  // therefore work on the carrying lines and move the ends.
  const LineId h = segment(s, 0.5, 0, 10, 0), v = segment(s, 0, 0.5, 0, 10);
  const PointId ha = s.lines[h.index].a, va = s.lines[v.index].a;
  const auto arc = fillet_curves(s, line(h.index), line(v.index), {5, 0.1}, {0.1, 5}, 2);
  ASSERT_TRUE(arc);
  const Arc& a = s.arcs[arc->index];
  const DVec2 c = at(s, a.center);
  EXPECT_NEAR(c.x, 2, 1e-12);
  EXPECT_NEAR(c.y, 2, 1e-12);
  // Arcs run counter-clockwise. Angle pi is the tangent point (0, 2) on the vertical line and 1.5
  // pi is (2, 0) on the horizontal one, so the curve passed second holds the arc's start.
  EXPECT_NEAR(a.start, kPi, 1e-12);
  EXPECT_NEAR(a.end, 1.5 * kPi, 1e-12);
  // The free ends moved to the tangent points; the second line's end is the arc's start.
  EXPECT_NEAR(at(s, ha).x, 2, 1e-12);
  EXPECT_NEAR(at(s, va).y, 2, 1e-12);
  EXPECT_TRUE(holds(s, ArcEndpoint{va, *arc, ArcEnd::Start}));
  EXPECT_TRUE(holds(s, ArcTangent{*arc, ArcEnd::Start, v}));
  EXPECT_TRUE(holds(s, ArcEndpoint{ha, *arc, ArcEnd::End}));
  EXPECT_EQ(s.constraints.back(), (Constraint{ArcRadius{*arc, 2}}));
}

TEST(CurveFillet, SharedCornerGetsNewTangentPoints) {
  Sketch s = empty_sketch();
  const PointId corner = add_point(s, 0, 0);
  const LineId h = add_line(s, corner, add_point(s, 10, 0)), v = add_line(s, corner, add_point(s, 0, 10));
  const auto arc = fillet_curves(s, line(h.index), line(v.index), {5, 0.1}, {0.1, 5}, 2);
  ASSERT_TRUE(arc);
  // One point cannot move to two tangent points, so a corner used by both lines stays put and the
  // arc's own ends are tied to the lines instead.
  EXPECT_EQ(at(s, corner), (DVec2{0, 0}));
  const PointId start = PointId{s.points.size() - 2}, end = PointId{s.points.size() - 1};
  // Either order is accepted, since which line gets the arc's start is not the point here.
  EXPECT_TRUE(holds(s, PointOnLine{start, v}) || holds(s, PointOnLine{start, h}));
  EXPECT_TRUE(holds(s, PointOnLine{end, h}) || holds(s, PointOnLine{end, v}));
}

TEST(CurveFillet, RefusalsLeaveTheSketch) {
  Sketch s = empty_sketch();
  const LineId a = segment(s, 0, 0, 10, 0), b = segment(s, 0, 10, 10, 10);
  const CircleId c = add_circle(s, add_point(s, 20, 20), 1);
  const Sketch before = s;
  // The lines are 10 apart. Radius 5 makes their offsets coincide at y = 5 and radius 2 puts them
  // at y = 2 and y = 8, so neither gives a single crossing. The rest are bad input: one curve
  // twice, a zero radius and a spline index that does not exist.
  const struct {
    FilletCurve first, second;
    double r;
    FilletCurvesError error;
  } cases[] = {
      {line(a.index), line(b.index), 5, FilletCurvesError::NoSolution},  // parallel offsets never cross
      {line(a.index), line(b.index), 2, FilletCurvesError::NoSolution},
      {line(a.index), line(a.index), 2, FilletCurvesError::InvalidInput},
      {line(a.index), {FilletKind::Circle, c.index}, 0, FilletCurvesError::InvalidInput},
      {line(a.index), {FilletKind::Spline, 4}, 1, FilletCurvesError::InvalidInput},
  };
  for (const auto& k : cases) {
    const auto got = fillet_curves(s, k.first, k.second, {5, 0}, {5, 10}, k.r);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), k.error);
    EXPECT_EQ(s, before);
  }
}

TEST(CurveFillet, LineAndCircleFeetAndOffCurvePenalty) {
  // Circle of radius 5 at the origin and the line y = 7: an arc of radius 2 outside the circle.
  Sketch s = empty_sketch();
  const CircleId c = add_circle(s, add_point(s, 0, 0), 5);
  const LineId l = segment(s, -10, 7, 10, 7);
  const auto arc = fillet_curves(s, {FilletKind::Circle, c.index}, line(l.index), {3, 4}, {3, 7}, 2);
  ASSERT_TRUE(arc);
  const DVec2 m = at(s, s.arcs[arc->index].center);
  // The centre is 2 below the line, at y = 5, and 5 + 2 = 7 from the origin, so x is plus or minus
  // the root of 24, about 4.9. The picks at x = 3 select the positive one.
  EXPECT_NEAR(m.y, 5, 1e-9);
  EXPECT_NEAR(std::hypot(m.x, m.y), 7, 1e-9);
  EXPECT_GT(m.x, 0);
  const auto tangent = std::find_if(s.constraints.begin(), s.constraints.end(), [](const Constraint& k) {
    return std::holds_alternative<TangentAt>(k);
  });
  ASSERT_NE(tangent, s.constraints.end());
  const TangentAt t = std::get<TangentAt>(*tangent);
  EXPECT_EQ(t.r2, (Round{round_ref::Circle{c}}));
  EXPECT_TRUE(holds(s, PointOnCircle{t.p, c}));
  EXPECT_NEAR(std::hypot(at(s, t.p).x, at(s, t.p).y), 5, 1e-9);
  // Penalties on a line's extension and beyond an arc.
  const auto [quarter, ps, pe] = add_arc(s, add_point(s, 50, 0), 1, 0, kPi / 2);
  EXPECT_EQ(fillet::off_curve_penalty(s, line(l.index), {20, 7}), 0.2);
  EXPECT_EQ(fillet::off_curve_penalty(s, line(l.index), {0, 7}), 0.0);  // its free end moved to the tangent point
  // The point (49, 0) is on the full circle but at angle pi, outside the quarter. The next point
  // is at 45 degrees and only about 0.71 from the centre, yet costs nothing: the angle counts, not
  // the radius.
  EXPECT_EQ(fillet::off_curve_penalty(s, {FilletKind::Arc, quarter.index}, {49, 0}), 1.0);
  EXPECT_EQ(fillet::off_curve_penalty(s, {FilletKind::Arc, quarter.index}, {50.5, 0.5}), 0.0);
}

TEST(CurveFillet, SplineAndLineOnTheSampledPath) {
  Sketch s = empty_sketch();
  std::vector<PointId> pts;
  for (int i = 0; i <= 4; ++i) pts.push_back(add_point(s, 2.5 * i, 0.3 * std::sin(i)));
  const SplineId sp = add_spline(s, pts);
  // The line starts at y = 2, but an arc of radius 1 resting on this nearly flat spline touches x
  // = 5 lower down, so the solution lies on the line's extension.
  const LineId l = segment(s, 5, 2, 5, 10);
  const auto arc = fillet_curves(s, {FilletKind::Spline, sp.index}, line(l.index), {4, 0}, {5, 3}, 1);
  ASSERT_TRUE(arc);
  const DVec2 m = at(s, s.arcs[arc->index].center);
  // Within tolerance of distance 1 from the spline's polyline and from the line.
  const std::vector<DVec2> poly = spline_curve(s, sp, 32);
  double nearest = 1e9;
  for (std::size_t i = 0; i + 1 < poly.size(); ++i) {
    const DVec2 a = poly[i], d{poly[i + 1].x - a.x, poly[i + 1].y - a.y};
    // The centre is projected onto the piece and the parameter clamped to 0..1, so the distance is
    // to the piece itself and not to its endless line.
    const double t = std::clamp(((m.x - a.x) * d.x + (m.y - a.y) * d.y) / (d.x * d.x + d.y * d.y), 0.0, 1.0);
    nearest = std::min(nearest, std::hypot(a.x + t * d.x - m.x, a.y + t * d.y - m.y));
  }
  // The spline is followed as a sampled path, so this tolerance is much looser than the one for
  // the straight line below.
  EXPECT_NEAR(nearest, 1, 1e-5);
  // The arc may end up on either side of the line, so only the distance is checked.
  EXPECT_NEAR(std::abs(m.x - 5), 1, 1e-9);
  EXPECT_TRUE(std::any_of(s.constraints.begin(), s.constraints.end(),
                          [&](const Constraint& c) { return std::holds_alternative<TangentSplineAt>(c); }));
}

}  // namespace
}  // namespace vx::sketch
