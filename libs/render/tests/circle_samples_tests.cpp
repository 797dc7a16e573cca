// The overlays' and sheets' circles and arcs: the one angle formula, one point per index of the range, the
// angles each member steps by, and the shared screen projection, behind the eye and in a view without height.
#include "render/circle_samples.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "render/projection.hpp"

namespace vx::render {
namespace {

constexpr double kPi = std::numbers::pi;

OrbitCamera front_camera() {
  OrbitCamera c;
  c.yaw = -float(kPi / 2);  // the eye on -Y looking toward +Y
  c.pitch = 0;
  c.distance = 10;
  return c;
}

TEST(CircleSamples, OneAngleFormulaFromTheStartToTheEndOfTheSweep) {
  for (const int steps : {6, 12, 24, 48, 54, 64, 72, 128}) {
    SCOPED_TRACE(steps);
    for (int i = 0; i <= steps; ++i) ASSERT_EQ(arc_angle(0.0, 2 * kPi, i, steps), 2 * kPi * i / steps) << i;
    EXPECT_EQ(arc_angle(0.3, -1.2, 0, steps), 0.3);
    EXPECT_NEAR(arc_angle(0.3, -1.2, steps, steps), 0.3 - 1.2, 1e-15);
  }
  // Both ends of the range taken, in index order; an empty range gives nothing.
  std::vector<double> angles;
  for_arc_samples(kPi / 2, kPi, 4, 1, 3, [&](double c, double s) { angles.push_back(std::atan2(s, c)); });
  ASSERT_EQ(angles.size(), 3u);
  EXPECT_NEAR(angles[0], 3 * kPi / 4, 1e-12);
  EXPECT_NEAR(angles[1], kPi, 1e-12);
  EXPECT_NEAR(angles[2], -3 * kPi / 4, 1e-12);
  int calls = 0;
  for_arc_samples(0.0, 2 * kPi, 8, 3, 2, [&](double, double) { ++calls; });
  EXPECT_EQ(calls, 0);
}

TEST(CircleSamples, ScreenPointsBehindTheEyeLandFarOutAndAFlatViewTakesItsWidth) {
  const OrbitCamera c = front_camera();
  const ScreenRect rect{100, 50, 200, 100};
  const Point2f centre = screen_point(c, rect, {0, 0, 0});
  EXPECT_NEAR(centre[0], 200, 1e-3);
  EXPECT_NEAR(centre[1], 100, 1e-3);
  const Point2f behind = screen_point(c, rect, {1, -30, 0});
  EXPECT_FALSE(std::abs(behind[0] - 200) < 1e5 && std::abs(behind[1] - 100) < 1e5) << behind[0] << " " << behind[1];
  // Height 0: the aspect is the width over 1, as project_point has it.
  const ScreenRect flat{0, 0, 200, 0};
  const Point2f a = screen_point(c, flat, {1, 0, 0.5});
  const Point2f b = project_point(c, flat, {1, 0, 0.5f});
  EXPECT_EQ(a, b);
  EXPECT_TRUE(std::isfinite(a[0]) && std::isfinite(a[1]));
}

TEST(CircleSamples, EachMemberStepsByItsOwnAngle) {
  std::vector<Point3d> circle;
  circle_72({1, 2, 3}, 2.0, {1, 0, 0}, {0, 1, 0}, 0, 72, circle);
  ASSERT_EQ(circle.size(), 73u);
  EXPECT_NEAR(circle[18][0], 1.0, 1e-12);  // a quarter turn
  EXPECT_NEAR(circle[18][1], 4.0, 1e-12);
  EXPECT_NEAR(circle[72][0], circle[0][0], 1e-12) << "closed on its first point";

  // A spoke along x about the z axis through (0, 0, 1), with a part along the axis kept.
  std::vector<Point3d> turned;
  axis_circle_48({0, 0, 1}, {0, 0, 1}, {2, 0, 0.5}, 12, 12, turned);
  ASSERT_EQ(turned.size(), 1u);
  EXPECT_NEAR(turned[0][0], 0.0, 1e-12);
  EXPECT_NEAR(turned[0][1], 2.0, 1e-12);
  EXPECT_NEAR(turned[0][2], 1.5, 1e-12);

  std::vector<std::pair<Point3d, Point2f>> arc;
  gizmo_arc(front_camera(), {0, 0, 400, 300}, {0, 0, 0}, 10.0, {1, 0, 0}, {0, 0, 1}, 0, 16, arc);
  ASSERT_EQ(arc.size(), 17u);
  EXPECT_NEAR(std::atan2(arc.front().first[2], arc.front().first[0]) * 180 / kPi, 12.0, 1e-9);
  EXPECT_NEAR(std::atan2(arc.back().first[2], arc.back().first[0]) * 180 / kPi, 78.0, 1e-9);
  EXPECT_NEAR(std::hypot(arc[5].first[0], arc[5].first[2]), 7.2, 1e-12);

  std::vector<Point2d> half;
  sheet_arc_24({0, 0}, 1.0, 0.0, kPi, 0, 24, half);
  ASSERT_EQ(half.size(), 25u);
  EXPECT_NEAR(half.back()[0], -1.0, 1e-12);
  EXPECT_NEAR(half.back()[1], 0.0, 1e-12);

  std::vector<Point3f> ruling;
  help_loft_ruling(4, 1.0, 0, 10, ruling);  // θ = 45°: the square's corner to the circle
  ASSERT_EQ(ruling.size(), 11u);
  EXPECT_NEAR(std::hypot(ruling.front()[0], ruling.front()[1]), 0.85 * std::sqrt(2.0), 1e-6);
  EXPECT_NEAR(std::hypot(ruling.back()[0], ruling.back()[1]), 0.6, 1e-6);
  EXPECT_NEAR(ruling.back()[2], 1.5, 1e-6);

  std::vector<Point3f> ring;
  help_circle_24({0, 0, 1}, {0, 1, 0}, 6, 6, ring);
  ASSERT_EQ(ring.size(), 1u);
  EXPECT_NEAR(ring[0][2], 1.3, 1e-6) << "vertical: a quarter turn is straight up";
}

TEST(CircleSamples, SketchRingsAndArcsArePlacedOnTheirPlaneThenProjected) {
  const OrbitCamera c = front_camera();
  const ScreenRect rect{0, 0, 400, 300};
  const PlaneFrame xz{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  std::vector<Point2f> ring;
  sketch_ring_64(c, rect, xz, {1, 1}, 0.01, 16, 16, ring);  // a quarter turn at 0.46 above
  ASSERT_EQ(ring.size(), 1u);
  const Point2f expected = project_point(c, rect, {1.0f, 0.0f, 1.46f});
  EXPECT_NEAR(ring[0][0], expected[0], 1e-3);
  EXPECT_NEAR(ring[0][1], expected[1], 1e-3);
  std::vector<Point2f> arc;
  sketch_arc(c, rect, xz, {0, 0}, 4.0, 2.0, 0.0, kPi, 4, 0, 4, arc);
  ASSERT_EQ(arc.size(), 5u);
  const Point2f end = project_point(c, rect, {-2.0f, 0.0f, 0.0f});
  EXPECT_NEAR(arc.back()[0], end[0], 1e-3);
  const auto projected = project_points(c, rect, {{0, 0, 0}, {1, 0, 0}});
  ASSERT_EQ(projected.size(), 2u);
  EXPECT_EQ(projected[1].first, 1u);
}

}  // namespace
}  // namespace vx::render
