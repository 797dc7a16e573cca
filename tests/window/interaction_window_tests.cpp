// The measure tool in the real window: two faces clicked in the view are measured in the tool's window,
// the precision changes the value shown, and a tick pins the dimension into the part.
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

}  // namespace
}  // namespace vx::window_tests
