// The menus and help as a user meets them in the real window: a right click on a ribbon tool opens its
// help sheet under it, Escape closes it; the File menu's rows and English from the language menu, then a
// replayed 3D mouse shows the "rotate-3d" button, its settings window's preview box turns with the
// recorded push, and the language and a ticked axis are kept in preferences.json for the next run.
#include "window_fixture.hpp"

namespace vx::window_tests {
namespace {

class MenusWindowTest : public WindowTest {
 protected:
  // As start() does, with the 3D mouse's reports replayed from `replay`.
  void start_with_device(const fs::path& replay) {
    std::vector<std::string> environment = env();
    environment.push_back("VEXTREL_HID_REPLAY=" + replay.string());
    app_ = spawn({VX_VEXTREL_EXE}, environment, (home_.path() / "stderr.txt").string());
    const auto until = std::chrono::steady_clock::now() + 120s;
    while (std::chrono::steady_clock::now() < until) {
      if (auto answer = call("ui_debug", Json::object()); answer && (*answer)["frame"].get<std::uint64_t>() >= 2)
        if ((window_ = find_window())) {
          (void)xdotool(server_->display, {"windowfocus", "--sync", std::to_string(*window_)});
          return;
        }
      ASSERT_FALSE(wait_exit(app_, 0ms)) << read_text(home_.path() / "stderr.txt");
      std::this_thread::sleep_for(200ms);
    }
    FAIL() << "the window program did not answer within 120 s";
  }
  void right_click(const Widget& w) {
    point_at(int(w.cx()), int(w.cy()));
    mouse_buttons({"click", "3"}, 2);
  }
  std::optional<Widget> help_text() {
    for (const Widget& w : widgets())
      if (w.role == "help-text") return w;
    return std::nullopt;
  }
  void resize(int width, int height) {
    ASSERT_TRUE(xdotool(server_->display,
                        {"windowsize", "--sync", std::to_string(*window_), std::to_string(width), std::to_string(height)}));
  }
  std::vector<Widget> all(const std::string& role) {
    std::vector<Widget> out;
    for (const Widget& w : widgets())
      if (w.role == role) out.push_back(w);
    return out;
  }
  bool gone(const std::string& role, const std::string& label) {
    for (Patience waiting; waiting.more();) {
      if (!widget(role, label)) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }
};

TEST_F(MenusWindowTest, ARightClickOnARibbonToolOpensItsHelpSheetUnderItAndEscapeClosesIt) {
  start();
  const auto extrude = settled_widget("ribbon-tool", "Extrusion");
  ASSERT_TRUE(extrude);
  right_click(*extrude);
  const auto sheet = settled_widget("window", "vextrel-help");
  ASSERT_TRUE(sheet);
  EXPECT_NEAR(sheet->y0, extrude->y1 + 6.0f, 2.0f) << "under its button";
  EXPECT_NEAR(sheet->x0, extrude->x0, 2.0f);
  const auto text = help_text();
  ASSERT_TRUE(text);
  EXPECT_EQ(text->label.rfind("Donne une epaisseur a un profil d'esquisse", 0), 0u) << text->label;
  key("Escape");
  EXPECT_TRUE(gone("window", "vextrel-help"));

  // Still there after a left click inside it; a click elsewhere closes it.
  right_click(*extrude);
  const auto again = settled_widget("window", "vextrel-help");
  ASSERT_TRUE(again);
  wait_idle();
  click(again->cx(), again->y1 - 6.0f);
  wait_idle();
  EXPECT_TRUE(widget("window", "vextrel-help"));
  click(640.0f, 700.0f);
  EXPECT_TRUE(gone("window", "vextrel-help"));
  EXPECT_EQ(close(), 0);
}

// The hover text of a ribbon tool goes with the right click that opens its sheet, and stays away while
// the pointer rests on the tool; it comes back once the pointer has left and returned.
TEST_F(MenusWindowTest, ARightClickOnARibbonToolTakesItsHoverTextAway) {
  start();
  const auto extrude = settled_widget("ribbon-tool", "Extrusion");
  ASSERT_TRUE(extrude);
  const auto tooltips = [&] { return all("tooltip").size(); };
  point_at(int(extrude->cx()), int(extrude->cy()));
  ASSERT_TRUE(wait_until([&] { return tooltips() > 0; })) << "no hover text over the tool";
  right_click(*extrude);
  ASSERT_TRUE(settled_widget("window", "vextrel-help"));
  wait_frames(5);
  EXPECT_EQ(tooltips(), 0u) << "the hover text stayed beside the sheet";
  EXPECT_TRUE(widget("window", "vextrel-help"));
  EXPECT_EQ(close(), 0);
}

// A press outside an open menu only closes it: with the "+" menu open a press on the Surface tab leaves
// the workspace as it is, and the next press switches it. The tablet's main menu drawer likewise: a
// press on the top bar's browser button closes it and leaves the browser as it was, and Escape closes it.
TEST_F(MenusWindowTest, APressOutsideAnOpenMenuOnlyClosesIt) {
  start();
  const auto workspace = [&] { return call("get_ui_state", Json::object()).value_or(Json::object()).value("workspace", ""); };
  const auto plus = settled_widget("button", "+");
  const auto surface = settled_widget("workspace-tab", "Surface");
  ASSERT_TRUE(plus && surface);
  ASSERT_EQ(workspace(), "solid");
  click(*plus);
  ASSERT_TRUE(wait_widget("menu_item", "Nouvelle piece"));
  click(*surface);
  EXPECT_TRUE(gone("menu_item", "Nouvelle piece"));
  wait_frames(3);
  EXPECT_EQ(workspace(), "solid") << "the press that closed the menu switched the workspace";
  click(*surface);
  EXPECT_TRUE(wait_until([&] { return workspace() == "surface"; }));

  click(*wait_widget("toggle", "t-tablet"));
  const auto browser = settled_widget("dock-button", "t-layers");
  ASSERT_TRUE(browser);
  const auto browser_shown = [&] {
    const auto b = widget("dock-button", "t-layers");
    return b && b->selected;
  };
  const bool was = browser->selected;
  click(*wait_widget("dock-button", "t-menu"));
  ASSERT_TRUE(settled_widget("sheet", "tablet-menu"));
  click(*browser);
  EXPECT_TRUE(gone("sheet", "tablet-menu"));
  wait_frames(3);
  EXPECT_EQ(browser_shown(), was) << "the browser button acted";
  click(*browser);
  EXPECT_TRUE(wait_until([&] { return browser_shown() != was; }));
  // Escape shuts the drawer as it shuts a menu.
  click(*wait_widget("dock-button", "t-menu"));
  ASSERT_TRUE(settled_widget("sheet", "tablet-menu"));
  key("Escape");
  EXPECT_TRUE(gone("sheet", "tablet-menu"));
  EXPECT_EQ(close(), 0);
}

TEST_F(MenusWindowTest, AReplayedSpaceMouseTurnsThePreviewAndItsAxesOutliveTheRun) {
  const fs::path replay = home_.path() / "push.hid";
  // Connected at once; after a pause the cap is twisted and held.
  std::ofstream(replay) << "# a 3D mouse at rest, then twisted about its vertical axis and held\n"
                           "wait 3000\n"
                           "02 00 00 00 00 5e 01\n";
  start_with_device(replay);
  // A fresh home starts in French: the File menu's rows, then English from the language menu.
  const auto file = wait_widget("button", "file-menu");
  ASSERT_TRUE(file);
  click(*file);
  for (const char* row : {"Nouveau", "Ouvrir...", "Enregistrer", "Enregistrer sous..."})
    EXPECT_TRUE(wait_widget("menu_item", row)) << row;
  for (const char* shortcut : {"Nouveau:Ctrl N", "Ouvrir...:Ctrl O", "Enregistrer:Ctrl S", "Enregistrer sous...:Ctrl Maj S"})
    EXPECT_TRUE(widget("menu-shortcut", shortcut)) << shortcut;
  // Large rows: 52 high whatever their texts, the import's formats at its right end.
  for (const char* row : {"Nouveau", "Importer...", "Rechercher une mise a jour..."}) {
    const auto r = widget("menu_item", row);
    ASSERT_TRUE(r) << row;
    EXPECT_FLOAT_EQ(r->y1 - r->y0, 52.0f) << row;
  }
  EXPECT_TRUE(widget("menu-shortcut", "Importer...:STEP \xC2\xB7 IGES \xC2\xB7 STL"));
  click(*file);
  EXPECT_TRUE(gone("menu_item", "Nouveau")) << "a second click on File closes it";
  ASSERT_NO_FATAL_FAILURE(click_english());
  ASSERT_TRUE(wait_widget("workspace-tab", "Solid")) << "the interface speaks English";
  const auto button = wait_widget("toggle", "rotate-3d");
  ASSERT_TRUE(button) << "the device is connected";
  click(*button);
  const auto preview = settled_widget("spacemouse-preview", "box");
  ASSERT_TRUE(preview);
  const auto zoom = wait_widget("check-box", "spacemouse-zoom");
  ASSERT_TRUE(zoom);
  EXPECT_FALSE(zoom->selected);
  click(*zoom);
  for (Patience waiting; waiting.more() && read_text(config() / "preferences.json").find("\"zoom\": true") == std::string::npos;)
    std::this_thread::sleep_for(50ms);
  EXPECT_NE(read_text(config() / "preferences.json").find("\"zoom\": true"), std::string::npos)
      << read_text(config() / "preferences.json");

  // The held twist (three seconds after the connection) turns the box: its pixels change from one
  // picture to a later one.
  const auto first = picture();
  ASSERT_TRUE(first);
  int changed = 0;
  wait_until([&] {
    const auto later = picture();
    if (!later) return false;
    changed = 0;
    for (int y = int(preview->y0) + 4; y < int(preview->y1) - 4; y += 4)
      for (int x = int(preview->x0) + 4; x < int(preview->x1) - 4; x += 4)
        if (first->at(x, y) != later->at(x, y)) ++changed;
    return changed > 20;
  });
  EXPECT_GT(changed, 20) << "the box turns";
  EXPECT_EQ(close(), 0);

  start_with_device(replay);
  EXPECT_TRUE(wait_widget("toggle", "rotate-3d"));
  const std::string saved = read_text(config() / "preferences.json");
  EXPECT_NE(saved.find("\"language\": \"en\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("\"zoom\": true"), std::string::npos) << saved;
  click(*wait_widget("toggle", "rotate-3d"));
  const auto kept = wait_widget("check-box", "spacemouse-zoom");
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->selected);
  EXPECT_EQ(close(), 0);
}

// The tablet interface from the title row: the dock of the solid tools with Sketch on the accent, "More"
// opening the 568-point sheet, a search run by Enter, and a starred tool kept at the dock's end for the
// next run.
TEST_F(MenusWindowTest, TheTabletDockItsToolSheetSearchAndAPinThatOutlivesTheRun) {
  start();
  const auto tablet = wait_widget("toggle", "t-tablet");
  ASSERT_TRUE(tablet);
  click(*tablet);
  const auto dock = settled_widget("panel", "tablet-dock");
  ASSERT_TRUE(dock);
  EXPECT_FLOAT_EQ(dock->y1 - dock->y0, 96.0f);
  EXPECT_FALSE(widget("panel", "vextrel_ribbon")) << "the ribbon gives way";
  const auto dock_tools = [&] {
    std::vector<Widget> out;
    for (const Widget& w : widgets())
      if (w.role == "dock-tool" && w.label != "more") out.push_back(w);
    return out;
  };
  std::vector<Widget> tools = dock_tools();
  ASSERT_EQ(tools.size(), 12u);
  EXPECT_EQ(tools.front().label, "sketch");
  EXPECT_TRUE(tools.front().selected) << "emphasised";
  // The emphasised button stands on the accent, its neighbour on the dock's own colour.
  const auto shot = picture();
  ASSERT_TRUE(shot);
  const Rgb sketch = shot->at(int(tools[0].x0) + 5, int(tools[0].cy()));
  const Rgb next = shot->at(int(tools[1].x0) + 5, int(tools[1].cy()));
  EXPECT_NE(sketch, next);
  EXPECT_GT(std::max({sketch.r, sketch.g, sketch.b}) - std::min({sketch.r, sketch.g, sketch.b}), 60) << sketch;

  // A dock tool's help sheet would pass the window's bottom under it: it opens above the dock instead.
  right_click(tools[2]);
  const auto help = settled_widget("window", "vextrel-help");
  ASSERT_TRUE(help);
  EXPECT_LE(help->y1, tools[2].y0 - 4.0f) << "above the tool";
  EXPECT_GE(help->y0, 0.0f);
  key("Escape");
  EXPECT_TRUE(gone("window", "vextrel-help"));

  const auto more = widget("dock-tool", "more");
  ASSERT_TRUE(more);
  click(*more);
  const auto sheet = settled_widget("sheet", "tablet-sheet");
  ASSERT_TRUE(sheet);
  EXPECT_FLOAT_EQ(sheet->y1 - sheet->y0, 568.0f);
  const auto search = wait_widget("text-field", "tablet-search");
  ASSERT_TRUE(search);
  click(*search);
  wait_frames(3);
  ASSERT_TRUE(xdotool(server_->display, {"type", "--delay", "40", "cong"}));
  ASSERT_TRUE(wait_widget("tool-card", "Fillet")) << "the search lists the fillet";
  key("Return");
  const auto side = settled_widget("panel", "tablet-feature");
  ASSERT_TRUE(side) << "Enter runs the first tool: the fillet's dialog, at the side";
  EXPECT_FLOAT_EQ(side->x1 - side->x0, 380.0f);
  EXPECT_FALSE(widget("window", "feature-properties")) << "not floating as well";
  EXPECT_TRUE(gone("sheet", "tablet-sheet"));
  // The touch bar keeps clear of the side panel; the part view offers Fit, not Delete.
  const auto bar = settled_widget("touch-bar", "touch-bar");
  ASSERT_TRUE(bar);
  EXPECT_NEAR(bar->x1, side->x0 - 12.0f, 1.0f);
  EXPECT_TRUE(widget("touch-button", "fit"));
  EXPECT_FALSE(widget("touch-button", "delete"));
  const auto multi = widget("touch-button", "multi");
  ASSERT_TRUE(multi);
  click(*multi);
  wait_until([&] { return widget("touch-button", "multi")->selected; });
  EXPECT_TRUE(widget("touch-button", "multi")->selected);
  // The panel's discard closes the dialog.
  const auto discard = widget("button", "feature-discard");
  ASSERT_TRUE(discard);
  click(*discard);
  EXPECT_TRUE(gone("panel", "tablet-feature"));

  // Starred in the sheet (Create, opened again): the dock ends with it, in this run and the next.
  click(*more);
  ASSERT_TRUE(settled_widget("sheet", "tablet-sheet"));
  // It reopens on the search left typed; a category clears it.
  const auto create = wait_widget("tool-category", "Creer");
  ASSERT_TRUE(create);
  click(*create);
  std::optional<Widget> star;
  for (Patience waiting; waiting.more() && !star;) {
    for (const Widget& w : widgets())
      if (w.role == "tool-pin" && !w.selected) {
        star = w;
        break;
      }
    if (!star) std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(star);
  click(*star);
  for (Patience waiting; waiting.more() && read_text(config() / "preferences.json").find(star->label) == std::string::npos;)
    std::this_thread::sleep_for(50ms);
  EXPECT_NE(read_text(config() / "preferences.json").find("\"tablet_pins\""), std::string::npos);
  EXPECT_NE(read_text(config() / "preferences.json").find(star->label), std::string::npos)
      << star->label << " " << read_text(config() / "preferences.json");

  // The main menu's projection is kept in the preferences, the menu left open to show it.
  click(*wait_widget("dock-button", "t-menu"));
  const auto menu = settled_widget("sheet", "tablet-menu");
  ASSERT_TRUE(menu);
  EXPECT_TRUE(gone("sheet", "tablet-sheet")) << "the menu closes the tool sheet";
  // Its last section, scrolled into view; the view band has a segment of that name too.
  point_at(int(menu->cx()), int(menu->cy()));
  for (int i = 0; i < 12; ++i) ASSERT_TRUE(xdotool(server_->display, {"click", "5"}));
  std::optional<Widget> ortho;
  for (Patience waiting; waiting.more() && !ortho;) {
    for (const Widget& w : all("segment"))
      if (w.label == "Orthogonale" && w.x1 <= menu->x1 && w.y1 <= menu->y1) ortho = w;
    if (!ortho) std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(ortho);
  EXPECT_FALSE(ortho->selected);
  click(*ortho);
  for (Patience waiting; waiting.more() && read_text(config() / "preferences.json").find("\"orthographic\": true") == std::string::npos;)
    std::this_thread::sleep_for(50ms);
  EXPECT_NE(read_text(config() / "preferences.json").find("\"orthographic\": true"), std::string::npos);
  EXPECT_TRUE(widget("sheet", "tablet-menu"));
  EXPECT_EQ(close(), 0);

  start();
  ASSERT_TRUE(settled_widget("panel", "tablet-dock")) << "the tablet interface is kept";
  tools = dock_tools();
  ASSERT_EQ(tools.size(), 13u);
  EXPECT_EQ(tools.back().label, star->label);
  EXPECT_EQ(close(), 0);
}

// A phone: the tablet interface in a window 400 wide turns into the phone's bars, five equal cells at the
// bottom; "Chercher" opens the search sheet, "extru" lists the extrusion first and a tap on it runs it.
// A drawing has no list of tools of its own: on a tablet its ribbon fills the dock, a narrow window
// scrolls it sideways by the wheel instead of compacting it, and a tool runs from there.
TEST_F(MenusWindowTest, ADrawingsRibbonFillsTheTabletDockAndScrollsSideways) {
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 80}, {"depth", 40}, {"height", 10}}));
  ASSERT_TRUE(call("new_drawing", {{"title", "plate"}}));
  ASSERT_TRUE(wait_widget("canvas", "drawing-canvas"));
  const auto tablet = wait_widget("toggle", "t-tablet");
  ASSERT_TRUE(tablet);
  click(*tablet);
  const auto dock = settled_widget("panel", "tablet-dock");
  ASSERT_TRUE(dock);
  const auto strip = settled_widget("scroll-area", "vextrel-ribbon-strip");
  ASSERT_TRUE(strip);
  EXPECT_GE(strip->y0, dock->y0);
  EXPECT_LE(strip->y1, dock->y1);
  const auto pdf = settled_widget("ribbon-tool", "PDF");
  ASSERT_TRUE(pdf);
  EXPECT_GE(pdf->y0, dock->y0) << "the tool lies in the dock";

  // Narrower than its ribbon: tools keep their size; the wheel brings the far ones in, and they run.
  resize(700, 800);
  const auto narrow = settled_widget("scroll-area", "vextrel-ribbon-strip");
  ASSERT_TRUE(narrow);
  const auto tools = all("ribbon-tool");
  ASSERT_FALSE(tools.empty());
  const auto last = *std::max_element(tools.begin(), tools.end(), [](const Widget& a, const Widget& b) { return a.x1 < b.x1; });
  ASSERT_GT(last.x1, narrow->x1) << "the ribbon runs past the window's edge";
  point_at(int(narrow->cx()), int(narrow->cy()));
  for (int i = 0; i < 60; ++i) ASSERT_TRUE(xdotool(server_->display, {"click", "5"}));
  const auto end = settled_widget("ribbon-tool", last.label);
  ASSERT_TRUE(end);
  EXPECT_LE(end->x1, narrow->x1) << "scrolled to its end, the group's frame after it";
  EXPECT_GT(end->x1, narrow->x1 - 20.0f);
  const auto shown = settled_widget("ribbon-tool", "PDF");
  ASSERT_TRUE(shown);
  EXPECT_NEAR(shown->x1 - shown->x0, pdf->x1 - pdf->x0, 0.5) << "not compacted";
  ASSERT_GE(shown->x0, narrow->x0);
  ASSERT_LE(shown->x1, narrow->x1);
  click(*shown);
  EXPECT_TRUE(wait_widget("text-field", "pennox_file_dialog_name")) << "the PDF export asks where";
}

// On a phone, a workspace chosen in the tools sheet, then the main menu button tapped: the drawer opens on
// the first tap, each time.
TEST_F(MenusWindowTest, OnAPhoneTheMainMenuOpensOnTheFirstTapAfterAWorkspaceIsChosen) {
  write_language("en");
  start();
  const auto tools = phone_cell("Tools");
  ASSERT_TRUE(tools);
  for (const char* workspace : {"Surface", "Solid", "Surface"}) {
    SCOPED_TRACE(workspace);
    click(*tools);
    ASSERT_TRUE(settled_widget("sheet", "phone-sheet"));
    const auto card = settled_widget("workspace-card", workspace);
    ASSERT_TRUE(card);
    click(*card);
    ASSERT_TRUE(wait_until([&] {
      const auto chosen = widget("workspace-card", workspace);
      return chosen && chosen->selected;
    }));
    const auto menu = settled_widget("dock-button", "t-menu");
    ASSERT_TRUE(menu);
    click(*menu);
    ASSERT_TRUE(settled_widget("sheet", "tablet-menu")) << "the drawer on the first tap";
    EXPECT_FALSE(widget("sheet", "phone-sheet")) << "the tools sheet under the drawer";
    key("Escape");
    ASSERT_TRUE(gone("sheet", "tablet-menu"));
  }
  EXPECT_EQ(close(), 0);
}

// On a phone the main menu lists the recent files after its settings, under "Recent": the list wheeled
// to its end shows them in the drawer, and a tap on one opens it.
TEST_F(MenusWindowTest, OnAPhoneTheMainMenuListsTheRecentFilesAndATapOpensOne) {
  write_language("en");
  start();
  const fs::path first = home_.path() / "first.vxtl", second = home_.path() / "second.vxtl";
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 30}, {"depth", 20}, {"height", 10}}));
  ASSERT_TRUE(call("save_document", {{"path", first.string()}}));
  ASSERT_TRUE(call("save_document", {{"path", second.string()}}));
  ASSERT_TRUE(phone_cell("Tools"));
  const auto menu = settled_widget("dock-button", "t-menu");
  ASSERT_TRUE(menu);
  click(*menu);
  const auto drawer = settled_widget("sheet", "tablet-menu");
  ASSERT_TRUE(drawer);
  const auto inside = [&](const std::optional<Widget>& w) {
    return w && w->y0 >= drawer->y0 && w->y1 <= drawer->y1 && w->x1 <= drawer->x1;
  };
  std::optional<Widget> row = widget("menu_item", "first.vxtl");
  for (int i = 0; i < 40 && !inside(row); ++i) {
    point_at(drawer->cx(), drawer->cy());
    ASSERT_TRUE(xdotool(server_->display, {"click", "5"}));
    wait_frames(2);
    row = widget("menu_item", "first.vxtl");
  }
  ASSERT_TRUE(inside(row)) << "the recent file never came into the drawer";
  const auto newer = widget("menu_item", "second.vxtl");
  ASSERT_TRUE(newer);
  EXPECT_LT(newer->y1, row->y0 + 1.0f) << "the latest file first";
  click(*settled_widget("menu_item", "first.vxtl"));
  const auto file_shown = [&] {
    const auto info = call("info", Json::object());
    return info && (*info)["file"].is_string() ? (*info)["file"].get<std::string>() : std::string();
  };
  EXPECT_TRUE(wait_until([&] { return file_shown() == first.string(); })) << file_shown();
  EXPECT_TRUE(gone("sheet", "tablet-menu")) << "a file command closes the drawer";
  EXPECT_EQ(close(), 0);
}

// A recent file deleted from disk after it was listed: the File menu no longer offers it.
TEST_F(MenusWindowTest, TheFileMenuLeavesOutARecentFileDeletedFromDisk) {
  write_language("en");
  start();
  const fs::path first = home_.path() / "first.vxtl", second = home_.path() / "second.vxtl";
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 30}, {"depth", 20}, {"height", 10}}));
  ASSERT_TRUE(call("save_document", {{"path", first.string()}}));
  ASSERT_TRUE(call("save_document", {{"path", second.string()}}));
  ASSERT_TRUE(fs::remove(first));
  const auto file = wait_widget("button", "file-menu");
  ASSERT_TRUE(file);
  click(*file);
  ASSERT_TRUE(settled_widget("menu_item", "second.vxtl"));
  EXPECT_FALSE(widget("menu_item", "first.vxtl")) << "a deleted file is offered";
  key("Escape");
  EXPECT_EQ(close(), 0);
}

TEST_F(MenusWindowTest, OnAPhoneTheSearchSheetFindsAndRunsACommand) {
  start();
  ASSERT_TRUE(call("create_sketch", {{"entities", Json::parse(R"([{"type": "circle", "center": [0, 0], "radius": 10}])")}}));
  const auto tablet = wait_widget("toggle", "t-tablet");
  ASSERT_TRUE(tablet);
  click(*tablet);
  ASSERT_TRUE(settled_widget("panel", "tablet-dock"));
  resize(400, 800);
  const auto nav = settled_widget("panel", "phone-nav");
  ASSERT_TRUE(nav) << "the phone's bars in place of the tablet's";
  EXPECT_FLOAT_EQ(nav->y1 - nav->y0, 68.0f);
  EXPECT_FALSE(widget("panel", "tablet-dock"));
  ASSERT_TRUE(settled_widget("panel", "phone-quick"));
  const std::vector<Widget> cells = all("phone-nav");
  ASSERT_EQ(cells.size(), 5u);
  for (const Widget& c : cells) EXPECT_NEAR(c.x1 - c.x0, (400.0f - 8.0f) / 5.0f, 0.5f) << c.label;
  EXPECT_EQ(cells[3].label, "Chercher");

  click(cells[3]);
  ASSERT_TRUE(settled_widget("sheet", "phone-sheet"));
  ASSERT_TRUE(wait_widget("text-field", "phone-search"));
  wait_frames(3);
  // The field has the keyboard as the sheet opens.
  ASSERT_TRUE(xdotool(server_->display, {"type", "--delay", "40", "extru"}));
  // The list follows each typed letter: wait for the one of the whole word, not the first one shown.
  const auto first = [&]() -> std::optional<Widget> {
    std::optional<Widget> shown;
    for (Patience waiting; waiting.more();) {
      if (const std::vector<Widget> found = all("search-result"); !found.empty()) {
        shown = found.front();
        if (shown->label == "Extrude") break;
      }
      std::this_thread::sleep_for(50ms);
    }
    return shown;
  }();
  ASSERT_TRUE(first) << "the search lists something";
  EXPECT_EQ(first->label, "Extrude");
  const std::size_t before = (*call("list_features", Json::object()))["features"].size();
  click(*first);
  EXPECT_TRUE(gone("sheet", "phone-sheet"));
  std::size_t after = before;
  for (Patience waiting; waiting.more() && after == before;) {
    std::this_thread::sleep_for(50ms);
    after = (*call("list_features", Json::object()))["features"].size();
  }
  EXPECT_EQ(after, before + 1) << "the extrusion is made";

  // Turned to landscape: the rail on the left and the pill beside it, which opens the search again.
  resize(800, 400);
  const auto rail = settled_widget("panel", "phone-rail");
  ASSERT_TRUE(rail);
  EXPECT_FLOAT_EQ(rail->x1 - rail->x0, 84.0f);
  EXPECT_FALSE(widget("panel", "phone-nav"));
  const auto pill = settled_widget("phone-pill", "phone-pill");
  ASSERT_TRUE(pill);
  EXPECT_NEAR(pill->x0, 92.0f, 1.0f);
  std::optional<Widget> search;
  for (const Widget& w : all("dock-button"))
    if (w.label == "search" && w.x0 >= pill->x0 && w.x1 <= pill->x1) search = w;
  ASSERT_TRUE(search);
  click(*search);
  const auto sheet = settled_widget("sheet", "phone-sheet");
  ASSERT_TRUE(sheet);
  EXPECT_FLOAT_EQ(sheet->x1 - sheet->x0, 560.0f) << "at most 560 wide, centred";
  EXPECT_NEAR(sheet->x0, 120.0f, 1.0f);
  EXPECT_EQ(close(), 0);
}

}  // namespace
}  // namespace vx::window_tests
