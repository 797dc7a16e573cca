/*
 * Checks how a spline is cut into open pieces and how its constraints move to them. The tests
 * build a small sketch, resolve its spline to curve geometry, read the parameter range and pass
 * intervals of it to build_spline_piece or carry_spline_constraints. The first returns a piece and
 * adds the points it needs to the sketch, while the caller supplies the end points. The second
 * rewrites constraints in the sketch and returns the indices of those that found no piece. Handles
 * and the closed flag are set before the geometry is taken, so that the cut curve includes them.
 */
#include "sketch/geometry/spline_pieces.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "sketch/geometry/curve_resolve.hpp"
#include "sketch/model/model.hpp"

namespace vx::sketch {
namespace {

// One spline over the sine curve, its points two units apart in x: a count of 5 gives x = 0, 2, 4,
// 6, 8. With control set, the same points form a control polygon instead of being interpolated.
struct Fixture {
  Sketch s = empty_sketch();
  SplineId sp;
  std::vector<PointId> pts;
  explicit Fixture(std::size_t count, bool control = false) {
    for (std::size_t i = 0; i < count; ++i) {
      const double x = 2.0 * static_cast<double>(i);
      pts.push_back(add_point(s, x, std::sin(x)));
    }
    sp = add_spline(s, pts);
    s.splines[sp.index].control = control;
  }
  // Resolved from the sketch's present state at each call. The optional is dereferenced unchecked,
  // so the spline must be resolvable.
  CurveGeometry geometry() const { return *curve_geometry(s, path_curve::Spline{sp}); }
};

TEST(SplinePieces, ControlSplinesAreResampled) {
  const struct {
    // Samples expected strictly between the two ends of the piece; 5 source points give 3, so the
    // piece has 5 points in all.
    std::size_t points, interior;
  } cases[] = {{5, 3}, {2, 1}, {20, 10}};
  for (const auto& c : cases) {
    Fixture f(c.points, true);
    const CurveGeometry g = f.geometry();
    const auto [lo, hi] = curve_param_range(g);
    const double mid = (lo + hi) / 2;
    const DVec2 m = curve_point(g, mid);
    const PointId cut = add_point(f.s, m.x, m.y);
    const Spline source = f.s.splines[f.sp.index];
    const std::size_t before = f.s.points.size();
    // The last two arguments ask for a new handle at the start and at the end.
    const Spline a = build_spline_piece(f.s, source, g, lo, mid, f.pts.front(), cut, false, true);
    EXPECT_EQ(a.points.size(), c.interior + 2) << c.points;
    EXPECT_EQ(f.s.points.size(), before + c.interior + 2) << c.points;  // samples and two handles
    EXPECT_FALSE(a.control);
    EXPECT_FALSE(a.closed);
    EXPECT_EQ(a.degree, 3u);
    // The first handle exists although none was asked for at the start: the control source has no
    // handles to hand on.
    ASSERT_TRUE(a.handles.first && a.handles.second);
    // Interior samples lie on the source curve.
    for (std::size_t i = 1; i + 1 < a.points.size(); ++i) {
      const DVec2 p = f.s.points[a.points[i].index].pos;
      const DVec2 q = curve_point(g, closest_curve_param(g, p.x, p.y));
      EXPECT_NEAR(std::hypot(p.x - q.x, p.y - q.y), 0.0, 1e-9);
    }
  }
}

TEST(SplinePieces, InterpolatedPiecesKeepPointsAndHandles) {
  Fixture f(5);
  const PointId h0 = add_point(f.s, -1, -1), h1 = add_point(f.s, 9, 9), hi_handle = add_point(f.s, 4, 3);
  f.s.splines[f.sp.index].handles = {h0, h1};
  f.s.splines[f.sp.index].inner = {{f.pts[1], hi_handle}};
  const CurveGeometry g = f.geometry();
  const auto [lo, hi] = curve_param_range(g);
  // Cut at the parameter of the middle point shifted a little: the middle point stays out of both
  // pieces only when it is within the tolerance of the cut.
  const double t2 = closest_curve_param(g, 4, std::sin(4.0));
  const DVec2 m = curve_point(g, t2);
  const PointId cut = add_point(f.s, m.x, m.y);
  const Spline source = f.s.splines[f.sp.index];
  // The cut lies on the third point but has its own id, so it replaces pts[2] in both pieces. Each
  // outer end passes false and keeps the source's handle; each cut end passes true and gets a new
  // one.
  const Spline a = build_spline_piece(f.s, source, g, lo, t2, f.pts.front(), cut, false, true);
  const Spline b = build_spline_piece(f.s, source, g, t2, hi, cut, f.pts.back(), true, false);
  EXPECT_EQ(a.points, (std::vector<PointId>{f.pts[0], f.pts[1], cut}));
  EXPECT_EQ(b.points, (std::vector<PointId>{cut, f.pts[3], f.pts[4]}));
  EXPECT_EQ(a.handles.first, h0);
  EXPECT_EQ(b.handles.second, h1);
  EXPECT_EQ(a.inner, source.inner);
  EXPECT_TRUE(b.inner.empty());
  // New handles: a third of the way to the neighbour, along the tangent, into the piece.
  ASSERT_TRUE(b.handles.first);
  const DVec2 hb = f.s.points[b.handles.first->index].pos, n = f.s.points[f.pts[3].index].pos;
  const DVec2 tan = curve_tangent(g, t2);
  // From (4, -0.757) to (6, -0.279) is about 2.056, so the handle is about 0.685 from the cut.
  EXPECT_NEAR(std::hypot(hb.x - m.x, hb.y - m.y), std::hypot(n.x - m.x, n.y - m.y) / 3, 1e-12);
  EXPECT_GT((hb.x - m.x) * tan.x + (hb.y - m.y) * tan.y, 0.0);
  ASSERT_TRUE(a.handles.second);
  const DVec2 ha = f.s.points[a.handles.second->index].pos;
  EXPECT_LT((ha.x - m.x) * tan.x + (ha.y - m.y) * tan.y, 0.0);
}

TEST(SplinePieces, ClosedSourceGetsNewHandles) {
  Fixture f(4);
  f.s.splines[f.sp.index].closed = true;
  const CurveGeometry g = f.geometry();
  const auto [lo, hi] = curve_param_range(g);
  const double a = lo + 0.2 * (hi - lo), b = lo + 0.9 * (hi - lo);
  const DVec2 pa = curve_point(g, a), pb = curve_point(g, b);
  const PointId ca = add_point(f.s, pa.x, pa.y), cb = add_point(f.s, pb.x, pb.y);
  const Spline source = f.s.splines[f.sp.index];
  // The interval runs from 0.9 to 1.2 of the span, across the seam, so the end parameter needs a
  // whole span added to stay above the start.
  const Spline piece = build_spline_piece(f.s, source, g, b, a + (hi - lo), cb, ca, true, true);
  EXPECT_FALSE(piece.closed);
  EXPECT_TRUE(piece.handles.first && piece.handles.second);
  // The wrapped range holds the first point (parameter lo, i.e. lo + span here).
  EXPECT_NE(std::find(piece.points.begin(), piece.points.end(), f.pts[0]), piece.points.end());
}

TEST(SplinePieces, ConstraintsFollowTheirPieces) {
  using namespace kind;
  Fixture f(5);
  const CurveGeometry g = f.geometry();
  const auto [lo, hi] = curve_param_range(g);
  const double mid = (lo + hi) / 2;
  const DVec2 early = curve_point(g, lo + 0.1 * (hi - lo)), late = curve_point(g, lo + 0.8 * (hi - lo));
  const DVec2 at_cut = curve_point(g, mid);
  const PointId p1 = add_point(f.s, early.x, early.y), p2 = add_point(f.s, late.x, late.y);
  const PointId p3 = add_point(f.s, at_cut.x, at_cut.y), far = add_point(f.s, 100, 100);
  const LineId l = add_line(f.s, p1, p2);
  const SplineId other{7};
  f.s.splines.push_back(f.s.splines[f.sp.index]);  // the second piece's slot
  const SplineId second{1};
  f.s.constraints = {PointOnSpline{p1, f.sp}, PointOnSpline{p2, f.sp}, PointOnSpline{p3, f.sp},
                     SplineTangent{f.sp, ArcEnd::Start, l}, SplineTangent{f.sp, ArcEnd::End, l},
                     PointOnSpline{p1, other}, Horizontal{l}};
  f.s.driven = {PointOnSpline{p2, f.sp}};
  const std::vector<SplinePiece> pieces{{f.sp, lo, mid}, {second, mid, hi}};
  // The end tangent has no piece to go to, so index 4 is returned. The entry is not erased here:
  // index 5 below still finds the constraint on the other spline.
  auto removed = carry_spline_constraints(f.s, f.sp, g, pieces, EndPieces{f.sp, std::nullopt});
  EXPECT_EQ(removed, (std::vector<std::uint64_t>{4}));
  EXPECT_EQ(f.s.constraints[0], (Constraint{PointOnSpline{p1, f.sp}}));
  EXPECT_EQ(f.s.constraints[1], (Constraint{PointOnSpline{p2, second}}));
  EXPECT_EQ(f.s.constraints[2], (Constraint{PointOnSpline{p3, f.sp}}));  // on the cut: the first piece
  EXPECT_EQ(f.s.constraints[3], (Constraint{SplineTangent{f.sp, ArcEnd::Start, l}}));
  EXPECT_EQ(f.s.constraints[5], (Constraint{PointOnSpline{p1, other}}));
  EXPECT_EQ(f.s.driven, (std::vector<Constraint>{PointOnSpline{p2, second}}));

  // A point beyond every piece and a start tangent of a closed source go.
  f.s.constraints = {PointOnSpline{far, second}, SplineTangentRound{second, ArcEnd::Start, CircleId{0}}};
  // Driven constraints have no returned indices; those without a piece are dropped from the list
  // directly.
  f.s.driven = {PointOnSpline{far, second}};
  removed = carry_spline_constraints(f.s, second, g, {{second, lo, lo + 0.1}}, EndPieces{});
  EXPECT_EQ(removed, (std::vector<std::uint64_t>{0, 1}));
  EXPECT_TRUE(f.s.driven.empty());
}

}  // namespace
}  // namespace vx::sketch
