#include "render/projection.hpp"
#include "render/screen_scale.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <utility>
#include <vector>

namespace vx::render {
namespace {

OrbitCamera front_camera() {
  OrbitCamera c;
  c.yaw = -float(M_PI / 2);  // the eye on -Y looking toward +Y
  c.pitch = 0;
  c.distance = 10;
  return c;
}

const ScreenRect kRect{100, 50, 200, 100};

TEST(Projection, RayAndPointAgreeAtTheCentreAndCorners) {
  const OrbitCamera c = front_camera();
  const Ray ray = screen_ray(c, kRect, {200, 100});
  ASSERT_TRUE(ray.valid);
  EXPECT_NEAR(ray.direction[1], 1.0f, 1e-5);
  EXPECT_NEAR(ray.origin[1], -10 + c.near, 1e-3);
  const Point2f centre = project_point(c, kRect, {0, 0, 0});
  EXPECT_NEAR(centre[0], 200, 1e-3);
  EXPECT_NEAR(centre[1], 100, 1e-3);
  // Up in the world is up on screen (y down), right is +X.
  EXPECT_LT(project_point(c, kRect, {0, 0, 1})[1], 100);
  EXPECT_GT(project_point(c, kRect, {1, 0, 0})[0], 200);
  // A ray through a projected point passes through that point.
  const Point3f p{1.5f, 2.0f, -0.7f};
  const Point2f s = project_point(c, kRect, p);
  const Ray r = screen_ray(c, kRect, s);
  const float t = (p[1] - r.origin[1]) / r.direction[1];
  EXPECT_NEAR(r.origin[0] + t * r.direction[0], p[0], 1e-3);
  EXPECT_NEAR(r.origin[2] + t * r.direction[2], p[2], 1e-3);
}

TEST(Projection, ThePointerRayIsUnitInDoublePrecisionAndNoneForASingularView) {
  const OrbitCamera c = front_camera();
  const auto ray = pointer_ray(c, kRect, {150, 80});
  ASSERT_TRUE(ray);
  const auto& d = ray->direction;
  EXPECT_NEAR(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 1.0, 1e-15);
  const Ray single = screen_ray(c, kRect, {150, 80});
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(ray->start[k], single.origin[k], 1e-6);
    EXPECT_NEAR(d[k], single.direction[k], 1e-6);
  }
  OrbitCamera singular = c;
  singular.fov_y = 0;
  EXPECT_FALSE(pointer_ray(singular, kRect, {150, 80}));
}

// The view's inverse is kept between rays: every field of the camera and the rect still counts, and a
// ray asked after others is the one a fresh thread gives for the same view.
TEST(Projection, ARayFollowsEveryChangeOfTheCameraAndTheRect) {
  std::vector<std::pair<OrbitCamera, ScreenRect>> views;
  const OrbitCamera base = front_camera();
  views.push_back({base, kRect});
  for (int field = 0; field < 10; ++field) {
    OrbitCamera c = base;
    switch (field) {
      case 0: c.target[2] = 0.5f; break;
      case 1: c.yaw += 0.1f; break;
      case 2: c.pitch = 0.3f; break;
      case 3: c.roll = 0.2f; break;
      case 4: c.distance = 25; break;
      case 5: c.fov_y = 0.5f; break;
      case 6: c.near = 0.5f; break;
      case 7: c.far = 50; break;
      case 8: c.orthographic = true; break;
      case 9: c.pitch = -0.0f; break;  // -0: another pitch's bits, the same ray
    }
    views.push_back({c, kRect});
  }
  views.push_back({base, ScreenRect{100, 50, 300, 100}});
  views.push_back({base, ScreenRect{100, 50, 200, 150}});
  views.push_back({base, kRect});
  const Point2f at{170, 90};
  std::vector<Ray> fresh;
  for (const auto& [camera, rect] : views) {
    Ray r;
    std::thread([&, camera, rect] { r = screen_ray(camera, rect, at); }).join();
    fresh.push_back(r);
  }
  for (int round = 0; round < 2; ++round)
    for (std::size_t i = 0; i < views.size(); ++i) {
      const Ray r = screen_ray(views[i].first, views[i].second, at);
      EXPECT_EQ(r.valid, fresh[i].valid) << i;
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(r.origin[k], fresh[i].origin[k]) << i;
        EXPECT_EQ(r.direction[k], fresh[i].direction[k]) << i;
      }
    }
  // The views differ: a kept inverse answering for another view would have shown above.
  EXPECT_NE(fresh[0].direction, fresh[2].direction);
  EXPECT_NE(fresh[0].origin, fresh[9].origin);
}

TEST(Projection, HandleScaleShowsTheSameScreenLengthAtAnyZoom) {
  OrbitCamera c = front_camera();
  for (const float distance : {10.0f, 80.0f, 400.0f}) {
    c.distance = distance;
    const double h = handle_scale_at(c, kRect.height, {0, 0, 0});
    const float a = project_point(c, kRect, {float(-h), 0, 0})[0], b = project_point(c, kRect, {float(h), 0, 0})[0];
    EXPECT_NEAR(b - a, 110.0f, 0.05f) << distance;
  }
  // A point nearer the eye needs less length; one behind it, and the orthographic view, use the distance.
  c.distance = 80;
  EXPECT_LT(handle_scale_at(c, kRect.height, {0, -40, 0}), handle_scale_at(c, kRect.height, {0, 0, 0}));
  EXPECT_NEAR(handle_scale_at(c, kRect.height, {0, -200, 0}), handle_scale_at(c, kRect.height, {0, 0, 0}), 1e-9);
  OrbitCamera flat = c;
  flat.orthographic = true;
  EXPECT_NEAR(handle_scale_at(flat, kRect.height, {0, -40, 0}), handle_scale_at(c, kRect.height, {0, 0, 0}), 1e-9);
  // Before the view has a size it counts as 800 high; 20 points is 20/55 of the default.
  EXPECT_DOUBLE_EQ(handle_scale_at(c, 0, {0, 0, 0}), handle_scale_at(c, 800, {0, 0, 0}));
  EXPECT_NEAR(handle_scale_at(c, 800, {0, 0, 0}, 20), handle_scale_at(c, 800, {0, 0, 0}) * 20 / 55, 1e-12);
}

TEST(Projection, PointsBehindTheEyeHaveNoScreenPosition) {
  const OrbitCamera c = front_camera();
  const Point3f front{0.5f, 5.0f, 0.2f};
  const auto seen = visible_point(c, kRect, front);
  ASSERT_TRUE(seen);
  EXPECT_EQ(*seen, project_point(c, kRect, front));
  // Behind the eye on the axis, where the clamped divide could land anywhere, even inside the view.
  EXPECT_FALSE(visible_point(c, kRect, {0.0f, -30.0f, 0.0f}));
  EXPECT_FALSE(visible_point(c, kRect, {2.0f, -11.0f, 1.0f}));
  EXPECT_FALSE(visible_point(c, kRect, {0.0f, -10.0f, 0.0f}));  // on the camera plane
}

TEST(Projection, SegmentsClipAtTheNearPlaneInPerspectiveOnly) {
  OrbitCamera c = front_camera();
  // Both ends behind the eye.
  EXPECT_FALSE(project_segment(c, kRect, {0, -20, 0}, {1, -30, 0}));
  // The eye between the ends: the part in front stays, its far end exact.
  const auto cut = project_segment(c, kRect, {0, -20, 1}, {0, 10, 1});
  ASSERT_TRUE(cut);
  const Point2f far = project_point(c, kRect, {0, 10, 1});
  EXPECT_NEAR(cut->second[0], far[0], 1e-3);
  EXPECT_NEAR(cut->second[1], far[1], 1e-3);
  EXPECT_NEAR(cut->first[0], 200, 1e-2);
  // Orthographic with a fitted near plane above 1: nothing is hidden, both ends project as points do.
  c.orthographic = true;
  c.near = 5;
  const auto seg = project_segment(c, kRect, {-1, 0, 0}, {1, 0, 0});
  ASSERT_TRUE(seg);
  EXPECT_LT(seg->first[0], 200);
  EXPECT_GT(seg->second[0], 200);
}

TEST(Projection, ScreenDeltaIsTheOppositeOfThePan) {
  Viewport v;
  v.camera = front_camera();
  const Point3f d = screen_delta_to_world(v, kRect, {10, 0});
  OrbitCamera panned = v.camera;
  camera_pan(panned, 10, 0, kRect.height);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(d[i], -panned.target[i], 1e-4) << i;
  EXPECT_GT(d[0], 0);
}

TEST(Projection, SectionPlaneSplitsAnEdgeIntoTwoStrips) {
  Viewport v;
  v.camera = front_camera();
  v.edge_polylines = {{{-3, 0, 0}, {-2, 0, 0}, {0, 0, 0}, {2, 0, 0}, {3, 0, 0}}};
  v.clip_plane = SectionPlane{{1, 0, 0}, 1.0f};  // cuts x > 1
  EXPECT_EQ(edge_polyline_runs(v, v.camera, kRect, 0).size(), 1u);
  v.clip_plane = SectionPlane{{0, 0, 1}, -1.0f};  // cuts everything
  EXPECT_TRUE(edge_polyline_runs(v, v.camera, kRect, 0).empty());
  v.edge_polylines = {{{-3, 0, 0}, {-2, 0, 0}, {0, 0, 5}, {2, 0, 0}, {3, 0, 0}}};
  v.clip_plane = SectionPlane{{0, 0, 1}, 1.0f};  // the middle point only
  EXPECT_EQ(edge_polyline_runs(v, v.camera, kRect, 0).size(), 2u);
  EXPECT_TRUE(edge_polyline_runs(v, v.camera, kRect, 7).empty());
}

TEST(Projection, ClippedPolylinesBreakWhereTheyLeaveAndDashAfresh) {
  const ClipRect clip{{0, 0}, {100, 100}};
  std::vector<std::vector<Point2f>> out;
  // Out and back in: two runs, each a solid strip without dashes.
  clip_polyline_shapes(clip, {{10, 10}, {50, 10}, {150, 10}, {150, 50}, {50, 50}, {10, 50}}, 0, 0, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].front(), (Point2f{10, 10}));
  EXPECT_EQ(out[0].back(), (Point2f{100, 10}));
  EXPECT_EQ(out[1].front(), (Point2f{100, 50}));
  // A vertical line on the left edge stays; a hair outside goes.
  out.clear();
  clip_polyline_shapes(clip, {{0, 10}, {0, 90}}, 0, 0, out);
  EXPECT_EQ(out.size(), 1u);
  out.clear();
  clip_polyline_shapes(clip, {{-0.001f, 10}, {-0.001f, 90}}, 0, 0, out);
  EXPECT_TRUE(out.empty());
  // Dashes of 10 with gaps of 5 over 40 points: dashes at 0-10, 15-25, 30-40.
  out.clear();
  clip_polyline_shapes(clip, {{0, 20}, {40, 20}}, 10, 5, out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_NEAR(out[1].front()[0], 15, 1e-4);
  EXPECT_NEAR(out[2].back()[0], 40, 1e-4);
  // A NaN point ends the run.
  out.clear();
  clip_polyline_shapes(clip, {{1, 1}, {5, 5}, {std::nanf(""), 3}, {6, 6}, {9, 9}}, 0, 0, out);
  EXPECT_EQ(out.size(), 2u);
}

}  // namespace
}  // namespace vx::render
