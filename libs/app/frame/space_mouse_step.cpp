/*
 * Moves a camera with the 3D mouse once per frame. The step starts the reader when there is none,
 * then gives its motion to the settings preview if one exists, and otherwise to the camera of the
 * current editing mode. In the Part and Assembly modes the button events then act on that same
 * viewport. The reader and the preview both live in the interface state, which the connection test
 * and the settings toggle also use.
 */
#include "app/frame/space_mouse_step.hpp"

#include "app/settings/settings.hpp"
#include "app/sketch/editor.hpp"
#include "app/sketch3d/sketch3d_state.hpp"
#include "app/spacemouse/hid_backend.hpp"
#include "app/spacemouse/space_mouse_camera.hpp"
#include "app/spacemouse/space_mouse_reader.hpp"
#include "app/state/form_state.hpp"
#include "app/state/interface_state.hpp"
#include "app/view/view_commands.hpp"
#include "persist/preferences.hpp"
#include "render/camera_ops.hpp"
#include "tessellate/display_mesh.hpp"

namespace vx::app {

// Null in a mode that has no case here; space_mouse_step hands the pointer on to apply_space_mouse
// without testing it.
render::Camera* space_mouse_camera(AppState& app) {
  switch (app.edit_mode) {
    case EditMode::Part: return &app.viewport.camera;
    case EditMode::Sketch3d: return &app.sketch3d->camera;
    case EditMode::Assembly: return &app.assembly_viewport.camera;
    case EditMode::Sketch: return &app.sketch_editor->camera;
    case EditMode::Form: return &app.form->viewport.camera;
    default: return nullptr;
  }
}

bool space_mouse_connected(const AppState& app) {
  return app.menus->space_mouse && app.menus->space_mouse->connected();
}

void toggle_space_mouse_settings(AppState& app) {
  auto& preview = app.menus->space_mouse_preview;
  if (preview) preview.reset();
  else preview = space_mouse_preview_camera();
}

void set_space_mouse_axes(AppState& app, const persist::SpaceMouseAxes& axes) {
  // Equal axes return before the preferences are touched, so setting the same values again writes
  // nothing.
  if (axes == *app.spacemouse_axes) return;
  *app.spacemouse_axes = axes;
  update_preference(app, [&](persist::Preferences& p) { p.spacemouse = axes; });
}

bool space_mouse_step(AppState& app, std::chrono::steady_clock::time_point now) {
  // Whatever a new sketch, a restored view or the 3D mouse left in the sketcher's camera, it draws
  // orthographic.
  app.sketch_editor->camera.orthographic = true;
  InterfaceState& menus = *app.menus;
  if (!menus.space_mouse && app.persist_preferences) menus.space_mouse = start_space_mouse();
  if (!menus.space_mouse) return false;
  SpaceMouseReader& reader = *menus.space_mouse;
  const persist::SpaceMouseAxes axes = *app.spacemouse_axes;
  // While the preview exists the workspace's camera stays still and the buttons do nothing.
  if (menus.space_mouse_preview) {
    (void)apply_space_mouse(reader, &*menus.space_mouse_preview, kSpaceMousePreviewHeight, axes, now);
    return space_mouse_active(reader);
  }
  render::Camera* camera = space_mouse_camera(app);
  const std::vector<SpaceMouseButton> events = apply_space_mouse(reader, camera, kSpaceMouseViewHeight, axes, now);
  const bool moving = space_mouse_active(reader);
  if (app.edit_mode != EditMode::Part && app.edit_mode != EditMode::Assembly) return moving;
  render::Viewport& view = app.edit_mode == EditMode::Assembly ? app.assembly_viewport : app.viewport;
  for (const SpaceMouseButton b : events) {
    // Button 0 gives the isometric view, a yaw of -45 degrees and a pitch of about 35.2, written
    // in radians. Another button fits the view, and does nothing without a mesh.
    if (b == 0) {
      view.camera.yaw = -0.7853982f;
      view.camera.pitch = 0.615f;
      view.camera.roll = 0.0f;
      app.view_name = std::string(standard_view_label(StandardView::Isometric));
    } else if (view.mesh) {
      (void)render::fit_camera(view.camera, view.mesh->positions);
    }
  }
  return moving;
}

}  // namespace vx::app
