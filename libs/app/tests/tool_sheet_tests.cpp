// The tablet dock and its tool sheet without a window: the dock's tools and pins, what the sheet lists
// for a category or a search, its height and card grid, and the layout a window size gives.
#include <gtest/gtest.h>

#include <tuple>

#include "app/commands/workspace_commands.hpp"
#include "app/frame/layout.hpp"
#include "app/start/app_start.hpp"
#include "app/state/interface_state.hpp"
#include "app/render/dock_pages.hpp"
#include "app/touch/tool_sheet.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/records/settings_records.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

std::vector<std::string> ids(const std::vector<ToolEntry>& entries) {
  std::vector<std::string> out;
  for (const ToolEntry& e : entries) out.push_back(e.id);
  return out;
}

TEST(ToolSheet, TheSolidDockShowsItsTwelveToolsAndAStarTogglesAPinAtTheEnd) {
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  ASSERT_EQ(dock_workspace(app), 0);
  const auto dock = dock_entries(app, 0);
  ASSERT_TRUE(dock);
  EXPECT_EQ(ids(dock->pinned), default_dock_tools("solid")) << "every default id names a solid command";
  ASSERT_EQ(dock->pinned.size(), 12u);
  EXPECT_EQ(dock->pinned.front().id, "sketch");

  toggle_dock_pin(app, 0, "Fillet");
  std::vector<std::string> eleven = default_dock_tools("solid");
  eleven.erase(std::ranges::find(eleven, "Fillet"));
  EXPECT_EQ(app.tablet_pins["solid"], eleven);
  toggle_dock_pin(app, 0, "Fillet");
  EXPECT_EQ(app.tablet_pins["solid"].back(), "Fillet");
  toggle_dock_pin(app, 0, "sketch");
  toggle_dock_pin(app, 0, "sketch");
  EXPECT_EQ(ids(dock_entries(app, 0)->pinned).back(), "sketch") << "pinned again, it goes last";

  // A workspace without defaults stores a one-element list; ids naming no command are skipped.
  toggle_dock_pin(app, 6, "Anything");
  EXPECT_EQ(app.tablet_pins["drawing"], std::vector<std::string>{"Anything"});
  app.tablet_pins["solid"] = {"Gone", "Extrude", "Gone too"};
  EXPECT_EQ(ids(dock_entries(app, 0)->pinned), std::vector<std::string>{"Extrude"});
  EXPECT_TRUE(default_dock_tools("drawing").empty());
}

TEST(ToolSheet, AnEmptySearchShowsTheCategoryAndASearchEveryMatchingTool) {
  i18n::LanguageScope french(false);
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  const std::vector<ToolEntry> all = *workspace_commands(app, WorkspaceTab::Solid);
  EXPECT_TRUE(tool_sheet_entries(all, "", 255).empty()) << "no category chosen";
  for (std::uint8_t c = 0; c < 5; ++c)
    for (const ToolEntry& e : tool_sheet_entries(all, "", c)) EXPECT_EQ(e.category, c) << e.id;
  const auto found = tool_sheet_entries(all, "  CONG ", 0);
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found.front().id, "Fillet");
  for (const ToolEntry& e : found) EXPECT_NE(tool_query(e.name).find("cong"), std::string::npos) << e.name;
  EXPECT_TRUE(tool_sheet_entries(all, "zzzz", 0).empty());
  EXPECT_EQ(tool_category_label(2), "Construire");
}

// The lists the dock and the sheet keep between frames are those made from nothing after every kind of
// change: a search, a category, a pin, an entry's enabled state, a base plane chosen, the language, a
// workspace without a list.
TEST(ToolSheet, KeptListsFollowEveryChangeOfTheirInputs) {
  i18n::LanguageScope french(false);
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  InterfaceState& menus = *app.menus;
  const auto same_as_fresh = [&](std::string_view step) {
    SCOPED_TRACE(step);
    const ToolSheetLists* kept = tool_sheet_lists(app);
    const auto fresh = dock_entries(app, dock_workspace(app));
    ASSERT_EQ(kept != nullptr, fresh.has_value());
    if (!kept) return;
    const auto shown = tool_sheet_entries(fresh->all, menus.tool_search, menus.tool_category);
    const auto fields = [](const std::vector<ToolEntry>& list) {
      std::vector<std::tuple<std::string, std::string, bool, AppCommand>> out;
      for (const ToolEntry& e : list) out.emplace_back(e.id, e.name, e.enabled, e.command);
      return out;
    };
    EXPECT_EQ(fields(kept->entries.all), fields(fresh->all));
    EXPECT_EQ(fields(kept->entries.pinned), fields(fresh->pinned));
    EXPECT_EQ(fields(kept->shown), fields(shown));
    const std::vector<std::string> pins = dock_pins(app, dock_workspace(app));
    ASSERT_EQ(kept->shown_pinned.size(), shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i)
      EXPECT_EQ(kept->shown_pinned[i], std::ranges::find(pins, shown[i].id) != pins.end()) << shown[i].id;
    for (std::uint8_t c = 0; c < 5; ++c)
      EXPECT_EQ(kept->counts[c], std::ranges::count_if(fresh->all, [c](const ToolEntry& e) { return e.category == c; }));
  };
  menus.tool_category = 0;
  same_as_fresh("first");
  const std::uint64_t first = tool_sheet_lists(app)->shown_version;
  EXPECT_EQ(tool_sheet_lists(app)->shown_version, first) << "nothing changed: nothing made again";
  menus.tool_search = "ext";
  same_as_fresh("search");
  menus.tool_search.clear();
  menus.tool_category = 1;
  same_as_fresh("category");
  toggle_dock_pin(app, 0, "Fillet");
  same_as_fresh("pin");
  menus.tool_category = 0;
  app.document->parts[0].features.push_back(
      doc::Feature{doc::FeatureId{7}, "Esquisse1", false, doc::feature_kind::Sketch{}, std::nullopt});
  same_as_fresh("a sketch: Extrude enabled");
  app.commands.sketch_plane = doc::BasePlane::XY;
  same_as_fresh("a base plane: Sketch starts at once");
  {
    i18n::LanguageScope english(true);
    same_as_fresh("English");
    EXPECT_EQ(tool_sheet_lists(app)->entries.all[0].name, "Sketch");
  }
  same_as_fresh("French again");
  app.edit_mode = EditMode::Drawing;
  same_as_fresh("no list");
}

TEST(ToolSheet, TheSheetsHeightAndGridFollowTheWindow) {
  EXPECT_FLOAT_EQ(tool_sheet_height(800), 568);
  EXPECT_FLOAT_EQ(tool_sheet_height(700), 568);
  EXPECT_FLOAT_EQ(tool_sheet_height(620), 524);
  EXPECT_FLOAT_EQ(tool_sheet_height(200), 240);
  EXPECT_EQ(tool_card_grid(250).columns, 1);
  EXPECT_FLOAT_EQ(tool_card_grid(250).card_width, 226);
  EXPECT_EQ(tool_card_grid(700).columns, 3);
  EXPECT_NEAR(tool_card_grid(700).card_width, 652.0f / 3.0f, 1e-4f);
  EXPECT_EQ(tool_card_grid(10).columns, 1);
}

TEST(TouchLayout, TheWindowsSizeChoosesTheLayoutAndAChangeClosesTheSheet) {
  struct Case {
    float w, h;
    LayoutMode mode;
  };
  for (const Case c : {Case{1024, 768, LayoutMode::TabletLandscape}, Case{768, 1024, LayoutMode::TabletPortrait},
                       Case{800, 599, LayoutMode::PhoneLandscape}, Case{400, 800, LayoutMode::PhonePortrait},
                       Case{600, 900, LayoutMode::TabletPortrait}})
    EXPECT_EQ(touch_layout_for(true, c.w, c.h), c.mode) << c.w << " x " << c.h;
  EXPECT_FALSE(touch_layout_for(false, 1024, 768));

  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  app.touch_layouts = true;
  LayoutMemory memory;
  (void)follow_layout(app, memory, 1024, 768);
  app.menus->tool_sheet_open = true;
  app.menus->main_menu_open = true;
  (void)follow_layout(app, memory, 1024, 768);
  EXPECT_TRUE(app.menus->tool_sheet_open);
  (void)follow_layout(app, memory, 768, 1024);
  EXPECT_FALSE(app.menus->tool_sheet_open) << "turned: the sheet closes";
  EXPECT_TRUE(app.menus->main_menu_open) << "the main menu stays";
}

}  // namespace
}  // namespace vx::app
