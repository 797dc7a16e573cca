#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "render/camera_ops.hpp"
#include "render/camera_orbit.hpp"
#include "render/camera_room.hpp"
#include "render/projection.hpp"

namespace vx::render {
namespace {

std::array<float, 4> clip(const Matrix4f& m, Point3f p) {
  std::array<float, 4> out{};
  for (int row = 0; row < 4; ++row)
    out[row] = m[0 * 4 + row] * p[0] + m[1 * 4 + row] * p[1] + m[2 * 4 + row] * p[2] + m[3 * 4 + row];
  return out;
}

// The point `d` in front of the eye on the view axis.
Point3f ahead(const Camera& c, float d) {
  const Point3f eye = camera_eye(c);
  const float s = d / c.distance;
  return {eye[0] + (c.target[0] - eye[0]) * s, eye[1] + (c.target[1] - eye[1]) * s,
          eye[2] + (c.target[2] - eye[2]) * s};
}

TEST(CameraMatrix, PerspectiveMapsTheTargetToTheCentreAndNearAndFarToTheDepthEnds) {
  const Camera c = new_viewport().camera;
  const Matrix4f m = projection_matrix(c, 1.0f);
  const auto o = clip(m, {0, 0, 0});
  EXPECT_NEAR(o[0], 0, 1e-4);
  EXPECT_NEAR(o[1], 0, 1e-4);
  EXPECT_NEAR(o[3], 60, 1e-3);
  const auto near = clip(m, ahead(c, c.near));
  EXPECT_NEAR(near[2] / near[3], 0, 1e-3);
  const auto far = clip(m, ahead(c, c.far));
  EXPECT_NEAR(far[2] / far[3], 1, 1e-4);
  // Up on screen is +Z at the target: a point above it has positive clip y.
  const auto above = clip(m, {0, 0, 1});
  EXPECT_GT(above[1] / above[3], 0);
}

TEST(CameraMatrix, OrthographicShowsTheSameExtentAtTheTargetOverASlabAroundIt) {
  Camera c = new_viewport().camera;
  c.orthographic = true;
  const Matrix4f m = projection_matrix(c, 1.0f);
  const auto o = clip(m, {0, 0, 0});
  EXPECT_NEAR(o[2], 0.5f, 1e-4);
  EXPECT_NEAR(o[3], 1, 1e-6);
  // The top edge of the view at the target is 60 tan(pi/8) above it along the up vector.
  const float g = 60 * std::tan(float(M_PI) / 8);
  EXPECT_NEAR(g, 24.85f, 0.01f);
  const float sp = std::sin(c.pitch), cp = std::cos(c.pitch), sy = std::sin(c.yaw), cy = std::cos(c.yaw);
  const auto top = clip(m, {-sp * cy * g, -sp * sy * g, cp * g});
  EXPECT_NEAR(top[1], 1, 1e-4);
  // A narrow aspect is clamped instead of dividing by zero.
  for (float v : projection_matrix(c, 0.0f)) EXPECT_TRUE(std::isfinite(v));
}

TEST(CameraMatrix, TheViewIsDefinedStraightFromAboveAndRollTurnsTheUpVector) {
  Camera c = new_viewport().camera;
  c.pitch = float(M_PI / 2);
  for (float v : view_matrix(c)) EXPECT_TRUE(std::isfinite(v));
  c = new_viewport().camera;
  c.yaw = 0;
  c.pitch = 0;
  const Matrix4f plain = view_matrix(c);
  c.roll = float(M_PI / 2);
  const Matrix4f rolled = view_matrix(c);
  // The up row of the rolled view is the right row of the plain one (up turned a quarter towards right).
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(std::abs(rolled[k * 4 + 1]), std::abs(plain[k * 4 + 0]), 1e-5) << k;
}

TEST(CameraOrbit, TurnsAboutTheCameraAxesAndReDerivesTheAngles) {
  struct Case {
    const char* what;
    float yaw, pitch, roll, up, right, view;
    float want_yaw, want_pitch, want_roll;
  };
  const float pi = float(M_PI);
  const Case cases[] = {
      {"turn up adds yaw at the horizon", 0, 0, 0, 0.3f, 0, 0, 0.3f, 0, 0},
      {"turn right adds pitch", 0, 0, 0, 0, 0.3f, 0, 0, 0.3f, 0},
      {"turn view adds roll", 0, 0, 0, 0, 0, 0.3f, 0, 0, 0.3f},
      {"nothing wraps the yaw", 5.0f, 0.3f, 0, 0, 0, 0, 5.0f - 2 * pi, 0.3f, 0},
      {"over the pole", 0, 1.5f, 0, 0, 0.2f, 0, pi, pi - 1.7f, pi},
      {"straight up keeps the yaw", 0.4f, 0, 0, 0, pi / 2, 0, 0.4f, pi / 2, 0},
  };
  for (const Case& k : cases) {
    Camera c = new_viewport().camera;
    c.yaw = k.yaw;
    c.pitch = k.pitch;
    c.roll = k.roll;
    c.distance = 7;
    camera_orbit(c, k.up, k.right, k.view);
    const auto angle_near = [](float a, float b) {
      float d = std::fmod(std::fabs(a - b), 2 * float(M_PI));
      return std::min(d, 2 * float(M_PI) - d) < 2e-4f;
    };
    EXPECT_TRUE(angle_near(c.yaw, k.want_yaw)) << k.what << " yaw " << c.yaw;
    EXPECT_NEAR(c.pitch, k.want_pitch, 2e-4) << k.what;
    EXPECT_TRUE(angle_near(c.roll, k.want_roll)) << k.what << " roll " << c.roll;
    EXPECT_FLOAT_EQ(c.distance, 7.0f) << k.what;
  }
  Camera wrap = new_viewport().camera;
  wrap.yaw = 5.0f;
  wrap.pitch = 0.3f;
  camera_orbit(wrap, 0, 0, 0);
  EXPECT_NEAR(wrap.yaw, -1.2832f, 1e-3);
  // Orbiting about the camera's own axes: a turn up after a pitch still moves the eye across the
  // screen, so the target's screen position and the distance stay and the eye stays on its sphere.
  Camera c = new_viewport().camera;
  c.roll = 0.5f;
  const Point3f before = camera_eye(c);
  camera_orbit(c, 0.2f, -0.1f, 0.05f);
  const Point3f after = camera_eye(c);
  EXPECT_NEAR(std::hypot(after[0], after[1], after[2]), std::hypot(before[0], before[1], before[2]), 1e-3);
  // A NaN angle leaves everything as it was.
  Camera n = new_viewport().camera;
  n.roll = std::nanf("");
  camera_orbit(n, 0.1f, 0.1f, 0);
  EXPECT_FLOAT_EQ(n.yaw, new_viewport().camera.yaw);
  EXPECT_FLOAT_EQ(n.pitch, 0.615f);
}

TEST(CameraOrbit, ThePointersOrbitTurnsAboutTheVerticalAndKeepsTheHorizonLevel) {
  // A long sideways drag from the isometric view, a point at a time: the old turn about the camera's
  // own up axis tipped the eye below the horizon (pitch 35 degrees to -25) and rolled the view.
  Camera c = new_viewport().camera;
  for (int i = 0; i < 400; ++i) camera_orbit_z_up(c, -0.008f, 0.0f);
  EXPECT_NEAR(c.pitch, 0.615f, 1e-4);
  EXPECT_NEAR(c.roll, 0.0f, 1e-4);
  const float turned = std::remainder(c.yaw - (-0.785398163f + 400 * -0.008f), 2.0f * std::numbers::pi_v<float>);
  EXPECT_NEAR(turned, 0.0f, 1e-3);
  // Up and down change the pitch alone; over the pole the angles flip as the free orbit's do.
  Camera t = new_viewport().camera;
  camera_orbit_z_up(t, 0.0f, 0.3f);
  EXPECT_NEAR(t.pitch, 0.915f, 1e-5);
  EXPECT_NEAR(t.yaw, -0.785398163f, 1e-5);
  EXPECT_NEAR(t.roll, 0.0f, 1e-5);
  Camera pole = new_viewport().camera;
  pole.yaw = 0.0f;
  pole.pitch = 1.5f;
  camera_orbit_z_up(pole, 0.0f, 0.2f);
  EXPECT_NEAR(pole.pitch, std::numbers::pi_v<float> - 1.7f, 1e-4);
  EXPECT_NEAR(std::abs(pole.roll), std::numbers::pi_v<float>, 1e-4);
  // Sideways after a tilt stays level too, and a turn that is not finite changes nothing.
  camera_orbit_z_up(t, 0.5f, 0.0f);
  EXPECT_NEAR(t.pitch, 0.915f, 1e-5);
  EXPECT_NEAR(t.roll, 0.0f, 1e-5);
  const Camera kept = t;
  camera_orbit_z_up(t, std::nanf(""), 0.0f);
  EXPECT_EQ(t, kept);
}

TEST(CameraPan, MovesTheTargetByOnePointsWorthAlongRightAndUp) {
  Camera c = new_viewport().camera;
  const float s = 2 * 60 * std::tan(float(M_PI) / 8) / 1;  // view height 0 counts as 1
  const Point3f r = camera_view(c), u = camera_up(c);
  camera_pan(c, 10, 0, 0);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(c.target[i], -10 * s * r[i], 1e-3) << i;
  Camera d = new_viewport().camera;
  camera_pan(d, 0, 4, 200);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(d.target[i], 4 * (s / 200) * u[i], 1e-4) << i;
  // Straight above, the right axis still exists; at zero distance nothing moves.
  Camera top = new_viewport().camera;
  top.pitch = float(M_PI / 2);
  const Point3f rt = camera_view(top);
  EXPECT_NEAR(std::hypot(rt[0], rt[1], rt[2]), 1.0f, 1e-5);
  const Point3f ut = camera_up(top);
  EXPECT_NEAR(ut[0], -std::cos(top.yaw), 1e-5);
  EXPECT_NEAR(ut[1], -std::sin(top.yaw), 1e-5);
  Camera zero = new_viewport().camera;
  zero.distance = 0;
  camera_pan(zero, 10, 10, 100);
  EXPECT_EQ(zero.target, (std::array<float, 3>{0, 0, 0}));
}

// A model set into the part of a view that a window leaves: every corner of its box shows inside that part,
// in perspective and orthographic, from the front and from an iso angle, the camera's turn kept.
TEST(CameraInRoom, TheModelShowsWhollyInsideTheRoomLeftBesideAWindow) {
  const std::vector<Point3f> box{{-20, -10, 0}, {30, -10, 0}, {-20, 15, 0}, {30, 15, 0},
                                 {-20, -10, 25}, {30, -10, 25}, {-20, 15, 25}, {30, 15, 25}};
  const ScreenRect view{272, 174, 740, 560};
  const struct {
    const char* what;
    ScreenRect room;
  } rooms[] = {{"left of a window beside the cube", {280, 182, 278, 544}},
               {"a narrow strip", {280, 182, 150, 544}},
               {"under a short window", {280, 500, 724, 226}}};
  for (const bool ortho : {false, true})
    for (const float pitch : {0.0f, 0.615f})
      for (const auto& r : rooms) {
        SCOPED_TRACE(testing::Message() << r.what << (ortho ? ", orthographic" : ", perspective") << ", pitch " << pitch);
        Camera c = new_viewport().camera;
        c.orthographic = ortho;
        c.pitch = pitch;
        ASSERT_TRUE(fit_camera(c, box));
        const Camera fitted = c;
        ASSERT_TRUE(set_in_room(c, box, view, r.room));
        EXPECT_EQ(c.yaw, fitted.yaw);
        EXPECT_EQ(c.pitch, fitted.pitch);
        for (const Point3f& p : box) {
          const Point2f s = project_point(c, view, p);
          EXPECT_GE(s[0], r.room.x);
          EXPECT_LE(s[0], r.room.x + r.room.width);
          EXPECT_GE(s[1], r.room.y);
          EXPECT_LE(s[1], r.room.y + r.room.height);
        }
        const Camera set = c;
        EXPECT_FALSE(set_in_room(c, box, view, r.room)) << "already inside";
        EXPECT_EQ(c, set);
      }
  // Small enough for the room at its scale: panned, never taken back.
  Camera far = new_viewport().camera;
  ASSERT_TRUE(fit_camera(far, box));
  far.distance *= 4.0f;
  const float distance = far.distance;
  ASSERT_TRUE(set_in_room(far, box, view, rooms[0].room));
  EXPECT_EQ(far.distance, distance);
  Camera kept = new_viewport().camera;
  const Camera before = kept;
  EXPECT_FALSE(set_in_room(kept, box, view, {280, 184, 0, 300})) << "no room";
  EXPECT_FALSE(set_in_room(kept, {}, view, rooms[0].room)) << "no model";
  EXPECT_EQ(kept, before);
}

}  // namespace
}  // namespace vx::render
