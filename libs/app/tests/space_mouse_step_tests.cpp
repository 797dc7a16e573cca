// The window's 3D mouse step without a window or a device: which camera moves in which mode, the
// preview taking the motion while the settings window is open, the buttons in the part and assembly
// views only; and the preview box as the settings window paints it.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <mutex>

#include "app/frame/space_mouse_step.hpp"
#include "app/sketch/editor.hpp"
#include "app/sketch3d/sketch3d_state.hpp"
#include "app/spacemouse/space_mouse_preview.hpp"
#include "app/spacemouse/space_mouse_reader.hpp"
#include "app/start/app_start.hpp"
#include "app/state/interface_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/records/settings_records.hpp"
#include "pennox/i18n/text.hpp"
#include "persist/preferences.hpp"

namespace vx::app {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// An app state without a window, its reader put in by hand and marked connected, so no thread runs
// and the test itself plays the device. Time is a private value that the tests advance, which
// makes the length of each step exact.
struct Device {
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  Clock::time_point now = Clock::now();
  Device() {
    app.menus->space_mouse = SpaceMouseReader{};
    app.menus->space_mouse->shared->connected = true;
  }
  void set(SpaceMouseMotion m) {
    std::lock_guard lock(app.menus->space_mouse->shared->mutex);
    app.menus->space_mouse->shared->motion = m;
  }
  // Two frames 50 ms apart: the first starts the clock, the second moves.
  bool push(SpaceMouseMotion m) {
    set(m);
    (void)space_mouse_step(app, now);
    // A step of 50 ms at full deflection zooms by 1 + 0.05 × 1.35 = 1.0675, the factor expected
    // below.
    now += 50ms;
    // Taken while the cap is still deflected, because the released frame that follows has nothing
    // left to move.
    const bool more = space_mouse_step(app, now);
    // The released frame stops the clock, so the next push again spends its first frame on
    // starting it and moves for exactly one step.
    now += 1s;
    set({});
    (void)space_mouse_step(app, now);
    return more;
  }
};

// One state is walked through the modes in turn, and each check starts from the cameras the last
// one left. That is why the copies to compare with are taken before the push they belong to.
TEST(SpaceMouseStep, TheMotionMovesTheCameraOfTheModeAndThePreviewWhileItsWindowIsOpen) {
  Device d;
  EXPECT_TRUE(space_mouse_connected(d.app));
  const render::Camera part = d.app.viewport.camera;
  const render::Camera assembly = d.app.assembly_viewport.camera;
  EXPECT_TRUE(d.push({0, 350, 0, 0, 0, 0, 0})) << "deflected: another frame is wanted";
  EXPECT_NEAR(d.app.viewport.camera.distance, part.distance * 1.0675f, 1e-3f);
  EXPECT_EQ(d.app.assembly_viewport.camera, assembly) << "the part view's mode moves the part view only";

  toggle_space_mouse_settings(d.app);
  ASSERT_TRUE(d.app.menus->space_mouse_preview);
  // Opening puts the preview at its fixed starting view, which the reopening further down is
  // compared with as well.
  EXPECT_EQ(*d.app.menus->space_mouse_preview, space_mouse_preview_camera());
  const render::Camera before = d.app.viewport.camera;
  (void)d.push({0, 0, 0, 0, 0, 350, 0});
  EXPECT_EQ(d.app.viewport.camera, before) << "only the preview turns";
  // The sixth axis is the spin, so yaw is the value that has to differ.
  EXPECT_NE(d.app.menus->space_mouse_preview->yaw, space_mouse_preview_camera().yaw);
  toggle_space_mouse_settings(d.app);
  // Closing drops the preview camera, so the turn made above cannot survive into the next opening.
  EXPECT_FALSE(d.app.menus->space_mouse_preview);
  toggle_space_mouse_settings(d.app);
  EXPECT_EQ(*d.app.menus->space_mouse_preview, space_mouse_preview_camera()) << "reopens from the isometric view";
  toggle_space_mouse_settings(d.app);

  d.app.edit_mode = EditMode::Drawing;
  // A drawing offers no camera. The push below is still stepped, but must leave the part's camera
  // as it was.
  EXPECT_EQ(space_mouse_camera(d.app), nullptr);
  const render::Camera still = d.app.viewport.camera;
  (void)d.push({0, 350, 0, 0, 0, 0, 0});
  EXPECT_EQ(d.app.viewport.camera, still);
  d.app.edit_mode = EditMode::Sketch;
  // Addresses are compared, which shows that the step would work on the editor's own camera and
  // not on a copy.
  EXPECT_EQ(space_mouse_camera(d.app), &d.app.sketch_editor->camera);
  d.app.edit_mode = EditMode::Sketch3d;
  EXPECT_EQ(space_mouse_camera(d.app), &d.app.sketch3d->camera) << "a 3D sketch turns its own view, not the part's";
}

// Bit 0 of the buttons is button one. The starting yaw, pitch and view name all differ from the
// isometric ones, so a press that did nothing could not pass.
TEST(SpaceMouseStep, ButtonOneTurnsThePartViewIsometricButtonsDoNothingElsewhere) {
  i18n::LanguageScope english(true);
  Device d;
  d.app.viewport.camera.yaw = 1.0f;
  d.app.viewport.camera.pitch = -0.3f;
  d.app.viewport.camera.distance = 42.0f;
  d.app.view_name = "Top";
  d.set({0, 0, 0, 0, 0, 0, 1});
  (void)space_mouse_step(d.app, d.now);
  // The isometric view is a yaw of -pi/4 and a pitch of about 35 degrees; the zoom is left alone.
  EXPECT_FLOAT_EQ(d.app.viewport.camera.yaw, -0.7853982f);
  EXPECT_FLOAT_EQ(d.app.viewport.camera.pitch, 0.615f);
  EXPECT_FLOAT_EQ(d.app.viewport.camera.distance, 42.0f);
  EXPECT_EQ(d.app.view_name, "Isometric");
  // Yaw is moved off again, so a second action of the held button would show as a return to
  // -0.785.
  d.app.viewport.camera.yaw = 1.0f;
  (void)space_mouse_step(d.app, d.now);
  EXPECT_FLOAT_EQ(d.app.viewport.camera.yaw, 1.0f) << "a held button acts once";

  // The release must be stepped too: without it the next press would count as still held, and the
  // sketch check would pass whatever the mode.
  d.set({});
  (void)space_mouse_step(d.app, d.now);
  d.app.edit_mode = EditMode::Sketch;
  d.set({0, 0, 0, 0, 0, 0, 1});
  (void)space_mouse_step(d.app, d.now);
  EXPECT_FLOAT_EQ(d.app.viewport.camera.yaw, 1.0f);
}

// The state comes straight from init_app_state with no reader put in, and a step must not create
// one. The axes can be set all the same, without a device.
TEST(SpaceMouseStep, NoReaderStartsWithoutSavedPreferencesAndAxesAreStoredWhenTheyChange) {
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  EXPECT_FALSE(space_mouse_step(app, Clock::now()));
  EXPECT_FALSE(app.menus->space_mouse) << "a state without a window starts no reader";
  EXPECT_FALSE(space_mouse_connected(app));
  persist::SpaceMouseAxes axes;
  axes.zoom = true;
  set_space_mouse_axes(app, axes);
  EXPECT_TRUE(app.spacemouse_axes->zoom);
}

TEST(SpaceMousePreview, TheBoxShowsItsFacesTowardTheEyeFarthestFirstAndTheTopInTheAccent) {
  // Left, top, right, bottom: a square of 220 by 220.
  const std::array<float, 4> rect{100, 50, 320, 270};
  const PreviewBox iso = space_mouse_preview_box(rect, space_mouse_preview_camera());
  ASSERT_EQ(iso.faces.size(), 3u);  // +X, -Y and +Z face an eye at (+, -, +)
  EXPECT_EQ(std::count_if(iso.faces.begin(), iso.faces.end(), [](const PreviewFace& f) { return f.top; }), 1);
  for (const PreviewFace& f : iso.faces) {
    EXPECT_GE(f.shade, 0.55f);
    EXPECT_LE(f.shade, 1.0f + 1e-6f);
    for (const auto& c : f.corners) {
      EXPECT_GT(c[0], rect[0]);
      EXPECT_LT(c[0], rect[2]);
      EXPECT_GT(c[1], rect[1]);
      EXPECT_LT(c[1], rect[3]);
    }
  }
  // The X axis line runs toward the screen's right, Z up.
  EXPECT_GT(iso.axes[0].to[0], iso.axes[0].from[0]);
  // Screen y grows downward, so an axis pointing up ends at a smaller y.
  EXPECT_LT(iso.axes[2].to[1], iso.axes[2].from[1]);

  render::Camera above = space_mouse_preview_camera();
  // Just short of pi/2, the eye stands over the box and inside the planes of its four sides, so
  // only the top is turned toward it.
  above.pitch = 1.5707f;
  const PreviewBox top = space_mouse_preview_box(rect, above);
  ASSERT_EQ(top.faces.size(), 1u);
  EXPECT_TRUE(top.faces[0].top);
  EXPECT_NEAR(top.faces[0].shade, 1.0f, 1e-4f);
}

TEST(SpaceMousePreview, FacingCubeFacesKeepsThoseTurnedTowardTheEye) {
  const std::vector<CubeFace> cube = {{{0, 0, 1}, {4, 5, 7, 6}}, {{0, 0, -1}, {0, 1, 3, 2}}, {{1, 0, 0}, {1, 3, 7, 5}}};
  auto far_above = facing_cube_faces(cube, {1, 1, 1}, {0, 0, 100});
  ASSERT_EQ(far_above.size(), 1u);
  EXPECT_EQ(far_above[0].second, 0u);
  // The eye is 100 above the centre and the face 1, so the eye stands 99 in front of it. The
  // second value is the face's index in the list.
  EXPECT_FLOAT_EQ(far_above[0].first, 99.0f);
  // From (50, 0, 50) the eye is 49 in front of both +z and +x, and 51 behind -z.
  EXPECT_EQ(facing_cube_faces(cube, {1, 1, 1}, {50, 0, 50}).size(), 2u);
  // An eye on a face's own plane does not see it.
  EXPECT_EQ(facing_cube_faces(cube, {2, 2, 2}, {0, 0, 2}).size(), 0u);
}

}  // namespace
}  // namespace vx::app
