/*
 * Tests the helpers that turn sketch curves and text into points. Curves are sampled into
 * polylines, and text outlines are laid out from an anchor or along such a polyline, then sampled
 * again to get a bounding box. Separate tests cover which points count as a curve's ends and how
 * lines and rounds are offset. Curves that do not exist give an empty result, and text then falls
 * back to a straight layout.
 */
#include "sketch/polylines/curve_polylines.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "sketch/model/model.hpp"
#include "sketch/text/layout.hpp"
#include "tool_fixtures.hpp"

namespace vx::sketch {
namespace {

constexpr double pi = std::numbers::pi;

TEST(CurvePolyline, SampleCountsAndClosedFlags) {
  Sketch s = empty_sketch();
  const PointId c = add_point(s, 1, 1);
  add_circle(s, c, 2);
  // These arcs are stored directly, without end points or constraints, so the sampling can depend
  // only on centre, radius and angles.
  s.arcs = {Arc{c, 1, 0, pi / 2, false}, Arc{c, 1, 0, 2 * pi, false}, Arc{c, 1, 0.5, 0.5, false}};
  s.ellipses.push_back(Ellipse{c, add_point(s, 4, 1), 1, false, std::nullopt});
  s.ellipses.push_back(Ellipse{c, PointId(4), 1, false, std::pair{add_point(s, 4, 1), add_point(s, 1, 2)}});
  s.conics.push_back(Conic{s.origin, add_point(s, 4, 0), add_point(s, 2, 2), 0.5, false});
  struct Case {
    PathCurve curve;
    std::size_t count;
    bool closed;
  };
  // A full turn takes 256 steps and so 257 points; a quarter arc takes 64 steps, and a zero-length
  // arc still takes 8. An ellipse arc keeps 256 steps whatever its span. Only the circle and the
  // whole ellipse are closed; an arc of a full turn is not.
  for (const Case& k : {Case{path_curve::Line(LineId(0)), 2, false}, Case{path_curve::Circle(CircleId(0)), 257, true},
                        Case{path_curve::Arc(ArcId(0)), 65, false}, Case{path_curve::Arc(ArcId(1)), 257, false},
                        Case{path_curve::Arc(ArcId(2)), 9, false}, Case{path_curve::Ellipse(EllipseId(0)), 257, true},
                        Case{path_curve::Ellipse(EllipseId(1)), 257, false},
                        Case{path_curve::Conic(ConicId(0)), 129, false}}) {
    const auto p = curve_polyline(s, k.curve);
    ASSERT_TRUE(p) << k.curve.index();
    EXPECT_EQ(p->points.size(), k.count) << k.curve.index();
    EXPECT_EQ(p->closed, k.closed) << k.curve.index();
  }
  const auto circle = curve_polyline(s, path_curve::Circle(CircleId(0)))->points;
  EXPECT_NEAR(circle.front().x, circle.back().x, 1e-12);
  EXPECT_NEAR(circle.front().y, circle.back().y, 1e-12);
  // Step 64 of 256 is 90 degrees, so the point is straight above the centre: (1, 1 + 2).
  EXPECT_NEAR(circle[64].x, 1, 1e-12);  // a quarter turn
  EXPECT_NEAR(circle[64].y, 3, 1e-12);
  const auto still = curve_polyline(s, path_curve::Arc(ArcId(2)))->points;
  for (DVec2 p : still) EXPECT_EQ(p, still.front());
  const auto ellipse = curve_polyline(s, path_curve::Ellipse(EllipseId(0)))->points;
  EXPECT_NEAR(ellipse[64].x, 1, 1e-12);
  EXPECT_NEAR(ellipse[64].y, 2, 1e-12);
  const auto conic = curve_polyline(s, path_curve::Conic(ConicId(0)))->points;
  EXPECT_EQ(conic.front(), (DVec2{0, 0}));
  EXPECT_EQ(conic.back(), (DVec2{4, 0}));
  EXPECT_FALSE(curve_polyline(s, path_curve::Spline(SplineId(0))));
  EXPECT_FALSE(curve_polyline(s, path_curve::Conic(ConicId(1))));
}

TEST(CurveEndIds, PerKind) {
  Sketch s = empty_sketch();
  const PointId p = add_point(s, 1, 1), q = add_point(s, 2, 1);
  add_line(s, p, q);
  // This arc has no ArcEndpoint constraints, so it has no end ids. Those come from constraints,
  // not from the arc itself.
  s.arcs.push_back(Arc{p, 1, 0, 1, false});
  auto [tied, a0, a1] = add_arc(s, p, 2, 0, 1);
  s.constraints.push_back(kind::ArcEndpoint{q, tied, ArcEnd::Start});  // the last one counts
  add_spline(s, {q});
  add_spline(s, {p, q});
  s.splines.back().closed = true;
  // Indices 0 and 1 are the axis lines of an empty sketch, so the first line added is 2.
  EXPECT_EQ(curve_end_ids(s, path_curve::Line(LineId(2))), (std::vector<PointId>{p, q}));
  EXPECT_TRUE(curve_end_ids(s, path_curve::Arc(ArcId(0))).empty());
  EXPECT_EQ(curve_end_ids(s, path_curve::Arc(tied)), (std::vector<PointId>{q, a1}));
  // An open spline with a single point reports that point as both ends, while a closed one reports
  // none.
  EXPECT_EQ(curve_end_ids(s, path_curve::Spline(SplineId(0))), (std::vector<PointId>{q, q}));
  EXPECT_TRUE(curve_end_ids(s, path_curve::Spline(SplineId(1))).empty());
  EXPECT_TRUE(curve_end_ids(s, path_curve::Circle(CircleId(0))).empty());
}

TEST(OffsetFrames, LinesBothSidesRoundsBothRadii) {
  using curve_frame::Line;
  using curve_frame::Round;
  EXPECT_EQ(offset_frames(Line{{1, 1}, {1, 0}}, 2),
            (std::vector<CurveFrame>{Line{{1, 3}, {1, 0}}, Line{{1, -1}, {1, 0}}}));
  // The inner radius would be 2 - 2 = 0, which is no curve, so only the outer one is returned.
  // With 5 the inner radius is |2 - 5| = 3.
  EXPECT_EQ(offset_frames(Round{2, {0, 0}}, 2), (std::vector<CurveFrame>{Round{4, {0, 0}}}));
  EXPECT_EQ(offset_frames(Round{2, {0, 0}}, 5), (std::vector<CurveFrame>{Round{7, {0, 0}}, Round{3, {0, 0}}}));
}

TEST(TextCurves, AnchorPathAndBounds) {
  Sketch s = empty_sketch();
  const PointId anchor = add_point(s, 5, 5);
  add_line(s, add_point(s, 0, 0), add_point(s, 100, 0));
  Text t = testing::make_text(anchor, "AB", 10);
  s.texts = {t, t, t, testing::make_text(anchor, " ", 10)};
  s.texts[1].path = TextPath{path_curve::Line(LineId(2)), false};
  s.texts[2].path = TextPath{path_curve::Line(LineId(9)), false};  // out of range: laid out straight

  EXPECT_EQ(text_curves(s, 0), layout_text_outline(t, 5, 5, std::nullopt));
  // The anchor is still passed when there is a path, but the text then sits on the path: its
  // lowest point is checked below at y = 0 rather than 5.
  EXPECT_EQ(text_curves(s, 1), layout_text_outline(s.texts[1], 5, 5, CurvePolyline{{{0, 0}, {100, 0}}, false}));
  EXPECT_EQ(text_curves(s, 2), text_curves(s, 0));
  const auto box = text_bounds(s, 0);
  ASSERT_TRUE(box);
  EXPECT_NEAR(box->min_y, 5, 0.2);  // capital letters sit on the baseline
  EXPECT_NEAR(box->max_y, 15, 0.5);  // and are about `height` tall
  EXPECT_GT(box->max_x, box->min_x);
  const auto on_path = text_bounds(s, 1);
  ASSERT_TRUE(on_path);
  EXPECT_NEAR(on_path->min_y, 0, 0.2);
  // A space has no outline, so there is nothing to bound and no box, rather than an empty box at
  // the anchor.
  EXPECT_FALSE(text_bounds(s, 3));
}

TEST(OutlineBounds, SegmentsSampledAtFourSteps) {
  using outline::Line;
  using outline::Quad;
  // A straight segment gives its two ends however many steps are asked for; a quad gives steps + 1
  // points.
  EXPECT_EQ(segment_points(Line{{0, 0}, {1, 1}}, 9).size(), 2u);
  EXPECT_EQ(segment_points(Quad{{0, 0}, {1, 2}, {2, 0}}, 4),
            (std::vector<DVec2>{{0, 0}, {0.5, 0.75}, {1, 1}, {1.5, 0.75}, {2, 0}}));
  // The top is 1, the highest sampled point, not 2, the height of the control point, which the
  // curve never reaches.
  EXPECT_EQ(outline_bounds({{Quad{{0, 0}, {1, 2}, {2, 0}}, Line{{2, 0}, {0, 0}}}}), (OutlineBox{0, 0, 2, 1}));
  EXPECT_FALSE(outline_bounds({}));
  // An infinite coordinate makes the result empty instead of giving a box of infinite size.
  EXPECT_FALSE(outline_bounds({{Line{{0, 0}, {INFINITY, 0}}}}));
}

}  // namespace
}  // namespace vx::sketch
