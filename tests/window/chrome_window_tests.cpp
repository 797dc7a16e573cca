// The chrome around the part view, as a person uses it: the timeline's roll-back marker dragged between
// and past the chips, the view cube's Top face, a drag on the cube and its home button, and the undo
// button.
#include <algorithm>
#include <array>
#include <cmath>

#include <sys/utsname.h>

#include "app/tests/loopback_http.hpp"
#include "persist/embedded_files.hpp"
#include "window_fixture.hpp"

namespace vx::window_tests {
namespace {

class ChromeWindowTest : public WindowTest {
 protected:
  std::vector<Widget> chips() {
    std::vector<Widget> out;
    for (const Widget& w : widgets())
      if (w.role == "timeline-chip") out.push_back(w);
    std::ranges::sort(out, {}, &Widget::x0);
    return out;
  }
  Json rollback() { return (*call("list_features", Json::object()))["rollback"]; }
  bool has_solid() {
    const auto mass = call("mass_properties", Json::object());
    return mass && mass->contains("volume_mm3") && (*mass)["volume_mm3"].get<double>() > 0;
  }
  Json camera() { return (*call("get_ui_state", Json::object()))["camera"]; }
  // Waits until `ready` holds, a few seconds at most.
  template <class F>
  bool eventually(F ready) {
    for (Patience waiting; waiting.more();) {
      if (ready()) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }
};

TEST_F(ChromeWindowTest, TheMarkerRollsBackTheCubeTurnsTheViewAndUndoTakesTheExtrusionBack) {
  start();
  ASSERT_TRUE(call("create_sketch", {{"plane", "XY"},
                                     {"entities", Json::parse(R"([{"type": "rectangle", "corner": [-20, -15],
                                                                   "width": 40, "height": 30}])")}}));
  ASSERT_TRUE(call("extrude", {{"sketch", 1}, {"distance", 20}}));
  ASSERT_TRUE(eventually([&] { return chips().size() == 2; }));
  ASSERT_TRUE(eventually([&] { return has_solid(); }));

  // The marker between the two chips: the extrusion is rolled back and its solid goes from the view.
  const auto marker = settled_widget("timeline-marker", "marker");
  const auto cube = settled_widget("view-cube", "part");
  const auto bar = settled_widget("panel", "vextrel_timeline");
  ASSERT_TRUE(marker && cube && bar);
  // The home view fits the part about the view's centre: the view spans the bar's width, from 58 points
  // above the cube's centre down to the bar.
  const int cx = static_cast<int>(bar->cx()), cy = static_cast<int>(0.5f * (cube->cy() - 58 + bar->y0));
  const auto before = picture();
  ASSERT_TRUE(before);
  std::vector<Widget> c = chips();
  const float between = 0.5f * (c[0].cx() + c[1].cx());
  drag(marker->cx(), marker->cy(), between - marker->cx(), 0);
  ASSERT_TRUE(eventually([&] { return rollback() == Json(1); })) << rollback();
  EXPECT_TRUE(eventually([&] { return !has_solid(); }));
  EXPECT_TRUE(eventually([&] {
    const auto now = picture();
    return now && !(now->at(cx, cy) == before->at(cx, cy));
  })) << before->at(cx, cy);
  // Past the last chip: no roll-back any more.
  const auto moved = settled_widget("timeline-marker", "marker");
  ASSERT_TRUE(moved);
  c = chips();
  drag(moved->cx(), moved->cy(), c[1].x1 + 20 - moved->cx(), 0);
  ASSERT_TRUE(eventually([&] { return rollback().is_null(); })) << rollback();
  EXPECT_TRUE(eventually([&] { return has_solid(); }));

  // The cube's Top face, 20 points above the cube's centre at the home view.
  click(cube->cx(), cube->cy() - 20);
  ASSERT_TRUE(eventually([&] { return std::abs(camera()["pitch"].get<double>() - 90.0) < 0.5; })) << camera();
  EXPECT_NEAR(camera()["yaw"].get<double>(), -90.0, 0.5);
  EXPECT_TRUE(wait_widget("label", "Vue : Dessus"));
  // A 50-point drag on the cube turns the view by 0.4 rad about the world's vertical (at the top view
  // the eye stays overhead and the picture spins: no longer the Top view), and is no click on a face.
  const auto direction = [&] {
    const Json c = camera();
    const double y = c["yaw"].get<double>() * 3.14159265358979 / 180.0;
    const double p = c["pitch"].get<double>() * 3.14159265358979 / 180.0;
    return std::array<double, 3>{std::cos(p) * std::cos(y), std::cos(p) * std::sin(y), std::sin(p)};
  };
  const auto turned = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return std::acos(std::clamp(a[0] * b[0] + a[1] * b[1] + a[2] * b[2], -1.0, 1.0));
  };
  const auto top = direction();
  drag(cube->cx(), cube->cy(), 50, 0);
  EXPECT_TRUE(wait_widget_gone("label", "Vue : Dessus")) << camera();
  EXPECT_FALSE(widget("label", "Vue : ")) << camera();
  EXPECT_LT(turned(top, direction()), 0.01) << camera();

  // Home: the isometric view back.
  const auto home = wait_widget("button", "view-home-part");
  ASSERT_TRUE(home);
  click(*home);
  EXPECT_TRUE(eventually([&] { return std::abs(camera()["yaw"].get<double>() + 45.0) < 0.5; })) << camera();
  EXPECT_NEAR(camera()["pitch"].get<double>(), 35.26, 0.5);

  // The undo button takes the extrusion back.
  const auto undo = wait_widget("button", "undo-2");
  ASSERT_TRUE(undo);
  click(*undo);
  EXPECT_TRUE(eventually([&] { return chips().size() == 1; }));

  // The window's title marks the change; the save prompt itself is WindowTest's.
  EXPECT_EQ(wait_title("Sans titre * - Vextrel"), "Sans titre * - Vextrel");
  EXPECT_EQ(close(), 0);
}

// The update prompt against a page on the loopback address: "Check for updates..." from the File menu
// finds a newer installer, the start-up check is switched off from the prompt, the installer is downloaded
// and verified, and its path offered; the file is never run or made executable.
TEST_F(ChromeWindowTest, AnUpdateFoundFromTheFileMenuIsDownloadedVerifiedAndNeverRun) {
  app::test::LoopbackHttp server;
  const std::string installer = "MZ" + std::string(5000, '\x90');
  utsname machine{};
  const bool arm = ::uname(&machine) == 0 && std::string_view(machine.machine) == "aarch64";
  const std::string name = std::string("vextrel-99.0.0-") + (arm ? "arm64" : "x64") + "-setup.exe";
  server.set("/vextrel.html", {200, "<html><body><p><a href=\"" + name + "\">x</a> SHA-256: " +
                                        persist::sha256_hex(installer) + "</p></body></html>"});
  server.set("/" + name, {200, installer});
  const fs::path temp = home_.path() / "tmp";
  fs::create_directories(temp);
  extra_env_ = {"VEXTREL_UPDATE_URL=" + server.url("/vextrel.html"), "TMPDIR=" + temp.string()};
  start();
  const auto file = wait_widget("button", "file-menu");
  ASSERT_TRUE(file);
  click(*file);
  const auto check = wait_widget("menu_item", "Rechercher une mise a jour...");
  ASSERT_TRUE(check);
  click(*check);
  const auto download = settled_widget("button", "Telecharger et installer");
  ASSERT_TRUE(download);
  EXPECT_TRUE(widget("link", "Vextrel sur vextrel.com"));
  // The start-up check, on by default, switched off from the prompt: kept in the preferences.
  const auto at_start = widget("check-box", "update-at-start");
  ASSERT_TRUE(at_start);
  EXPECT_TRUE(at_start->selected);
  click(*at_start);
  EXPECT_TRUE(eventually([&] { return read_text(config() / "preferences.json").find("\"update_check\": false") !=
                                      std::string::npos; }))
      << read_text(config() / "preferences.json");
  EXPECT_TRUE(eventually([&] { return !widget("check-box", "update-at-start")->selected; }));
  click(*download);
  const fs::path saved = temp / "Vextrel" / "updates" / name;
  const std::string done = "Telechargement termine et verifie : " + saved.string() +
                           ". Vextrel ne lance pas les programmes d'installation.";
  EXPECT_TRUE(eventually([&] { return widget("label", done).has_value(); }));
  const auto copy = settled_widget("button", "Copier le chemin");
  ASSERT_TRUE(copy);
  click(*copy);
  wait_until([&] { return read_text(saved) == installer; });
  EXPECT_EQ(read_text(saved), installer);
  EXPECT_EQ(fs::status(saved).permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_EQ(close(), 0);
}

// The title row's right end, right to left: the theme, the language, the external control's indicator
// (lit: the tests drive the window through it), then the interface toggles down to the browser's.
TEST_F(ChromeWindowTest, TheTitleRowEndsWithTheThemeAndShowsTheExternalControl) {
  start();
  const auto theme = wait_widget("button", "palette");
  ASSERT_TRUE(theme);
  const auto language = widget("button", "languages");
  const auto control = widget("button", "external-control");
  const auto tablet = widget("toggle", "t-tablet");
  const auto browser = widget("toggle", "panel-left");
  ASSERT_TRUE(language && control && tablet && browser);
  EXPECT_NEAR(theme->x1, 1280.0f, 12.0f) << "the rightmost";
  EXPECT_LT(language->x1, theme->x0 + 0.5f);
  EXPECT_LT(control->x1, language->x0 + 0.5f);
  EXPECT_LT(tablet->x1, control->x0 + 0.5f);
  EXPECT_LT(browser->x1, tablet->x0 + 0.5f);
  EXPECT_TRUE(control->selected) << "the control server runs";
}

// On a tablet the browser starts hidden and leaves a tab on the window's left edge, its label turned
// upright, in either language; a tap on it shows the browser and the tab goes; the top bar's button hides
// the browser again and the tab comes back; the main menu's drawer covers it until a file command closes it.
// The phone layout leaves the desktop's operation log out, which its narrow window cut at the right edge.
TEST_F(ChromeWindowTest, ThePhoneLayoutShowsNoOperationLog) {
  write_language("en");
  start();
  ASSERT_TRUE(wait_widget("panel", "vextrel-operation-log"));
  ASSERT_TRUE(phone_cell("Tools"));
  EXPECT_TRUE(wait_widget_gone("panel", "vextrel-operation-log"));
  EXPECT_EQ(close(), 0);
}

// On a phone the status line's message ends, cut with "…", before the readouts on its right, where the
// two were drawn over each other.
TEST_F(ChromeWindowTest, OnAPhoneTheStatusMessageEndsBeforeTheReadouts) {
  write_language("en");
  start();
  ASSERT_TRUE(phone_cell("Tools"));
  key("ctrl+g");
  const auto message = widget_ending("status", "recomputed)");
  ASSERT_TRUE(message) << "the rebuild's message";
  const auto units = widget("label", "mm \u00b7 Z up");
  ASSERT_TRUE(units);
  EXPECT_LT(message->x1, units->x0);
  EXPECT_EQ(close(), 0);
}

TEST_F(ChromeWindowTest, TheTabletsEdgeTabBringsTheHiddenBrowserBack) {
  const struct {
    const char *code, *label, *demo_part;
  } languages[] = {{"fr", "Navigateur", "Piece de demonstration"}, {"en", "Browser", "Demo part"}};
  for (const auto& [code, label, demo_part] : languages) {
    SCOPED_TRACE(code);
    write_preferences(std::string("{\"language\": \"") + code + "\", \"tablet\": true}");
    start();
    const auto tab = settled_widget("browser-tab", label);
    ASSERT_TRUE(tab);
    EXPECT_FLOAT_EQ(tab->x0, 0.0f);
    EXPECT_FLOAT_EQ(tab->x1 - tab->x0, 40.0f);
    EXPECT_FLOAT_EQ(tab->y1 - tab->y0, 128.0f);
    EXPECT_NEAR((tab->y0 + tab->y1) * 0.5f, 400.0f, 1.0f) << "halfway down the 800-high window";
    // The label stands upright: its ink runs down the tab's middle.
    const auto shot = picture();
    ASSERT_TRUE(shot);
    const Rgb fill = shot->at(int(tab->x0) + 4, int(tab->y1) - 6);
    int down = 0;
    for (int y = int(tab->y0) + 44; y < int(tab->y1) - 8; ++y)
      if (shot->at(int(tab->cx()), y) != fill) ++down;
    EXPECT_GT(down, 20) << "ink along the tab's length";
    click(*tab);
    EXPECT_TRUE(wait_widget_gone("browser-tab", label));
    ASSERT_TRUE(wait_widget("panel", "pennox_pane")) << "the browser's pane";
    const auto layers = widget("dock-button", "t-layers");
    ASSERT_TRUE(layers);
    EXPECT_TRUE(layers->selected);
    click(*layers);
    EXPECT_TRUE(settled_widget("browser-tab", label));
    // The main menu's drawer covers the tab; a file command run from it closes the drawer.
    const auto menu = widget("dock-button", "t-menu");
    ASSERT_TRUE(menu);
    click(*menu);
    ASSERT_TRUE(settled_widget("sheet", "tablet-menu"));
    EXPECT_TRUE(wait_widget_gone("browser-tab", label)) << "not under the drawer";
    const auto demo = wait_widget("menu_item", demo_part);
    ASSERT_TRUE(demo);
    EXPECT_FLOAT_EQ(demo->y1 - demo->y0, 52.0f);
    click(*demo);
    EXPECT_TRUE(wait_widget_gone("sheet", "tablet-menu"));
    EXPECT_TRUE(eventually([&] { return !(*call("list_features", Json::object()))["features"].empty(); }));
    EXPECT_TRUE(wait_widget("browser-tab", label)) << "back once the drawer closed";
    kill_child(app_);
  }
}

// On a tablet a tool's side panel opens under its title row: the feature's name, then the large OK on the
// success colour at the right end with the discard left of it; OK ends the edit, in either language.
TEST_F(ChromeWindowTest, TheTabletFeaturePanelsTitleRowHoldsTheLargeOkAndDiscard) {
  for (const char* code : {"fr", "en"}) {
    SCOPED_TRACE(code);
    write_preferences(std::string("{\"language\": \"") + code + "\", \"tablet\": true}");
    start();
    const auto fillet = settled_widget("dock-tool", "Fillet");
    ASSERT_TRUE(fillet);
    click(*fillet);
    const auto side = settled_widget("panel", "tablet-feature");
    ASSERT_TRUE(side);
    const auto title = wait_widget("label", "tablet-feature-title");
    const auto ok = wait_widget("button", "feature-ok");
    const auto discard = wait_widget("button", "feature-discard");
    ASSERT_TRUE(title && ok && discard);
    EXPECT_FLOAT_EQ(ok->x1 - ok->x0, 48.0f);
    EXPECT_FLOAT_EQ(ok->y1 - ok->y0, 48.0f);
    EXPECT_FLOAT_EQ(ok->x1, side->x1 - 8.0f) << "OK at the right end";
    EXPECT_FLOAT_EQ(discard->x1, ok->x0 - 8.0f);
    EXPECT_FLOAT_EQ(ok->y0, side->y0 + 4.0f);
    EXPECT_LT(title->x1, discard->x0);
    // OK stands on the success colour: green dominates near its corner, away from the check mark.
    const auto shot = picture();
    ASSERT_TRUE(shot);
    const Rgb fill = shot->at(int(ok->x0) + 6, int(ok->y0) + 24);
    EXPECT_GT(int(fill.g), int(fill.r) + 30) << fill;
    click(*ok);
    EXPECT_TRUE(wait_widget_gone("panel", "tablet-feature")) << "OK ends the edit";
    EXPECT_FALSE(widget("button", "feature-ok"));
    kill_child(app_);
  }
}

// On a phone the fillet's panel shows its name whole, clear of OK and discard, which stand one over the
// other at the panel's right, where the name was cut to "Co…" between the icon and the two buttons.
TEST_F(ChromeWindowTest, OnAPhoneTheFeaturePanelShowsTheNameWhole) {
  write_language("en");
  start();
  const auto fillet = settled_widget("ribbon-tool", "Fillet");
  ASSERT_TRUE(fillet);
  click(*fillet);
  ASSERT_TRUE(phone_cell("Tools"));
  const auto side = settled_widget("panel", "tablet-feature");
  const auto title = wait_widget("label", "tablet-feature-title");
  const auto ok = wait_widget("button", "feature-ok");
  const auto discard = wait_widget("button", "feature-discard");
  ASSERT_TRUE(side && title && ok && discard);
  EXPECT_GT(title->x1 - title->x0, 36.0f) << "\"Conge1\" some 43 wide, where \"Co…\" took 25";
  EXPECT_GE(title->x0, side->x0);
  EXPECT_LE(title->x1, std::min(ok->x0, discard->x0));
  EXPECT_TRUE(ok->y1 <= discard->y0 || discard->x1 <= ok->x0) << "the buttons clear of each other";
  EXPECT_LE(ok->x1, side->x1);
  EXPECT_EQ(close(), 0);
}

// The touch layouts at their sizes, in either language. A tablet 1280 × 800: the top bar's "..." at the
// right end opens the display menu, the title block opens the item menu with the part checked, and the
// touch bar stands upright at the right edge over its shadow. Turned to portrait (600 × 800), the
// workspace pills and the timeline's named chips scroll sideways under the wheel. A phone on its side
// (800 × 480): the pill's title opens the workspaces and tools, its "..." the display menu. Back at 1280 ×
// 800, the drawer's Interface choice goes back to the desktop.
TEST_F(ChromeWindowTest, TheTouchLayoutsTopBarPillStripsTouchBarAndInterfaceChoice) {
  const struct {
    const char *code, *tablet, *desktop;
  } languages[] = {{"fr", "Tablette", "Bureau"}, {"en", "Tablet", "Desktop"}};
  const auto first = [&](const std::string& role) -> std::optional<Widget> {
    std::optional<Widget> found;
    for (const Widget& w : widgets())
      if (w.role == role && (!found || w.x0 < found->x0)) found = w;
    return found;
  };
  const auto wait_first = [&](const std::string& role) {
    std::optional<Widget> found;
    wait_until([&] { return (found = first(role)).has_value(); });
    return found;
  };
  const auto resize = [&](int w, int h) {
    ASSERT_TRUE(xdotool(server_->display, {"windowsize", "--sync", std::to_string(*window_), std::to_string(w),
                                           std::to_string(h)}));
  };
  // The wheel turned over a strip until the first of its widgets of that role has moved left.
  const auto wheeled_left = [&](const Widget& strip, const std::string& role) {
    const auto before = first(role);
    if (!before) return false;
    point_at(strip.cx(), strip.cy());
    return wait_until([&] {
      (void)xdotool(server_->display, {"click", "5"});
      const auto now = first(role);
      return now && now->x0 < before->x0 - 20.0f;
    });
  };
  for (const auto& [code, tablet_label, desktop_label] : languages) {
    SCOPED_TRACE(code);
    // A fresh start: no session of the run before to bring its document back.
    fs::remove_all(config());
    write_preferences(std::string("{\"language\": \"") + code + "\", \"tablet\": true}");
    start();
    for (int i = 0; i < 8; ++i)
      ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 10}, {"depth", 10}, {"height", 4 + i}}));
    ASSERT_TRUE(eventually([&] { return chips().size() == 8; })) << chips().size();

    // The display and export menu from the top bar's right end.
    const auto more = settled_widget("dock-button", "display-export");
    ASSERT_TRUE(more);
    EXPECT_NEAR(more->x1, 1280.0f - 8.0f, 0.5f) << "the rightmost action";
    click(*more);
    EXPECT_TRUE(wait_widget("menu-row", "fit-view"));
    key("Escape");
    EXPECT_TRUE(wait_widget_gone("menu-row", "fit-view"));
    // The title block: the item menu, the part's tab checked.
    const auto title = wait_first("tablet-title");
    ASSERT_TRUE(title);
    click(*title);
    const auto item = wait_first("menu_check");
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->selected) << item->label;
    EXPECT_GT(item->y0, title->y1 - 0.5f) << "under the block";
    key("Escape");
    EXPECT_TRUE(wait_widget_gone("menu_check", item->label));

    // The touch bar stands upright, its buttons one width, over a shadow that darkens the view under it.
    const auto bar = settled_widget("touch-bar", "touch-bar");
    ASSERT_TRUE(bar);
    EXPECT_GT(bar->y1 - bar->y0, bar->x1 - bar->x0);
    const auto fit = widget("touch-button", "fit"), multi = widget("touch-button", "multi");
    ASSERT_TRUE(fit && multi);
    EXPECT_FLOAT_EQ(multi->x0, fit->x0);
    EXPECT_FLOAT_EQ(multi->x1, fit->x1);
    EXPECT_GT(multi->y0, fit->y1);
    const auto shot = picture();
    ASSERT_TRUE(shot);
    const auto sum = [](Rgb c) { return c.r + c.g + c.b; };
    const int x = int(bar->cx());
    EXPECT_GT(sum(shot->at(x, int(bar->y1) + 30)) - sum(shot->at(x, int(bar->y1) + 8)), 12)
        << shot->at(x, int(bar->y1) + 8) << " against " << shot->at(x, int(bar->y1) + 30);

    // Portrait: the pills leave the bar for a strip of their own, which scrolls; so do the timeline's chips.
    resize(600, 800);
    // (The part's seven pills fit the narrowest tablet; the strip scrolls only what outgrows it.)
    const auto strip = settled_widget("scroll-area", "tablet-workspaces-scroll");
    ASSERT_TRUE(strip);
    EXPECT_NEAR(strip->y0, 56.0f + 4.0f, 0.5f) << "under the top bar";
    const auto pill = wait_first("workspace-tab");
    ASSERT_TRUE(pill);
    EXPECT_GE(pill->x0, strip->x0 - 0.5f);
    EXPECT_NEAR(pill->cy(), strip->cy(), 1.0f) << "in the strip";
    const auto timeline = settled_widget("scroll-area", "tablet-timeline-scroll");
    ASSERT_TRUE(timeline);
    EXPECT_TRUE(wheeled_left(*timeline, "timeline-chip")) << "the chips scroll";

    // A phone on its side: the pill's title opens the workspaces and tools; its "..." the display menu.
    resize(800, 480);
    ASSERT_TRUE(settled_widget("phone-pill", "phone-pill"));
    const auto pill_title = wait_first("phone-pill-title");
    ASSERT_TRUE(pill_title);
    click(*pill_title);
    ASSERT_TRUE(wait_widget("sheet", "phone-sheet"));
    EXPECT_TRUE(wait_first("workspace-card")) << "the tools page";
    click(760.0f, 240.0f);  // the scrim, right of the sheet
    ASSERT_TRUE(wait_widget_gone("sheet", "phone-sheet"));
    const auto dots = settled_widget("dock-button", "display-export");
    ASSERT_TRUE(dots);
    EXPECT_GT(dots->x0, pill_title->x1) << "in the pill, after the title";
    click(*dots);
    EXPECT_TRUE(wait_widget("menu-row", "fit-view"));
    key("Escape");
    EXPECT_TRUE(wait_widget_gone("menu-row", "fit-view"));

    // The drawer's Interface: Tablet chosen; Desktop leaves the touch layouts, kept for the next run.
    resize(1280, 800);
    click(*settled_widget("dock-button", "t-menu"));
    ASSERT_TRUE(settled_widget("sheet", "tablet-menu"));
    const auto on = wait_widget("segment", tablet_label);
    const auto off = wait_widget("segment", desktop_label);
    ASSERT_TRUE(on && off);
    EXPECT_TRUE(on->selected);
    EXPECT_FALSE(off->selected);
    click(*off);
    EXPECT_TRUE(wait_widget("panel", "vextrel_ribbon")) << "the desktop's ribbon back";
    EXPECT_FALSE(widget("sheet", "tablet-menu"));
    EXPECT_TRUE(eventually([&] {
      return read_text(config() / "preferences.json").find("\"tablet\": false") != std::string::npos;
    })) << read_text(config() / "preferences.json");
    EXPECT_EQ(close(), 0);
  }
}

// The Render workspace's "Render..." window opens inside the view, clear of the workspace tabs: a click on
// the Solid tab then reaches the tab and leaves the Render workspace.
TEST_F(ChromeWindowTest, TheRenderWindowOpensClearOfTheWorkspaceTabs) {
  write_language("en");
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 20}, {"depth", 20}, {"height", 20}}));
  const auto render_tab = wait_widget("workspace-tab", "Render");
  ASSERT_TRUE(render_tab);
  click(*render_tab);
  // "Render..." low in the right pane: the wheel brings it above the pane's bottom.
  auto open = wait_widget("button", "Render...");
  const auto pane = settled_widget("panel", "pennox_inspector");
  ASSERT_TRUE(open && pane);
  for (int i = 0; i < 40 && open && open->y1 > pane->y1 - 4.0f; ++i) {
    point_at(pane->cx(), pane->cy());
    (void)xdotool(server_->display, {"click", "5"});
    wait_frames(2);
    open = wait_widget("button", "Render...");
  }
  open = settled_widget("button", "Render...");
  ASSERT_TRUE(open);
  click(*open);
  const auto size = settled_widget("drop-down", "render-size");
  const auto view = settled_widget("panel", "vextrel-render-view");
  const auto solid = settled_widget("workspace-tab", "Solid");
  ASSERT_TRUE(size) << "the window: " << open->y0 << " " << open->y1;
  ASSERT_TRUE(view);
  ASSERT_TRUE(solid);
  EXPECT_GT(size->y0, solid->y1) << "the window's body below the tabs";
  EXPECT_GE(size->y0, view->y0);
  click(*solid);
  EXPECT_TRUE(eventually([&] {
    const auto state = call("get_ui_state", Json::object());
    return state && (*state)["workspace"] == "solid";
  })) << "the click reached the Solid tab";
  EXPECT_EQ(close(), 0);
}

// The smallest window (760 × 480) keeps the view's corners apart: the title lines end short of the view
// cube's home button and stand whole there as at 1280 × 800 (the panes leave the view half the window;
// "View : Isometric" was cut between them), and a history longer than the bar's room stays clear of the
// counter at the bar's right end, the chips past the room reached by the wheel.
TEST_F(ChromeWindowTest, TheSmallestWindowKeepsTheTitleClearOfTheCubeAndTheChipsClearOfTheCounter) {
  write_language("en");
  start();
  constexpr int kFeatures = 30;
  for (int i = 0; i < kFeatures; ++i)
    ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 10}, {"depth", 10}, {"height", 4 + i}}));
  ASSERT_TRUE(eventually([&] { return !chips().empty(); }));
  const std::string counter_text = std::to_string(kFeatures) + " / " + std::to_string(kFeatures) + " features";
  // The two title lines: labels at the view's top left, 12 and 27 points under its top edge.
  const auto titles = [&](const Widget& cube) {
    const float top = cube.y0 - 10.0f;
    std::vector<Widget> out;
    for (const Widget& w : widgets())
      if (w.role == "label" && w.x0 < cube.x0 &&
          (std::abs(w.y0 - (top + 12.0f)) < 1.5f || std::abs(w.y0 - (top + 27.0f)) < 1.5f))
        out.push_back(w);
    return out;
  };
  const struct {
    int width, height;
    bool narrow;
  } sizes[] = {{1280, 800, false}, {760, 480, true}};
  for (const auto& [width, height, narrow] : sizes) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    ASSERT_TRUE(xdotool(server_->display, {"windowsize", "--sync", std::to_string(*window_), std::to_string(width),
                                           std::to_string(height)}));
    std::optional<Widget> cube, home, counter;
    ASSERT_TRUE(eventually([&] {
      cube = widget("view-cube", "part"), home = widget("button", "view-home-part");
      counter = widget("label", counter_text);
      return cube && home && counter && cube->x1 < float(width) && counter->x1 < float(width);
    })) << "the cube and the counter in the resized window";
    cube = settled_widget("view-cube", "part");
    home = settled_widget("button", "view-home-part");
    counter = settled_widget("label", counter_text);
    ASSERT_TRUE(cube && home && counter);

    const std::vector<Widget> lines = titles(*cube);
    ASSERT_EQ(lines.size(), 2u) << "the title and the view's name";
    bool any_cut = false;
    for (const Widget& line : lines) {
      EXPECT_LE(line.x1, home->x0 - 8.0f + 0.5f) << line.label << " runs under the home button";
      any_cut = any_cut || line.label.ends_with("\u2026");
    }
    EXPECT_FALSE(any_cut) << lines[0].label << " / " << lines[1].label;

    // The strip ends 8 points before the counter; a chip past its end is cut there.
    const auto strip = settled_widget("scroll-area", "timeline-scroll");
    ASSERT_TRUE(strip);
    EXPECT_LE(strip->x1, counter->x0 + 0.5f);
    const std::vector<Widget> shown = chips();
    ASSERT_FALSE(shown.empty());
    for (const Widget& c : shown) EXPECT_LE(c.x0, strip->x1) << c.label << " drawn past the strip";
    // Nothing of a chip is painted in the gap before the counter: the bar's own colour, as left of the
    // first chip's outline.
    const auto shot = picture();
    ASSERT_TRUE(shot);
    const int y = int(shown.front().cy());
    const Rgb bar = shot->at(int(shown.front().x0) - 2, y);
    for (int x = int(counter->x0) - 6; x < int(counter->x0) - 1; ++x) EXPECT_EQ(shot->at(x, y), bar) << "x " << x;
    if (!narrow) continue;
    EXPECT_LT(int(shown.size()), kFeatures) << "the room holds fewer chips than the history";
    // The wheel over the strip brings the later chips into the room, the last one at its end.
    point_at(strip->cx(), strip->cy());
    ASSERT_TRUE(eventually([&] {
      (void)xdotool(server_->display, {"click", "5"});
      const std::vector<Widget> now = chips();
      return !now.empty() && now.back().label != shown.back().label && now.back().x1 <= strip->x1 + 0.5f;
    })) << "the chips scroll";
  }
  EXPECT_EQ(close(), 0);
}

// On a phone with the properties shown the part view is 200 wide: the View band keeps inside it, on as
// many rows as it needs, where it stood over the properties' last rows. Scrolled to stand level with the
// band, the Material drop-down opens on a tap; in the sketch the touch bar keeps inside its view too.
TEST_F(ChromeWindowTest, OnAPhoneTheFloatingBarsLeaveThePropertiesClear) {
  write_language("en");
  start();
  ASSERT_TRUE(call("create_sketch", {{"plane", "XY"},
                                     {"entities", Json::parse(R"([{"type": "rectangle", "corner": [-20, -15],
                                                                   "width": 40, "height": 30}])")}}));
  ASSERT_TRUE(call("extrude", {{"sketch", 1}, {"distance", 20}}));
  ASSERT_TRUE(phone_cell("Tools"));
  const auto properties = settled_widget("phone-nav", "Properties");
  ASSERT_TRUE(properties);
  click(*properties);
  // The extrusion's own panel first: OK leaves the part's properties.
  const auto ok = settled_widget("button", "feature-ok");
  ASSERT_TRUE(ok);
  click(*ok);
  const auto pane = settled_widget("panel", "pennox_inspector");
  const auto view = widget("view", "part-view");
  ASSERT_TRUE(pane && view);
  const auto band = settled_widget("area", "view-tools-part");
  ASSERT_TRUE(band);
  EXPECT_LE(band->x1, pane->x0) << "the band clear of the properties";
  for (const Widget& w : widgets())
    if (w.role == "view-band") {
      EXPECT_TRUE(w.x0 >= view->x0 && w.x1 <= view->x1 && w.y0 >= view->y0 && w.y1 <= view->y1) << w.label;
    }
  // The pane scrolled until the Material drop-down stands level with the band's lower rows.
  auto material = wait_widget("drop-down", "material-choice");
  for (int i = 0; material && i < 40 && material->cy() > band->y1 - 4.0f; ++i) {
    point_at(pane->cx(), pane->cy());
    (void)xdotool(server_->display, {"click", "5"});
    wait_frames(2);
    material = wait_widget("drop-down", "material-choice");
  }
  material = settled_widget("drop-down", "material-choice");
  ASSERT_TRUE(material);
  ASSERT_GT(material->cy(), band->y0) << "level with the band";
  ASSERT_LT(material->cy(), band->y1);
  click(*material);
  EXPECT_TRUE(wait_widget("menu_check", "Aluminium 6061 (2700 kg/m3)")) << "the tap opened the materials";
  key("Escape");

  ASSERT_TRUE(call("open_workshop", {{"feature", "f1"}}));
  ASSERT_TRUE(wait_widget("sketch-header", "Select"));
  const auto bar = settled_widget("touch-bar", "touch-bar");
  const auto sketch_view = widget("panel", "vextrel-sketch-view");
  const auto inspector = widget("panel", "pennox_inspector");
  ASSERT_TRUE(bar && sketch_view && inspector);
  EXPECT_LE(bar->x1, inspector->x0);
  EXPECT_GE(bar->x0, sketch_view->x0);
  EXPECT_EQ(close(), 0);
}

}  // namespace
}  // namespace vx::window_tests
