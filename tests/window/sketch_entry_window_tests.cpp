// The sketcher's clicks and keys as a new user meets them, in English: a polyline drawn from the origin
// around an L and back closes one profile; a dimension's value typed at once after placing it keeps
// every key; a horizontal distance from a point right of the origin shows and takes its size on its
// side.
#include <cmath>
#include <map>

#include "window_fixture.hpp"

namespace vx::window_tests {
namespace {

class SketchEntryWindow : public WindowTest {
 protected:
  std::uint64_t feature = 0;

  // A new sketch on XY with these entities, opened in the sketcher; the view's mapping.
  std::optional<Mapping> open_sketch(const Json& entities = Json::array()) {
    start();
    EXPECT_TRUE(call("set_preferences", {{"language", "en"}}));
    const auto made = call("create_sketch", {{"plane", "XY"}, {"entities", entities}});
    EXPECT_TRUE(made) << made.error();
    if (!made) return std::nullopt;
    feature = (*made)["id"].get<std::uint64_t>();
    const auto opened = call("open_workshop", {{"feature", "f" + std::to_string(feature)}});
    EXPECT_TRUE(opened) << opened.error();
    if (!wait_until([&] { return header_says("Select"); })) return std::nullopt;
    wait_idle();
    // The view fits the sketch over its first frames: the mapping once two looks agree.
    std::optional<Mapping> last;
    wait_until([&] {
      const auto now = mapping();
      const bool same = now && last && now->ox == last->ox && now->oy == last->oy && now->ppu == last->ppu;
      last = now;
      return same;
    });
    return last;
  }
  bool header_says(const std::string& tool) { return widget("sketch-header", tool).has_value(); }
  // The ribbon's tool (or glyph) clicked, until the header names it.
  void choose(const std::string& role, const std::string& label, const std::string& header) {
    const auto button = settled_widget(role, label);
    ASSERT_TRUE(button) << label;
    click(*button);
    ASSERT_TRUE(wait_until([&] { return header_says(header); })) << header << " is not the active tool";
    wait_idle();
  }
  Json sketch() {
    const auto info = call("sketch_info", {{"sketch", feature}});
    return info ? *info : Json::object();
  }
  static Json point(const Json& s, const std::string& id) {
    for (const Json& p : s["points"])
      if (p["id"] == id) return p;
    return Json::object();
  }
  // The grid step at this zoom: the largest 1, 2 or 5 times a power of ten not above 44 points.
  static double grid(const Mapping& m) {
    const double t = 44.0 / m.ppu, power = std::pow(10.0, std::floor(std::log10(t))), f = t / power;
    return f < 2.0 ? power : f < 5.0 ? 2.0 * power : 5.0 * power;
  }
  void click_at(std::pair<float, float> p, float dx = 0, float dy = 0) { click(p.first + dx, p.second + dy); }
  void type_at_once(const std::string& keys) {
    ASSERT_TRUE(xdotool(server_->display, {"type", "--delay", "60", keys}));
    key("Return");
  }
  std::string texts(const std::string& role) {
    std::string out;
    for (const Widget& w : widgets())
      if (w.role == role) out += w.label + " | ";
    return out;
  }
};

// A box standing through the sketch plane, seen from the sketcher: its top face, 15 above the plane, is
// drawn as large as its outline on the plane, as an orthographic view shows it; in perspective it was
// drawn larger, nearer the eye. The projection setting of the model views changes nothing here.
TEST_F(SketchEntryWindow, TheModelBehindTheSketchIsDrawnWithoutPerspective) {
  start();
  ASSERT_TRUE(call("set_preferences", {{"language", "en"}, {"orthographic", false}}));
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 40}, {"depth", 30}, {"height", 30}}));
  (void)call("close_dialog", Json::object());
  wait_idle();
  const auto made = call("create_sketch", {{"plane", "XY"}, {"entities", Json::array()}});
  ASSERT_TRUE(made) << made.error();
  feature = (*made)["id"].get<std::uint64_t>();
  ASSERT_TRUE(call("open_workshop", {{"feature", "f" + std::to_string(feature)}}));
  ASSERT_TRUE(wait_until([&] { return header_says("Select"); }));
  wait_idle();
  std::optional<Mapping> m;
  wait_until([&] {
    const auto now = mapping();
    const bool same = now && m && now->ox == m->ox && now->oy == m->oy && now->ppu == m->ppu;
    m = now;
    return same;
  });
  ASSERT_TRUE(m);
  wait_frames(3);
  const auto shot = picture();
  ASSERT_TRUE(shot);
  const auto gap = [](const Rgb& a, const Rgb& b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); };
  const auto pixel = [&](double u, double v) {
    const auto [x, y] = m->at(u, v);
    return shot->at(int(std::lround(x)), int(std::lround(y)));
  };
  const double v = 8.7;
  const Rgb face = pixel(7.3, v), background = pixel(-47.3, 41.3);
  ASSERT_GT(gap(face, background), 20) << "the top face " << face << " on " << background;
  // The last pixel of the row in the face's colour: the face's right edge on screen.
  const int from = int(std::lround(m->at(7.3, v).first)), to = int(std::lround(m->at(45.0, v).first));
  const int y = int(std::lround(m->at(7.3, v).second));
  int edge = from;
  for (int x = from; x <= to && x < shot->width; ++x)
    if (gap(shot->at(x, y), face) < 30) edge = x;
  EXPECT_NEAR(edge, m->at(20.0, v).first, 4.0) << "the face ends " << (edge - m->at(20.0, v).first) / m->ppu
                                                << " mm past its outline";
  EXPECT_EQ(close(), 0);
}

// Clicked from the origin around an L and back onto it: six corners for six sides, each shared by its two
// sides, and one closed profile. The clicks on the axes land a pixel off, as a hand's do, where the axis
// itself takes them; the solve then squares each side and moves its end, which the next side starts from.
TEST_F(SketchEntryWindow, APolylineFromTheOriginAroundAnLClosesOnTheOrigin) {
  const auto m = open_sketch();
  ASSERT_TRUE(m);
  const double g = grid(*m);
  choose("ribbon-tool", "Line", "Line");
  const std::pair<double, double> corners[] = {{0, 0}, {8 * g, 0}, {8 * g, 2 * g}, {2 * g, 2 * g},
                                               {2 * g, 6 * g}, {0, 6 * g}, {0, 0}};
  std::size_t lines = 2;  // the axes
  for (std::size_t i = 0; i < std::size(corners); ++i) {
    const auto [u, v] = corners[i];
    const bool on_axis = (u == 0) != (v == 0);
    click_at(m->at(u, v), on_axis && v == 0 ? 1.0f : 0.0f, on_axis && u == 0 ? 1.0f : 0.0f);
    if (i > 0) {
      ++lines;
      ASSERT_TRUE(wait_until([&] { return sketch()["lines"].size() == lines; })) << "no side for click " << i;
    }
    wait_idle();
  }
  key("Escape");
  ASSERT_TRUE(wait_until([&] { return header_says("Select"); }));

  const Json s = sketch();
  ASSERT_EQ(s["lines"].size(), 8u);
  std::map<std::string, int> ends;
  for (const Json& l : s["lines"]) {
    if (l.contains("axis")) continue;
    ++ends[l["from"].get<std::string>()];
    ++ends[l["to"].get<std::string>()];
  }
  EXPECT_EQ(ends.size(), 6u) << s["points"].dump();
  for (const auto& [p, n] : ends) EXPECT_EQ(n, 2) << p << " at " << point(s, p)["at"].dump();
  EXPECT_EQ(ends.count("P0"), 1u) << "the origin is not a corner";
  EXPECT_TRUE(wait_until([&] { return texts("sketch-profile") == "1 | "; })) << "profiles: " << texts("sketch-profile");
  EXPECT_EQ(close(), 0);
}

// "60" typed as soon as the dimension is placed, without waiting for its value box: the line is 60 long.
TEST_F(SketchEntryWindow, AValueTypedAtOnceAfterPlacingADimensionKeepsItsFirstKey) {
  const auto m = open_sketch(Json::parse(R"([{"type": "line", "from": [-40, -20], "to": [-10, -20]}])"));
  ASSERT_TRUE(m);
  choose("ribbon-tool", "Dimension", "Dimension");
  click_at(m->at(-25, -20));
  wait_idle();
  click_at(m->at(-25, -30));
  type_at_once("60");
  const bool set = wait_until([&] {
    const Json s = sketch();  // held: a range over a part of the temporary reply would outlive it
    for (const Json& c : s["constraints"])
      if (c["label"] == "Length" && c["value"].is_number() && std::abs(c["value"].get<double>() - 60.0) < 1e-6)
        return true;
    return false;
  });
  EXPECT_TRUE(set) << sketch()["constraints"].dump() << " status: " << texts("sketch-status");
  EXPECT_TRUE(wait_widget_gone("text-field", "sketch-dimension-edit")) << "Enter did not close the value box";
  EXPECT_TRUE(wait_until([&] {
    const Json lines = sketch()["lines"];
    return lines.size() == 3 && std::abs(lines[2]["length"].get<double>() - 60.0) < 1e-6;
  })) << sketch()["lines"].dump();
  EXPECT_EQ(close(), 0);
}

// A horizontal distance picked from a point at x = +10 to the origin shows 10; 20 typed puts the point at
// x = +20, and its label still shows a positive 20. A line below them frames the view about both.
TEST_F(SketchEntryWindow, AHorizontalDistanceToTheOriginShowsAndTakesItsSizeOnItsSide) {
  const auto m = open_sketch(Json::parse(R"([{"type": "point", "at": [10, 6]},
                                               {"type": "line", "from": [-20, -12], "to": [20, -12]}])"));
  ASSERT_TRUE(m);
  ASSERT_GT(m->ppu, 0.5f);
  ASSERT_LT(m->ppu, 50.0f) << "the point and the origin are not both in view";
  choose("ribbon-tool", "Dimension", "Dimension");
  const auto horizontal = settled_widget("sketch-choice", "tool-dimension-orientation/Horiz.");
  ASSERT_TRUE(horizontal);
  click(*horizontal);
  ASSERT_TRUE(wait_until([&] {
    const auto now = widget("sketch-choice", "tool-dimension-orientation/Horiz.");
    return now && now->selected;
  }));
  click_at(m->at(10, 6));
  wait_idle();
  click_at(m->at(0, 0));
  ASSERT_TRUE(wait_widget("sketch-dimension", "H10.0")) << "shown: " << texts("sketch-dimension");
  ASSERT_TRUE(wait_focused("sketch-dimension-edit")) << "the value box never took the keyboard";
  type_at_once("20");
  ASSERT_TRUE(wait_widget_gone("text-field", "sketch-dimension-edit"));
  EXPECT_TRUE(wait_until([&] {
    const Json s = sketch();
    for (const Json& p : s["points"])
      if (!p.contains("origin") && p["at"][1].get<double>() > 3.0) return std::abs(p["at"][0].get<double>() - 20.0) < 1e-6;
    return false;
  })) << sketch()["points"].dump();
  EXPECT_TRUE(wait_widget("sketch-dimension", "H20.0")) << "shown: " << texts("sketch-dimension");
  EXPECT_EQ(close(), 0);
}

// A rectangle framed by the view as the sketch opens, then by Home after the wheel: the Dimension tool's
// floating options, under the header at the view's top left, leave its corners clear, and the top side
// clicked beside its left corner, then above it, takes its length there, typed 40. The options covered the
// top left corner: the click landed on them and the dimension placed there stood half under them.
TEST_F(SketchEntryWindow, TheDimensionToolsOptionsLeaveAFramedSketchsCornersClear) {
  auto m = open_sketch(Json::parse(R"([{"type": "rectangle", "corner": [0, 0], "width": 50, "height": 30}])"));
  ASSERT_TRUE(m);
  choose("ribbon-tool", "Dimension", "Dimension");
  const auto clear = [&](const std::string& after) {
    const auto area = settled_widget("area", "sketch-tool-options");
    const auto view = widget("panel", "vextrel-sketch-view");
    ASSERT_TRUE(area && view) << after;
    for (const auto& [u, v] : {std::pair{0.0, 0.0}, {50.0, 0.0}, {50.0, 30.0}, {0.0, 30.0}}) {
      const auto [x, y] = m->at(u, v);
      EXPECT_FALSE(x >= area->x0 - 8 && x <= area->x1 + 8 && y >= area->y0 - 8 && y <= area->y1 + 8)
          << after << ": the corner (" << u << ", " << v << ") at " << x << ", " << y << " under the options "
          << area->x0 << ", " << area->y0 << " to " << area->x1 << ", " << area->y1;
      EXPECT_TRUE(x > view->x0 && x < view->x1 && y > view->y0 && y < view->y1) << after << ": out of the view";
    }
  };
  ASSERT_NO_FATAL_FAILURE(clear("the sketch opened"));
  // The wheel zooms in about the top left corner, then Home frames the sketch again.
  point_at(m->at(0, 30).first, m->at(0, 30).second);
  for (int i = 0; i < 3; ++i) {
    const float before = mapping()->ppu;
    ASSERT_TRUE(xdotool(server_->display, {"click", "4"}));
    ASSERT_TRUE(wait_until([&] {
      const auto now = mapping();
      return now && now->ppu > 1.01f * before;
    }));
  }
  const auto home = settled_widget("button", "view-home-sketch");
  ASSERT_TRUE(home);
  const float zoomed = mapping()->ppu;
  click(*home);
  ASSERT_TRUE(wait_until([&] {
    const auto now = mapping();
    return now && now->ppu < 0.99f * zoomed;
  }));
  wait_frames(3);
  m = mapping();
  ASSERT_TRUE(m);
  ASSERT_NO_FATAL_FAILURE(clear("Home"));
  // The top side clicked beside its left corner, then the empty space above it: its length, placed there.
  click_at(m->at(3, 30));
  wait_idle();
  click_at(m->at(3, 36));
  ASSERT_TRUE(wait_focused("sketch-dimension-edit")) << "no dimension of the top side: " << texts("sketch-dimension");
  type_at_once("40");
  ASSERT_TRUE(wait_widget_gone("text-field", "sketch-dimension-edit"));
  EXPECT_TRUE(wait_until([&] {
    const Json s = sketch();
    std::vector<std::pair<double, double>> top;
    for (const Json& p : s["points"])
      if (!p.contains("origin") && std::abs(p["at"][1].get<double>() - 30.0) < 1e-6)
        top.emplace_back(p["at"][0].get<double>(), p["at"][1].get<double>());
    return top.size() == 2 && std::abs(std::abs(top[0].first - top[1].first) - 40.0) < 1e-6;
  })) << sketch()["points"].dump();
  EXPECT_EQ(close(), 0);
}

// On a phone, the properties shown beside the view, a 40 x 10 rectangle with its height dimensioned on its
// right side opens framed in the view clear of the floating touch bar down the view's right, its dimension's label too, and so after Home: the profile and
// its V dimension stood under the Multi / Delete / Esc bar.
TEST_F(SketchEntryWindow, OnAPhoneTheSketchAndItsDimensionsAreFramedClearOfTheTouchBar) {
  start();
  ASSERT_TRUE(call("set_preferences", {{"language", "en"}}));
  ASSERT_TRUE(phone_cell("Tools"));
  // The properties shown beside the view, which leaves it half the phone's width.
  const auto properties = settled_widget("phone-nav", "Properties");
  ASSERT_TRUE(properties);
  click(*properties);
  ASSERT_TRUE(settled_widget("panel", "pennox_inspector"));
  const auto made = call("create_sketch", {{"plane", "XY"}, {"entities", Json::parse(R"([{"type": "rectangle", "corner": [0, 0], "width": 40, "height": 10}])")}});
  ASSERT_TRUE(made) << made.error();
  feature = (*made)["id"].get<std::uint64_t>();
  std::string right;
  {
    const Json s = sketch();
    for (const Json& l : s["lines"]) {
      const Json a = point(s, l["from"].get<std::string>()), b = point(s, l["to"].get<std::string>());
      if (!a.empty() && !b.empty() && std::abs(a["at"][0].get<double>() - 40.0) < 1e-6 &&
          std::abs(b["at"][0].get<double>() - 40.0) < 1e-6)
        right = l["id"].get<std::string>();
    }
  }
  ASSERT_FALSE(right.empty()) << sketch()["lines"].dump();
  ASSERT_TRUE(call("dimension", {{"sketch", feature}, {"items", Json::array({right})}}));
  ASSERT_TRUE(call("open_workshop", {{"feature", "f" + std::to_string(feature)}}));
  ASSERT_TRUE(wait_until([&] { return header_says("Select"); }));
  const auto clear = [&](const std::string& after) {
    const auto bar = settled_widget("touch-bar", "touch-bar");
    ASSERT_TRUE(bar) << after;
    wait_idle();
    const auto m = mapping();
    const auto label = widget_ending("sketch-dimension", "10.0");
    ASSERT_TRUE(m && label) << after << ": " << texts("sketch-dimension");
    const auto under_bar = [&](float x0, float y0, float x1, float y1) {
      return x0 < bar->x1 && x1 > bar->x0 && y0 < bar->y1 && y1 > bar->y0;
    };
    const auto view = widget("panel", "vextrel-sketch-view");
    ASSERT_TRUE(view);
    for (const auto& [u, v] : {std::pair{0.0, 0.0}, {40.0, 0.0}, {40.0, 10.0}, {0.0, 10.0}}) {
      const auto [x, y] = m->at(u, v);
      EXPECT_FALSE(under_bar(x - 4, y - 4, x + 4, y + 4)) << after << ": the corner (" << u << ", " << v << ")";
      EXPECT_TRUE(x > view->x0 && x < view->x1 && y > view->y0 && y < view->y1)
          << after << ": the corner (" << u << ", " << v << ") out of the view";
    }
    EXPECT_FALSE(under_bar(label->x0, label->y0, label->x1, label->y1)) << after << ": the dimension's label";
  };
  ASSERT_NO_FATAL_FAILURE(clear("the sketch opened"));
  const auto home = settled_widget("button", "view-home-sketch");
  if (home) {
    click(*home);
    wait_frames(3);
    ASSERT_NO_FATAL_FAILURE(clear("Home"));
  }
  EXPECT_EQ(close(), 0);
}

}  // namespace
}  // namespace vx::window_tests
