#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "sketch/model/model.hpp"
#include "tessellate/sketch_fine.hpp"

namespace vx::tessellate {
namespace {

using sketch::PointId;

const FixedTolerance kFine{std::nullopt, 1e-3};
const FixedTolerance kCoarse{std::nullopt, 1e9};  // uniform segment ends only

sketch::Sketch with_points(std::initializer_list<sketch::DVec2> positions) {
  sketch::Sketch s;
  for (const auto& p : positions) s.points.push_back({p, false, std::nullopt});
  return s;
}

const std::vector<Point2> kFour{{0, 0}, {1, 2}, {3, 2}, {4, 0}};

std::vector<Point2> spline(std::span<const Point2> points, bool control, std::uint64_t degree, bool closed,
                           const FixedTolerance& policy = kFine) {
  return sample_spline_fine(points, control, degree, closed, {}, policy);
}

TEST(SampleSplineFine, DegreesAndClosure) {
  const std::vector<Point2> two{{0, 0}, {3, 1}};
  EXPECT_EQ(spline(two, false, 3, true), spline(two, false, 3, false));
  EXPECT_EQ(spline(two, true, 3, true), spline(two, true, 3, false));
  // Control degree clamped to 1 .. n - 1.
  EXPECT_EQ(spline(kFour, true, 0, false), spline(kFour, true, 1, false));
  EXPECT_EQ(spline(kFour, true, 7, false), spline(kFour, true, 3, false));
  EXPECT_NE(spline(kFour, true, 2, false), spline(kFour, true, 3, false));
  // Through its points: cubic whatever the stored degree.
  EXPECT_EQ(spline(kFour, false, 2, false), spline(kFour, false, 5, false));
  EXPECT_EQ(spline(kFour, false, 2, true), spline(kFour, false, 3, true));

  const std::vector<Point2> open = spline(kFour, true, 3, false);
  EXPECT_EQ(open.front(), kFour.front());
  EXPECT_EQ(open.back(), kFour.back());
  const std::vector<Point2> closed = spline(kFour, true, 2, true);
  EXPECT_EQ(closed.back(), closed.front());  // exactly
  // A closed control spline of n points and degree k has n + 2k knot intervals, two segments each.
  EXPECT_EQ(spline(kFour, true, 2, true, kCoarse).size(), 2u * (4 + 2 * 2) + 1);
  const std::vector<Point2> through = spline(kFour, false, 3, true);
  EXPECT_EQ(through.back(), kFour.front());

  EXPECT_TRUE(spline({}, false, 3, false).empty());
  const std::vector<Point2> one{{2, 5}};
  EXPECT_EQ(spline(one, true, 3, true), one);
}

TEST(SampleSplineFine, HandlesShapeAnOpenSpline) {
  const std::vector<std::optional<Point2>> handles{Point2{0, 3}, std::nullopt, std::nullopt, std::nullopt};
  const auto with = sample_spline_fine(kFour, false, 3, false, handles, kFine);
  const auto without = sample_spline_fine(kFour, false, 3, false, {}, kFine);
  EXPECT_NE(with, without);
  EXPECT_EQ(with.front(), kFour.front());
  EXPECT_EQ(with.back(), kFour.back());
}

TEST(SketchPolylines, GatherTheEntityGeometry) {
  sketch::Sketch s = with_points({{0, 0}, {1, 2}, {3, 2}, {4, 0}, {2, 0}, {5, 0}});
  sketch::Spline sp;
  sp.points = {PointId{0}, PointId{1}, PointId{2}, PointId{3}};
  sp.control = true;
  sp.degree = 3;
  s.splines.push_back(sp);
  EXPECT_EQ(spline_polyline(s, sketch::SplineId{0}, kFine), spline(kFour, true, 3, false));

  s.conics.push_back({PointId{0}, PointId{3}, PointId{1}, 0.3, false});
  const auto conic = conic_polyline(s, sketch::ConicId{0}, kFine);
  EXPECT_EQ(conic.front(), (Point2{0, 0}));
  EXPECT_EQ(conic.back(), (Point2{4, 0}));  // exactly its end point
  EXPECT_GT(conic.size(), 9u);

  // A full ellipse centred at (2, 0) with major end (5, 0) and minor radius 1.
  s.ellipses.push_back({PointId{4}, PointId{5}, 1.0, false, std::nullopt});
  const auto full = ellipse_polyline(s, sketch::EllipseId{0}, kCoarse);
  ASSERT_EQ(full.size(), 17u);
  EXPECT_NEAR(full[4].x, 2.0, 1e-12);
  EXPECT_NEAR(full[4].y, 1.0, 1e-12);
  // An arc whose end point is its start point is a full turn, also from 16 segments.
  s.ellipses.push_back({PointId{4}, PointId{5}, 1.0, false, std::pair{PointId{5}, PointId{5}}});
  const auto turn = ellipse_polyline(s, sketch::EllipseId{1}, kCoarse);
  ASSERT_EQ(turn.size(), 17u);
  EXPECT_NEAR(turn.back().x, turn.front().x, 1e-12);
  EXPECT_NEAR(turn.back().y, turn.front().y, 1e-12);
  // A quarter arc: 2 segments per eighth of a turn, at least 2.
  s.points.push_back({{2, 1}, false, std::nullopt});
  s.ellipses.push_back({PointId{4}, PointId{5}, 1.0, false, std::pair{PointId{5}, PointId{6}}});
  const auto quarter = ellipse_polyline(s, sketch::EllipseId{2}, kCoarse);
  ASSERT_EQ(quarter.size(), 5u);
  EXPECT_NEAR(quarter.back().x, 2.0, 1e-12);
  EXPECT_NEAR(quarter.back().y, 1.0, 1e-12);
  EXPECT_EQ(sample_ellipse_arc_fine(s, sketch::EllipseId{0}, 0, std::numbers::pi, 3, kCoarse).size(), 4u);
}

TEST(SketchPolylines, ViewPolicyIsTheSameSampler) {
  sketch::Sketch s = with_points({{0, 0}, {1, 2}, {4, 0}});
  s.conics.push_back({PointId{0}, PointId{2}, PointId{1}, 0.5, false});
  const ViewTolerance view{[](Point2, Point2) { return std::optional<double>(1e-3); }};
  EXPECT_EQ(conic_polyline(s, sketch::ConicId{0}, view), conic_polyline(s, sketch::ConicId{0}, kFine));
  const ViewTolerance hidden{[](Point2, Point2) { return std::optional<double>(); }};
  EXPECT_EQ(conic_polyline(s, sketch::ConicId{0}, hidden).size(), 9u);
}

const ViewTolerance kViewFine{[](Point2, Point2) { return std::optional<double>(0.01); }};
using Outline = std::vector<Point2>;

TEST(SketchOutline, LinesInOrderWithoutConstructionOrAxes) {
  sketch::Sketch s = sketch::empty_sketch();
  EXPECT_TRUE(sketch_outline_polylines(s, kViewFine).empty());
  const sketch::Rectangle r = sketch::add_rectangle(s, 0, 0, 4, 2);
  auto lines = sketch_outline_polylines(s, kViewFine);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], (Outline{{0, 0}, {4, 0}}));
  EXPECT_EQ(lines[3], (Outline{{0, 2}, {0, 0}}));
  s.lines[r.l1.index].construction = true;
  lines = sketch_outline_polylines(s, kViewFine);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], (Outline{{4, 2}, {0, 2}}));
}

TEST(SketchOutline, CurvesByKindAndClosedCircles) {
  sketch::Sketch s = sketch::empty_sketch();
  const PointId c = sketch::add_point(s, 1, 1);
  sketch::add_circle(s, c, 2);
  sketch::add_arc(s, c, 3, 0, std::numbers::pi / 2);
  sketch::add_spline(s, {sketch::add_point(s, 0, 0), sketch::add_point(s, 5, 3), sketch::add_point(s, 10, 0)});
  s.ellipses.push_back(sketch::Ellipse{c, sketch::add_point(s, 5, 1), 1, false, std::nullopt});
  s.conics.push_back(sketch::Conic{sketch::add_point(s, 0, 0), sketch::add_point(s, 4, 0), sketch::add_point(s, 2, 2), 0.5, false});
  s.circles.push_back(sketch::Circle{c, 9, true});  // construction: left out
  const auto out = sketch_outline_polylines(s, kViewFine);
  ASSERT_EQ(out.size(), 5u);
  const auto& circle = out[0];
  EXPECT_NEAR(circle.front().x, 3, 1e-12);
  EXPECT_NEAR(circle.back().x, circle.front().x, 1e-9);
  EXPECT_NEAR(circle.back().y, circle.front().y, 1e-9);
  for (const auto& p : circle) EXPECT_NEAR(std::hypot(p.x - 1, p.y - 1), 2, 0.011);
  EXPECT_NEAR(out[1].back().y, 4, 1e-9);         // the arc ends at its end angle
  EXPECT_EQ(out[2].front(), (Point2{0, 0}));     // the spline from its first point
  EXPECT_NEAR(out[2].back().x, 10, 1e-9);
  EXPECT_NEAR(out[4].back().x, 4, 1e-9);         // the conic to its end
}

// The 3D view draws a sketch's curved entities with the very polylines the sketch workspace samples,
// at the view's tolerance: a closed spline through its points, one shaped by a handle, an elliptic arc.
TEST(SketchOutline, CurvesAreSampledAsTheSketchWorkspaceSamplesThem) {
  sketch::Sketch s = sketch::empty_sketch();
  const sketch::SplineId closed = sketch::add_spline(
      s, {sketch::add_point(s, 0, 0), sketch::add_point(s, 6, 4), sketch::add_point(s, 12, 0), sketch::add_point(s, 6, -5)});
  s.splines[closed.index].closed = true;
  const sketch::SplineId handled =
      sketch::add_spline(s, {sketch::add_point(s, 20, 0), sketch::add_point(s, 25, 3), sketch::add_point(s, 30, 0)});
  s.splines[handled.index].handles.first = sketch::add_point(s, 20, 6);
  const PointId centre = sketch::add_point(s, 0, 30);
  s.ellipses.push_back(sketch::Ellipse{centre, sketch::add_point(s, 8, 30), 3, false,
                                       std::pair{sketch::add_point(s, 8, 30), sketch::add_point(s, 0, 33)}});
  const auto out = sketch_outline_polylines(s, kViewFine);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0], spline_polyline(s, closed, kViewFine));
  EXPECT_EQ(out[1], spline_polyline(s, handled, kViewFine));
  EXPECT_EQ(out[2], ellipse_polyline(s, sketch::EllipseId{0}, kViewFine));
}

TEST(SketchOutline, TextContoursBecomeOnePolylineEach) {
  sketch::Sketch s = sketch::empty_sketch();
  sketch::Text t;
  t.anchor = sketch::add_point(s, 0, 0);
  t.height = 10;
  t.content = "o";
  s.texts.push_back(t);
  const auto out = sketch_outline_polylines(s, kViewFine);
  ASSERT_EQ(out.size(), 2u);  // the outer and the inner ring of the letter
  for (const Outline& ring : out) {
    ASSERT_GT(ring.size(), 8u);
    EXPECT_NEAR(ring.front().x, ring.back().x, 1e-9);
    EXPECT_NEAR(ring.front().y, ring.back().y, 1e-9);
  }
  s.texts[0].content = " ";
  EXPECT_TRUE(sketch_outline_polylines(s, kViewFine).empty());
}

}  // namespace
}  // namespace vx::tessellate
