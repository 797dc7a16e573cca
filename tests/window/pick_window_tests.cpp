// What a new user does first, from an empty document and by clicks and keys only: a sketch on the XY
// plane of the tree, a rectangle drawn by two clicks, Finish, then Extrude with nothing selected. The
// dialog waits for its sketch: a click inside the profile in the view, or on the sketch's row in the
// tree, gives it, the depth is typed, OK, and the body is the rectangle's area times the depth. A revolve
// takes a sketch line clicked in the view as its axis; a double click on a sketch's curve opens it; an
// extrusion goes up to a plane clicked in the tree, and a draft takes its neutral plane from the tree; a
// hole takes sketch points clicked in the view; a base plane clicked in the tree moves the selected sketch
// onto it. Each scenario runs in French and in English, related checks sharing one start of the program. A sketch snaps to the grid it draws,
// with no finer grid of the model view showing under it.
#include <cctype>
#include <cmath>

#include "window_fixture.hpp"

namespace vx::window_tests {
namespace {

// The texts the scenarios click, in one interface language.
struct Texts {
  const char* language;
  std::string sketch, rectangle, extrude, revolve, plane, offset_plane, up_to, draft, hole;
};
const Texts kFrench{"fr", "Esquisse", "Rectangle", "Extrusion", "Revolution", "Plan", "Plan de decalage", "Jusqu'a",
                    "Depouille", "Percage"};
const Texts kEnglish{"en", "Sketch", "Rectangle", "Extrude", "Revolve", "Plane", "Offset Plane", "To", "Draft", "Hole"};

class PickWindowTest : public WindowTest {
 protected:
  // A tall screen: the dialog's rows stand in the feature window without scrolling.
  static void SetUpTestSuite() { start_server("1280x1100x24"); }
  void start_in(const Texts& t) {
    texts_ = t;
    write_language(t.language);
    WindowTest::start();
    ASSERT_TRUE(xdotool(server_->display, {"windowsize", "--sync", std::to_string(*window_), "1280", "1100"}));
    for (Patience waiting; waiting.more();) {
      if (const auto view = widget("panel", "vextrel-view"); view && view->y1 > 900.0f) return;
      std::this_thread::sleep_for(50ms);
    }
    FAIL() << "the window did not grow to 1100";
  }

  std::optional<Widget> tool(const std::string& label) { return settled_widget("ribbon-tool", label); }
  void double_click(const Widget& w) { double_click(w.cx(), w.cy()); }
  void double_click(float x, float y) {
    point_at(int(x), int(y));
    mouse_buttons({"click", "--repeat", "2", "--delay", "80", "1"}, 4);
  }
  void type(const std::string& text) { ASSERT_TRUE(xdotool(server_->display, {"type", "--delay", "30", text})); }

  bool sketch_open() {
    for (const Widget& w : widgets())
      if (w.role == "sketch-view") return true;
    return false;
  }
  Json feature(std::uint64_t id) {
    const auto got = call("get_feature", {{"id", id}});
    return got ? (*got)["feature"]["kind"] : Json();
  }
  // Waits until the feature's record reads as wanted.
  Json wait_field(std::uint64_t id, const std::string& kind, const std::string& key, const Json& value) {
    Json seen;
    for (Patience waiting; waiting.more();) {
      seen = feature(id)[kind];
      if (seen.is_object() && seen[key] == value) break;
      std::this_thread::sleep_for(50ms);
    }
    return seen;
  }
  double wait_volume(double want) {
    double seen = -1.0;
    for (Patience waiting; waiting.more();) {
      if (const auto mass = call("mass_properties", Json::object()); mass && (*mass)["volume_mm3"].is_number())
        seen = (*mass)["volume_mm3"].get<double>();
      if (std::abs(seen - want) <= 1e-3 * std::max(1.0, want)) break;  // a curved solid is measured on its mesh
      std::this_thread::sleep_for(50ms);
    }
    return seen;
  }

  // The XY plane chosen in the tree (its origin opened first), Sketch on the ribbon, a rectangle by two
  // clicks on the grid, Finish.
  void sketch_rectangle(std::pair<double, double> a, std::pair<double, double> b) {
    const auto m = open_xy_sketch();
    ASSERT_TRUE(m) << "the sketch did not open";
    draw_rectangle(*m, a, b);
  }
  // The XY plane chosen in the tree, Sketch on the ribbon: the sketch view's mapping once it opened.
  std::optional<Mapping> open_xy_sketch() {
    const auto xy = base_plane_row(0);
    EXPECT_TRUE(xy) << "no XY plane in the tree";
    if (!xy) return std::nullopt;
    click(*xy);
    const auto sketch = tool(texts_.sketch);
    EXPECT_TRUE(sketch);
    if (!sketch) return std::nullopt;
    click(*sketch);
    return mapping();
  }
  void draw_rectangle(const Mapping& mapped, std::pair<double, double> a, std::pair<double, double> b) {
    const Mapping* m = &mapped;
    const auto rectangle = tool(texts_.rectangle);
    ASSERT_TRUE(rectangle);
    click(*rectangle);
    bool active = false;
    std::string headers;
    for (Patience waiting; waiting.more() && !active;) {
      headers.clear();
      for (const Widget& w : widgets())
        if (w.role == "sketch-header") {
          headers += w.label + " | ";
          std::string lower = w.label;
          for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
          active = active || lower.find("rectangle") != std::string::npos;
        }
      if (!active) std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(active) << "the rectangle tool is not active: " << headers;
    const auto p = m->at(a.first, a.second), q = m->at(b.first, b.second);
    click(p.first, p.second);
    wait_idle();
    click(q.first, q.second);
    int lines = 0;
    for (Patience waiting; waiting.more() && lines < 4;) {
      lines = 0;
      for (const Widget& w : widgets()) lines += w.role == "sketch-line";
      if (lines < 4) std::this_thread::sleep_for(50ms);
    }
    ASSERT_GE(lines, 4) << "no rectangle: mapping " << m->ox << " " << m->oy << " " << m->ppu << ", clicks " << p.first
                        << "," << p.second << " " << q.first << "," << q.second;
    key("Escape");
    const auto finish = wait_widget("button", "sketch-finish");
    ASSERT_TRUE(finish);
    click(*finish);
    wait_until([&] { return !(sketch_open()); });
    ASSERT_FALSE(sketch_open());
  }

  // A point of the rectangle's inside, in the part view, that no window covers.
  std::optional<std::array<float, 2>> inside(std::pair<double, double> a, std::pair<double, double> b) {
    const auto view = settled_widget("view", "part-view");
    if (!view) return std::nullopt;
    const auto window = widget("window", "feature-properties");
    for (double s = 0.5; s > 0.05; s -= 0.1)
      for (const double u : {s, 1.0 - s})
        for (const double v : {0.5, 0.3, 0.7}) {
          const auto p = project_in(*view, {float(a.first + u * (b.first - a.first)),
                                            float(a.second + v * (b.second - a.second)), 0.0f});
          const bool covered = window && p[0] >= window->x0 - 8 && p[0] <= window->x1 + 8 &&
                               p[1] >= window->y0 - 8 && p[1] <= window->y1 + 8;
          if (!covered && p[0] > view->x0 + 10 && p[0] < view->x1 - 10 && p[1] > view->y0 + 10 && p[1] < view->y1 - 10)
            return p;
        }
    return std::nullopt;
  }

  // Where the model point shows in the part view, when no window covers it and it stands clear of the
  // view's edges.
  std::optional<std::array<float, 2>> in_sight(std::array<float, 3> point) {
    const auto view = settled_widget("view", "part-view");
    if (!view) return std::nullopt;
    const auto window = widget("window", "feature-properties");
    const auto p = project_in(*view, point);
    const bool covered = window && p[0] >= window->x0 - 8 && p[0] <= window->x1 + 8 && p[1] >= window->y0 - 8 &&
                         p[1] <= window->y1 + 8;
    if (covered || p[0] < view->x0 + 10 || p[0] > view->x1 - 10 || p[1] < view->y0 + 10 || p[1] > view->y1 - 10)
      return std::nullopt;
    return p;
  }
  // The first of the model points in sight.
  std::optional<std::array<float, 2>> first_in_sight(std::initializer_list<std::array<float, 3>> points) {
    for (const auto& point : points)
      if (const auto p = in_sight(point)) return p;
    return std::nullopt;
  }
  // Waits until the feature's record, as text, holds the word; the record last seen.
  Json wait_word(std::uint64_t id, const std::string& kind, const std::string& key, const std::string& word) {
    Json seen;
    for (Patience waiting; waiting.more();) {
      seen = feature(id)[kind][key];
      if (seen.dump().find(word) != std::string::npos) break;
      std::this_thread::sleep_for(50ms);
    }
    return seen;
  }

  // Extrude with nothing selected: the dialog of a new extrusion without its sketch.
  void extrude_unset(std::uint64_t id = 2) {
    const auto extrude = tool(texts_.extrude);
    ASSERT_TRUE(extrude);
    click(*extrude);
    ASSERT_TRUE(settled_widget("window", "feature-properties"));
    const Json e = feature(id)["Extrude"];
    ASSERT_TRUE(e.is_object()) << feature(id).dump();
    ASSERT_EQ(e["sketch"], 0) << "the extrusion already has its sketch";
  }
  // The depth typed, OK, and the body's volume.
  void depth_and_ok(const std::string& depth, std::uint64_t id = 2) {
    const auto field = settled_widget("number-field", "depth");
    ASSERT_TRUE(field);
    ASSERT_TRUE(click_to_type(*field));
    key("ctrl+a");
    type(depth);
    key("Return");
    EXPECT_EQ(wait_field(id, "Extrude", "depth", std::stod(depth))["depth"], std::stod(depth));
    const auto ok = settled_widget("button", "feature-ok");
    ASSERT_TRUE(ok);
    click(*ok);
    wait_until([&] { return !(widget("window", "feature-properties")); });
    EXPECT_FALSE(widget("window", "feature-properties"));
  }

  void extrusion_by_a_click_in_the_profile(const Texts& t);
  void up_to_a_plane_then_a_draft_from_the_tree(const Texts& t);
  void double_click_then_revolve_about_its_side(const Texts& t);
  void hole_through_two_sketch_points(const Texts& t);
  void hole_beside_a_sketch_point(bool then_a_later_one);

  // A 40 x 30 x 10 plate left of the origin, with a sketch of `points` 10 above XY, on its top, seen from a
  // camera of its own: the plate left of the view's middle, clear of the feature window.
  void plate_with_points_on_top(const char* points) {
    ASSERT_TRUE(call("create_sketch", {{"plane", "XY"},
                                       {"entities", Json::parse(R"([{"type": "rectangle", "corner": [-40, -30],
                                                                     "width": 40, "height": 30}])")}}));
    ASSERT_TRUE(call("extrude", {{"sketch", 1}, {"distance", 10}}));
    ASSERT_TRUE(call("create_sketch", {{"plane", "XY"}, {"offset", 10}, {"entities", Json::parse(points)}}));
    const double plate = 40.0 * 30.0 * 10.0;
    ASSERT_NEAR(wait_volume(plate), plate, 1e-6);
    wait_idle();
    ASSERT_TRUE(call("set_view", {{"fit", false},
                                  {"camera", {{"yaw", -45.0}, {"pitch", 35.0}, {"distance", 120.0},
                                              {"target", Json::array({0.0, -10.0, 5.0})}}}}));
    wait_idle();
  }

  // Hole from the ribbon with nothing selected, so that its window opens without points.
  void hole_without_points(const Texts& t) {
    key("Escape");
    EXPECT_TRUE(wait_until([&] {
      const auto state = call("get_ui_state", Json::object());
      return state && (*state)["selected_feature"].is_null();
    }));
    const auto hole = tool(t.hole);
    ASSERT_TRUE(hole);
    click(*hole);
    ASSERT_TRUE(settled_widget("window", "feature-properties"));
    ASSERT_TRUE(feature(4)["Hole"]["points"].empty()) << feature(4).dump();
  }
  Texts texts_ = kFrench;
};

constexpr std::pair<double, double> kA{-30, -20}, kB{-10, -10};

// The first extrusion takes its sketch from a click inside the profile, the second from the sketch's row
// clicked in the tree, which neither drops the new extrusion nor opens the sketch.
void PickWindowTest::extrusion_by_a_click_in_the_profile(const Texts& t) {
  start_in(t);
  sketch_rectangle(kA, kB);
  if (HasFatalFailure()) return;
  wait_idle();
  const auto camera_now = [&] { return call("get_ui_state", Json::object()).value_or(Json::object())["camera"]; };
  const Json camera = camera_now();
  extrude_unset();
  if (HasFatalFailure()) return;
  // The window stands beside the profile it waits for, which stays where it was: no corner of it in the
  // view lies under the window.
  wait_idle();
  EXPECT_EQ(camera_now(), camera) << "the view moved when the window opened";
  const auto view = settled_widget("view", "part-view");
  const auto window = settled_widget("window", "feature-properties");
  ASSERT_TRUE(view && window);
  for (const auto& corner : {std::array<float, 3>{float(kA.first), float(kA.second), 0.0f},
                             std::array<float, 3>{float(kB.first), float(kA.second), 0.0f},
                             std::array<float, 3>{float(kA.first), float(kB.second), 0.0f},
                             std::array<float, 3>{float(kB.first), float(kB.second), 0.0f}}) {
    const auto p = project_in(*view, corner);
    const bool in_view = p[0] > view->x0 && p[0] < view->x1 && p[1] > view->y0 && p[1] < view->y1;
    EXPECT_FALSE(in_view && p[0] >= window->x0 - 8 && p[0] <= window->x1 + 8 && p[1] >= window->y0 - 8 &&
                 p[1] <= window->y1 + 8)
        << "the window hides the profile's corner " << corner[0] << ", " << corner[1];
  }
  const auto at = inside(kA, kB);
  ASSERT_TRUE(at) << "the profile is out of sight";
  click((*at)[0], (*at)[1]);
  EXPECT_EQ(wait_field(2, "Extrude", "sketch", 1)["sketch"], 1) << "the click inside the profile gave no sketch";
  EXPECT_TRUE(widget("window", "feature-properties")) << "the dialog stays open";
  depth_and_ok("25");
  const double first = 20.0 * 10.0 * 25.0;
  EXPECT_NEAR(wait_volume(first), first, 1e-3);

  // The sketch editor frames an empty sketch on the model's size (25 here) about the origin: the
  // rectangle stays clear of the view cube.
  sketch_rectangle({-8, -5}, {12, 5});
  if (HasFatalFailure()) return;
  extrude_unset(4);
  if (HasFatalFailure()) return;
  const auto row = settled_widget("tree-row", "p0/f3");
  ASSERT_TRUE(row);
  click(*row);
  EXPECT_EQ(wait_field(4, "Extrude", "sketch", 3)["sketch"], 3);
  EXPECT_TRUE(widget("window", "feature-properties")) << "the extrusion's dialog stays open";
  EXPECT_FALSE(widget("sketch-view", "")) << "no sketch window";
  depth_and_ok("15", 4);
  const double both = first + 20.0 * 10.0 * 15.0;
  EXPECT_NEAR(wait_volume(both), both, 1e-3);
  EXPECT_TRUE(feature(4)["Extrude"].is_object()) << "the extrusion was dropped: "
                                                  << call("list_features", Json::object()).value_or(Json()).dump();
  EXPECT_EQ(close(), 0);
}

TEST_F(PickWindowTest, AWaitingExtrusionTakesTheProfileClickedInTheViewOrTheSketchClickedInTheTree) {
  extrusion_by_a_click_in_the_profile(kFrench);
}
TEST_F(PickWindowTest, AWaitingExtrusionTakesTheProfileClickedInTheViewOrTheSketchClickedInTheTreeInEnglish) {
  extrusion_by_a_click_in_the_profile(kEnglish);
}

// With the extrusion waiting for its sketch, the sketch lights just inside its profile, where a click takes
// it, and not just outside its outline, where a click takes nothing.
TEST_F(PickWindowTest, AWaitingExtrusionLightsTheSketchOnlyWhereAClickTakesIt) {
  start_in(kEnglish);
  sketch_rectangle(kA, kB);
  if (HasFatalFailure()) return;
  wait_idle();
  extrude_unset();
  if (HasFatalFailure()) return;
  wait_idle();
  const auto view = settled_widget("view", "part-view");
  ASSERT_TRUE(view);
  // A side's middle in sight, and the screen normal to that side, pointing out of the profile.
  const auto window = settled_widget("window", "feature-properties");
  ASSERT_TRUE(window);
  const auto centre = project_in(*view, {float(kA.first + kB.first) / 2, float(kA.second + kB.second) / 2, 0.0f});
  const auto in_sight = [&](std::array<float, 2> p) {
    return p[0] > view->x0 + 20 && p[0] < view->x1 - 20 && p[1] > view->y0 + 20 && p[1] < view->y1 - 20 &&
           !(p[0] >= window->x0 - 20 && p[0] <= window->x1 + 20 && p[1] >= window->y0 - 20 && p[1] <= window->y1 + 20);
  };
  const std::array<std::array<float, 3>, 4> corners{{{float(kA.first), float(kA.second), 0.0f},
                                                     {float(kB.first), float(kA.second), 0.0f},
                                                     {float(kB.first), float(kB.second), 0.0f},
                                                     {float(kA.first), float(kB.second), 0.0f}}};
  std::optional<std::array<float, 2>> mid;
  std::array<float, 2> n{};
  for (std::size_t k = 0; k < 4 && !mid; ++k) {
    const auto a = project_in(*view, corners[k]), b = project_in(*view, corners[(k + 1) % 4]);
    const std::array<float, 2> m{(a[0] + b[0]) / 2, (a[1] + b[1]) / 2};
    std::array<float, 2> d{a[1] - b[1], b[0] - a[0]};
    const float length = std::hypot(d[0], d[1]);
    if (length < 40.0f) continue;
    d = {d[0] / length, d[1] / length};
    if (d[0] * (m[0] - centre[0]) + d[1] * (m[1] - centre[1]) < 0) d = {-d[0], -d[1]};
    if (in_sight({m[0] + 10 * d[0], m[1] + 10 * d[1]}) && in_sight({m[0] - 10 * d[0], m[1] - 10 * d[1]})) {
      mid = m;
      n = d;
    }
  }
  ASSERT_TRUE(mid) << "no side of the profile in sight";
  const auto hover_kind = [&] {
    const Json h = call("get_ui_state", Json::object()).value_or(Json::object())["hover_target"];
    return h.is_object() ? h.value("kind", "") : std::string();
  };
  point_at(int(std::lround((*mid)[0] - 6.5f * n[0])), int(std::lround((*mid)[1] - 6.5f * n[1])));
  ASSERT_TRUE(wait_until([&] { return hover_kind() == "sketch"; })) << "the sketch does not light inside its profile";
  const int ox = int(std::lround((*mid)[0] + 6.5f * n[0])), oy = int(std::lround((*mid)[1] + 6.5f * n[1]));
  point_at(ox, oy);
  EXPECT_TRUE(wait_until([&] { return hover_kind() != "sketch"; })) << "the sketch lights beyond its outline";
  click(ox, oy);
  wait_idle();
  EXPECT_EQ(feature(2)["Extrude"]["sketch"], 0) << "a click beyond the outline took the sketch";
  EXPECT_EQ(close(), 0);
}

// A 20 x 20 square whose bottom side lies on the sketch's X axis: a double click on its outline opens its
// editor, Finish closes it; then revolved, about the sketch's Y axis at first, then about its bottom side
// clicked in the view: a cylinder of radius 20 and length 20. (A revolve's axis is the sketch's X or Y axis,
// its centre line or a construction axis: a side on no axis has no place in the record.)
void PickWindowTest::double_click_then_revolve_about_its_side(const Texts& t) {
  start_in(t);
  sketch_rectangle({10, 0}, {30, 20});
  if (HasFatalFailure()) return;
  const auto outline = first_in_sight({{20, 20, 0}, {30, 10, 0}, {10, 10, 0}, {14, 20, 0}, {26, 20, 0}});
  ASSERT_TRUE(outline) << "the square's outline is out of sight";
  bool opened = false;
  for (Patience waiting; waiting.more() && !opened;) {
    double_click((*outline)[0], (*outline)[1]);
    // Two presses drawn too far apart on a loaded machine count as two clicks: tried again.
    opened = wait_until([&] { return sketch_open(); }, 15s);
  }
  ASSERT_TRUE(opened) << "the sketch editor did not open";
  EXPECT_EQ(call("get_ui_state", Json::object()).value_or(Json::object())["selected_feature"]["id"], 1);
  const auto finish = wait_widget("button", "sketch-finish");
  ASSERT_TRUE(finish);
  click(*finish);
  ASSERT_TRUE(wait_until([&] { return !sketch_open(); }));

  const auto row = settled_widget("tree-row", "p0/f1");
  ASSERT_TRUE(row);
  click(*row);
  const auto revolve = tool(t.revolve);
  ASSERT_TRUE(revolve);
  click(*revolve);
  ASSERT_TRUE(settled_widget("window", "feature-properties"));
  ASSERT_TRUE(feature(2)["Revolve"].is_object()) << feature(2).dump();
  const double annulus = M_PI * (30.0 * 30.0 - 10.0 * 10.0) * 20.0, cylinder = M_PI * 20.0 * 20.0 * 20.0;
  EXPECT_NEAR(wait_volume(annulus), annulus, annulus * 1e-3);  // the meshed solid: within 0.1 %
  // Just below the side, outside the square: the line is under the pointer, the profile is not.
  const auto side = first_in_sight({{20, -0.3f, 0}, {14, -0.3f, 0}, {26, -0.3f, 0}, {12, -0.3f, 0}, {28, -0.3f, 0}});
  ASSERT_TRUE(side) << "the side is out of sight";
  click((*side)[0], (*side)[1]);
  EXPECT_NEAR(wait_volume(cylinder), cylinder, cylinder * 1e-3) << feature(2).dump();
  EXPECT_NE(feature(2)["Revolve"]["axis"].dump().find("SketchX"), std::string::npos) << feature(2).dump();
  EXPECT_TRUE(widget("window", "feature-properties")) << "the revolve's dialog stays open";
  EXPECT_EQ(close(), 0);
}

TEST_F(PickWindowTest, ADoubleClickOpensTheSketchThenARevolveTakesItsSideClickedAsItsAxis) {
  double_click_then_revolve_about_its_side(kFrench);
}
TEST_F(PickWindowTest, ADoubleClickOpensTheSketchThenARevolveTakesItsSideClickedAsItsAxisInEnglish) {
  double_click_then_revolve_about_its_side(kEnglish);
}

// A plane 10 above XY made from the tree, a rectangle on XY, its extrusion turned to "up to" in its dialog:
// the plane's row clicked in the tree is the limit, and the body reaches it. Then a side face of that body
// picked, Draft: the YZ plane clicked in the tree becomes its neutral plane, the dialog staying open.
void PickWindowTest::up_to_a_plane_then_a_draft_from_the_tree(const Texts& t) {
  start_in(t);
  const auto xy = base_plane_row(0);
  ASSERT_TRUE(xy);
  click(*xy);
  const auto planes = settled_widget("ribbon-tool", t.plane);
  ASSERT_TRUE(planes);
  click(*planes);
  const auto offset = settled_widget("menu_item", t.offset_plane);
  ASSERT_TRUE(offset);
  click(*offset);
  ASSERT_TRUE(settled_widget("window", "feature-properties"));
  ASSERT_TRUE(feature(1)["Construction"]["OffsetPlane"].is_object()) << feature(1).dump();
  const auto ok = settled_widget("button", "feature-ok");
  ASSERT_TRUE(ok);
  click(*ok);
  wait_until([&] { return !(widget("window", "feature-properties")); });
  const double distance = feature(1)["Construction"]["OffsetPlane"]["distance"].get<double>();
  sketch_rectangle(kA, kB);
  if (HasFatalFailure()) return;
  const auto row = settled_widget("tree-row", "p0/f2");
  ASSERT_TRUE(row);
  click(*row);
  const auto extrude = tool(t.extrude);
  ASSERT_TRUE(extrude);
  click(*extrude);
  ASSERT_TRUE(settled_widget("window", "feature-properties"));
  ASSERT_EQ(feature(3)["Extrude"]["sketch"], 2) << feature(3).dump();
  const auto to = settled_widget("segment", t.up_to);
  ASSERT_TRUE(to);
  click(*to);
  Json limit = wait_word(3, "Extrude", "limit", "To");
  ASSERT_NE(limit.dump().find("To"), std::string::npos) << limit.dump();
  // The construction section of the tree opened, then the plane's row.
  const auto section = settled_widget("tree-row", "p0/body/construction");
  ASSERT_TRUE(section);
  click(*section);
  const auto plane_row = settled_widget("tree-row", "p0/f1");
  ASSERT_TRUE(plane_row);
  click(*plane_row);
  limit = wait_word(3, "Extrude", "limit", "Datum");
  EXPECT_NE(limit.dump().find("Datum"), std::string::npos) << limit.dump();
  EXPECT_TRUE(widget("window", "feature-properties")) << "the extrusion's dialog stays open";
  const double box = 20.0 * 10.0 * distance;
  EXPECT_NEAR(wait_volume(box), box, 1e-3) << limit.dump();
  const auto done = settled_widget("button", "feature-ok");
  ASSERT_TRUE(done);
  click(*done);
  ASSERT_TRUE(wait_until([&] { return !widget("window", "feature-properties"); }));

  // The side at y = -20, which faces the eye.
  const auto face = first_in_sight({{-20, -20, float(distance / 2)}, {-25, -20, float(distance / 2)},
                                    {-15, -20, float(distance / 2)}});
  ASSERT_TRUE(face) << "the side face is out of sight";
  click((*face)[0], (*face)[1]);
  Json picks;
  for (Patience waiting; waiting.more();) {
    picks = (*call("get_ui_state", Json::object()))["selection"];
    if (picks.is_object() && picks.contains("faces") && !picks["faces"].empty()) break;
    std::this_thread::sleep_for(50ms);
  }
  const auto draft = tool(t.draft);
  ASSERT_TRUE(draft);
  click(*draft);
  ASSERT_TRUE(settled_widget("window", "feature-properties"));
  ASSERT_TRUE(feature(4)["Draft"].is_object()) << feature(4).dump() << picks.dump();
  const auto yz = widget_ending("tree-row", "/datums/origin/2");
  ASSERT_TRUE(yz);
  click(*settled_widget("tree-row", yz->label));
  const Json plane = wait_word(4, "Draft", "plane", "YZ");
  EXPECT_NE(plane.dump().find("YZ"), std::string::npos) << feature(4).dump();
  EXPECT_TRUE(widget("window", "feature-properties")) << "the draft's dialog stays open";
  EXPECT_EQ(close(), 0);
}

TEST_F(PickWindowTest, AnExtrusionGoesUpToAPlaneAndADraftTakesItsNeutralPlaneFromTheTree) {
  up_to_a_plane_then_a_draft_from_the_tree(kFrench);
}
TEST_F(PickWindowTest, AnExtrusionGoesUpToAPlaneAndADraftTakesItsNeutralPlaneFromTheTreeInEnglish) {
  up_to_a_plane_then_a_draft_from_the_tree(kEnglish);
}

// A 40 x 30 x 10 plate left of the origin, where the feature window stays clear of it, with a sketch of two
// points 10 above XY, on its top: Hole with nothing selected, then the two points clicked in the view: both
// are the hole's points, and the plate loses two bores.
void PickWindowTest::hole_through_two_sketch_points(const Texts& t) {
  start_in(t);
  ASSERT_NO_FATAL_FAILURE(plate_with_points_on_top(R"([{"type": "point", "at": [-8, -6]},
                                                      {"type": "point", "at": [-18, -4]}])"));
  const double plate = 40.0 * 30.0 * 10.0;
  ASSERT_NO_FATAL_FAILURE(hole_without_points(t));
  ASSERT_TRUE(feature(4)["Hole"].is_object()) << feature(4).dump();
  std::size_t count = 0;
  for (const std::array<float, 3> point : {std::array<float, 3>{-8, -6, 10}, std::array<float, 3>{-18, -4, 10}}) {
    const auto at = in_sight(point);
    ASSERT_TRUE(at) << "the point " << point[0] << ", " << point[1] << " is out of sight";
    click((*at)[0], (*at)[1]);
    ++count;
    Json points;
    for (Patience waiting; waiting.more() && (points = feature(4)["Hole"]["points"]).size() < count;)
      std::this_thread::sleep_for(50ms);
    ASSERT_EQ(points.size(), count) << feature(4).dump();
    EXPECT_NE(points.back().dump().find("SketchPoint"), std::string::npos) << points.dump();
  }
  EXPECT_TRUE(widget("window", "feature-properties")) << "the hole's dialog stays open";
  double volume = plate;
  for (Patience waiting; waiting.more() && volume > plate - 1.0;) {
    if (const auto mass = call("mass_properties", Json::object()); mass && (*mass)["volume_mm3"].is_number())
      volume = (*mass)["volume_mm3"].get<double>();
    if (volume > plate - 1.0) std::this_thread::sleep_for(50ms);
  }
  EXPECT_LT(volume, plate - 1.0) << feature(4).dump();
  EXPECT_EQ(close(), 0);
}

TEST_F(PickWindowTest, AHoleTakesTwoSketchPointsClickedInTheView) { hole_through_two_sketch_points(kFrench); }
TEST_F(PickWindowTest, AHoleTakesTwoSketchPointsClickedInTheViewInEnglish) { hole_through_two_sketch_points(kEnglish); }

// A click a few points beside a sketch point drills at the point itself, not on the face where the pointer
// was; then, with `then_a_later_one`, the hole opened again from its chip refuses with a word a point of a
// sketch made after it, and keeps the point it had, until the history is rolled back to the hole.
void PickWindowTest::hole_beside_a_sketch_point(bool then_a_later_one) {
  start_in(kEnglish);
  ASSERT_NO_FATAL_FAILURE(plate_with_points_on_top(R"([{"type": "point", "at": [-8, -6]}])"));
  const double plate = 40.0 * 30.0 * 10.0;
  ASSERT_NO_FATAL_FAILURE(hole_without_points(kEnglish));
  const auto near_point = in_sight({-8, -6, 10});
  ASSERT_TRUE(near_point) << "the sketch point is out of sight";
  click((*near_point)[0] + 3.0f, (*near_point)[1] - 2.0f);
  Json points;
  for (Patience waiting; waiting.more() && (points = feature(4)["Hole"]["points"]).empty();)
    std::this_thread::sleep_for(50ms);
  ASSERT_EQ(points.size(), 1u) << feature(4).dump();
  EXPECT_NE(points[0].dump().find("SketchPoint"), std::string::npos) << points.dump();
  EXPECT_EQ(points[0].dump().find("FacePoint"), std::string::npos) << points.dump();
  EXPECT_EQ((*call("list_features", Json::object()))["features"].size(), 4u) << "a point was placed on the face";
  const auto ok = settled_widget("button", "feature-ok");
  ASSERT_TRUE(ok);
  click(*ok);
  ASSERT_TRUE(wait_until([&] { return !widget("window", "feature-properties"); }));
  double drilled = plate;
  for (Patience waiting; waiting.more() && drilled > plate - 1.0;) {
    if (const auto mass = call("mass_properties", Json::object()); mass && (*mass)["volume_mm3"].is_number())
      drilled = (*mass)["volume_mm3"].get<double>();
    if (drilled > plate - 1.0) std::this_thread::sleep_for(50ms);
  }
  EXPECT_LT(drilled, plate - 1.0) << feature(4).dump();
  if (!then_a_later_one) {
    EXPECT_EQ(close(), 0);
    return;
  }

  // A sketch made after the hole, its point on the top face; the hole opened again by a click on its chip,
  // which leaves the history whole, so that the later sketch stays in sight.
  ASSERT_TRUE(call("create_sketch", {{"plane", "XY"},
                                     {"offset", 10},
                                     {"entities", Json::parse(R"([{"type": "point", "at": [-25, -15]}])")}}));
  wait_idle();
  const std::string name = (*call("get_feature", {{"id", 4}}))["feature"]["name"].get<std::string>();
  auto chip = settled_widget("timeline-chip", name);
  ASSERT_TRUE(chip) << name;
  const auto hole_dialog = [&] {
    const auto state = call("get_ui_state", Json::object());
    return state && (*state)["dialog"].is_object() && (*state)["dialog"]["id"] == 4;
  };
  click(*chip);
  ASSERT_TRUE(wait_until(hole_dialog));
  ASSERT_TRUE(settled_widget("window", "feature-properties"));
  const auto later = in_sight({-25, -15, 10});
  ASSERT_TRUE(later) << "the later sketch's point is out of sight";
  click((*later)[0] + 2.0f, (*later)[1] + 2.0f);
  EXPECT_TRUE(wait_widget("status", "This point comes after the hole in the history: it cannot place it")) << [&] {
    std::string said;
    for (const Widget& w : widgets())
      if (w.role == "status") said += w.label + " | ";
    return said + call("get_ui_state", Json::object()).value_or(Json()).dump();
  }();
  wait_idle();
  EXPECT_EQ(feature(4)["Hole"]["points"], points) << feature(4).dump();
  EXPECT_EQ((*call("list_features", Json::object()))["features"].size(), 5u) << "a point was placed on the face";

  // A double click on the chip rolls the history back to just after the hole: the later sketch is no
  // longer built nor drawn, the user sees the bare face there, and a click on it drills on the face.
  key("Escape");
  ASSERT_TRUE(wait_until([&] { return !widget("window", "feature-properties"); }));
  chip = settled_widget("timeline-chip", name);
  ASSERT_TRUE(chip) << name;
  ASSERT_TRUE(double_click_until(*chip, hole_dialog));
  ASSERT_TRUE(settled_widget("window", "feature-properties"));
  wait_idle();
  click((*later)[0] + 2.0f, (*later)[1] + 2.0f);
  Json now;
  for (Patience waiting; waiting.more() && (now = feature(4)["Hole"]["points"]).size() < 2;)
    std::this_thread::sleep_for(50ms);
  ASSERT_EQ(now.size(), 2u) << feature(4).dump();
  EXPECT_EQ(now[0], points[0]) << now.dump();
  EXPECT_NE(now[1].dump().find("Datum"), std::string::npos) << now.dump();
  EXPECT_EQ(close(), 0);
}

TEST_F(PickWindowTest, AHoleClickedBesideASketchPointDrillsAtThePoint) { hole_beside_a_sketch_point(false); }
TEST_F(PickWindowTest, AHoleOpenedAgainRefusesAPointOfALaterSketchClickedInTheView) {
  hole_beside_a_sketch_point(true);
}

// A finished sketch on XY selected in the tree, then the XZ plane's row clicked: the plane is chosen for
// the next sketch and the sketch's selection ends, while the sketch stays on XY (no step re-plans it).
TEST_F(PickWindowTest, ABasePlaneClickedInTheTreeWithASketchSelectedChoosesThePlaneOnly) {
  start_in(kEnglish);
  sketch_rectangle({-10, -10}, {10, 10});
  if (HasFatalFailure()) return;
  const auto row = settled_widget("tree-row", "p0/f1");
  ASSERT_TRUE(row);
  click(*row);
  Json state;
  for (Patience waiting; waiting.more() && (state = *call("get_ui_state", Json::object()))["selected_feature"].is_null();)
    std::this_thread::sleep_for(50ms);
  ASSERT_FALSE(state["selected_feature"].is_null()) << state.dump();
  const auto xz = widget_ending("tree-row", "/datums/origin/1");
  ASSERT_TRUE(xz);
  click(*settled_widget("tree-row", xz->label));
  for (Patience waiting; waiting.more() && !(state = *call("get_ui_state", Json::object()))["selected_feature"].is_null();)
    std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(state["selected_feature"].is_null()) << state.dump();
  EXPECT_NE(feature(1)["Sketch"]["plane"].dump().find("XY"), std::string::npos) << feature(1).dump();
  EXPECT_EQ(close(), 0);
}

// The ribbon's Sketch with nothing selected waits for a plane; the XZ plane's row clicked once in the tree
// opens the sketch on it, as a plane clicked in the view does (it was only chosen, the sketch opening on a
// second click).
TEST_F(PickWindowTest, ASketchWaitingForItsPlaneOpensOnThePlaneClickedInTheTree) {
  start_in(kEnglish);
  const auto tool = settled_widget("ribbon-tool", "Sketch");
  ASSERT_TRUE(tool);
  click(*tool);
  ASSERT_TRUE(wait_widget("status", "Sketch: click a plane or a planar face (Esc to cancel)"));
  // The origin starts closed: opened to show its planes.
  const auto xz = base_plane_row(1);
  ASSERT_TRUE(xz);
  click(*xz);
  Json state;
  for (Patience waiting; waiting.more() && (state = *call("get_ui_state", Json::object()))["mode"] != "sketch";)
    std::this_thread::sleep_for(50ms);
  ASSERT_EQ(state["mode"], "sketch") << state.dump();
  EXPECT_NE(call("get_feature", {{"id", state["editing"]["id"]}})->dump().find("XZ"), std::string::npos);
  EXPECT_EQ(close(), 0);
}

// In a sketch on XY the cells drawn are the ones points snap to: no line of a finer grid (the model
// view's 5 mm ground grid) shows between the sketch's own lines, and a rectangle's corner clicked at
// 26 mm lands on the drawn step.
TEST_F(PickWindowTest, TheSketchSnapsToTheGridItDraws) {
  start_in(kFrench);
  const auto opened = open_xy_sketch();
  ASSERT_TRUE(opened) << "the sketch did not open";
  // Zoomed out by the wheel until the step is 10 units or more, where 5 mm cells would fall between.
  point_at(int(opened->ox), int(opened->oy));
  std::optional<Mapping> m = opened;
  for (int i = 0; i < 12 && m && m->ppu * 10.0f > 44.0f; ++i) {
    const float before = m->ppu;
    ASSERT_TRUE(xdotool(server_->display, {"click", "5"}));
    wait_until([&] { return (m = mapping()) && m->ppu < before; });
  }
  ASSERT_TRUE(m);
  ASSERT_LE(m->ppu * 10.0f, 44.0f);
  wait_idle();
  m = mapping();
  ASSERT_TRUE(m);
  // The step drawn and snapped to: the largest 1, 2 or 5 times a power of ten not above 44 points.
  const double decade = std::pow(10.0, std::floor(std::log10(44.0 / m->ppu)));
  double step = decade;
  for (const double f : {2.0, 5.0})
    if (f * decade * m->ppu <= 44.0) step = f * decade;
  // How much a column of pixels at x = u (sketch units) stands out from the one at 0.37 step, at three
  // heights between the horizontal lines: the least of the three, each the most over three pixels across.
  const auto shade = [](Rgb c) { return c.r + c.g + c.b; };
  const auto contrast = [&](const Picture& p, double u) {
    int least = 1000;
    for (const double v : {0.3, 1.3, 2.3}) {
      const auto at = m->at(u, v * step), clear = m->at(0.37 * step, v * step);
      int most = 0;
      for (int dx = -1; dx <= 1; ++dx)
        most = std::max(most, std::abs(shade(p.at(int(at.first) + dx, int(at.second))) -
                                       shade(p.at(int(clear.first), int(clear.second)))));
      least = std::min(least, most);
    }
    return least;
  };
  std::optional<Picture> shot;
  for (Patience waiting; waiting.more() && !(shot && contrast(*shot, step) >= 6);) {
    shot = picture();
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(shot);
  ASSERT_GE(contrast(*shot, step), 6) << "the sketch's grid line at one step (" << step << ") does not show";
  EXPECT_LT(contrast(*shot, 0.5 * step), 6) << "a line shows half a step (" << step << ") from the origin";

  // A rectangle from the origin's neighbourhood to 26 x 13 units: its corners on the drawn step.
  draw_rectangle(*m, {0.3 * step, 0.3 * step}, {26.0, 13.0});
  if (HasFatalFailure()) return;
  const Json sketch = feature(1)["Sketch"];
  ASSERT_TRUE(sketch.is_object()) << feature(1).dump();
  std::string points;
  for (const Json& p : sketch["sketch"]["points"]) {
    if (p["fixed"] == true) continue;  // the origin and its axes' ends
    const double x = p["pos"][0].get<double>(), y = p["pos"][1].get<double>();
    points += "(" + std::to_string(x) + ", " + std::to_string(y) + ") ";
    EXPECT_NEAR(x / step, std::round(x / step), 1e-9);
    EXPECT_NEAR(y / step, std::round(y / step), 1e-9);
  }
  EXPECT_FALSE(points.empty());
  EXPECT_EQ(close(), 0) << points;
}

}  // namespace
}  // namespace vx::window_tests
