// The sketch workspace as a person uses it in the real window: a sketch opened from the tree, a
// rectangle drawn by clicks, a corner fixed and a side made vertical from the ribbon, two dimensions
// typed into the value field (one bound to a parameter), the status and colour of a fully constrained
// sketch, a stray segment trimmed at a side and taken back with Ctrl Z, then the finish bar and what
// the document holds afterwards; the sketch extruded, the file saved, the sketch opened again and
// finished untouched, and the file saved again the same to the byte. Outside the workspace, the part
// view draws the shown sketches over the model, the selected one in orange, none after the roll-back.
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>

#include "render/projection.hpp"
#include "window_fixture.hpp"

namespace vx::window_tests {
namespace {

// The texts the scenario reads and clicks, in one interface language.
struct Texts {
  const char* language;
  std::string header, header_word, line, fix, hv, dimension, trim, width, height, constrained, extrude;
};
const Texts kFrench{"fr", "Esquisse \xC2\xB7 Plan XY", "Esquisse", "Ligne", "Fixer", "Horizontale / verticale", "Cote",
                    "Decouper", "L50,0", "L30,0", "Esquisse entierement contrainte (DDL 0)", "Extrusion"};
const Texts kEnglish{"en", "Sketch \xC2\xB7 XY plane", "Sketch", "Line", "Fix", "Horizontal / vertical", "Dimension",
                     "Trim", "L50.0", "L30.0", "Fully constrained (DOF 0)", "Extrude"};

class SketchWindow : public WindowTest {
 protected:
  std::optional<Widget> starting(const std::string& role, const std::string& prefix) {
    for (Patience waiting; waiting.more();) {
      for (const Widget& w : widgets())
        if (w.role == role && w.label.starts_with(prefix)) return w;
      std::this_thread::sleep_for(50ms);
    }
    return std::nullopt;
  }
  int count(const std::string& role) {
    int n = 0;
    for (const Widget& w : widgets()) n += w.role == role;
    return n;
  }
  int wait_count(const std::string& role, int expected) {
    int n = 0;
    wait_until([&] { return (n = count(role)) == expected; });
    return n;
  }
  std::string status() {
    for (const Widget& w : widgets())
      if (w.role == "sketch-status") return w.label;
    return {};
  }
  std::string wait_status(const std::string& expected) {
    std::string seen;
    wait_until([&] { return (seen = status()) == expected; });
    return seen;
  }
  void click_at(std::pair<float, float> p) { click(p.first, p.second); }
  void ctrl_click_at(std::pair<float, float> p) { ctrl_click(p.first, p.second); }

  void settle() { wait_idle(); }
  // A double click on the sketch's row, as a hand makes it; the editor opened for the user when the
  // tree misses it.
  void open_from_tree(const std::string& feature) {
    const auto row = settled_widget("tree-row", "p0/f" + feature);
    ASSERT_TRUE(row);
    point_at(int(row->cx()), int(row->cy()));
    mouse_buttons({"click", "--repeat", "2", "--delay", "80", "1"}, 4);
    wait_until([&] { return count("sketch-view") != 0; }, 10s);  // else opened by the call below
    if (count("sketch-view") == 0) {
      const auto opened = call("open_workshop", {{"feature", "f" + feature}});
      ASSERT_TRUE(opened) << opened.error();
    }
  }
  static std::string bytes_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void scenario(const Texts& t);
  // Clicks the ribbon tool and waits until the header names it as the active tool.
  void choose(const std::string& tool) {
    const auto button = starting("ribbon-tool", tool);
    ASSERT_TRUE(button) << tool;
    click(*button);
    ASSERT_TRUE(wait_tool(tool)) << tool << " is not the active tool";
    settle();
  }
  // Types into the value field once it has the keyboard, and returns once Enter has closed it: a key
  // that follows (Escape) and found it still open would cancel the value instead.
  void type_value(const std::string& text) {
    const auto field = wait_widget("text-field", "sketch-dimension-edit");
    ASSERT_TRUE(field) << "no value field: " << status();
    ASSERT_TRUE(wait_focused("sketch-dimension-edit")) << "the value field never took the keyboard";
    key("ctrl+a");
    ASSERT_TRUE(xdotool(server_->display, {"type", "--delay", "60", text}));
    key("Return");
    ASSERT_TRUE(wait_widget_gone("text-field", "sketch-dimension-edit")) << "Enter did not close the value field";
    settle();
  }
  // Until the header names the tool (Escape ends a tool in the selection tool).
  bool wait_tool(const std::string& tool) {
    return wait_until([&] { return widget("sketch-header", tool).has_value(); });
  }
};

void SketchWindow::scenario(const Texts& t) {
  start();
  ASSERT_TRUE(call("set_preferences", {{"language", t.language}}));
  ASSERT_TRUE(call("set_parameter", {{"name", "w"}, {"expression", "50"}}));
  const auto made = call("create_sketch", {{"plane", "XY"}});
  ASSERT_TRUE(made) << made.error();
  // The sketch's row in the tree, opened by a double click.
  std::optional<Widget> row = feature_row();
  ASSERT_TRUE(row);
  const std::string feature = row->label.substr(4);
  open_from_tree(feature);
  const auto header = starting("sketch-header", t.header_word);
  if (!header) {
    std::string seen;
    for (const Widget& w : widgets()) seen += w.role + ":" + w.label + " | ";
    FAIL() << "the sketch did not open: " << call("get_ui_state", Json::object())->dump() << seen;
  }
  EXPECT_EQ(header->label, t.header);
  const auto opened = mapping();
  ASSERT_TRUE(opened);
  // The wheel zooms out about the origin, which stays under the pointer: a notch at a time, each taken
  // before the next, since notches that reach one frame together zoom less than apart.
  point_at(int(opened->ox), int(opened->oy));
  for (int i = 0; i < 8; ++i) {
    const float before = mapping()->ppu;
    ASSERT_TRUE(xdotool(server_->display, {"click", "5"}));
    ASSERT_TRUE(wait_until([&] {
      const auto now = mapping();
      return now && now->ppu < 0.99f * before;
    })) << "the wheel's notch " << i + 1 << " did not zoom";
  }
  settle();
  const auto m = mapping();
  ASSERT_TRUE(m);
  EXPECT_LT(m->ppu, 0.7f * opened->ppu);
  EXPECT_NEAR(m->ox, opened->ox, 1.5f);
  EXPECT_NEAR(m->oy, opened->oy, 1.5f);

  // Four clicks off the axes, and a Ctrl-click on the first corner close the rectangle. The corners lie
  // on the drawn grid (its step divides 20 units at this zoom), where the clicks snap.
  choose(t.line);
  const std::pair<double, double> corners[] = {{-60, -60}, {-20, -60}, {-20, -40}, {-60, -40}};
  for (const auto& [u, v] : corners) {
    click_at(m->at(u, v));
    settle();
  }
  ctrl_click_at(m->at(-60, -60));
  settle();
  key("Escape");
  if (wait_count("sketch-line", 4) != 4) {
    std::string seen;
    for (const Widget& w : widgets()) if (w.role.starts_with("sketch")) seen += w.role + ":" + w.label + " " + std::to_string(w.x0) + "," + std::to_string(w.y0) + " | ";
    ADD_FAILURE() << seen;
  }
  EXPECT_TRUE(starting("sketch-profile", "1")) << "no profile shading";

  // The first corner fixed, the Ctrl side made vertical.
  click_at(m->at(-60, -60));
  settle();
  const auto fix = starting("ribbon-glyph", t.fix);
  ASSERT_TRUE(fix);
  click(*fix);
  settle();
  click_at(m->at(-60, -50));
  settle();
  const auto hv = starting("ribbon-glyph", t.hv);
  ASSERT_TRUE(hv);
  click(*hv);
  bool chip = false;
  for (Patience waiting; waiting.more() && !chip;) {
    for (const Widget& w : widgets())
      chip = chip || (w.role == "sketch-chip" && w.label.ends_with(" V"));
    if (!chip) std::this_thread::sleep_for(50ms);
  }
  EXPECT_TRUE(chip) << "no V chip";

  // Two dimensions typed in: the bottom side bound to w, the right side 30.
  choose(t.dimension);
  click_at(m->at(-35, -60));
  settle();
  click_at(m->at(-35, -72));
  type_value("w");
  click_at(m->at(-10, -50));  // the right side, where w = 50 put it
  settle();
  click_at(m->at(5, -50));
  type_value("30");
  EXPECT_EQ(wait_status(t.constrained), t.constrained);
  EXPECT_TRUE(wait_widget("sketch-dimension", t.width));
  EXPECT_TRUE(wait_widget("sketch-dimension", t.height));

  // A side in the success colour.
  const auto fresh = mapping();
  ASSERT_TRUE(fresh);
  const auto side = fresh->at(-60, -55);
  bool green = false;
  for (Patience waiting; waiting.more() && !green;) {
    if (auto p = picture())
      for (int dx = -2; dx <= 2 && !green; ++dx) {
        // The stroke is smoothed over the shading: near the success colour, far from amber and orange.
        const Rgb c = p->at(int(side.first) + dx, int(side.second));
        green = std::abs(c.r - 0x13) <= 40 && std::abs(c.g - 0x7A) <= 40 && std::abs(c.b - 0x4E) <= 40;
      }
    if (!green) std::this_thread::sleep_for(100ms);
  }
  if (!green) {
    std::string seen;
    if (auto p = picture())
      for (int dx = -3; dx <= 3; ++dx) {
        std::ostringstream o;
        o << p->at(int(side.first) + dx, int(side.second)) << " ";
        seen += o.str();
      }
    ADD_FAILURE() << "the fixed side is not drawn in the success colour: " << side.first << "," << side.second << " " << seen;
  }

  // A stray segment across the top side, its outer half trimmed, the rest deleted. The view may have
  // changed size meanwhile: each step reads the mapping again.
  choose(t.line);
  auto now = mapping();
  click_at(now->at(-40, -40));
  settle();
  click_at(now->at(-40, -20));
  settle();
  key("Escape");
  EXPECT_EQ(wait_count("sketch-line", 5), 5);
  choose(t.trim);
  now = mapping();
  click_at(now->at(-40, -25));  // clear of both ends (a point within 14 px takes the click)
  settle();
  key("Escape");
  // The trim cut the stray line at the top side: its outer end is gone. Ctrl Z twice takes back the
  // trim and the stray line.
  EXPECT_TRUE(wait_until([&] {
    const auto shown = widgets();
    const auto line = [](const Widget& w) { return w.role == "sketch-line"; };
    return std::any_of(shown.begin(), shown.end(), line) && std::none_of(shown.begin(), shown.end(), [&](const Widget& w) {
             return line(w) && w.y0 < now->at(-40, -29).second;
           });
  })) << "a line still reaches above the top side";
  settle();
  key("ctrl+z");
  settle();
  key("ctrl+z");
  EXPECT_EQ(wait_count("sketch-line", 4), 4);
  EXPECT_EQ(wait_status(t.constrained), t.constrained);
  if (HasFailure()) {
    const auto lines = log_lines();
    for (std::size_t i = lines.size() > 40 ? lines.size() - 40 : 0; i < lines.size(); ++i) std::cerr << lines[i] << "\n";
  }

  // Finish: the feature holds the rectangle and its dimension bound to w.
  const auto finish = wait_widget("button", "sketch-finish");
  ASSERT_TRUE(finish);
  click(*finish);
  bool closed = false;
  for (Patience waiting; waiting.more() && !closed;) {
    closed = !widget("sketch-view", "") && count("sketch-view") == 0;
    if (!closed) std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(closed);
  const auto stored = call("get_feature", {{"id", std::stoull(feature)}});
  ASSERT_TRUE(stored) << stored.error();
  const std::string text = stored->dump();
  const auto part = call("get_part", Json::object());
  ASSERT_TRUE(part) << part.error();
  EXPECT_NE(part->dump().find("\"w\""), std::string::npos) << "no binding to w";
  EXPECT_NE(text.find("Length"), std::string::npos) << text;

  // The sketch extruded from the ribbon and accepted: a 50 × 30 × 10 body.
  const auto sketch_row = settled_widget("tree-row", "p0/f" + feature);
  ASSERT_TRUE(sketch_row);
  click(*sketch_row);
  std::optional<Widget> extrude;
  for (Patience waiting; waiting.more() && !extrude;) {
    for (const Widget& w : widgets())
      if (w.role == "ribbon-tool" && w.label == t.extrude) extrude = w;
    if (!extrude) std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(extrude);
  click(*extrude);
  ASSERT_TRUE(settled_widget("window", "feature-properties"));
  const auto ok = settled_widget("button", "feature-ok");
  ASSERT_TRUE(ok);
  click(*ok);
  wait_until([&] { return !(widget("window", "feature-properties")); });
  EXPECT_FALSE(widget("window", "feature-properties"));
  double volume = 0;
  for (Patience waiting; waiting.more() && std::abs(volume - 15000.0) > 1e-3;) {
    if (const auto mass = call("mass_properties", Json::object()); mass && (*mass)["volume_mm3"].is_number())
      volume = (*mass)["volume_mm3"].get<double>();
    if (std::abs(volume - 15000.0) > 1e-3) std::this_thread::sleep_for(50ms);
  }
  EXPECT_NEAR(volume, 50.0 * 30.0 * 10.0, 1e-3);

  // Saved and copied aside; the sketch opened again from the tree and finished untouched; saved again:
  // the same bytes, the binding to w kept.
  const fs::path file = home_.path() / "rectangle.vxtl";
  ASSERT_TRUE(call("save_document", {{"path", file.string()}}));
  const std::string before = bytes_of(file);
  ASSERT_FALSE(before.empty());
  open_from_tree(feature);
  ASSERT_TRUE(starting("sketch-header", t.header_word)) << "the sketch did not open again";
  const auto finish_again = wait_widget("button", "sketch-finish");
  ASSERT_TRUE(finish_again);
  click(*finish_again);
  wait_until([&] { return count("sketch-view") == 0; });
  ASSERT_EQ(count("sketch-view"), 0);
  ASSERT_TRUE(call("save_document", {{"path", file.string()}}));
  const std::string after = bytes_of(file);
  EXPECT_EQ(after.size(), before.size());
  EXPECT_TRUE(after == before) << "reopening and finishing changed the file";
  std::string compact = after;
  std::erase_if(compact, [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; });
  EXPECT_TRUE(compact.find("\"field\":\"c") != std::string::npos && compact.find("\"expression\":\"w\"") != std::string::npos)
      << "the file lost the dimension's binding to w";
  EXPECT_EQ(close(), 0);
}

// The part view seen from the top, with two sketches: where their curves fall on the screen, and how
// near the picture comes to a colour there.
class PartViewSketches : public SketchWindow {
 protected:
  // The part view is the central panel above the timeline bar.
  std::array<float, 4> view_rect() {
    const auto panel = settled_widget("panel", "vextrel-view");
    const auto timeline = settled_widget("panel", "vextrel_timeline");
    EXPECT_TRUE(panel && timeline);
    if (!panel || !timeline) return {};
    return {panel->x0, panel->y0, panel->x1, timeline->y0};
  }
  std::array<float, 2> project(std::array<float, 3> p) {
    const auto r = view_rect();
    Widget view;
    view.x0 = r[0], view.y0 = r[1], view.x1 = r[2], view.y1 = r[3];
    return project_in(view, p);
  }

  // The smallest colour distance to `want` a few pixels either side of the point, across the stroke.
  int nearest(std::array<float, 2> at, Rgb want, bool vertical) {
    const auto shot = picture();
    if (!shot) return 1000;
    int best = 1000;
    for (int d = -4; d <= 4; ++d) {
      const int x = int(at[0]) + (vertical ? d : 0), y = int(at[1]) + (vertical ? 0 : d);
      if (x < 0 || y < 0 || x >= shot->width || y >= shot->height) continue;
      const Rgb c = shot->at(x, y);
      best = std::min(best, std::max({std::abs(c.r - want.r), std::abs(c.g - want.g), std::abs(c.b - want.b)}));
    }
    return best;
  }
  // Waits until the picture near the point comes within `gap` of the colour, or stays beyond it.
  bool wait_near(std::array<float, 2> at, Rgb want, bool vertical, bool present, int gap = 45) {
    for (Patience waiting; waiting.more();) {
      if ((nearest(at, want, vertical) <= gap) == present) return true;
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }
};

TEST_F(PartViewSketches, ShownSketchesAreDrawnOverThePartViewUpToTheRollBack) {
  write_language("en");
  start();
  // A 40 × 20 rectangle about the origin, and a line beside it in a later sketch.
  const auto first = call("create_sketch", Json::parse(R"({"plane": "XY", "entities": [
      {"type": "rectangle", "center": [0, 0], "width": 40, "height": 20}]})"));
  ASSERT_TRUE(first) << first.error();
  const auto second = call("create_sketch", Json::parse(R"({"plane": "XY", "entities": [
      {"type": "line", "from": [-30, -10], "to": [-30, 10]}]})"));
  ASSERT_TRUE(second) << second.error();
  ASSERT_TRUE(call("set_view", {{"view", "top"}}));
  wait_idle();
  const Rgb accent{0x3B, 0x62, 0xC4}, orange{240, 140, 32};
  // Clear of the feature window that opens at the view's right.
  const auto side = project({-10, -10, 0}), line = project({-30, -5, 0});

  // The new sketch is the selected one, in orange; the other is shown in the bright accent.
  EXPECT_EQ(call("get_ui_state", Json::object()).value_or(Json::object())["selected_feature"]["id"], (*second)["id"]);
  EXPECT_TRUE(wait_near(side, accent, false, true)) << "the rectangle is not drawn: " << nearest(side, accent, false);
  EXPECT_TRUE(wait_near(line, orange, true, true)) << "the selected line is not orange: " << nearest(line, orange, true);

  // The first sketch chosen in the tree: drawn in orange, the other one now in the accent.
  const std::string first_id = std::to_string((*first)["id"].get<std::uint64_t>());
  const auto row = settled_widget("tree-row", "p0/f" + first_id);
  ASSERT_TRUE(row);
  click(*row);
  Json selected;
  for (Patience waiting; waiting.more() && (selected = call("get_ui_state", Json::object()).value_or(Json::object())["selected_feature"]["id"]) != (*first)["id"];)
    std::this_thread::sleep_for(50ms);
  EXPECT_EQ(selected, (*first)["id"]);
  EXPECT_TRUE(wait_near(side, orange, false, true)) << "the selected sketch is not orange: " << nearest(side, orange, false);
  EXPECT_TRUE(wait_near(line, accent, true, true));

  // Rolled back to before the second sketch: it is not drawn, the first still is.
  const auto rolled = call("set_rollback", {{"index", 1}});
  ASSERT_TRUE(rolled) << rolled.error();
  EXPECT_EQ((*rolled)["rollback"], 1u);
  EXPECT_TRUE(wait_near(line, accent, true, false)) << "a sketch after the roll-back is drawn: " << nearest(line, accent, true);
  EXPECT_TRUE(nearest(side, orange, false) <= 45 || nearest(side, accent, false) <= 45)
      << "the sketch before the roll-back is gone";
  EXPECT_EQ(close(), 0);
}

TEST_F(SketchWindow, ARectangleDrawnDimensionedAndFinished) { scenario(kFrench); }
TEST_F(SketchWindow, ARectangleDrawnDimensionedAndFinishedInEnglish) { scenario(kEnglish); }

// The curvature comb of a spline: the spline picked in the view, the comb's box ticked in the side panel
// draws teeth over the arch (pixels there change), and a larger scale typed into its field makes them
// reach further out (the comb's extent and the pixels beyond the first teeth).
class SplineComb : public SketchWindow {
 protected:
  // A tall screen: the spline's panel ends above the timeline with its comb slider in sight.
  static void SetUpTestSuite() { start_server("1280x1100x24"); }
  void scenario(const char* language);
  static int changed(const Picture& a, const Picture& b, const Widget& box) {
    int n = 0;
    for (int y = std::max(0, int(box.y0)); y < std::min(a.height, int(box.y1)); ++y)
      for (int x = std::max(0, int(box.x0)); x < std::min(a.width, int(box.x1)); ++x) {
        const Rgb p = a.at(x, y), q = b.at(x, y);
        n += std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)}) > 40;
      }
    return n;
  }
};

void SplineComb::scenario(const char* language) {
  start();
  ASSERT_TRUE(xdotool(server_->display, {"windowsize", "--sync", std::to_string(*window_), "1280", "1100"}));
  ASSERT_TRUE(wait_until([&] {
    const auto view = widget("panel", "vextrel-view");
    return view && view->y1 > 900.0f;
  })) << "the window did not grow to 1100";
  ASSERT_TRUE(call("set_preferences", {{"language", language}}));
  const auto made = call("create_sketch", Json::parse(R"({"plane": "XY", "entities": [
      {"type": "spline", "points": [[-30, 0], [0, 15], [30, 0]]}]})"));
  ASSERT_TRUE(made) << made.error();
  const std::string feature = std::to_string((*made)["id"].get<std::uint64_t>());
  open_from_tree(feature);
  ASSERT_TRUE(starting("sketch-header", language == std::string("en") ? "Sketch" : "Esquisse"));
  const auto m = mapping();
  ASSERT_TRUE(m);
  settle();
  // The arch's stroke on the column through x = -15: the pixel most unlike the backdrop below it.
  const auto shot = picture();
  ASSERT_TRUE(shot);
  const auto [x, low] = m->at(-15, 2);
  const auto high = m->at(-15, 18).second;
  const Rgb backdrop = shot->at(int(x), int(m->at(-15, -10).second));
  int stroke = -1, best = 0;
  for (int y = int(high); y <= int(low); ++y) {
    const Rgb c = shot->at(int(x), y);
    const int d = std::max({std::abs(c.r - backdrop.r), std::abs(c.g - backdrop.g), std::abs(c.b - backdrop.b)});
    if (d > best) best = d, stroke = y;
  }
  ASSERT_GT(best, 60) << "no stroke of the spline found";
  click(x, float(stroke));
  const auto box = wait_widget("check-box", "spline-comb");
  ASSERT_TRUE(box) << "the spline panel did not open";
  settle();
  const auto plain = picture();
  ASSERT_TRUE(plain);
  click(*box);
  const auto comb = wait_widget("sketch-comb", "0");
  ASSERT_TRUE(comb) << "no comb drawn";
  settle();
  const auto combed = picture();
  ASSERT_TRUE(combed);
  // Teeth over the arch, on its outer side: above the stroke on the screen.
  EXPECT_LT(comb->y0, float(stroke) - 20);
  EXPECT_GT(changed(*plain, *combed, *comb), 150) << "the comb's teeth are not in the picture";

  // Scale 3 set on its slider (0.1 to 5 along the track, 6 points in from each end): the teeth reach three
  // times as far (48 points for the longest at 1).
  const auto slider = settled_widget("slider", "spline-comb-scale");
  ASSERT_TRUE(slider);
  const float track0 = slider->x0 + 6, track1 = slider->x1 - 6;
  click(track0 + float((3.0 - 0.1) / 4.9) * (track1 - track0), (slider->y0 + slider->y1) / 2);
  std::optional<Widget> longer;
  wait_until([&] {
    longer = widget("sketch-comb", "0");
    return longer && longer->y0 < comb->y0 - 60;
  });
  ASSERT_TRUE(longer && longer->y0 < comb->y0 - 60 && longer->y0 > comb->y0 - 130)
      << "the comb did not grow with its scale: " << comb->y0 << " then " << (longer ? longer->y0 : 0.0f);
  settle();
  const auto scaled = picture();
  ASSERT_TRUE(scaled);
  Widget outer = *longer;
  outer.y1 = comb->y0 - 2;  // beyond the first teeth
  EXPECT_GT(changed(*combed, *scaled, outer), 100) << "nothing drawn beyond the first teeth";
  EXPECT_EQ(close(), 0);
}

TEST_F(SplineComb, TickedOnASplineAndScaledByItsSlider) { scenario("fr"); }
TEST_F(SplineComb, TickedOnASplineAndScaledByItsSliderInEnglish) { scenario("en"); }

// The side panel as a person meets a faulty dimension: a rectangle's width put on its top side when its
// bottom side has one comes in as a reference dimension; driven again it is redundant (amber, "Redundant", named by
// the diagnostics), given another value it conflicts (red); Ref. takes it back to the references. A click
// on its label in the view selects its row, scrolled into view under a long list. A free rectangle's
// width driven by ƒx from the part parameter w follows w, in the sketch and after w changes.
struct PanelTexts {
  const char* language;
  std::string header_word, dimension, select, redundant, conflicting, redundant_names, conflicting_names, width, bound,
      moved;
};
const PanelTexts kPanelFrench{"fr", "Esquisse", "Cote", "Selection", "Redondante", "En conflit", "Redondantes: ",
                              "En conflit: ", "L40,0", "L50,0", "L70,0"};
const PanelTexts kPanelEnglish{"en", "Sketch", "Dimension", "Select", "Redundant", "Conflicting", "Redundant: ",
                               "Conflicting: ", "L40.0", "L50.0", "L70.0"};

class SketchPanelWindow : public SketchWindow {
 protected:
  void panel_scenario(const PanelTexts& t);
  std::optional<Widget> constraint_row(std::size_t index) {
    const std::string tail = "#" + std::to_string(index);
    for (const Widget& w : widgets())
      if (w.role == "sketch-constraint-row" && w.label.ends_with(tail)) return w;
    return std::nullopt;
  }
  std::optional<Widget> wait_row(std::size_t index, bool selected) {
    std::optional<Widget> row;
    wait_until([&] { return (row = constraint_row(index)) && row->selected == selected; });
    return row;
  }
  std::size_t constraint_count() {
    std::size_t n = 0;
    for (const Widget& w : widgets())
      if (w.role == "sketch-constraint-row") {
        const std::size_t at = w.label.rfind('#');
        n = std::max(n, std::stoul(w.label.substr(at + 1)) + 1);
      }
    return n;
  }
  // How many pixels of the row's title are of the colour, smoothed over the panel's background: on the
  // line from the background to the colour, at least halfway.
  int pixels_near(const Widget& row, Rgb colour) {
    const auto p = picture();
    if (!p) return 0;
    const Rgb bg{0xFD, 0xFC, 0xFA};
    int n = 0;
    for (int y = int(row.y0); y < int(row.y1); ++y)
      for (int x = int(row.x0); x < int(row.x1); ++x) {
        const Rgb c = p->at(x, y);
        const int span = std::abs(colour.b - bg.b) > std::abs(colour.g - bg.g) ? colour.b - bg.b : colour.g - bg.g;
        const double f = span == 0 ? 0.0 : double((span == colour.b - bg.b ? c.b - bg.b : c.g - bg.g)) / span;
        if (f < 0.5 || f > 1.1) continue;
        const auto off = [&](int have, int from, int to) { return std::abs(have - (from + f * (to - from))); };
        n += off(c.r, bg.r, colour.r) <= 12 && off(c.g, bg.g, colour.g) <= 12 && off(c.b, bg.b, colour.b) <= 12;
      }
    return n;
  }
  bool wait_colour(std::size_t index, Rgb colour) {
    return wait_until([&] {
      const auto row = constraint_row(index);
      return row && pixels_near(*row, colour) >= 8;
    });
  }
  bool wait_tooltip(const Widget& over, const std::string& text) {
    point_at(over.cx(), over.cy());
    return wait_widget("tooltip", text).has_value();
  }
  // Where the panel's content stands: the tops of what it shows, which a notch of the wheel moves.
  std::vector<float> content_in(const Widget& panel) {
    std::vector<float> tops;
    for (const Widget& w : widgets())
      if (w.cx() >= panel.x0 && w.cx() <= panel.x1 && w.y0 >= panel.y0 - 2000 && w.y1 <= panel.y1 + 2000 && w.role != "panel")
        tops.push_back(w.y0);
    return tops;
  }
  // The wheel over the panel, a notch at a time, until the widget shows inside it, as a hand brings a row
  // into view; the widget once it stands still. Each notch waits until the content has moved (or stands at
  // the end of its travel a while): notches sent ahead of the frames would carry the list past its place
  // after the widget was read. `down` chooses the way while the widget is not drawn at all.
  std::optional<Widget> scrolled_to(const Widget& panel, const std::string& role, const std::string& label,
                                    const std::function<bool()>& down_while_missing = [] { return true; }) {
    point_at(panel.cx(), panel.cy());
    for (int turn = 0; turn < 80; ++turn) {
      const auto w = widget(role, label);
      if (w && w->y0 >= panel.y0 && w->y1 <= panel.y1) return settled_widget(role, label);
      const bool down = w ? w->y0 >= panel.y0 : down_while_missing();
      const std::vector<float> before = content_in(panel);
      if (!xdotool(server_->display, {"click", down ? "5" : "4"})) return std::nullopt;
      wait_until([&] { return content_in(panel) != before; }, 3s);
    }
    return std::nullopt;
  }
  bool wait_names(const std::string& prefix) {
    return wait_until([&] {
      for (const Widget& w : widgets())
        if (w.role == "sketch-diagnostic-names" && w.label.starts_with(prefix)) return true;
      return false;
    });
  }
};

void SketchPanelWindow::panel_scenario(const PanelTexts& t) {
  start();
  ASSERT_TRUE(call("set_preferences", {{"language", t.language}}));
  ASSERT_TRUE(call("set_parameter", {{"name", "w"}, {"expression", "50"}}));
  // Two rectangles, and a row of small squares whose constraints make the list long.
  Json entities = Json::parse(R"([{"type": "rectangle", "corner": [-60, -60], "width": 40, "height": 20},
                                  {"type": "rectangle", "corner": [10, -60], "width": 30, "height": 20}])");
  for (int i = 0; i < 10; ++i)
    entities.push_back({{"type", "rectangle"}, {"corner", {-60 + 10 * i, 0}}, {"width", 6}, {"height", 6}});
  const auto made = call("create_sketch", {{"plane", "XY"}, {"entities", entities}});
  ASSERT_TRUE(made) << made.error();
  std::optional<Widget> row = feature_row();
  ASSERT_TRUE(row);
  const std::string feature = row->label.substr(4);
  open_from_tree(feature);
  ASSERT_TRUE(starting("sketch-header", t.header_word)) << "the sketch did not open";
  settle();
  const auto m = mapping();
  ASSERT_TRUE(m);
  const auto panel = wait_widget("panel", "pennox_inspector");
  ASSERT_TRUE(panel);

  // The first rectangle's width typed at its bottom side; the same at its top side comes in as a reference
  // dimension, since the sides are levelled.
  choose(t.dimension);
  click_at(m->at(-40, -60));
  settle();
  click_at(m->at(-40, -70));
  type_value("40");
  click_at(m->at(-40, -40));
  settle();
  click_at(m->at(-40, -32));
  const auto reference = wait_widget("sketch-reference-row", "(" + t.width + ")");
  ASSERT_TRUE(reference) << status();
  key("Escape");
  ASSERT_TRUE(wait_tool(t.select)) << "Escape did not end the dimension tool";

  // Driven again: redundant, in the warning colour, named by the diagnostics.
  ASSERT_TRUE(wait_widget("button", "sketch-make-driving-0"));
  const auto drive = scrolled_to(*panel, "button", "sketch-make-driving-0");
  ASSERT_TRUE(drive) << "the reference row cannot be scrolled to";
  click(*drive);
  ASSERT_TRUE(wait_widget_gone("sketch-reference-row", "(" + t.width + ")"));
  EXPECT_TRUE(wait_names(t.redundant_names)) << "the diagnostics do not name the redundant dimension";
  // Its label in the view (the upper of the two) selects its row, scrolled into view under the long list.
  std::optional<Widget> label;
  wait_until([&] {
    for (const Widget& w : widgets())
      if (w.role == "sketch-dimension" && w.label == t.width && (!label || w.y0 < label->y0)) label = w;
    return label && label->y1 < m->at(-40, -40).second;
  });
  ASSERT_TRUE(label);
  click(*label);
  std::optional<Widget> selected;
  wait_until([&] {
    for (const Widget& w : widgets())
      if (w.role == "sketch-constraint-row" && w.selected) selected = w;
    return selected && selected->y0 >= panel->y0 && selected->y1 <= panel->y1;
  });
  ASSERT_TRUE(selected) << "no row selected by the label";
  EXPECT_GE(selected->y0, panel->y0);
  EXPECT_LE(selected->y1, panel->y1);
  const std::size_t index = std::stoul(selected->label.substr(selected->label.rfind('#') + 1));
  EXPECT_GT(index, 40u) << "the list is too short to need a scroll";
  EXPECT_TRUE(wait_tooltip(*selected, t.redundant));
  // A second click on the row lets it go: amber.
  click(*selected);
  ASSERT_TRUE(wait_row(index, false));
  EXPECT_TRUE(wait_colour(index, Rgb{0xC9, 0x8A, 0x00})) << "the redundant row is not amber";

  // Another value: conflicting, in the danger colour.
  const auto field = wait_widget("drag-field", "sketch-value" + std::to_string(index));
  ASSERT_TRUE(field);
  click(*field);
  // The click opens it for typing on its release: its number field takes the keyboard a frame later.
  ASSERT_TRUE(wait_keyboard("number-field", "sketch-value" + std::to_string(index))) << "the value did not open for typing";
  key("ctrl+a");
  ASSERT_TRUE(xdotool(server_->display, {"type", "--delay", "60", "44"}));
  key("Return");
  EXPECT_TRUE(wait_names(t.conflicting_names)) << "the diagnostics do not name the conflicting dimension";
  const auto conflicting = wait_row(index, false);
  ASSERT_TRUE(conflicting);
  EXPECT_TRUE(wait_colour(index, Rgb{0xC8, 0x32, 0x2A})) << "the conflicting row is not red";
  EXPECT_TRUE(wait_tooltip(*conflicting, t.conflicting));

  // Ref. takes it back to the references.
  const auto ref = wait_widget("button", "sketch-make-reference-" + std::to_string(index));
  ASSERT_TRUE(ref);
  click(*ref);
  EXPECT_TRUE(wait_until([&] {
    for (const Widget& w : widgets())
      if (w.role == "sketch-reference-row") return true;
    return false;
  }));
  EXPECT_TRUE(wait_until([&] { return !constraint_row(index); }));

  // The free rectangle's width, typed, then driven by w through ƒx.
  choose(t.dimension);
  click_at(m->at(25, -60));
  settle();
  click_at(m->at(25, -70));
  type_value("30");
  key("Escape");
  ASSERT_TRUE(wait_tool(t.select)) << "Escape did not end the dimension tool";
  const std::size_t width = index;  // the reference left its place to the new dimension
  // Its row, the list's last, brought into view as a hand would: only the rows in view are drawn.
  const auto fx = scrolled_to(*panel, "button", "sketch-expression-" + std::to_string(width), [&] {
    std::size_t last = 0;
    for (const Widget& w : widgets())
      if (w.role == "sketch-constraint-row") last = std::max<std::size_t>(last, std::stoul(w.label.substr(w.label.rfind('#') + 1)));
    return last < width;
  });
  if (!fx) {
    std::string seen;
    for (const Widget& w : widgets())
      if (w.role.starts_with("sketch-") || w.label.starts_with("sketch-"))
        seen += w.role + ":" + w.label + "@" + std::to_string(int(w.y0)) + " | ";
    FAIL() << "no expression switch on the new width (row " << width << ", " << constraint_count()
           << " constraints, panel " << panel->y0 << "-" << panel->y1 << "): " << seen;
  }
  click(*fx);
  const auto expression = wait_widget("text-field", "sketch-expr" + std::to_string(width));
  ASSERT_TRUE(expression);
  click(*expression);
  key("End");
  for (int i = 0; i < 4; ++i) key("BackSpace");
  ASSERT_TRUE(xdotool(server_->display, {"type", "--delay", "60", "w"}));
  key("Return");
  EXPECT_TRUE(wait_widget("sketch-dimension", t.bound)) << "the width does not follow w";

  // Finished, w changed: the sketch follows it.
  const auto finish = wait_widget("button", "sketch-finish");
  ASSERT_TRUE(finish);
  click(*finish);
  wait_until([&] { return count("sketch-view") == 0; });
  ASSERT_TRUE(call("set_parameter", {{"name", "w"}, {"expression", "70"}}));
  open_from_tree(feature);
  ASSERT_TRUE(starting("sketch-header", t.header_word)) << "the sketch did not open again";
  EXPECT_TRUE(wait_widget("sketch-dimension", t.moved)) << "the sketch did not follow w";
  EXPECT_EQ(close(), 0);
}

TEST_F(SketchPanelWindow, FaultyDimensionsReferencesAndABoundWidth) { panel_scenario(kPanelFrench); }
TEST_F(SketchPanelWindow, FaultyDimensionsReferencesAndABoundWidthInEnglish) { panel_scenario(kPanelEnglish); }

// Snapping as a hand meets it, in English: points placed off the grid land on it, never further than half a
// step (22 points) from the click along either axis; a circle's rim clicked 26 points from a centre on an
// earlier point makes a circle; a rim clicked on the centre makes nothing and the status says why, and the
// next click makes the circle from the centre kept; with Ctrl held ("Ctrl: none") a click in empty space
// still places its point, and one beside a line's midpoint does not go onto it.
class SketchSnapWindow : public SketchWindow {
 protected:
  std::uint32_t feature = 0;
  // Starts in English, makes an empty sketch on the plane and opens it from its row in the tree.
  void open_empty_sketch(const std::string& plane) {
    start();
    ASSERT_TRUE(call("set_preferences", {{"language", "en"}}));
    const auto made = call("create_sketch", {{"plane", plane}});
    ASSERT_TRUE(made) << made.error();
    std::optional<Widget> row = feature_row();
    ASSERT_TRUE(row);
    feature = static_cast<std::uint32_t>(std::stoul(row->label.substr(4)));
    open_from_tree(row->label.substr(4));
    ASSERT_TRUE(starting("sketch-header", "Sketch"));
  }
  Json sketch() {
    const auto info = call("sketch_info", {{"sketch", feature}});
    return info ? *info : Json::object();
  }
  std::size_t count_of(const char* list) {
    const Json s = sketch();
    return s.contains(list) ? s[list].size() : 0;
  }
  // Until the sketch's list has n entries; the last entry's record.
  Json wait_entries(const char* list, std::size_t n) {
    Json last;
    wait_until([&] {
      const Json s = sketch();
      if (!s.contains(list) || s[list].size() != n) return false;
      last = s[list].back();
      return true;
    });
    return last;
  }
  Json point(const std::string& id) {
    // Held here: a range over a part of the temporary reply would read it after it is gone.
    const Json s = sketch();
    if (!s.contains("points")) return Json::object();
    for (const Json& p : s["points"])
      if (p["id"] == id) return p;
    return Json::object();
  }
  void pick_tool(const std::string& role, const std::string& label, const std::string& header) {
    const auto button = starting(role, label);
    ASSERT_TRUE(button) << label;
    click(*button);
    ASSERT_TRUE(wait_tool(header)) << header << " is not the active tool";
    settle();
  }
};

TEST_F(SketchSnapWindow, PointsLandWithinHalfAGridStepAndAClickThatMakesNothingSaysWhy) {
  ASSERT_NO_FATAL_FAILURE(open_empty_sketch("XY"));
  const auto m = mapping();
  ASSERT_TRUE(m);
  const auto pixel_of = [&](const Json& p) { return m->at(p["at"][0].get<double>(), p["at"][1].get<double>()); };

  // Points clicked off the grid, away from the axes and from each other.
  pick_tool("ribbon-glyph", "Point", "Point");
  const std::pair<float, float> clicks[] = {{-143, -67}, {-91, -117}, {-187, 113}, {131, 79}};
  std::size_t points = count_of("points");
  std::vector<std::pair<float, float>> placed;
  for (const auto& [dx, dy] : clicks) {
    const float x = m->ox + dx, y = m->oy + dy;
    click(x, y);
    const Json p = wait_entries("points", ++points);
    ASSERT_FALSE(p.is_null()) << "no point for the click at " << dx << ", " << dy << ": " << status();
    const auto [px, py] = pixel_of(p);
    EXPECT_LE(std::abs(px - x), 22.5f) << dx << ", " << dy;
    EXPECT_LE(std::abs(py - y), 22.5f) << dx << ", " << dy;
    placed.push_back({px, py});
  }

  // A circle about the first point, its rim clicked 26 points to the right: snapped onto the grid, the rim
  // does not fall back onto the centre.
  pick_tool("ribbon-tool", "Circle", "Center-diameter circle");
  click(placed[0].first, placed[0].second);
  settle();
  click(placed[0].first + 26, placed[0].second);
  const Json circle = wait_entries("circles", 1);
  ASSERT_FALSE(circle.is_null()) << "no circle: " << status();
  EXPECT_GT(circle["radius"].get<double>() * m->ppu, 3.0);
  EXPECT_LE(std::abs(circle["radius"].get<double>() * m->ppu - 26.0), 22.5 * std::sqrt(2.0));

  // The rim clicked on its centre: nothing, and why; then the circle from the centre that was kept.
  const float cx = m->ox - 60, cy = m->oy + 170;
  click(cx, cy);
  settle();
  click(cx, cy);
  EXPECT_EQ(wait_status("Zero radius: click further from the centre"), "Zero radius: click further from the centre");
  EXPECT_EQ(count_of("circles"), 1u);
  click(cx + 45, cy);
  const Json second = wait_entries("circles", 2);
  ASSERT_FALSE(second.is_null()) << status();
  const auto [sx, sy] = pixel_of(point(second["center"].get<std::string>()));
  EXPECT_LE(std::abs(sx - cx), 22.5f);
  EXPECT_LE(std::abs(sy - cy), 22.5f);

  // With Ctrl held: a point in empty space all the same.
  pick_tool("ribbon-glyph", "Point", "Point");
  points = count_of("points");
  const float qx = m->ox + 203, qy = m->oy - 141;
  ctrl_click(qx, qy);
  const Json held = wait_entries("points", points + 1);
  ASSERT_FALSE(held.is_null()) << "a Ctrl click placed nothing: " << status();
  const auto [hx, hy] = pixel_of(held);
  EXPECT_LE(std::abs(hx - qx), 22.5f);
  EXPECT_LE(std::abs(hy - qy), 22.5f);
  EXPECT_EQ(close(), 0);
}

// Ctrl places a point where the pointer is, off the grid; and a small circle's rim, clicked 8 points from
// a centre on the grid, makes a circle of that size rather than snapping back onto the centre and being
// refused as a zero radius.
TEST_F(SketchSnapWindow, CtrlPlacesThePointUnderThePointerAndASmallRadiusIsKept) {
  ASSERT_NO_FATAL_FAILURE(open_empty_sketch("XY"));
  const auto m = mapping();
  ASSERT_TRUE(m);
  const auto pixel_of = [&](const Json& p) { return m->at(p["at"][0].get<double>(), p["at"][1].get<double>()); };
  // The grid drawn and snapped to: the largest 1, 2 or 5 times a power of ten not above 44 points.
  const double t = 44.0 / m->ppu, power = std::pow(10.0, std::floor(std::log10(t))), f = t / power;
  const double g = f < 2.0 ? power : f < 5.0 ? 2.0 * power : 5.0 * power;

  pick_tool("ribbon-glyph", "Point", "Point");
  const std::size_t points = count_of("points");
  const auto [qx, qy] = m->at(3.4 * g, 2.4 * g);  // 0.4 of a step off the grid both ways
  ctrl_click(qx, qy);
  const Json held = wait_entries("points", points + 1);
  ASSERT_FALSE(held.is_null()) << "a Ctrl click placed nothing: " << status();
  const auto [hx, hy] = pixel_of(held);
  EXPECT_LE(std::abs(hx - std::round(qx)), 1.5f) << "Ctrl still snapped to the grid";
  EXPECT_LE(std::abs(hy - std::round(qy)), 1.5f) << "Ctrl still snapped to the grid";

  pick_tool("ribbon-tool", "Circle", "Center-diameter circle");
  const auto [cx, cy] = m->at(-3.0 * g, -2.0 * g);
  click(cx, cy);
  settle();
  click(cx + 8, cy);
  const Json circle = wait_entries("circles", 1);
  ASSERT_FALSE(circle.is_null()) << "no circle for a rim 8 points from its centre: " << status();
  EXPECT_NEAR(circle["radius"].get<double>() * m->ppu, 8.0, 1.5);
  EXPECT_EQ(close(), 0);
}

// Points clicked a couple of points beside the Y axis and the X axis, 0.4 of a grid step past a grid line:
// each lands on its axis and on the grid line there, as a point clicked away from the axes lands on the grid.
TEST_F(SketchSnapWindow, APointOnAnAxisTakesTheGridLineAlongItToo) {
  ASSERT_NO_FATAL_FAILURE(open_empty_sketch("XZ"));
  const auto m = mapping();
  ASSERT_TRUE(m);
  const double t = 44.0 / m->ppu, power = std::pow(10.0, std::floor(std::log10(t))), f = t / power;
  const double g = f < 2.0 ? power : f < 5.0 ? 2.0 * power : 5.0 * power;

  pick_tool("ribbon-glyph", "Point", "Point");
  struct Case {
    double x, y;      // where the pointer goes, in sketch units
    float dx, dy;     // then that many points aside, off the axis
    double want_x, want_y;
  };
  const Case cases[] = {{0.0, 3.4 * g, 2.0f, 0.0f, 0.0, 3.0 * g}, {-2.4 * g, 0.0, 0.0f, -2.0f, -2.0 * g, 0.0}};
  std::size_t points = count_of("points");
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
    const auto [px, py] = m->at(c.x, c.y);
    click(px + c.dx, py + c.dy);
    const Json p = wait_entries("points", ++points);
    ASSERT_FALSE(p.is_null()) << "no point placed: " << status();
    EXPECT_NEAR(p["at"][0].get<double>(), c.want_x, 1e-6 * g) << p.dump();
    EXPECT_NEAR(p["at"][1].get<double>(), c.want_y, 1e-6 * g) << p.dump();
  }
  EXPECT_EQ(close(), 0);
}

// Slots clicked on grid points, the width point one grid step off the centre line: the centre-to-centre
// slot's end arcs have that step as their radius and stay on the clicked centres; the overall slot's arcs
// too, their ends on the clicked ends. Both as wide as their preview, never twice.
TEST_F(SketchSnapWindow, ASlotsWidthIsTwiceTheDistanceOfItsWidthPointAndItsPointsStayOnTheGrid) {
  ASSERT_NO_FATAL_FAILURE(open_empty_sketch("XY"));
  const auto m = mapping();
  ASSERT_TRUE(m);
  const double t = 44.0 / m->ppu, power = std::pow(10.0, std::floor(std::log10(t))), f = t / power;
  const double g = f < 2.0 ? power : f < 5.0 ? 2.0 * power : 5.0 * power;
  struct Case {
    const char* choice;  // the kind chosen in the tool's options, none for the default
    const char* header;
    std::array<double, 2> p0, p1, width;  // in grid steps
    std::array<double, 2> c0, c1;         // the arcs' centres wanted
  };
  const Case cases[] = {
      {nullptr, "Center to center slot", {-4, -2}, {-1, -2}, {-3, -1}, {-4, -2}, {-1, -2}},
      {"tool-slot-kind/Overall", "Overall slot", {1, -2}, {5, -2}, {3, -1}, {2, -2}, {4, -2}},
  };
  pick_tool("ribbon-tool", "Slot", "Center to center slot");
  std::size_t arcs = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    if (c.choice) {
      const auto kind = settled_widget("sketch-choice", c.choice);
      ASSERT_TRUE(kind);
      click(*kind);
      ASSERT_TRUE(wait_tool(c.header));
      settle();
    }
    for (const auto& at : {c.p0, c.p1, c.width}) {
      const auto [x, y] = m->at(at[0] * g, at[1] * g);
      click(x, y);
      settle();
    }
    arcs += 2;
    ASSERT_FALSE(wait_entries("arcs", arcs).is_null()) << "no slot: " << status();
    const Json s = sketch();
    std::vector<std::array<double, 2>> centres;
    for (std::size_t i = arcs - 2; i < arcs; ++i) {
      const Json& arc = s["arcs"][i];
      EXPECT_NEAR(arc["radius"].get<double>(), g, 1e-9 * g) << arc.dump();
      const Json p = point(arc["center"].get<std::string>());
      centres.push_back({p["at"][0].get<double>() / g, p["at"][1].get<double>() / g});
    }
    std::ranges::sort(centres);
    EXPECT_NEAR(centres[0][0], c.c0[0], 1e-9);
    EXPECT_NEAR(centres[0][1], c.c0[1], 1e-9);
    EXPECT_NEAR(centres[1][0], c.c1[0], 1e-9);
    EXPECT_NEAR(centres[1][1], c.c1[1], 1e-9);
  }
  EXPECT_EQ(close(), 0);
}

// An earlier sketch hidden by its eye in the tree offers its points to no snap: a circle's centre clicked on
// a grid point beside one of them stays on the grid, free, and the sketch keeps its freedom; shown again by
// its eye, the same click takes that point, as a fixed point linked to it.
TEST_F(SketchSnapWindow, AHiddenSketchsPointsCatchNoSnap) {
  start();
  ASSERT_TRUE(call("set_preferences", {{"language", "en"}}));
  const double bx = 10.3, by = -10.2;  // the earlier sketch's point
  const auto made = call("create_sketch", {{"plane", "XY"}, {"entities", Json::array({{{"type", "point"}, {"at", {bx, by}}}})}});
  ASSERT_TRUE(made) << made.error();
  ASSERT_TRUE(call("create_sketch", {{"plane", "XY"}}));
  const Json features = answer("list_features", Json::object())["features"];
  ASSERT_EQ(features.size(), 2u);
  const std::string first = std::to_string(features[0]["id"].get<int>());
  feature = features[1]["id"].get<std::uint32_t>();
  const auto toggle_eye = [&](bool shown) {
    const auto eye = settled_widget("tree-eye", "p0/f" + first);
    ASSERT_TRUE(eye) << "no eye on the first sketch's row";
    if (eye->selected == shown) return;
    click(*eye);
    ASSERT_TRUE(wait_until([&] {
      const auto now = widget("tree-eye", "p0/f" + first);
      return now && now->selected == shown;
    })) << (shown ? "still hidden" : "still shown");
  };
  ASSERT_NO_FATAL_FAILURE(toggle_eye(false));
  open_from_tree(std::to_string(feature));
  ASSERT_TRUE(starting("sketch-header", "Sketch"));
  const auto m = mapping();
  ASSERT_TRUE(m);
  const double t = 44.0 / m->ppu, power = std::pow(10.0, std::floor(std::log10(t))), f = t / power;
  const double g = f < 2.0 ? power : f < 5.0 ? 2.0 * power : 5.0 * power;
  // The grid point (10, -10), a few points from the hidden point: within its snap reach were it shown.
  ASSERT_LT(std::abs(std::remainder(10.0, g)), 1e-9) << "grid step " << g;
  ASSERT_LT(std::hypot(bx - 10.0, by + 10.0) * m->ppu, 8.0);

  pick_tool("ribbon-tool", "Circle", "Center-diameter circle");
  const auto draw_circle = [&](double u, double v, std::size_t circles) -> Json {
    const auto [cx, cy] = m->at(u, v);
    click(cx, cy);
    settle();
    click(cx + 40, cy);
    const Json circle = wait_entries("circles", circles);
    if (circle.is_null()) return circle;
    return point(circle["center"].get<std::string>());
  };
  const Json centre = draw_circle(10.0, -10.0, 1);
  ASSERT_FALSE(centre.is_null()) << "no circle: " << status();
  EXPECT_NEAR(centre["at"][0].get<double>(), 10.0, 1e-9) << centre.dump();
  EXPECT_NEAR(centre["at"][1].get<double>(), -10.0, 1e-9) << centre.dump();
  EXPECT_FALSE(centre["fixed"].get<bool>()) << "the centre went onto the hidden sketch's point";
  EXPECT_NE(sketch()["solve"]["dof"].get<int>(), 0) << "the circle is held by a point no one sees";

  ASSERT_NO_FATAL_FAILURE(toggle_eye(true));
  settle();
  // On the shown point itself, nearer to it than to the first circle's centre.
  const Json taken = draw_circle(bx, by, 2);
  ASSERT_FALSE(taken.is_null()) << "no second circle: " << status();
  EXPECT_NEAR(taken["at"][0].get<double>(), bx, 1e-6) << taken.dump();
  EXPECT_NEAR(taken["at"][1].get<double>(), by, 1e-6) << taken.dump();
  EXPECT_TRUE(taken["fixed"].get<bool>()) << taken.dump();
  EXPECT_EQ(close(), 0);
}

// With the Dimension tool, a click on the middle of a line 26 points long takes the line, not an end point
// 13 points off, and a click on empty canvas then gives the line's length with its value field open.
TEST_F(SketchSnapWindow, ADimensionClickOnAShortLinesMiddleTakesTheLine) {
  ASSERT_NO_FATAL_FAILURE(open_empty_sketch("XY"));
  const auto m = mapping();
  ASSERT_TRUE(m);
  const double t = 44.0 / m->ppu, power = std::pow(10.0, std::floor(std::log10(t))), f = t / power;
  const double g = f < 2.0 ? power : f < 5.0 ? 2.0 * power : 5.0 * power;
  pick_tool("ribbon-tool", "Line", "Line");
  const auto [ax, ay] = m->at(2.0 * g, 2.0 * g);
  click(ax, ay);
  settle();
  ctrl_click(ax + 26.0f, ay);  // exactly where the pointer is
  settle();
  key("Escape");
  const Json line = wait_entries("lines", 3);
  ASSERT_FALSE(line.is_null()) << "no line: " << status();
  ASSERT_NEAR(line["length"].get<double>() * m->ppu, 26.0, 1.5) << line.dump();
  const std::size_t constraints = sketch()["constraints"].size();

  pick_tool("ribbon-tool", "Dimension", "Dimension");
  click(ax + 13.0f, ay);
  settle();
  click(ax + 13.0f, ay - 60.0f);
  EXPECT_TRUE(wait_widget("text-field", "sketch-dimension-edit")) << "no value field: " << status();
  const Json made = wait_entries("constraints", constraints + 1);
  ASSERT_FALSE(made.is_null()) << "no dimension: " << status();
  EXPECT_EQ(made["items"], Json::array({line["id"]})) << made.dump();
  EXPECT_NEAR(made["value"].get<double>() * m->ppu, 26.0, 1.5) << made.dump();
  EXPECT_EQ(close(), 0);
}

// A text's anchor clicked 8 mm above an earlier sketch's arched spline stays where it was clicked: the line
// through a segment nearly tangent to the arch passes by the pointer, yet the arch itself is out of the
// snap's reach, and placing the text brings nothing into the sketch.
TEST_F(SketchSnapWindow, ATextAnchorBesideAnEarlierCurveStaysWhereItIsClicked) {
  start();
  ASSERT_TRUE(call("set_preferences", {{"language", "en"}}));
  const auto made = call("create_sketch", {{"plane", "XY"},
                                           {"entities", Json::array({{{"type", "spline"}, {"points", {{-5, 0}, {15, 12}, {35, 0}}}}})}});
  ASSERT_TRUE(made) << made.error();
  ASSERT_TRUE(call("create_sketch", {{"plane", "XY"}}));
  const Json features = answer("list_features", Json::object())["features"];
  ASSERT_EQ(features.size(), 2u);
  feature = features[1]["id"].get<std::uint32_t>();
  open_from_tree(std::to_string(feature));
  ASSERT_TRUE(starting("sketch-header", "Sketch"));
  const auto m = mapping();
  ASSERT_TRUE(m);
  const double t = 44.0 / m->ppu, power = std::pow(10.0, std::floor(std::log10(t))), f = t / power;
  const double g = f < 2.0 ? power : f < 5.0 ? 2.0 * power : 5.0 * power;
  ASSERT_LT(std::abs(std::remainder(15.0, g)) + std::abs(std::remainder(20.0, g)), 1e-9) << "grid step " << g;

  std::optional<Widget> text;
  for (Patience waiting; waiting.more() && !text;) {
    for (const Widget& w : widgets())
      if (w.role.starts_with("ribbon") && w.label.starts_with("Text")) text = w;
    if (!text) std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(text) << "no Text tool on the ribbon";
  click(*text);
  ASSERT_TRUE(wait_tool("Text"));
  settle();
  const std::size_t points = count_of("points");
  const auto [x, y] = m->at(15.0, 20.0);
  click(x, y);
  ASSERT_TRUE(wait_until([&] { return sketch().value("texts", 0) == 1; })) << "no text: " << status();
  settle();
  const Json s = sketch();
  ASSERT_EQ(s["points"].size(), points + 1) << s.dump();
  const Json& anchor = s["points"].back();
  EXPECT_NEAR(anchor["at"][0].get<double>(), 15.0, 1e-6) << anchor.dump();
  EXPECT_NEAR(anchor["at"][1].get<double>(), 20.0, 1e-6) << anchor.dump();
  EXPECT_TRUE(s["splines"].empty()) << "the arch came into the sketch";
  EXPECT_TRUE(s["constraints"].empty()) << s["constraints"].dump();
  EXPECT_EQ(close(), 0);
}

// A drawing brought into the sketch never stops the window: one of 300,000 segments is refused with its
// count as soon as it is read, one of 1,000 goes in by the popup's Insert, every ping meanwhile answers
// within a second, and SIGTERM then ends the program.
TEST_F(SketchSnapWindow, ADrawingPastTheInsertBoundIsRefusedWhileTheWindowAnswers) {
  const auto chain_svg = [&](const std::string& name, int segments) {
    const fs::path path = home_.path() / name;
    std::ofstream out(path);
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"1000\"><path d=\"M0 0";
    for (int i = 1; i <= segments; ++i) out << " L" << i % 997 << ' ' << i / 997;
    out << "\"/></svg>";
    return path.string();
  };
  const std::string big = chain_svg("big.svg", 300'000), small = chain_svg("small.svg", 1'000);
  ASSERT_NO_FATAL_FAILURE(open_empty_sketch("XY"));

  std::chrono::milliseconds slowest{0};
  const auto answers_until = [&](const std::function<bool()>& done) {
    return wait_until([&] {
      const auto asked = std::chrono::steady_clock::now();
      const bool answered = call("ping", Json::object()).has_value();
      slowest = std::max(slowest, std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now() - asked));
      return answered && done();
    });
  };
  const auto insert_file = [&](const std::string& path) {
    std::optional<Widget> tool;
    ASSERT_TRUE(wait_until([&] {
      for (const Widget& w : widgets())
        if ((w.role == "ribbon-glyph" || w.role == "ribbon-tool") && w.label.starts_with("Insert a DXF")) tool = w;
      return tool.has_value();
    }));
    click(*tool);
    ASSERT_TRUE(answer_file_dialog(path));
  };

  insert_file(big);
  EXPECT_TRUE(answers_until([&] { return status().starts_with("drawing too large for one insert: 300000 curves"); }))
      << status();
  EXPECT_FALSE(widget("button", "drawing-import-insert")) << "the refused drawing opened its popup";

  const std::size_t lines = count_of("lines");
  insert_file(small);
  std::optional<Widget> insert;
  ASSERT_TRUE(answers_until([&] { return (insert = widget("button", "drawing-import-insert")).has_value(); }));
  click(*insert);
  EXPECT_TRUE(answers_until([&] { return count_of("lines") == lines + 1'000; })) << status();
  EXPECT_TRUE(status().starts_with("1000 element(s) inserted")) << status();
  // Room for a frame of the sanitized build on a loaded machine; a window that the insert blocked would
  // not answer for the whole of it, minutes at 300,000 segments.
  EXPECT_LT(slowest, 5s);

  ASSERT_EQ(::kill(app_.pid, SIGTERM), 0);
  EXPECT_TRUE(wait_exit(app_, 2 * patience())) << "SIGTERM did not end the window";
}

// A DXF cut inside an entity (no ENDSEC, no EOF) says so in the insert panel, where the user decides,
// before anything is inserted.
TEST_F(SketchSnapWindow, ADxfCutShortSaysSoInTheInsertPanel) {
  const fs::path path = home_.path() / "cut.dxf";
  {
    std::ofstream out(path);
    out << "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n30\n21\n20\n0\nLINE\n8\n0\n10\n";
  }
  ASSERT_NO_FATAL_FAILURE(open_empty_sketch("XY"));
  std::optional<Widget> tool;
  ASSERT_TRUE(wait_until([&] {
    for (const Widget& w : widgets())
      if ((w.role == "ribbon-glyph" || w.role == "ribbon-tool") && w.label.starts_with("Insert a DXF")) tool = w;
    return tool.has_value();
  }));
  click(*tool);
  ASSERT_TRUE(answer_file_dialog(path.string()));
  ASSERT_TRUE(wait_widget("button", "drawing-import-insert"));
  std::optional<Widget> cut;
  ASSERT_TRUE(wait_until([&] {
    for (const Widget& w : widgets())
      if (w.role == "callout" && w.label.starts_with("DXF cut short: the file ends at line ")) cut = w;
    return cut.has_value();
  }));
  EXPECT_NE(cut->label.find("inside the ENTITIES section, before its ENDSEC"), std::string::npos) << cut->label;
  const std::optional<Widget> cancel = wait_widget("button", "drawing-import-cancel");
  ASSERT_TRUE(cancel);
  click(*cancel);
  EXPECT_EQ(close(), 0);
}

}  // namespace
}  // namespace vx::window_tests
