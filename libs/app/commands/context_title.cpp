/*
 * Composes the title from the edit mode: the mode decides which object supplies the name and which
 * label follows it. Names are looked up with checks, so a stale index or a missing feature gives
 * an empty name instead of an invalid access.
 */
#include "app/commands/context_title.hpp"

#include <fmt/format.h>

#include "doc-model/document/document.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {

namespace {

// An index past the end gives an empty name, and the title then reads " - Assembly", for example.
template <class List>
std::string name_at(const List& list, std::uint64_t index) {
  return index < list.size() ? list[index].name : std::string();
}

// Empty when no feature is being edited, the active part index is out of range, or the id is not
// in that part.
std::string edited_feature_name(const AppState& app) {
  const auto& parts = app.document->parts;
  const std::size_t part = active_part(app);
  if (!app.edited_feature || part >= parts.size()) return {};
  const doc::Feature* f = doc::find_feature(parts[part], *app.edited_feature);
  return f ? f->name : std::string();
}

}  // namespace

std::string context_title(const AppState& app) {
  std::string name;
  std::string_view label;
  switch (app.edit_mode) {
    case EditMode::Part:
      name = name_at(app.document->parts, active_part(app));
      // The order sets the priority: the render workspace hides the simulation workspace, and both
      // hide the part tab.
      if (app.render_workspace) label = i18n::ui("Rendu", "Render");
      else if (app.simulation_workspace) label = "Simulation";
      else if (app.part_workspace_tab == PartWorkspaceTab::Surface) label = "Surface";
      else label = i18n::ui("Solide", "Solid");
      break;
    case EditMode::Assembly:
      name = name_at(app.document->assemblies, app.active_assembly);
      label = i18n::ui("Assemblage", "Assembly");
      break;
    case EditMode::Form:
      name = edited_feature_name(app);
      label = i18n::ui("Forme", "Form");
      break;
    case EditMode::Drawing:
      name = name_at(app.document->drawings, app.active_drawing);
      label = i18n::ui("Mise en plan", "Drawing");
      break;
    case EditMode::Sketch:
    case EditMode::Sketch3d:
      name = edited_feature_name(app);
      label = i18n::ui("Esquisse", "Sketch");
      break;
  }
  return fmt::format("{} - {}", name, label);
}

}  // namespace vx::app
