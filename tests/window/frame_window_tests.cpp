// What a frame shows after input, seen the way a person sees it: the X server's pixels, read while
// nothing but the pointer and the keys reach the program, once it owes no frame and has no deadline ahead
// (every control call wakes the window and draws a frame of its own, and so does a status message's end,
// which would hide a frame that input failed to bring). A face clicked in the Render view names itself in
// the side pane; a face click comes into the log panel; a base plane's hover light comes under the
// pointer and goes when it leaves; Enter in the file dialog's address bar gives the typed path up; an
// assembly's first Simulation tab is laid out whole; a new assembly's first view frames its part.
#include <array>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "window_fixture.hpp"

namespace vx::window_tests {
namespace {

class FrameWindowTest : public WindowTest {
 protected:
  // The pointer moved and the buttons clicked through the X server alone: no call asks for a frame.
  void move_quietly(float x, float y) {
    ASSERT_TRUE(xdotool(server_->display, {"mousemove", "--sync", "--window", std::to_string(*window_),
                                           std::to_string(int(x)), std::to_string(int(y))}));
  }
  void click_quietly(float x, float y) {
    move_quietly(x, y);
    ASSERT_TRUE(xdotool(server_->display, {"click", "1"}));
  }
  unsigned x_pixel(int x, int y) const { return window_pixel(server_->display, *window_, x, y).value_or(0); }
  // The X server's pixels along a line through the widget, a few points in from its ends.
  std::vector<unsigned> x_line(const Widget& w) const {
    std::vector<unsigned> out;
    const int y = int(w.cy());
    for (int x = int(w.x0) + 4; x < int(w.x1) - 4; x += 3) out.push_back(x_pixel(x, y));
    return out;
  }
};

// Render, Apply to Faces, a click on the box's top: the side pane names the face without the pointer
// coming over it, as the frame after the click draws the pane again.
TEST_F(FrameWindowTest, AFaceClickedInTheRenderViewShowsInTheSidePaneWithoutMoreInput) {
  write_language("en");
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 20}, {"depth", 20}, {"height", 20}}));
  ASSERT_TRUE(call("set_view", {{"view", "iso"}, {"display", "shaded"}}));
  click(*wait_widget("workspace-tab", "Render"));
  const auto view = settled_widget("panel", "vextrel-render-view");
  ASSERT_TRUE(view);
  const float fx = view->cx(), fy = view->cy() - 0.14f * (view->y1 - view->y0);
  click(*wait_widget("segment", "Faces"));
  const auto callout = settled_widget("callout", "Click faces in the view (Ctrl: several)");
  ASSERT_TRUE(callout);
  wait_idle();
  // The pointer off the pane and the view, and nothing left to wake the window, so that only the click
  // brings frames.
  move_quietly(fx, view->y1 - 10);
  ASSERT_NO_FATAL_FAILURE(wait_quiet());
  const std::vector<unsigned> before = x_line(*callout);

  click_quietly(fx, fy);
  EXPECT_TRUE(wait_until([&] { return x_line(*callout) != before; })) << "the pane still asks for a face";
  std::optional<Widget> named;
  for (Patience waiting; waiting.more() && !named;)
    for (const Widget& w : widgets("Face "))
      if (w.role == "label" && w.label.starts_with("Face ")) named = w;
  EXPECT_TRUE(named) << "the panel names the clicked face";
  EXPECT_EQ(close(), 0);
}

// A face clicked in the Solid workspace is logged (in the log file and the log panel's last row) by the
// frame after the click, with no other input to bring it.
TEST_F(FrameWindowTest, AFaceClickIsLoggedWithoutMoreInput) {
  write_language("en");
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 20}, {"depth", 20}, {"height", 20}}));
  (void)call("close_dialog", Json::object());
  ASSERT_TRUE(call("set_view", {{"view", "iso"}}));
  const auto view = settled_widget("view", "part-view");
  ASSERT_TRUE(view);
  wait_idle();
  const auto top = project_in(*view, {3, 3, 10});
  const std::string line = "Selection: 1 face(s), 0 edge(s)";
  const auto logged = [&] {
    int n = 0;
    for (const std::string& l : log_lines()) n += l.find(line) != std::string::npos;
    return n;
  };
  const int before = logged();
  // The log panel's rows as drawn, their texts' columns (the scroll bar left out): the clicked face's
  // line comes in at the bottom and the others move up.
  const auto log = settled_widget("panel", "vextrel-operation-log");
  ASSERT_TRUE(log);
  std::optional<Widget> first;
  for (const Widget& w : widgets())
    if (w.role == "log-row" && !first) first = w;
  ASSERT_TRUE(first);
  const auto rows = [&] {
    std::vector<unsigned> out;
    for (int y = int(first->y0) + 2; y < int(log->y1) - 2; y += 3)
      for (int x = int(first->x0) + 4; x < int(std::min(first->x1 - 40, first->x0 + 700)); x += 3)
        out.push_back(x_pixel(x, y));
    return out;
  };
  move_quietly(view->x0 - 40, view->cy());
  ASSERT_NO_FATAL_FAILURE(wait_quiet());
  const std::vector<unsigned> shown = rows();

  click_quietly(top[0], top[1]);
  EXPECT_TRUE(wait_until([&] { return logged() > before; })) << "the click is not logged";
  EXPECT_TRUE(wait_until([&] { return rows() != shown; })) << "the log panel still shows its old rows";
  std::optional<Widget> row;
  for (const Widget& w : widgets(line))
    if (w.role == "log-row") row = w;
  ASSERT_TRUE(row) << "no row of the panel holds the click's line";
  EXPECT_GE(row->y0, log->y0);
  EXPECT_LE(row->y1, log->y1 + 1);
  EXPECT_EQ(close(), 0);
}

// The base plane facing the eye lights under the pointer beside the box and goes dark once the pointer
// has left it for the view's empty side, each with no input but the pointer's own move.
TEST_F(FrameWindowTest, ABasePlanesHoverLightFollowsThePointerInAndOut) {
  write_language("en");
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 20}, {"depth", 10}, {"height", 5}}));
  (void)call("close_dialog", Json::object());
  ASSERT_TRUE(call("set_view", {{"view", "front"}}));
  const auto view = settled_widget("view", "part-view");
  ASSERT_TRUE(view);
  wait_idle();
  // The origin at the middle of the front face; the XZ square reaches 55 points each side of it. Its
  // inside, below the face, is tinted more deeply while lit.
  const auto origin = project_in(*view, {0, 0, 0});
  const auto bottom = project_in(*view, {0, 0, -2.5f});
  ASSERT_GT(bottom[1], origin[1] + 4.0f);
  const int sx = int(origin[0] - 40.0f), sy = int(origin[1] + 45.0f);
  ASSERT_GT(sy, int(bottom[1]) + 4) << "the sample lies on the face";
  const auto blue = [&] { return int(x_pixel(sx, sy) & 0xFF); };
  // Away from the square, over the view's empty left: the view's own pick finds nothing there.
  const float away_x = view->x0 + 40, away_y = view->cy();
  move_quietly(away_x, away_y);
  ASSERT_TRUE(wait_until([&] { return !(*call("get_ui_state", Json::object()))["hover_target"].is_object(); }));
  ASSERT_NO_FATAL_FAILURE(wait_quiet());
  const int plain = blue();

  move_quietly(origin[0] - 20, bottom[1] + 18);
  EXPECT_TRUE(wait_until([&] { return blue() < plain - 10; })) << "the square is not lit under the pointer";
  ASSERT_NO_FATAL_FAILURE(wait_quiet());
  move_quietly(away_x, away_y);
  EXPECT_TRUE(wait_until([&] { return std::abs(blue() - plain) <= 3; })) << "the square stays lit after the pointer left";
  EXPECT_EQ(close(), 0);
}

// The pointer come to rest on the box's top face seen from above at an angle tints the whole face, and
// leaving it for the view's empty side takes the tint away, with no input but the pointer's own moves:
// the view finds the face under the pointer a frame after the move.
TEST_F(FrameWindowTest, AFacesHoverTintFollowsThePointerInAndOut) {
  write_language("en");
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 20}, {"depth", 10}, {"height", 5}}));
  (void)call("close_dialog", Json::object());
  ASSERT_NO_FATAL_FAILURE(hide_base_planes());
  ASSERT_TRUE(call("set_view", {{"view", "iso"}}));
  (void)settled_camera();
  const auto view = settled_widget("view", "part-view");
  ASSERT_TRUE(view);
  wait_idle();
  // Away from the origin; the tint is the face's, sampled away from the pointer.
  const auto pointer = project_in(*view, {6.0f, 3.5f, 2.5f}), sample = project_in(*view, {-6.0f, 2.0f, 2.5f});
  const auto warmth = [&] {
    const unsigned c = x_pixel(int(sample[0]), int(sample[1]));
    return int(c >> 16) - int(c & 0xFF);
  };
  const float away_x = view->x0 + 40, away_y = view->cy();
  move_quietly(away_x, away_y);
  ASSERT_NO_FATAL_FAILURE(wait_quiet());
  const int plain = warmth();

  move_quietly(pointer[0], pointer[1]);
  EXPECT_TRUE(wait_until([&] { return warmth() >= plain + 25; })) << "the face is not tinted under the pointer";
  ASSERT_NO_FATAL_FAILURE(wait_quiet());
  move_quietly(away_x, away_y);
  EXPECT_TRUE(wait_until([&] { return std::abs(warmth() - plain) <= 6; })) << "the face stays tinted after the pointer left";
  EXPECT_EQ(close(), 0);
}

// "+", New assembly, over a part whose box stands at the origin: the assembly's first view shows the part
// whole inside the view, without a Fit.
TEST_F(FrameWindowTest, ANewAssemblysFirstViewFramesItsPart) {
  write_language("en");
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 40}, {"depth", 30}, {"height", 20}}));
  (void)call("close_dialog", Json::object());
  wait_idle();
  click_plus_item("New assembly");
  std::optional<Widget> instance;
  for (Patience waiting; waiting.more() && !instance;) {
    for (const Widget& w : widgets())
      if (w.role == "assembly-instance") instance = w;
    if (!instance) std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(instance) << "no component drawn in the assembly's view";
  wait_idle();
  const auto view = settled_widget("panel", "vextrel-assembly-view");
  ASSERT_TRUE(view);
  instance = settled_widget("assembly-instance", instance->label);
  ASSERT_TRUE(instance);
  EXPECT_GE(instance->x0, view->x0);
  EXPECT_LE(instance->x1, view->x1);
  EXPECT_GE(instance->y0, view->y0);
  EXPECT_LE(instance->y1, view->y1);
  EXPECT_GT(instance->x1 - instance->x0, 0.2f * (view->x1 - view->x0)) << "the part stands small, far from the eye";
  EXPECT_EQ(close(), 0);
}

// Ctrl+O, Ctrl+L, a folder's path typed and Enter: the address bar gives the typed path up for the
// folder's breadcrumbs with no other input, so that a second Enter is not taken for the first.
TEST_F(FrameWindowTest, TheFileDialogsAddressBarShowsTheFolderAfterEnter) {
  const fs::path folder = home_.path() / "Documents" / "brackets";
  fs::create_directories(folder);
  write_language("en");
  start();
  key("ctrl+o");
  ASSERT_TRUE(settled_widget("row", "brackets"));
  key("ctrl+l");
  ASSERT_TRUE(wait_focused("pennox_file_dialog_address"));
  ASSERT_TRUE(xdotool(server_->display, {"type", folder.string()}));
  const auto field = settled_widget("text-field", "pennox_file_dialog_address");
  ASSERT_TRUE(field);
  // The whole path typed and drawn before Enter.
  ASSERT_NO_FATAL_FAILURE(wait_quiet());
  const std::vector<unsigned> typed = x_line(*field);

  key("Return");
  EXPECT_TRUE(wait_until([&] { return x_line(*field) != typed; })) << "the address bar still shows the typed path";
  EXPECT_TRUE(wait_widget("button", "pennox_file_dialog_crumb:brackets")) << "no breadcrumb of the folder";
  EXPECT_FALSE(widget("text-field", "pennox_file_dialog_address")) << "the address is still being typed";
  key("Escape");
  EXPECT_EQ(close(), 0);
}

// "+", New assembly, then a click on its Simulation tab: the frames that click brings lay the workspace
// out whole (the View band at its place and width, nothing of it over the side pane), so that the frames
// later calls draw change nothing above the log.
TEST_F(FrameWindowTest, AnAssemblysFirstSimulationTabIsLaidOutWholeByTheClicksFrames) {
  write_language("en");
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 40}, {"depth", 30}, {"height", 20}}));
  (void)call("close_dialog", Json::object());
  wait_idle();
  click_plus_item("New assembly");
  const auto tab = settled_widget("workspace-tab", "Simulation");
  ASSERT_TRUE(tab);
  wait_idle();
  const auto log = settled_widget("panel", "vextrel-operation-log");
  ASSERT_TRUE(log);
  const int width = 1280, height = int(log->y0) - 1;
  const auto screen = [&] { return window_pixels(server_->display, *window_, 0, 0, width, height).value_or(std::vector<unsigned>{}); };
  move_quietly(tab->cx(), tab->cy());
  ASSERT_NO_FATAL_FAILURE(wait_quiet());
  const std::vector<unsigned> before = screen();
  ASSERT_TRUE(xdotool(server_->display, {"click", "1"}));
  // The click's frames drawn: the window changes, then stands still over looks 0.3 s apart.
  ASSERT_TRUE(wait_until([&] { return screen() != before; })) << "the click did not open the workspace";
  std::vector<unsigned> shown = screen();
  ASSERT_TRUE(wait_until([&] {
    std::this_thread::sleep_for(300ms);
    std::vector<unsigned> now = screen();
    return std::exchange(shown, std::move(now)) == shown;
  }));
  ASSERT_NO_FATAL_FAILURE(wait_quiet());
  const std::vector<unsigned> after = screen();
  ASSERT_EQ(after.size(), shown.size());
  int differ = 0, first_x = -1, first_y = -1;
  for (std::size_t i = 0; i < after.size(); ++i)
    if (after[i] != shown[i] && differ++ == 0) first_x = int(i) % width, first_y = int(i) / width;
  EXPECT_EQ(differ, 0) << "the frames after the click's moved the layout, first at " << first_x << ", " << first_y;
  EXPECT_EQ(close(), 0);
}

}  // namespace
}  // namespace vx::window_tests
