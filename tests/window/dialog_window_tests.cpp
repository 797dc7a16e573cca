// The feature dialog as a user meets it: a sketch picked in the tree, Extrude on the ribbon, a distance
// typed into its dialog, the side reversed, OK; the extrusion opened again from its timeline chip, changed
// and discarded, the status line saying so. A fillet started with nothing selected takes an edge clicked
// in the view and lets it go when clicked again, and shows the error of a radius too large in the
// window's language.
#include <cmath>
#include <functional>
#include <initializer_list>

#include "render/projection.hpp"
#include "window_fixture.hpp"

namespace vx::window_tests {
namespace {

class DialogWindowTest : public WindowTest {
 protected:
  // A tall screen: a dialog's rows stand in the feature window without scrolling.
  static void SetUpTestSuite() { start_server("1280x1100x24"); }
  void start() {
    WindowTest::start();
    ASSERT_TRUE(xdotool(server_->display, {"windowsize", "--sync", std::to_string(*window_), "1280", "1100"}));
    for (Patience waiting; waiting.more();) {
      if (const auto view = widget("panel", "vextrel-view"); view && view->y1 > 900.0f) return;
      std::this_thread::sleep_for(50ms);
    }
    FAIL() << "the window did not grow to 1100";
  }
  // The part's volume, -1 while no answer comes.
  double volume() {
    const auto got = call("mass_properties", Json::object());
    return got ? (*got)["volume_mm3"].get<double>() : -1.0;
  }
  // Hole from the ribbon, its dialog shown: the dialog's window.
  void open_hole_dialog(std::optional<Widget>& window) {
    const auto tool = settled_widget("ribbon-tool", "Percage");
    ASSERT_TRUE(tool);
    click(*tool);
    window = settled_widget("window", "feature-properties");
    ASSERT_TRUE(window);
  }
  // A 40 × 30 × 10 plate extruded from a sketch on XY, its volume settled.
  void start_with_plate() {
    start();
    ASSERT_TRUE(call("create_sketch", {{"plane", "XY"},
                                       {"entities", Json::parse(R"([{"type": "rectangle", "corner": [0, 0],
                                                                     "width": 40, "height": 30}])")}}));
    ASSERT_TRUE(call("extrude", {{"sketch", 1}, {"distance", 10}}));
    wait_until([&] { return std::abs(volume() - 12000.0) <= 1e-6; });
    ASSERT_NEAR(volume(), 12000.0, 1e-6);
  }
  void type(const std::string& text) { ASSERT_TRUE(xdotool(server_->display, {"type", "--delay", "30", text})); }
  Json history() { return call("get_history", Json::object()).value_or(Json::object()); }
  Json extrusion() {
    const auto got = call("get_feature", {{"id", 2}});
    return got ? (*got)["feature"]["kind"]["Extrude"] : Json();
  }
  // Waits until the extrusion's field reads as wanted.
  Json wait_extrusion(const std::string& key, const Json& value) {
    Json seen;
    for (Patience waiting; waiting.more();) {
      seen = extrusion();
      if (seen.is_object() && seen[key] == value) break;
      std::this_thread::sleep_for(50ms);
    }
    return seen;
  }
  // The ribbon's tool of that label once a frame shows it.
  std::optional<Widget> ribbon_tool(const std::string& label) {
    std::optional<Widget> tool;
    for (Patience waiting; waiting.more() && !tool;) {
      for (const Widget& w : widgets())
        if (w.role == "ribbon-tool" && w.label == label) tool = w;
      if (!tool) std::this_thread::sleep_for(50ms);
    }
    return tool;
  }
  // A box of that size seen from the front, then the ribbon's tool of that label clicked and its feature
  // window shown; `view` is the part view.
  void front_box_and_tool(double width, double depth, double height, const std::string& label,
                          std::optional<Widget>& view) {
    ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", width}, {"depth", depth}, {"height", height}}));
    // The box's edges are found by their pixels: the base planes drawn over the view would hide them.
    ASSERT_TRUE(call("close_dialog", Json::object()));
    ASSERT_NO_FATAL_FAILURE(hide_base_planes());
    ASSERT_TRUE(call("set_view", {{"view", "front"}}));
    view = settled_widget("panel", "vextrel-view");
    ASSERT_TRUE(view);
    const auto tool = ribbon_tool(label);
    ASSERT_TRUE(tool) << label;
    click(*tool);
    ASSERT_TRUE(settled_widget("window", "feature-properties"));
  }
  // The view panned and zoomed as a user would until `fits` holds for its camera (each factor of the
  // distance tried in turn, the target moved up to 120 mm either way), then shown; false when none fits.
  bool pan_view_until(std::initializer_list<float> zooms, const std::function<bool(const render::OrbitCamera&)>& fits) {
    const auto state = call("get_ui_state", Json::object());
    if (!state) return false;
    const Json cam = (*state)["camera"];
    render::OrbitCamera camera;
    camera.yaw = float(cam["yaw"].get<double>() * M_PI / 180.0);
    camera.pitch = float(cam["pitch"].get<double>() * M_PI / 180.0);
    camera.distance = float(cam["distance"].get<double>());
    camera.orthographic = cam["orthographic"].get<bool>();
    const std::array<float, 3> target{float(cam["target"][0].get<double>()), float(cam["target"][1].get<double>()),
                                      float(cam["target"][2].get<double>())};
    const float distance = camera.distance;
    bool panned = false;
    for (const float zoom : zooms)
      for (float dx = -120.0f; dx <= 120.0f && !panned; dx += 10.0f)
        for (float dy = -120.0f; dy <= 120.0f && !panned; dy += 10.0f) {
          camera.distance = distance * zoom;
          camera.target = {target[0] + dx, target[1] + dy, target[2]};
          panned = fits(camera);
        }
    if (!panned || !call("set_view", {{"fit", false},
                                       {"camera", {{"yaw", cam["yaw"]}, {"pitch", cam["pitch"]}, {"distance", camera.distance},
                                                   {"target", Json::array({camera.target[0], camera.target[1], camera.target[2]})}}}}))
      return false;
    wait_idle();
    return true;
  }
  // Whether `p` shows 40 points inside the view and left of the dialog's window under `camera`.
  static bool left_of_window(const render::OrbitCamera& camera, const Widget& view, const Widget& window,
                             std::array<float, 3> p) {
    const render::ScreenRect rect{view.x0, view.y0, view.x1 - view.x0, view.y1 - view.y0};
    const auto at = render::project_point(camera, rect, p);
    return at[0] > view.x0 + 40 && at[0] < window.x0 - 40 && at[1] > view.y0 + 40 && at[1] < view.y1 - 40;
  }
  // The list `field` of feature `id`'s `kind` record once it holds `n` items; the last seen otherwise.
  Json wait_list(int id, const std::string& kind, const std::string& field, std::size_t n) {
    Json seen;
    for (Patience waiting; waiting.more();) {
      const auto got = call("get_feature", {{"id", id}});
      seen = got ? (*got)["feature"]["kind"][kind][field] : Json();
      if (seen.is_array() && seen.size() == n) break;
      std::this_thread::sleep_for(50ms);
    }
    return seen;
  }
  // The number typed into a field of the dialog: the field focused, its text replaced, Enter.
  void type_into(const std::string& key, const std::string& text) {
    const auto field = settled_widget("number-field", key);
    ASSERT_TRUE(field) << key;
    ASSERT_TRUE(click_to_type(*field)) << key;
    key_chord("ctrl+a");
    type(text);
    key_chord("Return");
  }
  void key_chord(const std::string& chord) { key(chord); }
  // The draft, feature 2, opened from the ribbon with nothing selected, its neutral plane "Plan XY" chosen
  // in the list, then the front face clicked at `front` and listed.
  void draft_front_face_on_xy(std::array<float, 2> front) {
    const auto tool = ribbon_tool("Depouille");
    ASSERT_TRUE(tool);
    click(*tool);
    ASSERT_TRUE(settled_widget("window", "feature-properties"));
    const auto neutral = settled_widget("drop-down", "neutral");
    ASSERT_TRUE(neutral);
    click(*neutral);
    const auto xy = wait_widget("menu_check", "Plan XY");
    ASSERT_TRUE(xy);
    click(*xy);
    wait_until([&] {
      const auto got = call("get_feature", {{"id", 2}});
      return got && (*got)["feature"]["kind"]["Draft"]["plane"].contains("Base");
    });
    click(front[0], front[1]);
    ASSERT_EQ(face_names(wait_list(2, "Draft", "faces", 1)), std::vector<std::string>{"F1/front"});
  }
  // The names of a list of faces as the tools answer them.
  static std::vector<std::string> face_names(const Json& faces) {
    std::vector<std::string> out;
    if (faces.is_array())
      for (const Json& f : faces) out.push_back(f["name"].get<std::string>());
    return out;
  }
  // The faces of the view's selection.
  std::vector<std::string> selected_faces() {
    const auto state = call("get_ui_state", Json::object());
    return state ? face_names((*state)["selection"]["faces"]) : std::vector<std::string>{};
  }
  // The 20 × 10 × 5 box the draft tests work on, the base planes hidden.
  void draft_box() {
    ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 20}, {"depth", 10}, {"height", 5}}));
    ASSERT_TRUE(call("close_dialog", Json::object()));
    ASSERT_NO_FATAL_FAILURE(hide_base_planes());
  }
  // The camera the draft tests click in: the box's top, front and right side all in sight.
  void view_draft_box() {
    ASSERT_TRUE(call("set_view", {{"fit", false},
                                  {"camera", {{"yaw", -60.0}, {"pitch", 30.0}, {"distance", 120.0},
                                              {"target", Json::array({12.0, 0.0, 0.0})}}}}));
    wait_idle();
  }
  void draft_after_a_plane_wait(const std::string& tab, const std::string& tool, const std::string& prompt,
                                std::array<float, 3> top_point, std::array<float, 3> side_point,
                                const std::string& side_name);
  // With the Draft's window open: clicks on the points `top_point` and `side_point`, both clear of the
  // window, make the top face the draft's neutral plane and the face named `side_name` its one face.
  void draft_takes_plane_then_face(std::array<float, 3> top_point, std::array<float, 3> side_point,
                                   const std::string& side_name);
  // The draft, feature 2, once its neutral plane is a face (as it last stood if that never came).
  Json draft_with_a_face_plane() {
    Json draft;
    wait_until([&] {
      const auto got = call("get_feature", {{"id", 2}});
      draft = got ? (*got)["feature"]["kind"]["Draft"] : Json();
      return draft.is_object() && draft["plane"].contains("Face");
    });
    return draft;
  }
  // Where the model's centre shows in the part view: a front view looks at its front face there. A fit
  // (F) sets the model beside the feature's window, so the view's own centre may show nothing.
  std::array<int, 2> model_centre() {
    const auto m = call("mass_properties", Json::object());
    const auto view = settled_widget("view", "part-view");
    if (!m || !view) return {-1, -1};
    const Json& c = (*m)["center"];
    const auto p = project_in(*view, {c[0].get<float>(), c[1].get<float>(), c[2].get<float>()});
    return {static_cast<int>(p[0]), static_cast<int>(p[1])};
  }
  // The emboss, feature 3, as the tools answer it.
  Json emboss() {
    const auto got = call("get_feature", {{"id", 3}});
    return got ? (*got)["feature"]["kind"]["Emboss"] : Json();
  }
  double emboss_over_cylinder(double offset, std::optional<Widget>& view, std::optional<Widget>& window);
  // Pixels of the part view that differ between two frames.
  static int changed_pixels(const Picture& a, const Picture& b, const Widget& view) {
    int n = 0;
    for (int y = int(view.y0); y < int(view.y1); y += 4)
      for (int x = int(view.x0); x < int(view.x1); x += 4) n += a.at(x, y) == b.at(x, y) ? 0 : 1;
    return n;
  }
};

// The Export window shows at its full size from its first frame, and after a format change that takes rows
// away: its "Choose file..." button stands where it was first drawn, so that a click aimed at it lands on it.
TEST_F(DialogWindowTest, TheExportWindowsButtonStandsStillWhereItFirstShows) {
  write_language("en");
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 20}, {"depth", 20}, {"height", 20}}));
  // A centred window of an odd size lands on a half point from one frame to the next: only a real move counts.
  const auto same = [](const Widget& a, const Widget& b) {
    return std::abs(a.x0 - b.x0) <= 1.0f && std::abs(a.y0 - b.y0) <= 1.0f && std::abs(a.x1 - b.x1) <= 1.0f &&
           std::abs(a.y1 - b.y1) <= 1.0f;
  };
  const auto stands_still = [&](const char* when) {
    const auto first = wait_widget("button", "Choose file...");
    ASSERT_TRUE(first) << when;
    wait_frames(3);
    const auto later = widget("button", "Choose file...");
    ASSERT_TRUE(later) << when;
    EXPECT_TRUE(same(*first, *later)) << when << ": " << first->y0 << " then " << later->y0;
  };
  click(*wait_widget("button", "file-menu"));
  click(*wait_widget("menu_item", "Export..."));
  ASSERT_TRUE(wait_widget("drop-down", "Unit")) << "the Export window opens on STEP";
  stands_still("opened");
  const auto format = settled_widget("drop-down", "Format");
  ASSERT_TRUE(format);
  click(*format);
  const auto stl = wait_widget("menu_check", "STL");
  ASSERT_TRUE(stl);
  click(*stl);
  ASSERT_TRUE(wait_widget_gone("drop-down", "Unit")) << "STL has no unit";
  stands_still("STL chosen");
  const auto choose = widget("button", "Choose file...");
  ASSERT_TRUE(choose);
  click(*choose);
  EXPECT_TRUE(wait_widget("text-field", "pennox_file_dialog_name")) << "the click on the button took";
  key("Escape");
  EXPECT_EQ(close(), 0);
}

// The Export window's part row names the part on the key's line, against the window's right edge: a short
// name whole, a long one ending with "…" short of "Part", where it ran over the key and out of the window.
TEST_F(DialogWindowTest, TheExportWindowsPartNameStandsBesideItsKeyInsideTheWindow) {
  write_language("en");
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 20}, {"depth", 20}, {"height", 20}}));
  ASSERT_TRUE(call("close_dialog", Json::object()));
  const std::string long_name =
      "left_hand_motor_mounting_bracket_with_counterbored_holes_and_a_long_flange_revision_C_checked";
  for (const std::string& name : {std::string("plate"), long_name}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(call("rename", {{"part", 0}, {"name", name}}));
    click(*wait_widget("button", "file-menu"));
    click(*wait_widget("menu_item", "Export..."));
    ASSERT_TRUE(settled_widget("drop-down", "Format")) << "the Export window";
    const auto format = settled_widget("drop-down", "Format");
    const auto key = widget("property-key", "Part");
    const auto shut = widget("dialog_close", "x");
    ASSERT_TRUE(format && key && shut);
    std::optional<Widget> value;
    for (const Widget& w : widgets())
      if (w.role == "property-value" && w.y0 < key->y1 && w.y1 > key->y0) value = w;
    ASSERT_TRUE(value) << "no value on the key's line";
    if (name == long_name) {
      EXPECT_TRUE(value->label.ends_with("…")) << value->label;
      EXPECT_TRUE(value->label.starts_with("left_hand_motor")) << value->label;
    } else {
      EXPECT_EQ(value->label, name);
    }
    EXPECT_GE(value->x0, key->x1 + 4.0f) << "clear of the key";
    EXPECT_GE(key->x0, format->x0 - 1.0f) << "the key inside the window";
    EXPECT_LE(value->x1, shut->x1 + 1.0f) << "inside the window's right edge";
    click(*shut);
    ASSERT_TRUE(wait_widget_gone("drop-down", "Format"));
  }
  EXPECT_EQ(close(), 0);
}

TEST_F(DialogWindowTest, AnExtrusionMadeInItsDialogKeptByOkAndAnEditDiscarded) {
  start();
  ASSERT_TRUE(call("create_sketch", {{"plane", "XY"},
                                     {"entities", Json::parse(R"([{"type": "rectangle", "corner": [0, 0],
                                                                   "width": 40, "height": 30}])")}}));
  const auto sketch_row = settled_widget("tree-row", "p0/f1");
  ASSERT_TRUE(sketch_row);
  click(*sketch_row);
  const auto tool = ribbon_tool("Extrusion");
  ASSERT_TRUE(tool);
  const std::size_t before = history()["done"].size();
  click(*tool);
  ASSERT_TRUE(settled_widget("window", "feature-properties"));
  EXPECT_EQ(extrusion()["sketch"], 1);
  const Json added = history()["done"];
  ASSERT_EQ(added.size(), before + 1) << added.dump();
  EXPECT_EQ(added.back(), "Ajouter Extrusion1") << added.dump();
  const std::size_t done = added.size();

  type_into("depth", "25");
  EXPECT_EQ(wait_extrusion("depth", 25.0)["depth"], 25.0);
  const auto view = widget("panel", "vextrel-view");
  ASSERT_TRUE(view);
  wait_idle();  // the rebuilt mesh installed and drawn
  const auto above = picture();
  ASSERT_TRUE(above);
  const auto reversed = settled_widget("segment", "Inverse");
  ASSERT_TRUE(reversed);
  click(*reversed);
  EXPECT_EQ(wait_extrusion("extent", "Reversed")["extent"], "Reversed");
  std::optional<Picture> below;
  wait_until([&] { return (below = picture()) && changed_pixels(*above, *below, *view) > 20; });
  ASSERT_TRUE(below);
  EXPECT_GT(changed_pixels(*above, *below, *view), 20) << "the preview follows the side";
  const auto box = call("mass_properties", Json::object());
  ASSERT_TRUE(box);
  EXPECT_NEAR((*box)["volume_mm3"].get<double>(), 40.0 * 30.0 * 25.0, 1e-6);

  const auto ok = settled_widget("button", "feature-ok");
  ASSERT_TRUE(ok);
  click(*ok);
  wait_until([&] { return !(widget("window", "feature-properties")); });
  EXPECT_FALSE(widget("window", "feature-properties"));
  const Json kept = history();
  EXPECT_EQ(kept["done"].size(), done + 2) << kept.dump();  // the two edits; OK adds none
  EXPECT_NE(kept.dump().find("Extrusion1"), std::string::npos) << kept.dump();
  const Json part = *call("list_features", Json::object());

  // Opened again by a double click on its chip in the timeline, changed, discarded: the part and the
  // history as they were, and the status line says so.
  const auto chip = settled_widget("timeline-chip", "Extrusion1");
  ASSERT_TRUE(chip);
  double_click_until(*chip, [&] { return widget("window", "feature-properties").has_value(); });
  ASSERT_TRUE(settled_widget("window", "feature-properties"));
  type_into("depth", "30");
  EXPECT_EQ(wait_extrusion("depth", 30.0)["depth"], 30.0);
  const auto discard = settled_widget("button", "feature-discard");
  ASSERT_TRUE(discard);
  click(*discard);
  EXPECT_TRUE(wait_widget("status", "Modifications abandonnees"));
  wait_idle();  // the rebuild the discard asked for is in, with its own report
  EXPECT_TRUE(widget("status", "Modifications abandonnees")) << "the discard's note stays in sight";
  EXPECT_EQ(wait_extrusion("depth", 25.0)["depth"], 25.0);
  wait_until([&] { return !(widget("window", "feature-properties")); });
  EXPECT_FALSE(widget("window", "feature-properties"));
  EXPECT_EQ(*call("list_features", Json::object()), part);
  EXPECT_EQ(history()["done"], kept["done"]);

  // Its distance drags by 0.1 a point as one step, stops at its least value, and types after a click.
  const auto again = settled_widget("timeline-chip", "Extrusion1");
  ASSERT_TRUE(again);
  double_click_until(*again, [&] { return widget("window", "feature-properties").has_value(); });
  ASSERT_TRUE(settled_widget("window", "feature-properties"));
  const std::size_t steps = history()["done"].size();
  const auto depth_of = [&] { return extrusion()["depth"].get<double>(); };
  const auto number = settled_widget("drag-field", "depth");
  ASSERT_TRUE(number);
  drag(number->cx(), number->cy(), 40, 0);
  wait_until([&] { return depth_of() > 28.0 && history()["done"].size() == steps + 1; });
  EXPECT_NEAR(depth_of(), 29.0, 0.15) << "40 points at 0.1";
  EXPECT_EQ(history()["done"].size(), steps + 1) << "the drag is one step";
  const auto left = settled_widget("drag-field", "depth");
  ASSERT_TRUE(left);
  drag(left->cx(), left->cy(), -(left->cx() - 4), 0);
  EXPECT_EQ(wait_extrusion("depth", 0.001)["depth"], 0.001) << "held at its least";
  EXPECT_EQ(history()["done"].size(), steps + 2);
  type_into("depth", "31");
  EXPECT_EQ(wait_extrusion("depth", 31.0)["depth"], 31.0);
  EXPECT_EQ(history()["done"].size(), steps + 3) << "the typed value, a step of its own";
  EXPECT_EQ(close(), 0);
}

// Values typed and left by Tab, as one goes through a form: each is applied as the keyboard moves on to
// the next field, with no click elsewhere.
TEST_F(DialogWindowTest, TabAppliesATypedValueAndMovesToTheNextField) {
  start();
  ASSERT_TRUE(call("create_sketch", {{"plane", "XY"},
                                     {"entities", Json::parse(R"([{"type": "rectangle", "corner": [0, 0],
                                                                   "width": 40, "height": 30}])")}}));
  const auto sketch_row = settled_widget("tree-row", "p0/f1");
  ASSERT_TRUE(sketch_row);
  click(*sketch_row);
  const auto tool = ribbon_tool("Extrusion");
  ASSERT_TRUE(tool);
  click(*tool);
  ASSERT_TRUE(settled_widget("window", "feature-properties"));
  const auto symmetric = settled_widget("segment", "Sym.");
  ASSERT_TRUE(symmetric);
  click(*symmetric);
  EXPECT_EQ(wait_extrusion("extent", "Symmetric")["extent"], "Symmetric");

  const auto depth = settled_widget("number-field", "depth");
  ASSERT_TRUE(depth);
  ASSERT_TRUE(click_to_type(*depth));
  key_chord("ctrl+a");
  type("20");
  key_chord("Tab");
  EXPECT_EQ(wait_extrusion("depth", 20.0)["depth"], 20.0) << "Tab applies the depth";
  ASSERT_TRUE(wait_keyboard("number-field", "taper")) << "the keyboard moves on to the taper";
  const auto left = widget("number-field", "depth");
  EXPECT_TRUE(left && !left->selected) << "the depth let the keyboard go";
  key_chord("ctrl+a");
  type("3");
  key_chord("Tab");
  EXPECT_EQ(wait_extrusion("taper", 3.0)["taper"], 3.0) << "Tab applies the taper";
  EXPECT_EQ(extrusion()["depth"], 20.0);
  EXPECT_EQ(close(), 0);
}

// Opening a feature dialog leaves the camera turned as the user put it: the Sweep, with nothing selected
// and then with its profile sketch picked in the tree, over a part seen in its default view.
TEST_F(DialogWindowTest, TheSweepDialogOpensWithoutTurningTheCamera) {
  start();
  ASSERT_TRUE(call("create_sketch", {{"plane", "XY"},
                                     {"entities", Json::parse(R"([{"type": "rectangle", "corner": [0, 0],
                                                                   "width": 40, "height": 30}])")}}));
  ASSERT_TRUE(call("extrude", {{"sketch", 1}, {"distance", 10}}));
  ASSERT_TRUE(call("create_sketch",
                   {{"plane", "YZ"}, {"entities", Json::parse(R"([{"type": "circle", "center": [15, 20], "radius": 2}])")}}));
  ASSERT_TRUE(call("create_sketch", {{"plane", "XZ"},
                                     {"entities", Json::parse(R"([{"type": "line", "from": [0, 20], "to": [30, 20]}])")}}));
  const auto camera = [&] { return (*call("get_ui_state", Json::object()))["camera"]; };
  const auto same_view = [](const Json& a, const Json& b) {
    for (const char* k : {"yaw", "pitch", "roll"})
      if (std::abs(a[k].get<double>() - b[k].get<double>()) > 1e-3) return false;
    // `a` the camera after, `b` before.
    return a["distance"].get<double>() >= b["distance"].get<double>() - 1e-3 && a["orthographic"] == b["orthographic"];
  };
  for (const bool from_tree : {false, true}) {
    SCOPED_TRACE(from_tree ? "the profile sketch picked in the tree" : "nothing selected");
    if (from_tree) {
      const auto row = settled_widget("tree-row", "p0/f3");
      ASSERT_TRUE(row);
      click(*row);
    }
    wait_idle();
    const Json before = camera();
    const auto tool = settled_widget("ribbon-tool", "Balayage");
    ASSERT_TRUE(tool);
    click(*tool);
    ASSERT_TRUE(settled_widget("window", "feature-properties"));
    wait_idle();  // the new feature's rebuild in and drawn
    EXPECT_TRUE(same_view(camera(), before)) << before.dump() << " then " << camera().dump();
    const auto discard = settled_widget("button", "feature-discard");
    ASSERT_TRUE(discard);
    click(*discard);
    wait_until([&] { return !(widget("window", "feature-properties")); });
    ASSERT_FALSE(widget("window", "feature-properties"));
  }
  EXPECT_EQ(close(), 0);
}

int colour_gap(const Rgb& a, const Rgb& b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

TEST_F(DialogWindowTest, AFilletTakesAnEdgeClickedInTheViewAndShowsItsErrorInTheLanguage) {
  start();
  std::optional<Widget> view;
  ASSERT_NO_FATAL_FAILURE(front_box_and_tool(20, 20, 30, "Conge", view));
  const auto wait_edges = [&](std::size_t n) { return wait_list(2, "Fillet", "edges", n); };
  EXPECT_TRUE(wait_edges(0).empty());
  // A fit (the view band's Fit, or F) fits the model beside the window that waits for its edges, not
  // under it as a script's plain fit leaves it.
  const auto box_beside_window = [&] {
    const auto window = widget("window", "feature-properties");
    const auto part = widget("view", "part-view");
    const auto m = call("mass_properties", Json::object());
    if (!window || !part || !m) return false;
    const Json& c = (*m)["center"];
    bool beside = true;
    for (const float dx : {-10.0f, 10.0f})
      for (const float dz : {-15.0f, 15.0f})
        beside = beside && project_in(*part, {c[0].get<float>() + dx, c[1].get<float>(), c[2].get<float>() + dz})[0] <
                               window->x0;
    return beside;
  };
  const auto fit = settled_widget("view-band", "fit");
  ASSERT_TRUE(fit);
  for (const bool by_key : {false, true}) {
    SCOPED_TRACE(by_key ? "F" : "the view band's Fit");
    ASSERT_TRUE(call("set_view", {{"view", "front"}}));
    wait_idle();
    ASSERT_FALSE(box_beside_window()) << "the plain fit leaves the box under the window";
    if (by_key) key("f");
    else click(*fit);
    EXPECT_TRUE(wait_until(box_beside_window));
  }

  // The front face's top side, found on the screen from inside the face.
  wait_idle();
  const auto shot = picture();
  ASSERT_TRUE(shot);
  const auto [cx, cy] = model_centre();
  ASSERT_GT(cx, 0);
  const Rgb face = shot->at(cx, cy);
  int top = cy;
  while (top - 1 > static_cast<int>(view->y0) && colour_gap(shot->at(cx, top - 1), face) < 40) --top;
  ASSERT_LT(top, cy - 20);
  click(static_cast<float>(cx), static_cast<float>(top));
  EXPECT_EQ(wait_edges(1).size(), 1u);

  // A radius too large for the box: the error callout, made again in English after the switch.
  type_into("value", "50");
  // The feature window's callout: other panes show callouts of their own.
  const auto error_text = [&]() -> std::string {
    for (Patience waiting; waiting.more();) {
      const auto window = widget("window", "feature-properties");
      for (const Widget& w : widgets())
        if (window && w.role == "callout" && w.label != "feature-error" && !w.label.empty() && w.x0 >= window->x0 &&
            w.x1 <= window->x1 && w.y0 >= window->y0 && w.y1 <= window->y1)
          return w.label;
      std::this_thread::sleep_for(50ms);
    }
    return {};
  };
  const std::string french = error_text();
  ASSERT_FALSE(french.empty());
  EXPECT_NE(call("list_features", Json::object())->dump().find(french.substr(0, 20)), std::string::npos)
      << "the same text as the tools give";
  ASSERT_TRUE(call("set_preferences", {{"language", "en"}}));
  std::string english;
  for (Patience waiting; waiting.more() && (english.empty() || english == french);) {
    english = error_text();
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_NE(english, french);
  EXPECT_FALSE(english.empty());

  // The failed fillet leaves the edge as it was: clicked again, it leaves the fillet.
  click(static_cast<float>(cx), static_cast<float>(top));
  EXPECT_EQ(wait_edges(0).size(), 0u);
  EXPECT_EQ(close(), 0);
}

// A primitive box's faces all bear one name. A click on the top side close to its corner takes the edge,
// not the corner's vertex; a second edge joins the first; clicked again it leaves, the first stays.
TEST_F(DialogWindowTest, AFilletTakesTwoEdgesOfABoxOneNearItsCornerAndLetsOneGo) {
  start();
  std::optional<Widget> view;
  ASSERT_NO_FATAL_FAILURE(front_box_and_tool(20, 20, 30, "Conge", view));
  const auto wait_edges = [&](std::size_t n) { return wait_list(2, "Fillet", "edges", n); };
  wait_idle();
  const auto shot = picture();
  ASSERT_TRUE(shot);
  const auto [cx, cy] = model_centre();
  ASSERT_GT(cx, 0);
  const Rgb face = shot->at(cx, cy);
  int top = cy, left = cx;
  while (top - 1 > static_cast<int>(view->y0) && colour_gap(shot->at(cx, top - 1), face) < 40) --top;
  while (left - 1 > static_cast<int>(view->x0) && colour_gap(shot->at(left - 1, cy), face) < 40) --left;
  ASSERT_LT(top, cy - 20);
  ASSERT_LT(left, cx - 20);

  click(static_cast<float>(left + 5), static_cast<float>(top));  // 5 px from the corner
  const Json one = wait_edges(1);
  ASSERT_EQ(one.size(), 1u) << one.dump();
  const auto ui = [&] { return call("get_ui_state", Json::object()).value_or(Json::object()); };
  EXPECT_EQ(ui()["reference_picks"], 0) << "the vertex took nothing";
  click(static_cast<float>(left), static_cast<float>(cy));
  const Json two = wait_edges(2);
  EXPECT_EQ(two.size(), 2u) << two.dump();
  EXPECT_TRUE(ui()["selection"]["edges"].empty()) << "each click acts once";

  wait_idle();  // the preview rounds the side: the click lands on its blend
  click(static_cast<float>(left), static_cast<float>(cy));
  const Json back = wait_edges(1);
  ASSERT_EQ(back.size(), 1u) << back.dump();
  EXPECT_EQ(back[0], one[0]);
  EXPECT_EQ(close(), 0);
}

// A click in the middle of the box's front face, in a fillet's dialog, rounds none of the face's edges: an
// edge clicked after it is the one edge listed, and the face clicked again leaves it alone.
TEST_F(DialogWindowTest, AFilletTakesNoEdgeFromAPlainFaceClickedInTheView) {
  start();
  std::optional<Widget> view;
  ASSERT_NO_FATAL_FAILURE(front_box_and_tool(20, 20, 30, "Conge", view));
  const auto wait_edges = [&](std::size_t n) { return wait_list(2, "Fillet", "edges", n); };
  wait_idle();
  const auto shot = picture();
  ASSERT_TRUE(shot);
  const auto [cx, cy] = model_centre();
  ASSERT_GT(cx, 0);
  const Rgb face = shot->at(cx, cy);
  int left = cx;
  while (left - 1 > static_cast<int>(view->x0) && colour_gap(shot->at(left - 1, cy), face) < 40) --left;
  ASSERT_LT(left, cx - 20);

  click(float(cx), float(cy));  // the face: nothing to round
  wait_idle();
  click(float(left), float(cy));  // the left edge: one edge, not the face's four with this one taken back
  const Json one = wait_edges(1);
  ASSERT_EQ(one.size(), 1u) << one.dump();
  wait_idle();
  click(float(cx) + 3.0f, float(cy) + 3.0f);
  wait_idle();
  EXPECT_EQ(wait_edges(1), one) << "the face again changed nothing";
  EXPECT_EQ(close(), 0);
}

// A shell started with nothing selected: the face clicked in the view opens, listed in its row; a click
// through the opening on the inner back wall leaves the list as it is; the row's cross gives the face back.
TEST_F(DialogWindowTest, AShellOpensTheFaceClickedInTheViewAndItsRowGivesItBack) {
  start();
  std::optional<Widget> view;
  ASSERT_NO_FATAL_FAILURE(front_box_and_tool(30, 30, 30, "Coque", view));
  const auto wait_faces = [&](std::size_t n) { return wait_list(2, "Shell", "faces", n); };
  EXPECT_TRUE(wait_faces(0).empty());
  wait_idle();
  const auto [cx, cy] = model_centre();
  ASSERT_GT(cx, 0);
  click(float(cx), float(cy));
  EXPECT_EQ(wait_faces(1).size(), 1u);
  ASSERT_TRUE(settled_widget("face-row", "F1/front")) << "the face the front view looks at";
  wait_idle();  // the opening shown: the back wall's inner face under the pointer
  click(float(cx), float(cy));
  wait_idle();
  EXPECT_EQ(wait_faces(1).size(), 1u);
  const auto cross = settled_widget("button", "shell-face-remove:1");
  ASSERT_TRUE(cross);
  click(*cross);
  EXPECT_EQ(wait_faces(0).size(), 0u);
  EXPECT_EQ(close(), 0);
}

// An extrusion of a sketch of two rectangles makes both blocks; a click inside one keeps that profile alone,
// a second click there gives the whole sketch back.
TEST_F(DialogWindowTest, AClickInsideAProfileExtrudesItAloneAndAgainTheWholeSketch) {
  start();
  ASSERT_TRUE(call("create_sketch", {{"plane", "XY"},
                                     {"entities", Json::parse(R"([{"type": "rectangle", "corner": [-40, -10],
                                                                   "width": 30, "height": 20},
                                                                  {"type": "rectangle", "corner": [10, -10],
                                                                   "width": 30, "height": 20}])")}}));
  ASSERT_TRUE(call("set_view", {{"view", "top"}}));
  const auto sketch_row = settled_widget("tree-row", "p0/f1");
  ASSERT_TRUE(sketch_row);
  click(*sketch_row);
  const auto tool = settled_widget("ribbon-tool", "Extrusion");
  ASSERT_TRUE(tool);
  click(*tool);
  ASSERT_TRUE(settled_widget("window", "feature-properties"));
  const double depth = extrusion()["depth"].get<double>();
  const auto wait_volume = [&](double want) {
    double seen = -1.0;
    wait_until([&] { return !(std::abs((seen = volume()) - want) > 1e-6); });
    return seen;
  };
  EXPECT_NEAR(wait_volume(2 * 30 * 20 * depth), 2 * 30 * 20 * depth, 1e-6);

  const auto view = settled_widget("view", "part-view");
  ASSERT_TRUE(view);
  const auto inside = project_in(*view, {-25, 0, 0});
  click(inside[0], inside[1]);
  EXPECT_NEAR(wait_volume(30 * 20 * depth), 30 * 20 * depth, 1e-6) << extrusion().dump();
  EXPECT_EQ(extrusion()["profiles"].size(), 1u);
  // The chosen profile keeps the orange tint, the other one is dimmed; the pointer away from both.
  const auto other = project_in(*view, {25, 0, 0});
  point_at(int(view->x0) + 20, int(view->y1) - 20);
  const auto frame = picture();
  ASSERT_TRUE(frame);
  const Rgb chosen = frame->at(int(inside[0]), int(inside[1])), dimmed = frame->at(int(other[0]), int(other[1]));
  EXPECT_GT(chosen.r - chosen.b, dimmed.r - dimmed.b + 20) << chosen << " " << dimmed;
  wait_idle();
  click(inside[0], inside[1]);
  EXPECT_NEAR(wait_volume(2 * 30 * 20 * depth), 2 * 30 * 20 * depth, 1e-6) << extrusion().dump();
  EXPECT_EQ(close(), 0);
}

// The extrusion's depth arrow stands over the large profile: a click on it is the arrow's, so the
// profile under it stays unchosen, and a click inside the small profile then chooses that one alone.
TEST_F(DialogWindowTest, AClickOnTheDepthArrowChoosesNoProfileUnderIt) {
  start();
  ASSERT_TRUE(call("create_sketch", {{"plane", "XY"},
                                     {"entities", Json::parse(R"([{"type": "rectangle", "corner": [-60, -40],
                                                                   "width": 120, "height": 80},
                                                                  {"type": "rectangle", "corner": [70, -5],
                                                                   "width": 10, "height": 10}])")}}));
  ASSERT_TRUE(call("set_view", {{"view", "iso"}}));
  const auto sketch_row = settled_widget("tree-row", "p0/f1");
  ASSERT_TRUE(sketch_row);
  click(*sketch_row);
  const auto tool = settled_widget("ribbon-tool", "Extrusion");
  ASSERT_TRUE(tool);
  click(*tool);
  ASSERT_TRUE(settled_widget("window", "feature-properties"));
  const double depth = extrusion()["depth"].get<double>();
  const auto arrow = settled_widget("drag-handle", "depth");
  const auto tip = settled_widget("drag-handle-tip", "depth");
  ASSERT_TRUE(arrow && tip);
  const auto view = settled_widget("view", "part-view");
  ASSERT_TRUE(view);
  // Near the shaft's foot, over the large rectangle's inside.
  const float bx = 2 * arrow->cx() - tip->cx(), by = 2 * arrow->cy() - tip->cy();
  click(bx + 0.3f * (tip->cx() - bx), by + 0.3f * (tip->cy() - by));
  wait_idle();
  const auto small = project_in(*view, {75, 0, 0});
  click(small[0], small[1]);
  const Json chosen = wait_list(2, "Extrude", "profiles", 1);
  EXPECT_EQ(chosen.size(), 1u) << extrusion().dump();
  double seen = -1.0;
  wait_until([&] { return std::abs((seen = volume()) - 10 * 10 * depth) <= 1e-6; });
  EXPECT_NEAR(seen, 10 * 10 * depth, 1e-6) << extrusion().dump();
  EXPECT_EQ(close(), 0);
}

// A loft started on the circle sketch just made holds it alone and asks for a second profile; a click
// inside the rectangle below and beside it gives it the second section and the warning goes; the list's
// cross takes the chosen row, the circle, off, and a click inside the circle brings it back.
TEST_F(DialogWindowTest, ALoftTakesItsSectionsFromClicksInsideTheProfiles) {
  start();
  ASSERT_TRUE(call("create_sketch", {{"plane", "XY"},
                                     {"entities", Json::parse(R"([{"type": "rectangle", "corner": [-45, -10],
                                                                   "width": 30, "height": 20}])")}}));
  ASSERT_TRUE(call("create_sketch", {{"plane", "XY"}, {"offset", 30},
                                     {"entities", Json::parse(R"([{"type": "circle", "center": [0, 0], "radius": 8}])")}}));
  ASSERT_TRUE(call("set_view", {{"view", "iso"}}));
  const auto tool = settled_widget("ribbon-tool", "Lissage");
  ASSERT_TRUE(tool);
  click(*tool);
  ASSERT_TRUE(settled_widget("window", "feature-properties"));
  const auto sections = [&](std::size_t n) { return wait_list(3, "Loft", "sections", n); };
  EXPECT_EQ(sections(1).size(), 1u) << "the selected sketch";
  EXPECT_TRUE(settled_widget("label", "loft-needs-two"));

  const auto view = settled_widget("view", "part-view");
  ASSERT_TRUE(view);
  // The view's camera as it stands: the first solid refits it.
  const auto project = [&](std::array<float, 3> p) { return project_in(*view, p); };
  const auto rectangle = project({-30, 0, 0});
  click(rectangle[0], rectangle[1]);
  const Json two = sections(2);
  ASSERT_EQ(two.size(), 2u) << two.dump();
  wait_until([&] { return !(widget("label", "loft-needs-two")); });
  EXPECT_FALSE(widget("label", "loft-needs-two")) << "two profiles: the warning is gone";

  std::optional<Widget> first;
  for (const Widget& w : widgets())
    if (w.role == "loft-row" && w.label.starts_with("1")) first = w;
  ASSERT_TRUE(first);
  click(*first);
  const auto remove = settled_widget("button", "loft-profiles:remove");
  ASSERT_TRUE(remove);
  click(*remove);
  const Json left = sections(1);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0]["sketch"], 1) << "the circle left, the rectangle stays";
  // The dialog, taller than the view, stands over the model's middle: the camera's target moves until the
  // circle's centre is in sight left of it, as a user pans.
  wait_idle();
  const auto window = widget("window", "feature-properties");
  ASSERT_TRUE(window);
  const Json c = call("get_ui_state", Json::object()).value_or(Json::object())["camera"];
  render::OrbitCamera camera;
  camera.yaw = float(c["yaw"].get<double>() * M_PI / 180.0);
  camera.pitch = float(c["pitch"].get<double>() * M_PI / 180.0);
  camera.distance = float(c["distance"].get<double>());
  const std::array<float, 3> target{float(c["target"][0].get<double>()), float(c["target"][1].get<double>()),
                                    float(c["target"][2].get<double>())};
  const render::ScreenRect rect{view->x0, view->y0, view->x1 - view->x0, view->y1 - view->y0};
  std::optional<std::array<float, 3>> moved;
  for (float step = 5.0f; step <= 100.0f && !moved; step += 5.0f)
    for (const std::array<float, 3> axis : {std::array{1.0f, 0.0f, 0.0f}, std::array{-1.0f, 0.0f, 0.0f},
                                            std::array{0.0f, 1.0f, 0.0f}, std::array{0.0f, -1.0f, 0.0f}}) {
      for (int k = 0; k < 3; ++k) camera.target[k] = target[k] + step * axis[k];
      const auto p = render::project_point(camera, rect, {0, 0, 30});
      if (p[0] > view->x0 + 40 && p[0] < window->x0 - 40 && p[1] > view->y0 + 40 && p[1] < view->y1 - 40) {
        moved = camera.target;
        break;
      }
    }
  ASSERT_TRUE(moved);
  ASSERT_TRUE(call("set_view", {{"fit", false},
                                {"camera", {{"yaw", c["yaw"]}, {"pitch", c["pitch"]}, {"distance", c["distance"]},
                                            {"target", Json::array({(*moved)[0], (*moved)[1], (*moved)[2]})}}}}));
  wait_idle();
  const auto circle = project({0, 0, 30});
  EXPECT_LT(circle[0], window->x0) << "in sight";
  click(circle[0], circle[1]);
  const Json back = sections(2);
  ASSERT_EQ(back.size(), 2u) << "a click inside the circle brings it back: " << back.dump();
  EXPECT_EQ(close(), 0);
}

// A loft started with nothing selected (or on the sketch just clicked), its profiles clicked as a hand does,
// one after the other without waiting for the model: each click adds its profile, in either order and
// whether inside a profile or on its line, the circle's first click included.
TEST_F(DialogWindowTest, ALoftTakesEachProfileOnItsFirstClick) {
  start();
  ASSERT_TRUE(call("create_sketch", {{"plane", "XY"},
                                     {"entities", Json::parse(R"([{"type": "rectangle", "corner": [-45, -10],
                                                                   "width": 30, "height": 20}])")}}));
  ASSERT_TRUE(call("create_sketch", {{"plane", "XY"}, {"offset", 30},
                                     {"entities", Json::parse(R"([{"type": "circle", "center": [0, 0], "radius": 8}])")}}));
  ASSERT_TRUE(call("set_view", {{"view", "iso"}}));
  const auto view = settled_widget("view", "part-view");
  ASSERT_TRUE(view);
  const auto ui_state = [&] { return call("get_ui_state", Json::object()).value_or(Json::object()); };
  struct Case {
    const char* name;
    std::array<float, 3> first, second;
    std::uint32_t first_sketch;
    bool first_before = false;  // the first profile clicked before the Loft, which starts on it
  };
  const Case cases[] = {
      {"rectangle inside, then circle inside", {-30, 0, 0}, {0, 0, 30}, 1},
      {"rectangle inside, then circle's line", {-30, 0, 0}, {0, -8, 30}, 1},
      {"circle inside, then rectangle inside", {0, 0, 30}, {-30, 0, 0}, 2},
      {"rectangle's line, then circle inside", {-30, -10, 0}, {0, 0, 30}, 1},
      {"rectangle's line before the loft, then circle inside", {-30, -10, 0}, {0, 0, 30}, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    point_at(int(view->x0) + 30, int(view->y1) - 30);
    key("Escape");
    wait_until([&] { return ui_state()["selected_feature"].is_null() && !widget("window", "feature-properties"); });
    ASSERT_TRUE(ui_state()["selected_feature"].is_null()) << ui_state().dump();
    if (c.first_before) {
      const auto at = project_in(*view, c.first);
      click(at[0], at[1]);
      wait_until([&] { return ui_state()["selected_feature"].is_object(); });
      ASSERT_EQ(ui_state()["selected_feature"]["id"], c.first_sketch) << ui_state().dump();
    }
    const auto tool = settled_widget("ribbon-tool", "Lissage");
    ASSERT_TRUE(tool);
    click(*tool);
    const auto window = settled_widget("window", "feature-properties");
    ASSERT_TRUE(window);
    const Json loft = ui_state()["selected_feature"];
    ASSERT_TRUE(loft.is_object() && loft.contains("id")) << loft.dump();
    const auto sections = [&](std::size_t n) { return wait_list(loft["id"].get<int>(), "Loft", "sections", n); };
    ASSERT_EQ(sections(c.first_before ? 1 : 0).size(), c.first_before ? 1u : 0u) << "the selected sketch alone";
    ASSERT_TRUE(settled_widget("label", "loft-needs-two"));
    wait_idle();
    // Both profiles brought into sight left of the dialog, as a user pans.
    ASSERT_TRUE(pan_view_until({1.0f, 1.4f, 2.0f, 2.8f}, [&](const render::OrbitCamera& camera) {
      return left_of_window(camera, *view, *window, c.first) && left_of_window(camera, *view, *window, c.second);
    }));
    const auto first = project_in(*view, c.first), second = project_in(*view, c.second);
    if (!c.first_before) click(first[0], first[1]);
    click(second[0], second[1]);
    const Json two = sections(2);
    ASSERT_EQ(two.size(), 2u) << two.dump();
    EXPECT_EQ(c.first_before ? two[0] : two[0]["sketch"], c.first_sketch) << two.dump();
    EXPECT_EQ(two[1]["sketch"], 3 - c.first_sketch) << two.dump();
    wait_until([&] { return !widget("label", "loft-needs-two"); });
    EXPECT_FALSE(widget("label", "loft-needs-two")) << "two profiles: the warning is gone";
    // Cancelled, the loft goes with its clicks.
    key("Escape");
    wait_until([&] { return !widget("window", "feature-properties"); });
    ASSERT_FALSE(widget("window", "feature-properties"));
  }
  EXPECT_EQ(close(), 0);
}

// A wide base with a smaller circle 30 above its middle, seen at a slant: the pointer's ray through the
// circle's inside goes on into the base's. A click inside the base, then one inside the circle: each adds
// the profile it lands on, the circle's first click the circle and not the base seen through it.
TEST_F(DialogWindowTest, ALoftClickInsideACircleOverAWiderBaseTakesTheCircle) {
  start();
  ASSERT_TRUE(call("create_sketch", {{"plane", "XY"},
                                     {"entities", Json::parse(R"([{"type": "rectangle", "corner": [-60, -60],
                                                                   "width": 120, "height": 120}])")}}));
  ASSERT_TRUE(call("create_sketch", {{"plane", "XY"}, {"offset", 30},
                                     {"entities", Json::parse(R"([{"type": "circle", "center": [0, 0], "radius": 15}])")}}));
  ASSERT_TRUE(call("set_view", {{"view", "iso"}}));
  const auto view = settled_widget("view", "part-view");
  ASSERT_TRUE(view);
  point_at(int(view->x0) + 30, int(view->y1) - 30);
  key("Escape");
  const auto ui_state = [&] { return call("get_ui_state", Json::object()).value_or(Json::object()); };
  wait_until([&] { return ui_state()["selected_feature"].is_null(); });
  const auto tool = settled_widget("ribbon-tool", "Lissage");
  ASSERT_TRUE(tool);
  click(*tool);
  const auto window = settled_widget("window", "feature-properties");
  ASSERT_TRUE(window);
  const Json loft = ui_state()["selected_feature"];
  ASSERT_TRUE(loft.is_object() && loft.contains("id")) << loft.dump();
  const auto sections = [&](std::size_t n) { return wait_list(loft["id"].get<int>(), "Loft", "sections", n); };
  ASSERT_TRUE(settled_widget("label", "loft-needs-two"));
  wait_idle();
  // Both points brought into sight left of the dialog, as a user pans, far enough out that the ray from
  // the eye through the circle's centre goes on into the base, 30 lower.
  const std::array<float, 3> base{-40, -40, 0}, circle{0, 0, 30};
  const auto behind_circle_in_base = [](const render::OrbitCamera& camera) {
    const float cp = std::cos(camera.pitch);
    const std::array<float, 3> eye{camera.target[0] + camera.distance * cp * std::cos(camera.yaw),
                                   camera.target[1] + camera.distance * cp * std::sin(camera.yaw),
                                   camera.target[2] + camera.distance * std::sin(camera.pitch)};
    if (eye[2] <= 30.0f) return false;
    const float t = eye[2] / (eye[2] - 30.0f);
    const float x = eye[0] - t * eye[0], y = eye[1] - t * eye[1];
    return std::abs(x) < 50.0f && std::abs(y) < 50.0f;
  };
  ASSERT_TRUE(pan_view_until({1.0f, 2.0f, 3.0f, 4.0f, 6.0f, 8.0f}, [&](const render::OrbitCamera& camera) {
    return left_of_window(camera, *view, *window, base) && left_of_window(camera, *view, *window, circle) &&
           behind_circle_in_base(camera);
  }));
  const auto at_base = project_in(*view, base);
  click(at_base[0], at_base[1]);
  const Json one = sections(1);
  ASSERT_EQ(one.size(), 1u) << one.dump();
  EXPECT_EQ(one[0]["sketch"], 1) << one.dump();
  const auto at_circle = project_in(*view, circle);
  click(at_circle[0], at_circle[1]);
  const Json two = sections(2);
  ASSERT_EQ(two.size(), 2u) << "the circle's first click adds it: " << two.dump();
  EXPECT_EQ(two[1]["sketch"], 2) << two.dump();
  EXPECT_TRUE(wait_until([&] { return !widget("label", "loft-needs-two"); })) << "two profiles: the warning is gone";
  EXPECT_EQ(close(), 0);
}

// A loft started on the circle sketch just made; the open L sketch clicked in the tree becomes its second
// section, and that row says at once why the solid loft cannot take it, the circle's row nothing.
TEST_F(DialogWindowTest, ALoftSaysBesideASectionChosenInTheTreeWhyItMakesNoProfile) {
  start();
  ASSERT_TRUE(call("create_sketch", {{"plane", "XY"},
                                     {"entities", Json::parse(R"([{"type": "line", "from": [-30, 0], "to": [0, 0]},
                                                                  {"type": "line", "from": [0, 0], "to": [0, 20]}])")}}));
  ASSERT_TRUE(call("create_sketch", {{"plane", "XY"}, {"offset", 30},
                                     {"entities", Json::parse(R"([{"type": "circle", "center": [0, 0], "radius": 8}])")}}));
  const auto tool = settled_widget("ribbon-tool", "Lissage");
  ASSERT_TRUE(tool);
  click(*tool);
  ASSERT_TRUE(settled_widget("window", "feature-properties"));
  const auto sections = [&](std::size_t n) { return wait_list(3, "Loft", "sections", n); };
  ASSERT_EQ(sections(1).size(), 1u) << "the selected circle";
  const auto notes = [&] {
    std::vector<Widget> out;
    for (const Widget& w : widgets())
      if (w.role == "loft-row-detail") out.push_back(w);
    return out;
  };
  wait_idle();
  EXPECT_TRUE(notes().empty()) << "the circle closes";

  const auto row = settled_widget("tree-row", "p0/f1");
  ASSERT_TRUE(row);
  click(*row);
  const Json two = sections(2);
  ASSERT_EQ(two.size(), 2u) << two.dump();
  EXPECT_EQ(two[1], 1) << "the whole sketch: " << two.dump();
  wait_until([&] { return !notes().empty(); });
  const std::vector<Widget> shown = notes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].label, "contour ouvert dans l'esquisse");
  std::optional<Widget> second;
  for (const Widget& w : widgets())
    if (w.role == "loft-row" && w.label.starts_with("2")) second = w;
  ASSERT_TRUE(second);
  EXPECT_NEAR(shown[0].cy(), second->cy(), 13.0f) << "on the second row";
  EXPECT_EQ(close(), 0);
}

// A loft started with nothing selected asks for two profiles; a click inside the rectangle, then inside
// the circle above and beside it, give it its two sections, the warning goes and the loft's side shows
// the model; the list's cross takes the circle off and the side is empty again; a click on the circle
// brings it back, and OK keeps the loft as its clicks left it, adding no step of its own.
TEST_F(DialogWindowTest, ALoftStartedEmptyIsBuiltByClicksOnBothProfilesAndKeptByOk) {
  start();
  ASSERT_TRUE(call("create_sketch", {{"plane", "XY"},
                                     {"entities", Json::parse(R"([{"type": "rectangle", "corner": [-45, -10],
                                                                   "width": 30, "height": 20}])")}}));
  ASSERT_TRUE(call("create_sketch", {{"plane", "XY"}, {"offset", 30},
                                     {"entities", Json::parse(R"([{"type": "circle", "center": [0, 0], "radius": 8}])")}}));
  ASSERT_TRUE(call("set_view", {{"view", "iso"}}));
  const auto view = settled_widget("view", "part-view");
  ASSERT_TRUE(view);
  const auto ui_state = [&] { return call("get_ui_state", Json::object()).value_or(Json::object()); };
  point_at(int(view->x0) + 30, int(view->y1) - 30);
  key("Escape");
  wait_until([&] { return ui_state()["selected_feature"].is_null(); });
  ASSERT_TRUE(ui_state()["selected_feature"].is_null()) << ui_state().dump();
  const std::size_t before = history()["done"].size();
  const auto tool = settled_widget("ribbon-tool", "Lissage");
  ASSERT_TRUE(tool);
  click(*tool);
  ASSERT_TRUE(settled_widget("window", "feature-properties"));
  const auto sections = [&](std::size_t n) { return wait_list(3, "Loft", "sections", n); };
  EXPECT_EQ(sections(0).size(), 0u) << "nothing was selected";
  EXPECT_TRUE(settled_widget("label", "loft-needs-two"));

  // Both profiles and the loft's side in sight left of the dialog, as a user pans.
  const std::array<float, 3> in_rectangle{-30, 0, 0}, in_circle{0, 0, 30}, side{-15, 0, 15};
  const auto window = settled_widget("window", "feature-properties");
  ASSERT_TRUE(window);
  const auto pan_into_sight = [&] {
    const Json c = ui_state()["camera"];
    render::OrbitCamera camera;
    camera.yaw = float(c["yaw"].get<double>() * M_PI / 180.0);
    camera.pitch = float(c["pitch"].get<double>() * M_PI / 180.0);
    camera.distance = float(c["distance"].get<double>());
    camera.orthographic = c["orthographic"].get<bool>();
    const std::array<float, 3> target{float(c["target"][0].get<double>()), float(c["target"][1].get<double>()),
                                      float(c["target"][2].get<double>())};
    const render::ScreenRect rect{view->x0, view->y0, view->x1 - view->x0, view->y1 - view->y0};
    const auto seen = [&](std::array<float, 3> p) {
      const auto at = render::project_point(camera, rect, p);
      return at[0] > view->x0 + 40 && at[0] < window->x0 - 40 && at[1] > view->y0 + 40 && at[1] < view->y1 - 40;
    };
    const float distance = camera.distance;
    for (const float zoom : {1.0f, 1.4f, 2.0f, 2.8f}) {
      camera.distance = distance * zoom;
      for (float dx = -120.0f; dx <= 120.0f; dx += 10.0f)
        for (float dy = -120.0f; dy <= 120.0f; dy += 10.0f) {
          camera.target = {target[0] + dx, target[1] + dy, target[2]};
          if (!seen(in_rectangle) || !seen(in_circle) || !seen(side)) continue;
          if (zoom == 1.0f && dx == 0.0f && dy == 0.0f) return true;
          const bool moved =
              call("set_view", {{"fit", false},
                                {"camera", {{"yaw", c["yaw"]}, {"pitch", c["pitch"]}, {"distance", camera.distance},
                                            {"target", Json::array({camera.target[0], camera.target[1], camera.target[2]})}}}})
                  .has_value();
          wait_idle();
          return moved;
        }
    }
    ADD_FAILURE() << "view " << view->x0 << " " << view->x1 << ", window " << window->x0 << " " << window->x1;
    return false;
  };
  ASSERT_TRUE(pan_into_sight());
  const auto rectangle = project_in(*view, in_rectangle);
  click(rectangle[0], rectangle[1]);
  ASSERT_EQ(sections(1).size(), 1u);
  EXPECT_TRUE(widget("label", "loft-needs-two")) << "one profile is not enough";
  const auto circle = project_in(*view, in_circle);
  click(circle[0], circle[1]);
  const Json two = sections(2);
  ASSERT_EQ(two.size(), 2u) << two.dump();
  EXPECT_EQ(two[0]["sketch"], 1) << two.dump();
  EXPECT_EQ(two[1]["sketch"], 2) << two.dump();
  wait_until([&] { return !(widget("label", "loft-needs-two")); });
  EXPECT_FALSE(widget("label", "loft-needs-two")) << "two profiles: the warning is gone";

  // The first solid may refit the view: the side is brought back into sight before it is sampled, the
  // pointer away from the model.
  wait_until([&] { return !(volume() <= 0.0); });
  ASSERT_GT(volume(), 0.0);
  wait_idle();
  ASSERT_TRUE(pan_into_sight());
  const auto at_side = project_in(*view, side);
  const auto rest_pointer = [&] {
    point_at(int(view->x0) + 20, int(view->y1) - 20);
  };
  rest_pointer();
  const auto lofted = picture();
  ASSERT_TRUE(lofted);

  const auto remove = settled_widget("button", "loft-profiles:remove");
  ASSERT_TRUE(remove);
  click(*remove);
  const Json left = sections(1);
  ASSERT_EQ(left.size(), 1u) << left.dump();
  EXPECT_EQ(left[0]["sketch"], 1) << "the circle, the last row, left";
  rest_pointer();
  wait_idle();
  const auto bare = picture();
  ASSERT_TRUE(bare);
  int changed = 0;
  for (int dy = -6; dy <= 6; dy += 3)
    for (int dx = -6; dx <= 6; dx += 3)
      changed += colour_gap(lofted->at(int(at_side[0]) + dx, int(at_side[1]) + dy),
                            bare->at(int(at_side[0]) + dx, int(at_side[1]) + dy)) > 30;
  EXPECT_GT(changed, 20) << "the loft's side showed the model, then the view behind it";

  const auto again = project_in(*view, in_circle);
  click(again[0], again[1]);
  ASSERT_EQ(sections(2).size(), 2u) << "a click inside the circle brings it back";
  wait_idle();
  const std::size_t edited = history()["done"].size();
  EXPECT_EQ(edited, before + 5) << history().dump() << ": the insertion, then one step per click";
  // The loft's rebuild in, the pointer over OK for a moment before the press, as a hand rests.
  wait_until([&] { return ui_state()["busy"] != true; });
  const auto ok = settled_widget("button", "feature-ok");
  ASSERT_TRUE(ok);
  point_at(int(ok->cx()), int(ok->cy()));
  click(*ok);
  wait_until([&] { return !(widget("window", "feature-properties")); });
  EXPECT_FALSE(widget("window", "feature-properties"));
  wait_idle();
  EXPECT_EQ(history()["done"].size(), edited) << "OK adds no step";
  EXPECT_EQ(sections(2).size(), 2u);
  EXPECT_GT(volume(), 0.0);
  EXPECT_EQ(close(), 0);
}


}  // namespace
}  // namespace vx::window_tests

namespace vx::window_tests {
namespace {

// Combine on two boxes: a click on the other box makes it the tool, tinted green over the view; another
// takes it out of the tools and the tint goes, a third brings both back.
TEST_F(DialogWindowTest, ACombinesToolIsTintedInItsOperationsColourAndAClickTogglesIt) {
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 20}, {"depth", 20}, {"height", 20}}));
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 20}, {"depth", 20}, {"height", 20},
                                 {"position", Json::array({-40, 0, 0})}}));
  ASSERT_TRUE(call("set_view", {{"view", "iso"}}));
  const auto tool = settled_widget("ribbon-tool", "Combiner");
  ASSERT_TRUE(tool);
  click(*tool);
  // The hint lasts three seconds: looked for at once, not after the window has settled on a slow run.
  EXPECT_TRUE(wait_widget("status", "Combiner : cliquer les corps outils dans la vue ou l'arbre ; applique a la "
                                    "fermeture de la fenetre"));
  ASSERT_TRUE(settled_widget("window", "feature-properties"));
  const auto combine = [&] {
    const auto got = call("get_feature", {{"id", 3}});
    return got ? (*got)["feature"]["kind"]["Combine"] : Json();
  };
  const auto wait_tools = [&](std::size_t n) {
    Json seen;
    wait_until([&] { return (seen = combine()["tools"]).size() == n; });
    return seen.size();
  };
  ASSERT_EQ(wait_tools(0), 0u) << "the tools are the user's to click";
  const auto view = settled_widget("view", "part-view");
  ASSERT_TRUE(view);
  wait_idle();
  const auto at = project_in(*view, {-40, 0, 10});  // the tool's top face
  const auto window = widget("window", "feature-properties");
  ASSERT_TRUE(window);
  ASSERT_FALSE(at[0] >= window->x0 && at[0] <= window->x1 && at[1] >= window->y0 && at[1] <= window->y1);
  // The pointer away from the box, so that the hover's own tint is not sampled.
  const auto sample = [&] {
    point_at(int(view->x0) + 20, int(view->y1) - 20);
    const auto p = picture();
    return p ? p->at(int(at[0]), int(at[1])) : Rgb{};
  };
  const Rgb untinted = sample();
  click(at[0], at[1]);
  ASSERT_EQ(wait_tools(1), 1u) << combine().dump();
  const Rgb green = sample();
  EXPECT_GT(int(green.g) - int(green.r), int(untinted.g) - int(untinted.r) + 8) << "the tool's tint";

  wait_idle();
  click(at[0], at[1]);
  ASSERT_EQ(wait_tools(0), 0u) << combine().dump();
  const Rgb plain = sample();
  EXPECT_GT(int(green.g) - int(green.r), int(plain.g) - int(plain.r) + 8) << "the tool's tint, then none";

  wait_idle();
  click(at[0], at[1]);
  ASSERT_EQ(wait_tools(1), 1u) << combine().dump();
  EXPECT_LT(colour_gap(sample(), green), 12) << "the tint again";

  // A cut shows its tools red.
  const auto cut = settled_widget("segment", "Couper");
  ASSERT_TRUE(cut);
  click(*cut);
  wait_until([&] { return combine()["op"] == "Difference"; });
  EXPECT_EQ(combine()["op"], "Difference");
  const Rgb red = sample();
  EXPECT_GT(int(red.r) - int(red.g), int(untinted.r) - int(untinted.g) + 8) << "the cut's tint";

  EXPECT_EQ(close(), 0);
}

// A free move about Z, selected in the tree, shows its ring round the axis; dragged along the ring from its
// grip it turns the body by whole half degrees, one undo step for the drag.
TEST_F(DialogWindowTest, AFreeMovesRingTurnsTheBodyByHalfDegreesInOneStep) {
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 20}, {"depth", 20}, {"height", 20}}));
  ASSERT_TRUE(call("add_feature", {{"feature", Json::parse(R"({"Move": {"translation": [0, 0, 0],
                                                                        "axis": {"Base": "Z"}}})")}}));
  ASSERT_TRUE(call("set_view", {{"view", "iso"}}));
  const auto angle = [&] {
    const auto got = call("get_feature", {{"id", 2}});
    return got ? (*got)["feature"]["kind"]["Move"]["angle"].get<double>() : std::nan("");
  };
  ASSERT_EQ(angle(), 0.0) << call("get_feature", {{"id", 2}})->dump();
  const auto row = settled_widget("tree-row", "p0/f2");
  ASSERT_TRUE(row);
  click(*row);
  const auto ring = settled_widget("gizmo-ring", "z");
  ASSERT_TRUE(ring) << call("get_ui_state", Json::object())->dump();
  const auto view = settled_widget("view", "part-view");
  ASSERT_TRUE(view);
  // Along the ring from its grip, away from the arrows: across the line to the body's centre.
  const auto middle = project_in(*view, {0, 0, 0});
  const float rx = ring->cx() - middle[0], ry = ring->cy() - middle[1], n = std::hypot(rx, ry);
  ASSERT_GT(n, 10.0f);
  const std::size_t before = history()["done"].size();
  drag(ring->cx(), ring->cy(), -40 * ry / n, 40 * rx / n);
  double turned = 0;
  wait_until([&] { return (turned = angle()) != 0.0; });
  EXPECT_GT(std::abs(turned), 5.0) << "the ring's top pulled sideways turns the body";
  EXPECT_EQ(std::fmod(std::abs(turned) * 2, 1.0), 0.0) << turned;
  wait_until([&] { return history()["done"].size() == before + 1; });
  const Json after = history()["done"];
  ASSERT_EQ(after.size(), before + 1) << after.dump();
  EXPECT_EQ(close(), 0);
}

// An offset plane made from a top face clicked in the view, its distance typed in its editor; selected
// in the tree it shows its frame's handles, and a corner pulled out is one "Cadre du plan" step.
TEST_F(DialogWindowTest, AnOffsetPlaneOnAClickedFaceIsFramedByPullingItsCorner) {
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 40}, {"depth", 30}, {"height", 10}}));
  ASSERT_TRUE(call("set_view", {{"view", "top"}}));
  const auto view = settled_widget("view", "part-view");
  ASSERT_TRUE(view);
  wait_idle();
  // The new box's feature window closed by its OK first: it stands over the box's top face.
  if (const auto box_ok = wait_widget("button", "feature-ok")) {
    click(*box_ok);
    wait_until([&] { return !(widget("window", "feature-properties")); });
  }
  ASSERT_FALSE(widget("window", "feature-properties"));
  const auto top = project_in(*view, {8, 12, 5});
  click(top[0], top[1]);
  Json picks;
  for (Patience waiting; waiting.more();) {
    picks = (*call("get_ui_state", Json::object()))["selection"];
    if (picks.is_object() && picks.contains("faces") && !picks["faces"].empty()) break;
    std::this_thread::sleep_for(50ms);
  }
  const auto planes = settled_widget("ribbon-tool", "Plan");
  ASSERT_TRUE(planes);
  click(*planes);
  const auto offset = settled_widget("menu_item", "Plan de decalage");
  ASSERT_TRUE(offset) << picks.dump();
  const std::size_t before = history()["done"].size();
  click(*offset);
  ASSERT_TRUE(settled_widget("window", "feature-properties"));
  const auto plane = [&] {
    const auto got = call("get_feature", {{"id", 2}});
    return got ? (*got)["feature"]["kind"]["Construction"]["OffsetPlane"] : Json();
  };
  ASSERT_TRUE(plane().is_object()) << call("list_features", Json::object())->dump();
  EXPECT_NE(plane()["plane"].dump().find("Face"), std::string::npos)
      << "the clicked face: " << plane().dump() << " picked " << picks.dump();
  type_into("distance", "15");
  Json seen;
  wait_until([&] { return (seen = plane())["distance"] == 15.0; });
  EXPECT_EQ(seen["distance"], 15.0) << seen.dump();
  const auto ok = settled_widget("button", "feature-ok");
  ASSERT_TRUE(ok);
  click(*ok);
  wait_until([&] { return !(widget("window", "feature-properties")); });
  EXPECT_GT(history()["done"].size(), before);

  // The construction group of the tree opens closed: opened, its plane's row.
  std::optional<Widget> group;
  for (Patience waiting; waiting.more() && !group;) {
    for (const Widget& w : widgets())
      if (w.role == "tree-row" && w.label.starts_with("p0") && w.label.ends_with("/construction")) group = w;
    if (!group) std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(group);
  if (!widget("tree-row", "p0/f2")) click(*group);
  const auto row = settled_widget("tree-row", "p0/f2");
  ASSERT_TRUE(row);
  // The pointer over the plane's row lights the plane in the view; away, it is plain again.
  const auto plane_pixels = [&](bool on_row) {
    if (on_row)
      point_at(row->cx(), row->cy());
    else
      point_at(view->x0 + 20, view->y1 - 20);
    wait_idle();
    return picture();
  };
  const auto lit = plane_pixels(true), plain = plane_pixels(false);
  ASSERT_TRUE(lit && plain);
  const auto middle = project_in(*view, {0, 0, 20});
  int orange = 0;
  for (int dy = -20; dy <= 20; dy += 5)
    for (int dx = -20; dx <= 20; dx += 5) {
      const Rgb a = lit->at(int(middle[0]) + dx, int(middle[1]) + dy), b = plain->at(int(middle[0]) + dx, int(middle[1]) + dy);
      orange += (a.r - a.b) > (b.r - b.b) + 6;
    }
  EXPECT_GT(orange, 40) << "of 81 samples the hovered row's plane is the more orange";
  click(*row);
  const auto centre = settled_widget("plane-handle", "centre");
  const auto corner = settled_widget("plane-handle", "corner2");
  ASSERT_TRUE(centre && corner) << call("get_ui_state", Json::object())->dump();
  const float dx = corner->cx() - centre->cx(), dy = corner->cy() - centre->cy(), n = std::hypot(dx, dy);
  ASSERT_GT(n, 20.0f);
  const Json done = history()["done"];
  drag(corner->cx(), corner->cy(), 40 * dx / n, 40 * dy / n);
  Json views;
  for (Patience waiting; waiting.more();) {
    views = (*call("get_part", Json::object()))["plane_views"];
    if (views.is_array() && !views.empty()) break;
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(views.is_array() && views.size() == 1u) << views.dump();
  EXPECT_EQ(views[0]["feature"], 2);
  Json after;
  wait_until([&] { return (after = history()["done"]).size() != done.size(); });
  ASSERT_EQ(after.size(), done.size() + 1) << after.dump();
  EXPECT_EQ(after.back(), "Cadre du plan") << after.dump();
  EXPECT_EQ(close(), 0);
}

// Fillet, Chamfer and Shell started with nothing selected and left by Escape leave no feature behind in the
// tree or the timeline, and the status line says why; so does a new Form discarded from the command bar.
TEST_F(DialogWindowTest, EscapeInANewFinishDialogAndADiscardedFormLeaveNoFeature) {
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 30}, {"depth", 30}, {"height", 30}}));
  const auto count = [&] { return (*call("list_features", Json::object()))["features"].size(); };
  ASSERT_EQ(count(), 1u);
  for (const std::string name : {"Conge", "Chanfrein", "Coque"}) {
    SCOPED_TRACE(name);
    const auto tool = settled_widget("ribbon-tool", name);
    ASSERT_TRUE(tool);
    click(*tool);
    ASSERT_TRUE(settled_widget("window", "feature-properties"));
    ASSERT_EQ(count(), 2u);
    key("Escape");
    wait_until([&] { return count() == 1u; });
    EXPECT_EQ(count(), 1u);
    EXPECT_FALSE(widget("timeline-chip", name + "1"));
    EXPECT_TRUE(wait_widget("status", name + "1 retiree : elle ne cree aucune geometrie"));
  }
  // The Form tab opens a new Form; the command bar's cross discards it, and its row goes with it.
  const auto form_tab = settled_widget("workspace-tab", "Forme");
  ASSERT_TRUE(form_tab);
  click(*form_tab);
  ASSERT_TRUE(wait_until([&] { return count() == 2u; }));
  const Json editing = (*call("get_ui_state", Json::object()))["editing"];
  ASSERT_TRUE(editing.is_object() && editing["name"] == "Forme1") << editing.dump();
  const std::string row = "p0/f" + std::to_string(editing["id"].get<int>());
  ASSERT_TRUE(wait_widget("tree-row", row));
  const auto discard = settled_widget("button", "x");
  ASSERT_TRUE(discard);
  click(*discard);
  EXPECT_TRUE(wait_until([&] { return count() == 1u; }));
  EXPECT_TRUE(wait_widget("status", "Forme abandonnee")) << [&] {
    std::string shown;
    for (const Widget& w : widgets())
      if (w.role == "status") shown += w.label + " | ";
    for (const std::string& l : log_lines()) shown += "\n" + l;
    return shown;
  }();
  EXPECT_TRUE(wait_widget_gone("tree-row", row));
  EXPECT_FALSE(widget("timeline-chip", "Forme1"));
  EXPECT_EQ(close(), 0);
}


// Fillet, Chamfer, Shell and Fillet clicked on the ribbon one after the other, nothing picked: each tool
// takes the place of the empty feature before it, so one new feature is left, and Escape takes it out too.
TEST_F(DialogWindowTest, QuickClicksOnTheRibbonLeaveNoEmptyFeatureBehind) {
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 30}, {"depth", 30}, {"height", 30}}));
  const auto count = [&] { return (*call("list_features", Json::object()))["features"].size(); };
  ASSERT_EQ(count(), 1u);
  std::vector<Widget> tools;
  for (const std::string name : {"Conge", "Chanfrein", "Coque", "Conge"}) {
    const auto tool = settled_widget("ribbon-tool", name);
    ASSERT_TRUE(tool) << name;
    tools.push_back(*tool);
  }
  const std::size_t steps = history()["done"].size();
  for (const Widget& tool : tools) click(tool);
  ASSERT_TRUE(settled_widget("window", "feature-properties"));
  wait_idle();
  Json features = (*call("list_features", Json::object()))["features"];
  EXPECT_EQ(features.size(), 2u) << features.dump();
  EXPECT_NE(features.back().dump().find("Fillet"), std::string::npos) << features.dump();
  EXPECT_EQ(history()["done"].size(), steps + 1) << history().dump();
  key("Escape");
  EXPECT_TRUE(wait_until([&] { return count() == 1u; }));
  EXPECT_EQ(close(), 0);
}

// A Shell opened on the front face with a wall thicker than the box fails. OK keeps it in the timeline, in
// error, with its undo steps, and the status line says so; an edge clicked while it waits for faces is
// answered in the status line.
TEST_F(DialogWindowTest, AFailedShellStaysInErrorOnOkAndAnEdgeClickIsAnswered) {
  start();
  std::optional<Widget> view;
  ASSERT_NO_FATAL_FAILURE(front_box_and_tool(30, 30, 30, "Coque", view));
  wait_idle();
  const auto [cx, cy] = model_centre();
  ASSERT_GT(cx, 0);
  // The front face's top side, where the nearer of the two top sides facing the view shows.
  const auto m = call("mass_properties", Json::object());
  const auto part = settled_widget("view", "part-view");
  ASSERT_TRUE(m && part);
  const Json& c = (*m)["center"];
  float top = 1e9f;
  for (const float dy : {-15.0f, 15.0f})
    top = std::min(top, project_in(*part, {c[0].get<float>(), c[1].get<float>() + dy, c[2].get<float>() + 15.0f})[1]);
  ASSERT_LT(top, float(cy) - 20.0f) << cy;
  click(static_cast<float>(cx), std::round(top));
  EXPECT_TRUE(wait_widget("status", "La coque prend des faces : cliquer une face, pas une arete"));
  EXPECT_TRUE(wait_list(2, "Shell", "faces", 0).empty());

  click(float(cx), float(cy));
  ASSERT_EQ(wait_list(2, "Shell", "faces", 1).size(), 1u);
  type_into("thickness", "40");
  ASSERT_TRUE(wait_until([&] {
    const auto got = call("get_feature", {{"id", 2}});
    return got && (*got)["feature"]["kind"]["Shell"]["thickness"] == 40.0;
  }));
  wait_idle();
  const std::size_t steps = history()["done"].size();
  const auto ok = settled_widget("button", "feature-ok");
  ASSERT_TRUE(ok);
  click(*ok);
  const std::string kept = "Coque1 reste dans l'historique, en erreur : ";
  std::string said;
  EXPECT_TRUE(wait_until([&] {
    for (const Widget& w : widgets())
      if (w.role == "status" && w.label.starts_with(kept)) said = w.label;
    return !said.empty();
  }));
  wait_idle();
  EXPECT_EQ((*call("list_features", Json::object()))["features"].size(), 2u);
  EXPECT_EQ(history()["done"].size(), steps);
  EXPECT_TRUE(wait_widget("timeline-chip", "Coque1"));
  EXPECT_EQ(close(), 0);
}

// A part holding only a sketch: Home turns the view to the isometric one and frames the sketch about the
// view's middle, no window standing over it (the sketch's own, opened by the call, closed).
TEST_F(DialogWindowTest, HomeFramesAPartHoldingOnlyASketch) {
  start();
  ASSERT_TRUE(call("create_sketch", {{"plane", "XY"},
                                     {"entities", Json::parse(R"([{"type": "rectangle", "corner": [100, 50],
                                                                   "width": 40, "height": 20}])")}}));
  (void)call("close_dialog", Json::object());
  wait_idle();
  const auto home = settled_widget("button", "view-home-part");
  ASSERT_TRUE(home);
  click(*home);
  Json camera;
  EXPECT_TRUE(wait_until([&] {
    camera = (*call("get_ui_state", Json::object()))["camera"];
    return std::abs(camera["target"][0].get<double>() - 120.0) < 1e-3 &&
           std::abs(camera["target"][1].get<double>() - 60.0) < 1e-3;
  })) << camera.dump();
  EXPECT_LT(camera["distance"].get<double>(), 200.0) << camera.dump();
  EXPECT_EQ(close(), 0);
}

// Hole on the ribbon, then a click on the plate's top face: the hole drills where the face was clicked, through
// a point on that face listed before it, and the plate loses the bore's volume.
TEST_F(DialogWindowTest, AHoleDrillsWhereItsPlanarFaceIsClicked) {
  ASSERT_NO_FATAL_FAILURE(start_with_plate());
  const auto view = settled_widget("panel", "vextrel-view");
  ASSERT_TRUE(view);
  std::optional<Widget> window;
  ASSERT_NO_FATAL_FAILURE(open_hole_dialog(window));
  const auto at = project_in(*view, {12.0f, 12.0f, 10.0f});
  click(at[0], at[1]);
  Json features;
  wait_until([&] { return (features = (*call("list_features", Json::object()))["features"]).size() == 4u; });
  ASSERT_EQ(features.size(), 4u) << features.dump();
  EXPECT_NE(features[2].dump().find("Construction"), std::string::npos) << features.dump();
  wait_until([&] { return volume() <= 11999.0; });
  EXPECT_LT(volume(), 11999.0);
  EXPECT_EQ((*call("list_features", Json::object())).dump().find("sphere"), std::string::npos);
  EXPECT_FALSE(widget("callout", "feature-error"));
  EXPECT_EQ(close(), 0);
}

// Hole on the ribbon, then a click on the plate's top face 5 points inside one of its sides, where the side's
// edge would light: the hole drills into the face at that place (a point on the face, the construction point
// before it), not along the edge from one of its ends.
TEST_F(DialogWindowTest, AHoleClickedBesideAFacesEdgeDrillsIntoTheFace) {
  ASSERT_NO_FATAL_FAILURE(start_with_plate());
  const auto view = settled_widget("view", "part-view");
  ASSERT_TRUE(view);
  std::optional<Widget> window;
  ASSERT_NO_FATAL_FAILURE(open_hole_dialog(window));
  // From the middle of the left side's edge 5 points towards the face's middle.
  const auto edge = project_in(*view, {0.0f, 15.0f, 10.0f}), middle = project_in(*view, {20.0f, 15.0f, 10.0f});
  const float dx = middle[0] - edge[0], dy = middle[1] - edge[1], n = std::hypot(dx, dy);
  ASSERT_GT(n, 40.0f);
  const float x = edge[0] + 5.0f * dx / n, y = edge[1] + 5.0f * dy / n;
  ASSERT_FALSE(x >= window->x0 - 8 && x <= window->x1 + 8 && y >= window->y0 - 8 && y <= window->y1 + 8)
      << "the side lies under the feature window";
  click(x, y);
  Json hole;
  wait_until([&] {
    const auto got = call("get_feature", {{"id", 3}});
    hole = got ? (*got)["feature"]["kind"]["Hole"] : Json();
    return hole.is_object() && hole["points"].size() == 1;
  });
  ASSERT_EQ(hole["points"].size(), 1u) << hole.dump();
  EXPECT_TRUE(hole["points"][0].contains("Datum")) << hole.dump();
  const Json features = (*call("list_features", Json::object()))["features"];
  EXPECT_NE(features[2].dump().find("Construction"), std::string::npos) << features.dump();
  wait_until([&] { return volume() <= 11999.0; });
  EXPECT_LT(volume(), 11999.0);
  EXPECT_FALSE(widget("callout", "feature-error"));
  EXPECT_EQ(close(), 0);
}

// The point a face click gave the hole, taken off with its cross: its construction point leaves the model
// with it, and one Ctrl Z brings both back.
TEST_F(DialogWindowTest, AClickedHolePointTakenOffWithItsCrossLeavesNoConstructionPoint) {
  ASSERT_NO_FATAL_FAILURE(start_with_plate());
  const auto view = settled_widget("view", "part-view");
  ASSERT_TRUE(view);
  std::optional<Widget> window;
  ASSERT_NO_FATAL_FAILURE(open_hole_dialog(window));
  const auto at = project_in(*view, {20.0f, 15.0f, 10.0f});
  ASSERT_FALSE(at[0] >= window->x0 - 8 && at[0] <= window->x1 + 8 && at[1] >= window->y0 - 8 && at[1] <= window->y1 + 8)
      << "the top face lies under the feature window";
  click(at[0], at[1]);
  const auto points = [&] {
    const auto got = call("get_feature", {{"id", 3}});
    return got ? (*got)["feature"]["kind"]["Hole"]["points"].size() : 99u;
  };
  const auto features = [&] { return (*call("list_features", Json::object()))["features"].size(); };
  wait_until([&] { return points() == 1 && features() == 4; });
  ASSERT_EQ(points(), 1u);
  ASSERT_EQ(features(), 4u);
  const auto cross = settled_widget("button", "remove-point/0");
  ASSERT_TRUE(cross);
  click(*cross);
  wait_until([&] { return points() == 0 && features() == 3; });
  EXPECT_EQ(points(), 0u);
  EXPECT_EQ(features(), 3u) << (*call("list_features", Json::object())).dump();
  key("ctrl+z");
  wait_until([&] { return points() == 1 && features() == 4; });
  EXPECT_EQ(points(), 1u);
  EXPECT_EQ(features(), 4u);
  EXPECT_EQ(close(), 0);
}

// A flange under a tall boss: a hole placed by a click on the flange's top face, made through all, drills
// down through the flange (the model's middle lies above that face), and the flange loses a through bore.
TEST_F(DialogWindowTest, AThroughHoleClickedOnAFlangeUnderATallBossDrillsThroughTheFlange) {
  start();
  ASSERT_TRUE(call("create_sketch", {{"plane", "XY"},
                                     {"entities", Json::parse(R"([{"type": "rectangle", "corner": [-40, -30],
                                                                   "width": 40, "height": 30}])")}}));
  ASSERT_TRUE(call("extrude", {{"sketch", 1}, {"distance", 5}}));
  ASSERT_TRUE(call("create_sketch", {{"plane", "XY"},
                                     {"offset", 5},
                                     {"entities", Json::parse(R"([{"type": "rectangle", "corner": [-40, -30],
                                                                   "width": 10, "height": 10}])")}}));
  ASSERT_TRUE(call("extrude", {{"sketch", 3}, {"distance", 40}}));
  const double solid = 40.0 * 30.0 * 5.0 + 10.0 * 10.0 * 40.0;
  wait_until([&] { return std::abs(volume() - solid) <= 1e-6; });
  ASSERT_NEAR(volume(), solid, 1e-6);
  // Seen from a camera of its own, the flange left of the view's middle, clear of the feature window.
  ASSERT_TRUE(call("set_view", {{"fit", false},
                                {"camera", {{"yaw", -45.0}, {"pitch", 35.0}, {"distance", 140.0},
                                            {"target", Json::array({0.0, -10.0, 5.0})}}}}));
  wait_idle();
  const auto view = settled_widget("view", "part-view");
  ASSERT_TRUE(view);
  const auto tool = settled_widget("ribbon-tool", "Percage");
  ASSERT_TRUE(tool);
  click(*tool);
  ASSERT_TRUE(settled_widget("window", "feature-properties"));
  const auto at = project_in(*view, {-8.0f, -6.0f, 5.0f});
  const auto window = widget("window", "feature-properties");
  ASSERT_TRUE(window);
  ASSERT_FALSE(at[0] >= window->x0 - 8 && at[0] <= window->x1 + 8 && at[1] >= window->y0 - 8 && at[1] <= window->y1 + 8)
      << "the flange's point lies under the feature window";
  ASSERT_TRUE(at[0] > view->x0 + 10 && at[0] < view->x1 - 10 && at[1] > view->y0 + 10 && at[1] < view->y1 - 10);
  click(at[0], at[1]);
  Json hole;
  wait_until([&] {
    const auto got = call("get_feature", {{"id", 5}});
    hole = got ? (*got)["feature"]["kind"]["Hole"] : Json();
    return hole.is_object() && hole["points"].size() == 1;
  });
  ASSERT_EQ(hole["points"].size(), 1u) << hole.dump();
  const auto through = settled_widget("check-box", "through");
  ASSERT_TRUE(through);
  click(*through);
  wait_until([&] {
    const auto got = call("get_feature", {{"id", 5}});
    hole = got ? (*got)["feature"]["kind"]["Hole"] : Json();
    return hole.is_object() && hole["through"] == true;
  });
  ASSERT_EQ(hole["through"], true) << hole.dump();
  const double r = hole["diameter"].get<double>() / 2.0;
  ASSERT_GT(r, 0.0) << hole.dump();
  const double drilled = solid - 3.141592653589793 * r * r * 5.0;
  // Measured on the mesh of a curved solid: within a thousandth.
  wait_until([&] { return std::abs(volume() - drilled) <= 1e-3 * drilled; });
  EXPECT_NEAR(volume(), drilled, 1e-3 * drilled) << hole.dump();
  EXPECT_FALSE(widget("callout", "feature-error"));
  EXPECT_EQ(close(), 0);
}

// Draft on the ribbon with nothing selected: the top face clicked in the view becomes its neutral plane,
// which its dialog waits for first; then the front face clicked is a face to draft and a Ctrl click adds the
// right side; the front face clicked again leaves the list.
TEST_F(DialogWindowTest, ADraftStartedEmptyTakesItsPlaneAndFacesFromClicksInTheView) {
  start();
  std::optional<Widget> view;
  ASSERT_NO_FATAL_FAILURE(front_box_and_tool(20, 10, 5, "Depouille", view));
  ASSERT_NO_FATAL_FAILURE(view_draft_box());
  view = settled_widget("view", "part-view");
  ASSERT_TRUE(view);
  const auto window = settled_widget("window", "feature-properties");
  ASSERT_TRUE(window);
  const auto top = project_in(*view, {0.0f, 0.0f, 2.5f}), front = project_in(*view, {0.0f, -5.0f, 0.0f}),
             side = project_in(*view, {10.0f, 0.0f, 0.0f});
  for (const auto& at : {top, front, side})
    ASSERT_TRUE(!(at[0] >= window->x0 - 8 && at[0] <= window->x1 + 8 && at[1] >= window->y0 - 8 &&
                  at[1] <= window->y1 + 8) &&
                at[0] > view->x0 + 10 && at[0] < view->x1 - 10 && at[1] > view->y0 + 10 && at[1] < view->y1 - 10)
        << at[0] << ", " << at[1];
  click(top[0], top[1]);
  Json draft = draft_with_a_face_plane();
  ASSERT_EQ(draft["plane"]["Face"]["name"], "F1/top") << draft.dump();
  EXPECT_TRUE(draft["faces"].empty()) << draft.dump();
  click(front[0], front[1]);
  EXPECT_EQ(face_names(wait_list(2, "Draft", "faces", 1)), std::vector<std::string>{"F1/front"});
  ctrl_click(side[0], side[1]);
  EXPECT_EQ(face_names(wait_list(2, "Draft", "faces", 2)), (std::vector<std::string>{"F1/front", "F1/right"}));
  click(front[0], front[1]);
  EXPECT_EQ(face_names(wait_list(2, "Draft", "faces", 1)), std::vector<std::string>{"F1/right"});
  EXPECT_EQ(close(), 0);
}

// The measure tool left open, then Draft on the ribbon: the tool shuts as the dialog opens, and the faces
// clicked in the view go to the draft (its neutral plane, then a face to draft), not to the measure, which
// took them and left the new draft empty to be taken out.
TEST_F(DialogWindowTest, ADraftOpenedWhileMeasuringTakesTheFacesClicked) {
  start();
  ASSERT_NO_FATAL_FAILURE(draft_box());
  const auto measure = ribbon_tool("Mesurer");
  ASSERT_TRUE(measure);
  click(*measure);
  ASSERT_TRUE(wait_widget("measure-item", "a choisir"));
  ASSERT_NO_FATAL_FAILURE(view_draft_box());
  const auto tool = ribbon_tool("Depouille");
  ASSERT_TRUE(tool);
  click(*tool);
  ASSERT_NO_FATAL_FAILURE(draft_takes_plane_then_face({0.0f, 0.0f, 2.5f}, {0.0f, -5.0f, 0.0f}, "F1/front"));
  const Json state = *call("get_ui_state", Json::object());
  EXPECT_EQ(state["measure"]["open"], false) << state.dump();
  EXPECT_TRUE(state["measure"]["items"].empty()) << state.dump();
  EXPECT_EQ(close(), 0);
}

// A draft's face clicked just under its top edge, where the edge lit and took the click, so that the face
// never reached the draft's list: the dialog lights faces only, and the face beside the edge is taken.
TEST_F(DialogWindowTest, ADraftTakesAFaceClickedBesideItsEdge) {
  start();
  ASSERT_NO_FATAL_FAILURE(draft_box());
  ASSERT_NO_FATAL_FAILURE(view_draft_box());
  const auto tool = ribbon_tool("Depouille");
  ASSERT_TRUE(tool);
  click(*tool);
  // 0.3 mm under the front face's top edge: a pixel or two on the screen.
  ASSERT_NO_FATAL_FAILURE(draft_takes_plane_then_face({0.0f, 0.0f, 2.5f}, {0.0f, -5.0f, 2.2f}, "F1/front"));
  EXPECT_EQ(close(), 0);
}

// A tool left waiting for a plane (`tool` on the ribbon's `tab`, its `prompt` shown), then Draft on the
// ribbon: the plane is no longer awaited once the dialog opens, and the faces clicked go to the draft: the
// top face at `top` its neutral plane, then the face at `side`, named `side_name`, a face to draft.
void DialogWindowTest::draft_after_a_plane_wait(const std::string& tab, const std::string& tool,
                                                const std::string& prompt, std::array<float, 3> top_point,
                                                std::array<float, 3> side_point, const std::string& side_name) {
  start();
  ASSERT_NO_FATAL_FAILURE(draft_box());
  ASSERT_NO_FATAL_FAILURE(view_draft_box());
  const auto tab_row = settled_widget("workspace-tab", tab);
  ASSERT_TRUE(tab_row);
  click(*tab_row);
  const auto waiting = ribbon_tool(tool);
  ASSERT_TRUE(waiting);
  click(*waiting);
  ASSERT_TRUE(wait_widget("status", prompt));
  const auto solid = settled_widget("workspace-tab", "Solide");
  ASSERT_TRUE(solid);
  click(*solid);
  const auto draft_tool = ribbon_tool("Depouille");
  ASSERT_TRUE(draft_tool);
  click(*draft_tool);
  ASSERT_TRUE(settled_widget("window", "feature-properties"));
  ASSERT_EQ((*call("list_features", Json::object()))["features"].size(), 2u) << "a box and the draft";
  ASSERT_NO_FATAL_FAILURE(draft_takes_plane_then_face(top_point, side_point, side_name));
  EXPECT_TRUE((*call("get_ui_state", Json::object()))["editing"].is_null());
}

void DialogWindowTest::draft_takes_plane_then_face(std::array<float, 3> top_point, std::array<float, 3> side_point,
                                                   const std::string& side_name) {
  const auto window = settled_widget("window", "feature-properties");
  ASSERT_TRUE(window);
  const auto view = settled_widget("view", "part-view");
  ASSERT_TRUE(view);
  const auto top = project_in(*view, top_point), side = project_in(*view, side_point);
  for (const auto& at : {top, side})
    ASSERT_FALSE(at[0] >= window->x0 - 8 && at[0] <= window->x1 + 8 && at[1] >= window->y0 - 8 &&
                 at[1] <= window->y1 + 8)
        << at[0] << ", " << at[1];
  click(top[0], top[1]);
  Json draft = draft_with_a_face_plane();
  ASSERT_TRUE(draft.is_object()) << "the draft is gone: " << call("list_features", Json::object())->dump();
  EXPECT_EQ(draft["plane"]["Face"]["name"], "F1/top") << draft.dump();
  click(side[0], side[1]);
  const Json faces = wait_list(2, "Draft", "faces", 1);
  ASSERT_EQ(faces.size(), 1u) << faces.dump();
  EXPECT_EQ(faces[0]["name"], side_name);
}

// Sketch with nothing selected waits for its plane: it took every click from the draft, which kept "Faces:
// none" and its neutral plane to pick.
TEST_F(DialogWindowTest, ADraftOpenedWhileSketchWaitsForItsPlaneTakesTheFacesClicked) {
  draft_after_a_plane_wait("Solide", "Esquisse", "Esquisse : cliquez un plan ou une face plane (Echap pour annuler)",
                           {0.0f, 0.0f, 2.5f}, {0.0f, -5.0f, 0.0f}, "F1/front");
  if (HasFatalFailure()) return;
  EXPECT_EQ(close(), 0);
}

// The Section tool's pick took the first click as its cut. The section keeps its plane, as Escape leaves it:
// XZ takes the front half away, and the faces are clicked on the half left.
TEST_F(DialogWindowTest, ADraftOpenedWhileTheSectionWaitsForItsPlaneTakesTheFacesClicked) {
  draft_after_a_plane_wait("Inspecter", "Section",
                           "Coupe : cliquez un plan ou une face plane, dans la vue ou l'arbre (Echap pour garder le "
                           "plan)",
                           {0.0f, 2.5f, 2.5f}, {10.0f, 2.5f, 0.0f}, "F1/right");
  if (HasFatalFailure()) return;
  const Json state = *call("get_ui_state", Json::object());
  EXPECT_EQ(state["section"]["plane"], Json::parse(R"({"Base": "XZ"})")) << state.dump();
  EXPECT_EQ(close(), 0);
}

// A sketch on the plate's top face extruded as a cut on one side: the cut goes up, out of the plate, and
// removes nothing. OK takes it out again and the status line says it creates no geometry; the plate is whole.
TEST_F(DialogWindowTest, ACutThatRemovesNothingIsTakenOutWithAWord) {
  start();
  ASSERT_TRUE(call("create_sketch", {{"plane", "XY"},
                                     {"entities", Json::parse(R"([{"type": "rectangle", "corner": [0, 0],
                                                                   "width": 40, "height": 30}])")}}));
  ASSERT_TRUE(call("extrude", {{"sketch", 1}, {"distance", 10}}));
  ASSERT_TRUE(call("create_sketch", {{"face", "F2/end"},
                                     {"entities", Json::parse(R"([{"type": "circle", "center": [5, 5], "radius": 3}])")}}));
  const auto sketch_row = settled_widget("tree-row", "p0/f3");
  ASSERT_TRUE(sketch_row);
  click(*sketch_row);
  const auto tool = settled_widget("ribbon-tool", "Extrusion");
  ASSERT_TRUE(tool);
  click(*tool);
  ASSERT_TRUE(settled_widget("window", "feature-properties"));
  const auto cut = settled_widget("segment", "Coupe");
  ASSERT_TRUE(cut);
  click(*cut);
  std::string op;
  wait_until([&] {
    const auto got = call("get_feature", {{"id", 4}});
    op = got ? (*got)["feature"]["kind"]["Extrude"]["op"].dump() : "";
    return op == "\"Difference\"";
  });
  ASSERT_EQ(op, "\"Difference\"");
  const auto ok = settled_widget("button", "feature-ok");
  ASSERT_TRUE(ok);
  click(*ok);
  EXPECT_TRUE(wait_widget("status", "Extrusion2 retiree : elle ne cree aucune geometrie"));
  std::size_t count = 0;
  wait_until([&] { return (count = (*call("list_features", Json::object()))["features"].size()) == 3u; });
  EXPECT_EQ(count, 3u);
  const auto mass = call("mass_properties", Json::object());
  ASSERT_TRUE(mass);
  EXPECT_NEAR((*mass)["volume_mm3"].get<double>(), 40.0 * 30.0 * 10.0, 1e-6);
  EXPECT_EQ(close(), 0);
}


// A face left selected with no dialog open, then a draft opened again from its chip: a click on that face
// left the view's selection as it was, so that the dialog saw no change and the face stayed out of its list
// (and in the view's selection) without a word. The click is taken like any other, and the next one on the
// face takes it back out.
TEST_F(DialogWindowTest, ADraftTakesAClickOnAFaceThatWasAlreadySelected) {
  start();
  ASSERT_NO_FATAL_FAILURE(draft_box());
  ASSERT_NO_FATAL_FAILURE(view_draft_box());
  const auto view = settled_widget("view", "part-view");
  ASSERT_TRUE(view);
  const auto front = project_in(*view, {0.0f, -5.0f, 0.0f}), side = project_in(*view, {10.0f, 0.0f, 0.0f});
  // The draft: its neutral plane chosen in the list, the front face clicked, OK.
  ASSERT_NO_FATAL_FAILURE(draft_front_face_on_xy(front));
  const auto ok = settled_widget("button", "feature-ok");
  ASSERT_TRUE(ok);
  click(*ok);
  ASSERT_TRUE(wait_widget_gone("window", "feature-properties"));
  wait_idle();
  // The right side selected with no dialog open; the draft opened again keeps it selected.
  click(side[0], side[1]);
  wait_until([&] { return selected_faces() == std::vector<std::string>{"F1/right"}; });
  ASSERT_EQ(selected_faces(), std::vector<std::string>{"F1/right"});
  const auto chip = settled_widget("timeline-chip", "Depouille1");
  ASSERT_TRUE(chip);
  double_click_until(*chip, [&] { return widget("window", "feature-properties").has_value(); });
  ASSERT_TRUE(settled_widget("window", "feature-properties"));
  wait_idle();
  ASSERT_EQ(selected_faces(), std::vector<std::string>{"F1/right"});
  click(side[0], side[1]);
  EXPECT_EQ(face_names(wait_list(2, "Draft", "faces", 2)), (std::vector<std::string>{"F1/front", "F1/right"}));
  wait_until([&] { return selected_faces().empty(); });
  EXPECT_TRUE(selected_faces().empty()) << "the click is taken once";
  click(side[0], side[1]);
  EXPECT_EQ(face_names(wait_list(2, "Draft", "faces", 1)), std::vector<std::string>{"F1/front"});
  EXPECT_EQ(close(), 0);
}

// A draft of the front face opened again over the front and right faces selected: a Ctrl click on the
// front face, which the view's toggle takes out of the selection, takes it out of the draft's list; one over
// no face changes nothing; one on the top face adds the top alone, the faces selected before left out.
TEST_F(DialogWindowTest, ADraftTakesACtrlClickAsAPlainClickOverASelection) {
  start();
  ASSERT_NO_FATAL_FAILURE(draft_box());
  ASSERT_NO_FATAL_FAILURE(view_draft_box());
  const auto view = settled_widget("view", "part-view");
  ASSERT_TRUE(view);
  const auto front = project_in(*view, {0.0f, -5.0f, 0.0f}), side = project_in(*view, {10.0f, 0.0f, 0.0f}),
             top = project_in(*view, {0.0f, 0.0f, 2.5f});
  ASSERT_NO_FATAL_FAILURE(draft_front_face_on_xy(front));
  // The dialog shut, the front and right faces selected, the draft opened again from its chip.
  const auto reopen_over_front_and_right = [&] {
    const auto ok = settled_widget("button", "feature-ok");
    ASSERT_TRUE(ok);
    click(*ok);
    ASSERT_TRUE(wait_widget_gone("window", "feature-properties"));
    wait_idle();
    click(front[0], front[1]);
    wait_until([&] { return selected_faces() == std::vector<std::string>{"F1/front"}; });
    ctrl_click(side[0], side[1]);
    wait_until([&] { return selected_faces().size() == 2; });
    ASSERT_EQ(selected_faces(), (std::vector<std::string>{"F1/front", "F1/right"}));
    const auto chip = settled_widget("timeline-chip", "Depouille1");
    ASSERT_TRUE(chip);
    double_click_until(*chip, [&] { return widget("window", "feature-properties").has_value(); });
    ASSERT_TRUE(settled_widget("window", "feature-properties"));
    wait_idle();
    ASSERT_EQ(selected_faces(), (std::vector<std::string>{"F1/front", "F1/right"}));
  };
  ASSERT_NO_FATAL_FAILURE(reopen_over_front_and_right());
  ctrl_click(front[0], front[1]);
  EXPECT_EQ(face_names(wait_list(2, "Draft", "faces", 0)), std::vector<std::string>{}) << "the front face leaves";
  wait_until([&] { return selected_faces().empty(); });
  EXPECT_TRUE(selected_faces().empty()) << "the click is taken once";
  ctrl_click(front[0], front[1]);
  ASSERT_EQ(face_names(wait_list(2, "Draft", "faces", 1)), std::vector<std::string>{"F1/front"});

  ASSERT_NO_FATAL_FAILURE(reopen_over_front_and_right());
  // Over no face the Ctrl click toggles nothing: neither the list nor the selection changes.
  const auto window = settled_widget("window", "feature-properties");
  ASSERT_TRUE(window);
  const auto above = project_in(*view, {0.0f, 0.0f, 25.0f});
  ASSERT_TRUE(above[0] < window->x0 - 8 && above[1] > view->y0 + 10) << above[0] << ", " << above[1];
  ctrl_click(above[0], above[1]);
  wait_idle();
  EXPECT_EQ(face_names(wait_list(2, "Draft", "faces", 1)), std::vector<std::string>{"F1/front"});
  EXPECT_EQ(selected_faces(), (std::vector<std::string>{"F1/front", "F1/right"}));
  ctrl_click(top[0], top[1]);
  EXPECT_EQ(face_names(wait_list(2, "Draft", "faces", 2)), (std::vector<std::string>{"F1/front", "F1/top"}));
  wait_until([&] { return selected_faces().empty(); });
  EXPECT_TRUE(selected_faces().empty());
  EXPECT_EQ(close(), 0);
}

// A cylinder of radius 20 and height 10 and a sketch of a 10 x 10 square about the axis on XY at
// `offset`, seen from the top; then Emboss on the ribbon with nothing selected, the square's sketch chosen
// in its list, and the emboss, feature 3, shown in its window. The cylinder's volume before it, -1 when a
// step failed.
double DialogWindowTest::emboss_over_cylinder(double offset, std::optional<Widget>& view, std::optional<Widget>& window) {
  start();
  if (HasFatalFailure()) return -1;
  EXPECT_TRUE(call("primitive", {{"shape", "cylinder"}, {"radius", 20}, {"height", 10}}));
  EXPECT_TRUE(call("close_dialog", Json::object()));
  EXPECT_TRUE(call("create_sketch", {{"plane", "XY"}, {"offset", offset},
                                     {"entities", Json::parse(R"([{"type": "rectangle", "corner": [-5, -5],
                                                                   "width": 10, "height": 10}])")}}));
  EXPECT_TRUE(call("close_dialog", Json::object()));
  hide_base_planes();
  EXPECT_TRUE(call("set_view", {{"view", "top"}}));
  wait_idle();
  const double cylinder = volume();
  const auto tool = ribbon_tool("Gaufrage");
  if (!tool) return -1;
  click(*tool);
  window = settled_widget("window", "feature-properties");
  if (!window || !emboss().is_object()) return -1;
  const auto list = settled_widget("drop-down", "emboss");
  if (!list) return -1;
  click(*list);
  const std::string sketch_name = call("get_feature", {{"id", 2}}).value_or(Json::object())["feature"]["name"].get<std::string>();
  const auto entry = wait_widget("menu_check", sketch_name);
  if (!entry) return -1;
  click(*entry);
  if (!wait_until([&] { return emboss()["sketch"] == 2; })) return -1;
  wait_idle();
  view = settled_widget("view", "part-view");
  return cylinder;
}

// Over the cylinder, the square is what a click inside it meets: it chooses the profile; a click on the
// cylinder's top beside it gives the emboss its face, and the square stands 1 mm over the top.
TEST_F(DialogWindowTest, AnEmbossTakesItsProfileAndItsFaceFromClicksInTheView) {
  std::optional<Widget> view, window;
  const double cylinder = emboss_over_cylinder(25, view, window);
  ASSERT_GT(cylinder, 0.0);
  ASSERT_TRUE(view && window);
  const auto inside = project_in(*view, {0.0f, 0.0f, 25.0f}), face = project_in(*view, {14.0f, 0.0f, 10.0f});
  for (const auto& at : {inside, face})
    ASSERT_TRUE(at[0] < window->x0 - 8 && at[0] > view->x0 + 10 && at[1] > view->y0 + 10 && at[1] < view->y1 - 10)
        << at[0] << ", " << at[1];
  click(inside[0], inside[1]);
  EXPECT_TRUE(wait_until([&] { return emboss()["profiles"].size() == 1; })) << emboss().dump();
  wait_idle();
  click(face[0], face[1]);
  EXPECT_TRUE(wait_until([&] { return emboss()["face"]["name"] == "F1/top"; })) << emboss().dump();
  EXPECT_EQ(emboss()["profiles"].size(), 1u) << emboss().dump();
  double seen = -1.0;
  wait_until([&] { return std::abs((seen = volume()) - (cylinder + 100.0)) <= 1e-3; });
  EXPECT_NEAR(seen, cylinder + 100.0, 1e-3) << emboss().dump();
  EXPECT_EQ(close(), 0);
}

// Under the cylinder, the square shows through its top: a click on the top, inside the square, gives the
// emboss the face it waits for, where it chose the square, and the next click there took the square back,
// the face never given; with the face given, a click there chooses the square.
TEST_F(DialogWindowTest, AnEmbossWaitingForItsFaceTakesTheFaceOverAProfileBehindIt) {
  std::optional<Widget> view, window;
  const double cylinder = emboss_over_cylinder(0, view, window);
  ASSERT_GT(cylinder, 0.0);
  ASSERT_TRUE(view && window);
  const auto top = project_in(*view, {0.0f, 0.0f, 10.0f});
  ASSERT_TRUE(top[0] < window->x0 - 8 && top[0] > view->x0 + 10) << top[0];
  click(top[0], top[1]);
  EXPECT_TRUE(wait_until([&] { return emboss()["face"]["name"] == "F1/top"; })) << emboss().dump();
  EXPECT_TRUE(emboss()["profiles"].empty()) << emboss().dump();
  wait_idle();
  click(top[0], top[1]);
  EXPECT_TRUE(wait_until([&] { return emboss()["profiles"].size() == 1; })) << emboss().dump();
  EXPECT_EQ(emboss()["face"]["name"], "F1/top");
  double seen = -1.0;
  wait_until([&] { return std::abs((seen = volume()) - (cylinder + 100.0)) <= 1e-3; });
  EXPECT_NEAR(seen, cylinder + 100.0, 1e-3) << emboss().dump();
  EXPECT_EQ(close(), 0);
}

// A new extrusion's dialog open, waiting for its sketch, when the other document's tab is clicked: the
// empty extrusion goes as Escape takes it out, and no dialog stands over the other document, whose own
// extrusion bears the same id; back in the first document its history holds the sketch alone.
TEST_F(DialogWindowTest, ADialogLeftOpenEndsWithItsDocumentWhenAnotherTabIsShown) {
  start();
  // A tab's name, without the unsaved mark that only the shown tab carries.
  const auto stem = [](const std::string& label) { return label.substr(0, label.find(" *")); };
  const auto shown_tab = [&] {
    for (const Widget& w : widgets())
      if (w.role == "document-tab" && w.selected) return stem(w.label);
    return std::string();
  };
  const auto tab_of = [&](const std::string& name) -> std::optional<Widget> {
    for (Patience waiting; waiting.more();) {
      for (const Widget& w : widgets())
        if (w.role == "document-tab" && stem(w.label) == name) return settled_widget(w.role, w.label);
      std::this_thread::sleep_for(50ms);
    }
    return std::nullopt;
  };
  ASSERT_TRUE(call("create_sketch", {{"plane", "XY"},
                                     {"entities", Json::parse(R"([{"type": "rectangle", "corner": [0, 0],
                                                                   "width": 40, "height": 30}])")}}));
  ASSERT_TRUE(call("extrude", {{"sketch", 1}, {"distance", 10}}));
  ASSERT_TRUE(call("close_dialog", Json::object()));
  wait_until([&] { return std::abs(volume() - 12000.0) <= 1e-6; });
  std::string plate_tab;
  wait_until([&] { return !(plate_tab = shown_tab()).empty(); });
  ASSERT_FALSE(plate_tab.empty());
  ASSERT_NO_FATAL_FAILURE(click_plus_item("Nouvelle piece"));
  std::string new_tab;
  ASSERT_TRUE(wait_until([&] { return !(new_tab = shown_tab()).empty() && new_tab != plate_tab; }));
  ASSERT_TRUE(call("create_sketch", {{"plane", "XY"},
                                     {"entities", Json::parse(R"([{"type": "circle", "center": [0, 0],
                                                                   "radius": 5}])")}}));
  ASSERT_TRUE(call("close_dialog", Json::object()));
  const auto view = settled_widget("view", "part-view");
  ASSERT_TRUE(view);
  point_at(view->cx(), view->cy());
  key("Escape");
  ASSERT_TRUE(wait_until([&] {
    const auto ui = call("get_ui_state", Json::object());
    return ui && (*ui)["selected_feature"].is_null();
  }));
  const auto tool = ribbon_tool("Extrusion");
  ASSERT_TRUE(tool);
  click(*tool);
  ASSERT_TRUE(settled_widget("window", "feature-properties"));
  const auto got = call("get_feature", {{"id", 2}});
  ASSERT_TRUE(got);
  ASSERT_EQ((*got)["feature"]["kind"]["Extrude"]["sketch"], 0) << got->dump();

  const auto plate = tab_of(plate_tab);
  ASSERT_TRUE(plate);
  click(*plate);
  ASSERT_TRUE(wait_until([&] { return shown_tab() == plate_tab; }));
  EXPECT_TRUE(wait_widget_gone("window", "feature-properties"));
  wait_idle();
  const auto ui = call("get_ui_state", Json::object());
  ASSERT_TRUE(ui);
  EXPECT_TRUE((*ui)["dialog"].is_null()) << ui->dump();
  EXPECT_NEAR(volume(), 12000.0, 1e-6);

  const auto back = tab_of(new_tab);
  ASSERT_TRUE(back);
  click(*back);
  ASSERT_TRUE(wait_until([&] { return shown_tab() == new_tab; }));
  wait_idle();
  EXPECT_FALSE(call("get_feature", {{"id", 2}})) << "the empty extrusion stays in its history";
  EXPECT_TRUE(call("get_feature", {{"id", 1}}));
  EXPECT_FALSE(widget("window", "feature-properties"));
  EXPECT_EQ(close(), 0);
}

// The Loft's window open over two sketches and no solid yet: Home frames both profiles in the room
// beside the window, not about the origin under it.
TEST_F(DialogWindowTest, HomeFramesTheSketchesOfALoftBesideItsWindow) {
  start();
  ASSERT_TRUE(call("create_sketch", {{"plane", "XY"},
                                     {"entities", Json::parse(R"([{"type": "rectangle", "corner": [-45, -10],
                                                                   "width": 30, "height": 20}])")}}));
  ASSERT_TRUE(call("create_sketch", {{"plane", "XY"}, {"offset", 30},
                                     {"entities", Json::parse(R"([{"type": "circle", "center": [0, 0], "radius": 8}])")}}));
  // Close on the origin, as a first view of an empty part stands.
  ASSERT_TRUE(call("set_view", {{"fit", false},
                                {"camera", {{"yaw", -45.0}, {"pitch", 30.0}, {"distance", 20.0},
                                            {"target", Json::array({0.0, 0.0, 0.0})}}}}));
  const auto tool = settled_widget("ribbon-tool", "Lissage");
  ASSERT_TRUE(tool);
  click(*tool);
  const auto window = settled_widget("window", "feature-properties");
  ASSERT_TRUE(window);
  const auto home = wait_widget("button", "view-home-part");
  ASSERT_TRUE(home);
  click(*home);
  (void)settled_camera();
  const auto view = settled_widget("view", "part-view");
  ASSERT_TRUE(view);
  const auto shown_window = settled_widget("window", "feature-properties");
  ASSERT_TRUE(shown_window);
  const std::array<std::array<float, 3>, 8> points{{{-45, -10, 0}, {-15, -10, 0}, {-45, 10, 0}, {-15, 10, 0},
                                                    {-8, 0, 30}, {8, 0, 30}, {0, -8, 30}, {0, 8, 30}}};
  for (const auto& p : points) {
    const auto at = project_in(*view, p);
    EXPECT_TRUE(at[0] > view->x0 && at[0] < view->x1 && at[1] > view->y0 && at[1] < view->y1)
        << p[0] << ", " << p[1] << ", " << p[2] << " out of the view at " << at[0] << ", " << at[1];
    EXPECT_FALSE(at[0] > shown_window->x0 && at[0] < shown_window->x1 && at[1] > shown_window->y0 &&
                 at[1] < shown_window->y1)
        << p[0] << ", " << p[1] << ", " << p[2] << " under the window at " << at[0] << ", " << at[1];
  }
  EXPECT_EQ(close(), 0);
}

}  // namespace
}  // namespace vx::window_tests
