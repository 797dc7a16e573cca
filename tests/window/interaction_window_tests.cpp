// The measure tool in the real window: opened from the view band, two faces clicked in the view are
// measured in the tool's window as the measure tool measures them, in English and in French, the precision
// changes the value shown, and a tick pins the dimension into the part, its card drawn at the dimension's
// middle; a click beside a corner of the model takes its vertex rather than the face under it; the face and
// the base plane under the pointer are lit; the section's cut is capped in the caps' fill; the Inspect
// ribbon's curvature colours flat faces blue; a construction plane's corner grows it; a face clicked while
// the section or a new sketch awaits a plane becomes that plane.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <vector>

#include "gui/interaction/section_caps_view.hpp"
#include "gui/kit/viewport.hpp"
#include "window_fixture.hpp"

namespace vx::window_tests {
namespace {

int colour_gap(const Rgb& a, const Rgb& b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }
bool orange(const Rgb& c) { return c.r > 150 && c.r > c.b + 80; }

// The program in English (or French) with a 20 x 10 x 5 box about the part origin seen from the front:
// the origin shows at the middle of the front face.
class InteractionWindowTest : public WindowTest {
 protected:
  void open_box(bool measure, bool english = true) {
    write_language(english ? "en" : "fr");
    start();
    ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 20}, {"depth", 10}, {"height", 5}}));
    // The box's own window, open since the tool made it, would cover the view's middle.
    (void)call("close_dialog", Json::object());
    // The faces' edges are found by their pixels: the base planes drawn over the view would hide them.
    ASSERT_NO_FATAL_FAILURE(hide_base_planes());
    ASSERT_TRUE(call("set_view", {{"view", "front"}}));
    if (measure) {
      ASSERT_TRUE(call("run_command", {{"command", "Measure"}}));
      ASSERT_TRUE(wait_widget("measure-item", "to pick"));
    }
    view_ = settled_widget("panel", "vextrel-view");
    ASSERT_TRUE(view_);
    wait_idle();
  }
  // The box opened with the measure tool, its filter set to Face by a click.
  void measure_faces_only() {
    open_box(true);
    const auto face_filter = settled_widget("segment", "Face");
    ASSERT_TRUE(face_filter);
    click(*face_filter);
    ASSERT_EQ(wait_state([](const Json& s) { return s["measure"]["filter"] == "face"; })["measure"]["filter"], "face");
  }
  // The pointer over the tree, off the view, so that no hover tints the model.
  void pointer_off_view() { move_to(view_->x0 - 40, view_->cy()); }
  // The state once `done` holds of it, or the last one seen.
  Json wait_state(const std::function<bool(const Json&)>& done) {
    Json state;
    for (Patience waiting; waiting.more();) {
      state = *call("get_ui_state", Json::object());
      if (done(state)) break;
      std::this_thread::sleep_for(50ms);
    }
    return state;
  }
  void measure_two_faces_and_pin(bool english);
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
    point_at(int(x), int(y));
  }
  // The hover target once it is `kind` (null: none), or what it was last.
  Json wait_hover(const Json& kind) {
    Json seen;
    for (Patience waiting; waiting.more();) {
      seen = (*call("get_ui_state", Json::object()))["hover_target"];
      if (kind.is_null() ? seen.is_null() : (seen.is_object() && seen["kind"] == kind)) break;
      std::this_thread::sleep_for(50ms);
    }
    return seen;
  }
  std::optional<Widget> view_;
};

// From the view band's ruler: the front face, then the back face seen from behind, 10 mm apart; the tool's
// value is the measure tool's, at two then three decimals; the tick pins it into the part, and once the tool
// is closed its card stands at the dimension's middle until the pin is undone.
void InteractionWindowTest::measure_two_faces_and_pin(bool english) {
  open_box(false, english);
  const auto text = [&](std::string fr, std::string en) { return english ? en : fr; };
  const auto number = [&](double v, int decimals) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    std::string out = buffer;
    if (!english) std::ranges::replace(out, '.', ',');
    return out;
  };
  const auto ruler = wait_widget("view-band", "measure");
  ASSERT_TRUE(ruler);
  click(*ruler);
  ASSERT_TRUE(wait_widget("measure-item", text("a choisir", "to pick")));
  const auto& view = view_;
  click(view->cx() + 60, view->cy());
  ASSERT_TRUE(wait_widget("measure-item", text("Face (plan)", "Face (plane)")));
  ASSERT_TRUE(call("set_view", {{"view", "back"}}));
  wait_idle();
  click(view->cx() + 60, view->cy());
  const Json state = wait_state([](const Json& s) { return s["selection"]["faces"].size() == 2; });
  ASSERT_EQ(state["measure"]["items"].size(), 2u) << state.dump();
  const Json& faces = state["selection"]["faces"];
  const auto measured = call("measure", {{"a", {{"face", faces[0]["index"]}}}, {"b", {{"face", faces[1]["index"]}}}});
  ASSERT_TRUE(measured) << measured.error();
  const double distance = (*measured)["distance"].get<double>();
  EXPECT_NEAR(distance, 10.0, 1e-6);
  const std::string min_distance = text("Distance mini", "Min distance");
  ASSERT_TRUE(wait_widget("measure-row", min_distance + ": " + number(distance, 2) + " mm")) << state.dump();

  // Three decimals from the precision list.
  const auto precision = wait_widget("drop-down", "measure-precision");
  ASSERT_TRUE(precision);
  click(*precision);
  std::optional<Widget> three;
  for (Patience waiting; waiting.more() && !three;) {
    for (const Widget& w : widgets())
      if (w.label == number(0, 3)) three = w;
    if (!three) std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(three);
  click(*three);
  const std::string value = number(distance, 3) + " mm";
  EXPECT_EQ(value, text("10,000 mm", "10.000 mm"));
  ASSERT_TRUE(wait_widget("measure-row", min_distance + ": " + value));
  EXPECT_EQ((*call("get_ui_state", Json::object()))["measure"]["decimals"], 3u);

  // The tick pins it into the part, listed under the pinned measures.
  const auto tick = wait_widget("check-box", "measure-pin:Distance mini");
  ASSERT_TRUE(tick);
  click(*tick);
  Json measures;
  for (Patience waiting; waiting.more() && (measures = (*call("get_part", Json::object()))["measures"]).is_null();)
    std::this_thread::sleep_for(50ms);
  ASSERT_EQ(measures.size(), 1u) << measures.dump();
  EXPECT_EQ(measures[0]["name"], "Mesure1");
  EXPECT_EQ(measures[0]["values"], Json::array({"Distance mini"}));
  EXPECT_TRUE(wait_widget("measure-pinned", "Mesure1 : " + min_distance + " " + value));

  // Escape empties the measure, Escape again closes the tool: the pinned card alone stays over the view.
  pointer_off_view();
  key("Escape");
  ASSERT_TRUE(wait_state([](const Json& s) { return s["selection"]["faces"].empty(); })["selection"]["faces"].empty());
  key("Escape");
  ASSERT_EQ(wait_state([](const Json& s) { return s["measure"]["open"] == false; })["measure"]["open"], false);
  wait_idle();
  const auto pinned = picture();
  ASSERT_TRUE(pinned);
  key("ctrl+z");
  for (Patience waiting; waiting.more() && !(*call("get_part", Json::object()))["measures"].empty();)
    std::this_thread::sleep_for(50ms);
  ASSERT_TRUE((*call("get_part", Json::object()))["measures"].empty());
  wait_idle();
  const auto plain = picture();
  ASSERT_TRUE(plain);
  const Json& p = (*measured)["points"];
  std::array<float, 3> middle{};
  for (int k = 0; k < 3; ++k) middle[k] = float((p[0][k].get<double>() + p[1][k].get<double>()) / 2);
  const auto drawn = widget("view", "part-view");  // the 3D view alone, without the timeline under it
  ASSERT_TRUE(drawn);
  const auto at = project_in(*drawn, middle);
  const auto changed = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) n += colour_gap(pinned->at(x, y), plain->at(x, y)) > 60;
    return n;
  };
  const int mx = static_cast<int>(at[0]), my = static_cast<int>(at[1]);
  EXPECT_GT(changed(mx - 40, my - 8, mx + 40, my + 8), 60) << "no card about " << mx << ", " << my;
  // The rest of the view stays as it was.
  const int vx = static_cast<int>(view->x1) - 40, vy = static_cast<int>(view->y1) - 40;
  EXPECT_EQ(changed(vx, vy, vx + 20, vy + 20), 0);
  EXPECT_EQ(close(), 0);
}

// With a face measured the measure window's rows end above the View band, whose first button still takes
// its click, and above the view's bottom; Home then frames the box beside the window, not under it.
TEST_F(InteractionWindowTest, TheMeasureWindowEndsAboveTheViewBandAndHomeFramesBesideIt) {
  open_box(false, true);
  const auto ruler = wait_widget("view-band", "measure");
  ASSERT_TRUE(ruler);
  click(*ruler);
  ASSERT_TRUE(wait_widget("measure-item", "to pick"));
  click(view_->cx() + 60, view_->cy());
  ASSERT_TRUE(wait_widget("measure-item", "Face (plane)"));
  ASSERT_TRUE(wait_until([&] {
    for (const Widget& w : widgets())
      if (w.role == "measure-row") return true;
    return false;
  }));
  const auto window = settled_widget("window", "measure-tool");
  ASSERT_TRUE(window);
  int under = 0;
  for (const Widget& w : widgets()) {
    if (w.role != "view-band" || w.x0 >= window->x1 || window->x0 >= w.x1) continue;
    ++under;
    EXPECT_LE(window->y1, w.y0) << "the window reaches over the band's " << w.label;
  }
  EXPECT_GT(under, 0) << "no band button below the window: nothing checked";
  EXPECT_LE(window->y1, view_->y1);

  // Home from the cube: the box's eight corners project clear of the window.
  const auto home = wait_widget("button", "view-home-part");
  ASSERT_TRUE(home);
  click(*home);
  (void)settled_camera();
  const auto drawn = settled_widget("view", "part-view");
  ASSERT_TRUE(drawn);
  for (const float x : {-10.0f, 10.0f})
    for (const float y : {-5.0f, 5.0f})
      for (const float z : {-2.5f, 2.5f}) {
        const auto p = project_in(*drawn, {x, y, z});
        EXPECT_FALSE(p[0] > window->x0 && p[0] < window->x1 && p[1] > window->y0 && p[1] < window->y1)
            << "the corner (" << x << ", " << y << ", " << z << ") shows under the window at " << p[0] << ", " << p[1];
      }

  // The band's Pan, among its first buttons, answers its own click.
  const auto pan = settled_widget("view-band", "pan");
  ASSERT_TRUE(pan);
  ASSERT_FALSE(pan->selected);
  click(*pan);
  EXPECT_TRUE(wait_until([&] {
    const auto now = widget("view-band", "pan");
    return now && now->selected;
  })) << "the band's Pan did not take the click";
  EXPECT_EQ(close(), 0);
}

// An L bracket's foot tip drafted 10 degrees about the base plane, seen from a little above and far enough
// to show as a band about 7 points high: with the Face filter a click on the line drawn along its bottom
// edge, a point past the face's outline, takes the face (the ray through the pointer passes beside it,
// and the edge within reach, which the All filter takes, is not to be taken).
TEST_F(InteractionWindowTest, TheFaceFilterTakesANarrowDraftedFaceClickedOnItsEdgesLine) {
  write_language("en");
  start();
  ASSERT_TRUE(call("create_sketch", Json::parse(R"({"plane": "XZ", "entities": [{"type": "polyline", "closed": true,
                   "points": [[0, 0], [60, 0], [60, 5], [5, 5], [5, 60], [0, 60]]}]})")));
  ASSERT_TRUE(call("extrude", {{"sketch", 1}, {"distance", 40}}));
  Json tip;
  const Json extruded = answer("geometry", {{"edges", false}});
  for (const Json& f : extruded["faces"])
    if (f["normal"][0].get<double>() > 0.99 && f["centroid"][0].get<double>() > 50) tip = f;
  ASSERT_TRUE(tip.is_object());
  const Json draft = {{"Draft", {{"faces", Json::array({{{"name", tip["name"]}, {"hint", tip["centroid"]}}})},
                                 {"plane", {{"Base", "XY"}}}, {"angle", 10.0}, {"flip", false}}}};
  ASSERT_TRUE(call("add_feature", {{"feature", draft}}));
  (void)call("close_dialog", Json::object());
  ASSERT_NO_FATAL_FAILURE(hide_base_planes());
  wait_idle();
  Json drafted;
  const Json geometry = answer("geometry", {{"edges", false}});
  for (const Json& f : geometry["faces"])
    if (f["name"] == tip["name"]) drafted = f;
  ASSERT_GT(drafted["normal"][2].get<double>(), 0.1) << drafted.dump();
  const auto ruler = wait_widget("view-band", "measure");
  ASSERT_TRUE(ruler);
  click(*ruler);
  ASSERT_TRUE(wait_widget("measure-item", "to pick"));
  const auto face_filter = settled_widget("segment", "Face");
  ASSERT_TRUE(face_filter);
  click(*face_filter);
  ASSERT_EQ(wait_state([](const Json& s) { return s["measure"]["filter"] == "face"; })["measure"]["filter"], "face");
  ASSERT_TRUE(call("set_view", {{"fit", false},
                                {"camera", {{"yaw", 0.0}, {"pitch", 20.0}, {"distance", 400.0},
                                            {"target", Json::array({30.0, -20.0, 20.0})}}}}));
  (void)settled_camera();
  wait_idle();
  view_ = settled_widget("view", "part-view");
  ASSERT_TRUE(view_);
  // The bottom edge lies on the draft's neutral plane, the top one 5 mm up and 0.88 mm in.
  const float tan10 = 0.17632698f;
  const auto bottom = project_in(*view_, {60.0f, -20.0f, 0.0f});
  const auto top = project_in(*view_, {60.0f - 5.0f * tan10, -20.0f, 5.0f});
  const float band = std::hypot(bottom[0] - top[0], bottom[1] - top[1]);
  ASSERT_GT(band, 4.0f);
  ASSERT_LT(band, 10.0f) << "the face's band is wider than an edge's reach";
  // A point past the outline, away from the band.
  const float ux = (bottom[0] - top[0]) / band, uy = (bottom[1] - top[1]) / band;
  const float x = bottom[0] + 1.0f * ux, y = bottom[1] + 1.0f * uy;
  pointer_off_view();
  wait_idle();
  const auto shot = picture();
  ASSERT_TRUE(shot);
  const Rgb background = shot->at(int(view_->x0) + 20, int(view_->y1) - 60);
  EXPECT_GT(colour_gap(shot->at(int(x), int(y)), background), 60) << "the click lands on the band's drawn line";
  click(x, y);
  const Json state = wait_state([](const Json& s) { return s["measure"]["items"].size() == 1; });
  EXPECT_EQ(state["measure"]["items"], Json::array({"Face (plane)"})) << state.dump();
  ASSERT_EQ(state["selection"]["faces"].size(), 1u) << state.dump();
  EXPECT_EQ(state["selection"]["faces"][0]["name"], tip["name"]);
  EXPECT_TRUE(state["selection"]["edges"].empty()) << state.dump();
  EXPECT_EQ(close(), 0);
}

TEST_F(InteractionWindowTest, TheMeasureToolMeasuresTwoFacesAndPinsTheDistance) { measure_two_faces_and_pin(true); }
TEST_F(InteractionWindowTest, TheMeasureToolMeasuresInFrench) { measure_two_faces_and_pin(false); }

// With the Face filter the pointer a few points inside a face's edge lights the face, not the edge: the click
// there takes that face, and a second face so clicked joins it, both measured.
TEST_F(InteractionWindowTest, TheMeasureToolTakesTheFaceThatLightsBesideAnEdge) {
  ASSERT_NO_FATAL_FAILURE(measure_faces_only());
  pointer_off_view();
  wait_idle();
  const Face front = front_face();
  ASSERT_GT(front.right - front.left, 40) << "the front face was not found";
  const float y = 0.5f * float(front.top + front.bottom);
  click(float(front.left) + 4.0f, y);
  Json state = wait_state([](const Json& s) { return s["measure"]["items"].size() == 1; });
  ASSERT_EQ(state["measure"]["items"], Json::array({"Face (plane)"})) << state.dump();
  ASSERT_TRUE(call("set_view", {{"view", "back"}}));
  wait_idle();
  const Face back = front_face();
  click(float(back.right) - 4.0f, 0.5f * float(back.top + back.bottom));
  state = wait_state([](const Json& s) { return s["measure"]["items"].size() == 2; });
  EXPECT_EQ(state["measure"]["items"], Json::array({"Face (plane)", "Face (plane)"})) << state.dump();
  EXPECT_EQ(state["selection"]["faces"].size(), 2u) << state.dump();
  EXPECT_TRUE(wait_widget("measure-row", "Min distance: 10.00 mm"));
  EXPECT_EQ(close(), 0);
}

// Seen from above at an angle, the pointer resting on the top face tints the whole face orange, and leaving
// it takes the tint away; the model's own hover: no sketch, construction feature or base plane is lit.
TEST_F(InteractionWindowTest, ThePointerOnTheTopFaceTintsIt) {
  open_box(false);
  const auto iso = wait_widget("view-band", "isometric");
  ASSERT_TRUE(iso);
  click(*iso);
  ASSERT_TRUE(wait_state([](const Json& s) { return std::abs(s["camera"]["pitch"].get<double>()) > 10; })
                  ["camera"]["pitch"].is_number());
  wait_idle();
  Json top;
  const Json geometry = *call("geometry", Json::object());
  for (const Json& face : geometry["faces"])
    if (face["normal"][2].get<double>() > 0.99) top = face;
  ASSERT_TRUE(top.is_object());
  const auto drawn = widget("view", "part-view");  // the 3D view alone, without the timeline under it
  ASSERT_TRUE(drawn);
  const auto on = [&](const Json& face, float dx, float dy) {
    const Json& c = face["centroid"];
    return project_in(*drawn, {float(c[0].get<double>()) + dx, float(c[1].get<double>()) + dy, float(c[2].get<double>())});
  };
  // Away from the origin, so that no base plane's square lies over the face there.
  // The tint is the face's: it shows away from the pointer too.
  const auto pointer = on(top, 6.0f, 3.5f), sample = on(top, -6.0f, 2.0f);
  pointer_off_view();
  wait_idle();
  const auto before = picture();
  ASSERT_TRUE(before);
  const Rgb plain = before->at(int(sample[0]), int(sample[1]));
  const auto warmth = [](const Rgb& c) { return c.r - c.b; };

  move_to(pointer[0], pointer[1]);
  Rgb lit = plain;
  for (Patience waiting; waiting.more() && warmth(lit) < warmth(plain) + 25;) {
    if (auto shot = picture()) lit = shot->at(int(sample[0]), int(sample[1]));
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_GE(warmth(lit), warmth(plain) + 25) << plain << " became " << lit;
  EXPECT_TRUE((*call("get_ui_state", Json::object()))["hover_target"].is_null());

  pointer_off_view();
  Rgb back = lit;
  for (Patience waiting; waiting.more() && colour_gap(back, plain) > 12;) {
    if (auto shot = picture()) back = shot->at(int(sample[0]), int(sample[1]));
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_LE(colour_gap(back, plain), 12) << back;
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

// A row of three overlapping copies of the box is one box of six faces: the front face clicked where the last
// copy stands is the whole front, under the box's own name, not a strip of that copy.
TEST_F(InteractionWindowTest, APatternsCopiesMakeOneFacePerSurface) {
  open_box(false);
  const auto pattern = call("pattern", Json::parse(R"({"type": "rectangular", "axis": "X", "count": 3, "spacing": 8})"));
  ASSERT_TRUE(pattern) << pattern.error();
  // The pattern's own window, open since the tool made it, would take the click.
  (void)call("close_dialog", Json::object());
  ASSERT_TRUE(call("set_view", {{"view", "front"}}));
  wait_idle();
  const Json geometry = *call("geometry", Json::object());
  EXPECT_EQ(geometry["face_count"], 6) << geometry.dump();
  const auto drawn = settled_widget("view", "part-view");
  ASSERT_TRUE(drawn);
  const auto at = project_in(*drawn, {22.0f, -5.0f, 0.5f});
  click(at[0], at[1]);
  const Json state = wait_state([](const Json& s) { return s["selection"]["faces"].size() == 1; });
  ASSERT_EQ(state["selection"]["faces"].size(), 1u) << state.dump();
  EXPECT_EQ(state["selection"]["faces"][0]["name"], "F1/front") << state.dump();
  EXPECT_EQ(close(), 0);
}

// With the Face filter the same click beside the corner, where the vertex would be taken without a filter,
// takes the face that lights there: a narrow face is taken wherever the pointer lights it.
TEST_F(InteractionWindowTest, TheFaceFilterTakesTheFaceBesideACorner) {
  ASSERT_NO_FATAL_FAILURE(measure_faces_only());
  pointer_off_view();
  wait_idle();
  const Face f = front_face();
  ASSERT_GT(f.right, static_cast<int>(view_->cx()) + 25);
  click(static_cast<float>(f.right - 3), static_cast<float>(f.top + 3));
  const Json state = wait_state([](const Json& s) { return s["measure"]["items"].size() == 1; });
  EXPECT_EQ(state["measure"]["items"], Json::array({"Face (plane)"})) << state.dump();
  EXPECT_TRUE(state["selection"]["faces"].size() == 1u) << state.dump();
  EXPECT_EQ(close(), 0);
}

// A click a few points inside the front face, beside its top side, takes that side's edge rather than the
// face; and the pointer resting there lights the edge along its length, away from the pointer too.
TEST_F(InteractionWindowTest, AClickAFewPointsInsideAnEdgeTakesTheEdgeAndTheEdgeUnderThePointerIsLit) {
  open_box(false);
  const Face f = front_face();
  ASSERT_GT(f.right - f.left, 60);
  ASSERT_GT(f.bottom - f.top, 20);
  const int cx = (f.left + f.right) / 2;
  pointer_off_view();
  wait_idle();
  const auto before = picture();
  ASSERT_TRUE(before);
  // Along the top side, a good way from the pointer.
  const int sample_x = f.left + (f.right - f.left) / 5;
  const auto lit_along_top = [&](const Picture& shot) {
    for (int y = f.top - 2; y <= f.top + 2; ++y)
      if (orange(shot.at(sample_x, y)) && !orange(before->at(sample_x, y))) return true;
    return false;
  };
  ASSERT_FALSE(lit_along_top(*before));

  move_to(static_cast<float>(cx), static_cast<float>(f.top + 4));
  bool lit = false;
  for (Patience waiting; waiting.more() && !lit;) {
    if (auto shot = picture()) lit = lit_along_top(*shot);
    if (!lit) std::this_thread::sleep_for(50ms);
  }
  EXPECT_TRUE(lit) << "the top side is not lit under the pointer";

  click(static_cast<float>(cx), static_cast<float>(f.top + 4));
  const Json state = wait_state([](const Json& s) { return !s["selection"]["edges"].empty(); });
  EXPECT_EQ(state["selection"]["edges"].size(), 1u) << state["selection"].dump();
  EXPECT_TRUE(state["selection"]["faces"].empty()) << state["selection"].dump();
  // Well inside the face, the face.
  click(static_cast<float>(cx), static_cast<float>((f.top + f.bottom) / 2));
  const Json face = wait_state([](const Json& s) { return !s["selection"]["faces"].empty(); });
  EXPECT_EQ(face["selection"]["faces"].size(), 1u) << face["selection"].dump();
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
  // The face found, the planes the box was looked at without are shown again.
  ASSERT_NO_FATAL_FAILURE(hide_base_planes(true));
  // Below the face, inside the square that reaches 55 points each side of the origin.
  move_to(static_cast<float>(cx - 20), static_cast<float>(f.bottom + 18));
  const Json plane = wait_hover("base_plane");
  ASSERT_TRUE(plane.is_object()) << plane.dump();
  EXPECT_EQ(plane["plane"], "XZ");
  // Its left side, below the face.
  bool lit = false;
  for (Patience waiting; waiting.more() && !lit;) {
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
  wait_idle();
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
  for (Patience waiting; waiting.more() && !(state = *call("get_ui_state", Json::object()))["section"].is_null();)
    std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(state["section"].is_null()) << state.dump();
  ASSERT_TRUE(call("run_command", {{"command", "Sketch"}}));
  wait_idle();
  click(at[0], at[1]);
  for (Patience waiting; waiting.more() && (state = *call("get_ui_state", Json::object()))["mode"] != "sketch";)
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
  for (Patience waiting; waiting.more();) {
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
// shows filled in the caps' fill and hatched with darker lines every 7 points across them.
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

  const auto scissors = settled_widget("view-band", "section");
  ASSERT_TRUE(scissors);
  click(*scissors);
  key("Escape");
  ASSERT_FALSE(wait_state([](const Json& s) { return !s["section"].is_null(); })["section"].is_null());
  move_to(view_->x0 - 40, view_->cy());
  std::pair<Rgb, int> seen;
  // The caps are cut on a worker once the view holds still; on a loaded machine that takes a while.
  for (Patience waiting; waiting.more();) {
    if (auto shot = picture()) seen = dark_runs(*shot);
    if (seen.second >= 4) break;
    std::this_thread::sleep_for(50ms);
  }
  // A row crosses the 45° lines every 7·√2 points.
  const int expected = (f.right - f.left - 12) * 10 / 99;
  EXPECT_GE(seen.second, expected - 2) << seen.first;
  EXPECT_LE(seen.second, expected + 2) << seen.first;
  // The fill mixes the model's grey with the accent: bluish grey, the caps' own fill for the program's palette.
  EXPECT_GT(seen.first.b, seen.first.r + 10) << seen.first;
  const pennox::Color fill = gui::interaction::cap_colours(kit::theme_view_colours()).fill;
  EXPECT_LE(colour_gap(seen.first, Rgb{fill.r, fill.g, fill.b}), 6) << seen.first << " for " << Rgb{fill.r, fill.g, fill.b};
  EXPECT_EQ(close(), 0);
}

// In the Inspect workspace, the ribbon's Curvature colours the box's flat faces blue; the pane shows its
// legend.
TEST_F(InteractionWindowTest, CurvatureColoursFlatFacesBlue) {
  open_box(false);
  const auto tab = settled_widget("workspace-tab", "Inspect");
  ASSERT_TRUE(tab);
  click(*tab);
  ASSERT_EQ(wait_state([](const Json& s) { return s["workspace"] == "inspect"; })["workspace"], "inspect");
  const auto curvature = settled_widget("ribbon-tool", "Curvature");
  ASSERT_TRUE(curvature);
  view_ = settled_widget("panel", "vextrel-view");
  ASSERT_TRUE(view_);
  click(*curvature);
  // The pointer off the view, so that no hover tints the face.
  pointer_off_view();
  ASSERT_EQ(wait_state([](const Json& s) { return s["analysis"].is_object(); })["analysis"]["kind"], "curvature");
  wait_idle();
  const Face f = front_face();
  const int cx = (f.left + f.right) / 2, cy = (f.top + f.bottom) / 2;
  ASSERT_GT(f.right - f.left, 20);
  Rgb seen;
  for (Patience waiting; waiting.more();) {
    if (auto shot = picture()) seen = shot->at(cx, cy);
    if (seen.b > seen.r + 40 && seen.b > seen.g) break;
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_GT(seen.b, seen.r + 40) << seen;
  EXPECT_GT(seen.b, seen.g) << seen;
  EXPECT_TRUE(wait_widget("legend", "Flat"));
  EXPECT_EQ(close(), 0);
}

// The draft analysis's least angle is a drag field: a drag to the right raises it by 0.1 a point, a drag
// far to the left stops it at 0, and a click opens it for typing.
TEST_F(InteractionWindowTest, TheDraftAnglesFieldDragsByATenthAPointAndTypesAfterAClick) {
  open_box(false);
  const auto tab = settled_widget("workspace-tab", "Inspect");
  ASSERT_TRUE(tab);
  click(*tab);
  ASSERT_EQ(wait_state([](const Json& s) { return s["workspace"] == "inspect"; })["workspace"], "inspect");
  const auto draft = settled_widget("ribbon-tool", "Draft");
  ASSERT_TRUE(draft);
  click(*draft);
  const auto angle_of = [](const Json& s) { return s["analysis"].is_object() ? s["analysis"].value("min_angle", -1.0) : -1.0; };
  const double first = angle_of(wait_state([&](const Json& s) { return angle_of(s) >= 0; }));
  ASSERT_GE(first, 0.0);
  const auto field = settled_widget("drag-field", "draft-min-angle");
  ASSERT_TRUE(field);
  drag(field->cx(), field->cy(), 60, 0);
  const double raised = angle_of(wait_state([&](const Json& s) { return angle_of(s) > first + 1; }));
  EXPECT_NEAR(raised, first + 6.0, 0.15) << "60 points at 0.1";
  const auto again = settled_widget("drag-field", "draft-min-angle");
  ASSERT_TRUE(again);
  drag(again->cx(), again->cy(), -(again->cx() - 4), 0);
  EXPECT_EQ(angle_of(wait_state([&](const Json& s) { return angle_of(s) == 0.0; })), 0.0) << "held at 0";
  click(*again);
  ASSERT_TRUE(wait_widget("text-field", "draft-min-angle")) << "a click opens it for typing";
  key("ctrl+a");
  ASSERT_TRUE(xdotool(server_->display, {"type", "--delay", "30", "95"}));
  key("Return");
  EXPECT_EQ(angle_of(wait_state([&](const Json& s) { return angle_of(s) == 89.0; })), 89.0) << "typed past 89, held at 89";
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
  for (Patience waiting; waiting.more();) {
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

// Point on Plane from the ribbon's Point menu: its window waits for a click in the view, and its
// "Click in the view..." button shows its words (it was drawn as an empty box: no colour for its text).
TEST_F(InteractionWindowTest, ThePointOnPlaneButtonShowsItsText) {
  write_language("en");
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 40}, {"depth", 30}, {"height", 10}}));
  wait_idle();
  const auto tool = settled_widget("ribbon-tool", "Point");
  ASSERT_TRUE(tool);
  click(*tool);
  const auto item = settled_widget("menu_item", "Point on Plane");
  ASSERT_TRUE(item);
  click(*item);
  const auto button = settled_widget("button", "Click in the view...");
  ASSERT_TRUE(button);
  wait_frames(2);
  const auto shot = picture();
  ASSERT_TRUE(shot);
  // Its fill sampled at its left margin; the words are the pixels far from it.
  const Rgb fill = shot->at(int(button->x0) + 2, int(button->cy()));
  int ink = 0;
  for (int y = int(button->y0) + 2; y < int(button->y1) - 2; ++y)
    for (int x = int(button->x0) + 2; x < int(button->x1) - 2; ++x) ink += colour_gap(shot->at(x, y), fill) > 120;
  EXPECT_GT(ink, 40) << "the button at " << button->x0 << ", " << button->y0 << " shows no text";
  EXPECT_EQ(close(), 0);
}

// A Point on Plane whose window is closed by OK before any click in the view keeps its place: the next
// click in the view selects, as any click does, and moves the point nowhere.
TEST_F(InteractionWindowTest, APointOnPlaneClosedWithoutAClickKeepsItsPlace) {
  write_language("en");
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 40}, {"depth", 30}, {"height", 10}}));
  (void)call("close_dialog", Json::object());
  ASSERT_TRUE(call("set_view", {{"view", "top"}}));
  wait_idle();
  const auto view = settled_widget("view", "part-view");
  ASSERT_TRUE(view);
  // The top face picked first is the point's plane.
  click(view->cx(), view->cy());
  ASSERT_TRUE(wait_state([](const Json& s) { return !s["selection"].empty(); })["selection"].size());
  const auto tool = settled_widget("ribbon-tool", "Point");
  ASSERT_TRUE(tool);
  click(*tool);
  const auto item = settled_widget("menu_item", "Point on Plane");
  ASSERT_TRUE(item);
  click(*item);
  ASSERT_TRUE(settled_widget("button", "Click in the view..."));
  const Json open = wait_state([](const Json& s) { return !s["dialog"].is_null(); });
  ASSERT_TRUE(open["dialog"].is_object()) << open.dump();
  const Json id = open["dialog"]["id"];
  EXPECT_EQ(open["dialog"]["type"], "Construction/PlanePoint");
  const auto ok = settled_widget("button", "feature-ok");
  ASSERT_TRUE(ok);
  click(*ok);
  ASSERT_TRUE(wait_state([](const Json& s) { return s["dialog"].is_null(); })["dialog"].is_null());
  wait_idle();
  const auto before = call("get_feature", {{"id", id}});
  ASSERT_TRUE(before) << before.error();
  const std::size_t steps = (*call("get_history", Json::object()))["done"].size();
  click(view->cx() + 70, view->cy() + 45);
  wait_frames(4);
  wait_idle();
  const auto after = call("get_feature", {{"id", id}});
  ASSERT_TRUE(after) << after.error();
  EXPECT_EQ((*after)["feature"], (*before)["feature"]) << "the click moved the point";
  EXPECT_EQ((*call("get_history", Json::object()))["done"].size(), steps);
  EXPECT_EQ(close(), 0);
}
// The measure window, opened by the ribbon's tool over a plate that fills the view, sets the plate beside
// it, as a feature's window does; it covered the model's left end and the faces to click there.
TEST_F(InteractionWindowTest, TheMeasureWindowSetsTheModelItCoversBesideIt) {
  write_language("en");
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 100}, {"depth", 100}, {"height", 2}}));
  (void)call("close_dialog", Json::object());
  const auto tool = settled_widget("ribbon-tool", "Measure");
  ASSERT_TRUE(tool);
  click(*tool);
  const auto window = settled_widget("window", "measure-tool");
  const auto view = settled_widget("view", "part-view");
  ASSERT_TRUE(window && view);
  (void)settled_camera();
  std::array<float, 4> b{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (const float x : {-50.0f, 50.0f})
    for (const float y : {-50.0f, 50.0f})
      for (const float z : {-1.0f, 1.0f}) {
        const auto p = project_in(*view, {x, y, z});
        b = {std::min(b[0], p[0]), std::min(b[1], p[1]), std::max(b[2], p[0]), std::max(b[3], p[1])};
      }
  EXPECT_TRUE(b[2] <= window->x0 || b[0] >= window->x1 || b[3] <= window->y0 || b[1] >= window->y1)
      << "the plate from " << b[0] << ", " << b[1] << " to " << b[2] << ", " << b[3] << " under the window to "
      << window->x1 << ", " << window->y1;
  EXPECT_GE(b[0], view->x0);
  EXPECT_LE(b[2], view->x1);
  EXPECT_EQ(close(), 0);
}

}  // namespace
}  // namespace vx::window_tests
