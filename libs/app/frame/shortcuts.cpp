#include "app/frame/shortcuts.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "app/documents/document_job.hpp"
#include "app/documents/file_actions.hpp"
#include "app/documents/saving.hpp"
#include "app/edit/edits.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/rebuild/rebuild.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {

namespace {

bool editor_open(const AppState& app) {
  return app.edit_mode == EditMode::Sketch || app.edit_mode == EditMode::Form || app.edit_mode == EditMode::Sketch3d;
}

void run_file_keys(AppState& app, const ShortcutInput& in) {
  using namespace keys;
  if (in.consume(kS, kCtrl | kShift)) save_document_as(app);
  else if (in.consume(kS, kCtrl)) (void)save_document(app);
  else if (in.consume(kO, kCtrl)) request_file_action(app, file_action::Open{});
  else if (in.consume(kN, kCtrl)) request_file_action(app, file_action::New{});
}

void clear_selection(AppState& app) {
  app.viewport.selection.picks.clear();
  app.selected_feature.reset();
  app.selected_body.reset();
  app.body_selected = false;
}

void run_edit_keys(AppState& app, const ShortcutInput& in) {
  using namespace keys;
  if (in.consume(kZ, kCtrl | kShift) || in.consume(kY, kCtrl)) redo(app);
  else if (in.consume(kZ, kCtrl)) undo(app);
  if (in.consume(kG, kCtrl)) {
    switch_part_state(app);
    app.part_state->clear_feature_cache = true;
    request_rebuild(app);
  }
  if (!in.popup_open && in.consume(kEscape, 0)) clear_selection(app);
}

}  // namespace

ShortcutGate shortcut_gate(const AppState& app, bool text_focus) {
  if (app.file_task->has_value()) return {};
  const bool editor = editor_open(app);
  return {.file = !editor && !app.files->pending_action && !app.files->dialog,
          .edit = !editor && !text_focus};
}

render::Viewport& key_viewport(AppState& app) {
  return app.edit_mode == EditMode::Assembly ? app.assembly_viewport : app.viewport;
}

std::optional<StandardView> standard_view_key(const std::function<bool(int key)>& pressed_plain) {
  constexpr std::pair<int, StandardView> order[] = {{keys::k1, StandardView::Isometric},
                                                    {keys::k2, StandardView::Top},
                                                    {keys::k3, StandardView::Front},
                                                    {keys::k4, StandardView::Right}};
  for (const auto& [key, view] : order)
    if (pressed_plain(key)) return view;
  return std::nullopt;
}

void set_standard_view(AppState& app, render::Camera& camera, StandardView view) {
  constexpr float pi = std::numbers::pi_v<float>;
  switch (view) {
    case StandardView::Isometric:
      camera.yaw = -pi / 4.0f, camera.pitch = 0.615f;
      app.view_name = i18n::ui("Isometrique", "Isometric");
      break;
    case StandardView::Top:
      camera.yaw = -pi / 2.0f, camera.pitch = pi / 2.0f;
      app.view_name = i18n::ui("Dessus", "Top");
      break;
    case StandardView::Front:
      camera.yaw = -pi / 2.0f, camera.pitch = 0.0f;
      app.view_name = i18n::ui("Face", "Front");
      break;
    case StandardView::Right:
      camera.yaw = 0.0f, camera.pitch = 0.0f;
      app.view_name = i18n::ui("Droite", "Right");
      break;
  }
  camera.roll = 0.0f;
}

void run_shortcuts(AppState& app, const ShortcutInput& input) {
  const ShortcutGate gate = shortcut_gate(app, input.text_focus);
  if (gate.file) run_file_keys(app, input);
  if (!gate.edit) return;
  run_edit_keys(app, input);
  render::Viewport& viewport = key_viewport(app);
  if (const auto view = standard_view_key(input.pressed_plain)) set_standard_view(app, viewport.camera, *view);
  if (input.pressed_plain(keys::kF) && viewport.mesh) (void)render::fit_camera(viewport.camera, viewport.mesh->positions);
}

}  // namespace vx::app
