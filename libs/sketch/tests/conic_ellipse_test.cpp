/*
 * Checks conics given by two ends, an apex and a rho, and ellipses given by a centre, a first-axis
 * point and a second radius, against values worked out by hand. Each fixture builds a sketch with
 * one curve. Tests turn a parameter into a point, then pass that point to the inverse and implicit
 * functions, so a mistake in one shows up as a disagreement between them. The arc segment test
 * links the two families by evaluating pieces of an ellipse with conic_point.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "sketch/geometry/conic.hpp"
#include "sketch/geometry/ellipse.hpp"
#include "sketch/model/model.hpp"

namespace vx::sketch {
namespace {

constexpr double kPi = std::numbers::pi;

struct ConicFixture {
  Sketch s = empty_sketch();
  ConicId k;
  ConicFixture(double rho = 0.5) {
    const PointId a = add_point(s, 0, 0), b = add_point(s, 10, 0), apex = add_point(s, 5, 5);
    s.conics.push_back(Conic{a, b, apex, rho, false});
    k = ConicId{s.conics.size() - 1};
  }
};

TEST(ConicGeometry, WeightFromClampedRho) {
  // The weight is rho / (1 - rho) after rho is clamped to 0.01..0.99. So 0.75 gives 0.75 / 0.25 =
  // 3, while 1.0, which would divide by zero, gives 0.99 / 0.01 = 99.
  const struct {
    double rho, weight;
  } cases[] = {{0.5, 1.0}, {0.0, 0.01 / 0.99}, {-3.0, 0.01 / 0.99}, {1.0, 99.0}, {2.0, 99.0}, {0.75, 3.0}};
  for (const auto& c : cases) {
    ConicFixture f(c.rho);
    EXPECT_NEAR(conic_geometry(f.s, f.k).weight, c.weight, 1e-12) << c.rho;
  }
  // Weight 1 is a parabola: the midpoint lies halfway to the apex.
  const DVec2 mid = conic_point(conic_geometry(ConicFixture().s, ConicId{0}), 0.5);
  // At 0.5 and weight 1 the three control points count 1/4, 1/2 and 1/4, so y = 0.5 * 5 = 2.5.
  EXPECT_NEAR(mid.x, 5.0, 1e-12);
  EXPECT_NEAR(mid.y, 2.5, 1e-12);
}

TEST(ConicGeometry, NearestParameter) {
  ConicFixture f;
  const ConicCurve g = conic_geometry(f.s, f.k);
  EXPECT_NEAR(conic_param(f.s, f.k, 0, 0), 0.0, 1e-9);
  EXPECT_NEAR(conic_param(f.s, f.k, 10, 0), 1.0, 1e-9);
  for (double t : {0.1, 0.37, 0.5, 0.8}) {
    const DVec2 p = conic_point(g, t);
    EXPECT_NEAR(conic_param(g, p.x, p.y), t, 1e-7) << t;
  }
  // The curve is symmetric about x = 5, so its top at parameter 0.5 is nearest to a point straight
  // above.
  const double far = conic_param(g, 5, 50);  // beyond the apex
  EXPECT_NEAR(far, 0.5, 1e-6);
  // A point well off the curve must still give a parameter on the piece between the ends, not on
  // the conic's continuation.
  const double outside = conic_param(g, -20, -3);
  EXPECT_GE(outside, 0.0);
  EXPECT_LE(outside, 1.0);
}

TEST(ConicGeometry, TriangleAndImplicit) {
  ConicFixture f(0.7);
  const ConicCurve g = conic_geometry(f.s, f.k);
  EXPECT_TRUE(inside_conic_triangle(g, 5, 1));
  EXPECT_TRUE(inside_conic_triangle(g, 5, 5));  // the apex itself, closed triangle
  EXPECT_FALSE(inside_conic_triangle(g, 12, 0));  // on p0-p2's line beyond the end
  EXPECT_FALSE(inside_conic_triangle(g, -1, 0));
  for (double t : {0.0, 0.2, 0.5, 0.9, 1.0}) {
    const DVec2 p = conic_point(g, t);
    EXPECT_NEAR(conic_implicit(g, p.x, p.y), 0.0, 1e-12) << t;
  }
  // Being inside the triangle does not mean being on the curve: at x = 5 this conic passes through
  // y = 0.7 * 5 = 3.5, not 1.
  EXPECT_GT(std::abs(conic_implicit(g, 5, 1)), 1e-3);
  // Control points on one line span no area. The implicit value is then NaN, and the triangle
  // contains nothing, not even a point on its own chord.
  const ConicCurve flat{1.0, {0, 0}, {1, 0}, {2, 0}};
  EXPECT_TRUE(std::isnan(conic_implicit(flat, 1, 0)));
  EXPECT_FALSE(inside_conic_triangle(flat, 1, 0));
}

TEST(ConicGeometry, HeadAndTailTraceTheSamePoints) {
  for (double rho : {0.5, 0.2, 0.85}) {
    ConicFixture f(rho);
    const ConicCurve g = conic_geometry(f.s, f.k);
    for (double t : {0.3, 0.5, 0.77}) {
      const ConicPiece h = conic_head(g, t), tl = conic_tail(g, t);
      // The cut point is compared exactly, so head and tail share the same coordinates and leave
      // no gap between them.
      EXPECT_EQ(h.p2, conic_point(g, t));
      EXPECT_EQ(tl.p0, conic_point(g, t));
      // A piece carries a rho while ConicCurve takes a weight, so the clamp-free form of the same
      // conversion is applied here.
      const ConicCurve hg{h.rho / (1 - h.rho), h.p0, h.p1, h.p2};
      const ConicCurve tg{tl.rho / (1 - tl.rho), tl.p0, tl.p1, tl.p2};
      for (double u : {0.0, 0.25, 0.6, 1.0}) {
        // Each piece is the original over its sub-range, possibly reparameterised: compare by
        // distance to the nearest point of the original.
        for (const ConicCurve* piece : {&hg, &tg}) {
          const DVec2 p = conic_point(*piece, u);
          const DVec2 q = conic_point(g, conic_param(g, p.x, p.y));
          EXPECT_NEAR(std::hypot(p.x - q.x, p.y - q.y), 0.0, 1e-7) << rho << " " << t << " " << u;
        }
      }
      const DVec2 hm = conic_point(hg, 1.0), whole = conic_point(g, t);
      EXPECT_NEAR(hm.x, whole.x, 1e-12);
      EXPECT_NEAR(hm.y, whole.y, 1e-12);
    }
  }
}

TEST(ConicGeometry, SetConicMovesAnExclusiveApexAndCopiesAShared) {
  ConicFixture f;
  const std::size_t before = f.s.points.size();
  // Both end positions match the existing points, so only the apex moves, in place, and no point
  // is added. The rho of 1.5 is stored already clamped, not just clamped on evaluation.
  set_conic(f.s, f.k, {0, 0}, {4, 6}, {10, 0}, 1.5, false, false);
  EXPECT_EQ(f.s.points.size(), before);
  EXPECT_EQ(f.s.points[f.s.conics[0].apex.index].pos, (DVec2{4, 6}));
  EXPECT_EQ(f.s.conics[0].rho, 0.99);

  // A second conic shares the apex: the first gets a new apex point, the other keeps its own.
  const PointId c = add_point(f.s, 20, 0);
  f.s.conics.push_back(Conic{f.s.conics[0].end, c, f.s.conics[0].apex, 0.5, true});
  const PointId shared = f.s.conics[0].apex;
  set_conic(f.s, f.k, {1, 1}, {5, 9}, {10, 0}, -1.0, true, false);
  EXPECT_NE(f.s.conics[0].apex, shared);
  EXPECT_EQ(f.s.conics[1].apex, shared);
  EXPECT_EQ(f.s.points[shared.index].pos, (DVec2{4, 6}));
  EXPECT_EQ(f.s.points[f.s.conics[0].apex.index].pos, (DVec2{5, 9}));
  EXPECT_EQ(f.s.points[f.s.conics[0].start.index].pos, (DVec2{1, 1}));
  // The start moved from (0, 0) to (1, 1) and got a new point. It is the last one, so the new apex
  // was added before it.
  EXPECT_EQ(f.s.conics[0].start.index, f.s.points.size() - 1);
  EXPECT_EQ(f.s.conics[0].rho, 0.01);
  EXPECT_TRUE(f.s.conics[1].construction);

  // A fixed apex is shared too.
  ConicFixture g;
  g.s.points[g.s.conics[0].apex.index].fixed = true;
  const PointId fixed_apex = g.s.conics[0].apex;
  // The apex has to go from (5, 5) to (1, 1), which a fixed point may not do, so the conic
  // switches to a new point that is not fixed.
  set_conic(g.s, g.k, {0, 0}, {1, 1}, {10, 0}, 0.5, false, false);
  EXPECT_NE(g.s.conics[0].apex, fixed_apex);
  EXPECT_FALSE(g.s.points[g.s.conics[0].apex.index].fixed);
}

struct EllipseFixture {
  Sketch s = empty_sketch();
  EllipseId e{0};
  // Centre (1, 2), first axis along +Y of length 4, second 2.
  explicit EllipseFixture(double minor = 2.0) {
    const PointId c = add_point(s, 1, 2), m = add_point(s, 1, 6);
    s.ellipses.push_back(Ellipse{c, m, minor, false, std::nullopt});
  }
  // Ends are stored as points, not angles. Whatever reads them back must recover the angle from a
  // position, which loses whole turns.
  void set_ends(double t0, double t1) {
    const DVec2 p = ellipse_point(s, e, t0), q = ellipse_point(s, e, t1);
    const PointId a = add_point(s, p.x, p.y), b = add_point(s, q.x, q.y);
    s.ellipses[0].ends = std::pair{a, b};
  }
};

TEST(EllipseGeometry, PointParamImplicit) {
  EllipseFixture f;
  const DVec2 p0 = ellipse_point(f.s, f.e, 0.0), p1 = ellipse_point(f.s, f.e, kPi / 2);
  EXPECT_NEAR(p0.x, 1.0, 1e-12);
  EXPECT_NEAR(p0.y, 6.0, 1e-12);
  EXPECT_NEAR(p1.x, -1.0, 1e-12);  // v is u turned counter-clockwise
  EXPECT_NEAR(p1.y, 2.0, 1e-12);
  // The values stay between -pi and pi because a position cannot tell an angle from the same angle
  // plus a full turn.
  for (double t : {-3.0, -1.0, 0.5, 2.0, kPi}) {
    const DVec2 p = ellipse_point(f.s, f.e, t);
    EXPECT_NEAR(ellipse_param(f.s, f.e, p.x, p.y), t, 1e-12) << t;
    EXPECT_NEAR(ellipse_implicit(f.s, f.e, p.x, p.y), 0.0, 1e-12) << t;
  }
  EXPECT_EQ(ellipse_implicit(f.s, f.e, 1, 2), -1.0);
  // The value is the scaled distance from the centre minus 1, not its square: (1, 10) is 8 away
  // along an axis of 4, giving 8 / 4 - 1 = 1, where a squared form would give 3.
  EXPECT_NEAR(ellipse_implicit(f.s, f.e, 1, 10), 1.0, 1e-12);
  // The sign of the second radius is ignored; otherwise the curve would run the other way round.
  EllipseFixture neg(-2.0);
  const DVec2 q = ellipse_point(neg.s, neg.e, 1.0), r = ellipse_point(f.s, f.e, 1.0);
  EXPECT_EQ(q, r);
}

TEST(EllipseGeometry, ArcRangeAndAngleTest) {
  EllipseFixture full;
  // An ellipse without end points has no range. Callers have to treat the empty result as the
  // whole curve, not as an error.
  EXPECT_FALSE(ellipse_arc_range(full.s, full.e));
  EXPECT_FALSE(ellipse_arc_segments(full.s, full.e));

  EllipseFixture same;
  // Equal ends mean a full turn, not an empty arc.
  same.set_ends(1.0, 1.0);
  auto r = ellipse_arc_range(same.s, same.e);
  ASSERT_TRUE(r);
  EXPECT_NEAR(r->second - r->first, 2 * kPi, 1e-12);

  EllipseFixture wrap;
  // An end below the start is raised by a full turn: -3 becomes about 3.283, leaving a short span
  // of about 0.283 across pi.
  wrap.set_ends(3.0, -3.0);
  r = ellipse_arc_range(wrap.s, wrap.e);
  ASSERT_TRUE(r);
  EXPECT_NEAR(r->first, 3.0, 1e-12);
  EXPECT_NEAR(r->second - r->first, 2 * kPi - 6.0, 1e-12);
  EXPECT_TRUE(angle_in_range(kPi, r->first, r->second));
  // The angle is about -3.04, outside the range as written, but one turn later it is about 3.24
  // and falls between 3 and 3.283.
  EXPECT_TRUE(angle_in_range(-kPi + 0.1, r->first, r->second));
  EXPECT_FALSE(angle_in_range(0.0, r->first, r->second));

  // The limits have a small tolerance, above 1e-10 and below 1e-8, so an end point found by
  // rounding still counts as on the arc.
  EXPECT_TRUE(angle_in_range(1.0 + 1e-10, 0.0, 1.0));
  EXPECT_FALSE(angle_in_range(1.0 + 1e-8, 0.0, 1.0));
  EXPECT_TRUE(angle_in_range(-2.5, 0.5, 0.5 + 2 * kPi));
}

TEST(EllipseGeometry, ArcSegmentsAreExact) {
  // A segment covers at most a quarter turn: 5.0 / (pi / 2) is about 3.18, so 4 are needed.
  // Exactly pi / 2 must stay at 1 despite rounding in the recovered angles.
  const struct {
    double span;
    std::size_t count;
  } cases[] = {{3.0, 2}, {0.1, 1}, {5.0, 4}, {kPi / 2, 1}};
  for (const auto& c : cases) {
    EllipseFixture f;
    f.set_ends(-0.5, -0.5 + c.span);
    const auto seg = ellipse_arc_segments(f.s, f.e);
    ASSERT_TRUE(seg);
    ASSERT_EQ(seg->size(), c.count) << c.span;
    const double step = c.span / static_cast<double>(c.count);
    for (std::size_t i = 0; i < seg->size(); ++i) {
      const ConicSegment& g = (*seg)[i];
      // The span is divided evenly, and the cosine of half a step is the weight that makes a
      // quadratic piece lie exactly on the ellipse. A span of 3.0 in 2 pieces gives cos(0.75).
      EXPECT_NEAR(g.weight, std::cos(step / 2), 1e-12);
      const ConicCurve k{g.weight, g.p0, g.p1, g.p2};
      for (double t : {0.0, 0.3, 0.5, 0.9, 1.0}) {
        const DVec2 p = conic_point(k, t);
        EXPECT_NEAR(ellipse_implicit(f.s, f.e, p.x, p.y), 0.0, 1e-9) << c.span << " " << i << " " << t;
      }
    }
    EXPECT_NEAR(seg->front().p0.x, ellipse_point(f.s, f.e, -0.5).x, 1e-12);
    EXPECT_NEAR(seg->back().p2.y, ellipse_point(f.s, f.e, -0.5 + c.span).y, 1e-9);
  }
}

}  // namespace
}  // namespace vx::sketch
