/*
 * Turns the state of the simulation study into what its panel shows, and stores what the panel's
 * widgets changed. The text and visibility functions derive their answers from the scope, the
 * meshes and the results. Editing works as a pair: begin_section hands out a copy of the active
 * study, the widgets change that copy and note their requests beside it, and finish_section stores
 * them in a fixed order. A section must be finished before the next one begins, or the later
 * commit would store a copy that lacks the earlier edits. Binding edits go through the journal on
 * their own and end with a rebuild request.
 */
#include "app/simulation/study_panel_rules.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "app/edit/rebuild_requests.hpp"
#include "app/simulation/study_edits.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "pennox/i18n/number.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {

// The first test that holds decides the callout, so running work hides current results, and
// current results hide the state of the mesh.
StudyStatus study_status(AppState& app) {
  const SimulationState& state = *app.simulation;
  const auto text = [](std::string_view fr, std::string_view en) { return std::string(i18n::ui(fr, en)); };
  // A set action_after_meshing counts as work even when simulation_busy is false.
  if (simulation_busy(state) || state.action_after_meshing) return {text("Calcul en cours", "Working"), 1};
  if (simulation_results_current(app)) return {text("Resultats a jour", "Results up to date"), 2};
  // Results solved for another study (another part, an assembly, another document) are none of this
  // one's: a study never solved has nothing out of date.
  if (!state.results || !(state.results->owner == study_owner(app))) {
    if (study_meshes_current(app)) return {text("Maillage a jour, pas encore calcule", "Mesh up to date, not solved yet"), 0};
    // Reached only when the meshes are not current, so stored ones are out of date here.
    if (study_meshes_stored(app))
      return {text("Maillage perime : le design ou les reglages ont change", "Outdated mesh: the design or the settings changed"), 3};
    return {text("Pas encore maille", "Not meshed yet"), 0};
  }
  return {text("Resultats perimes : le design ou l'etude ont change", "Outdated results: the design or the study changed"), 3};
}

PanelSections panel_sections(AppState& app) {
  const StudyScope scope = current_study_scope(app);
  PanelSections s;
  const bool several = scope->size() > 1;
  s.per_body_materials = several;
  // Contacts already in the study keep their section when the scope has shrunk to one body or
  // none, so they do not vanish from the panel.
  s.contacts = several || !active_study(app).contacts.empty();
  s.optimised_bodies = several;
  s.threshold_and_view = app.simulation->topology && topology_results_current(app);
  s.patch_size = s.threshold_and_view && app.edit_mode != EditMode::Assembly;
  s.bodies_hint = scope->empty();
  return s;
}

std::string support_row_text(const doc::SimSupport& support) {
  return fmt::format("{} \u00B7 {} face(s)", support.name, support.faces.size());
}

std::string load_row_text(const doc::SimLoad& load) {
  // Gravity is told by its load type, not by an empty face list: a force without faces still shows
  // 0 face(s).
  if (std::holds_alternative<doc::load_type::Gravity>(load.kind)) return load.name;
  return fmt::format("{} \u00B7 {} face(s)", load.name, load.faces.size());
}

std::string contact_row_text(const doc::SimContact& contact) {
  const std::string_view kind = contact.kind == doc::ContactType::Bonded    ? i18n::ui("colle", "bonded")
                                : contact.kind == doc::ContactType::Sliding ? i18n::ui("glissant", "sliding")
                                                                            : std::string_view("unilateral");
  return fmt::format("{} \u00B7 {} / {} face(s) \u00B7 {}", contact.name, contact.a.size(), contact.b.size(), kind);
}

std::string local_size_row_text(const doc::LocalSize& local, double shown_size) {
  return fmt::format("{} \u00B7 {} face(s) \u00B7 {} mm", local.name, local.faces.size(), i18n::format_number(shown_size, 2));
}

std::string body_mesh_text(AppState& app, const ScopeBody& body) {
  for (const StudyBodyMesh& entry : app.simulation->meshes) {
    if (!same_study_body(entry.identity, body)) continue;
    // A null mesh pointer fails this test and the next one, and the break then leads to "not
    // meshed".
    if (const auto* mesh = std::get_if<SharedFemMesh>(&entry.outcome); mesh && *mesh)
      return fmt::format("{} el. \u00B7 {} {} \u00B7 {} mm", (*mesh)->element_count(), (*mesh)->nodes.size(),
                         i18n::ui("nds", "nodes"), i18n::format_number(entry.element_size, 2));
    if (const auto* error = std::get_if<std::string>(&entry.outcome)) return *error;
    break;
  }
  return std::string(i18n::ui("non maille", "not meshed"));
}

// std::max compares the enumerators by value, so the order Unchanged, Mergeable, Changed must be
// kept.
SectionChange combine(SectionChange a, SectionChange b) { return std::max(a, b); }

void apply_binding_edits(AppState& app, const std::vector<BindingEdit>& edits) {
  if (edits.empty()) return;
  std::vector<doc::Binding> bindings = app.document->parts[active_part(app)].bindings;
  bool mergeable = true;
  for (const BindingEdit& edit : edits) {
    // Feature number 0 marks a part-level binding, so a feature's own binding on the same field
    // name stays. Erasing before adding also lets the last edit of a field win: expression 5
    // followed by 8 leaves 8 alone.
    std::erase_if(bindings, [&](const doc::Binding& b) { return doc::id_number(b.feature) == 0 && b.field == edit.field; });
    if (edit.expression) bindings.push_back({doc::FeatureId{}, edit.field, *edit.expression});
    // One edit that may not merge keeps the whole step from merging.
    mergeable = mergeable && edit.mergeable;
  }
  auto edited = doc::edit_bindings(*app.journal, *app.document, bindings, mergeable);
  // A refused list is reported and returns here, so no rebuild is requested for it.
  if (!edited) return set_status_owned(app.status, doc::feature_order_error_text(edited.error()), StatusKind::Critical);
  request_rebuild(app);
}

PanelSection begin_section(AppState& app) { return PanelSection{active_study(app), SectionChange::Unchanged, {}, {}, {}}; }

void finish_section(AppState& app, PanelSection section, std::string_view label, const std::function<void()>& action) {
  if (section.change != SectionChange::Unchanged)
    commit_study_change(app, std::move(section.study), label, section.change == SectionChange::Mergeable);
  apply_binding_edits(app, section.bindings);
  if (section.clicked) app.simulation->selected_condition = clicked_selection(app.simulation->selected_condition, *section.clicked);
  // Deletion comes after the commit, because the section's copy still holds the item and would
  // bring it back, and after the click, because it clears the selected condition.
  if (section.deleted) delete_study_item(app, *section.deleted);
  if (action) action();
}

std::optional<SelectedCondition> clicked_selection(const std::optional<SelectedCondition>& selected,
                                                   const SelectedCondition& row) {
  // The row's index is ignored and stored as 0, since the kept faces are one row without siblings.
  if (row.kind == ConditionKind::KeptFaces)
    return selected && selected->kind == ConditionKind::KeptFaces ? std::nullopt
                                                                  : std::optional(SelectedCondition{ConditionKind::KeptFaces, 0});
  if (selected == row) return std::nullopt;
  return row;
}

}  // namespace vx::app
