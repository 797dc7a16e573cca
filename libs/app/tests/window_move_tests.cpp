/*
 * Checks how a dragged window corner is clamped to its view, and how a place the user chose takes
 * over from the default one. The first test gives raw corners to the clamp alone; the second takes
 * one DialogSession through a default place, two moves and a smaller view. The session carries the
 * moved corner from call to call, so the order of the steps there matters.
 */
#include "app/browser/window_move.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace vx::app {
namespace {

TEST(FeatureWindowMove, KeptInsideTheView) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The four numbers are edges (left, top, right, bottom), not a size: a window 300 wide stops at
  // 1000 - 300 = 700.
  const std::array<float, 4> view{200, 100, 1000, 700};
  const struct {
    const char* what;
    std::array<float, 2> at;
    std::array<float, 2> kept;
  } cases[] = {
      {"inside", {400, 300}, {400, 300}},
      {"past the left and top", {150, 20}, {200, 100}},
      {"past the right: the right edge on the view's", {900, 300}, {700, 300}},
      {"past the bottom: the shortest window 8 above it", {400, 690}, {400, 700 - 8 - 100}},
      {"not a number", {nan, nan}, {200, 100}},
  };
  for (const auto& c : cases) EXPECT_EQ(keep_window_in_view(view, c.at, 300, 100), c.kept) << c.what;
  // Here the right limit, 200 - 300 = -100, lies left of the view's own left edge, so the left and
  // top edges must win.
  EXPECT_EQ(keep_window_in_view({0, 0, 200, 80}, {50, 50}, 300, 100), (std::array<float, 2>{0, 0}))
      << "larger than the view: its top left in it";
}

// Once dragged, the window stands where it was left however the default place moves with its heights,
// kept inside a view that shrank.
TEST(FeatureWindowMove, TheUsersPlaceOutlivesTheDefaultUntilTheEditCloses) {
  DialogSession s;
  s.window_content_height = 400;
  s.window_chrome_height = 40;
  const std::array<float, 4> view{272, 174, 1012, 974};
  // Two heights are tried so that the default y differs; without that difference the loop below
  // could not tell a kept place from a default one.
  const FeatureWindowPlace below = feature_window_place(view, 440), beside = feature_window_place(view, 900);
  ASSERT_NE(below.y, beside.y);
  EXPECT_EQ(feature_window_corner(s, view, below), (std::array<float, 2>{below.x, below.y}));

  EXPECT_TRUE(move_feature_window(s, view, {300, 500}, 300));
  EXPECT_FALSE(move_feature_window(s, view, {300, 500}, 300)) << "not moved again";
  for (const FeatureWindowPlace& place : {below, beside})
    EXPECT_EQ(feature_window_corner(s, view, place), (std::array<float, 2>{300, 500}));
  EXPECT_TRUE(move_feature_window(s, view, {2000, 2000}, 300));
  // The chrome's 40 and 60 more make the shortest window of 100, so the corner stops at 712, 866.
  EXPECT_EQ(*s.window_moved, (std::array<float, 2>{1012 - 300, 974 - 8 - 40 - 60}));
  EXPECT_EQ(feature_window_corner(s, {272, 174, 900, 700}, below), (std::array<float, 2>{900 - 300, 700 - 8 - 100}))
      << "a view that shrank keeps it inside";
}

}  // namespace
}  // namespace vx::app
