// The 3D views as a user turns and points at them: a sideways drag turns the part about the vertical and
// the view's name goes once it no longer names the view, a click on a drawn edge picks that edge, and
// the File menu shuts on Escape before a click lands under it.
#include <cmath>
#include <functional>

#include "window_fixture.hpp"

namespace vx::window_tests {
namespace {

class ViewWindowTest : public WindowTest {
 protected:
  // English, a 60 x 20 x 25 box about the origin, the base planes hidden, the isometric view.
  void open_box() {
    write_language("en");
    start();
    ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 60}, {"depth", 20}, {"height", 25}}));
    (void)call("close_dialog", Json::object());
    // The base planes' squares about the origin would cover the box's drawn edges.
    ASSERT_NO_FATAL_FAILURE(hide_base_planes());
    ASSERT_TRUE(call("set_view", {{"view", "iso"}}));
    view_ = settled_widget("view", "part-view");
    ASSERT_TRUE(view_);
  }
  Json wait_state(const std::function<bool(const Json&)>& done) {
    Json state;
    for (Patience waiting; waiting.more();) {
      state = call("get_ui_state", Json::object()).value_or(Json::object());
      if (done(state)) break;
      std::this_thread::sleep_for(50ms);
    }
    return state;
  }
  std::optional<Widget> view_;
};

// A purely sideways drag: the eye keeps its height over the part (the pitch stays at 35 degrees) and
// turns about Z by 0.008 rad a point; the title's "View : Isometric" goes, as the view is no longer that, and
// no bare "View : " stands in its place.
TEST_F(ViewWindowTest, ASidewaysDragTurnsAboutTheVerticalAndTheNameFollows) {
  open_box();
  ASSERT_TRUE(wait_widget("label", "View : Isometric"));
  const Json before = wait_state([](const Json& s) { return s.contains("camera"); });
  const double yaw = before["camera"]["yaw"].get<double>(), pitch = before["camera"]["pitch"].get<double>();
  drag(view_->x0 + 80, view_->y1 - 60, 200, 0);
  const Json after = wait_state([&](const Json& s) {
    return std::abs(s["camera"]["yaw"].get<double>() - yaw) > 1.0;
  });
  const double turned = std::remainder(after["camera"]["yaw"].get<double>() - yaw, 360.0);
  EXPECT_NEAR(turned, -200 * 0.008 * 180 / M_PI, 12.0) << after;
  EXPECT_NEAR(after["camera"]["pitch"].get<double>(), pitch, 0.05) << after;
  std::optional<Widget> named;
  wait_until([&] { return !((named = widget("label", "View : Isometric"))); });
  EXPECT_FALSE(named);
  wait_frames(3);
  EXPECT_FALSE(widget("label", "View : "));
  // The front view names itself again.
  ASSERT_TRUE(call("set_view", {{"view", "front"}, {"fit", false}}));
  EXPECT_TRUE(wait_widget("label", "View : Front"));
  EXPECT_EQ(close(), 0);
}

// Clicks exactly on the box's drawn edges, at a third along each, pick the edges, never the face beside
// them (2 of 6 went to the face); the pointer resting on one lights it.
TEST_F(ViewWindowTest, ClicksOnDrawnEdgesPickTheEdges) {
  open_box();
  // The three edges meeting at the top front right corner and the three of the top face's far sides.
  // The box stands about the origin: x within 30, y within 10, z within 12.5.
  const std::array<std::array<std::array<float, 3>, 2>, 6> edges{{{{{30, -10, 12.5f}, {-30, -10, 12.5f}}},
                                                                  {{{30, -10, 12.5f}, {30, 10, 12.5f}}},
                                                                  {{{30, -10, 12.5f}, {30, -10, -12.5f}}},
                                                                  {{{-30, 10, 12.5f}, {30, 10, 12.5f}}},
                                                                  {{{-30, 10, 12.5f}, {-30, -10, 12.5f}}},
                                                                  {{{30, -10, -12.5f}, {-30, -10, -12.5f}}}}};
  int picked = 0;
  for (const auto& [a, b] : edges) {
    const std::array<float, 3> at{a[0] + (b[0] - a[0]) / 3, a[1] + (b[1] - a[1]) / 3, a[2] + (b[2] - a[2]) / 3};
    const auto p = project_in(*view_, at);
    click(std::round(p[0]), std::round(p[1]));
    const Json s = wait_state([](const Json& st) {
      return !st["selection"]["edges"].empty() || !st["selection"]["faces"].empty();
    });
    const bool edge = s["selection"]["edges"].size() == 1 && s["selection"]["faces"].empty();
    EXPECT_TRUE(edge) << at[0] << " " << at[1] << " " << at[2] << ": " << s["selection"];
    picked += edge;
    key("Escape");
    (void)wait_state([](const Json& st) { return st["selection"]["edges"].empty() && st["selection"]["faces"].empty(); });
  }
  EXPECT_EQ(picked, 6);
  EXPECT_EQ(close(), 0);
}

// The pointer on a pixel of the top front edge as the screenshot shows it (the darkest of a short column
// across the projected edge) lights that edge, and a click there picks it. The camera answer carries the
// roll and the field of view, so that the projection is the view's own.
TEST_F(ViewWindowTest, ThePointerOnADrawnEdgesPixelLightsItAndAClickPicksIt) {
  open_box();
  const Json state = wait_state([](const Json& s) { return s.contains("camera"); });
  ASSERT_TRUE(state["camera"].contains("roll") && state["camera"].contains("fov")) << state["camera"];
  const auto p = project_in(*view_, {10.0f, -10.0f, 12.5f});
  const auto shot = picture();
  ASSERT_TRUE(shot);
  const int x = int(std::lround(p[0]));
  int y = int(std::lround(p[1]));
  const auto darkness = [](Rgb c) { return c.r + c.g + c.b; };
  for (int dy = -4; dy <= 4; ++dy)
    if (darkness(shot->at(x, int(std::lround(p[1])) + dy)) < darkness(shot->at(x, y))) y = int(std::lround(p[1])) + dy;
  const Rgb drawn = shot->at(x, y);
  ASSERT_LT(darkness(drawn), 200) << drawn;  // the edge's dark stroke, not a face's grey
  point_at(float(x), float(y));
  const Rgb lit = wait_pixel_that(x, y, [&](Rgb c) { return c != drawn && c.r > c.b + 40; });
  EXPECT_GT(lit.r, lit.b + 40) << lit;
  click(float(x), float(y));
  const Json s = wait_state([](const Json& st) {
    return !st["selection"]["edges"].empty() || !st["selection"]["faces"].empty();
  });
  EXPECT_EQ(s["selection"]["edges"].size(), 1u) << s["selection"];
  EXPECT_TRUE(s["selection"]["faces"].empty()) << s["selection"];
  EXPECT_EQ(close(), 0);
}

// A sketch opened on a box's top face (the face clicked, Sketch on the ribbon) draws the model at the sketch's
// own scale: the face's right edge, 28.5 right of the centre, is drawn where the sketch puts x = 28.5, and the
// Line tool's pointer on that drawn edge snaps "On edge" onto it. Before the sketch followed its face the model
// was drawn about a quarter larger (the 60 mm face over 428 px for 345) and the snap landed 40 px inside.
// The half-sizes 28.5 and 11.5 keep the edges off the sketch's grid lines.
TEST_F(ViewWindowTest, ASketchOnAFaceDrawsTheModelAtItsScaleAndSnapsOnTheDrawnEdge) {
  write_language("en");
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 57}, {"depth", 23}, {"height", 25}}));
  (void)call("close_dialog", Json::object());
  ASSERT_TRUE(call("set_view", {{"view", "iso"}}));
  view_ = settled_widget("view", "part-view");
  ASSERT_TRUE(view_);
  wait_idle();
  const auto face = project_in(*view_, {-10.0f, 3.0f, 12.5f});
  click(std::round(face[0]), std::round(face[1]));
  const Json picked = wait_state([](const Json& st) { return st["selection"]["faces"].size() == 1; });
  ASSERT_EQ(picked["selection"]["faces"].size(), 1u) << picked["selection"];
  const auto sketch = settled_widget("ribbon-tool", "Sketch");
  ASSERT_TRUE(sketch);
  click(*sketch);
  const auto line = settled_widget("ribbon-tool", "Line");
  ASSERT_TRUE(line);
  click(*line);
  wait_idle();
  // The mapping once it stands still over a few frames (the view is fitted as the sketch opens).
  std::optional<Mapping> m;
  {
    std::string last;
    int still = 0;
    wait_until([&] {
      std::string now;
      for (const Widget& w : widgets())
        if (w.role == "sketch-view") now = w.label;
      still = !now.empty() && now == last ? still + 1 : 0;
      last = now;
      return still >= 3;
    });
    m = mapping();
  }
  ASSERT_TRUE(m);
  // Along the row at y = 3.3 the darkest column between x = 20 and 45 is the model's drawn right edge.
  const auto [ex, ey] = m->at(28.5, 3.3);
  const int row = int(std::lround(ey));
  const int from = int(std::lround(m->at(20, 0).first)), to = int(std::lround(m->at(45, 0).first));
  const auto shot = picture();
  ASSERT_TRUE(shot);
  ASSERT_TRUE(from > 0 && to < shot->width && row > 0 && row < shot->height) << from << " " << to << " " << row;
  const auto darkness = [](Rgb c) { return c.r + c.g + c.b; };
  int drawn = from;
  std::string seen;
  for (int x = from; x <= to; ++x) {
    if (darkness(shot->at(x, row)) < darkness(shot->at(drawn, row))) drawn = x;
    seen += std::to_string(x) + ":" + std::to_string(darkness(shot->at(x, row))) + " ";
  }
  EXPECT_NEAR(drawn, ex, 3.0) << "the model's edge drawn at " << drawn << ", the sketch's x = 28.5 at " << ex
                              << " (" << m->ppu << " px/mm)\n" << seen;
  // The pointer on the drawn edge: the snap lands on it.
  point_at(float(drawn), float(row));
  std::optional<Widget> snap;
  wait_until([&] { return (snap = widget("sketch-snap", "On edge")).has_value(); });
  ASSERT_TRUE(snap) << "no On edge snap at the drawn edge";
  EXPECT_NEAR(snap->cx(), float(drawn), 3.0f);
  EXPECT_NEAR(snap->cx(), ex, 1.5f);
  EXPECT_EQ(close(), 0);
}

// Escape shuts the File menu: the click after it lands where the pointer is, not on the menu's "New".
// The tablet button says what it does when the pointer rests on it.
TEST_F(ViewWindowTest, EscapeShutsTheFileMenuAndTheTabletButtonSaysWhatItDoes) {
  open_box();
  const auto file = wait_widget("button", "file-menu");
  ASSERT_TRUE(file);
  click(*file);
  ASSERT_TRUE(wait_widget("menu_item", "New"));
  key("Escape");
  std::optional<Widget> row;
  for (int i = 0; i < 50 && (row = widget("menu_item", "New")); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(row) << "Escape shuts the File menu";

  const auto tablet = wait_widget("toggle", "t-tablet");
  ASSERT_TRUE(tablet);
  ASSERT_TRUE(xdotool(server_->display, {"mousemove", "--window", std::to_string(*window_),
                                         std::to_string(int(tablet->cx())), std::to_string(int(tablet->cy()))}));
  EXPECT_TRUE(wait_widget("tooltip", "Tablet interface"));

  EXPECT_EQ(close(), 0);
}

// The part view band's Orthographic is the application's projection: the part view turns orthographic,
// and so does the setting the assembly view and the next start read (the answer of set_preferences and
// the preferences file), not the part camera alone. Perspective turns them all back.
TEST_F(ViewWindowTest, TheBandsProjectionIsTheApplicationsSetting) {
  open_box();
  for (const bool ortho : {true, false}) {
    // The band's projection as a choice of two, or as one button once the band is compacted.
    ASSERT_TRUE(settled_widget("area", "view-tools-part"));
    auto control = widget("segment", ortho ? "Orthographic" : "Perspective");
    if (!control) control = widget("view-band", "projection");
    ASSERT_TRUE(control);
    click(*control);
    const Json state = wait_state([&](const Json& s) { return s["camera"]["orthographic"] == ortho; });
    EXPECT_EQ(state["camera"]["orthographic"], ortho);
    const Json setting = answer("set_preferences", Json::object());
    EXPECT_EQ(setting["orthographic"], ortho) << setting;
    const Json saved = Json::parse(read_text(config() / "preferences.json"), nullptr, false);
    EXPECT_EQ(saved.value("orthographic", !ortho), ortho) << saved;
  }
  EXPECT_EQ(close(), 0);
}

// The small windows from an empty document. At 760 x 480 the panes narrow so that the view keeps half
// the window's width (it was left 220 points between them), and Home frames the model clear of the view
// cube. On a phone (480 x 800) the model is framed left of the touch bar at the view's right edge, not
// under it: the first model, then Home and the bar's Fit after the view was moved.
TEST_F(ViewWindowTest, SmallWindowsKeepTheViewAndFrameTheModelClearOfTheCubeAndTheTouchBar) {
  write_language("en");
  start();
  const auto resize = [&](int w, int h) {
    ASSERT_TRUE(xdotool(server_->display, {"windowsize", "--sync", std::to_string(*window_), std::to_string(w),
                                           std::to_string(h)}));
  };
  // The plate's corners seen in the view: its box on the screen {x0, y0, x1, y1}.
  const float hw = 50.0f, hd = 50.0f, hh = 1.0f;
  const auto model_box = [&](const Widget& view) {
    std::array<float, 4> b{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const float x : {-hw, hw})
      for (const float y : {-hd, hd})
        for (const float z : {-hh, hh}) {
          const auto p = project_in(view, {x, y, z});
          b = {std::min(b[0], p[0]), std::min(b[1], p[1]), std::max(b[2], p[0]), std::max(b[3], p[1])};
        }
    return b;
  };
  const auto apart = [](const std::array<float, 4>& b, const Widget& w) {
    return b[2] <= w.x0 || b[0] >= w.x1 || b[3] <= w.y0 || b[1] >= w.y1;
  };
  const auto text = [](const std::array<float, 4>& b) {
    return std::to_string(b[0]) + " " + std::to_string(b[1]) + " " + std::to_string(b[2]) + " " + std::to_string(b[3]);
  };

  // The desktop at its smallest: the panes give the view half the width.
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 2 * hw}, {"depth", 2 * hd}, {"height", 2 * hh}}));
  (void)call("close_dialog", Json::object());
  resize(760, 480);
  ASSERT_TRUE(wait_until([&] {
    const auto v = widget("view", "part-view");
    return v && v->x1 <= 760.0f;
  }));
  const auto view = settled_widget("view", "part-view");
  const auto pane = widget("panel", "pennox_pane"), inspector = widget("panel", "pennox_inspector");
  ASSERT_TRUE(view && pane && inspector);
  EXPECT_GE(view->x1 - view->x0, 380.0f - 0.5f) << "the view between the panes";
  EXPECT_GE(pane->x1 - pane->x0, 96.0f);
  EXPECT_GE(inspector->x1 - inspector->x0, 96.0f);
  EXPECT_NEAR(pane->x1, view->x0, 0.5f);
  EXPECT_NEAR(inspector->x0, view->x1, 0.5f);
  // Home, clicked after a turn of the view: the model framed in the view, clear of the cube.
  ASSERT_TRUE(call("set_view", {{"view", "top"}, {"fit", false}}));
  const auto home = settled_widget("button", "view-home-part");
  ASSERT_TRUE(home);
  click(*home);
  ASSERT_TRUE(wait_until([&] {
    const Json c = call("get_ui_state", Json::object()).value_or(Json::object())["camera"];
    return !c.is_null() && std::abs(c["yaw"].get<double>() + 45.0) < 0.1;
  })) << "Home turns the view to the isometric";
  (void)settled_camera();
  const auto cube = settled_widget("view-cube", "part");
  ASSERT_TRUE(cube);
  std::array<float, 4> box = model_box(*view);
  EXPECT_TRUE(apart(box, *cube)) << "the model " << text(box) << " under the cube " << cube->x0 << " " << cube->y0
                                 << " " << cube->x1 << " " << cube->y1;
  EXPECT_GE(box[0], view->x0);
  EXPECT_LE(box[2], view->x1);
  // The cube's middle shows a face of the cube, its nearest corner to the model the view's backdrop or
  // the model: nothing of the model is painted under the cube's faces, and the cube stays drawn.
  {
    const auto shot = picture();
    ASSERT_TRUE(shot);
    // A little below and left of the middle: the front face, off the Y axis' line that starts at the middle.
    const Rgb face = shot->at(int(cube->cx()) - 8, int(cube->cy()) + 8);
    EXPECT_GT(face.r + face.g + face.b, 3 * 200) << "the cube's front face: " << face;
  }
  // The View band, its two rows over the short view: the model framed above it, and its first row at
  // the band's top (its frame's margin and outline), no empty strip over it.
  const auto band_clear = [&](const Widget& in_view, const std::string& after) {
    const auto band = settled_widget("area", "view-tools-part");
    const auto orbit = widget("view-band", "orbit");
    ASSERT_TRUE(band && orbit) << after;
    EXPECT_LE(orbit->y0 - band->y0, 8.0f) << after << ": the band's first row from " << orbit->y0
                                          << ", its top at " << band->y0;
    const std::array<float, 4> b = model_box(in_view);
    EXPECT_TRUE(apart(b, *band)) << after << ": the model " << text(b) << " under the band " << band->x0 << " "
                                 << band->y0 << " " << band->x1 << " " << band->y1;
  };
  band_clear(*view, "Home");

  // A phone: the tablet interface, the window upright and narrow, a fresh part's first model.
  const auto tablet = wait_widget("toggle", "t-tablet");
  ASSERT_TRUE(tablet);
  click(*tablet);
  resize(480, 800);
  ASSERT_TRUE(wait_widget("phone-nav", "Tools"));
  // The part emptied: the next model is its first, framed as it comes.
  ASSERT_TRUE(call("undo", Json::object()));
  ASSERT_TRUE(wait_until([&] {
    const Json st = call("get_ui_state", Json::object()).value_or(Json::object());
    return st.value("can_undo", true) == false && !st.value("busy", true);
  }));
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 2 * hw}, {"depth", 2 * hd}, {"height", 2 * hh}}));
  (void)call("close_dialog", Json::object());
  wait_idle();
  const auto phone_view = settled_widget("view", "part-view");
  const auto bar = settled_widget("touch-bar", "touch-bar");
  ASSERT_TRUE(phone_view && bar);
  EXPECT_NEAR(bar->x1, phone_view->x1 - 12.0f, 0.5f) << "the bar at the view's right edge";
  const auto clear_of_the_bar = [&](const std::string& after) {
    (void)settled_camera();
    const std::array<float, 4> b = model_box(*phone_view);
    EXPECT_LE(b[2], bar->x0) << after << ": the model " << text(b) << " under the bar from " << bar->x0;
    EXPECT_GE(b[0], phone_view->x0) << after;
    EXPECT_GE(b[1], phone_view->y0) << after;
    EXPECT_LE(b[3], phone_view->y1) << after;
    // Pixels: the model's right end is drawn (not the bar's card over it), 3 points in from its corner.
    const auto shot = picture();
    ASSERT_TRUE(shot);
    const Rgb card = shot->at(int(bar->cx()), int(bar->y0) + 3);
    const auto p = project_in(*phone_view, {hw, hd, hh});
    const auto c = project_in(*phone_view, {0.0f, 0.0f, hh});
    const float len = std::hypot(c[0] - p[0], c[1] - p[1]);
    const Rgb end = shot->at(int(p[0] + (c[0] - p[0]) * 3 / len), int(p[1] + (c[1] - p[1]) * 3 / len));
    EXPECT_NE(end, card) << after << ": the model's right end " << end;
  };
  clear_of_the_bar("the first model");
  // Moved aside, then Home: framed beside the bar again.
  ASSERT_TRUE(call("set_view", {{"view", "front"}, {"fit", false}}));
  const auto phone_home = settled_widget("button", "view-home-part");
  ASSERT_TRUE(phone_home);
  click(*phone_home);
  ASSERT_TRUE(wait_until([&] {
    const Json c = call("get_ui_state", Json::object()).value_or(Json::object())["camera"];
    return !c.is_null() && std::abs(c["yaw"].get<double>() + 45.0) < 0.1;
  }));
  clear_of_the_bar("Home");
  // The bar's own Fit, the view turned to the right meanwhile.
  ASSERT_TRUE(call("set_view", {{"view", "right"}, {"fit", false}}));
  const auto fit = settled_widget("touch-button", "fit");
  ASSERT_TRUE(fit);
  click(*fit);
  wait_frames(3);
  clear_of_the_bar("the bar's Fit");
  band_clear(*phone_view, "the phone's Fit");
  EXPECT_EQ(close(), 0);
}

// A Sweep started over its two sketches framed by Home: a circle at the origin for the profile, a line and a
// half circle from there for the path. The dialog, at whichever side it stands, leaves both clear, and a
// click on the path's line near the origin takes it as the path. The dialog went to the view's left and stood over the
// profile at the origin, the path's start with it.
TEST_F(ViewWindowTest, TheSweepDialogLeavesTheProfileAndThePathItAsksForClear) {
  write_language("en");
  start();
  ASSERT_TRUE(call("create_sketch", {{"plane", "YZ"},
                                     {"entities", Json::parse(R"([{"type": "circle", "center": [0, 0], "radius": 3}])")}}));
  ASSERT_TRUE(call("create_sketch", {{"plane", "XY"},
                                     {"entities", Json::parse(R"([{"type": "line", "from": [0, 0], "to": [30, 0]},
                                       {"type": "arc", "center": [30, 10], "radius": 10, "start": -90, "end": 90}])")}}));
  wait_idle();
  const auto home = settled_widget("button", "view-home-part");
  ASSERT_TRUE(home);
  click(*home);
  wait_idle();
  (void)settled_camera();
  const auto tool = settled_widget("ribbon-tool", "Sweep");
  ASSERT_TRUE(tool);
  click(*tool);
  ASSERT_TRUE(settled_widget("window", "feature-properties"));
  wait_idle();
  (void)settled_camera();
  const auto window = settled_widget("window", "feature-properties");
  const auto view = settled_widget("view", "part-view");
  ASSERT_TRUE(window && view);
  const std::array<std::array<float, 3>, 8> asked{{{0, 3, 0}, {0, -3, 0}, {0, 0, 3}, {0, 0, -3},  // the circle
                                                   {0, 0, 0}, {30, 0, 0}, {40, 10, 0}, {30, 20, 0}}};  // the path
  for (const auto& p : asked) {
    const auto s = project_in(*view, p);
    EXPECT_TRUE(s[0] < window->x0 - 4 || s[0] > window->x1 + 4 || s[1] < window->y0 - 4 || s[1] > window->y1 + 4)
        << "(" << p[0] << ", " << p[1] << ", " << p[2] << ") at " << s[0] << ", " << s[1] << " under the dialog "
        << window->x0 << ", " << window->y0 << " to " << window->x1 << ", " << window->y1;
    EXPECT_TRUE(s[0] > view->x0 && s[0] < view->x1 && s[1] > view->y0 && s[1] < view->y1) << "out of the view";
  }
  // The path's line clicked near the origin, where the dialog stood: it is the path the dialog waits for.
  const auto line = project_in(*view, {4, 0, 0});
  click(line[0], line[1]);
  EXPECT_TRUE(wait_until([&] {
    const auto got = call("get_feature", {{"id", 3}});
    return got && (*got)["feature"]["kind"]["Sweep"].value("path", Json()) == Json(2);
  })) << call("get_feature", {{"id", 3}}).value_or(Json()).dump();
  EXPECT_EQ(close(), 0);
}

}  // namespace
}  // namespace vx::window_tests

namespace vx::window_tests {
namespace {

// A tall screen: the window stands as a tablet held upright, 768 × 1000.
class PortraitTabletWindowTest : public WindowTest {
 protected:
  static void SetUpTestSuite() { start_server("1280x1100x24"); }
};

// A Fillet opened at the desktop, then the tablet interface held upright (768 × 1000): the dialog moves to
// the side panel, and the touch bar's Fit, then Home, frame the L bracket in the view the side panel leaves,
// clear of the touch bar and the View band. The desktop's floating window, no longer drawn, framed it in
// the room it had left in the wide desktop view: the model stood half under the side panel and the bar, and
// Fit again left it there.
TEST_F(PortraitTabletWindowTest, FitAndHomeFrameTheModelInTheRoomTheSidePanelAndTheTouchBarLeave) {
  write_language("en");
  start();
  ASSERT_TRUE(call("create_sketch", {{"plane", "XZ"},
                                     {"entities", Json::parse(R"([{"type": "polyline", "closed": true,
                                        "points": [[0, 0], [100, 0], [100, 10], [10, 10], [10, 60], [0, 60]]}])")}}));
  ASSERT_TRUE(call("extrude", {{"sketch", 1}, {"distance", 50}}));
  wait_idle();
  (void)call("close_dialog", Json::object());
  wait_idle();
  const auto fillet = settled_widget("ribbon-tool", "Fillet");
  ASSERT_TRUE(fillet);
  click(*fillet);
  ASSERT_TRUE(settled_widget("window", "feature-properties")) << "the floating window at the desktop";
  click(*wait_widget("toggle", "t-tablet"));
  ASSERT_TRUE(xdotool(server_->display, {"windowsize", "--sync", std::to_string(*window_), "768", "1000"}));
  const auto side = settled_widget("panel", "tablet-feature");
  ASSERT_TRUE(side) << "the Fillet in the tablet's side panel";
  wait_idle();
  const auto view = settled_widget("view", "part-view");
  const auto bar = settled_widget("touch-bar", "touch-bar");
  const auto band = settled_widget("area", "view-tools-part");
  ASSERT_TRUE(view && bar && band);
  ASSERT_LE(view->x1, side->x0 + 0.5f) << "the view beside the side panel";
  // The bracket's corners seen in the view: its box on the screen {x0, y0, x1, y1}.
  const auto model_box = [&] {
    std::array<float, 4> b{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const auto& [x, z] : {std::pair{0.0f, 0.0f}, {100.0f, 0.0f}, {100.0f, 10.0f}, {10.0f, 60.0f}, {0.0f, 60.0f}})
      for (const float y : {0.0f, -50.0f}) {
        const auto p = project_in(*view, {x, y, z});
        b = {std::min(b[0], p[0]), std::min(b[1], p[1]), std::max(b[2], p[0]), std::max(b[3], p[1])};
      }
    return b;
  };
  const auto apart = [](const std::array<float, 4>& b, const Widget& w) {
    return b[2] <= w.x0 || b[0] >= w.x1 || b[3] <= w.y0 || b[1] >= w.y1;
  };
  const auto framed = [&](const std::string& after) {
    (void)settled_camera();
    const std::array<float, 4> b = model_box();
    const std::string at = after + ": the model from " + std::to_string(b[0]) + ", " + std::to_string(b[1]) +
                           " to " + std::to_string(b[2]) + ", " + std::to_string(b[3]);
    EXPECT_GE(b[0], view->x0) << at;
    EXPECT_GE(b[1], view->y0) << at;
    EXPECT_LE(b[2], view->x1) << at << ", the side panel from " << side->x0;
    EXPECT_LE(b[3], view->y1) << at;
    EXPECT_TRUE(apart(b, *bar)) << at << ", the touch bar " << bar->x0 << ", " << bar->y0 << " to " << bar->x1
                                << ", " << bar->y1;
    EXPECT_TRUE(apart(b, *band)) << at << ", the View band from " << band->y0;
  };
  const auto fit = settled_widget("touch-button", "fit");
  ASSERT_TRUE(fit);
  click(*fit);
  ASSERT_NO_FATAL_FAILURE(framed("the bar's Fit"));
  // Moved aside, then the cube's Home.
  ASSERT_TRUE(call("set_view", {{"view", "front"}, {"fit", false}}));
  const auto home = settled_widget("button", "view-home-part");
  ASSERT_TRUE(home);
  click(*home);
  ASSERT_TRUE(wait_until([&] {
    const Json c = call("get_ui_state", Json::object()).value_or(Json::object())["camera"];
    return !c.is_null() && std::abs(c["yaw"].get<double>() + 45.0) < 0.1;
  }));
  ASSERT_NO_FATAL_FAILURE(framed("Home"));
  EXPECT_EQ(close(), 0);
}

}  // namespace
}  // namespace vx::window_tests
