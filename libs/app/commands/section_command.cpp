#include "app/commands/section_command.hpp"

#include "app/base/status.hpp"
#include "app/commands/new_sketch.hpp"
#include "app/dialogs/reference_labels.hpp"
#include "app/interaction/hover_targets.hpp"
#include "app/interaction/interaction_state.hpp"
#include "app/state/app_state.hpp"
#include "app/selection/selection.hpp"
#include "app/view/section_view.hpp"
#include "doc-model/document/document.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {

namespace {

void end_plane_pick(AppState& app) {
  app.commands.plane_pick = false;
  app.commands.plane_pick_for_section = false;
}

// The view is drawn before the click is read: one more frame shows the new cut.
void repaint(const AppState& app) {
  if (app.ui) app.ui->request_repaint(std::chrono::milliseconds(0));
}

// The plane the selection designates for a section: a construction plane chosen in the tree, else a
// planar face of the view.
std::optional<doc::PlaneRef> selected_section_plane(const AppState& app) {
  if (app.selected_feature)
    if (const doc::Part* part = active_part_record(app))
      if (const doc::Feature* f = doc::find_feature(*part, *app.selected_feature);
          f && std::holds_alternative<doc::feature_kind::Construction>(f->kind))
        return doc::PlaneRef{doc::plane_ref::Datum{f->id}};
  if (auto face = selected_planar_face(app)) return doc::PlaneRef{doc::plane_ref::Face{std::move(*face)}};
  return std::nullopt;
}

// Takes the plane when it resolves on the evaluated part (a construction axis or point does not).
bool set_section(AppState& app, doc::PlaneRef plane) {
  const SectionState before = app.section;
  app.section = SectionState{std::move(plane), 0.0, false};
  if (section_plane(app)) return true;
  app.section = before;
  return false;
}

// A plane clicked while the section awaited one: it ends the wait and the status names it.
bool take_picked_section_plane(AppState& app, doc::PlaneRef plane) {
  std::string text = std::string(i18n::ui("Plan de coupe", "Section plane")) + " : " + plane_ref_label(app, plane);
  if (!set_section(app, std::move(plane))) return false;
  end_plane_pick(app);
  repaint(app);
  set_status_owned(app.status, std::move(text), StatusKind::Ok);
  return true;
}

}  // namespace

void section_command(AppState& app) {
  repaint(app);
  // A section on goes off, whatever is selected; a plane pick it awaited ends with it.
  if (app.section.plane) {
    app.section = SectionState{};
    if (app.commands.plane_pick_for_section) {
      end_plane_pick(app);
      app.interaction->hover_target = {};
    }
    return;
  }
  // Its controls are in the right pane.
  app.right_pane_visible = true;
  if (auto chosen = selected_section_plane(app); chosen && set_section(app, std::move(*chosen))) return;
  app.section = SectionState{doc::PlaneRef{doc::plane_ref::Base{doc::BasePlane::XZ}}, 0.0, false};
  if (app.edit_mode != EditMode::Part) return;
  app.commands.plane_pick = true;
  app.commands.plane_pick_for_section = true;
  app.interaction->hover_target = {};
  set_status(app.status,
             i18n::ui("Coupe : cliquez un plan ou une face plane, dans la vue ou l'arbre (Echap pour garder le plan)",
                      "Section: click a plane or a planar face, in the view or the tree (Esc to keep the plane)"),
             StatusKind::Info);
}

bool plane_pick_after_click(AppState& app) {
  if (!app.commands.plane_pick) return false;
  auto face = selected_planar_face(app);
  if (!face) return false;
  if (!app.commands.plane_pick_for_section) return finish_plane_pick(app);
  const bool taken = take_picked_section_plane(app, doc::PlaneRef{doc::plane_ref::Face{std::move(*face)}});
  // The click chose the plane; it selects nothing.
  if (taken) app.viewport.selection.picks.clear();
  return taken;
}

bool plane_pick_click(AppState& app, const render::ScreenRect& rect, std::array<float, 2> pointer) {
  if (!app.commands.plane_pick) return false;
  const std::optional<PlaneChoice> choice = plane_under_pointer(app, rect, pointer);
  if (!choice) return false;
  if (const auto* face = std::get_if<plane_choice::Face>(&*choice)) {
    app.viewport.selection.picks = {{render::kFacePick, face->face}};
    if (plane_pick_after_click(app)) return true;
    app.viewport.selection.picks.clear();
    return false;
  }
  std::optional<doc::PlaneRef> plane;
  if (const auto* base = std::get_if<plane_choice::Base>(&*choice))
    plane = doc::plane_ref::Base{static_cast<doc::BasePlane>(base->plane)};
  else if (const auto* c = std::get_if<plane_choice::Construction>(&*choice))
    plane = doc::plane_ref::Datum{c->feature};
  app.viewport.selection.picks.clear();
  if (app.commands.plane_pick_for_section) return take_picked_section_plane(app, std::move(*plane));
  app.selected_feature.reset();
  if (const auto* base = std::get_if<plane_choice::Base>(&*choice)) app.commands.sketch_plane = static_cast<doc::BasePlane>(base->plane);
  else app.selected_feature = std::get<plane_choice::Construction>(*choice).feature;
  return finish_plane_pick(app);
}

}  // namespace vx::app
