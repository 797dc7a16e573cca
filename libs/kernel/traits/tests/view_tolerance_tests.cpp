#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "kernel/traits/view_tolerance.hpp"

namespace vx::kernel::traits {
namespace {

// Clip x, y are model x, y over 100; depth in front of the camera everywhere; w = 1.
ViewFrustum frustum(bool orthographic) {
  ViewFrustum view;
  view.view_projection = {{{0.01f, 0, 0, 0}, {0, 0.01f, 0, 0}, {0, 0, 0, 0}, {0, 0, 0.5f, 1}}};
  view.eye = {0, 0, 100};
  view.viewport_height = 1000;
  view.orthographic = orthographic;
  view.ortho_distance = 50;
  view.fov_y = 2.0f * std::atan(0.5f);  // tan(fov / 2) = 0.5
  view.near = 1;
  return view;
}

TEST(ViewTolerance, QuarterPixelAtTheSpan) {
  // Perspective: a pixel at distance d is 2 x 0.5 x d / 1000, a quarter of it d / 4000.
  SketchPlaneView plane{frustum(false), {0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  EXPECT_NEAR(*view_tolerance_of_plane_box(plane, {-1, -1}, {1, 1}), 100.0 / 4000.0, 1e-9);
  // The plane lifted to z = 60: the eye is 40 away from its nearest point.
  plane.origin = {0, 0, 60};
  EXPECT_NEAR(*view_tolerance_of_plane_box(plane, {3, 0}, {4, 0}), std::hypot(40.0, 3.0) / 4000.0, 1e-6);
  // The eye inside the box: the near distance.
  plane.origin = {0, 0, 100};
  EXPECT_NEAR(*view_tolerance_of_plane_box(plane, {-1, -1}, {1, 1}), 1.0 / 4000.0, 1e-9);
  // Orthographic: the view's distance, wherever the span is.
  SketchPlaneView ortho{frustum(true), {0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  EXPECT_NEAR(*view_tolerance_of_plane_box(ortho, {7, 7}, {8, 8}), 50.0 / 4000.0, 1e-9);
}

TEST(ViewTolerance, NothingOutsideTheView) {
  const SketchPlaneView plane{frustum(false), {0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  EXPECT_FALSE(view_tolerance_of_plane_box(plane, {101, 0}, {102, 1}).has_value());
  EXPECT_FALSE(view_tolerance_of_plane_box(plane, {-5, -300}, {5, -200}).has_value());
  EXPECT_TRUE(view_tolerance_of_plane_box(plane, {99, 0}, {150, 1}).has_value());  // partly seen
  ViewFrustum behind = frustum(false);
  behind.view_projection[3][2] = -1;
  EXPECT_FALSE(view_tolerance_of_plane_box(SketchPlaneView{behind, {}, {1, 0, 0}, {0, 1, 0}}, {0, 0}, {1, 1}).has_value());
  // A tilted plane: sketch x runs along model y.
  const SketchPlaneView side{frustum(true), {0, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  EXPECT_FALSE(view_tolerance_of_plane_box(side, {150, 0}, {160, 1}).has_value());
}

// Looking down -z from the origin: clip x = x, y = y, z = -z (0 at the eye), w = -z.
ViewFrustum looking_down_z(float height) {
  ViewFrustum v;
  v.view_projection = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, -1}, {0, 0, 0, 0}}};
  v.eye = {0, 0, 0};
  v.viewport_height = height;
  v.ortho_distance = 50;
  v.fov_y = static_cast<float>(std::numbers::pi / 2);
  v.near = 0.1f;
  return v;
}

TEST(ViewTolerance, APixelAtAHundredUnitsUnderARightAngleView) {
  const SketchPlaneView plane{looking_down_z(800), {0, 0, -100}, {1, 0, 0}, {0, 1, 0}};
  EXPECT_NEAR(*view_tolerance_of_plane_box(plane, {-1, -1}, {1, 1}), 0.0625, 1e-9);
  SketchPlaneView flat = plane;
  flat.view.viewport_height = 0;  // counts as 1
  EXPECT_NEAR(*view_tolerance_of_plane_box(flat, {-1, -1}, {1, 1}), 50.0, 1e-4);
  SketchPlaneView ortho = plane;
  ortho.view.orthographic = true;  // tan(pi/4) x 100 / 800 / 4, wherever the eye is
  EXPECT_NEAR(*view_tolerance_of_plane_box(ortho, {-1, -1}, {1, 1}), 0.03125, 1e-7);
  const auto same = [](Point3 p) { return p; };
  const auto inside = view_tolerance_of_mapped_box(looking_down_z(800), same, {-1, -1, -1}, {1, 1, 1});
  ASSERT_TRUE(inside);
  EXPECT_NEAR(*inside, 0.1 * 2 / 800 / 4, 1e-9);
  const auto moved = view_tolerance_of_mapped_box(
      looking_down_z(800), [](Point3 p) { return Point3{p.x, p.y, p.z - 100}; }, {-1, -1, 0}, {1, 1, 0});
  ASSERT_TRUE(moved);
  EXPECT_NEAR(*moved, 0.0625, 1e-9);
}

TEST(ViewTolerance, OnlyBoxesWhollyBeyondOnePlaneAreOffScreen) {
  const ViewFrustum view = looking_down_z(800);
  const auto at = [&](Point3 origin, Point2 lo, Point2 hi) {
    return view_tolerance_of_plane_box(SketchPlaneView{view, origin, {1, 0, 0}, {0, 1, 0}}, lo, hi);
  };
  EXPECT_FALSE(at({0, 0, 10}, {-1, -1}, {1, 1}));      // behind the camera
  EXPECT_FALSE(at({-500, 0, -100}, {-1, -1}, {1, 1}));  // wholly left
  EXPECT_TRUE(at({-100, 0, -100}, {-5, -1}, {5, 1}));   // across the left edge
}

TEST(ViewTolerance, BoxCornersInBitOrderThroughTheMatrix) {
  std::array<std::array<float, 4>, 4> identity{};
  for (std::size_t i = 0; i < 4; ++i) identity[i][i] = 1;
  const auto corners = box_corners_transformed({0, 0, 0}, {1, 2, 3}, identity);
  EXPECT_EQ(corners[0], (std::array<float, 4>{0, 0, 0, 1}));
  EXPECT_EQ(corners[1], (std::array<float, 4>{1, 0, 0, 1}));
  EXPECT_EQ(corners[3], (std::array<float, 4>{1, 2, 0, 1}));
  EXPECT_EQ(corners[6], (std::array<float, 4>{0, 2, 3, 1}));
  // A shift in the last column and a scale in the first.
  std::array<std::array<float, 4>, 4> m = identity;
  m[0][0] = 2;
  m[3] = {10, 20, 30, 1};
  EXPECT_EQ(box_corners_transformed({0, 0, 0}, {1, 2, 3}, m)[7], (std::array<float, 4>{12, 22, 33, 1}));
}

TEST(ViewTolerance, PoliciesAndMappedPoints) {
  const ViewTolerance policy = view_tolerance({frustum(true), {0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  EXPECT_NEAR(*policy.span_tolerance({0, 0}, {1, 1}), 50.0 / 4000.0, 1e-9);
  const auto shift = [](Point3 p) { return Point3{p.x + 200, p.y, p.z}; };
  const ViewTolerance3d moved = view_tolerance_3d(frustum(false), shift);
  EXPECT_FALSE(moved.span_tolerance({0, 0, 0}, {1, 1, 1}).has_value());
  const ViewTolerance3d plain = view_tolerance_3d(frustum(false), [](Point3 p) { return p; });
  EXPECT_NEAR(*plain.span_tolerance({0, 0, 0}, {1, 1, 1}), 99.0 / 4000.0, 1e-6);
  // Through the sampler: a far view keeps a circle coarser than a near one.
  ViewFrustum far_view = frustum(true);
  far_view.ortho_distance = 5000;
  const auto near_points = sample_arc_fine({0, 0}, 10, 0, 6.28, view_tolerance({frustum(true), {}, {1, 0, 0}, {0, 1, 0}}));
  const auto far_points = sample_arc_fine({0, 0}, 10, 0, 6.28, view_tolerance({far_view, {}, {1, 0, 0}, {0, 1, 0}}));
  EXPECT_GT(near_points.size(), far_points.size());
}

}  // namespace
}  // namespace vx::kernel::traits
