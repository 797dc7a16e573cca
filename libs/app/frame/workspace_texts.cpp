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

bool modified(const AppState& app) { return doc::unsaved_since(*app.journal, app.saved_revision.value_or(0)); }

}  // namespace

std::string_view part_view_title(const AppState& app) {
  using i18n::ui;
  if (app.edit_mode != EditMode::Part || app.render_workspace || app.simulation_workspace)
    return ui("Piece \u00b7 Solide", "Part \u00b7 Solid");
  if (app.inspect_workspace) return ui("Piece \u00b7 Inspecter", "Part \u00b7 Inspect");
  if (app.part_workspace_tab == PartWorkspaceTab::Surface) return ui("Piece \u00b7 Surface", "Part \u00b7 Surface");
  return ui("Piece \u00b7 Solide", "Part \u00b7 Solid");
}

std::pair<std::string, std::string> compact_header_texts(const AppState& app) {
  using i18n::ui;
  const EditMode mode = app.edit_mode;
  if (mode == EditMode::Sketch || mode == EditMode::Form || mode == EditMode::Sketch3d) {
    std::string label;
    const std::size_t part = active_part(app);
    if (app.editing_feature && part < app.document->parts.size())
      for (const doc::Feature& f : app.document->parts[part].features)
        if (f.id == *app.editing_feature) label = f.name;
    const std::string_view detail = mode == EditMode::Sketch ? ui("Esquisse en cours", "Editing sketch")
                                    : mode == EditMode::Form ? ui("Forme en cours", "Editing form")
                                                             : ui("Esquisse 3D en cours", "Editing 3D sketch");
    return {label, std::string(detail)};
  }
  const WorkspaceTab tab = current_workspace_tab(app);
  std::string label;
  for (const auto& [listed, text] : workspace_list(app))
    if (listed == tab) label = std::string(text);
  const std::string_view kind = mode == EditMode::Assembly  ? ui("Assemblage", "Assembly")
                                : mode == EditMode::Drawing ? ui("Mise en plan", "Drawing")
                                                            : ui("Piece", "Part");
  return {label, fmt::format("{}.vxtl{} \u00b7 {}", document_title(app), modified(app) ? " *" : "", kind)};
}

std::string workspace_summary(const AppState& app) {
  using i18n::ui;
  switch (app.edit_mode) {
    case EditMode::Part: {
      const std::size_t bodies = app.evaluation ? app.evaluation->bodies.size() : 0;
      return fmt::format("{} \u00b7 {} {} \u00b7 {}", ui("Piece", "Part"), bodies, ui("corps", "bodies"),
                         modified(app) ? ui("modifie", "modified") : ui("enregistre", "saved"));
    }
    case EditMode::Assembly:
      return fmt::format("{} \u00b7 {} {}", ui("Assemblage", "Assembly"), app.assembly->instances.size(),
                         ui("composants", "components"));
    case EditMode::Form: return std::string(ui("Forme en cours", "Editing form"));
    case EditMode::Drawing: return std::string(ui("Mise en plan", "Drawing"));
    case EditMode::Sketch:
    case EditMode::Sketch3d: return std::string(ui("Esquisse en cours", "Editing sketch"));
  }
  return {};
}

}  // namespace vx::app
