/*
 * Checks the spline that joins two free curve ends, in a tangent grade and a curvature grade. Each
 * test builds a small sketch, blends between two of its points, and then inspects the new spline's
 * points, its degree and the constraints appended for its start and end. Expected positions follow
 * from the gap between the ends: thirds of it for the tangent grade, fifths for the curvature
 * grade. Refused picks must leave the sketch unchanged.
 */
#include "sketch/tools/blend.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "sketch/model/model.hpp"

namespace vx::sketch {
namespace {

using namespace kind;

void expect_at(const Sketch& s, PointId p, DVec2 at) {
  EXPECT_NEAR(s.points[p.index].pos.x, at.x, 1e-12) << "point " << p.index;
  EXPECT_NEAR(s.points[p.index].pos.y, at.y, 1e-12) << "point " << p.index;
}

// Two lines whose free ends face each other: P = (0, 0) leaving along +x, Q = (10, 0) along -x.
struct FacingLines {
  Sketch s = empty_sketch();
  PointId p, q;
  LineId a, b;
  FacingLines() {
    p = add_point(s, 0, 0);
    // Both lines run from their far point to the free end, so the blend carries on in the line's
    // own direction at either end.
    a = add_line(s, add_point(s, -5, 0), p);
    q = add_point(s, 10, 0);
    b = add_line(s, add_point(s, 15, 0), q);
  }
};

TEST(BlendCurveEnds, TangentGradeBetweenLines) {
  FacingLines f;
  const auto spline = blend_curve_ends(f.s, f.p, f.q, false);
  ASSERT_TRUE(spline);
  const Spline& sp = f.s.splines[spline->index];
  ASSERT_EQ(sp.points.size(), 4u);
  EXPECT_EQ(sp.points.front(), f.p);
  EXPECT_EQ(sp.points.back(), f.q);
  // The gap is 10, so the inner points sit a third of it along each tangent, at 10 / 3 from P and
  // 10 / 3 from Q.
  expect_at(f.s, sp.points[1], {10.0 / 3, 0});
  expect_at(f.s, sp.points[2], {20.0 / 3, 0});
  EXPECT_EQ(sp.degree, 3u);
  EXPECT_FALSE(sp.control);
  EXPECT_FALSE(sp.closed);
  EXPECT_EQ(f.s.constraints, (std::vector<Constraint>{SplineTangent{*spline, ArcEnd::Start, f.a},
                                                      SplineTangent{*spline, ArcEnd::End, f.b}}));
}

TEST(BlendCurveEnds, CurvatureGradeBetweenLines) {
  FacingLines f;
  const std::size_t first_new = f.s.points.size();
  const auto spline = blend_curve_ends(f.s, f.p, f.q, true);
  ASSERT_TRUE(spline);
  const Spline& sp = f.s.splines[spline->index];
  ASSERT_EQ(sp.points.size(), 6u);
  // The step is 0.2 * 10 = 2 from each end. Straight lines have no curvature, so all four points
  // stay on the x axis.
  const DVec2 expected[4] = {{2, 0}, {4, 0}, {6, 0}, {8, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(sp.points[i + 1].index, first_new + i) << "the four inner points are new and consecutive";
    expect_at(f.s, sp.points[i + 1], expected[i]);
    EXPECT_FALSE(f.s.points[sp.points[i + 1].index].fixed);
  }
  EXPECT_EQ(sp.degree, 5u);
  EXPECT_TRUE(sp.control);
  EXPECT_EQ(f.s.constraints,
            (std::vector<Constraint>{SplineJoin{*spline, ArcEnd::Start, path_curve::Line(f.a), true},
                                     SplineJoin{*spline, ArcEnd::End, path_curve::Line(f.b), true}}));
}

TEST(BlendCurveEnds, ArcEndsBendTowardTheCentre) {
  for (bool at_start : {false, true}) {
    // An arc of radius 2 about (50, 52); the blend leaves from one of its ends towards a line end.
    Sketch s = empty_sketch();
    const PointId c = add_point(s, 50, 52);
    // The blend leaves from the arc's start at (50, 50), or from its end at (48, 52). Both ends
    // are tried because the outward tangent runs against the arc's direction at its start and with
    // it at its end.
    auto [arc, first, last] = at_start ? add_arc(s, c, 2, -std::numbers::pi / 2, 0)
                                       : add_arc(s, c, 2, std::numbers::pi / 2, std::numbers::pi);
    const PointId from = at_start ? first : last;
    const PointId q = add_point(s, 60, 40);
    add_line(s, add_point(s, 70, 40), q);
    const DVec2 p = s.points[from.index].pos;
    const double d = std::hypot(60 - p.x, 40 - p.y), step = 0.2 * d;

    // The tangent grade works on a copy, so the curvature grade below starts from the same sketch.
    Sketch tangent = s;
    const auto t = blend_curve_ends(tangent, from, q, false);
    ASSERT_TRUE(t);
    // The constraint for the spline's start is added just before the one for its end, hence the
    // last but one.
    EXPECT_EQ(tangent.constraints[tangent.constraints.size() - 2],
              (Constraint{SplineTangentRound{*t, ArcEnd::Start, round_ref::Arc(arc)}}));

    const auto g2 = blend_curve_ends(s, from, q, true);
    ASSERT_TRUE(g2);
    EXPECT_EQ(s.constraints[s.constraints.size() - 2],
              (Constraint{SplineJoin{*g2, ArcEnd::Start, path_curve::Arc(arc), true}}));
    // P2 sits 1.25 s^2 / r off the tangent line, on the side of the arc's centre.
    const Spline& sp = s.splines[g2->index];
    const DVec2 p1 = s.points[sp.points[1].index].pos, p2 = s.points[sp.points[2].index].pos;
    // The first inner point lies one step along the tangent, so dividing by the step gives a unit
    // direction.
    const DVec2 dir{(p1.x - p.x) / step, (p1.y - p.y) / step};
    const DVec2 off{p2.x - (p.x + 2 * step * dir.x), p2.y - (p.y + 2 * step * dir.y)};
    // From (50, 50) the gap is sqrt(200), so the squared step is 0.04 * 200 = 8 and the offset
    // 1.25 * 8 / 2 = 5.
    EXPECT_NEAR(std::hypot(off.x, off.y), 1.25 * step * step / 2, 1e-9) << at_start;
    const DVec2 to_centre{50 - p.x, 52 - p.y};
    // The length alone would also accept a bend away from the arc; a positive dot product puts the
    // offset on the centre's side.
    EXPECT_GT(off.x * to_centre.x + off.y * to_centre.y, 0) << at_start;
  }
}

TEST(BlendCurveEnds, PrefersTheLineAndRefusesBadPicks) {
  FacingLines f;
  const SplineId other = add_spline(f.s, {f.p, add_point(f.s, 0, 5), add_point(f.s, 3, 8)});
  (void)other;
  const auto spline = blend_curve_ends(f.s, f.p, f.q, false);
  ASSERT_TRUE(spline);
  // P now ends both a line and a spline, and the line is the one the blend becomes tangent to.
  EXPECT_EQ(f.s.constraints[0], (Constraint{SplineTangent{*spline, ArcEnd::Start, f.a}}));

  FacingLines g;
  // A separate point at Q's position, with a line of its own, so the only thing wrong with that
  // pick is the zero gap. The other picks use one point twice or a point that ends no curve.
  const PointId twin = add_point(g.s, 10, 0);
  add_line(g.s, twin, add_point(g.s, 10, 7));
  const PointId lonely = add_point(g.s, 3, 3);
  const Sketch before = g.s;
  for (auto [x, y] : {std::pair{g.p, g.p}, {g.q, twin}, {g.p, lonely}, {lonely, g.q}})
    EXPECT_FALSE(blend_curve_ends(g.s, x, y, false));
  EXPECT_EQ(g.s, before);
}

}  // namespace
}  // namespace vx::sketch
