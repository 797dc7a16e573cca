#include "app/frame/shortcuts.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/assembly/assembly_view.hpp"
#include "app/assembly_scene/assembly_state.hpp"
#include "app/assembly_scene/part_bodies.hpp"
#include "app/commands/creation.hpp"
#include "app/documents/document_job.hpp"
#include "app/documents/file_actions.hpp"
#include "app/documents/open_documents.hpp"
#include "app/documents/saving.hpp"
#include "app/dialogs/feature_window.hpp"
#include "app/drawing/drawing_canvas.hpp"
#include "app/drawing/drawing_projection.hpp"
#include "app/drawing/drawing_state.hpp"
#include "app/edit/edits.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/frame/plane_pick_end.hpp"
#include "app/frame/tabs.hpp"
#include "app/rebuild/rebuild.hpp"
#include "app/selection/selection.hpp"
#include "app/simulation/simulation_state.hpp"
#include "app/state/dialog_session.hpp"
#include "app/interaction/interaction_state.hpp"
#include "app/interaction/measure_items.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/edits/workspace_tools.hpp"
#include "features/evaluate.hpp"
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

// The faces and edges, the picked points and sketch items, the feature, the plane chosen in the tree or the
// view, and the body: a plane left chosen would take the next Sketch without a click.
void clear_selection(AppState& app) {
  app.viewport.selection.picks.clear();
  app.interaction->reference_picks.clear();
  app.selected_feature.reset();
  app.commands.sketch_plane.reset();
  app.selected_body.reset();
  app.body_selected = false;
}

bool nothing_selected(const AppState& app) {
  return app.viewport.selection.picks.empty() && app.interaction->reference_picks.empty() && !app.selected_feature &&
         !app.commands.sketch_plane && !app.selected_body;
}

void delete_faces(AppState& app) {
  if (app.edit_mode != EditMode::Part || app.dialog->feature || app.editing_feature) return;
  if (picked_face_refs(app).empty()) return;
  start_surface_feature(app, doc::SurfaceTool::Remove);
}

void run_edit_keys(AppState& app, const ShortcutInput& in) {
  using namespace keys;
  if (in.consume(kZ, kCtrl | kShift) || in.consume(kY, kCtrl)) {
    const ItemCounts before = item_counts(app);
    redo(app);
    show_items_redone(app, before);
    show_item_left_after_step(app);
  } else if (in.consume(kZ, kCtrl)) {
    undo(app);
    show_item_left_after_step(app);
  }
  if (in.consume(kG, kCtrl)) {
    switch_part_state(app);
    app.part_state->clear_feature_cache = true;
    request_rebuild(app);
  }
  if (in.consume(kF2, 0))
    if (auto target = rename_target(app)) app.commands.rename = std::move(target);
  if (in.consume(kDelete, 0)) {
    if (app.edit_mode == EditMode::Drawing) (void)delete_drawing_selection(app);
    else delete_faces(app);
  }
  if (!in.popup_open && in.consume(kEscape, 0)) escape(app);
}

}  // namespace

std::optional<RenameTarget> rename_target(const AppState& app) {
  using Kind = RenameTarget::Kind;
  const doc::Document& d = *app.document;
  if (app.edit_mode == EditMode::Assembly && app.assembly->selected_component) {
    const doc::ComponentId id = *app.assembly->selected_component;
    if (app.active_assembly >= d.assemblies.size()) return std::nullopt;
    for (const doc::Component& c : d.assemblies[app.active_assembly].components)
      if (c.id == id) return RenameTarget{Kind::Component, app.active_assembly, {}, {}, id, c.name};
    return std::nullopt;
  }
  const std::size_t part = active_part(app);
  if (part >= d.parts.size()) return std::nullopt;
  if (app.selected_feature) {
    const doc::Feature* f = doc::find_feature(d.parts[part], *app.selected_feature);
    if (f == nullptr) return std::nullopt;
    return RenameTarget{Kind::Feature, part, f->id, {}, {}, f->name};
  }
  if (app.selected_body && app.evaluation) {
    const SharedBodyRows rows = list_part_bodies(d.parts[part], *app.evaluation);
    if (!rows) return std::nullopt;
    for (const BodyRow& row : rows->rows)
      if (row.body == *app.selected_body) return RenameTarget{Kind::Body, part, {}, row.body, {}, row.name};
    return std::nullopt;
  }
  // With nothing in it chosen, the key names the part itself: its root row is what the tree then stands on.
  if (app.edit_mode == EditMode::Part && !app.selected_body)
    return RenameTarget{Kind::Part, part, {}, {}, {}, d.parts[part].name};
  return std::nullopt;
}

void escape(AppState& app) {
  CommandState& c = app.commands;
  // The drawing's tool ends; its selection stays.
  if (app.edit_mode == EditMode::Drawing) {
    end_drawing_tool(*app.drawing);
    // A new drawing's projection for a tool call is given up as its client gives it up: the call
    // answers cancelled and takes its drawing back.
    if (drawing_job_running(app) && app.drawing->job_cancel) app.drawing->job_cancel->store(true);
    return;
  }
  if (c.plane_pick) {
    end_plane_pick(app);
  } else if (app.edit_mode == EditMode::Part && c.measure_mode && nothing_selected(app)) {
    close_measure_tool(app);
  } else if (app.simulation_workspace && app.simulation->selected_condition) {
    // The condition lets go first: the next face clicks start the next condition, not this one.
    SimulationState& s = *app.simulation;
    s.selected_condition.reset();
    s.contact_side_b = false;
    s.mesh_picks.clear();
    s.viewport.selection.picks.clear();
    app.assembly_viewport.selection.picks.clear();
    clear_selection(app);
  } else if (app.edit_mode == EditMode::Assembly) {
    assembly_escape(app);
  } else {
    clear_selection(app);
  }
}

ShortcutGate shortcut_gate(const AppState& app, bool text_focus) {
  if (app.file_task->has_value()) return {};
  const bool editor = editor_open(app);
  // The file dialog is modal and reads its own keys (Delete, Ctrl+A, the arrows, Escape): none of them
  // may reach the model behind it.
  return {.file = !editor && !app.files->pending_action && !app.files->dialog,
          .edit = !editor && !text_focus && !app.files->dialog};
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
  const StandardViewAngles angles = standard_view_angles(view);
  camera.yaw = angles.yaw;
  camera.pitch = angles.pitch;
  camera.roll = 0.0f;
  app.view_name = standard_view_label(view);
}

void run_shortcuts(AppState& app, const ShortcutInput& input) {
  // The one key heard while a drawing call's projection holds the job slot: Escape in the sheet gives the
  // call up, as the card's Cancel does.
  if (drawing_job_running(app) && !input.popup_open && input.consume(keys::kEscape, 0)) escape(app);
  const ShortcutGate gate = shortcut_gate(app, input.text_focus);
  if (gate.file) run_file_keys(app, input);
  if (!gate.edit) return;
  run_edit_keys(app, input);
  render::Viewport& viewport = key_viewport(app);
  if (const auto view = standard_view_key(input.pressed_plain)) set_standard_view(app, viewport.camera, *view);
  if (input.pressed_plain(keys::kF) && viewport.mesh) {
    if (&viewport == &app.viewport) (void)fit_part_view(app);
    else (void)apply_assembly_view_command(app, view_command::Fit{});
  }
}

}  // namespace vx::app
