/*
 * Turns the touch state kept in `app.menus` into the lists the phone layouts draw, and turns taps
 * on them back into state. The open sheet and the chosen sketch group are optionals: a navigation
 * tap sets or clears them, and later listings read them for highlights and for the strip's tools.
 * Search works in two steps, since phone_search_results builds self-contained results and
 * open_search_result acts on one of them later.
 */
#include "app/touch/phone.hpp"

#include <algorithm>

#include "app/base/feature_icon.hpp"
#include "app/commands/run_command.hpp"
#include "app/commands/workspace_commands.hpp"
#include "app/commands/workspace_tabs.hpp"
#include "app/documents/open_documents.hpp"
#include "app/edit/open_edit.hpp"
#include "app/selection/selection.hpp"
#include "app/state/interface_state.hpp"
#include "app/touch/tool_sheet.hpp"
#include "doc-model/document/document.hpp"
#include "pennox/i18n/search_text.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {

namespace {

bool sketching(EditMode mode) { return mode == EditMode::Sketch || mode == EditMode::Sketch3d; }

}  // namespace

// An empty optional compares unequal to each constant here, so no sheet cell is lit while no sheet
// is open, nor a group cell while no group is chosen. The action and arg of a cell are what
// apply_nav_entry switches on.
std::vector<NavEntry> phone_nav_entries(const AppState& app) {
  const InterfaceState& m = *app.menus;
  const bool search = m.phone_sheet == kSearchSheet;
  if (sketching(app.edit_mode))
    return {{"pencil", i18n::ui("Dessiner", "Draw"), m.sketch_page == 0, NavAction::SketchGroup, 0},
            {"scissors", i18n::ui("Modifier", "Modify"), m.sketch_page == 1, NavAction::SketchGroup, 1},
            {"link", i18n::ui("Contraintes", "Constraints"), m.sketch_page == 2, NavAction::SketchGroup, 2},
            {"eye", i18n::ui("Affichage", "Display"), false, NavAction::Display, 0},
            {"search", i18n::ui("Chercher", "Search"), search, NavAction::OpenSheet, kSearchSheet}};
  return {{"layout-grid", i18n::ui("Outils", "Tools"), m.phone_sheet == kToolsSheet, NavAction::OpenSheet, kToolsSheet},
          {"t-layers", i18n::ui("Arbre", "Tree"), m.phone_sheet == kTreeSheet, NavAction::OpenSheet, kTreeSheet},
          {"eye", i18n::ui("Vue", "View"), false, NavAction::Display, 0},
          {"search", i18n::ui("Chercher", "Search"), search, NavAction::OpenSheet, kSearchSheet},
          {"t-sliders", i18n::ui("Proprietes", "Properties"), app.right_pane_visible, NavAction::Inspector, 0}};
}

void apply_nav_entry(AppState& app, NavAction action, std::uint8_t arg) {
  InterfaceState& m = *app.menus;
  switch (action) {
    case NavAction::OpenSheet:
      // The return matters: falling through would open again the sheet that this second tap has
      // just closed.
      if (m.phone_sheet == arg) {
        m.phone_sheet.reset();
        return;
      }
      m.phone_sheet = arg;
      m.main_menu_open = false;
      if (arg == kSearchSheet) {
        m.tool_search.clear();
        m.focus_tool_search = true;
      }
      return;
    case NavAction::SketchGroup:
      // With group 1 chosen, a tap on 1 clears it, which sends phone_strip_entries back to the
      // pinned tools, and a tap on 2 replaces it.
      if (m.sketch_page == arg) m.sketch_page.reset();
      else m.sketch_page = arg;
      return;
    case NavAction::Inspector:
      app.right_pane_visible = !app.right_pane_visible;
      m.phone_sheet.reset();
      return;
    case NavAction::Display: return;
  }
}

void toggle_tools_sheet(AppState& app) {
  InterfaceState& m = *app.menus;
  if (m.phone_sheet == kToolsSheet) {
    m.phone_sheet.reset();
    return;
  }
  m.phone_sheet = kToolsSheet;
  m.main_menu_open = false;
}

std::vector<ToolEntry> phone_strip_entries(const AppState& app) {
  const std::uint8_t code = dock_workspace(app);
  auto entries = dock_entries(app, code);
  if (!entries) return {};
  const std::optional<std::uint8_t> group = app.menus->sketch_page;
  // The mode is tested as well as the group, so that a value left in `sketch_page` cannot filter
  // the tools outside the sketchers.
  if (!group || !sketching(app.edit_mode)) return std::move(entries->pinned);
  std::vector<ToolEntry> out;
  // The group number is compared directly with the entry's category, so the args 0 to 2 of the
  // sketch cells must stay in step with the categories in the sketch command lists.
  for (ToolEntry& e : entries->all)
    if (e.category == *group) out.push_back(std::move(e));
  return out;
}

void finish_phone_edit(AppState& app, bool keep) {
  switch (app.edit_mode) {
    case EditMode::Sketch: close_sketch_edit(app, keep); break;
    case EditMode::Form: close_form_edit(app, keep); break;
    case EditMode::Sketch3d: close_sketch3d_edit(app, keep); break;
    default: break;
  }
}

std::vector<SearchResult> phone_search_results(const AppState& app) {
  const std::string query = tool_query(app.menus->tool_search);
  std::vector<SearchResult> out;
  if (query.empty()) return out;
  const std::uint8_t scope = app.menus->search_scope;
  // Scope 2 leaves out commands and scope 1 leaves out features. Scope 0 takes both, yet inside a
  // sketch it still searches one command list, the current workspace's.
  if (scope != 2) {
    std::vector<std::uint8_t> codes{dock_workspace(app)};
    if (app.edit_mode == EditMode::Part && scope == 0)
      codes = {static_cast<std::uint8_t>(WorkspaceTab::Solid), static_cast<std::uint8_t>(WorkspaceTab::Surface),
               static_cast<std::uint8_t>(WorkspaceTab::Inspect)};
    // Results stay grouped by workspace in the order of `codes`. Nothing merges duplicates, so a
    // command held by two lists appears once for each, with its own workspace code.
    for (const std::uint8_t code : codes)
      if (const auto list = workspace_commands(app, static_cast<WorkspaceTab>(code)))
        for (const ToolEntry& e : *list)
          if (i18n::search_matches(e.name, query)) out.emplace_back(CommandResult{e, code});
  }
  const bool part_mode = app.edit_mode == EditMode::Part || app.edit_mode == EditMode::Sketch ||
                         app.edit_mode == EditMode::Form || app.edit_mode == EditMode::Sketch3d;
  if ((scope == 0 || scope == 2) && part_mode)
    if (const doc::Part* part = active_part_record(app))
      for (const doc::Feature& f : part->features)
        if (i18n::search_matches(f.name, query))
          out.emplace_back(FeatureResult{f.name, feature_icon(f.kind), f.id});
  return out;
}

void open_search_result(AppState& app, const SearchResult& result) {
  if (const auto* c = std::get_if<CommandResult>(&result)) {
    // The code dates from the search, so it is compared with the dock's present workspace; equal
    // codes skip the switch.
    if (c->workspace != dock_workspace(app)) switch_workspace(app, static_cast<WorkspaceTab>(c->workspace));
    (void)run_app_command(app, c->entry.command);
    return;
  }
  const auto& f = std::get<FeatureResult>(result);
  app.selected_feature = f.id;
  app.body_selected = false;
}

}  // namespace vx::app
