/*
 * Clips polygons against a 10 by 10 rectangle and compares the result point by point with a
 * written list, so the starting point, direction and repeated points count as well as the shape.
 */
#include "app/sketch/clip_polygon.hpp"

#include <gtest/gtest.h>

namespace vx::app {
namespace {

using Points = std::vector<ClipPoint>;

TEST(ClipPolygon, KeepsThePartInsideTheRectangleInTheClippersOrder) {
  const ClipRect r{0, 0, 10, 10};
  // The triangle's slanted side, y = x + 10, meets the rectangle just at its corner (0, 10), which
  // is why that point comes twice.
  const struct {
    const char* name;
    Points polygon;
    Points clipped;
  } cases[] = {
      {"triangle over two edges", {{-5, 5}, {5, 5}, {5, 15}}, {{0, 10}, {0, 10}, {0, 5}, {5, 5}, {5, 10}}},
      {"inside, unchanged", {{1, 1}, {9, 2}, {5, 8}}, {{1, 1}, {9, 2}, {5, 8}}},
      {"square around it", {{-2, -2}, {12, -2}, {12, 12}, {-2, 12}}, {{0, 10}, {0, 0}, {10, 0}, {10, 10}}},
      {"wholly outside", {{20, 20}, {30, 20}, {25, 30}}, {}},
      {"diamond: each corner twice",
       {{5, -5}, {15, 5}, {5, 15}, {-5, 5}},
       {{0, 0}, {0, 0}, {10, 0}, {10, 0}, {10, 10}, {10, 10}, {0, 10}, {0, 10}}},
      {"empty", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Points got = clip_polygon_to_rect(c.polygon, r);
    ASSERT_EQ(got.size(), c.clipped.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i][0], c.clipped[i][0], 1e-12) << i;
      EXPECT_NEAR(got[i][1], c.clipped[i][1], 1e-12) << i;
    }
  }
}

}  // namespace
}  // namespace vx::app
