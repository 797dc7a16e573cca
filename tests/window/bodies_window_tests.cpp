// The bodies panel as a user meets it: two boxes side by side, Combine from the ribbon, the other box
// clicked in the view becomes a tool and shows green over the model, a second click gives it back, and
// "Couper" turns the tool red, each read from the document and from the view's pixels.
#include <cmath>

#include "window_fixture.hpp"

namespace vx::window_tests {
namespace {

class BodiesWindowTest : public WindowTest {
 protected:
  Json combine() {
    const auto got = call("get_feature", {{"id", 3}});
    return got ? (*got)["feature"]["kind"]["Combine"] : Json();
  }
  // Waits until the Combine lists `n` tools.
  std::size_t wait_tools(std::size_t n) {
    std::size_t seen = 0;
    for (int i = 0; i < 100; ++i) {
      const Json c = combine();
      seen = c.is_object() && c["tools"].is_array() ? c["tools"].size() : 0;
      if (seen == n) break;
      std::this_thread::sleep_for(50ms);
    }
    return seen;
  }
  // The pixel once `done` says it is what the step should show (the tint follows a few frames later).
  template <class Done>
  Rgb wait_until(int x, int y, Done done) {
    Rgb seen;
    for (int i = 0; i < 100; ++i) {
      if (auto p = picture()) {
        seen = p->at(x, y);
        if (done(seen)) return seen;
      }
      std::this_thread::sleep_for(50ms);
    }
    return seen;
  }
};

// How much more green than red the pixel is, and the other way round.
int greener(const Rgb& c) { return c.g - c.r; }
int redder(const Rgb& c) { return c.r - c.g; }
int gap(const Rgb& a, const Rgb& b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

TEST_F(BodiesWindowTest, ClicksOnTheOtherBodyToggleItAsACombinesToolTintedByTheOperation) {
  start();
  // The first body is the target: on the right, away from the feature window's corner; the tool on the left.
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 20}, {"depth", 20}, {"height", 20}, {"position", {20, 0, 0}}}));
  ASSERT_TRUE(call("primitive", {{"shape", "box"},
                                 {"width", 20},
                                 {"depth", 20},
                                 {"height", 20},
                                 {"position", {-20, 0, 0}},
                                 {"operation", "new_body"}}));
  ASSERT_TRUE(call("set_view", {{"view", "front"}}));
  const auto view = settled_widget("panel", "vextrel-view");
  ASSERT_TRUE(view);
  std::optional<Widget> tool;
  for (int i = 0; i < 100 && !tool; ++i) {
    for (const Widget& w : widgets())
      if (w.role == "ribbon-tool" && w.label == "Combiner") tool = w;
    if (!tool) std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(tool);
  click(*tool);
  ASSERT_TRUE(settled_widget("window", "feature-properties"));
  EXPECT_EQ(wait_tools(0), 0u) << "the tools are the user's to click";
  EXPECT_TRUE(wait_widget("status", "Combiner : cliquer les corps outils dans la vue ou l'arbre ; applique a la "
                                    "fermeture de la fenetre"));

  const auto at = project_in(*view, {-20, 0, 0});
  const int x = static_cast<int>(at[0]), y = static_cast<int>(at[1]);
  ASSERT_GT(x, view->x0);
  ASSERT_LT(y, view->y1);
  // The pointer rests where it will click: the box is lit under it before and after each click alike.
  ASSERT_TRUE(xdotool(server_->display, {"mousemove", "--window", std::to_string(*window_), std::to_string(x), std::to_string(y)}));
  std::this_thread::sleep_for(800ms);  // the history shown up to the Combine, drawn
  const auto plain = picture();
  ASSERT_TRUE(plain);
  const Rgb before = plain->at(x, y);

  click(static_cast<float>(x), static_cast<float>(y));
  EXPECT_EQ(wait_tools(1), 1u);
  const Rgb joined = wait_until(x, y, [&](const Rgb& c) { return greener(c) >= greener(before) + 12; });
  EXPECT_GE(greener(joined), greener(before) + 12) << before << " then " << joined;

  click(static_cast<float>(x), static_cast<float>(y));
  EXPECT_EQ(wait_tools(0), 0u) << "a second click gives it back";
  const Rgb back = wait_until(x, y, [&](const Rgb& c) { return gap(c, before) <= 6; });
  EXPECT_LE(gap(back, before), 6) << before << " then " << back;

  click(static_cast<float>(x), static_cast<float>(y));
  EXPECT_EQ(wait_tools(1), 1u);
  const auto cut = settled_widget("segment", "Couper");
  ASSERT_TRUE(cut);
  click(*cut);
  for (int i = 0; i < 100 && combine()["op"] != "Difference"; ++i) std::this_thread::sleep_for(50ms);
  EXPECT_EQ(combine()["op"], "Difference");
  const Rgb red = wait_until(x, y, [&](const Rgb& c) { return redder(c) >= redder(before) + 12; });
  EXPECT_GE(redder(red), redder(before) + 12) << before << " then " << red;
  EXPECT_EQ(close(), 0);
}

}  // namespace
}  // namespace vx::window_tests
