/*
 * Pins the scale and sign of tet_quality: 1 for a regular tetrahedron, the opposite sign when two
 * vertices are swapped, near 0 for a sliver and exactly 0 for flat or non-finite input.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "quorlax/mesher/quality.hpp"

namespace vx::quorlax {
namespace {

TEST(TetQuality, RadiusRatioOfKnownShapes) {
  const double s = std::sqrt(8.0 / 9), t = std::sqrt(2.0 / 9), u = std::sqrt(2.0 / 3);
  const Point r0{0, 0, 1}, r1{s, 0, -1.0 / 3}, r2{-t, u, -1.0 / 3}, r3{-t, -u, -1.0 / 3};
  // r3 goes before r2 to get the positive orientation; in numeric order the score would be
  // negative.
  const double regular = tet_quality(r0, r1, r3, r2);
  EXPECT_NEAR(regular, 1, 1e-12);
  EXPECT_LE(regular, 1);

  const Point o{0, 0, 0}, x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  // Three times the inradius over the circumradius: 3 * 0.2113 / 0.8660 = 0.732.
  const double corner = 3 * (1 / (3 + std::sqrt(3.0))) / (std::sqrt(3.0) / 2);
  EXPECT_NEAR(tet_quality(o, x, y, z), corner, 1e-12);
  EXPECT_NEAR(corner, 0.732, 1e-3);
  // Swapping two vertices turns the sign only.
  EXPECT_NEAR(tet_quality(o, y, x, z), -corner, 1e-12);
  EXPECT_NEAR(tet_quality(x, o, y, z), -corner, 1e-12);

  // A sliver: four points near a square, slightly lifted.
  const double sliver = tet_quality({0, 0, 0}, {1, 0, 0.01}, {1, 1, 0}, {0, 1, 0.01});
  EXPECT_GT(std::abs(sliver), 0);
  EXPECT_LT(std::abs(sliver), 0.05);
}

TEST(TetQuality, DegenerateShapesScoreZero) {
  EXPECT_EQ(tet_quality({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}), 0);  // coplanar
  EXPECT_EQ(tet_quality({1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}), 0);  // one point
  EXPECT_EQ(tet_quality({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}), 0);  // collinear
  const double inf = INFINITY;
  // NaN equals nothing, so the exact match with 0 also rules out a NaN score.
  EXPECT_EQ(tet_quality({0, 0, 0}, {inf, 0, 0}, {0, 1, 0}, {0, 0, 1}), 0);
  EXPECT_EQ(tet_quality({0, 0, 0}, {NAN, 0, 0}, {0, 1, 0}, {0, 0, 1}), 0);
}

}  // namespace
}  // namespace vx::quorlax
