#include "app/frame/plane_pick_end.hpp"

#include <optional>
#include <utility>
#include <variant>

#include "app/edit/form_edit.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/selection/selection.hpp"
#include "app/sketch/editor.hpp"
#include "doc-model/document/document.hpp"

namespace vx::app {

void end_plane_pick(AppState& app) {
  app.commands.plane_pick = false;
  app.commands.plane_pick_for_section = false;
  // A plane asked for from inside a Form: the Form comes back, and no later sketch reopens it.
  const std::optional<doc::FeatureId> form = std::exchange(app.sketch_editor->reopen_after_sketch, std::nullopt);
  if (!form || app.edit_mode != EditMode::Part || app.render_workspace || app.simulation_workspace) return;
  const doc::Part* part = active_part_record(app);
  const doc::Feature* f = part ? doc::find_feature(*part, *form) : nullptr;
  if (!f || !std::holds_alternative<doc::feature_kind::Form>(f->kind)) return;
  wait_for_rebuild(app);
  edit_form_feature(app, *form);
}

}  // namespace vx::app
