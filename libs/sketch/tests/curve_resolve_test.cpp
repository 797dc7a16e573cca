/*
 * Tests how sketch entities, which refer to points by id, are resolved into plain geometry, and
 * how curves are found from their points. Resolving yields nothing for missing or collapsed
 * curves, except for an ellipse, which is kept with a tiny radius. The later tests list a sketch's
 * curves and their points, then look up which curves end at a point and in what direction they
 * leave it. Constraints matter here too, since they decide which point is an arc's end.
 */
#include "sketch/geometry/curve_resolve.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "sketch/model/model.hpp"

namespace vx::sketch {
namespace {

constexpr double kPi = std::numbers::pi;

TEST(CurveResolve, ArcSpansAndDegenerateCurves) {
  Sketch s = empty_sketch();
  const PointId c = add_point(s, 1, 1);
  // The end is brought to within one turn above the start. Equal angles become a full turn, 6.0 to
  // 0.5 ends at about 6.783, and 5 pi drops two turns to pi. The start is never changed, even when
  // negative.
  const struct {
    double start, end, resolved_end;
  } arcs[] = {{1.0, 1.0, 1.0 + 2 * kPi}, {6.0, 0.5, 6.0 + (0.5 - 6.0 + 2 * kPi)}, {0.0, 5 * kPi, kPi},
              {-1.0, 0.5, 0.5}};
  for (const auto& a : arcs) {
    s.arcs.push_back(Arc{c, 2.0, a.start, a.end, false});
    const auto g = curve_geometry(s, path_curve::Arc{ArcId{s.arcs.size() - 1}});
    ASSERT_TRUE(g);
    const auto& arc = std::get<ArcCurve>(*g);
    EXPECT_EQ(arc.start, a.start);
    EXPECT_NEAR(arc.end, a.resolved_end, 1e-12) << a.start << " " << a.end;
  }
  add_circle(s, c, 3.0);
  const auto circle = curve_geometry(s, path_curve::Circle{CircleId{0}});
  ASSERT_TRUE(circle);
  EXPECT_EQ(std::get<ArcCurve>(*circle).end, 6.283185307179586);
  EXPECT_TRUE(is_periodic(*circle));

  // The two points are about 1e-13 apart, too close to give the line a direction, so it does not
  // resolve.
  add_line(s, c, add_point(s, 1, 1 + 1e-13));
  EXPECT_FALSE(curve_geometry(s, path_curve::Line{LineId{2}}));
  EXPECT_FALSE(curve_geometry(s, path_curve::Line{LineId{9}}));
  EXPECT_FALSE(curve_geometry(s, path_curve::Spline{SplineId{0}}));
  add_spline(s, {c});
  EXPECT_FALSE(curve_geometry(s, path_curve::Spline{SplineId{0}}));  // one point: no curve

  s.ellipses.push_back(Ellipse{c, c, -1.5, false, std::nullopt});
  const auto e = curve_geometry(s, path_curve::Ellipse{EllipseId{0}});
  ASSERT_TRUE(e);
  const auto& ell = std::get<EllipseCurve>(*e);
  // Centre and axis point coincide, so the radius is raised to the machine epsilon and never
  // reaches zero as a divisor. The axis itself stays the zero vector, and the second radius loses
  // its sign.
  EXPECT_EQ(ell.major_radius, 2.220446049250313e-16);
  EXPECT_EQ(ell.major_axis, (DVec2{0, 0}));
  EXPECT_EQ(ell.minor_radius, 1.5);
  EXPECT_EQ(ell.end, 2 * kPi);
}

TEST(CurveResolve, CurvesAndOwnPoints) {
  Sketch s = empty_sketch();
  const PointId a = add_point(s, 0, 0), b = add_point(s, 4, 0), m = add_point(s, 2, 3);
  add_line(s, a, b);
  add_circle(s, a, 1);
  const SplineId sp = add_spline(s, {a, m, b});
  const PointId h = add_point(s, 1, 2);
  // Only the second handle is set. It is expected after the points the spline passes through, and
  // the unset first handle adds no entry.
  s.splines[sp.index].handles.second = h;
  s.conics.push_back(Conic{a, b, m, 0.5, true});
  s.ellipses.push_back(Ellipse{a, b, 1.0, false, std::pair{m, h}});
  const auto curves = sketch_curves(s);
  // The curves come grouped by kind, not in the order they were added: the ellipse precedes the
  // conic although it was added later. The two axis lines are left out.
  const std::vector<PathCurve> expected{path_curve::Line{LineId{2}}, path_curve::Circle{CircleId{0}},
                                        path_curve::Spline{sp}, path_curve::Ellipse{EllipseId{0}},
                                        path_curve::Conic{ConicId{0}}};
  EXPECT_EQ(curves, expected);
  EXPECT_EQ(curve_own_points(s, path_curve::Spline{sp}), (std::vector<PointId>{a, m, b, h}));
  EXPECT_EQ(curve_own_points(s, path_curve::Ellipse{EllipseId{0}}), (std::vector<PointId>{a, b, m, h}));
  EXPECT_EQ(curve_own_points(s, path_curve::Conic{ConicId{0}}), (std::vector<PointId>{a, b, m}));
  const auto spline = curve_geometry(s, path_curve::Spline{sp});
  ASSERT_TRUE(spline);
  const DVec2 end = curve_point(*spline, curve_param_range(*spline).second);
  EXPECT_NEAR(end.x, 4.0, 1e-12);
}

TEST(CurveResolve, EndsAndDirections) {
  Sketch s = empty_sketch();
  const PointId p = add_point(s, 2, 0), q = add_point(s, 5, 0), r = add_point(s, 5, 4);
  add_line(s, p, q);  // line 2 ends at q
  add_spline(s, {q, r, add_point(s, 8, 1)});
  auto ends = curve_ends_at_point(s, q);
  ASSERT_EQ(ends.size(), 2u);
  // The flag is true when the point is the curve's end and false when it is its start.
  EXPECT_EQ(ends[0], (CurveEnd{path_curve::Line{LineId{2}}, true}));
  EXPECT_EQ(ends[1], (CurveEnd{path_curve::Spline{SplineId{0}}, false}));
  auto d = curve_end_direction(s, q);
  ASSERT_TRUE(d);
  // Two curves end at this point; the direction is taken from the first one listed, the line.
  EXPECT_EQ(d->curve, PathCurve{path_curve::Line{LineId{2}}});
  EXPECT_EQ(d->direction, (DVec2{1, 0}));
  EXPECT_EQ(d->curvature, 0.0);
  d = curve_end_direction(s, p);
  ASSERT_TRUE(d);
  // The direction points out of the curve, so at the line's start it is the reverse of the line's
  // own.
  EXPECT_EQ(d->direction, (DVec2{-1, 0}));

  // Arc of radius 2 from 0 to pi/2 around (10, 10): +1/r at its end, -1/r at its start.
  const PointId c = add_point(s, 10, 10);
  auto [arc, start, finish] = add_arc(s, c, 2.0, 0.0, kPi / 2);
  d = curve_end_direction(s, finish);
  ASSERT_TRUE(d);
  EXPECT_NEAR(d->direction.x, -1.0, 1e-12);
  EXPECT_NEAR(d->curvature, 0.5, 1e-12);
  d = curve_end_direction(s, start);
  ASSERT_TRUE(d);
  EXPECT_NEAR(d->direction.y, -1.0, 1e-12);
  // Leaving through the start means travelling the arc clockwise, which flips the sign of the
  // curvature but not its size of 1 / 2.
  EXPECT_NEAR(d->curvature, -0.5, 1e-12);
  // A later ArcEndpoint for the same end decides.
  const PointId other = add_point(s, 0, 50);
  s.constraints.push_back(kind::ArcEndpoint{other, arc, ArcEnd::End});
  // The original end point still exists at the same place, but the later constraint has replaced
  // it, so no curve ends there any more.
  EXPECT_TRUE(curve_ends_at_point(s, finish).empty());
  EXPECT_EQ(curve_ends_at_point(s, other).size(), 1u);

  // A closed spline is never listed; nor are circles or the axes.
  s.splines[0].closed = true;
  ends = curve_ends_at_point(s, q);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_TRUE(curve_ends_at_point(s, s.origin).empty());
  EXPECT_FALSE(curve_end_direction(s, add_point(s, 99, 99)));
}

}  // namespace
}  // namespace vx::sketch
