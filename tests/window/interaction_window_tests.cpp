// The measure tool in the real window: two faces clicked in the view are measured in the tool's window,
// the precision changes the value shown, and a tick pins the dimension into the part; a click beside a
// corner of the model takes its vertex rather than the face under it; the base plane under the pointer
// is lit; the section's cut is capped; a construction plane's corner grows it; a face clicked while the
// section or a new sketch awaits a plane becomes that plane.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "window_fixture.hpp"

namespace vx::window_tests {
namespace {

int colour_gap(const Rgb& a, const Rgb& b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }
bool orange(const Rgb& c) { return c.r > 150 && c.r > c.b + 80; }

// The program in English with a 20 x 10 x 5 box about the part origin seen from the front: the origin
// shows at the middle of the front face.
class InteractionWindowTest : public WindowTest {
 protected:
  void open_box(bool measure) {
    fs::create_directories(config());
    std::ofstream(config() / "preferences.json") << R"({"language": "en"})";
    start();
    ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 20}, {"depth", 10}, {"height", 5}}));
    ASSERT_TRUE(call("set_view", {{"view", "front"}}));
    if (measure) {
      ASSERT_TRUE(call("run_command", {{"command", "Measure"}}));
      ASSERT_TRUE(wait_widget("measure-item", "to pick"));
    }
    view_ = settled_widget("panel", "vextrel-view");
    ASSERT_TRUE(view_);
    std::this_thread::sleep_for(300ms);
  }
  // The front face on the screen, found from inside it outwards: its right, top, left and bottom.
  struct Face {
    int right = 0, top = 0, left = 0, bottom = 0;
  };
  Face front_face() {
    const auto shot = picture();
    EXPECT_TRUE(shot);
    if (!shot) return {};
    const int y = static_cast<int>(view_->cy()), x0 = static_cast<int>(view_->cx()) + 20;
    const Rgb face = shot->at(x0, y);
    const auto same = [&](int x, int yy) { return colour_gap(shot->at(x, yy), face) < 40; };
    Face f{x0, y, x0, y};
    while (f.right + 1 < static_cast<int>(view_->x1) && same(f.right + 1, y)) ++f.right;
    while (f.left - 1 > static_cast<int>(view_->x0) && same(f.left - 1, y)) --f.left;
    const int inside = f.right - 4;
    while (f.top - 1 > static_cast<int>(view_->y0) && same(inside, f.top - 1)) --f.top;
    while (f.bottom + 1 < static_cast<int>(view_->y1) && same(inside, f.bottom + 1)) ++f.bottom;
    return f;
  }
  void move_to(float x, float y) {
    ASSERT_TRUE(xdotool(server_->display, {"mousemove", "--window", std::to_string(*window_), std::to_string(int(x)),
                                           std::to_string(int(y))}));
  }
  // The hover target once it is `kind` (null: none), or what it was last.
  Json wait_hover(const Json& kind) {
    Json seen;
    for (int i = 0; i < 100; ++i) {
      seen = (*call("get_ui_state", Json::object()))["hover_target"];
      if (kind.is_null() ? seen.is_null() : (seen.is_object() && seen["kind"] == kind)) break;
      std::this_thread::sleep_for(50ms);
    }
    return seen;
  }
  std::optional<Widget> view_;
};

TEST_F(InteractionWindowTest, TheMeasureToolMeasuresTwoFacesAndPinsTheDistance) {
  open_box(true);
  const auto& view = view_;

  // The front face, then the back face seen from behind: 10 mm apart.
  click(view->cx() + 60, view->cy());
  ASSERT_TRUE(wait_widget("measure-item", "Face (plane)"));
  ASSERT_TRUE(call("set_view", {{"view", "back"}}));
  std::this_thread::sleep_for(300ms);
  click(view->cx() + 60, view->cy());
  ASSERT_TRUE(wait_widget("measure-row", "Min distance: 10.00 mm")) << call("get_ui_state", Json::object())->dump();

  // Three decimals from the precision list.
  const auto precision = wait_widget("drop-down", "measure-precision");
  ASSERT_TRUE(precision);
  click(*precision);
  std::optional<Widget> three;
  for (int i = 0; i < 100 && !three; ++i) {
    for (const Widget& w : widgets())
      if (w.label == "0.000") three = w;
    if (!three) std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(three);
  click(*three);
  ASSERT_TRUE(wait_widget("measure-row", "Min distance: 10.000 mm"));

  // The tick pins it into the part, listed under the pinned measures.
  const auto tick = wait_widget("check-box", "measure-pin:Distance mini");
  ASSERT_TRUE(tick);
  click(*tick);
  Json measures;
  for (int i = 0; i < 100 && (measures = (*call("get_part", Json::object()))["measures"]).is_null(); ++i)
    std::this_thread::sleep_for(50ms);
  ASSERT_EQ(measures.size(), 1u) << measures.dump();
  EXPECT_EQ(measures[0]["name"], "Mesure1");
  EXPECT_EQ(measures[0]["values"], Json::array({"Distance mini"}));
  EXPECT_TRUE(wait_widget("measure-pinned", "Mesure1 : Min distance 10.000 mm"));
  EXPECT_EQ(close(), 0);
}

TEST_F(InteractionWindowTest, AClickBesideACornerPicksItsVertex) {
  open_box(true);
  const auto& view = view_;
  // The front face's top right corner.
  const Face f = front_face();
  const int x = f.right, top = f.top;
  ASSERT_GT(x, static_cast<int>(view->cx()) + 25);
  ASSERT_LT(top, static_cast<int>(view->cy()) - 5);

  // Inside the face, a few points from the corner: the vertex, not the face.
  click(static_cast<float>(x - 3), static_cast<float>(top + 3));
  EXPECT_TRUE(wait_widget("measure-item", "Vertex")) << call("get_ui_state", Json::object())->dump();
  // Well inside the face: the face again.
  click(view->cx() + 20, view->cy());
  EXPECT_TRUE(wait_widget("measure-item", "Face (plane)"));
  EXPECT_EQ(close(), 0);
}

// Over empty space beside the origin the base plane facing the eye is lit in orange; over the face the
// model's own hover takes it, and nothing else is lit.
TEST_F(InteractionWindowTest, TheBasePlaneUnderThePointerIsLit) {
  open_box(false);
  const Face f = front_face();
  ASSERT_GT(f.right - f.left, 40);
  ASSERT_GT(f.bottom - f.top, 10);
  const int cx = (f.left + f.right) / 2, cy = (f.top + f.bottom) / 2;
  ASSERT_LT(f.bottom, cy + 45);
  // Below the face, inside the square that reaches 55 points each side of the origin.
  move_to(static_cast<float>(cx - 20), static_cast<float>(f.bottom + 18));
  const Json plane = wait_hover("base_plane");
  ASSERT_TRUE(plane.is_object()) << plane.dump();
  EXPECT_EQ(plane["plane"], "XZ");
  // Its left side, below the face.
  bool lit = false;
  for (int i = 0; i < 60 && !lit; ++i) {
    if (auto shot = picture())
      for (int x = cx - 60; x <= cx - 50 && !lit; ++x) lit = orange(shot->at(x, (f.bottom + cy + 55) / 2));
    if (!lit) std::this_thread::sleep_for(50ms);
  }
  EXPECT_TRUE(lit) << "no lit square about the origin";

  move_to(static_cast<float>((f.left + f.right) / 2), static_cast<float>((f.top + f.bottom) / 2));
  EXPECT_TRUE(wait_hover(Json()).is_null());
  EXPECT_EQ(close(), 0);
}

// While the section awaits its plane, a click on the box's top face makes it the section plane and selects
// nothing; while a new sketch awaits its plane, the same click opens the sketch on that face.
TEST_F(InteractionWindowTest, AClickedFaceIsThePlaneAwaited) {
  open_box(false);
  Json top;
  const Json geometry = *call("geometry", Json::object());
  for (const Json& face : geometry["faces"])
    if (face["normal"][2].get<double>() > 0.99) top = face;
  ASSERT_TRUE(top.is_object());
  const std::string name = top["name"].get<std::string>();
  ASSERT_TRUE(call("set_view", {{"view", "iso"}}));
  std::this_thread::sleep_for(300ms);
  // Off the centre, on the half that the section's first cut by XZ keeps, and far enough from the origin
  // that the ray meets no base plane's square before the face.
  const auto& c = top["centroid"];
  const auto at = project_in(*view_, {float(c[0].get<double>() + 6.0), float(c[1].get<double>() + 3.5),
                                      float(c[2].get<double>())});

  const auto scissors = wait_widget("view-band", "section");
  ASSERT_TRUE(scissors);
  click(*scissors);
  ASSERT_TRUE(wait_widget("status", "Section: click a plane or a planar face, in the view or the tree (Esc to keep the plane)"));
  click(at[0], at[1]);
  EXPECT_TRUE(wait_widget("status", "Section plane : Face " + name)) << call("get_ui_state", Json::object())->dump();
  Json state = *call("get_ui_state", Json::object());
  EXPECT_TRUE(state["selection"]["faces"].empty()) << state.dump();
  ASSERT_TRUE(state["section"].is_object()) << state.dump();
  EXPECT_EQ(state["section"]["offset"].get<double>(), 0.0);

  // The scissors again: no section. Then a new sketch awaiting its plane.
  click(*scissors);
  for (int i = 0; i < 100 && !(state = *call("get_ui_state", Json::object()))["section"].is_null(); ++i)
    std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(state["section"].is_null()) << state.dump();
  ASSERT_TRUE(call("run_command", {{"command", "Sketch"}}));
  std::this_thread::sleep_for(200ms);
  click(at[0], at[1]);
  for (int i = 0; i < 100 && (state = *call("get_ui_state", Json::object()))["mode"] != "sketch"; ++i)
    std::this_thread::sleep_for(50ms);
  ASSERT_EQ(state["mode"], "sketch") << state.dump();
  const Json sketch = *call("get_feature", {{"id", state["editing"]["id"]}});
  EXPECT_NE(sketch.dump().find(name), std::string::npos) << sketch.dump();
  EXPECT_EQ(close(), 0);
}

// The View band's scissors cut the box by XZ; Escape keeps the cut. Pulling the cut's arrow 60 points
// moves the cut by whole steps, the camera staying where it was.
TEST_F(InteractionWindowTest, PullingTheSectionArrowMovesTheCut) {
  open_box(false);
  ASSERT_TRUE(call("set_view", {{"view", "iso"}}));
  const auto scissors = wait_widget("view-band", "section");
  ASSERT_TRUE(scissors);
  click(*scissors);
  key("Escape");
  const auto arrow = wait_widget("drag-handle", "section");
  const auto tip = wait_widget("drag-handle-tip", "section");
  ASSERT_TRUE(arrow && tip);
  const Json before = *call("get_ui_state", Json::object());
  ASSERT_TRUE(before["section"].is_object()) << before.dump();
  const double start = before["section"]["offset"].get<double>();
  // From the middle of the shaft toward the tip.
  const float x = arrow->cx(), y = arrow->cy();
  const float dx = tip->cx() - x, dy = tip->cy() - y, n = std::hypot(dx, dy);
  ASSERT_GT(n, 10.0f);
  drag(x, y, 60 * dx / n, 60 * dy / n);
  Json after;
  for (int i = 0; i < 60; ++i) {
    after = *call("get_ui_state", Json::object());
    if (after["section"].is_object() && after["section"]["offset"].get<double>() != start) break;
    std::this_thread::sleep_for(50ms);
  }
  const double moved = after["section"]["offset"].get<double>() - start;
  EXPECT_GT(moved, 0.5) << after.dump();
  // Whole steps of a power of ten times 1, 2 or 5, at least a tenth of a millimetre here.
  EXPECT_NEAR(std::remainder(moved, 0.1), 0.0, 1e-6) << moved;
  EXPECT_EQ(after["camera"], before["camera"]);
  EXPECT_EQ(close(), 0);
}

// Seen from the front, the View band's scissors cut the box by XZ and take its front half away: the cut
// shows filled in the section colour and hatched with darker lines every 7 points across them.
TEST_F(InteractionWindowTest, TheSectionsCutIsFilledAndHatched) {
  open_box(false);
  move_to(view_->x0 - 40, view_->cy());  // no hover tint
  const Face f = front_face();
  ASSERT_GT(f.right - f.left, 60);
  const int y = (f.top + f.bottom) / 2;
  // The darker pixels along the face's middle row, well inside it.
  const auto dark_runs = [&](const Picture& shot) {
    // The row's middle brightness: the origin's axis crosses the face's centre.
    std::vector<Rgb> row;
    for (int x = f.left + 6; x < f.right - 6; ++x) row.push_back(shot.at(x, y));
    const auto brightness = [](const Rgb& c) { return c.r + c.g + c.b; };
    std::ranges::sort(row, {}, brightness);
    const Rgb fill = row[row.size() / 2];
    int runs = 0;
    bool in = false;
    for (int x = f.left + 6; x < f.right - 6; ++x) {
      const Rgb c = shot.at(x, y);
      const bool dark = brightness(c) + 60 < brightness(fill);
      runs += dark && !in;
      in = dark;
    }
    return std::pair{fill, runs};
  };
  const auto before = picture();
  ASSERT_TRUE(before);
  EXPECT_EQ(dark_runs(*before).second, 0);  // the front face is plain

  const auto scissors = wait_widget("view-band", "section");
  ASSERT_TRUE(scissors);
  click(*scissors);
  key("Escape");
  move_to(view_->x0 - 40, view_->cy());
  std::pair<Rgb, int> seen;
  for (int i = 0; i < 100; ++i) {
    if (auto shot = picture()) seen = dark_runs(*shot);
    if (seen.second >= 4) break;
    std::this_thread::sleep_for(50ms);
  }
  // A row crosses the 45° lines every 7·√2 points.
  const int expected = (f.right - f.left - 12) * 10 / 99;
  EXPECT_GE(seen.second, expected - 2) << seen.first;
  EXPECT_LE(seen.second, expected + 2) << seen.first;
  // The fill mixes the model's grey with the accent: bluish grey.
  EXPECT_GT(seen.first.b, seen.first.r + 10) << seen.first;
  EXPECT_EQ(close(), 0);
}

// The curvature analysis colours the box's flat faces blue; the Inspect pane shows its legend.
TEST_F(InteractionWindowTest, CurvatureColoursFlatFacesBlue) {
  open_box(false);
  const Face f = front_face();
  const int cx = (f.left + f.right) / 2, cy = (f.top + f.bottom) / 2;
  // The pointer off the view, so that no hover tints the face.
  move_to(view_->x0 - 40, view_->cy());
  ASSERT_TRUE(call("run_command", {{"command", "Analysis(Curvature)"}}));
  Rgb seen;
  for (int i = 0; i < 100; ++i) {
    if (auto shot = picture()) seen = shot->at(cx, cy);
    if (seen.b > seen.r + 40 && seen.b > seen.g) break;
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_GT(seen.b, seen.r + 40) << seen;
  EXPECT_GT(seen.b, seen.g) << seen;
  const Json state = *call("get_ui_state", Json::object());
  EXPECT_EQ(state["analysis"]["kind"], "curvature") << state.dump();
  EXPECT_TRUE(wait_widget("legend", "Flat"));
  EXPECT_EQ(close(), 0);
}

// A selected construction plane shows its handles; pulling a corner away from the centre grows the plane
// as drawn, kept in the part's plane views as one step.
TEST_F(InteractionWindowTest, PullingAPlanesCornerGrowsIt) {
  open_box(false);
  const auto added = call("add_feature", {{"feature", {{"Construction", {{"OffsetPlane", {{"plane", {{"Base", "XY"}}}, {"distance", 8}}}}}}}});
  ASSERT_TRUE(added) << added.error();
  const Json id = (*added)["id"];
  ASSERT_TRUE(call("set_view", {{"view", "iso"}}));
  ASSERT_TRUE(call("select", {{"feature", id}}));
  const auto centre = wait_widget("plane-handle", "centre");
  const auto corner = wait_widget("plane-handle", "corner2");
  ASSERT_TRUE(centre && corner) << call("get_ui_state", Json::object())->dump();
  const float dx = corner->cx() - centre->cx(), dy = corner->cy() - centre->cy(), n = std::hypot(dx, dy);
  ASSERT_GT(n, 20.0f);
  const std::size_t steps = (*call("get_history", Json::object()))["done"].size();
  drag(corner->cx(), corner->cy(), 40 * dx / n, 40 * dy / n);
  Json views;
  for (int i = 0; i < 100; ++i) {
    views = (*call("get_part", Json::object()))["plane_views"];
    if (views.is_array() && !views.empty()) break;
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(views.is_array() && views.size() == 1u) << views.dump();
  EXPECT_EQ(views[0]["feature"], id);
  // Grown on both axes from the 55-point square it was drawn as.
  const auto grown = wait_widget("plane-handle", "corner2");
  ASSERT_TRUE(grown);
  EXPECT_GT(std::hypot(grown->cx() - centre->cx(), grown->cy() - centre->cy()), n + 20);
  EXPECT_EQ((*call("get_history", Json::object()))["done"].size(), steps + 1);
  EXPECT_EQ(close(), 0);
}

}  // namespace
}  // namespace vx::window_tests
