// The phone layouts without a window: the navigation cells and their taps, the quick strip's tools, the
// top bar's titles and the command search's results and taps.
#include <gtest/gtest.h>

#include <variant>

#include "app/commands/workspace_commands.hpp"
#include "app/commands/workspace_tabs.hpp"
#include "app/render/dock_pages.hpp"
#include "app/start/app_start.hpp"
#include "app/state/interface_state.hpp"
#include "app/touch/phone.hpp"
#include "app/touch/tool_sheet.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/records/settings_records.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

// Every test starts from its own state, so a sheet, search text or edit mode set in one cannot
// reach the next.
AppState fresh() { return init_app_state(doc::Settings{}, doc::new_document()); }

// The views borrow the text of the entries' labels, so each use compares them in the same
// expression that builds the entries.
std::vector<std::string_view> labels(const std::vector<NavEntry>& entries) {
  std::vector<std::string_view> out;
  for (const NavEntry& e : entries) out.push_back(e.label);
  return out;
}

// The label must be one of the entries, spelled in the language in force, because the result of
// the search is dereferenced directly. The reference points into the given vector: with a
// temporary one it may be read only within the same expression.
const NavEntry& entry(const std::vector<NavEntry>& entries, std::string_view label) {
  return *std::ranges::find(entries, label, &NavEntry::label);
}

TEST(PhoneNav, SearchOpensEmptyAndFocusedThenClosesKeepingTheText) {
  // The cells are compared and looked up by label, so the test fixes the language first.
  i18n::LanguageScope english(true);
  AppState app = fresh();
  EXPECT_EQ(labels(phone_nav_entries(app)),
            (std::vector<std::string_view>{"Tools", "Tree", "View", "Search", "Properties"}));
  // An old text and an open main menu are set beforehand, so the checks below show that opening
  // the sheet clears the one and closes the other.
  app.menus->tool_search = "old";
  app.menus->main_menu_open = true;
  apply_nav_entry(app, NavAction::OpenSheet, kSearchSheet);
  EXPECT_EQ(app.menus->phone_sheet, kSearchSheet);
  EXPECT_TRUE(app.menus->tool_search.empty());
  EXPECT_TRUE(app.menus->focus_tool_search);
  EXPECT_FALSE(app.menus->main_menu_open) << "a sheet closes the main menu";
  EXPECT_TRUE(entry(phone_nav_entries(app), "Search").selected);

  // The same call closes the sheet when it is already the open one. The focus flag is lowered by
  // hand first, so the last check proves that closing does not raise it again.
  app.menus->tool_search = "extru";
  app.menus->focus_tool_search = false;
  apply_nav_entry(app, NavAction::OpenSheet, kSearchSheet);
  EXPECT_FALSE(app.menus->phone_sheet);
  EXPECT_EQ(app.menus->tool_search, "extru") << "closing leaves the typed text";
  EXPECT_FALSE(app.menus->focus_tool_search);
}

TEST(PhoneNav, PropertiesShowsThePaneAndClosesTheSheet_TheTitleTogglesTheTools) {
  AppState app = fresh();
  // The pane starts hidden and the tree sheet open, so the one tap has to change both.
  app.right_pane_visible = false;
  apply_nav_entry(app, NavAction::OpenSheet, kTreeSheet);
  apply_nav_entry(app, NavAction::Inspector, 0);
  EXPECT_TRUE(app.right_pane_visible);
  EXPECT_FALSE(app.menus->phone_sheet);
  // Cell 4 is the fifth, Properties. It is taken by position because this test fixes no language.
  EXPECT_TRUE(phone_nav_entries(app)[4].selected);

  // The first toggle opens the tools and closes the main menu, the second closes the sheet again.
  app.menus->main_menu_open = true;
  toggle_tools_sheet(app);
  EXPECT_EQ(app.menus->phone_sheet, kToolsSheet);
  EXPECT_FALSE(app.menus->main_menu_open);
  toggle_tools_sheet(app);
  EXPECT_FALSE(app.menus->phone_sheet);
  apply_nav_entry(app, NavAction::Display, 0);  // its menu is the window's
  EXPECT_FALSE(app.menus->phone_sheet);
}

TEST(PhoneNav, InTheSketcherTheGroupsChooseTheStripsToolsAndASecondTapClearsThem) {
  i18n::LanguageScope french(false);
  AppState app = fresh();
  // Outside the sketcher the strip shows the dock of the part's workspace, which starts with the
  // sketch tool.
  const std::vector<ToolEntry> dock = phone_strip_entries(app);
  ASSERT_FALSE(dock.empty());
  EXPECT_EQ(dock.front().id, "sketch");
  app.edit_mode = EditMode::Sketch;
  EXPECT_EQ(labels(phone_nav_entries(app)),
            (std::vector<std::string_view>{"Dessiner", "Modifier", "Contraintes", "Affichage", "Chercher"}));
  // Read once the sketch mode is set, since the workspace of the dock follows from the application
  // state. These pins give the expected strip at the end of the test.
  const std::vector<std::string> sketch_dock = dock_pins(app, dock_workspace(app));
  // The group number is both the cell's position and the category of the tools it shows: 0 is the
  // first cell, Dessiner, and 2 the third, Contraintes.
  apply_nav_entry(app, NavAction::SketchGroup, 0);
  EXPECT_TRUE(phone_nav_entries(app)[0].selected);
  const std::vector<ToolEntry> drawn = phone_strip_entries(app);
  ASSERT_FALSE(drawn.empty());
  for (const ToolEntry& e : drawn) EXPECT_EQ(e.category, 0) << e.id;
  apply_nav_entry(app, NavAction::SketchGroup, 2);
  for (const ToolEntry& e : phone_strip_entries(app)) EXPECT_EQ(e.category, 2) << e.id;
  // Group 2 is already chosen, so this second tap empties the chosen page instead of setting it
  // again.
  apply_nav_entry(app, NavAction::SketchGroup, 2);
  EXPECT_FALSE(app.menus->sketch_page);
  std::vector<std::string> shown;
  for (const ToolEntry& e : phone_strip_entries(app)) shown.push_back(e.id);
  // The expected ids come from the sketcher's commands and the pins read above, not from a fixed
  // list, so a change to the default dock does not break the test.
  std::vector<std::string> expected;
  const std::vector<ToolEntry> page = dock_page(workspace_commands(app, WorkspaceTab::Sketch), sketch_dock).value();
  for (const ToolEntry& e : page) expected.push_back(e.id);
  EXPECT_EQ(shown, expected) << "no group: the dock's list again";
}

doc::Feature named(std::uint32_t id, std::string name) {
  return doc::Feature{doc::FeatureId{id}, std::move(name), false, doc::feature_kind::Sketch{}, std::nullopt};
}

// Keeps the order of the results and passes over the features, so the size is the number of
// commands found.
std::vector<std::uint8_t> codes(const std::vector<SearchResult>& results) {
  std::vector<std::uint8_t> out;
  for (const SearchResult& r : results)
    if (const auto* c = std::get_if<CommandResult>(&r)) out.push_back(c->workspace);
  return out;
}

// The counterpart of codes: the features alone, in the order they were found.
std::vector<std::string> feature_names(const std::vector<SearchResult>& results) {
  std::vector<std::string> out;
  for (const SearchResult& r : results)
    if (const auto* f = std::get_if<FeatureResult>(&r)) out.push_back(f->name);
  return out;
}

TEST(PhoneSearch, CommandsOfTheSolidSurfaceAndInspectListsThenFeaturesWhateverTheCase) {
  i18n::LanguageScope english(true);
  AppState app = fresh();
  auto& part = app.document->parts[active_part(app)];
  // Two names contain "ext", one in capitals in the middle and one at the start; "Base" does not
  // and must stay out of the results.
  part.features.push_back(named(7, "Sketch EXTRA"));
  part.features.push_back(named(8, "Base"));
  part.features.push_back(named(9, "extrusion support"));
  EXPECT_TRUE(phone_search_results(app).empty()) << "an empty search finds nothing";

  // Spaces around the text and capitals must not matter: this has to find the same as "ext".
  app.menus->tool_search = "  EXT ";
  const auto all = phone_search_results(app);
  ASSERT_FALSE(all.empty());
  EXPECT_TRUE(std::holds_alternative<CommandResult>(all.front()));
  // Codes 0 and 1 keep their rank and any other code ranks last, so the check does not depend on
  // the number Inspect has. Equal ranks may follow each other: 0, 0, 1 is sorted, 0, 1, 0 is not.
  EXPECT_TRUE(std::ranges::is_sorted(codes(all), [](std::uint8_t a, std::uint8_t b) {
    const auto rank = [](std::uint8_t c) { return c == 0 ? 0 : c == 1 ? 1 : 2; };
    return rank(a) < rank(b);
  })) << "solid, then surface, then inspect";
  EXPECT_EQ(codes(all).front(), 0);
  // Counted from the three lists with the same normalisation as the search, so a command that
  // stands in both Solid and Surface adds two.
  std::size_t expected = 0;
  for (const WorkspaceTab tab : {WorkspaceTab::Solid, WorkspaceTab::Surface, WorkspaceTab::Inspect}) {
    const std::vector<ToolEntry> list = workspace_commands(app, tab).value();
    for (const ToolEntry& e : list)
      if (tool_query(e.name).find("ext") != std::string::npos) ++expected;
  }
  EXPECT_EQ(codes(all).size(), expected) << "a command in two lists is listed once with each";
  EXPECT_EQ(feature_names(all), (std::vector<std::string>{"Sketch EXTRA", "extrusion support"})) << "history order";
  EXPECT_TRUE(std::holds_alternative<FeatureResult>(all.back()));

  // Scope 1 keeps to the current workspace, which is Solid in a new state, hence code 0 alone.
  app.menus->search_scope = 1;
  const auto here = phone_search_results(app);
  EXPECT_TRUE(feature_names(here).empty()) << "this workspace never lists features";
  for (const std::uint8_t c : codes(here)) EXPECT_EQ(c, 0);
  app.menus->search_scope = 2;
  EXPECT_TRUE(codes(phone_search_results(app)).empty()) << "the part's features only";
  EXPECT_EQ(feature_names(phone_search_results(app)).size(), 2u);
  // The scope is still 2, so with the commands left out and no part features in a drawing, nothing
  // remains.
  app.edit_mode = EditMode::Drawing;
  EXPECT_TRUE(phone_search_results(app).empty()) << "a drawing has no part features";
}

// The phone search, the tool sheet and the command filter read one normalisation: case and French accents
// never count, on the typed side or on the label's.
TEST(PhoneSearch, EverySearchFindsTheDraftToolWhateverTheAccentsAndCase) {
  i18n::LanguageScope french(false);
  AppState app = fresh();
  // The feature's name carries the accent while the command is spelled "Depouille", so one typed
  // text finds both only if labels and query are both normalised.
  app.document->parts[active_part(app)].features.push_back(named(7, "Dépouille avant"));
  const std::vector<ToolEntry> solid = workspace_commands(app, WorkspaceTab::Solid).value();
  // With and without the accent, in capitals and small letters, and once with spaces around it.
  for (std::string_view typed : {"dépouille", "DEPOUILLE", "depouille", " DÉPOUILLE "}) {
    app.menus->tool_search = std::string(typed);
    std::vector<std::string> commands;
    for (const SearchResult& r : phone_search_results(app))
      if (const auto* c = std::get_if<CommandResult>(&r)) commands.push_back(c->entry.name);
    EXPECT_NE(std::ranges::find(commands, "Depouille"), commands.end()) << typed;
    EXPECT_EQ(feature_names(phone_search_results(app)), (std::vector<std::string>{"Dépouille avant"})) << typed;
    const auto sheet = tool_sheet_entries(solid, typed, 255);
    EXPECT_NE(std::ranges::find(sheet, std::string("Depouille"), &ToolEntry::name), sheet.end()) << typed;
    // Unlike the phone search and the sheet, which get the text as typed, the command filter is
    // given a query already passed through tool_query.
    for (const ToolEntry& e : solid) {
      if (e.name == "Depouille") {
        EXPECT_TRUE(command_matches_query(e, tool_query(typed), std::nullopt)) << typed;
      }
    }
  }
}

TEST(PhoneSearch, ATappedSurfaceCommandSwitchesWorkspaceFirst_AFeatureIsSelected) {
  i18n::LanguageScope english(true);
  AppState app = fresh();
  app.document->parts[active_part(app)].features.push_back(named(7, "Sketch1"));
  // Kept in a local because the reference to its first command, taken below, points into it.
  const auto surface = workspace_commands(app, WorkspaceTab::Surface);
  ASSERT_TRUE(surface && !surface->empty());
  const ToolEntry& first = surface->front();
  // A result carries its workspace as the number of the tab, and opening it must switch from Solid
  // to that tab.
  open_search_result(app, CommandResult{first, static_cast<std::uint8_t>(WorkspaceTab::Surface)});
  EXPECT_EQ(current_workspace_tab(app), WorkspaceTab::Surface);

  // Set beforehand to show that selecting a feature drops the body's selection.
  app.body_selected = true;
  open_search_result(app, FeatureResult{"Sketch1", "pencil", doc::FeatureId{7}});
  EXPECT_EQ(app.selected_feature, doc::FeatureId{7});
  EXPECT_FALSE(app.body_selected);
}

}  // namespace
}  // namespace vx::app
