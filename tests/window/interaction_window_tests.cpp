// The measure tool in the real window: two faces clicked in the view are measured in the tool's window,
// the precision changes the value shown, and a tick pins the dimension into the part; a click beside a
// corner of the model takes its vertex rather than the face under it.
#include <cstdlib>

#include "window_fixture.hpp"

namespace vx::window_tests {
namespace {

TEST_F(WindowTest, TheMeasureToolMeasuresTwoFacesAndPinsTheDistance) {
  fs::create_directories(config());
  std::ofstream(config() / "preferences.json") << R"({"language": "en"})";
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 20}, {"depth", 10}, {"height", 5}}));
  ASSERT_TRUE(call("set_view", {{"view", "front"}}));
  ASSERT_TRUE(call("run_command", {{"command", "Measure"}}));
  ASSERT_TRUE(wait_widget("measure-item", "to pick"));
  const auto view = settled_widget("panel", "vextrel-view");
  ASSERT_TRUE(view);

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

int colour_gap(const Rgb& a, const Rgb& b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

TEST_F(WindowTest, AClickBesideACornerPicksItsVertex) {
  fs::create_directories(config());
  std::ofstream(config() / "preferences.json") << R"({"language": "en"})";
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 20}, {"depth", 10}, {"height", 5}}));
  ASSERT_TRUE(call("set_view", {{"view", "front"}}));
  ASSERT_TRUE(call("run_command", {{"command", "Measure"}}));
  ASSERT_TRUE(wait_widget("measure-item", "to pick"));
  const auto view = settled_widget("panel", "vextrel-view");
  ASSERT_TRUE(view);
  std::this_thread::sleep_for(300ms);

  // The front face's top right corner, found on the screen: right from inside the face to its edge,
  // then up along it.
  const auto shot = picture();
  ASSERT_TRUE(shot);
  const int y = static_cast<int>(view->cy());
  int x = static_cast<int>(view->cx()) + 20;
  const Rgb face = shot->at(x, y);
  while (x + 1 < static_cast<int>(view->x1) && colour_gap(shot->at(x + 1, y), face) < 40) ++x;
  const int inside = x - 4;
  int top = y;
  while (top - 1 > static_cast<int>(view->y0) && colour_gap(shot->at(inside, top - 1), face) < 40) --top;
  ASSERT_GT(x, static_cast<int>(view->cx()) + 25);
  ASSERT_LT(top, y - 5);

  // Inside the face, a few points from the corner: the vertex, not the face.
  click(static_cast<float>(x - 3), static_cast<float>(top + 3));
  EXPECT_TRUE(wait_widget("measure-item", "Vertex")) << call("get_ui_state", Json::object())->dump();
  // Well inside the face: the face again.
  click(view->cx() + 20, view->cy());
  EXPECT_TRUE(wait_widget("measure-item", "Face (plane)"));
  EXPECT_EQ(close(), 0);
}

}  // namespace
}  // namespace vx::window_tests
