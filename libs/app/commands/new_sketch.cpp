/*
 * Creates an empty sketch feature on a chosen plane and opens it in the editor. The plane comes
 * from the selection or from a base plane left in app.commands.sketch_plane, and every route ends
 * in new_sketch. Picking is done in two steps: pick_sketch_plane raises a flag and waits, then
 * finish_plane_pick lowers it and makes the sketch.
 */
#include "app/commands/new_sketch.hpp"

#include <algorithm>

#include "app/base/status.hpp"
#include "app/edit/edits.hpp"
#include "app/edit/open_edit.hpp"
#include "app/selection/selection.hpp"
#include "app/sketch/editor.hpp"
#include "doc-model/document/document.hpp"
#include "pennox/i18n/text.hpp"
#include "sketch/model/model.hpp"

namespace vx::app {

namespace {

// The selected feature when it is a construction plane (one of the eight plane constructions, or an
// external plane).
std::optional<doc::FeatureId> selected_datum_plane(const AppState& app) {
  const doc::Part* part = active_part_record(app);
  if (!part || !app.selected_feature) return std::nullopt;
  const doc::Feature* f = doc::find_feature(*part, *app.selected_feature);
  const auto* c = f ? std::get_if<doc::feature_kind::Construction>(&f->kind) : nullptr;
  if (!c) return std::nullopt;
  if (const auto* external = std::get_if<doc::construction::External>(&c->value))
    return std::holds_alternative<doc::external_geometry::Plane>(external->value.geometry) ? std::optional(f->id)
                                                                                            : std::nullopt;
  // The first eight alternatives of the construction variant are the planes, so its order matters
  // here: index 7 is accepted, index 8 is not.
  return c->value.index() < 8 ? std::optional(f->id) : std::nullopt;
}

void show_pick_prompt(AppState& app) {
  set_status(app.status,
             i18n::ui("Esquisse : cliquez un plan ou une face plane (Echap pour annuler)",
                      "Sketch: click a plane or a planar face (Esc to cancel)"),
             StatusKind::Info);
}

}  // namespace

bool new_sketch(AppState& app) {
  SketchEditor& editor = *app.sketch_editor;
  // The pending choice is used once, then kept as the editor's base plane, which later sketches
  // start from.
  if (app.commands.sketch_plane) {
    editor.base_plane = *app.commands.sketch_plane;
    app.commands.sketch_plane.reset();
  }
  doc::SketchPlane plane = doc::sketch_plane::Base{editor.base_plane, 0.0};
  // A selected planar face wins over a construction plane, and both win over the base plane.
  if (auto face = selected_planar_face(app)) plane = doc::sketch_plane::Face{*face};
  else if (auto datum = selected_datum_plane(app)) plane = doc::sketch_plane::Datum{*datum};
  const doc::Part* part = active_part_record(app);
  if (!part) return false;
  doc::feature_kind::Sketch kind{doc::SketchFeature{std::move(plane), sketch::empty_sketch(), {}}};
  // The unique name is what finds the feature again after the insertion, since its id is not known
  // here.
  const std::string name = doc::unique_feature_name(*part, doc::default_feature_name(kind));
  if (!insert_feature(app, doc::Feature{{}, name, false, std::move(kind), std::nullopt})) return false;
  // The part gave it its id; its name is its own.
  const doc::Part* after = active_part_record(app);
  const auto added = std::find_if(after->features.begin(), after->features.end(),
                                  [&](const doc::Feature& f) { return f.name == name; });
  if (added == after->features.end()) return false;
  return open_feature_editor(app, added->id, true);
}

bool new_sketch_command(AppState& app, std::optional<doc::BasePlane> plane) {
  if (plane) {
    // A face or construction plane still selected would win over the given base plane in
    // new_sketch.
    app.viewport.selection.picks.clear();
    app.selected_feature.reset();
    app.commands.sketch_plane = plane;
  }
  return new_sketch(app);
}

void pick_sketch_plane(AppState& app) {
  app.commands.plane_pick = true;
  app.commands.plane_pick_for_section = false;
  app.viewport.selection.picks.clear();
  app.selected_feature.reset();
  show_pick_prompt(app);
}

void pick_plane_from_form(AppState& app) {
  if (app.edit_mode != EditMode::Form || !app.editing_feature) return;
  // Noted before the form closes, while editing_feature still names it.
  app.sketch_editor->reopen_after_sketch = *app.editing_feature;
  close_form_edit(app, true);
  pick_sketch_plane(app);
}

bool finish_plane_pick(AppState& app) {
  if (!app.commands.plane_pick) return false;
  // Lowered before the sketch is made, so the picking ends even if new_sketch fails.
  app.commands.plane_pick = false;
  app.commands.plane_pick_for_section = false;
  return new_sketch(app);
}

}  // namespace vx::app
