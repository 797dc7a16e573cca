// The move gizmo's arrows and rings under the pointer, and the drag rule that snaps their values.
#include "render/gizmo_pointer.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace vx::render {
namespace {

// The eye on −Y looking toward +Y: X to the right, Z up on screen.
OrbitCamera front_camera() {
  OrbitCamera c;
  c.yaw = -float(M_PI / 2);
  c.pitch = 0;
  c.distance = 50;
  return c;
}

const ScreenRect kRect{10, 20, 640, 480};

Point2f screen_of(const OrbitCamera& c, Point3f p) { return project_point(c, kRect, p); }

TEST(GizmoPointer, ArrowParameterIsWhereTheRayPassesClosest) {
  const OrbitCamera c = front_camera();
  const auto t = gizmo_axis_param_at(c, kRect, screen_of(c, {7.5f, 0, 0}), {0, 0, 0}, 0);
  ASSERT_TRUE(t);
  // The view's ray is single precision: a few thousandths at this distance.
  EXPECT_NEAR(*t, 7.5, 5e-3);
  EXPECT_NEAR(*gizmo_axis_param_at(c, kRect, screen_of(c, {-3, 0, 0}), {0, 0, 0}, 0), -3, 5e-3);
  // From another origin, along another axis.
  EXPECT_NEAR(*gizmo_axis_param_at(c, kRect, screen_of(c, {0, 0, 6}), {0, 0, 1}, 2), 5, 5e-3);
  // Off the line, the closest point of the two lines: the ray from the eye (0, −50, 0) through (4, 0, 3)
  // passes nearest the X axis at t = (a·d)(−d·r) / ((a·a)(d·d) − (a·d)²) = 10000 / 2509.
  EXPECT_NEAR(*gizmo_axis_param_at(c, kRect, screen_of(c, {4, 0, 3}), {0, 0, 0}, 0), 10000.0 / 2509.0, 5e-3);
  // Looking straight down the Y arrow gives nothing, as does an index that is no axis.
  EXPECT_FALSE(gizmo_axis_param_at(c, kRect, screen_of(c, {0, 0, 0}), {0, 0, 0}, 1));
  EXPECT_FALSE(gizmo_axis_param_at(c, kRect, screen_of(c, {1, 0, 0}), {0, 0, 0}, 3));
}

TEST(GizmoPointer, RingAngleIsMeasuredFromTheNextAxis) {
  const OrbitCamera c = front_camera();
  const RingBasis y = gizmo_ring_basis(1);  // v = Z, u = Y × Z = X
  EXPECT_EQ(y.v, (Vec3d{0, 0, 1}));
  EXPECT_EQ(y.u, (Vec3d{1, 0, 0}));
  EXPECT_NEAR(*gizmo_angle_at(c, kRect, screen_of(c, {0, 0, 4}), 1, {0, 0, 0}, y.u, y.v), 0, 0.05);
  EXPECT_NEAR(*gizmo_angle_at(c, kRect, screen_of(c, {4, 0, 0}), 1, {0, 0, 0}, y.u, y.v), 90, 0.05);
  EXPECT_NEAR(*gizmo_angle_at(c, kRect, screen_of(c, {-4, 0, -4}), 1, {0, 0, 0}, y.u, y.v), -135, 0.05);
  // About another centre, measured from it.
  EXPECT_NEAR(*gizmo_angle_at(c, kRect, screen_of(c, {2, 0, 3}), 1, {2, 0, 0}, y.u, y.v), 0, 0.05);
  // The Z ring seen edge-on: no angle.
  const RingBasis z = gizmo_ring_basis(2);
  EXPECT_FALSE(gizmo_angle_at(c, kRect, screen_of(c, {0, 0, 0}), 2, {0, 0, 0}, z.u, z.v));
}

TEST(GizmoPointer, ASingularViewOrAFlatRectangleNeverGivesNaN) {
  OrbitCamera singular = front_camera();
  singular.fov_y = 0;  // no inverse of the view-projection
  EXPECT_FALSE(gizmo_axis_param_at(singular, kRect, {100, 100}, {0, 0, 0}, 0));
  const RingBasis y = gizmo_ring_basis(1);
  EXPECT_FALSE(gizmo_angle_at(singular, kRect, {100, 100}, 1, {0, 0, 0}, y.u, y.v));
  // Zero width and height count as one point: the answers, when any, are finite.
  for (const ScreenRect flat : {ScreenRect{5, 5, 0, 0}, ScreenRect{5, 5, 300, 0}}) {
    const auto t = gizmo_axis_param_at(front_camera(), flat, {5.5f, 5.5f}, {0, 0, 0}, 0);
    EXPECT_TRUE(!t || std::isfinite(*t));
    const auto a = gizmo_angle_at(front_camera(), flat, {5.5f, 5.5f}, 1, {0, 0, 0}, y.u, y.v);
    EXPECT_TRUE(!a || std::isfinite(*a));
  }
}

TEST(GizmoPointer, DragsSnapWithTheStartValueIncluded) {
  struct Case {
    std::optional<double> now, start;
    double value, translated;
  };
  for (const Case& c : {Case{2.0, 0.0, 0.1234, 2.12}, Case{5.0, 1.0, -0.006, 3.99}, Case{std::nullopt, 1.0, 0.333, 0.333},
                        Case{1.0, std::nullopt, 0.333, 0.333}})
    EXPECT_NEAR(gizmo_translation(c.now, c.start, c.value), c.translated, 1e-12);
  // Half a degree, halves away from zero.
  EXPECT_DOUBLE_EQ(gizmo_rotation(0.74, 0, 0), 0.5);
  EXPECT_DOUBLE_EQ(gizmo_rotation(0.76, 0, 0), 1.0);
  EXPECT_DOUBLE_EQ(gizmo_rotation(-0.25, 0, 0), -0.5);
  EXPECT_DOUBLE_EQ(gizmo_rotation(10, 0, 0.3), 10.5);
  // Across atan2's ±180 line the change is the short way round, not a full turn.
  EXPECT_DOUBLE_EQ(gizmo_rotation(-179, 179, 10), 12);
  EXPECT_DOUBLE_EQ(gizmo_rotation(179, -179, 0), -2);
  EXPECT_DOUBLE_EQ(gizmo_rotation(std::nullopt, 179, 7.25), 7.25);
}

}  // namespace
}  // namespace vx::render
