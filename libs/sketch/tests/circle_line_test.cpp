/*
 * These tests pin down the circle-circle, line-circle and nearest-segment helpers at their edges:
 * tangency, degenerate input and ties. They fix the order and number of results as well as their
 * values.
 */
#include "sketch/geometry/circle_line.hpp"
#include "sketch/solve/residuals.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace vx::sketch {
namespace {

TEST(CircleLineHelpers, CircleCirclePoints) {
  // Two circles of radius 5 touch at distance 10. An excess of 5e-10 still counts as touching,
  // 2e-9 does not, and coincident circles give no points.
  const struct {
    double dist;
    std::size_t count;
  } cases[] = {{10.0, 2}, {10.0 + 5e-10, 2}, {10.0 + 2e-9, 0}, {0.0, 0}, {6.0, 2}};
  for (const auto& c : cases) {
    const auto pts = circle_circle_points({0, 0}, 5, {c.dist, 0}, 5);
    ASSERT_EQ(pts.size(), c.count) << c.dist;
    if (c.dist >= 10.0 && c.count == 2) {
      for (const DVec2& p : pts) {
        EXPECT_NEAR(p.x, 5.0, 1e-6);
        // Near tangency y is the root of a tiny number: an excess of 5e-10 changes the squared
        // half-chord by about 2.5e-9, whose root is 5e-5, hence the looser bound.
        EXPECT_NEAR(p.y, 0.0, 1e-4);
      }
    }
  }
  const auto pts = circle_circle_points({0, 0}, 5, {6, 0}, 5);
  EXPECT_EQ(pts[0], (DVec2{3, 4}));  // +n first
  EXPECT_EQ(pts[1], (DVec2{3, -4}));
  EXPECT_TRUE(circle_circle_points({0, 0}, 5, {1, 0}, 1).empty());  // nested
}

TEST(CircleLineHelpers, LineCircleParams) {
  auto t = line_circle_params({0, 0}, {1, 0}, {0, 0.5}, 1);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_NEAR(t[0], -std::sqrt(0.75), 1e-12);
  EXPECT_NEAR(t[1], std::sqrt(0.75), 1e-12);
  // A tangent line gives the same parameter twice, not once.
  t = line_circle_params({0, 0}, {1, 0}, {0, 1}, 1);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0], 0.0);
  EXPECT_EQ(t[1], 0.0);
  EXPECT_TRUE(line_circle_params({0, 0}, {1, 0}, {0, 3}, 1).empty());
  // A direction of length 1e-10 is degenerate: projection branch.
  t = line_circle_params({0, 0}, {1e-10, 0}, {0, 1}, 1);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0], 0.0);
  EXPECT_TRUE(line_circle_params({0, 0}, {0, 0}, {0, 1}, 1).empty());
}

TEST(CircleLineHelpers, NearestSegment) {
  // The repeated vertex makes a zero-length segment, which must not disturb the search. The second
  // result is the segment's vector, not its end point: (4, 0) to (4, 4) gives (0, 4).
  const std::vector<DVec2> poly{{0, 0}, {4, 0}, {4, 0}, {4, 4}};
  auto [p, e] = nearest_segment({2, 1}, poly);
  EXPECT_EQ(p, (DVec2{0, 0}));
  EXPECT_EQ(e, (DVec2{4, 0}));
  std::tie(p, e) = nearest_segment({5, 3}, poly);
  EXPECT_EQ(p, (DVec2{4, 0}));
  EXPECT_EQ(e, (DVec2{0, 4}));
  // At the shared corner the first segment wins the tie.
  std::tie(p, e) = nearest_segment({5, -1}, poly);
  EXPECT_EQ(e, (DVec2{4, 0}));
  // With one point there is no segment, so the query point and a zero vector come back.
  std::tie(p, e) = nearest_segment({1, 1}, {{0, 0}});
  EXPECT_EQ(p, (DVec2{1, 1}));
  EXPECT_EQ(e, (DVec2{0, 0}));
}

}  // namespace
}  // namespace vx::sketch
