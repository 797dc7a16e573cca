#include "app/commands/workspace_tabs.hpp"

#include <span>

#include "app/commands/new_sketch.hpp"
#include "app/edit/edits.hpp"
#include "app/edit/form_edit.hpp"
#include "app/edit/open_edit.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "doc-model/document/document.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {

namespace {

bool editing_or_drawing(EditMode mode) {
  return mode == EditMode::Sketch || mode == EditMode::Form || mode == EditMode::Sketch3d || mode == EditMode::Drawing;
}

// An open sketch, 3D sketch or Form is left with its changes kept, as every action outside it does.
void back_to_part(AppState& app) {
  leave_open_edit(app);
  app.edit_mode = EditMode::Part;
  request_rebuild(app);
}

// The selected Form of the active part, else a new empty one.
void open_form_tab(AppState& app) {
  leave_open_edit(app);
  const std::size_t i = active_part(app);
  if (i >= app.document->parts.size()) return;
  const doc::Part& part = app.document->parts[i];
  if (app.selected_feature)
    if (const doc::Feature* f = doc::find_feature(part, *app.selected_feature);
        f && std::holds_alternative<doc::feature_kind::Form>(f->kind))
      return edit_form_feature(app, f->id);
  doc::FeatureKind kind = doc::feature_kind::Form{};
  std::string name = doc::unique_feature_name(part, doc::default_feature_name(kind));
  if (!insert_feature(app, doc::Feature{{}, std::move(name), false, std::move(kind), std::nullopt})) return;
  const doc::Part& grown = app.document->parts[i];
  doc::FeatureId newest{};
  for (const doc::Feature& f : grown.features) newest.value = std::max(newest.value, f.id.value);
  edit_form_feature(app, newest);
}

// The selected sketch opens; with none selected a new sketch goes on the selected plane or face, else on
// the chosen base plane. The tab did nothing at all outside a sketch before.
void open_sketch_tab(AppState& app) {
  leave_open_edit(app);
  const std::size_t i = active_part(app);
  if (i >= app.document->parts.size()) return;
  if (app.selected_feature)
    if (const doc::Feature* f = doc::find_feature(app.document->parts[i], *app.selected_feature);
        f && std::holds_alternative<doc::feature_kind::Sketch>(f->kind)) {
      (void)open_feature_editor(app, f->id, true);
      return;
    }
  (void)new_sketch(app);
}

}  // namespace

std::string_view workspace_tab_label(WorkspaceTab tab) {
  switch (tab) {
    case WorkspaceTab::Solid: break;
    case WorkspaceTab::Surface: return "Surface";
    case WorkspaceTab::Form: return i18n::ui("Forme", "Form");
    case WorkspaceTab::Sketch: return i18n::ui("Esquisse", "Sketch");
    case WorkspaceTab::Assembly: return i18n::ui("Assemblage", "Assembly");
    case WorkspaceTab::Inspect: return i18n::ui("Inspecter", "Inspect");
    case WorkspaceTab::Drawing: return i18n::ui("Mise en plan", "Drawing");
    case WorkspaceTab::Render: return i18n::ui("Rendu", "Render");
    case WorkspaceTab::Simulation: return "Simulation";
  }
  return i18n::ui("Solide", "Solid");
}

WorkspaceTab current_workspace_tab(const AppState& app) {
  switch (app.edit_mode) {
    case EditMode::Part:
      if (app.render_workspace) return WorkspaceTab::Render;
      if (app.simulation_workspace) return WorkspaceTab::Simulation;
      if (app.inspect_workspace) return WorkspaceTab::Inspect;
      if (app.part_workspace_tab == PartWorkspaceTab::Surface) return WorkspaceTab::Surface;
      return WorkspaceTab::Solid;
    case EditMode::Sketch:
    case EditMode::Sketch3d: return WorkspaceTab::Sketch;
    case EditMode::Assembly:
      if (app.render_workspace) return WorkspaceTab::Render;
      if (app.simulation_workspace) return WorkspaceTab::Simulation;
      return WorkspaceTab::Assembly;
    case EditMode::Form: return WorkspaceTab::Form;
    case EditMode::Drawing: return WorkspaceTab::Drawing;
  }
  return WorkspaceTab::Solid;
}

WorkspaceList workspace_list(const AppState& app) {
  static constexpr WorkspaceTab kAssembly[] = {WorkspaceTab::Assembly, WorkspaceTab::Render, WorkspaceTab::Simulation};
  static constexpr WorkspaceTab kDrawing[] = {WorkspaceTab::Drawing};
  static constexpr WorkspaceTab kPart[] = {WorkspaceTab::Solid,   WorkspaceTab::Surface, WorkspaceTab::Form,
                                           WorkspaceTab::Sketch,  WorkspaceTab::Inspect, WorkspaceTab::Render,
                                           WorkspaceTab::Simulation};
  static_assert(std::size(kPart) <= WorkspaceList::kMost);
  using Tabs = std::span<const WorkspaceTab>;
  const Tabs tabs = app.edit_mode == EditMode::Assembly ? Tabs(kAssembly)
                    : app.edit_mode == EditMode::Drawing ? Tabs(kDrawing)
                                                         : Tabs(kPart);
  WorkspaceList list;
  for (WorkspaceTab t : tabs) list.entries[list.count++] = {t, workspace_tab_label(t)};
  return list;
}

void switch_workspace(AppState& app, WorkspaceTab tab) {
  if (tab == current_workspace_tab(app)) return;
  if (tab == WorkspaceTab::Render) {
    app.simulation_workspace = false;
    app.render_workspace = true;
    if (editing_or_drawing(app.edit_mode)) back_to_part(app);
    return;
  }
  // The in-view render belongs to the render workspace; leaving it clears its flag.
  app.render_workspace = false;
  if (tab == WorkspaceTab::Simulation) {
    app.simulation_workspace = true;
    if (editing_or_drawing(app.edit_mode)) back_to_part(app);
    return;
  }
  app.simulation_workspace = false;
  switch (tab) {
    case WorkspaceTab::Solid:
    case WorkspaceTab::Surface:
    case WorkspaceTab::Inspect:
      app.part_workspace_tab = tab == WorkspaceTab::Surface ? PartWorkspaceTab::Surface : PartWorkspaceTab::Solid;
      app.inspect_workspace = tab == WorkspaceTab::Inspect;
      if (tab == WorkspaceTab::Inspect) app.commands.measure_section_requested = true;
      if (app.edit_mode != EditMode::Part) back_to_part(app);
      break;
    case WorkspaceTab::Assembly:
      // The assembly jobs start with the assembly workspace.
      leave_open_edit(app);
      if (app.edit_mode != EditMode::Assembly) app.edit_mode = EditMode::Assembly;
      break;
    case WorkspaceTab::Form: open_form_tab(app); break;
    case WorkspaceTab::Sketch: open_sketch_tab(app); break;
    case WorkspaceTab::Drawing:
    case WorkspaceTab::Render:
    case WorkspaceTab::Simulation: break;
  }
}

}  // namespace vx::app
