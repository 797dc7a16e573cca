// The 3D sketch workspace as a person uses it in the real window: the ribbon's 3D sketch opens the
// editor, two clicks on the XY plane draw a line (its end point painted where it was clicked), Enter
// ends the chain, Ctrl+Z and Ctrl+Shift+Z take the line back and again, Escape leaves the Line tool,
// and the finish bar writes the sketch with its two points where they were clicked; in French and in
// English. Project lays a box edge on the work plane through the link window.
#include <algorithm>
#include <cmath>

#include "render/projection.hpp"
#include "window_fixture.hpp"

namespace vx::window_tests {
namespace {

class Sketch3dWindowTest : public WindowTest, public ::testing::WithParamInterface<bool> {
 protected:
  bool english() const { return GetParam(); }
  std::string text(const char* fr, const char* en) const { return english() ? en : fr; }

  Json ui_state() { return call("get_ui_state", Json::object()).value_or(Json::object()); }
  Json sketch3d() { return ui_state()["sketch3d"]; }

  std::string wait_mode(const std::string& mode) {
    std::string seen;
    for (Patience waiting; waiting.more() && (seen = ui_state()["mode"].get<std::string>()) != mode;)
      std::this_thread::sleep_for(50ms);
    return seen;
  }
  // Waits until the edit holds `curves` curves; the count seen.
  std::size_t wait_curves(std::size_t curves) {
    std::size_t seen = 0;
    for (Patience waiting; waiting.more();) {
      const Json s = sketch3d();
      if (s.is_object() && (seen = s["counts"]["curves"].get<std::size_t>()) == curves) return seen;
      std::this_thread::sleep_for(50ms);
    }
    return seen;
  }
  std::string wait_tool(const std::string& tool) {
    std::string seen;
    for (Patience waiting; waiting.more();) {
      const Json s = sketch3d();
      if (s.is_object() && (seen = s["tool"].get<std::string>()) == tool) return seen;
      std::this_thread::sleep_for(50ms);
    }
    return seen;
  }

  void type(const std::string& words) { ASSERT_TRUE(xdotool(server_->display, {"type", words})); }

  // The screen point of a model point in the view, from its rectangle and the camera of the view on show.
  std::array<float, 2> project(const Widget& view, std::array<float, 3> p) {
    return project_in(view, p);
  }

};

TEST_P(Sketch3dWindowTest, DrawALineByClicksAndFinish) {
  if (english()) write_language("en");
  start();
  const auto open = settled_widget("ribbon-tool", text("Esquisse 3D", "3D sketch"));
  ASSERT_TRUE(open);
  click(*open);
  ASSERT_EQ(wait_mode("sketch3d"), "sketch3d");
  const Json editing = ui_state()["editing"];
  ASSERT_TRUE(editing.is_object());
  EXPECT_EQ(wait_tool("Line"), "Line");
  EXPECT_EQ(sketch3d()["status"], text("Cliquez les points successifs ; Echap ou double-clic pour finir.",
                                        "Click successive points; Esc or double-click to finish."));

  const auto view = settled_widget("view", "sketch3d-view");
  ASSERT_TRUE(view);
  const auto a = project(*view, {0, 0, 0}), b = project(*view, {30, 0, 0});
  ASSERT_GT(std::hypot(b[0] - a[0], b[1] - a[1]), 40.0f) << "the two ends apart on screen";
  const auto before = picture();
  ASSERT_TRUE(before);

  click(a[0], a[1]);
  click(b[0], b[1]);
  ASSERT_EQ(wait_curves(1), 1u) << sketch3d().dump();
  const auto end = wait_widget("sketch3d-point", "P2");
  ASSERT_TRUE(end);
  EXPECT_NEAR(end->cx(), b[0], 1.5f);
  EXPECT_NEAR(end->cy(), b[1], 1.5f);
  // The end point is painted where it was clicked.
  Rgb seen;
  for (Patience waiting; waiting.more() && (seen = picture()->at(int(b[0]), int(b[1]))) == before->at(int(b[0]), int(b[1]));)
    std::this_thread::sleep_for(50ms);
  EXPECT_NE(seen, before->at(int(b[0]), int(b[1])));

  key("Return");
  wait_until([&] { return sketch3d()["chain"].empty(); });
  EXPECT_TRUE(sketch3d()["chain"].empty());
  EXPECT_EQ(sketch3d()["counts"]["points"], 2);

  // The in-edit undo and redo.
  key("ctrl+z");
  EXPECT_EQ(wait_curves(0), 0u);
  key("ctrl+shift+z");
  EXPECT_EQ(wait_curves(1), 1u);

  key("Escape");
  EXPECT_EQ(wait_tool("Select"), "Select");

  const auto finish = wait_widget("button", "sketch-finish");
  ASSERT_TRUE(finish);
  click(*finish);
  ASSERT_EQ(wait_mode("part"), "part");
  const auto info = call("sketch3d_info", {{"sketch", editing["id"]}});
  ASSERT_TRUE(info) << info.error();
  ASSERT_EQ((*info)["curves"].size(), 1u) << info->dump();
  ASSERT_EQ((*info)["points"].size(), 2u) << info->dump();
  const std::array<std::array<double, 3>, 2> expected{{{0, 0, 0}, {30, 0, 0}}};
  for (std::size_t i = 0; i < 2; ++i)
    for (std::size_t k = 0; k < 3; ++k)
      EXPECT_NEAR((*info)["points"][i]["at"][k].get<double>(), expected[i][k], 0.3) << info->dump();
}

// The edit turns a view of its own: it opens where the part view stood, a drag across the sketch orbits
// it (the origin's end of a line drawn there moves on screen), and once the sketch is finished the part
// view stands as it did before the edit.
TEST_P(Sketch3dWindowTest, OrbitingTheSketchLeavesThePartView) {
  if (english()) write_language("en");
  start();
  const auto open = settled_widget("ribbon-tool", text("Esquisse 3D", "3D sketch"));
  ASSERT_TRUE(open);
  wait_idle();
  const Json part = ui_state()["camera"];
  click(*open);
  ASSERT_EQ(wait_mode("sketch3d"), "sketch3d");
  EXPECT_EQ(ui_state()["camera"], part) << "the sketch opens at the part view's camera";
  const auto view = settled_widget("view", "sketch3d-view");
  ASSERT_TRUE(view);
  const auto a = project(*view, {0, 0, 0}), b = project(*view, {30, 0, 0});
  click(a[0], a[1]);
  click(b[0], b[1]);
  ASSERT_EQ(wait_curves(1), 1u) << sketch3d().dump();
  key("Return");
  wait_until([&] { return sketch3d()["chain"].empty(); });
  const auto end = wait_widget("sketch3d-point", "P2");
  ASSERT_TRUE(end);

  // A drag from a spot away from the line and the view's bars: the Line tool orbits the sketch's view.
  const float x = view->x0 + 0.3f * (view->x1 - view->x0), y = view->y0 + 0.3f * (view->y1 - view->y0);
  drag(x, y, 160.0f, 60.0f);
  Json turned;
  wait_until([&] { return (turned = ui_state()["camera"])["yaw"] != part["yaw"]; });
  ASSERT_NE(turned["yaw"], part["yaw"]) << "the drag turns the sketch's view";
  std::optional<Widget> moved;
  wait_until([&] {
    moved = widget("sketch3d-point", "P2");
    return moved && std::hypot(moved->cx() - end->cx(), moved->cy() - end->cy()) > 10.0f;
  });
  ASSERT_TRUE(moved);
  EXPECT_GT(std::hypot(moved->cx() - end->cx(), moved->cy() - end->cy()), 10.0f) << "the line turns with the view";

  const auto finish = wait_widget("button", "sketch-finish");
  ASSERT_TRUE(finish);
  click(*finish);
  ASSERT_EQ(wait_mode("part"), "part");
  wait_idle();
  const Json after = ui_state()["camera"];
  for (const char* k : {"yaw", "pitch", "roll"}) EXPECT_EQ(after[k], part[k]) << k << ": the part view did not turn";
}

// Two points typed by their coordinates far off the view of an empty part: the view cube's Home frames them,
// where it framed the part's model alone and, the part being empty, did nothing.
TEST_P(Sketch3dWindowTest, HomeFramesTheSketchsPoints) {
  if (english()) write_language("en");
  start();
  const auto open = settled_widget("ribbon-tool", text("Esquisse 3D", "3D sketch"));
  ASSERT_TRUE(open);
  click(*open);
  ASSERT_EQ(wait_mode("sketch3d"), "sketch3d");
  const std::array<std::array<float, 3>, 2> points{{{400, 0, 0}, {400, 300, 300}}};
  for (std::size_t i = 0; i < points.size(); ++i) {
    for (int k = 0; k < 3; ++k) {
      const std::string id = std::string("sketch3d-coordinate-") + "xyz"[k];
      const auto field = settled_widget("drag-field", id);
      ASSERT_TRUE(field) << id;
      ASSERT_TRUE(click_to_type(*field)) << id;
      key("ctrl+a");
      type(std::to_string(int(points[i][k])));
      key("Return");
      ASSERT_TRUE(wait_widget_gone("text-field", id)) << id;
    }
    const auto add = settled_widget("button", "sketch3d-add-point");
    ASSERT_TRUE(add);
    click(*add);
    ASSERT_TRUE(wait_until([&] { return sketch3d()["counts"]["points"] == int(i + 1); })) << sketch3d().dump();
  }
  const auto view = settled_widget("view", "sketch3d-view");
  ASSERT_TRUE(view);
  const auto all_in_view = [&] {
    for (const auto& p : points) {
      const auto at = project(*view, p);
      if (!(at[0] > view->x0 && at[0] < view->x1 && at[1] > view->y0 && at[1] < view->y1)) return false;
    }
    return true;
  };
  ASSERT_FALSE(all_in_view()) << "the points start off the view";
  const auto home = settled_widget("button", "view-home-sketch3d");
  ASSERT_TRUE(home);
  click(*home);
  EXPECT_TRUE(wait_until(all_in_view)) << "Home: " << ui_state()["camera"].dump();
}

// Project: the window opens over the view, a click on bare space makes the work plane the target, a
// click on one of the box's top edges projects it ("Projection : 1 curve(s)"), Apply closes the window,
// and the finished sketch keeps the link.
TEST_P(Sketch3dWindowTest, ProjectABoxEdgeOntoTheWorkPlane) {
  if (english()) write_language("en");
  start();
  ASSERT_TRUE(call("create_sketch", {{"plane", "XY"},
                                     {"entities", Json::parse(R"([{"type": "rectangle", "corner": [-20, -15],
                                                                   "width": 40, "height": 30}])")}}));
  ASSERT_TRUE(call("extrude", {{"sketch", 1}, {"distance", 20}}));
  const auto open = settled_widget("ribbon-tool", text("Esquisse 3D", "3D sketch"));
  ASSERT_TRUE(open);
  click(*open);
  ASSERT_EQ(wait_mode("sketch3d"), "sketch3d");
  const Json editing = ui_state()["editing"];
  ASSERT_TRUE(call("run_command", {{"command", "Tool3(Project)"}}));
  const auto window = settled_widget("window", "sketch3d-link");
  const auto view = settled_widget("view", "sketch3d-view");
  ASSERT_TRUE(window && view);
  EXPECT_NEAR(window->x0, view->x0 + 14.0f, 1.0f);
  EXPECT_NEAR(window->y0, view->y0 + 48.0f, 1.0f);

  // Bare space below the window: the target is the work plane, and the curve list waits.
  click(window->x0 + 20.0f, window->y1 + 60.0f);
  std::optional<Widget> curves;
  for (Patience waiting; waiting.more() && !((curves = widget("field", "sketch3d-link-curves")) && curves->selected);)
    std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(curves && curves->selected) << sketch3d().dump();

  const auto edge = project(*view, {0, -15, 20});
  click(edge[0], edge[1]);
  std::string status;
  for (Patience waiting; waiting.more() && (status = sketch3d()["status"].get<std::string>()) != text("Projection : 1 courbe(s)", "Projection : 1 curve(s)");)
    std::this_thread::sleep_for(50ms);
  EXPECT_EQ(status, text("Projection : 1 courbe(s)", "Projection : 1 curve(s)"));
  EXPECT_EQ(wait_curves(1), 1u);

  const auto apply = wait_widget("button", "sketch3d-link-apply");
  ASSERT_TRUE(apply);
  click(*apply);
  EXPECT_EQ(wait_tool("Select"), "Select");
  EXPECT_FALSE(widget("window", "sketch3d-link"));

  const auto finish = wait_widget("button", "sketch-finish");
  ASSERT_TRUE(finish);
  click(*finish);
  ASSERT_EQ(wait_mode("part"), "part");
  const auto info = call("sketch3d_info", {{"sketch", editing["id"]}});
  ASSERT_TRUE(info) << info.error();
  ASSERT_EQ((*info)["links"].size(), 1u) << info->dump();
  EXPECT_EQ((*info)["links"][0]["op"], "project");
  // The top edge laid on the XY plane: both ends at height 0.
  ASSERT_EQ((*info)["points"].size(), 2u) << info->dump();
  for (std::size_t i = 0; i < 2; ++i) EXPECT_NEAR((*info)["points"][i]["at"][2].get<double>(), 0.0, 1e-6) << info->dump();
}

// The whole road of a path: two lines on two work planes, a right angle, a length, a corner fillet, a
// box edge projected onto the work plane, Finish and the sketch's row in the tree; then the Sweep dialog,
// its profile and path clicked in the view, sweeps a circle into a new body whose volume is the circle's
// area times the path's length.
TEST_P(Sketch3dWindowTest, APathDrawnConstrainedFilletedAndSwept) {
  if (english()) write_language("en");
  start();
  ASSERT_TRUE(call("create_sketch", {{"plane", "XY"},
                                     {"entities", Json::parse(R"([{"type": "rectangle", "corner": [40, -20],
                                                                   "width": 40, "height": 40}])")}}));
  ASSERT_TRUE(call("extrude", {{"sketch", 1}, {"distance", 20}}));
  ASSERT_TRUE(call("create_sketch",
                   {{"plane", "YZ"}, {"entities", Json::parse(R"([{"type": "circle", "center": [0, 0], "radius": 2}])")}}));
  const auto open = settled_widget("ribbon-tool", text("Esquisse 3D", "3D sketch"));
  ASSERT_TRUE(open);
  click(*open);
  ASSERT_EQ(wait_mode("sketch3d"), "sketch3d");
  const Json editing = ui_state()["editing"];
  const auto view = settled_widget("view", "sketch3d-view");
  ASSERT_TRUE(view);

  // (0,0,0) and (30,0,0) on XY, then (30,0,25) on XZ, chosen in the side panel's list.
  const auto a = project(*view, {0, 0, 0}), b = project(*view, {30, 0, 0});
  ASSERT_GT(std::hypot(b[0] - a[0], b[1] - a[1]), 40.0f) << "the two ends apart on screen";
  click(a[0], a[1]);
  click(b[0], b[1]);
  ASSERT_EQ(wait_curves(1), 1u) << sketch3d().dump() << " " << a[0] << "," << a[1] << " " << b[0] << "," << b[1];
  // The XZ plane from the side panel's list.
  const auto planes = settled_widget("drop-down", "vextrel_work_plane");
  ASSERT_TRUE(planes);
  click(*planes);
  const auto xz = wait_widget("menu_check", text("Plan XZ", "XZ plane"));
  ASSERT_TRUE(xz) << "the list of work planes opened";
  click(*xz);
  wait_until([&] { return sketch3d()["work_plane"]["y_axis"][2].get<double>() == 1.0; });
  ASSERT_EQ(sketch3d()["work_plane"]["y_axis"][2].get<double>(), 1.0) << sketch3d().dump();
  const auto c = project(*view, {30, 0, 25});
  click(c[0], c[1]);
  ASSERT_EQ(wait_curves(2), 2u) << sketch3d().dump();
  key("Return");
  key("Escape");
  EXPECT_EQ(wait_tool("Select"), "Select");

  // Both lines chosen, each a quarter along (their labels sit at their middles): Perpendicular.
  const auto first = project(*view, {7.5, 0, 0}), second = project(*view, {30, 0, 6});
  click(first[0], first[1]);
  ctrl_click(second[0], second[1]);
  wait_until([&] { return sketch3d()["selection"].size() == 2; });
  ASSERT_EQ(sketch3d()["selection"].size(), 2u) << sketch3d().dump();
  const int relations = sketch3d()["counts"]["relations"].get<int>();
  ASSERT_TRUE(call("run_command", {{"command", "Sketch3dGeo(Perpendicular)"}}));
  wait_until([&] { return sketch3d()["counts"]["relations"].get<int>() != relations; });
  EXPECT_EQ(sketch3d()["counts"]["relations"].get<int>(), relations + 1) << sketch3d().dump();
  EXPECT_TRUE(wait_widget("sketch3d-label", "\u22a5")) << "the right angle's sign in the view";

  // The Dimension tool on the second line, then an empty spot.
  ASSERT_TRUE(call("run_command", {{"command", "Tool3(Dimension)"}}));
  EXPECT_EQ(wait_tool("Dimension"), "Dimension");
  click(second[0], second[1]);
  click(view->x1 - 60.0f, view->y1 - 120.0f);
  std::string status;
  for (Patience waiting; waiting.more() && (status = sketch3d()["status"].get<std::string>()).rfind(text("Cote ajoutee", "Dimension added"), 0) != 0;)
    std::this_thread::sleep_for(50ms);
  EXPECT_EQ(status.rfind(text("Cote ajoutee", "Dimension added"), 0), 0u) << sketch3d().dump();
  ASSERT_TRUE(sketch3d()["solve"].is_object()) << sketch3d().dump();
  // Its row in the side panel, named by its number, and the solve line under the rows.
  const std::string length_row = text("Longueur ", "Length ") + std::to_string(sketch3d()["counts"]["relations"].get<int>());
  EXPECT_TRUE(wait_widget("sketch3d-relation", length_row)) << length_row;
  const int dof = sketch3d()["solve"]["degrees_of_freedom"].get<int>();
  const std::string freedom = dof > 0 ? text("Degres de liberte : ", "Degrees of freedom : ") + std::to_string(dof)
                                      : text("Entierement contraint", "Fully constrained");
  EXPECT_TRUE(wait_widget("sketch3d-solve", freedom)) << freedom;

  // The corner filleted with a radius of 5: an arc and its relations.
  ASSERT_TRUE(call("run_command", {{"command", "Tool3(Fillet)"}}));
  EXPECT_EQ(wait_tool("Fillet"), "Fillet");
  const auto radius = wait_widget("drag-field", "sketch3d-corner-size");
  ASSERT_TRUE(radius);
  click(*radius);
  ASSERT_TRUE(wait_widget("text-field", "sketch3d-corner-size")) << "a click opens the drag field for typing";
  key("ctrl+a");
  type("5");
  key("Return");
  const int before_fillet = sketch3d()["counts"]["relations"].get<int>();
  const auto corner = wait_widget("sketch3d-point", "P2");
  ASSERT_TRUE(corner);
  click(*corner);
  ASSERT_EQ(wait_curves(3), 3u) << sketch3d().dump();
  EXPECT_EQ(sketch3d()["counts"]["relations"].get<int>(), before_fillet + 3) << sketch3d().dump();

  // Project: bare space makes the ready work plane (XZ) the target, a top edge of the box the curve.
  ASSERT_TRUE(call("run_command", {{"command", "Tool3(Project)"}}));
  const auto window = settled_widget("window", "sketch3d-link");
  ASSERT_TRUE(window);
  click(window->x0 + 20.0f, window->y1 + 60.0f);
  std::optional<Widget> curves;
  for (Patience waiting; waiting.more() && !((curves = widget("field", "sketch3d-link-curves")) && curves->selected);)
    std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(curves && curves->selected) << sketch3d().dump();
  const auto edge = project(*view, {60, -20, 20});
  click(edge[0], edge[1]);
  for (Patience waiting; waiting.more() && (status = sketch3d()["status"].get<std::string>()) != text("Projection : 1 courbe(s)", "Projection : 1 curve(s)");)
    std::this_thread::sleep_for(50ms);
  EXPECT_EQ(status, text("Projection : 1 courbe(s)", "Projection : 1 curve(s)"));
  ASSERT_EQ(wait_curves(4), 4u) << sketch3d().dump();
  const auto apply = wait_widget("button", "sketch3d-link-apply");
  ASSERT_TRUE(apply);
  click(*apply);
  EXPECT_EQ(wait_tool("Select"), "Select");

  const auto finish = wait_widget("button", "sketch-finish");
  ASSERT_TRUE(finish);
  click(*finish);
  ASSERT_EQ(wait_mode("part"), "part");
  // Its row in the tree, under its own name.
  EXPECT_TRUE(settled_widget("tree-row", "p0/f" + std::to_string(editing["id"].get<int>())));
  const Json features = (*call("list_features", Json::object()))["features"];
  std::string name;
  for (const Json& f : features)
    if (f["id"] == editing["id"]) name = f["name"].get<std::string>();
  EXPECT_EQ(name, "Esquisse3D1") << features.dump();
  const auto info = call("sketch3d_info", {{"sketch", editing["id"]}});
  ASSERT_TRUE(info) << info.error();
  ASSERT_EQ((*info)["curves"].size(), 4u) << info->dump();
  ASSERT_EQ((*info)["links"].size(), 1u) << info->dump();
  EXPECT_EQ((*info)["links"][0]["op"], "project");
  const Json& projected = (*info)["links"][0]["curves"];
  ASSERT_EQ(projected.size(), 1u) << info->dump();

  // The path's length from its solved points: two lines and a quarter circle of radius 5; the projected
  // edge is not part of it.
  const Json& points = (*info)["points"];
  const auto at = [&](const Json& curve, std::size_t k) {
    const Json& p = points[curve["points"][k].get<std::size_t>()]["at"];
    return std::array<double, 3>{p[0].get<double>(), p[1].get<double>(), p[2].get<double>()};
  };
  double length = 0.0;
  Json path = Json::array();
  for (std::size_t c = 0; c < (*info)["curves"].size(); ++c) {
    if (c == projected[0].get<std::size_t>()) continue;
    path.push_back("C" + std::to_string(c));
    const Json& curve = (*info)["curves"][c];
    if (curve["type"] == "arc") {
      length += 0.5 * M_PI * 5.0;
      continue;
    }
    const auto p = at(curve, 0), q = at(curve, 1);
    length += std::hypot(q[0] - p[0], q[1] - p[1], q[2] - p[2]);
  }
  // The Sweep from the ribbon, a new body; the circle's curve clicked gives the profile, a click on the
  // path's first line gives the path and a double click there takes its chain (the projected edge left).
  const std::size_t features_before = features.size();
  const auto bare = settled_widget("view", "part-view");
  ASSERT_TRUE(bare);
  const Json camera_before = ui_state()["camera"];
  // Nothing chosen: the dialog waits for both sketches. Left of the model, above the view's own toolbar,
  // whose Top button lies near the bottom corner.
  click(bare->x0 + 30.0f, bare->cy());
  wait_until([&] { return ui_state()["selected_feature"].is_null(); });
  ASSERT_TRUE(ui_state()["selected_feature"].is_null()) << ui_state().dump();
  wait_idle();
  for (const char* k : {"yaw", "pitch"})
    EXPECT_EQ(ui_state()["camera"][k], camera_before[k]) << "a click on bare space leaves the camera";
  const auto tool = settled_widget("ribbon-tool", text("Balayage", "Sweep"));
  ASSERT_TRUE(tool);
  click(*tool);
  const auto dialog = settled_widget("window", "feature-properties");
  ASSERT_TRUE(dialog);
  const Json now = (*call("list_features", Json::object()))["features"];
  ASSERT_EQ(now.size(), features_before + 1) << now.dump();
  const Json sweep_id = now.back()["id"];
  const auto sweep = [&] {
    const auto got = call("get_feature", {{"id", sweep_id}});
    return got ? (*got)["feature"]["kind"]["Sweep"] : Json();
  };
  const auto wait_sweep = [&](const auto& done) {
    Json seen;
    wait_until([&] { return done(seen = sweep()); });
    return seen;
  };
  EXPECT_NE(sweep().value("path", Json()), editing["id"]) << "the path waits for its click";
  const auto new_body = settled_widget("segment", text("Nouveau", "New"));
  ASSERT_TRUE(new_body);
  click(*new_body);
  EXPECT_EQ(wait_sweep([](const Json& w) { return w.is_object() && w.value("op", Json()) == "NewBody"; }).value("op", Json()), "NewBody");

  const auto part_view = settled_widget("view", "part-view");
  ASSERT_TRUE(part_view);
  // Nearer the path's start, as one zooms in on a small profile: the circle's rim stands apart on screen.
  // What is clicked stays beside the dialog, which grows as its rows fill: left of it when it stands at the
  // view's right, right of it when it went to the left to leave the model uncovered.
  const Json camera = {{"yaw", -45.0}, {"pitch", 35.0}, {"distance", 40.0}, {"orthographic", false}};
  const auto placed = settled_widget("window", "feature-properties");
  ASSERT_TRUE(placed);
  const bool at_left = placed->cx() < part_view->cx();
  // Grown taller than the room below the view cube, at the right it stands beside the cube, further left.
  const float lo = at_left ? placed->x1 : part_view->x0;
  const float hi = at_left ? part_view->x1 : std::min(placed->x0, part_view->x1 - 146.0f - (placed->x1 - placed->x0));
  // The camera's target moved along X, and along Y when the path would leave the view's height.
  std::optional<std::array<double, 2>> shift;
  for (double y = 0.0; y <= 40.0 && !shift; y = y > 0.0 ? -y : -y + 5.0)
    for (double x = -60.0; x <= 60.0 && !shift; x += 2.5) {
      render::OrbitCamera c;
      c.yaw = float(camera["yaw"].get<double>() * M_PI / 180.0);
      c.pitch = float(camera["pitch"].get<double>() * M_PI / 180.0);
      c.distance = float(camera["distance"].get<double>());
      c.target = {float(x), float(y), 5.0f};
      c.orthographic = camera["orthographic"].get<bool>();
      const render::ScreenRect r{part_view->x0, part_view->y0, part_view->x1 - part_view->x0,
                                 part_view->y1 - part_view->y0};
      const auto near = render::project_point(c, r, {0, 0, 0}), far = render::project_point(c, r, {15, 0, 0});
      const auto in_height = [&](const auto& p) { return p[1] > part_view->y0 + 40.0f && p[1] < part_view->y1 - 40.0f; };
      if (far[0] < hi - 40.0f && near[0] > lo + 40.0f && in_height(near) && in_height(far)) shift = std::array{x, y};
    }
  ASSERT_TRUE(shift) << "no place beside the dialog";
  const auto look = [&] {
    ASSERT_TRUE(call("set_view", {{"fit", false},
                                  {"camera", {{"yaw", camera["yaw"]}, {"pitch", camera["pitch"]},
                                              {"distance", camera["distance"]},
                                              {"target", Json::array({(*shift)[0], (*shift)[1], 5.0})}}}}));
    wait_idle();
  };
  look();
  const auto outside_dialog = [&](std::array<float, 2> p) {
    const auto now = widget("window", "feature-properties");
    return now && (p[0] < now->x0 - 10 || p[0] > now->x1 + 10) && p[0] > part_view->x0 + 10 &&
           p[0] < part_view->x1 - 10 && p[1] > part_view->y0 + 10 && p[1] < part_view->y1 - 10;
  };
  // The point of the circle (on YZ, radius 2) farthest on the screen from the path's first line.
  const auto start = project_in(*part_view, {0, 0, 0}), along = project_in(*part_view, {30, 0, 0});
  const auto from_line = [&](std::array<float, 2> p) {
    const float dx = along[0] - start[0], dy = along[1] - start[1];
    const float t = std::clamp(((p[0] - start[0]) * dx + (p[1] - start[1]) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(p[0] - start[0] - t * dx, p[1] - start[1] - t * dy);
  };
  std::array<float, 2> rim{};
  float rim_gap = -1.0f;
  for (int k = 0; k < 36; ++k) {
    const double a = k * M_PI / 18.0;
    const auto p = project_in(*part_view, {0, float(2.0 * std::cos(a)), float(2.0 * std::sin(a))});
    if (from_line(p) > rim_gap) rim = p, rim_gap = from_line(p);
  }
  ASSERT_GT(rim_gap, 16.0f) << "the circle's rim apart from the path on screen";
  ASSERT_TRUE(outside_dialog(rim));
  click(rim[0], rim[1]);
  EXPECT_EQ(wait_sweep([](const Json& w) { return w.is_object() && w.value("profile", Json()) == 3; }).value("profile", Json()), 3);

  const auto on_path = project_in(*part_view, {15, 0, 0});
  ASSERT_TRUE(outside_dialog(on_path));
  click(on_path[0], on_path[1]);
  EXPECT_EQ(wait_sweep([&](const Json& w) { return w.is_object() && w.value("path", Json()) == editing["id"]; }).value("path", Json()),
            editing["id"]);
  wait_idle();
  look();  // the view may have moved as the first body came in
  const auto again = project_in(*part_view, {15, 0, 0});
  ASSERT_TRUE(outside_dialog(again));
  const auto chain_taken = [&](const Json& w) {
    if (!w.is_object() || !w.contains("path_curves")) return false;
    std::vector<std::string> keys = w["path_curves"].get<std::vector<std::string>>();
    std::ranges::sort(keys);
    return Json(keys) == path;
  };
  double_click_until(Widget{"", "", again[0], again[1], again[0], again[1]}, [&] { return chain_taken(sweep()); });
  const Json chosen = wait_sweep(chain_taken);
  ASSERT_TRUE(chosen.is_object() && chosen.contains("path_curves")) << chosen.dump();
  std::vector<std::string> keys = chosen.at("path_curves").get<std::vector<std::string>>();
  std::ranges::sort(keys);
  EXPECT_EQ(Json(keys), path) << chosen.dump();
  EXPECT_EQ(chosen.value("profile", Json()), 3) << chosen.dump();

  const auto ok = settled_widget("button", "feature-ok");
  ASSERT_TRUE(ok);
  click(*ok);
  wait_until([&] { return !(widget("window", "feature-properties")); });
  EXPECT_FALSE(widget("window", "feature-properties"));
  EXPECT_EQ(sweep()["op"], "NewBody");
  const double expected = M_PI * 4.0 * length;
  double volume = 0.0;
  for (Patience waiting; waiting.more();) {
    if (const auto mass = call("mass_properties", Json::object())) volume = (*mass)["volume_mm3"].get<double>();
    if (std::abs(volume - 40.0 * 40.0 * 20.0 - expected) <= 0.02 * expected) break;
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_NEAR(volume - 40.0 * 40.0 * 20.0, expected, 0.02 * expected);
}

// Intersect: the box's top face clicked as the window's first element is lit in the view, as the model
// face the operation takes; it stood unlit.
TEST_P(Sketch3dWindowTest, AFaceChosenForAnIntersectionIsLit) {
  if (english()) write_language("en");
  start();
  ASSERT_TRUE(call("create_sketch", {{"plane", "XY"},
                                     {"entities", Json::parse(R"([{"type": "rectangle", "corner": [-20, -15],
                                                                   "width": 40, "height": 30}])")}}));
  ASSERT_TRUE(call("extrude", {{"sketch", 1}, {"distance", 20}}));
  const auto open = settled_widget("ribbon-tool", text("Esquisse 3D", "3D sketch"));
  ASSERT_TRUE(open);
  click(*open);
  ASSERT_EQ(wait_mode("sketch3d"), "sketch3d");
  ASSERT_TRUE(call("run_command", {{"command", "Tool3(Intersect)"}}));
  ASSERT_TRUE(settled_widget("window", "sketch3d-link"));
  const auto view = settled_widget("view", "sketch3d-view");
  ASSERT_TRUE(view);
  wait_frames(3);
  const auto sample = project(*view, {8, 6, 20});
  const auto before = picture();
  ASSERT_TRUE(before);
  const Rgb unlit = before->at(int(sample[0]), int(sample[1]));
  const auto centre = project(*view, {0, 0, 20});
  click(centre[0], centre[1]);
  // The highlight's orange warms the face: more red against its blue than before.
  Rgb seen = unlit;
  const bool lit = wait_until([&] {
    const auto now = picture();
    if (!now) return false;
    seen = now->at(int(sample[0]), int(sample[1]));
    return seen.r - seen.b > unlit.r - unlit.b + 20;
  });
  EXPECT_TRUE(lit) << "the top face stayed " << seen << " (it was " << unlit << ")";
  EXPECT_EQ(close(), 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, Sketch3dWindowTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "English" : "French"; });

}  // namespace
}  // namespace vx::window_tests

