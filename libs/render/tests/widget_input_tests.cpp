#include "render/widget_input.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "cube_fixture.hpp"

namespace vx::render {
namespace {

const ScreenRect kRect{0, 0, 400, 300};

ViewportInput idle() {
  ViewportInput in;
  in.rect = kRect;
  in.hovered = true;
  in.hover_position = Point2f{200, 150};
  return in;
}

// One press at `from`, dragged to `to` over frames of `step` points, then released.
void drag(Viewport& v, Point2f from, Point2f to, int frames, bool primary = true, bool shift = false,
          bool ctrl = false) {
  for (int i = 1; i <= frames; ++i) {
    ViewportInput in = idle();
    in.pressed_here = in.dragged = true;
    in.primary_down = primary;
    in.secondary_or_middle_down = !primary;
    in.any_down = true;
    in.shift = shift;
    in.ctrl = ctrl;
    in.press_origin = from;
    const float t = float(i) / float(frames);
    in.pointer = Point2f{from[0] + t * (to[0] - from[0]), from[1] + t * (to[1] - from[1])};
    viewport_input(v, in);
  }
  viewport_input(v, idle());
}

TEST(WidgetInput, DragsOrbitPanOrDoNothingBySizeButtonsAndModifiers) {
  const Camera start = new_viewport().camera;
  {
    Viewport v = new_viewport();
    drag(v, {100, 100}, {102, 100}, 2);  // 2 points: below the threshold
    EXPECT_EQ(v.camera, start);
    EXPECT_FALSE(v.drag_anchor);
  }
  {
    Viewport v = new_viewport();
    drag(v, {100, 100}, {200, 100}, 5);
    // 100 points sideways at 0.008 rad each turn about the vertical only: pitch and horizon stay.
    EXPECT_NEAR(v.camera.yaw, start.yaw - 0.8f, 1e-4);
    EXPECT_NEAR(v.camera.pitch, start.pitch, 1e-5);
    EXPECT_NEAR(v.camera.roll, 0.0f, 1e-5);
    EXPECT_EQ(v.camera.target, start.target);
  }
  {
    Viewport v = new_viewport();
    drag(v, {100, 100}, {200, 100}, 5, true, true);
    EXPECT_FLOAT_EQ(v.camera.yaw, start.yaw);
    EXPECT_NE(v.camera.target, start.target);
  }
  {
    Viewport v = new_viewport();
    drag(v, {100, 100}, {200, 100}, 5, true, false, true);  // Ctrl: the camera stays
    EXPECT_EQ(v.camera, start);
  }
  {
    Viewport v = new_viewport();
    v.primary_drag_reserved = true;
    drag(v, {100, 100}, {200, 100}, 5);
    EXPECT_EQ(v.camera, start);
    drag(v, {100, 100}, {200, 100}, 5, false);  // the middle button pans anyway
    EXPECT_NE(v.camera.target, start.target);
  }
}

TEST(WidgetInput, WheelAndPinchZoomWithinTheLimits) {
  Viewport v = new_viewport();
  ViewportInput in = idle();
  in.scroll = 100;
  viewport_input(v, in);
  EXPECT_NEAR(v.camera.distance, 60 * 0.85f, 1e-4);
  in.scroll = -1e9f;
  viewport_input(v, in);
  EXPECT_FLOAT_EQ(v.camera.distance, 1'000'000.0f);
  in.scroll = 1e9f;
  viewport_input(v, in);
  EXPECT_FLOAT_EQ(v.camera.distance, 0.05f);
  in.scroll = 0;
  v.camera.distance = 60;
  for (float z : {0.0f, -2.0f, INFINITY}) {
    in.gesture = TouchGesture{{0, 0}, z};
    viewport_input(v, in);
    EXPECT_FLOAT_EQ(v.camera.distance, 60.0f) << z;
  }
  in.gesture = TouchGesture{{0, 0}, 2.0f};
  viewport_input(v, in);
  EXPECT_FLOAT_EQ(v.camera.distance, 30.0f);
  // Too small a room touches nothing.
  in.rect = {0, 0, 7, 300};
  EXPECT_FALSE(viewport_input(v, in).shown);
  EXPECT_FLOAT_EQ(v.camera.distance, 30.0f);
}

TEST(WidgetInput, HoverWaitsForAStillViewAndPicksOncePerKey) {
  Viewport v = new_viewport();
  set_scene_mesh_fitted(v, test::shared_cube());
  ViewportInput in = idle();
  in.hover_position = project_point(v.camera, kRect, {0.5f, 0.5f, 1});
  EXPECT_TRUE(viewport_input(v, in).repaint_soon);  // the view moved since the last frame
  EXPECT_FALSE(v.hover);
  EXPECT_FALSE(viewport_input(v, in).repaint_soon);
  EXPECT_EQ(v.hover, face_pick(5));
  ASSERT_TRUE(v.hover_key);
  EXPECT_EQ(v.hover_key->size(), 27u);
  v.hover = face_pick(0);  // the same key does not pick again
  viewport_input(v, in);
  EXPECT_EQ(v.hover, face_pick(0));
  v.clip_plane = SectionPlane{};
  viewport_input(v, in);
  EXPECT_EQ(v.hover_key->size(), 31u);
  in.hovered = false;
  viewport_input(v, in);
  EXPECT_FALSE(v.hover);
  EXPECT_FALSE(v.hover_key);
}

// A turned camera, a wider room or a camera switched to orthographic and back is a moved view: the hover
// waits a frame, then picks again under the same pointer.
TEST(WidgetInput, TheHoverWaitsAgainAfterEveryChangeOfView) {
  Viewport v = new_viewport();
  set_scene_mesh_fitted(v, test::shared_cube());
  ViewportInput in = idle();
  in.hover_position = project_point(v.camera, kRect, {0.5f, 0.5f, 1});
  viewport_input(v, in);
  viewport_input(v, in);
  ASSERT_EQ(v.hover, face_pick(5));
  const auto moved = [&](const char* what) {
    EXPECT_TRUE(viewport_input(v, in).repaint_soon) << what;
    EXPECT_FALSE(v.hover) << what;
    EXPECT_FALSE(viewport_input(v, in).repaint_soon) << what;
    EXPECT_EQ(v.hover, face_pick(5)) << what;
  };
  v.camera.yaw += 0.01f;
  moved("turned");
  in.rect.width = 420;
  moved("wider");
  v.camera.orthographic = true;
  moved("orthographic");
  v.camera.orthographic = false;
  moved("perspective again");
  v.camera.far *= 2;
  moved("farther far plane");
  // Turned away and back to the very same camera under the same pointer: picked again all the same.
  const OrbitCamera before = v.camera;
  v.camera.yaw += 0.3f;
  EXPECT_TRUE(viewport_input(v, in).repaint_soon);
  v.camera = before;
  moved("turned back");
}

TEST(WidgetInput, ClicksReplaceToggleOrClearTheSelection) {
  Viewport v = new_viewport();
  set_scene_mesh_fitted(v, test::shared_cube());
  const auto click = [&](Point3f at, bool shift = false, bool ctrl = false) {
    ViewportInput in = idle();
    in.clicked = true;
    in.shift = shift;
    in.ctrl = ctrl;
    in.click_position = project_point(v.camera, kRect, at);
    viewport_input(v, in);
  };
  click({0.5f, 0.5f, 1});
  EXPECT_EQ(v.selection.picks, (std::vector<ModelPick>{face_pick(5)}));
  EXPECT_TRUE(v.last_click_hit.found);
  click({0.5f, 0.0f, 0.5f}, true);  // Shift adds the front side
  EXPECT_EQ(v.selection.picks, (std::vector<ModelPick>{face_pick(5), face_pick(2)}));
  click({0.5f, 0.5f, 1}, false, true);  // Ctrl on a selected face removes it
  EXPECT_EQ(v.selection.picks, (std::vector<ModelPick>{face_pick(2)}));
  click({0.5f, 0.5f, 1}, false, true);  // and adds it again at the end
  EXPECT_EQ(v.selection.picks, (std::vector<ModelPick>{face_pick(2), face_pick(5)}));
  click({40, 40, 40}, true);  // empty space with Shift keeps the selection
  EXPECT_EQ(v.selection.picks.size(), 2u);
  click({40, 40, 40});
  EXPECT_TRUE(v.selection.picks.empty());
  EXPECT_FALSE(v.last_click_hit.found);
  // Edges win over faces, whatever the pick switches say.
  set_edge_polylines(v, test::cube_edges());
  v.pick_edges = v.pick_faces = false;
  click({0.5f, 0, 1});
  ASSERT_EQ(v.selection.picks.size(), 1u);
  EXPECT_EQ(v.selection.picks[0].kind, kEdgePick);
}

}  // namespace
}  // namespace vx::render
