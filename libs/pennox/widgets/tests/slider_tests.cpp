// The slider as a person uses it: a press on the track, a drag past its ends.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "pennox/core/harness.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/slider.hpp"

namespace vx::widgets {
namespace {

TEST(Slider, TheValueUnderThePointerClampedToTheRange) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    float x, x0, x1;
    double lo, hi, expected;
  };
  for (const Case& c : {Case{50, 0, 100, -10, 10, 0}, Case{-5, 0, 100, -10, 10, -10}, Case{250, 0, 100, -10, 10, 10},
                        Case{25, 0, 100, 10, -10, -5},  // ends the other way round
                        Case{25, 0, 0, 2, 8, 2},        // a track of no length
                        Case{NAN, 0, 100, 2, 8, 2}, Case{50, 0, 100, 2, inf, 2}, Case{50, 0, 100, -inf, 5, 0}}) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(slider_value_at(c.x, c.x0, c.x1, c.lo, c.hi), c.expected);
  }
}

TEST(Slider, PressingAndDraggingSetTheValueAndAValueOutsideStaysUntilPressed) {
  pennox::Harness h({400, 200});
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  double value = 250.0;  // outside [0, 100]
  bool changed = false;
  const auto scene = [&](Ui& ui) { changed |= slider(ui, "s", value, 0.0, 100.0, 212.0f); };
  h.frames(3, scene);
  EXPECT_EQ(value, 250.0);
  EXPECT_FALSE(changed);
  const auto* w = h.widget("slider", "s");
  ASSERT_TRUE(w);
  const float y = (w->rect.y0 + w->rect.y1) / 2;
  const float x0 = w->rect.x0 + 6, x1 = w->rect.x1 - 6;  // the knob's travel
  h.move({x0 + 0.25f * (x1 - x0), y});
  h.press();
  h.frames(2, scene);
  EXPECT_NEAR(value, 25.0, 1e-4);
  EXPECT_TRUE(changed);
  h.move({x1 + 80, y});
  h.frames(2, scene);
  EXPECT_EQ(value, 100.0);
  h.release();
  h.frames(2, scene);
  changed = false;
  h.move({x0, y});  // hovering alone moves nothing
  h.frames(2, scene);
  EXPECT_EQ(value, 100.0);
  EXPECT_FALSE(changed);
}

}  // namespace
}  // namespace vx::widgets
