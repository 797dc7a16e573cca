/*
 * Checks the geometry behind picking on screen: projecting model, plane and sketch points to
 * pixels, then choosing among candidates by distance, box, plane or key. The projection tests
 * share a flat view whose rectangle is 200 wide and starts at (10, 20), so pixels can be worked
 * out by hand. The selection tests use plain lists and mostly pin down the limits: which bounds
 * are inclusive, which candidate wins a tie, and what comes back when nothing matches.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "sketch/model/model.hpp"
#include "tessellate/pick_rules.hpp"
#include "tessellate/screen_points.hpp"
#include "tessellate/tests/screen_view_fixture.hpp"

namespace vx::tessellate {
namespace {

using testing::flat_view;

TEST(PointsToScreen, ModelAndPlanePointsThroughOneView) {
  float aspect = 0;
  const ScreenView view = flat_view(100, &aspect);
  const std::vector<Point3> model{{0, 0, 0}, {1, 1, 0}, {-1, -1, 5}};
  const auto screen = points_to_screen(model, view);
  EXPECT_FLOAT_EQ(aspect, 2.0f);
  ASSERT_EQ(screen.size(), 3u);
  // Clip 0 is the middle of the rectangle: x = 10 + 200 / 2 = 110 and y = 20 + 100 / 2 = 70.
  EXPECT_EQ(screen[0], (ScreenPoint{110, 70}));
  EXPECT_EQ(screen[1], (ScreenPoint{210, 20}));  // y grows downwards
  EXPECT_EQ(screen[2], (ScreenPoint{10, 120}));

  // Plane (0, 0) lands on the frame's origin; a and b run along X and Y.
  const PlaneFrame frame{{0.5, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
  const std::vector<Point2> plane{{0, 0}, {0.5, 0.5}};
  const auto on_plane = points_to_screen(plane, frame, view);
  EXPECT_EQ(on_plane[0], (ScreenPoint{160, 70}));
  EXPECT_EQ(on_plane[1], (ScreenPoint{110, 45}));
}

TEST(PointsToScreen, FlatRectangleAndPointsOnTheEyePlane) {
  float aspect = 0;
  // A rectangle of height 0 would give an infinite aspect if the width were divided by the height
  // itself.
  const ScreenView flat = flat_view(0, &aspect);
  (void)points_to_screen(std::vector<Point3>{{0, 0, 0}}, flat);
  EXPECT_FLOAT_EQ(aspect, 200.0f);  // w / max(h, 1)

  const ScreenView depth = flat_view(100, nullptr, true);
  const auto screen = points_to_screen(std::vector<Point3>{{1e-6, 0, 0}}, depth);  // clip w = z = 0
  EXPECT_TRUE(std::isfinite(screen[0][0]));
  EXPECT_NEAR(screen[0][0], 210.0f, 1e-3);  // divided by 1e-6, not by zero
}

TEST(SketchSamples, SampledCurvesAndMissingOnes) {
  sketch::Sketch s = sketch::empty_sketch();
  const sketch::LineId line = sketch::add_line(s, sketch::add_point(s, 1, 1), sketch::add_point(s, 3, 1));
  // No line has the id 99. A missing curve gives an empty entry instead of being left out, so
  // results can be matched to curves by index.
  const std::vector<sketch::PathCurve> curves{line, sketch::LineId{99}};
  const auto samples = entity_sample_points(curves, s);
  ASSERT_EQ(samples.size(), 2u);
  EXPECT_EQ(samples[0], (std::vector<sketch::DVec2>{{1, 1}, {3, 1}}));
  EXPECT_TRUE(samples[1].empty());

  // The axes have length 0.1 and are used unnormalised, so they scale: sketch point (1, 1) becomes
  // (0.1, 0.1), which is pixel (120, 65).
  const PlaneFrame frame{{0, 0, 0}, {0.1, 0, 0}, {0, 0.1, 0}};
  const auto polylines = entity_screen_polylines(curves, s, kernel::traits::FixedTolerance{}, frame, flat_view());
  ASSERT_EQ(polylines.size(), 2u);
  EXPECT_EQ(polylines[0].points, (std::vector<ScreenPoint>{{120, 65}, {140, 65}}));
  EXPECT_TRUE(polylines[1].points.empty());
}

TEST(NearestWithinReach, InclusiveRadiusEarliestOnTiesAndNaNFails) {
  // The two distances of 3.0 test the tie, which goes to index 1. NaN fails every comparison, so
  // it is never within reach and cannot block later items.
  const std::vector<double> distances{5.0, 3.0, std::numeric_limits<double>::quiet_NaN(), 3.0, 18.0};
  auto same = [](double d) { return d; };
  auto reach = [](double radius) { return [radius](double, double d) { return within_radius(d, radius); }; };
  EXPECT_EQ(nearest_within_reach(std::span(distances), same, reach(18)), 1u);
  EXPECT_EQ(nearest_within_reach(std::span(distances), same, reach(2.9)), std::nullopt);
  const std::vector<double> edge{18.0, std::numeric_limits<double>::quiet_NaN()};
  EXPECT_EQ(nearest_within_reach(std::span(edge), same, reach(18)), 0u);  // exactly on the radius

  // The strict radius of nearest_to_within: a point exactly r from A does not replace the choice.
  const std::vector<Point2> points{{1, 0}, {0.5, 0}, {0.2, 0}};
  auto point = [](Point2 p) { return p; };
  EXPECT_EQ(nearest_to_within(std::span(points), {0, 0}, 1.0, {0, 0}, Point2{5, 5}, point), (Point2{0.2, 0}));
  EXPECT_EQ(nearest_to_within(std::span(points), {0, 0}, 0.5, {0, 0}, Point2{5, 5}, point), (Point2{0.2, 0}));
  EXPECT_EQ(nearest_to_within(std::span(points), {0, 0}, 0.2, {0, 0}, Point2{5, 5}, point), (Point2{5, 5}));
}

TEST(BoxSelect, WindowAndCrossingModes) {
  const ScreenRect rect{0, 0, 10, 10};
  const std::vector<BoxItem> items{
      {1, {{2, 2}, {8, 8}}},      // inside
      {2, {{0, 0}, {10, 0}}},     // along a side: bounds included
      {3, {{5, 5}, {20, 5}}},     // one point inside
      {4, {{-5, 5}, {15, 5}}},    // through, both ends outside
      {5, {{20, 20}, {30, 30}}},  // away
      {6, {}},                    // no points
      {7, {{-5, 12}, {12, -5}}},  // cuts a corner
  };
  // Window mode wants all points inside the rectangle, which also holds for an item with no
  // points.
  EXPECT_EQ(box_select_items(items, rect, false), (std::vector<std::uint64_t>{1, 2, 6}));
  // Crossing mode tests the segments, not just the points. Item 7 runs along x + y = 7 and passes
  // through the rectangle between (0, 7) and (7, 0), with both ends outside.
  EXPECT_EQ(box_select_items(items, rect, true), (std::vector<std::uint64_t>{1, 2, 3, 4, 6, 7}));
}

TEST(EdgeOnPlane, StrictToleranceAndFirstMatch) {
  const std::vector<Point3> vertices{{0, 0, 0}, {0, 1, 0}, {1e-6, 2, 0}, {1, 3, 1}, {0.5e-6, 0, 0}};
  // Both ends must be closer than the tolerance. Edge 3 lies exactly on the plane, but edge 2
  // comes earlier and wins: the first match counts, not the best.
  const std::vector<std::array<std::uint32_t, 2>> edges{{0, 3}, {0, 2}, {4, 1}, {0, 1}};
  // Plane x = 0: edge 1 has a vertex exactly at the tolerance, edge 2 is within it.
  EXPECT_EQ(edge_on_plane(edges, vertices, {0, 0, 0}, {1, 0, 0}, 1e-6), 2u);
  EXPECT_EQ(edge_on_plane(std::span(edges).first(2), vertices, {0, 0, 0}, {1, 0, 0}, 1e-6), std::nullopt);
}

TEST(FrameCoordinates, PlaneWorldAndFullFrames) {
  const std::vector<Point3> points{{1, 2, 3}};
  const auto plane = frame_coordinates(points, MeasurePlaneFrame{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
  // The offset from the origin is (0, 2, 3), and its parts along Y, Z and X give (2, 3, 0). The
  // first of the pair is the model point unchanged.
  EXPECT_EQ(plane[0], (std::pair<Point3, Point3>{{1, 2, 3}, {2, 3, 0}}));  // third axis Y × Z = X
  EXPECT_EQ(frame_coordinates(points, MeasureWorldFrame{})[0].second, (Point3{1, 2, 3}));
  const auto full = frame_coordinates(points, MeasureFullFrame{{0, 0, 1}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}});
  // The offset from (0, 0, 1) is (1, 2, 2), and the axes read it in the order Z, X, Y.
  EXPECT_EQ(full[0].second, (Point3{2, 1, 2}));
}

TEST(PickLookups, ElementKeysAndSharedCorners) {
  struct Target {
    ElementKey key;
    int value;
  };
  // Two targets share the key {1, 2}, and the earlier one is found. A key matches when both its
  // kind and its full contents agree, so the shorter list {1} finds nothing.
  const std::vector<Target> targets{{std::monostate{}, 0}, {IdList{{1, 2}}, 1}, {IdListAndId{{1, 2}, 3}, 2},
                                    {IdList{{1, 2}}, 3}};
  EXPECT_EQ(point_target_by_key(std::span(targets), ElementKey{IdList{{1, 2}}})->value, 1);
  EXPECT_EQ(point_target_by_key(std::span(targets), ElementKey{IdListAndId{{1, 2}, 3}})->value, 2);
  EXPECT_EQ(point_target_by_key(std::span(targets), ElementKey{IdList{{1}}}), nullptr);
  EXPECT_EQ(point_target_by_key(std::span(targets), ElementKey{std::uint32_t{1}}), nullptr);

  // The first snap candidate whose feature is in the set; candidates of no feature never match.
  struct Snap {
    std::optional<std::uint32_t> feature;
    int value;
  };
  const std::vector<Snap> snaps{{std::nullopt, 0}, {7, 1}, {3, 2}, {7, 3}};
  const auto feature_of = [](const Snap& c) { return c.feature; };
  const std::vector<std::uint32_t> before{3, 7};
  // The order of the candidates decides, not that of the set: feature 7 appears before feature 3
  // among the snaps.
  EXPECT_EQ(find_snap_target_in_set(std::span(snaps), std::span(before), feature_of)->value, 1);
  const std::vector<std::uint32_t> only_three{3};
  EXPECT_EQ(find_snap_target_in_set(std::span(snaps), std::span(only_three), feature_of)->value, 2);
  EXPECT_EQ(find_snap_target_in_set(std::span(snaps), std::span<const std::uint32_t>(), feature_of), nullptr);
  const std::vector<std::uint32_t> none{9};
  EXPECT_EQ(find_snap_target_in_set(std::span(snaps), std::span(none), feature_of), nullptr);

  sketch::Sketch s = sketch::empty_sketch();
  const sketch::PointId a = sketch::add_point(s, 0, 0), b = sketch::add_point(s, 1, 0), c = sketch::add_point(s, 1, 1);
  const sketch::LineId l1 = sketch::add_line(s, a, b), l2 = sketch::add_line(s, b, c);
  const sketch::PointId d = sketch::add_point(s, 2, 2);
  const sketch::LineId m1 = sketch::add_line(s, c, d);
  const std::vector<sketch::PointId> candidates{a, c, b};
  // The corner is the point the two lines share. It comes last in the candidates, so the list's
  // order does not decide here, nor does the order of the lines.
  EXPECT_EQ(shared_corner_point(candidates, s, l2, l1), b);
  EXPECT_EQ(shared_corner_point(candidates, s, l2, m1), c);
  (void)sketch::add_line(s, b, d);  // a third line ends at b
  // With three lines meeting at b it no longer counts as the corner of just these two.
  EXPECT_EQ(shared_corner_point(candidates, s, l1, l2), std::nullopt);
}

}  // namespace
}  // namespace vx::tessellate
