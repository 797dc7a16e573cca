// The window program as a user meets it, under a private X server: its chrome, its colours, the theme and
// language menus, zoom keys and its close, checked through the widget registry (the `ui_debug` tool),
// the title, pixels of the last frame shown and the files it leaves.
#include <signal.h>

#include <webp/encode.h>

#include "window_fixture.hpp"

namespace vx::window_tests {
namespace {

// A feature's row of the tree that a menu item, opened over the tree, covers at its left end (40 px in),
// and the height to click it at; `skip` is a row the case must not use.
std::optional<std::pair<Widget, float>> feature_row_under(const std::vector<Widget>& shown, const Widget& item,
                                                          std::string_view skip = {}) {
  const float x = item.x0 + 40.0f;
  for (float at = item.y0 + 2.0f; at < item.y1 - 2.0f; at += 2.0f)
    for (const Widget& w : shown)
      if (w.role == "tree-row" && w.label.starts_with("p0/f") && w.label != skip && w.y0 <= at && at <= w.y1 &&
          w.x0 <= x && x <= w.x1)
        return std::pair{w, at};
  return std::nullopt;
}

TEST_F(WindowTest, OpensWithItsChromeAndClosesWithoutAPrompt) {
  start();
  EXPECT_EQ(wait_title("Sans titre - Vextrel"), "Sans titre - Vextrel");
  // The desktop knows the program by its application id, the plain title, whatever version the title
  // carries.
  const auto by_class = xdotool(server_->display, {"search", "--class", "^Vextrel$"});
  ASSERT_TRUE(by_class && !by_class->empty()) << "no window of the class Vextrel";
  EXPECT_EQ(std::stoul(*by_class), *window_);
  struct Panel {
    const char* name;
    float x0, y0, x1, y1;
  };
  for (const Panel& p : {Panel{"pennox_command_bar", 0, 0, 1280, 38}, Panel{"document-tabs", 0, 38, 1280, 68},
                         Panel{"workspaces", 0, 68, 1280, 98}, Panel{"pennox_status_bar", 0, 774, 1280, 800}}) {
    const auto w = widget("panel", p.name);
    ASSERT_TRUE(w) << p.name;
    EXPECT_EQ((std::array{w->x0, w->y0, w->x1, w->y1}), (std::array{p.x0, p.y0, p.x1, p.y1})) << p.name;
  }
  const auto pane = widget("panel", "pennox_pane");
  const auto inspector = widget("panel", "pennox_inspector");
  ASSERT_TRUE(pane && inspector);
  EXPECT_EQ(pane->x1 - pane->x0, 272.0f);
  EXPECT_EQ(inspector->x1 - inspector->x0, 268.0f);
  const auto solid = widget("workspace-tab", "Solide");
  ASSERT_TRUE(solid);
  EXPECT_TRUE(solid->selected);
  EXPECT_TRUE(widget("label", "mm · Z haut"));
  EXPECT_TRUE(widget("label", "OpenCASCADE 7.6.3"));

  const auto frame = picture();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->at(600, 20), hex(0xF7F5F0)) << "command bar";
  EXPECT_EQ(frame->at(600, 787), hex(0xF7F5F0)) << "status bar";
  EXPECT_EQ(frame->at(100, 400), hex(0xFDFCFA)) << "pane";
  // Above the base planes' squares at the origin, between the grid's lines.
  EXPECT_EQ(frame->at(560, 300), hex(0xF6F7FA)) << "view";
  bool edge = false;
  for (int x = static_cast<int>(pane->x1) - 3; x <= static_cast<int>(pane->x1) + 2; ++x)
    edge = edge || frame->at(x, 400) == hex(0xE9ECF2);
  EXPECT_TRUE(edge) << "the pane's inner edge";
  const int bar_x = static_cast<int>(solid->cx());
  EXPECT_EQ(frame->at(bar_x, static_cast<int>(solid->y1) - 1), hex(0x1E3A8A));
  EXPECT_EQ(frame->at(bar_x, static_cast<int>(solid->y1) - 2), hex(0x1E3A8A));
  EXPECT_NE(frame->at(bar_x, static_cast<int>(solid->y1) - 3), hex(0x1E3A8A));

  EXPECT_EQ(close(), 0);
  expect_log_ends(log_lines(), "Fermeture de l'application", "[Application]  Fin");
}

TEST_F(WindowTest, PaletteLanguageAndZoomAndTheyLastAcrossARestart) {
  start();
  // The palette menu: six themes, Paper ticked; Night repaints bars and panes.
  const auto palette = widget("button", "palette");
  ASSERT_TRUE(palette);
  click(*palette);
  ASSERT_TRUE(wait_widget("menu_check", "Molvane Nuit"));
  std::vector<Widget> rows;
  for (const Widget& w : widgets())
    if (w.role == "menu_check") rows.push_back(w);
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[1].label, "Molvane Papier");
  EXPECT_TRUE(rows[1].selected);
  click(rows[2]);
  EXPECT_EQ(wait_pixel(600, 20, hex(0x12141C)), hex(0x12141C));
  EXPECT_EQ(wait_pixel(100, 400, hex(0x0C0E14)), hex(0x0C0E14));
  EXPECT_NE(read_text(config() / "preferences.json").find("\"Night\""), std::string::npos);

  // The language menu: English everywhere, and in the preferences.
  ASSERT_NO_FATAL_FAILURE(click_english());
  ASSERT_TRUE(wait_widget("workspace-tab", "Solid"));
  EXPECT_TRUE(wait_widget("label", "mm · Z up"));
  EXPECT_NE(read_text(config() / "preferences.json").find("\"language\": \"en\""), std::string::npos);

  // Ctrl+Plus zooms the whole interface by one step; Ctrl+0 goes back.
  const auto zoom = [&] { return (*call("ui_debug", Json::object()))["pixels_per_point"].get<float>(); };
  key("ctrl+plus");
  wait_until([&] { return zoom() != 1.0f; });
  EXPECT_FLOAT_EQ(zoom(), 1.1f);
  key("ctrl+0");
  wait_until([&] { return zoom() == 1.0f; });
  EXPECT_FLOAT_EQ(zoom(), 1.0f);
  // The status bar's zoom box does the same by clicks: one step in, then its percentage back to 100 %.
  const auto in = widget("button", "zoom-in");
  ASSERT_TRUE(in);
  click(*in);
  wait_until([&] { return zoom() != 1.0f; });
  EXPECT_FLOAT_EQ(zoom(), 1.1f);
  const auto reset = settled_widget("button", "zoom-reset");  // placed anew at the larger scale
  ASSERT_TRUE(reset);
  click(reset->cx() * zoom(), reset->cy() * zoom());  // the registry's points are 1.1 pixels now
  wait_until([&] { return zoom() == 1.0f; });
  EXPECT_FLOAT_EQ(zoom(), 1.0f);

  EXPECT_EQ(close(), 0);
  expect_log_ends(log_lines(), "Closing the application", "[Application]  End");

  // Started again: Night and English.
  start();
  EXPECT_EQ(wait_title("Untitled - Vextrel"), "Untitled - Vextrel");
  EXPECT_TRUE(widget("workspace-tab", "Solid"));
  EXPECT_EQ(wait_pixel(600, 20, hex(0x12141C)), hex(0x12141C));
  EXPECT_EQ(close(), 0);
}

TEST_F(WindowTest, ADocumentItsKeysItsTabsAndTheCloseOfItsTab) {
  start();
  const fs::path bracket = home_.path() / "bracket.vxtl";
  ASSERT_TRUE(call("save_document", {{"path", bracket.string()}}));
  EXPECT_EQ(close(), 0);
  start({bracket.string()});
  EXPECT_EQ(wait_title("bracket - Vextrel"), "bracket - Vextrel");

  // 1 the isometric view, 3 the front view, F fits (with no mesh yet the camera stays).
  const auto camera = [&] { return (*call("get_ui_state", Json::object()))["camera"]; };
  key("3");
  wait_until([&] { return camera()["yaw"].get<double>() == -90.0; });
  EXPECT_DOUBLE_EQ(camera()["yaw"].get<double>(), -90.0);
  EXPECT_DOUBLE_EQ(camera()["pitch"].get<double>(), 0.0);
  key("1");
  wait_until([&] { return camera()["yaw"].get<double>() == -45.0; });
  EXPECT_DOUBLE_EQ(camera()["yaw"].get<double>(), -45.0);

  // A change by a tool marks the title; Ctrl+Z back to the saved state drops the mark, Ctrl+Y restores it.
  ASSERT_TRUE(call("set_parameter", {{"name", "width"}, {"expression", "25"}}));
  EXPECT_EQ(wait_title("bracket * - Vextrel"), "bracket * - Vextrel");
  key("ctrl+z");
  EXPECT_EQ(wait_title("bracket - Vextrel"), "bracket - Vextrel");
  EXPECT_TRUE((*call("get_ui_state", Json::object()))["can_redo"].get<bool>());
  key("ctrl+y");
  EXPECT_EQ(wait_title("bracket * - Vextrel"), "bracket * - Vextrel");

  // "+" then New part: a second tab, the new part current.
  ASSERT_NO_FATAL_FAILURE(click_plus_item("Nouvelle piece"));
  // The saved document's part took the file's name, so the new one is the first "Part".
  const auto part1 = wait_widget("document-tab", "Part1");
  ASSERT_TRUE(part1) << "the new part's tab";
  EXPECT_TRUE(part1->selected);
  const auto tab = widget("document-tab", "bracket *");
  ASSERT_TRUE(tab) << "the bracket's tab beside the new one";
  EXPECT_FALSE(tab->selected);

  // The bracket's cross: it comes forward and the prompt asks; Escape keeps it.
  const auto cross = [&](const Widget& t) { click(t.x1 - 14.0f, t.cy()); };
  cross(*tab);
  ASSERT_TRUE(wait_widget("button", "Ne pas enregistrer")) << "the prompt";
  EXPECT_EQ(wait_title("bracket * - Vextrel"), "bracket * - Vextrel");
  const auto shot = picture();
  ASSERT_TRUE(shot);
  EXPECT_NE(shot->at(5, 400), hex(0xFDFCFA)) << "the backdrop dims the window";
  key("Escape");
  wait_until([&] { return !(widget("button", "Ne pas enregistrer")); });
  EXPECT_FALSE(widget("button", "Ne pas enregistrer"));
  EXPECT_EQ(title(), "bracket * - Vextrel");

  // Again, and Don't save: the bracket is closed, the new part stays.
  auto again = wait_widget("document-tab", "bracket *");
  ASSERT_TRUE(again);
  cross(*again);
  const auto dont = settled_widget("button", "Ne pas enregistrer");
  ASSERT_TRUE(dont);
  click(*dont);
  EXPECT_EQ(wait_title("Sans titre - Vextrel"), "Sans titre - Vextrel");

  wait_until([&] { return !(widget("document-tab", "bracket *")); });
  EXPECT_FALSE(widget("document-tab", "bracket *"));
  EXPECT_EQ(close(), 0);
}

TEST_F(WindowTest, NewAssemblyFromThePlusMenuAndItsWorkspace) {
  start();
  const auto plus = widget("button", "+");
  ASSERT_TRUE(plus);
  click(*plus);
  const auto rows = [&] {
    std::vector<std::string> labels;
    for (const Widget& w : widgets())
      if (w.role == "menu_item") labels.push_back(w.label);
    return labels;
  };
  ASSERT_TRUE(wait_widget("menu_item", "Nouvel assemblage"));
  EXPECT_EQ(rows(), (std::vector<std::string>{"Nouvelle piece", "Nouvel assemblage", "Nouvelle mise en plan"}));
  click(*widget("menu_item", "Nouvel assemblage"));
  const auto tab = wait_widget("document-tab", "Assemblage1 *");
  ASSERT_TRUE(tab) << "the assembly's tab";
  EXPECT_TRUE(tab->selected);
  EXPECT_EQ((*call("get_ui_state", Json::object()))["mode"].get<std::string>(), "assembly");
  EXPECT_EQ(wait_title("Sans titre * - Vextrel"), "Sans titre * - Vextrel");
  EXPECT_TRUE(wait_widget("slot", "assembly-panel")) << "the Assembly workspace's left pane";
  EXPECT_TRUE(wait_widget("workspace-tab", "Assemblage"));

  // New drawing: a drawing of the shown assembly in a tab of its own, shown by the Drawing workspace.
  ASSERT_NO_FATAL_FAILURE(click_plus_item("Nouvelle mise en plan"));
  const auto drawing_tab = wait_widget("document-tab", "MiseEnPlan1 *");
  ASSERT_TRUE(drawing_tab) << "the drawing's tab";
  EXPECT_TRUE(drawing_tab->selected);
  EXPECT_EQ((*call("get_ui_state", Json::object()))["mode"].get<std::string>(), "drawing");
  EXPECT_TRUE(wait_widget("canvas", "drawing-canvas"));
  // Its views laid out, the drawing is one step.
  ASSERT_TRUE(call("drawing_info", Json::object()));

  // Ctrl+Z takes the drawing back, then the assembly, one step each: the title is clean again.
  key("ctrl+z");
  wait_until([&] { return !(widget("document-tab", "MiseEnPlan1 *")); });
  EXPECT_FALSE(widget("document-tab", "MiseEnPlan1 *"));
  key("ctrl+z");
  EXPECT_EQ(wait_title("Sans titre - Vextrel"), "Sans titre - Vextrel");
  EXPECT_EQ(close(), 0);
}

// A SIGTERM (a logout) with unsaved work ends the program as a close does, without a prompt nobody could
// answer: the log ends in order, and the next start restores the work without speaking of an unexpected stop.
TEST_F(WindowTest, ASigtermEndsInOrderAndTheNextStartFindsNoUnexpectedStop) {
  start();
  ASSERT_NO_FATAL_FAILURE(click_plus_item("Nouvel assemblage"));
  ASSERT_TRUE(wait_widget("document-tab", "Assemblage1 *"));
  ASSERT_EQ(::kill(app_.pid, SIGTERM), 0);
  EXPECT_EQ(wait_exit(app_, 60s), 0);
  expect_log_ends(log_lines(), "Fermeture de l'application (signal d'arret)", "[Application]  Fin");

  start();
  EXPECT_TRUE(wait_widget("document-tab", "Assemblage1 *")) << "the unsaved work restored";
  for (const Widget& w : widgets())
    EXPECT_EQ(w.label.find("arret inattendu"), std::string::npos) << w.role << " " << w.label;
  EXPECT_EQ(close(), 0);
}

// Without a configuration folder there is no session to keep unsaved work: closing asks. The program
// offers no control server then, so the prompt is found where it stands in a run that has one.
TEST_F(WindowTest, WithAnEmptyHomeClosingWithChangesAsks) {
  start();
  // The menu's places are kept: the run without a control server below clicks them again.
  const auto plus = widget("button", "+");
  ASSERT_TRUE(plus);
  click(*plus);
  const auto new_assembly = wait_widget("menu_item", "Nouvel assemblage");
  ASSERT_TRUE(new_assembly);
  click(*new_assembly);
  ASSERT_TRUE(wait_widget("document-tab", "Assemblage1 *"));
  // The changed document's tab closed beside another document brings the prompt of a window's close.
  const auto assembly_tab = settled_widget("document-tab", "Assemblage1 *");
  ASSERT_TRUE(assembly_tab);
  click(assembly_tab->x1 - 14.0f, assembly_tab->cy());
  wait_until([&] { return !(widget("document-tab", "Assemblage1 *")); });
  ASSERT_NO_FATAL_FAILURE(click_plus_item("Nouvelle piece"));
  ASSERT_TRUE(wait_widget("document-tab", "Part2"));
  const auto first = settled_widget("document-tab", "Part1 *");
  ASSERT_TRUE(first);
  click(first->x1 - 14.0f, first->cy());
  const auto dont_save = settled_widget("button", "Ne pas enregistrer");
  ASSERT_TRUE(dont_save);
  key("Escape");
  wait_until([&] { return !(widget("button", "Ne pas enregistrer")); });
  EXPECT_EQ(close(), 0);

  // HOME empty: no control client, the window found by its title, pixels read from the X server.
  app_ = spawn({VX_VEXTREL_EXE},
               {"DISPLAY=" + server_->display, "HOME=", "LIBGL_ALWAYS_SOFTWARE=1", "VEXTREL_NO_UPDATE=1",
                "WAYLAND_DISPLAY", "XDG_CONFIG_HOME"},
               (home_.path() / "stderr.txt").string());
  window_.reset();
  for (Patience waiting(120s); waiting.more() && !window_;) {
    ASSERT_FALSE(wait_exit(app_, 0ms)) << read_text(home_.path() / "stderr.txt");
    window_ = find_window();
    if (!window_) std::this_thread::sleep_for(200ms);
  }
  ASSERT_TRUE(window_);
  EXPECT_EQ(wait_title("Sans titre - Vextrel"), "Sans titre - Vextrel");
  (void)xdotool(server_->display, {"windowfocus", "--sync", std::to_string(*window_)});
  const auto pixel = [&](int x, int y) { return window_pixel(server_->display, *window_, x, y).value_or(0); };
  wait_until([&] { return pixel(560, 300) == 0xF6F7FA; });
  ASSERT_EQ(pixel(560, 300), 0xF6F7FAu) << "the first frames: the view's background";
  // Without a control client the menu's opening shows in the X server's pixels under its row.
  const int nx = int(new_assembly->cx()), ny = int(new_assembly->cy());
  const unsigned closed_menu = pixel(nx, ny);
  click(*plus);
  wait_until([&] { return pixel(nx, ny) != closed_menu; });
  click(*new_assembly);
  EXPECT_EQ(wait_title("Sans titre * - Vextrel"), "Sans titre * - Vextrel");

  // The close asks; Escape (Cancel) keeps the window.
  EXPECT_TRUE(request_close(server_->display, *window_));
  wait_until([&] { return pixel(5, 400) != 0xFDFCFA; });
  EXPECT_NE(pixel(5, 400), 0xFDFCFAu) << "the prompt dims the window";
  EXPECT_FALSE(wait_exit(app_, 500ms));
  key("Escape");
  wait_until([&] { return pixel(5, 400) == 0xFDFCFA; });
  EXPECT_EQ(pixel(5, 400), 0xFDFCFAu) << "the prompt is gone";
  EXPECT_FALSE(wait_exit(app_, 500ms)) << "Cancel keeps the window";
  EXPECT_EQ(title(), "Sans titre * - Vextrel");

  // Again, and Don't save: the program ends, status 0.
  EXPECT_TRUE(request_close(server_->display, *window_));
  wait_until([&] { return pixel(5, 400) != 0xFDFCFA; });
  click(*dont_save);
  EXPECT_EQ(wait_exit(app_, 60s), 0);
}

// The box a crash shows, drawn by the window program started again with the report's path: a window of
// its own with the stop icon. A click on its OK button ends it, and so do Return and the close box.
TEST_F(WindowTest, TheCrashMessageBoxEndsOnOkOnReturnOrOnItsCloseBox) {
  const std::string report = (home_.path() / "crash-2027-01-02_10-11-12.txt").string();
  for (const std::string answer : {"click", "Return", "close"}) {
    SCOPED_TRACE(answer);
    app_ = spawn({VX_VEXTREL_EXE, "--crash-message", report}, {"DISPLAY=" + server_->display, "WAYLAND_DISPLAY"},
                 (home_.path() / "stderr.txt").string());
    ASSERT_GT(app_.pid, 0) << app_.failure;
    std::optional<unsigned long> box;
    for (Patience waiting(60s); waiting.more() && !box;) {
      ASSERT_FALSE(wait_exit(app_, 0ms)) << read_text(home_.path() / "stderr.txt");
      const auto found = xdotool(server_->display, {"search", "--onlyvisible", "--classname", "^vextrel-crash$"});
      if (found && !found->empty()) box = std::stoul(*found);
      else std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(box) << "no message box";
    const auto name = xdotool(server_->display, {"getwindowname", std::to_string(*box)});
    ASSERT_TRUE(name);
    EXPECT_EQ(name->substr(0, name->find('\n')), "Vextrel");
    // The stop icon's red disc, 32 points across from 18 in, beside its white cross.
    EXPECT_TRUE(wait_until([&] { return window_pixel(server_->display, *box, 22, 34) == 0xC8322Au; }));
    EXPECT_FALSE(wait_exit(app_, 300ms)) << "it waits for its answer";
    if (answer == "click") {
      const auto shell = xdotool(server_->display, {"getwindowgeometry", "--shell", std::to_string(*box)});
      ASSERT_TRUE(shell);
      const auto value = [&](const std::string& key) {
        const std::size_t at = shell->find(key + "=");
        return at == std::string::npos ? -1 : std::stoi(shell->substr(at + key.size() + 1));
      };
      // The OK button: 88 × 28, centred, 14 above the bottom edge.
      ASSERT_TRUE(xdotool(server_->display, {"mousemove", "--sync", "--window", std::to_string(*box),
                                             std::to_string(value("WIDTH") / 2), std::to_string(value("HEIGHT") - 28)}));
      ASSERT_TRUE(xdotool(server_->display, {"click", "1"}));
    } else if (answer == "Return") {
      (void)xdotool(server_->display, {"windowfocus", "--sync", std::to_string(*box)});
      ASSERT_TRUE(xdotool(server_->display, {"key", "Return"}));
    } else {
      EXPECT_TRUE(request_close(server_->display, *box));
    }
    EXPECT_EQ(wait_exit(app_, 30s), 0) << read_text(home_.path() / "stderr.txt");
  }
}

TEST_F(WindowTest, EscapeClearsTheSelection) {
  start();
  ASSERT_TRUE(call("run_command", {{"command", "Primitive:Boite"}}));
  (void)call("close_dialog", Json::object());  // when the command left its dialog open
  const auto state = [&] { return *call("get_ui_state", Json::object()); };
  wait_until([&] { return !(state()["busy"].get<bool>()); });
  ASSERT_TRUE(call("select", {{"faces", Json::array({0})}}));
  ASSERT_FALSE(state()["selection"]["faces"].empty());
  key("Escape");
  bool cleared = false;
  for (Patience waiting; waiting.more() && !cleared;) {
    cleared = state()["selection"]["faces"].empty();
    if (!cleared) std::this_thread::sleep_for(50ms);
  }
  EXPECT_TRUE(cleared);
  EXPECT_EQ(close(), 0);
}

// The browser pane's tree as a person uses it: a click on a feature row selects the feature and marks its
// row, a click on the part's row closes the part and a click on its chevron opens it again.
TEST_F(WindowTest, TheFeatureTreeSelectsAndClosesThePart) {
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 20}, {"depth", 20}, {"height", 20}}));
  const auto state = [&] { return *call("get_ui_state", Json::object()); };
  std::optional<Widget> row = feature_row();
  ASSERT_TRUE(row);
  const std::uint64_t id = std::stoull(row->label.substr(4));
  click(row->cx(), row->cy());
  Json selected;
  wait_until([&] { return !((selected = state()["selected_feature"]).is_null()); });
  ASSERT_FALSE(selected.is_null());
  EXPECT_EQ(selected["id"].get<std::uint64_t>(), id);
  bool marked = false;
  for (Patience waiting; waiting.more() && !marked;) {
    const auto now = widget("tree-row", row->label);
    marked = now && now->selected;
    if (!marked) std::this_thread::sleep_for(50ms);
  }
  EXPECT_TRUE(marked);

  const auto root = settled_widget("tree-row", "p0");
  ASSERT_TRUE(root);
  click(root->cx(), root->cy());
  bool closed = false;
  for (Patience waiting; waiting.more() && !closed;) {
    closed = !widget("tree-row", row->label);
    if (!closed) std::this_thread::sleep_for(50ms);
  }
  EXPECT_TRUE(closed);
  const auto chevron = wait_widget("tree-chevron", "p0");
  ASSERT_TRUE(chevron);
  click(chevron->cx(), chevron->cy());
  EXPECT_TRUE(wait_widget("tree-row", row->label));
  EXPECT_EQ(close(), 0);
}

// A click on an item of the File menu that lies over the feature tree acts on the item only: the Export
// window opens and the tree row under the pointer stays unselected.
TEST_F(WindowTest, AClickOnAFileMenuItemReachesNothingUnderIt) {
  write_language("en");
  start();
  for (int i = 0; i < 8; ++i)
    ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 20 + i}, {"depth", 20}, {"height", 20}}));
  ASSERT_TRUE(feature_row());
  click(*wait_widget("button", "file-menu"));
  const auto item = settled_widget("menu_item", "Export...");
  ASSERT_TRUE(item);
  const auto found = feature_row_under(widgets(), *item);
  ASSERT_TRUE(found) << "no feature's row under the menu item: the case shows nothing";
  const auto& [under, y] = *found;
  const float x = item->x0 + 40.0f;
  const Json before = (*call("get_ui_state", Json::object()))["selected_feature"];
  click(x, y);
  ASSERT_TRUE(wait_widget("drop-down", "Format")) << "the Export window";
  wait_frames(3);
  EXPECT_EQ((*call("get_ui_state", Json::object()))["selected_feature"], before) << under.label << " was selected";
  const auto row = widget("tree-row", under.label);
  ASSERT_TRUE(row);
  EXPECT_FALSE(row->selected);
}

// A double click on File > Export... over the tree's sketch rows: the first click opens the Export window,
// the second lands where the menu was and reaches nothing there either. It opened the sketch under the
// pointer, or selected its row when the Export window's first frame was slow.
TEST_F(WindowTest, TheSecondClickOfADoubleClickOnAFileMenuItemReachesNothingUnderIt) {
  write_language("en");
  start();
  ASSERT_TRUE(call("create_sketch", {{"plane", "XY"},
                                     {"entities", Json::parse(R"([{"type": "rectangle", "corner": [-20, -15],
                                                                   "width": 40, "height": 30}])")}}));
  ASSERT_TRUE(call("extrude", {{"sketch", 1}, {"distance", 10}}));
  // Sketches 3 to 10, whose rows fill the tree under the menu.
  for (int i = 0; i < 8; ++i)
    ASSERT_TRUE(call("create_sketch", {{"plane", "XY"},
                                       {"entities", Json::parse(R"([{"type": "circle", "center": [0, 0], "radius": 5}])")}}));
  ASSERT_TRUE(wait_widget("tree-row", "p0/f10"));
  click(*wait_widget("button", "file-menu"));
  const auto item = settled_widget("menu_item", "Export...");
  ASSERT_TRUE(item);
  const auto found = feature_row_under(widgets(), *item, "p0/f2");
  ASSERT_TRUE(found) << "no sketch's row under the menu item: the case shows nothing";
  const auto& [under, y] = *found;
  const float x = item->x0 + 40.0f;
  const Json before = *call("get_ui_state", Json::object());
  double_click(x, y);
  ASSERT_TRUE(wait_widget("drop-down", "Format")) << "the Export window";
  wait_frames(3);
  const Json ui = *call("get_ui_state", Json::object());
  EXPECT_EQ(ui["selected_feature"], before["selected_feature"]) << under.label << " was selected";
  EXPECT_EQ(ui["mode"], before["mode"]) << under.label << " was opened";
  const auto row = widget("tree-row", under.label);
  ASSERT_TRUE(row);
  EXPECT_FALSE(row->selected);
  EXPECT_EQ(close(), 0);
}

// Tabs wider than the window: the wheel over them brings the last tab and "+" into reach.
TEST_F(WindowTest, TabsWiderThanTheWindowScrollUnderTheWheel) {
  write_language("en");
  start();
  ASSERT_NO_FATAL_FAILURE(click_plus_item("New drawing"));
  ASSERT_TRUE(wait_widget("canvas", "drawing-canvas"));
  const std::string name(160, 'w');
  ASSERT_TRUE(call("rename", {{"part", 0}, {"name", name}}));
  ASSERT_TRUE(wait_widget("document-tab", name));
  const auto screen_width = [&] { return widget("panel", "document-tabs")->x1; };
  auto plus = settled_widget("button", "+");
  ASSERT_TRUE(plus);
  ASSERT_GT(plus->x1, screen_width()) << "the tabs fit: the case shows nothing";
  const auto band = widget("panel", "document-tabs");
  point_at(band->x0 + 300.0f, band->cy());
  for (Patience waiting; waiting.more() && plus && plus->x1 > screen_width();) {
    ASSERT_TRUE(xdotool(server_->display, {"click", "5"}));
    wait_frames(2);
    plus = widget("button", "+");
  }
  ASSERT_TRUE(plus);
  ASSERT_LE(plus->x1, screen_width()) << "the wheel did not scroll the tabs";
  click(*plus);
  EXPECT_TRUE(wait_widget("menu_item", "New part")) << "the + button took the click";
}

TEST_F(WindowTest, APaneDraggedKeepsItsWidthAcrossARestart) {
  start();
  const auto pane = widget("panel", "pennox_pane");
  ASSERT_TRUE(pane);
  const float y = pane->cy();
  point_at(pane->x1 - 2, y);
  mouse_down("1");
  point_at(150, y);
  point_at(200, y);
  mouse_up("1");
  float width = 0.0f;
  for (Patience waiting; waiting.more();) {
    if (const auto p = widget("panel", "pennox_pane")) width = p->x1 - p->x0;
    if (width == 200.0f) break;
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(width, 200.0f);
  EXPECT_EQ(close(), 0);
  start();
  const auto kept = widget("panel", "pennox_pane");
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->x1 - kept->x0, 200.0f);
  EXPECT_EQ(close(), 0);
}

TEST_F(WindowTest, SaveAsThroughThePathTypedInTheFileDialog) {
  start();
  key("ctrl+shift+s");
  const fs::path plate = home_.path() / "plate.vxtl";
  ASSERT_TRUE(answer_file_dialog(plate.string()));
  EXPECT_EQ(wait_title("plate - Vextrel"), "plate - Vextrel");
  EXPECT_TRUE(fs::exists(plate));
  EXPECT_EQ(close(), 0);
}

// The file dialog as a person uses it: into a folder by double clicks, the list sorted by size, a
// search, a document opened; a folder made and entered and a copy saved there; a pin kept across a
// restart; a file deleted into the trash.
TEST_F(WindowTest, TheFileDialogOpensSavesPinsAndDeletes) {
  const fs::path parts = home_.path() / "Documents" / "fixtures" / "parts";
  fs::create_directories(parts);
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 20}, {"depth", 20}, {"height", 20}}));
  ASSERT_TRUE(call("save_document", {{"path", (parts / "bracket.vxtl").string()}}));
  ASSERT_TRUE(call("save_document", {{"path", (parts / "plate.vxtl").string()}}));
  ASSERT_TRUE(call("new_document", Json::object()));
  const auto settled_row = [&](const std::string& name) { return settled_widget("row", name); };

  key("ctrl+o");
  auto fixtures = settled_row("fixtures");
  ASSERT_TRUE(fixtures);
  double_click_until(*fixtures, [&] { return widget("row", "parts").has_value(); });
  auto into = settled_row("parts");
  ASSERT_TRUE(into);
  double_click_until(*into, [&] { return widget("row", "bracket.vxtl").has_value(); });
  ASSERT_TRUE(settled_row("bracket.vxtl"));
  const auto details = wait_widget("button", "Détails");
  ASSERT_TRUE(details);
  click(*details);
  const auto size = wait_widget("button", "pennox_sort:Taille");
  ASSERT_TRUE(size);
  click(*size);
  for (Patience waiting; waiting.more() && !(widget("button", "pennox_sort:Taille") && widget("button", "pennox_sort:Taille")->selected);)
    std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(widget("button", "pennox_sort:Taille")->selected);
  key("ctrl+f");
  wait_frames(3);
  ASSERT_TRUE(xdotool(server_->display, {"type", "brack"}));
  wait_until([&] { return !(widget("row", "plate.vxtl")); });
  EXPECT_FALSE(widget("row", "plate.vxtl"));
  auto bracket = settled_row("bracket.vxtl");
  ASSERT_TRUE(bracket);
  const int px = int(bracket->x0) + 30, py = int(bracket->cy());
  const Rgb plain = picture()->at(px, py);
  click(*bracket);
  wait_until([&] { return (bracket = widget("row", "bracket.vxtl"))->selected; });
  ASSERT_TRUE(bracket->selected);
  Rgb fill;
  wait_until([&] { return (fill = picture()->at(px, py)) != plain; });
  EXPECT_NE(fill, plain);
  EXPECT_GT(fill.b, fill.r) << fill;  // the accent's tint
  double_click_until(*bracket, [&] { return title() == "bracket - Vextrel"; });
  EXPECT_EQ(wait_title("bracket - Vextrel"), "bracket - Vextrel");
  // The file keys wait while the opening job runs.
  const auto busy = [&] {
    const auto s = call("get_ui_state", Json::object());
    return !s || !s->contains("busy") || (*s)["busy"].get<bool>();
  };
  wait_until([&] { return !(busy()); });

  // Save as: a new folder named at once, entered, and the copy's name typed.
  key("ctrl+shift+s");
  ASSERT_TRUE(wait_widget("text-field", "pennox_file_dialog_name"));
  ASSERT_TRUE(settled_row("bracket.vxtl"));
  key("ctrl+shift+n");
  ASSERT_TRUE(wait_widget("text-field", "pennox_file_dialog_rename"));
  (void)wait_focused("pennox_file_dialog_rename");
  ASSERT_TRUE(xdotool(server_->display, {"type", "exports"}));
  key("Return");
  auto exports = settled_row("exports");
  ASSERT_TRUE(exports);
  double_click_until(*exports, [&] { return !widget("row", "bracket.vxtl"); });
  wait_until([&] { return !(widget("row", "bracket.vxtl")); });
  ASSERT_TRUE(answer_file_dialog("copy"));
  const fs::path copy = parts / "exports" / "copy.vxtl";
  EXPECT_EQ(wait_title("copy - Vextrel"), "copy - Vextrel");
  ASSERT_TRUE(fs::exists(copy));
  Child cli = spawn({VX_VEXTREL_CLI_EXE, "--headless", "open_document", "path=" + copy.string()},
                    {"HOME=" + home_.path().string(), "VEXTREL_NO_UPDATE=1", "VEXTREL_NO_GPU=1", "DISPLAY", "WAYLAND_DISPLAY"},
                    (home_.path() / "cli.txt").string());
  EXPECT_EQ(wait_exit(cli, 120s), 0) << read_text(home_.path() / "cli.txt");

  // A pin, kept across a restart.
  key("ctrl+o");
  const auto pin = wait_widget("button", "Épingler ce dossier à l'accès rapide");
  ASSERT_TRUE(pin);
  click(*pin);
  ASSERT_TRUE(wait_widget("nav", "exports"));
  key("Escape");
  wait_until([&] { return !(widget("text-field", "pennox_file_dialog_name")); });
  EXPECT_EQ(close(), 0);
  const fs::path store = home_.path() / ".config" / "Pennox" / "file-dialog.json";
  EXPECT_NE(read_text(store).find((parts / "exports").string()), std::string::npos) << read_text(store);
  start();
  key("ctrl+o");
  ASSERT_TRUE(wait_widget("nav", "exports"));

  // A delete goes to the trash, with its information file.
  auto victim = settled_row("copy.vxtl");
  ASSERT_TRUE(victim);
  click(*victim);
  wait_until([&] { return widget("row", "copy.vxtl")->selected; });
  key("Delete");
  const auto confirm = wait_widget("button", "pennox_file_dialog_delete_confirm");
  ASSERT_TRUE(confirm);
  click(*confirm);
  const fs::path trash = home_.path() / ".local" / "share" / "Trash";
  wait_until([&] { return fs::exists(trash / "files" / "copy.vxtl"); });
  EXPECT_TRUE(fs::exists(trash / "files" / "copy.vxtl"));
  EXPECT_NE(read_text(trash / "info" / "copy.vxtl.trashinfo").find("Path=" + copy.string()), std::string::npos);
  EXPECT_FALSE(fs::exists(copy));
  key("Escape");
  EXPECT_EQ(close(), 0);
}

// A folder gone while its listing shows: F5 shows why it cannot be opened and "Try again" in place of
// the entries it held, not those entries as if they were still there.
TEST_F(WindowTest, TheFileDialogsRefreshOfAFolderGoneShowsItsErrorInsteadOfItsOldEntries) {
  const fs::path gone = home_.path() / "Documents" / "gone";
  fs::create_directories(gone);
  testing::write_all(gone / "inside.vxtl", "{}");
  start();
  key("ctrl+o");
  const auto folder = settled_widget("row", "gone");
  ASSERT_TRUE(folder);
  double_click_until(*folder, [&] { return widget("row", "inside.vxtl").has_value(); });
  ASSERT_TRUE(settled_widget("row", "inside.vxtl"));
  fs::remove_all(gone);
  key("F5");
  EXPECT_TRUE(wait_widget("label", "Ce dossier est inaccessible"));
  EXPECT_TRUE(wait_widget("button", "Réessayer"));
  EXPECT_FALSE(widget("row", "inside.vxtl"));
  key("Escape");
  EXPECT_EQ(close(), 0);
}

// The open dialog last finished in a folder opens there again, though the document shown has since been
// saved in another: the document's folder serves only a dialog that remembers none.
TEST_F(WindowTest, TheFileDialogOpensWhereItWasLastFinishedBeforeTheDocumentsFolder) {
  const fs::path parts = home_.path() / "Documents" / "parts";
  const fs::path other = home_.path() / "Documents" / "other";
  fs::create_directories(parts);
  fs::create_directories(other);
  start();
  ASSERT_TRUE(call("save_document", {{"path", (parts / "bracket.vxtl").string()}}));
  // Save as: the dialog opens in the document's folder, which it remembers once finished there.
  key("ctrl+shift+s");
  ASSERT_TRUE(settled_widget("row", "bracket.vxtl"));
  ASSERT_TRUE(answer_file_dialog("copy"));
  EXPECT_EQ(wait_title("copy - Vextrel"), "copy - Vextrel");
  ASSERT_TRUE(fs::exists(parts / "copy.vxtl"));
  // Saved elsewhere without the dialog: the document now lives in `other`.
  ASSERT_TRUE(call("save_document", {{"path", (other / "moved.vxtl").string()}}));
  EXPECT_EQ(wait_title("moved - Vextrel"), "moved - Vextrel");
  key("ctrl+o");
  ASSERT_TRUE(wait_until([&] { return widget("row", "copy.vxtl") || widget("row", "moved.vxtl"); }));
  EXPECT_TRUE(settled_widget("row", "copy.vxtl")) << "the folder the dialog was last finished in";
  EXPECT_FALSE(widget("row", "moved.vxtl"));
  key("Escape");
  EXPECT_EQ(close(), 0);
}

// The pictures these tests write are pure red; scaled and filtered they stay near it.
bool reddish(Rgb c) { return c.r > 200 && c.g < 60 && c.b < 60; }

TEST_F(WindowTest, TheFileDialogsPreviewPaneShowsTheSelectedPicture) {
  const fs::path docs = home_.path() / "Documents";
  fs::create_directories(docs);
  std::vector<std::uint8_t> red(64 * 64 * 4);
  for (std::size_t i = 0; i < red.size(); i += 4) red[i] = red[i + 3] = 255;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = image.height = 64;
  image.format = PNG_FORMAT_RGBA;
  ASSERT_TRUE(png_image_write_to_file(&image, (docs / "red.png").c_str(), 0, red.data(), 0, nullptr));
  start();
  key("ctrl+o");
  // The documents' filter hides pictures; a typed pattern shows them.
  ASSERT_TRUE(answer_file_dialog("*.png"));
  auto row = settled_widget("row", "red.png");
  ASSERT_TRUE(row);
  const auto pane = wait_widget("button", "Volet de visualisation");
  ASSERT_TRUE(pane);
  click(*pane);
  click(*row);
  const auto shown = wait_widget("image", "red.png");
  ASSERT_TRUE(shown);
  const Rgb centre = wait_pixel_that(int(shown->cx()), int(shown->cy()), reddish);
  EXPECT_TRUE(reddish(centre)) << centre;
  key("Escape");
  EXPECT_EQ(close(), 0);
}

TEST_F(WindowTest, TheFileDialogsLargeIconsShowAGifAndAWebpAndThePreviewPaneTheWebp) {
  const fs::path docs = home_.path() / "Documents";
  fs::create_directories(docs);
  // One red pixel each, which the tiles and the pane stretch.
  const std::string red_gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xFF\x00\x00\x00\x00\x00"
                            "\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B",
                            35);
  testing::write_all(docs / "red.gif", red_gif);
  const std::uint8_t red[4] = {255, 0, 0, 255};
  std::uint8_t* encoded = nullptr;
  const std::size_t size = WebPEncodeLosslessRGBA(red, 1, 1, 4, &encoded);
  ASSERT_GT(size, 0u);
  testing::write_all(docs / "red.webp", std::string(reinterpret_cast<const char*>(encoded), size));
  WebPFree(encoded);
  start();
  key("ctrl+o");
  ASSERT_TRUE(answer_file_dialog("red.*"));
  ASSERT_TRUE(settled_widget("row", "red.webp"));
  const auto large = wait_widget("button", "Grandes icônes");
  ASSERT_TRUE(large);
  click(*large);
  const auto is_red = [&](const auto& w) { return reddish(wait_pixel_that(int(w->cx()), int(w->cy()), reddish)); };
  for (const char* file : {"red.gif", "red.webp"}) {
    const auto thumb = wait_widget("thumbnail", file);
    ASSERT_TRUE(thumb) << file;
    EXPECT_TRUE(is_red(thumb)) << file;
  }
  const auto pane = wait_widget("button", "Volet de visualisation");
  ASSERT_TRUE(pane);
  click(*pane);
  const auto tile = wait_widget("row", "red.webp");
  ASSERT_TRUE(tile);
  click(*tile);
  const auto shown = wait_widget("image", "red.webp");
  ASSERT_TRUE(shown);
  EXPECT_TRUE(is_red(shown));
  key("Escape");
  EXPECT_EQ(close(), 0);
}

TEST_F(WindowTest, TheFileDialogsNameBoxSuggestsAndASuggestedFolderOpens) {
  fs::create_directories(home_.path() / "Documents" / "fixtures" / "parts");
  start();
  key("ctrl+o");
  ASSERT_TRUE(settled_widget("row", "fixtures"));
  const auto name = wait_widget("text-field", "pennox_file_dialog_name");
  ASSERT_TRUE(name);
  click(*name);
  key("ctrl+a");
  ASSERT_TRUE(xdotool(server_->display, {"type", "fix"}));
  const auto suggestion = wait_widget("suggestion", "fixtures");
  ASSERT_TRUE(suggestion);
  click(*suggestion);
  EXPECT_TRUE(settled_widget("row", "parts"));
  key("Escape");
  EXPECT_EQ(close(), 0);
}

TEST_F(WindowTest, TheViewDrawsThePartAndThePointerMovesTheCameraAndSelects) {
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 20}, {"depth", 20}, {"height", 20}}));
  // The box's own window, open since the tool made it, would cover the middle of the view.
  ASSERT_TRUE(call("close_dialog", Json::object()));
  // The base planes, drawn over the view, would tint the face read below.
  ASSERT_NO_FATAL_FAILURE(hide_base_planes());
  ASSERT_TRUE(call("set_view", {{"view", "top"}}));
  const auto view = settled_widget("panel", "vextrel-view");
  ASSERT_TRUE(view);
  const int cx = static_cast<int>(view->cx()), cy = static_cast<int>(view->cy());
  const Rgb background = hex(0xF6F7FA);
  // Seen from the top, the box's top face fills the centre, lit and not the background.
  Rgb face;
  for (Patience waiting; waiting.more() && ((face = picture() ? picture()->at(cx, cy) : Rgb{}) == background || face == Rgb{});)
    std::this_thread::sleep_for(50ms);
  EXPECT_NE(face, background);
  EXPECT_LT(face.r, 235) << face;
  EXPECT_GT(face.r, 60) << face;
  const auto state = [&] { return *call("get_ui_state", Json::object()); };
  const auto yaw = [&] { return state()["camera"]["yaw"].get<double>(); };
  const auto distance = [&] { return state()["camera"]["distance"].get<double>(); };

  // A click on it selects the top face, which turns orange; a click beside the box clears it.
  click(view->cx(), view->cy());
  Json selection;
  wait_until([&] { return !((selection = state()["selection"])["faces"].empty()); });
  ASSERT_EQ(selection["faces"].size(), 1u) << selection;
  Rgb tinted;
  wait_until([&] { return (tinted = picture()->at(cx, cy)) != face; });
  EXPECT_GT(tinted.r, tinted.b + 40) << tinted;
  click(view->x0 + 20, view->y0 + 20);
  wait_until([&] { return (selection = state()["selection"])["faces"].empty(); });
  EXPECT_TRUE(selection["faces"].empty()) << selection;

  // A 100-point drag to the left orbits about the vertical; the wheel zooms in. From the top the drag only
  // spins the picture (the eye stays overhead, its yaw too), so the turn is read from the iso view.
  ASSERT_TRUE(call("set_view", {{"view", "iso"}}));
  wait_until([&] { return std::abs(state()["camera"]["pitch"].get<double>() - 90.0) > 1.0; });
  const double pitch0 = state()["camera"]["pitch"].get<double>();
  const double yaw0 = yaw();
  const std::string win = std::to_string(*window_);
  point_at(cx, cy);
  mouse_down("1");
  for (int step = 1; step <= 10; ++step) {
    point_at(cx - 10 * step, cy);
  }
  mouse_up("1");
  double turned = yaw0;
  wait_until([&] { return (turned = yaw()) != yaw0; });
  EXPECT_NE(turned, yaw0);
  EXPECT_NEAR(state()["camera"]["pitch"].get<double>(), pitch0, 1e-3) << "a level drag keeps the tilt";
  const double far = distance();
  ASSERT_TRUE(xdotool(server_->display, {"click", "4"}));
  double near = far;
  wait_until([&] { return (near = distance()) != far; });
  EXPECT_LT(near, far);
  EXPECT_EQ(close(), 0);
}

// From the iso view the box shows its top and two sides meeting at the view's centre, the upright edge
// between the sides running down from there.
TEST_F(WindowTest, InTheViewAHoveredEdgeShowsShiftClicksAddAndShiftAndMiddleDragsPan) {
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 20}, {"depth", 20}, {"height", 20}}));
  // The box's own window, open since the tool made it, would cover the middle of the view.
  ASSERT_TRUE(call("close_dialog", Json::object()));
  // The edge's colour is read by its pixels: the base planes drawn over the view would tint it.
  ASSERT_NO_FATAL_FAILURE(hide_base_planes());
  ASSERT_TRUE(call("set_view", {{"view", "iso"}}));
  const auto view = settled_widget("panel", "vextrel-view");
  ASSERT_TRUE(view);
  const int cx = static_cast<int>(view->cx()), cy = static_cast<int>(view->cy());
  const std::string win = std::to_string(*window_);
  const auto state = [&] { return *call("get_ui_state", Json::object()); };
  const auto faces = [&] { return state()["selection"]["faces"].size(); };
  const auto move = [&](int x, int y) {
    point_at(x, y);
  };
  // Orange: the hover and selection highlight over the grey model.
  const auto orange = [](Rgb c) { return c.r > 150 && c.r > c.b + 80; };
  const auto orange_near_edge = [&](const Picture& p) {
    for (int x = cx - 3; x <= cx + 3; ++x)
      if (orange(p.at(x, cy + 40))) return true;
    return false;
  };
  const Rgb background = hex(0xF6F7FA);
  for (Patience waiting; waiting.more() && (!picture() || picture()->at(cx, cy - 40) == background);)
    std::this_thread::sleep_for(50ms);

  // The pointer resting on the upright edge turns it orange.
  move(view->x0 + 20, view->y0 + 20);
  auto before = picture();
  ASSERT_TRUE(before);
  ASSERT_FALSE(orange_near_edge(*before));
  move(cx, cy + 40);
  bool lit = false;
  for (Patience waiting; waiting.more() && !lit;) {
    if (auto p = picture()) lit = orange_near_edge(*p);
    if (!lit) std::this_thread::sleep_for(50ms);
  }
  EXPECT_TRUE(lit) << "the hovered edge is not orange";
  // The edge alone: the sides beside it keep their colour.
  if (auto p = picture()) {
    EXPECT_FALSE(orange(p->at(cx - 10, cy + 40))) << p->at(cx - 10, cy + 40);
    EXPECT_FALSE(orange(p->at(cx + 10, cy + 40))) << p->at(cx + 10, cy + 40);
  }

  // A click on the top selects it alone; a Shift-click on a side adds the side.
  click(cx, cy - 40);
  wait_until([&] { return faces() == 1; });
  ASSERT_EQ(faces(), 1u);
  move(cx + 40, cy + 40);
  ASSERT_TRUE(xdotool(server_->display, {"keydown", "shift"}));
  mouse_buttons({"click", "1"}, 2);
  ASSERT_TRUE(xdotool(server_->display, {"keyup", "shift"}));
  wait_until([&] { return faces() == 2; });
  EXPECT_EQ(faces(), 2u) << state()["selection"];

  // A press and release of `button` with the pointer carried `dx` points in ten steps, `key` held.
  const auto drag = [&](const std::string& button, int dx, const std::string& key) {
    move(cx, cy);
    if (!key.empty()) {
      ASSERT_TRUE(xdotool(server_->display, {"keydown", key}));
    }
    mouse_down(button);
    for (int step = 1; step <= 10; ++step) {
      move(cx + dx * step / 10, cy);
    }
    mouse_up(button);
    if (!key.empty()) {
      ASSERT_TRUE(xdotool(server_->display, {"keyup", key}));
    }
  };
  const auto camera_after = [&](const Json& before_camera) {
    Json now = state()["camera"];
    for (Patience waiting; waiting.more() && now == before_camera;) {
      std::this_thread::sleep_for(50ms);
      now = state()["camera"];
    }
    return now;
  };

  // A 2-point press is a click: the camera stays.
  const Json still = state()["camera"];
  drag("1", 2, "");
  wait_idle();
  EXPECT_EQ(state()["camera"], still);

  // Shift with the primary button, and the middle button, move the target and keep the direction.
  for (const auto& [button, key] : {std::pair<std::string, std::string>{"1", "shift"}, {"2", ""}}) {
    const Json was = state()["camera"];
    drag(button, 100, key);
    const Json now = camera_after(was);
    EXPECT_NE(now["target"], was["target"]) << "button " << button << " " << key;
    EXPECT_EQ(now["yaw"], was["yaw"]) << "button " << button << " " << key;
    EXPECT_EQ(now["pitch"], was["pitch"]) << "button " << button << " " << key;
    EXPECT_EQ(now["distance"], was["distance"]) << "button " << button << " " << key;
  }
  EXPECT_EQ(close(), 0);
}

// A metal box in the Realistic view: after an orbit the image refines and then stands still, its lit
// side brighter than the unlit one, and a screenshot in another display leaves the view as it was.
TEST_F(WindowTest, TheRealisticViewRefinesAfterAnOrbitAndAScreenshotLeavesIt) {
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 20}, {"depth", 20}, {"height", 20}}));
  ASSERT_TRUE(call("set_appearance", {{"appearance",
                                       {{"name", "Metal"}, {"finish", "Metal"}, {"color", {0.8, 0.8, 0.85}},
                                        {"roughness", 0.3}}}}));
  // The box's window closed by its OK, as one does before looking: with it open, the fit sets the model
  // beside it, away from the view's middle where the lit and unlit sides are sampled.
  if (const auto ok = wait_widget("button", "feature-ok")) {
    click(*ok);
    wait_until([&] { return !(widget("window", "feature-properties")); });
  }
  ASSERT_FALSE(widget("window", "feature-properties"));
  ASSERT_TRUE(call("set_view", {{"view", "iso"}, {"display", "realistic"}}));
  const auto view = settled_widget("panel", "vextrel-view");
  ASSERT_TRUE(view);
  const int cx = static_cast<int>(view->cx()), cy = static_cast<int>(view->cy());

  const std::string win = std::to_string(*window_);
  point_at(cx, cy);
  mouse_down("1");
  for (int step = 1; step <= 5; ++step) {
    point_at(cx - 4 * step, cy);
  }
  mouse_up("1");
  // The pointer leaves the view, so that no hover changes the picture.
  point_at(int(view->x0) + 5, 5);

  const auto view_pixels = [&](const Picture& p) {
    std::vector<std::uint8_t> out;
    for (int y = static_cast<int>(view->y0) + 2; y < static_cast<int>(view->y1) - 2; ++y)
      for (int x = static_cast<int>(view->x0) + 2; x < static_cast<int>(view->x1) - 2; ++x) {
        const Rgb c = p.at(x, y);
        out.insert(out.end(), {static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                               static_cast<std::uint8_t>(c.b)});
      }
    return out;
  };
  std::optional<Picture> still;
  const auto start_wait = std::chrono::steady_clock::now();
  while (!still && std::chrono::steady_clock::now() - start_wait < 20s) {
    auto a = picture();
    std::this_thread::sleep_for(1s);
    auto b = picture();
    if (a && b && view_pixels(*a) == view_pixels(*b)) still = b;
  }
  ASSERT_TRUE(still) << "the image went on changing";
  const auto luma = [](Rgb c) { return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b; };
  const float dx = 0.12f * (view->x1 - view->x0);
  const Rgb left = still->at(static_cast<int>(view->cx() - dx), cy + static_cast<int>(0.6f * dx));
  const Rgb right = still->at(static_cast<int>(view->cx() + dx), cy + static_cast<int>(0.6f * dx));
  // The sky and the light stand above: the top is the lit side.
  const Rgb top = still->at(cx, cy - static_cast<int>(0.15f * (view->y1 - view->y0)));
  EXPECT_GT(luma(top), std::max(luma(left), luma(right)) + 10) << top << " " << left << " " << right;

  const auto state = [&] { return *call("get_ui_state", Json::object()); };
  const Json before = state();
  ASSERT_TRUE(call("screenshot", {{"display", "shaded"}, {"width", 128}, {"height", 96}}));
  const Json after = state();
  EXPECT_EQ(after["camera"], before["camera"]);
  EXPECT_EQ(after["display"], before["display"]);
  wait_idle();
  auto later = picture();
  ASSERT_TRUE(later);
  EXPECT_EQ(view_pixels(*later), view_pixels(*still));
  EXPECT_EQ(close(), 0);
}

TEST_F(WindowTest, WithoutADisplayOneErrorLineAndStatusOne) {
  Child app = spawn({VX_VEXTREL_EXE}, {"DISPLAY", "WAYLAND_DISPLAY", "HOME=" + home_.path().string()},
                    (home_.path() / "stderr.txt").string());
  EXPECT_EQ(wait_exit(app, 60s), 1);
  const std::string err = read_text(home_.path() / "stderr.txt");
  EXPECT_TRUE(err.starts_with("Error: ")) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}


// The ribbon on a wide screen: a part with a closed sketch, "Extrude" clicked where the registry puts it;
// the window narrowed, the tools turn compact and stack without overlapping, and come back large; a tool dragged along its run writes the new order, "Original tool order" takes it back.
class RibbonWindowTest : public WindowTest {
 protected:
  static void SetUpTestSuite() { start_server("2560x900x24"); }

  struct Tool {
    Widget w;
    bool enabled = true;
  };
  std::vector<Tool> tools() {
    std::vector<Tool> out;
    auto answer = call("ui_debug", {{"prefix", ""}});
    if (!answer) return out;
    for (const Json& w : (*answer)["widgets"]) {
      if (w["role"].get<std::string>() != "ribbon-tool") continue;
      const Json& r = w["rect"];
      out.push_back({{"ribbon-tool", w["label"].get<std::string>(), r[0].get<float>(), r[1].get<float>(),
                      r[2].get<float>(), r[3].get<float>(), w["selected"].get<bool>()},
                     w["enabled"].get<bool>()});
    }
    return out;
  }
  // The tools once two readings agree (the ribbon is measured, then laid out from its measures).
  std::vector<Tool> settled_tools() {
    std::vector<Tool> last = tools();
    for (Patience waiting; waiting.more();) {
      std::this_thread::sleep_for(150ms);
      std::vector<Tool> now = tools();
      const bool same = now.size() == last.size() && std::equal(now.begin(), now.end(), last.begin(), [](auto& a, auto& b) {
                          return a.w.label == b.w.label && a.w.x0 == b.w.x0 && a.w.y0 == b.w.y0 && a.w.x1 == b.w.x1 &&
                                 a.w.y1 == b.w.y1;
                        });
      if (same && !now.empty()) return now;
      last = std::move(now);
    }
    return last;
  }
  void resize(int width, int height) {
    ASSERT_TRUE(xdotool(server_->display,
                        {"windowsize", "--sync", std::to_string(*window_), std::to_string(width), std::to_string(height)}));
    for (Patience waiting; waiting.more();) {
      if (auto bar = widget("panel", "vextrel_ribbon"); bar && bar->x1 == static_cast<float>(width)) return;
      std::this_thread::sleep_for(50ms);
    }
    FAIL() << "the ribbon did not follow the window to " << width;
  }
  std::string preferences() const { return read_text(config() / "preferences.json"); }
};

TEST_F(RibbonWindowTest, ExtrudeFromTheRibbonNarrowWindowsAndTheUsersOrder) {
  write_language("en");
  start();
  resize(2560, 900);
  ASSERT_TRUE(call("create_sketch", {{"entities", Json::parse(R"([{"type": "circle", "center": [0, 0], "radius": 10}])")}}));

  const auto large_and_apart = [](const std::vector<Tool>& all) {
    for (const Tool& t : all) EXPECT_FLOAT_EQ(t.w.y1 - t.w.y0, 54.0f) << t.w.label;
  };
  std::vector<Tool> wide;
  for (Patience waiting; waiting.more();) {
    wide = settled_tools();
    const auto extrude = std::ranges::find(wide, std::string("Extrude"), [](const Tool& t) { return t.w.label; });
    if (extrude != wide.end() && extrude->enabled) break;
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_GE(wide.size(), 30u);
  large_and_apart(wide);
  const auto extrude = std::ranges::find(wide, std::string("Extrude"), [](const Tool& t) { return t.w.label; });
  ASSERT_NE(extrude, wide.end());
  ASSERT_TRUE(extrude->enabled) << "the part has a sketch";
  click(extrude->w);
  bool extruded = false;
  for (Patience waiting; waiting.more() && !extruded;) {
    const auto features = call("list_features", Json::object());
    extruded = features && features->dump().find("xtru") != std::string::npos;
    if (!extruded) std::this_thread::sleep_for(50ms);
  }
  EXPECT_TRUE(extruded) << call("list_features", Json::object())->dump();
  (void)call("close_dialog", Json::object());

  for (const int width : {1280, 800}) {
    resize(width, 900);
    const std::vector<Tool> narrow = settled_tools();
    ASSERT_EQ(narrow.size(), wide.size()) << width;
    bool compact = false;
    for (std::size_t i = 0; i < narrow.size(); ++i) {
      const Widget& a = narrow[i].w;
      if (a.y1 - a.y0 < 30.0f) {
        compact = true;
        EXPECT_FLOAT_EQ(a.x1 - a.x0, 26.0f) << a.label;
        EXPECT_FLOAT_EQ(a.y1 - a.y0, 24.0f) << a.label;
      }
      for (std::size_t j = 0; j < i; ++j) {
        const Widget& b = narrow[j].w;
        EXPECT_FALSE(a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1) << a.label << " overlaps " << b.label;
      }
    }
    EXPECT_TRUE(compact) << width;
    bool stacked = false;
    for (const Tool& a : narrow)
      for (const Tool& b : narrow)
        stacked = stacked || (a.w.x0 == b.w.x0 && a.w.y1 < b.w.y0 && a.w.y1 - a.w.y0 < 30.0f);
    EXPECT_TRUE(stacked) << "compact pairs share a column at " << width;
  }
  resize(2560, 900);
  large_and_apart(settled_tools());

  // Fillet dragged past Chamfer: the order is written; the menu's "Original tool order" takes it back.
  const std::vector<Tool> before = settled_tools();
  const auto at = [&](const std::vector<Tool>& all, const char* label) {
    return *std::ranges::find(all, std::string(label), [](const Tool& t) { return t.w.label; });
  };
  const Widget fillet = at(before, "Fillet").w, chamfer = at(before, "Chamfer").w;
  const std::string win = std::to_string(*window_);
  point_at(int(fillet.cx()), int(fillet.cy()));
  mouse_down("1");
  for (float x = fillet.cx(); x <= chamfer.x1 + 6.0f; x += 6.0f) {
    point_at(int(x), int(fillet.cy()));
  }
  mouse_up("1");
  std::string written;
  for (Patience waiting; waiting.more() && written.find("ribbon_order") == std::string::npos;) {
    std::this_thread::sleep_for(50ms);
    written = preferences();
  }
  EXPECT_NE(written.find("fillet#0"), std::string::npos) << written;
  const std::vector<Tool> after = settled_tools();
  EXPECT_GT(at(after, "Fillet").w.x0, at(after, "Chamfer").w.x0);

  // The ribbon's background: right of the last group.
  const auto bar = widget("panel", "vextrel_ribbon");
  ASSERT_TRUE(bar);
  point_at(int(bar->x1) - 20, int(bar->cy()));
  const auto frame = picture();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->at(int(bar->x1) - 20, int(bar->cy())), hex(0xFDFCFA)) << "the ribbon's own background";
  mouse_buttons({"click", "3"}, 2);
  const auto reset = wait_widget("menu_item", "Original tool order");
  ASSERT_TRUE(reset);
  click(*reset);
  wait_until([&] { return !(at(tools(), "Fillet").w.x0 > at(tools(), "Chamfer").w.x0); });
  const std::vector<Tool> restored = settled_tools();
  EXPECT_LT(at(restored, "Fillet").w.x0, at(restored, "Chamfer").w.x0);
  EXPECT_EQ(preferences().find("fillet#0"), std::string::npos) << preferences();

  bool logged = false;
  EXPECT_EQ(close(), 0);
  for (const std::string& line : log_lines()) logged = logged || line.find("Command : Extrude") != std::string::npos;
  EXPECT_TRUE(logged);
}

}  // namespace
}  // namespace vx::window_tests
