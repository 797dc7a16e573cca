#include "sketch/geometry/cut_points.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "sketch/geometry/curve_resolve.hpp"
#include "sketch/model/model.hpp"

namespace vx::sketch {
namespace {

constexpr double kPi = std::numbers::pi;

// An interpolated spline through (0, 0), (5, 2), (10, 0), about 10 long.
struct SplineSketch {
  Sketch s = empty_sketch();
  SplineId sp;
  SplineSketch() { sp = add_spline(s, {add_point(s, 0, 0), add_point(s, 5, 2), add_point(s, 10, 0)}); }
  PathCurve curve() const { return path_curve::Spline{sp}; }
  CurveGeometry geometry() const { return *curve_geometry(s, curve()); }
  std::vector<TrimCut> cuts() const { return curve_cut_points(s, curve(), geometry()); }
  DVec2 at(double x) const {  // the spline point above x
    const CurveGeometry g = geometry();
    return curve_point(g, closest_curve_param(g, x, 1.5));
  }
};

TEST(CutPoints, CrossingsAndEndPoints) {
  SplineSketch f;
  add_line(f.s, add_point(f.s, 3, -5), add_point(f.s, 3, 5));  // line 2 crosses
  auto cuts = f.cuts();
  ASSERT_EQ(cuts.size(), 1u);
  EXPECT_EQ(cuts[0].kind, CutKind::Line);
  EXPECT_EQ(cuts[0].index, 2u);

  // A line ending on the spline: its end point and its crossing count once.
  const DVec2 q = f.at(7);
  const PointId end = add_point(f.s, q.x, q.y);
  add_line(f.s, add_point(f.s, 7, -5), end);
  cuts = f.cuts();
  ASSERT_EQ(cuts.size(), 2u);
  EXPECT_TRUE((cuts[1] == TrimCut{cuts[1].param, CutKind::Point, end.index}) ||
              (cuts[1] == TrimCut{cuts[1].param, CutKind::Line, 3}));
  EXPECT_LT(cuts[0].param, cuts[1].param);

  // A free point on the curve and the spline's own points never cut; the axes never cut.
  const DVec2 r = f.at(5.5);
  add_point(f.s, r.x, r.y);
  EXPECT_EQ(f.cuts().size(), 2u);
}

TEST(CutPoints, OnCurveToleranceAndTies) {
  const struct {
    double offset;
    bool tied;
    std::size_t cuts;
  } cases[] = {{2e-7, false, 1}, {2e-5, false, 0}, {2e-5, true, 1}};
  for (const auto& c : cases) {
    SplineSketch f;
    const DVec2 q = f.at(4);
    const PointId p = add_point(f.s, q.x, q.y + c.offset);
    add_line(f.s, p, add_point(f.s, 4, 10));
    if (c.tied) f.s.constraints.push_back(kind::PointOnSpline{p, f.sp});
    const auto cuts = f.cuts();
    EXPECT_EQ(cuts.size(), c.cuts) << c.offset << " " << c.tied;
    for (const TrimCut& t : cuts) EXPECT_EQ(t.kind, CutKind::Point);
  }
}

TEST(CutPoints, OpenEndsAndMerging) {
  SplineSketch f;
  add_line(f.s, add_point(f.s, 0, -1), add_point(f.s, 0, 1));  // through the spline's start
  EXPECT_TRUE(f.cuts().empty());
  // Two lines crossing at nearly the same place count once; the smaller parameter stays.
  SplineSketch g;
  add_line(g.s, add_point(g.s, 3, -5), add_point(g.s, 3, 5));
  add_line(g.s, add_point(g.s, 3 + 1e-9, -5), add_point(g.s, 3 + 1e-9, 5));
  const auto cuts = g.cuts();
  ASSERT_EQ(cuts.size(), 1u);
  EXPECT_EQ(cuts[0].index, 2u);
}

TEST(CutPoints, EllipsesWrapAndBrokenPieces) {
  Sketch s = empty_sketch();
  const PointId c = add_point(s, 0, 0), m = add_point(s, 2, 0);
  s.ellipses.push_back(Ellipse{c, m, 1.0, false, std::nullopt});
  const PathCurve e0 = path_curve::Ellipse{EllipseId{0}};
  // A line crossing at angle 0, the seam: one cut.
  add_line(s, add_point(s, 1, 0), add_point(s, 3, 0));
  auto cuts = curve_cut_points(s, e0, *curve_geometry(s, e0));
  ASSERT_EQ(cuts.size(), 1u);
  EXPECT_NEAR(std::cos(cuts[0].param), 1.0, 1e-9);

  // A piece of the same ellipse (same centre, major point and minor) does not cut, but its ends,
  // lying on the whole ellipse, do.
  const PointId a = add_point(s, 0, 1), b = add_point(s, 0, -1);
  s.ellipses.push_back(Ellipse{c, m, 1.0, false, std::pair{a, b}});
  cuts = curve_cut_points(s, e0, *curve_geometry(s, e0));
  ASSERT_EQ(cuts.size(), 3u);
  EXPECT_EQ(cuts[0].kind, CutKind::Line);
  EXPECT_EQ(cuts[1], (TrimCut{cuts[1].param, CutKind::Point, a.index}));
  EXPECT_EQ(cuts[2], (TrimCut{cuts[2].param, CutKind::Point, b.index}));  // at 3 pi / 2
  EXPECT_NEAR(cuts[2].param, 3 * kPi / 2, 1e-9);
  // A separate ellipse on the same centre and major point with another minor length is no piece:
  // here the same curve through minor -1, cutting it all along.
  s.ellipses.push_back(Ellipse{c, m, -1.0, true, std::nullopt});
  cuts = curve_cut_points(s, e0, *curve_geometry(s, e0));
  std::size_t by_ellipse = 0;
  for (const TrimCut& t : cuts) by_ellipse += t.kind == CutKind::Ellipse;
  EXPECT_GT(by_ellipse, 10u);
  for (std::size_t i = 1; i < cuts.size(); ++i) EXPECT_LT(cuts[i - 1].param, cuts[i].param);
  EXPECT_TRUE(curve_cut_points(s, path_curve::Ellipse{EllipseId{7}}, *curve_geometry(s, e0)).empty());
}

TEST(CutPoints, SplineCutsAndCutPoints) {
  SplineSketch f;
  const CurveGeometry line = LineCurve{{3, -5}, {0, 10}};
  const auto cuts = spline_cuts(f.s, line);
  ASSERT_EQ(cuts.size(), 1u);
  EXPECT_EQ(cuts[0].kind, CutKind::Spline);
  EXPECT_EQ(cuts[0].index, f.sp.index);

  // Point cut: always a new point, coincident with the cutting point.
  const std::size_t n = f.s.points.size();
  PointId p = make_cut_point(f.s, line, 0.5, CutKind::Point, 3);
  EXPECT_EQ(p.index, n);
  EXPECT_EQ(f.s.constraints.back(), (Constraint{kind::Coincident{p, PointId{3}}}));
  // Line cut at an existing end point of that line: reused, no constraint added.
  const PointId a = add_point(f.s, 3, -5), b = add_point(f.s, 3, 5);
  const LineId l = add_line(f.s, a, b);
  const std::size_t count = f.s.constraints.size();
  EXPECT_EQ(make_cut_point(f.s, line, 0.0, CutKind::Line, l.index), a);
  EXPECT_EQ(f.s.constraints.size(), count);
  p = make_cut_point(f.s, line, 0.25, CutKind::Line, l.index);
  EXPECT_EQ(f.s.points[p.index].pos, (DVec2{3, -2.5}));
  EXPECT_EQ(f.s.constraints.back(), (Constraint{kind::PointOnLine{p, l}}));
  // Arc: a point tied to an end is not constrained again.
  const auto [arc, s0, s1] = add_arc(f.s, add_point(f.s, 20, 0), 1.0, 0.0, kPi);
  const std::size_t before = f.s.constraints.size();
  constrain_point_to_curve(f.s, s1, CutKind::Arc, arc.index);
  EXPECT_EQ(f.s.constraints.size(), before);
  constrain_point_to_curve(f.s, a, CutKind::Arc, arc.index);
  EXPECT_EQ(f.s.constraints.size(), before + 1);
}

TEST(CutPoints, CurveEndPointsAreSortedAndUnique) {
  Sketch s = empty_sketch();
  const PointId a = add_point(s, 0, 0), b = add_point(s, 1, 0), c = add_point(s, 2, 2);
  add_line(s, b, a);
  add_line(s, a, c);
  const SplineId sp = add_spline(s, {c, add_point(s, 5, 5), b});
  EXPECT_EQ(curve_end_points(s), (std::vector<PointId>{a, b, c}));
  s.splines[sp.index].closed = true;
  EXPECT_EQ(curve_end_points(s), (std::vector<PointId>{a, b, c}));

  // An arc's ends are the points its last ArcEndpoint of each end binds; an arc with none gives nothing.
  Sketch t = empty_sketch();
  const auto [arc, start, end] = add_arc(t, add_point(t, 20, 0), 1.0, 0.0, kPi);
  const PointId stale = add_point(t, 40, 0);
  t.constraints.insert(t.constraints.begin(), kind::ArcEndpoint{stale, arc, ArcEnd::Start});
  t.arcs.push_back(Arc{add_point(t, 60, 0), 1.0, 0.0, 1.0, false});
  EXPECT_EQ(curve_end_points(t), (std::vector<PointId>{start, end}));
}

}  // namespace
}  // namespace vx::sketch
