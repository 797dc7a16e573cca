// The sideways scroll area as a hand uses it: the wheel moves the row, a swipe moves it and clicks
// nothing, a short press still clicks what it lands on.
#include <gtest/gtest.h>

#include <string>

#include "pennox/core/harness.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/scroll.hpp"

namespace vx::widgets {
namespace {

using pennox::Harness;

// Ten 72-point buttons in a strip 300 points wide, at x = 100; the buttons clicked, by number.
struct Strip : Harness {
  bool drag_scrolls = true;
  std::vector<int> clicked;
  Strip() : Harness({800, 600}) {
    theme::apply_theme(ctx(), theme::Settings{theme::ThemeChoice::Paper});
    step(2);
  }
  void step(int n = 1) {
    frames(n, [&](Ui& root) {
      Ui row = root.child({100, 100, 500, 164}, pennox::Layout::row());
      horizontal_scroll_area(row, "strip", 300, drag_scrolls, [&](Ui& strip) {
        for (int i = 0; i < 10; ++i) {
          const std::string label = "b" + std::to_string(i);
          ButtonOptions b;
          b.text = label;
          b.min_size = {72, 60};
          if (button(strip, b).clicked) clicked.push_back(i);
        }
      });
    });
  }
  pennox::Rect rect(int i) const {
    const auto* w = widget("button", "b" + std::to_string(i));
    EXPECT_TRUE(w) << i;
    return w ? w->rect : pennox::Rect{};
  }
};

TEST(HorizontalScroll, TheWheelAndASwipeMoveTheRowAndAShortPressClicks) {
  Strip s;
  const auto area = s.widget("scroll-area", "strip");
  ASSERT_TRUE(area);
  EXPECT_FLOAT_EQ(area->rect.width(), 300.0f);
  const float first = s.rect(0).x0;

  s.move({250, 130});
  s.ctx().input().scroll({0, -2});
  s.step(2);
  EXPECT_NEAR(s.rect(0).x0, first - 96.0f, 0.5f) << "the vertical wheel scrolls it too";

  // A swipe of 120 points to the left: the row follows the finger, the button it began on is not clicked.
  const float before = s.rect(0).x0;
  const pennox::Vec2 start = s.rect(3).center();
  s.move(start);
  s.press();
  s.step();
  for (float dx = 20; dx <= 120; dx += 20) {
    s.move({start.x - dx, start.y});
    s.step();
  }
  s.release();
  s.step(2);
  EXPECT_NEAR(s.rect(0).x0, before - 120.0f, 0.5f);
  EXPECT_TRUE(s.clicked.empty());

  // Scrolled to its end, no further: the last button, out of reach at first, ends at the strip's end and
  // is clicked there.
  s.move({250, 130});
  s.ctx().input().scroll({0, -100});
  s.step(2);
  EXPECT_NEAR(s.rect(9).x1, 400.0f, 0.5f);
  s.click(s.rect(9).center());
  s.step(2);
  EXPECT_EQ(s.clicked, std::vector<int>{9});
}

TEST(HorizontalScroll, WithoutSwipesADragIsTheContentsOwn) {
  Strip s;
  s.drag_scrolls = false;
  s.step();
  const float first = s.rect(0).x0;
  s.move(s.rect(2).center());
  s.press();
  s.step();
  s.move({s.rect(2).center().x - 100, s.rect(2).center().y});
  s.step();
  s.release();
  s.step(2);
  EXPECT_FLOAT_EQ(s.rect(0).x0, first);
}

}  // namespace
}  // namespace vx::widgets
