/*
 * Builds the short texts that tell where the user is, in French or English, from the current
 * application state. The plain functions compose their strings on every call, while the kept ones
 * compare a small key in the caller's WorkspaceTextsMemory and compose again only when it differs.
 * Both kinds go through the same helpers, so they give the same words. The kept ones return views,
 * so the memory must outlive their use.
 */
#include "app/frame/workspace_texts.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "app/assembly_scene/assembly_state.hpp"
#include "app/commands/workspace_tabs.hpp"
#include "app/document/titles.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/journal.hpp"
#include "features/evaluate.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {

namespace {

// Without a saved revision the journal is compared with revision 0.
bool modified(const AppState& app) { return doc::unsaved_since(*app.journal, app.saved_revision.value_or(0)); }

}  // namespace

std::string_view part_view_title(const AppState& app) {
  using i18n::ui;
  // Render and Simulation are ruled out first, so an Inspect or Surface setting still in force
  // under them does not show in the title.
  if (app.edit_mode != EditMode::Part || app.render_workspace || app.simulation_workspace)
    return ui("Piece \u00b7 Solide", "Part \u00b7 Solid");
  // Tested before the tab, so Inspect wins when the Surface tab is also set.
  if (app.inspect_workspace) return ui("Piece \u00b7 Inspecter", "Part \u00b7 Inspect");
  if (app.part_workspace_tab == PartWorkspaceTab::Surface) return ui("Piece \u00b7 Surface", "Part \u00b7 Surface");
  return ui("Piece \u00b7 Solide", "Part \u00b7 Solid");
}

std::string assembly_view_title(const AppState& app) {
  const auto& assemblies = app.document->assemblies;
  // An index past the end gives an empty name, and the text then ends after the separator. Both
  // branches are views, so the name is not copied before formatting.
  return fmt::format("{} \u00b7 {}", i18n::ui("Assemblage", "Assembly"),
                     app.active_assembly < assemblies.size() ? std::string_view(assemblies[app.active_assembly].name)
                                                              : std::string_view());
}

std::pair<std::string_view, std::string_view> editing_label(const AppState& app, std::string_view editing_text) {
  // Stays empty unless the edited feature's id is found in the active part. It points at the
  // feature's own string, which is why the result lasts only while the document is unchanged.
  std::string_view name;
  const std::size_t part = active_part(app);
  // The part index is checked before use, so one out of range leaves the name empty instead of
  // reading past the list.
  if (app.editing_feature && part < app.document->parts.size())
    for (const doc::Feature& f : app.document->parts[part].features)
      if (f.id == *app.editing_feature) name = f.name;
  return {name, editing_text};
}

namespace {

// The three modes whose header is the edited feature. header_views and both header functions must
// branch on this same test, since it decides whether the detail is a ready text or the document
// line.
bool editing(EditMode mode) { return mode == EditMode::Sketch || mode == EditMode::Form || mode == EditMode::Sketch3d; }

// The header's label, and its detail when that is an editor's static text.
std::pair<std::string_view, std::string_view> header_views(const AppState& app) {
  using i18n::ui;
  const EditMode mode = app.edit_mode;
  if (editing(mode))
    return editing_label(app, mode == EditMode::Sketch ? ui("Esquisse en cours", "Editing sketch")
                              : mode == EditMode::Form ? ui("Forme en cours", "Editing form")
                                                       : ui("Esquisse 3D en cours", "Editing 3D sketch"));
  const WorkspaceTab tab = current_workspace_tab(app);
  // Stays empty when the current tab is not in the list for this state.
  std::string_view label;
  for (const auto& [listed, text] : workspace_list(app))
    if (listed == tab) label = text;
  // The detail is left empty because the document line has to be composed, and a view cannot own
  // it; the callers supply it.
  return {label, {}};
}

// "<title>.vxtl[ *] · <Part|Assembly|Drawing>".
std::string document_line(const AppState& app, bool unsaved) {
  using i18n::ui;
  const std::string_view kind = app.edit_mode == EditMode::Assembly  ? ui("Assemblage", "Assembly")
                                : app.edit_mode == EditMode::Drawing ? ui("Mise en plan", "Drawing")
                                                                     : ui("Piece", "Part");
  // A title "bracket" with unsaved changes in Part mode gives "bracket.vxtl * · Part".
  return fmt::format("{}.vxtl{} \u00b7 {}", document_title(app), unsaved ? " *" : "", kind);
}

// The summary's count: the bodies of a part, the components of an assembly; none in the other modes.
std::size_t summary_count(const AppState& app) {
  // A part that has no evaluation yet counts 0 bodies.
  if (app.edit_mode == EditMode::Part) return app.evaluation ? app.evaluation->bodies.size() : 0;
  // Assembly mode relies on app.assembly being set.
  if (app.edit_mode == EditMode::Assembly) return app.assembly->instances.size();
  return 0;
}

}  // namespace

std::pair<std::string, std::string> compact_header_texts(const AppState& app) {
  const auto [label, detail] = header_views(app);
  if (editing(app.edit_mode)) return {std::string(label), std::string(detail)};
  return {std::string(label), document_line(app, modified(app))};
}

std::pair<std::string_view, std::string_view> kept_compact_header_texts(const AppState& app,
                                                                        WorkspaceTextsMemory& memory) {
  const auto [label, detail] = header_views(app);
  // The editor texts need no composing and bypass the memory; the document line kept there stays
  // for the return to another mode, where the key decides whether it still holds.
  if (editing(app.edit_mode)) return {label, detail};
  auto& kept = memory.header;
  const bool unsaved = modified(app), english = i18n::ui_english();
  // The made flag forces the first build, when the other members still hold their defaults.
  // Whatever else document_line comes to depend on must join this key, or the header would keep an
  // old text.
  if (!kept.made || kept.mode != app.edit_mode || kept.modified != unsaved || kept.english != english ||
      kept.path != app.document_path) {
    kept.text = document_line(app, unsaved);
    kept.made = true;
    kept.mode = app.edit_mode;
    kept.path = app.document_path;
    kept.modified = unsaved;
    kept.english = english;
  }
  // The detail points into the memory, so the next remake overwrites what the caller holds.
  return {label, kept.text};
}

std::string workspace_summary(const AppState& app) {
  using i18n::ui;
  switch (app.edit_mode) {
    // Only a count of 1 is singular: 0 reads "Part · 0 bodies · saved".
    case EditMode::Part:
      // One of a kind is written singular: "1 body", "1 composant".
      return fmt::format("{} \u00b7 {} {} \u00b7 {}", ui("Piece", "Part"), summary_count(app),
                         summary_count(app) == 1 ? ui("corps", "body") : ui("corps", "bodies"),
                         modified(app) ? ui("modifie", "modified") : ui("enregistre", "saved"));
    case EditMode::Assembly:
      return fmt::format("{} \u00b7 {} {}", ui("Assemblage", "Assembly"), summary_count(app),
                         summary_count(app) == 1 ? ui("composant", "component") : ui("composants", "components"));
    case EditMode::Form: return std::string(ui("Forme en cours", "Editing form"));
    case EditMode::Drawing: return std::string(ui("Mise en plan", "Drawing"));
    // Both sketch modes share one text here, whereas the header tells the 3D sketch apart.
    case EditMode::Sketch:
    case EditMode::Sketch3d: return std::string(ui("Esquisse en cours", "Editing sketch"));
  }
  return {};
}

// In the modes without a count or an unsaved mark, those two stay 0 and false, so only a change of
// mode or language remakes the text.
std::string_view kept_workspace_summary(const AppState& app, WorkspaceTextsMemory& memory) {
  auto& kept = memory.summary;
  const std::size_t count = summary_count(app);
  // Only a part's summary tells the unsaved mark.
  const bool unsaved = app.edit_mode == EditMode::Part && modified(app), english = i18n::ui_english();
  // Because the mark is forced to false outside Part mode, editing an assembly does not remake its
  // summary until the component count changes.
  if (!kept.made || kept.mode != app.edit_mode || kept.count != count || kept.modified != unsaved ||
      kept.english != english) {
    kept.text = workspace_summary(app);
    kept.made = true;
    kept.mode = app.edit_mode;
    kept.count = count;
    kept.modified = unsaved;
    kept.english = english;
  }
  return kept.text;
}

}  // namespace vx::app
