// The feature window and the phone's search as a user meets them: the window dragged by its title row
// stays where it was left and its fields still work there; an expression naming an unknown parameter typed
// into a box's width leaves the box as it was and says why; a phone search that matches nothing says so.
#include "window_fixture.hpp"

#include <cmath>

namespace vx::window_tests {
namespace {

class BrowserPanelWindowTest : public WindowTest {
 protected:
  void type(const std::string& text) { ASSERT_TRUE(xdotool(server_->display, {"type", "--delay", "30", text})); }
  double volume() {
    const auto r = call("mass_properties", Json::object());
    return r && (*r).contains("volume_mm3") && (*r)["volume_mm3"].is_number() ? (*r)["volume_mm3"].get<double>() : 0.0;
  }
  // The box the tests edit, its window open over the view once the body is in.
  void box_with_its_window() {
    ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 20}, {"depth", 20}, {"height", 20}}));
    wait_until([&] { return !(std::abs(volume() - 8000.0) > 1e-6); });
    ASSERT_NEAR(volume(), 8000.0, 1e-6);
    ASSERT_TRUE(settled_widget("window", "feature-properties"));
  }
  std::size_t steps() { return (*call("get_history", Json::object()))["done"].size(); }
  // The pointer at rest over the widget, as one reads a hover text.
  void hover(const Widget& w) {
    point_at(int(w.cx()), int(w.cy()));
  }
};

TEST_F(BrowserPanelWindowTest, TheFeatureWindowDraggedByItsTitleStaysWhereLeftAndItsFieldsStillWork) {
  start();
  box_with_its_window();
  const auto before = settled_widget("window", "feature-properties");
  const auto title = settled_widget("drag-handle", "feature-properties-title");
  ASSERT_TRUE(before && title);
  const std::size_t edits = steps();
  // Towards the side of the view that has room: the window opens at whichever side covers less of the model.
  const auto part_view = settled_widget("view", "part-view");
  ASSERT_TRUE(part_view);
  const float dx = before->x0 - part_view->x0 > 260 ? -250.0f : 250.0f;
  drag(title->x0 + 30, title->cy(), int(dx), 160);
  auto after = settled_widget("window", "feature-properties");
  ASSERT_TRUE(after);
  EXPECT_NEAR(after->x0, before->x0 + dx, 1.5f);
  EXPECT_NEAR(after->y0, before->y0 + 160, 1.5f);
  EXPECT_EQ(steps(), edits) << "a move edits nothing";

  // The width typed in where the window now stands: the body grows, the window stays.
  const auto width = settled_widget("number-field", "width");
  ASSERT_TRUE(width);
  EXPECT_GT(width->y0, after->y0);
  ASSERT_TRUE(click_to_type(*width));
  key("ctrl+a");
  type("30");
  key("Return");
  double v = 0;
  wait_until([&] { return !(std::abs((v = volume()) - 12000.0) > 1e-6); });
  EXPECT_NEAR(v, 30.0 * 20.0 * 20.0, 1e-6);
  after = settled_widget("window", "feature-properties");
  ASSERT_TRUE(after);
  EXPECT_NEAR(after->x0, before->x0 + dx, 1.5f);
  EXPECT_NEAR(after->y0, before->y0 + 160, 1.5f);

  // Dragged far past the view's bottom right, it stops inside the view.
  const auto view = settled_widget("view", "part-view");
  ASSERT_TRUE(view);
  const auto moved_title = settled_widget("drag-handle", "feature-properties-title");
  ASSERT_TRUE(moved_title);
  drag(moved_title->x0 + 30, moved_title->cy(), 3000, 3000);
  after = settled_widget("window", "feature-properties");
  ASSERT_TRUE(after);
  EXPECT_NEAR(after->x1, view->x1, 1.5f);
  EXPECT_LE(after->y1, view->y1 + 0.5f);
  EXPECT_EQ(close(), 0);
}

// Typed over a box's width once it is driven by an expression: the expression is kept as typed, the box
// keeps its size, and the "!" beside it tells why when the pointer rests on it.
TEST_F(BrowserPanelWindowTest, AnUnknownParameterTypedInAValueFieldLeavesTheBoxAndSaysWhy) {
  start();
  box_with_its_window();
  const auto bind = settled_widget("button", "bind/width");
  ASSERT_TRUE(bind);
  click(*bind);
  const auto field = settled_widget("text-field", "width");
  ASSERT_TRUE(field);
  EXPECT_TRUE(wait_widget("label", "= 20,000")) << "driven by its own value first";
  click(*field);
  wait_frames(3);
  key("End");
  key("BackSpace");
  key("BackSpace");
  type("largeur*2");
  key("Return");
  const auto bindings = [&] {
    const Json part = *call("get_part", Json::object());
    return part.contains("part") ? part["part"]["bindings"] : part["bindings"];
  };
  std::string kept;
  for (Patience waiting; waiting.more();) {
    const Json list = bindings();
    if (list.is_array() && list.size() == 1 && (kept = list[0]["expression"].get<std::string>()) == "largeur*2") break;
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(kept, "largeur*2");
  const auto warning = wait_widget("label", "!");
  ASSERT_TRUE(warning);
  EXPECT_FALSE(widget("label", "= 20,000"));
  hover(*warning);
  EXPECT_TRUE(wait_widget("tooltip", "parametre inconnu \u00ab largeur \u00bb"));
  EXPECT_NEAR(volume(), 8000.0, 1e-6) << "the box keeps its width";
  EXPECT_EQ(close(), 0);
}

// The first solid comes in framed at the view's middle, where the extrusion's window stands over it whichever
// side the window took: once the window is at its place the solid is shown beside it, turned as before.
TEST_F(BrowserPanelWindowTest, TheFirstSolidShowsBesideTheWindowOfItsExtrusion) {
  start();
  ASSERT_TRUE(call("create_sketch", {{"plane", "XY"},
                                     {"entities", Json::parse(R"([{"type": "rectangle", "corner": [0, 0],
                                                                   "width": 40, "height": 30}])")}}));
  const auto sketch_row = settled_widget("tree-row", "p0/f1");
  ASSERT_TRUE(sketch_row);
  click(*sketch_row);
  const auto turn = [&] {
    const Json c = call("get_ui_state", Json::object()).value_or(Json::object())["camera"];
    return std::pair{c["yaw"], c["pitch"]};
  };
  const auto turned = turn();
  const auto tool = settled_widget("ribbon-tool", "Extrusion");
  ASSERT_TRUE(tool);
  click(*tool);
  ASSERT_TRUE(settled_widget("window", "feature-properties"));
  const auto depth = settled_widget("number-field", "depth");
  ASSERT_TRUE(depth);
  ASSERT_TRUE(click_to_type(*depth));
  key("ctrl+a");
  type("10");
  key("Return");
  wait_until([&] { return !(std::abs(volume() - 12000.0) > 1e-6); });
  ASSERT_NEAR(volume(), 12000.0, 1e-6);
  // No corner of the block lies under the window, nor out of the view.
  const auto hidden = [&](std::string* why) {
    const auto view = settled_widget("view", "part-view");
    const auto window = settled_widget("window", "feature-properties");
    if (!view || !window) return true;
    bool any = false;
    for (const float x : {0.0f, 40.0f})
      for (const float y : {0.0f, 30.0f})
        for (const float z : {0.0f, 10.0f}) {
          const auto p = project_in(*view, {x, y, z});
          const bool in_view = p[0] > view->x0 && p[0] < view->x1 && p[1] > view->y0 && p[1] < view->y1;
          const bool covered = p[0] > window->x0 && p[0] < window->x1 && p[1] > window->y0 && p[1] < window->y1;
          if (!in_view || covered) {
            any = true;
            if (why)
              *why += "(" + std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(z) + ") at " +
                      std::to_string(p[0]) + ", " + std::to_string(p[1]) + "; ";
          }
        }
    return any;
  };
  wait_until([&] { return !hidden(nullptr); });
  std::string why;
  EXPECT_FALSE(hidden(&why)) << "hidden or out of the view: " << why;
  EXPECT_EQ(turn(), turned) << "the view turned";
  EXPECT_EQ(close(), 0);
}

// On a phone, the search sheet: a query that matches nothing says so, a blank one says nothing, and one
// that names the box lists it.
// The Extrude window of a sketch and the Draft window of a box, at whichever side of the view they stand:
// the View band's buttons stay clear of them, where a tall window reached down over the band.
TEST_F(BrowserPanelWindowTest, TheFeatureWindowLeavesTheViewBandsButtonsClear) {
  start();
  const auto clear_of_band = [&](const std::string& what) {
    std::string seen;
    const bool clear = wait_until([&] {
      const auto window = settled_widget("window", "feature-properties");
      const auto band = widget("area", "view-tools-part");
      if (!window || !band) return false;
      seen = what + ": window " + std::to_string(window->x0) + ", " + std::to_string(window->y0) + " to " +
             std::to_string(window->x1) + ", " + std::to_string(window->y1) + "; band " + std::to_string(band->x0) +
             ", " + std::to_string(band->y0) + " to " + std::to_string(band->x1) + ", " + std::to_string(band->y1);
      return window->x1 <= band->x0 || window->x0 >= band->x1 || window->y1 <= band->y0;
    });
    EXPECT_TRUE(clear) << seen;
  };
  ASSERT_TRUE(call("create_sketch", {{"plane", "XY"},
                                     {"entities", Json::parse(R"([{"type": "rectangle", "corner": [0, 0],
                                                                   "width": 40, "height": 30}])")}}));
  const auto sketch_row = settled_widget("tree-row", "p0/f1");
  ASSERT_TRUE(sketch_row);
  click(*sketch_row);
  const auto extrude = settled_widget("ribbon-tool", "Extrusion");
  ASSERT_TRUE(extrude);
  click(*extrude);
  ASSERT_TRUE(settled_widget("window", "feature-properties"));
  clear_of_band("Extrude");
  const auto ok = settled_widget("button", "feature-ok");
  ASSERT_TRUE(ok);
  click(*ok);
  ASSERT_TRUE(wait_widget_gone("window", "feature-properties"));
  const auto draft = settled_widget("ribbon-tool", "Depouille");
  ASSERT_TRUE(draft);
  click(*draft);
  ASSERT_TRUE(settled_widget("window", "feature-properties"));
  clear_of_band("Draft");
  EXPECT_EQ(close(), 0);
}

TEST_F(BrowserPanelWindowTest, APhoneSearchMatchingNothingSaysSo) {
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 10}, {"depth", 10}, {"height", 10}}));
  const Json features = (*call("list_features", Json::object()))["features"];
  ASSERT_EQ(features.size(), 1u);
  const std::string box = features[0]["name"].get<std::string>();
  const std::size_t edits = steps();
  const auto search = phone_cell("Chercher");
  ASSERT_TRUE(search) << "the phone's Search cell";
  click(*search);
  const auto field = settled_widget("text-field", "phone-search");
  ASSERT_TRUE(field);
  click(*field);
  wait_frames(3);
  type("zzqx");
  EXPECT_TRUE(wait_widget("label", "Aucun resultat"));
  for (int i = 0; i < 4; ++i) key("BackSpace");
  type("   ");
  wait_frames(10);
  EXPECT_FALSE(widget("label", "Aucun resultat")) << "blanks are no query";
  for (int i = 0; i < 3; ++i) key("BackSpace");
  type(box);
  EXPECT_TRUE(wait_widget("search-result", box)) << "the box is found";
  EXPECT_FALSE(widget("label", "Aucun resultat"));
  EXPECT_EQ(steps(), edits) << "searching edits nothing";
  EXPECT_EQ((*call("list_features", Json::object()))["features"].size(), 1u);
  EXPECT_EQ(close(), 0);
}

}  // namespace
}  // namespace vx::window_tests
