// The sketch view's camera under the wheel, the middle and right drags and a two-finger gesture.
#include "app/sketch/sketch_camera.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sketch/model/model.hpp"
#include "sketch_editor_fixture.hpp"

namespace vx::app {
namespace {

using sketch_fixture::editor_on;
using sketch_fixture::kSketchRect;

TEST(SketchCamera, TheWheelZoomsAboutThePointWithinItsBounds) {
  SketchEditor e = editor_on(sketch::empty_sketch());
  const ScreenPoint at = sketch_to_screen(e, 12.0, -7.0, kSketchRect);
  const float distance = e.camera.distance;
  // A wheel zoom returns false although it changes the camera: the tests below get true just for a
  // drag or a gesture.
  EXPECT_FALSE(sketch_camera_input(e, kSketchRect, {.position = at, .scroll = 40.0f}));
  EXPECT_NEAR(e.camera.distance, 0.94f * distance, 1e-4f);
  // The same sketch point, projected again through the zoomed camera, must stay within 0.05 of its
  // old place; a zoom about the view's centre would shift it.
  const ScreenPoint again = sketch_to_screen(e, 12.0, -7.0, kSketchRect);
  EXPECT_NEAR(again[0], at[0], 0.05f);
  EXPECT_NEAR(again[1], at[1], 0.05f);
  EXPECT_GT(e.pixels_per_unit, 0.0f);
  // Without the pointer over the view the wheel does nothing.
  EXPECT_FALSE(sketch_camera_input(e, kSketchRect, {.scroll = 40.0f}));
  EXPECT_NEAR(e.camera.distance, 0.94f * distance, 1e-4f);
  for (int i = 0; i < 400; ++i) sketch_zoom_at(e, kSketchRect, at, 600.0f);
  EXPECT_FLOAT_EQ(e.camera.distance, 0.001f);
  // This run starts from the lower bound, so its 400 steps must cover 0.001 to 1e6, a factor of
  // 1e9 or at least 5.3 percent a step.
  for (int i = 0; i < 400; ++i) sketch_zoom_at(e, kSketchRect, at, -600.0f);
  EXPECT_FLOAT_EQ(e.camera.distance, 1e6f);
}

TEST(SketchCamera, DragsPanOrOrbitAndEndThePointerHandling) {
  struct Case {
    bool middle, right, shift;
    bool pans, orbits;
  };
  // Middle pans, shift turns that into an orbit, and right orbits with or without shift. The last
  // row has movement but no button, so dx and dy alone must change nothing.
  for (const Case c : {Case{true, false, false, true, false}, Case{true, false, true, false, true},
                       Case{false, true, false, false, true}, Case{false, true, true, false, true},
                       Case{false, false, false, false, false}}) {
    SketchEditor e = editor_on(sketch::empty_sketch());
    const render::OrbitCamera before = e.camera;
    const bool moved = sketch_camera_input(
        e, kSketchRect, {.middle_drag = c.middle, .right_drag = c.right, .shift = c.shift, .dx = 30.0f, .dy = -12.0f});
    SCOPED_TRACE(testing::Message() << c.middle << c.right << c.shift);
    EXPECT_EQ(moved, c.pans || c.orbits);
    EXPECT_EQ(e.camera.target != before.target, c.pans);
    EXPECT_EQ(e.camera.yaw != before.yaw || e.camera.pitch != before.pitch, c.orbits);
  }
}

TEST(SketchCamera, ATwoFingerGesturePansAndPinchesAloneInItsFrame) {
  SketchEditor e = editor_on(sketch::empty_sketch());
  const float distance = e.camera.distance;
  const auto target = e.camera.target;
  // The gesture wins over a right drag of the same frame: it pans, it does not orbit.
  const float yaw = e.camera.yaw;
  // The third gesture number is the pinch scale, which divides the distance: 2 halves it.
  EXPECT_TRUE(sketch_camera_input(e, kSketchRect, {.right_drag = true, .dx = 40.0f, .gesture = TouchGesture{20.0f, 0.0f, 2.0f}}));
  EXPECT_EQ(e.camera.yaw, yaw);
  EXPECT_NE(e.camera.target, target);
  EXPECT_NEAR(e.camera.distance, distance / 2.0f, 1e-4f);
  // A huge pinch stops at 0.05, a higher floor than the 0.001 the wheel reaches.
  EXPECT_TRUE(sketch_camera_input(e, kSketchRect, {.gesture = TouchGesture{0.0f, 0.0f, 1e9f}}));
  EXPECT_FLOAT_EQ(e.camera.distance, 0.05f);
  // A scale that is zero, negative or not finite leaves the distance alone, yet the call still
  // returns true, so the gesture keeps its frame.
  for (const float bad : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    EXPECT_TRUE(sketch_camera_input(e, kSketchRect, {.gesture = TouchGesture{0.0f, 0.0f, bad}}));
    EXPECT_FLOAT_EQ(e.camera.distance, 0.05f) << bad;
  }
}

}  // namespace
}  // namespace vx::app
