#include <gtest/gtest.h>

#include <cmath>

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
  EXPECT_NEAR(*span_tolerance(plane, {-1, -1}, {1, 1}), 100.0 / 4000.0, 1e-9);
  // The plane lifted to z = 60: the eye is 40 away from its nearest point.
  plane.origin = {0, 0, 60};
  EXPECT_NEAR(*span_tolerance(plane, {3, 0}, {4, 0}), std::hypot(40.0, 3.0) / 4000.0, 1e-6);
  // The eye inside the box: the near distance.
  plane.origin = {0, 0, 100};
  EXPECT_NEAR(*span_tolerance(plane, {-1, -1}, {1, 1}), 1.0 / 4000.0, 1e-9);
  // Orthographic: the view's distance, wherever the span is.
  SketchPlaneView ortho{frustum(true), {0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  EXPECT_NEAR(*span_tolerance(ortho, {7, 7}, {8, 8}), 50.0 / 4000.0, 1e-9);
}

TEST(ViewTolerance, NothingOutsideTheView) {
  const SketchPlaneView plane{frustum(false), {0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  EXPECT_FALSE(span_tolerance(plane, {101, 0}, {102, 1}).has_value());
  EXPECT_FALSE(span_tolerance(plane, {-5, -300}, {5, -200}).has_value());
  EXPECT_TRUE(span_tolerance(plane, {99, 0}, {150, 1}).has_value());  // partly seen
  ViewFrustum behind = frustum(false);
  behind.view_projection[3][2] = -1;
  EXPECT_FALSE(span_tolerance(SketchPlaneView{behind, {}, {1, 0, 0}, {0, 1, 0}}, {0, 0}, {1, 1}).has_value());
  // A tilted plane: sketch x runs along model y.
  const SketchPlaneView side{frustum(true), {0, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  EXPECT_FALSE(span_tolerance(side, {150, 0}, {160, 1}).has_value());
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
