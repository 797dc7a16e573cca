// What a part stores of a plane, axis or point of another component: a plane's axes made from its normal
// alone, an axis's direction made unit, and an update that leaves a stored plane's own axes alone while
// the plane stands where it stood.
#include "app/assembly/external_geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vx::app {
namespace {

namespace efk = assembly::element_frame_kind;
namespace eg = doc::external_geometry;
using doc::Vec3;

eg::Plane plane_of(const Vec3& normal, const Vec3& origin = {1, 2, 3}) {
  const auto g = external_geometry_of(efk::Plane{origin, normal});
  EXPECT_TRUE(g && std::holds_alternative<eg::Plane>(*g));
  return g ? std::get<eg::Plane>(*g) : eg::Plane{};
}

void expect_near(const Vec3& a, const Vec3& b) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], 1e-15) << k;
}

TEST(ExternalGeometry, APlanesAxesComeFromItsUnitNormal) {
  const eg::Plane up = plane_of({0, 0, 1});
  EXPECT_EQ(up.origin, (Vec3{1, 2, 3}));
  expect_near(up.x, {0, 1, 0});
  expect_near(up.y, {-1, 0, 0});
  const eg::Plane longer = plane_of({0, 0, 2});
  EXPECT_EQ(longer.x, up.x);
  EXPECT_EQ(longer.y, up.y);
  // Looking down, and along -0: finite axes, right-handed with the normal.
  for (const Vec3& n : {Vec3{0, 0, -1}, Vec3{0, 0, -0.0}, Vec3{0.3, -0.4, 0.5}, Vec3{-1, 0, 0}, Vec3{1, 0, -0.0}}) {
    SCOPED_TRACE(::testing::Message() << n[0] << " " << n[1] << " " << n[2]);
    if (n[0] == 0 && n[1] == 0 && n[2] == 0) {
      EXPECT_FALSE(external_geometry_of(efk::Plane{{}, n})) << "no normal, no plane";
      continue;
    }
    const eg::Plane p = plane_of(n);
    const double length = std::hypot(n[0], n[1], n[2]);
    const Vec3 z{p.x[1] * p.y[2] - p.x[2] * p.y[1], p.x[2] * p.y[0] - p.x[0] * p.y[2], p.x[0] * p.y[1] - p.x[1] * p.y[0]};
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(z[k], n[k] / length, 1e-12);
    EXPECT_NEAR(p.x[0] * p.y[0] + p.x[1] * p.y[1] + p.x[2] * p.y[2], 0.0, 1e-12);
  }
}

TEST(ExternalGeometry, AxesArePointsWithAUnitDirectionOrNone) {
  const auto axis = external_geometry_of(efk::Axis{{1, 0, 0}, {0, 3, 4}, 0.0});
  ASSERT_TRUE(axis);
  EXPECT_EQ(std::get<eg::Axis>(*axis).origin, (Vec3{1, 0, 0}));
  expect_near(std::get<eg::Axis>(*axis).direction, {0, 0.6, 0.8});
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const Vec3& d : {Vec3{0, 0, 0}, Vec3{nan, 0, 0}, Vec3{std::numeric_limits<double>::infinity(), 0, 0}}) {
    const auto degenerate = external_geometry_of(efk::Axis{{}, d, 0.0});
    ASSERT_TRUE(degenerate) << "still an axis";
    EXPECT_EQ(std::get<eg::Axis>(*degenerate).direction, (Vec3{0, 0, 0}));
  }
  EXPECT_EQ(external_geometry_of(efk::Point{{4, 5, 6}}), (doc::ExternalGeometry{eg::Point{{4, 5, 6}}}));
  EXPECT_FALSE(external_geometry_of(efk::Frame{}));
}

TEST(ExternalGeometry, SameWithinTheirTolerancesAndAStoredPlaneKeepsItsAxes) {
  const eg::Plane p = plane_of({0, 0, 1}, {0, 0, 0});
  eg::Plane close = p;
  close.origin[0] = 5e-10;
  eg::Plane apart = p;
  apart.origin[0] = 2e-9;
  EXPECT_TRUE(same_external_geometry(p, close));
  EXPECT_FALSE(same_external_geometry(p, apart));
  EXPECT_FALSE(same_external_geometry(p, eg::Point{{0, 0, 0}}));
  EXPECT_FALSE(same_external_geometry(eg::Axis{{}, {1, 0, 0}}, eg::Axis{{}, {1, 1e-11, 0}}));

  // Axes an older file holds for the same plane stay: a sketch on it keeps its orientation.
  const doc::ExternalGeometry stored = eg::Plane{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const doc::ExternalGeometry fresh = p;
  EXPECT_EQ(&updated_external_geometry(stored, fresh), &stored);
  const doc::ExternalGeometry moved = plane_of({0, 0, 1}, {0, 0, 1});
  EXPECT_EQ(&updated_external_geometry(stored, moved), &moved);
  const doc::ExternalGeometry tilted = plane_of({0, 1, 1}, {0, 0, 0});
  EXPECT_EQ(&updated_external_geometry(stored, tilted), &tilted);
}

}  // namespace
}  // namespace vx::app
