// The simulation workspace as a user meets it: its tab shows the study panel beside the model, a
// material chosen in the panel's list reaches the document, and a support's row selected in the panel
// lights its faces in the view.
#include "window_fixture.hpp"

namespace vx::window_tests {
namespace {

class SimulationWindowTest : public WindowTest {
 protected:
  Json study() { return (*call("simulation_info", Json::object())); }
};

TEST_F(SimulationWindowTest, ThePanelChoosesAMaterialAndSelectsASupport) {
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 40}, {"depth", 20}, {"height", 10}}));
  const auto tab = settled_widget("workspace-tab", "Simulation");
  ASSERT_TRUE(tab);
  click(*tab);
  ASSERT_TRUE(wait_widget("callout", "Pas encore maille"));
  const auto hint = settled_widget("callout", "Choisissez des faces, puis un appui ou une charge du ruban.");
  ASSERT_TRUE(hint);
  // The hint's frame in the Info colours, sampled inside its margin.
  EXPECT_EQ(wait_pixel(int(hint->x0) + 4, int(hint->cy()), hex(0xEDF1FA)), hex(0xEDF1FA));

  const auto material = settled_widget("drop-down", "simulation-material");
  ASSERT_TRUE(material);
  click(*material);
  const auto aluminium = settled_widget("menu_check", "Alu 6060-T6");
  ASSERT_TRUE(aluminium);
  click(*aluminium);
  std::string chosen;
  for (int i = 0; i < 100; ++i) {
    const Json s = study()["study"];
    if (s.contains("material") && s["material"].is_object()) chosen = s["material"].value("name", "");
    if (chosen == "Alu 6060-T6") break;
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(chosen, "Alu 6060-T6");

  ASSERT_TRUE(call("simulation_add", {{"kind", "fixed"}, {"faces", Json::array({"F1/new"})}}));
  const auto support = settled_widget("nav_item", "Encastrement1 · 1 face(s)");
  ASSERT_TRUE(support) << study().dump();
  click(*support);
  ASSERT_TRUE(wait_widget("segment", "Encastre"));
  EXPECT_TRUE(wait_widget("callout", "Cliquez des faces dans la vue pour les ajouter ou les retirer."));
  EXPECT_EQ(close(), 0);
}

}  // namespace
}  // namespace vx::window_tests
