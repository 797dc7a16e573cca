/*
 * Drives the zoom control through a harness and checks the scale it leaves and the change flag it
 * returns. click_at draws the control, finds a button by its registered name, clicks it and draws
 * again; each case gets a fresh harness, so none sees another's state. The second test checks the
 * percentage text in both languages and for values that have no usable number.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "pennox/core/harness.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/zoom.hpp"

namespace vx::widgets {
namespace {

// Clicks one of the control's buttons at a scale; the scale after it and what the control answered.
struct Clicked {
  float scale;
  bool changed;
};
Clicked click_at(float scale, std::string_view button) {
  pennox::Harness h({400, 200});
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  bool changed = false;
  auto scene = [&](Ui& ui) {
    Ui row = ui.child(pennox::Layout::row());
    // Gathered over all the frames: plain assignment would let the false of a later frame hide the
    // click.
    changed |= interface_zoom_control(row, scale);
  };
  h.frames(2, scene);
  const auto* w = h.widget("button", button);
  EXPECT_TRUE(w) << button;
  if (w) h.click(w->rect.center());
  h.frames(3, scene);
  return {scale, changed};
}

TEST(ZoomControl, StepsLimitsAndReset) {
  struct Case {
    float from;
    const char* button;
    float to;
    bool changed;
  };
  // At 0.5005 zoom-out is within the 0.001 tolerance of its limit, so it is disabled and the scale
  // keeps its value; 0.502 is far enough away to move to 0.5 and count as a change.
  for (const Case c :
       {Case{1.0f, "zoom-out", 0.9f, true}, Case{0.67f, "zoom-out", 0.5f, true}, Case{0.5f, "zoom-out", 0.5f, false},
        Case{0.5005f, "zoom-out", 0.5005f, false}, Case{0.502f, "zoom-out", 0.5f, true},
        Case{1.05f, "zoom-out", 1.0f, true}, Case{1.05f, "zoom-in", 1.1f, true}, Case{1.75f, "zoom-in", 2.0f, true},
        Case{2.0f, "zoom-in", 2.0f, false}, Case{0.3f, "zoom-in", 0.5f, true}, Case{0.3f, "zoom-out", 0.3f, false},
        Case{2.5f, "zoom-out", 2.0f, true}, Case{2.5f, "zoom-in", 2.5f, false}, Case{1.0f, "zoom-reset", 1.0f, false},
        Case{1.25f, "zoom-reset", 1.0f, true}}) {
    const Clicked got = click_at(c.from, c.button);
    EXPECT_FLOAT_EQ(got.scale, c.to) << c.from << " " << c.button;
    EXPECT_EQ(got.changed, c.changed) << c.from << " " << c.button;
  }
}

TEST(ZoomControl, PercentText) {
  {
    // The inner block ends the English scope before the French one begins.
    i18n::LanguageScope english(true);
    EXPECT_EQ(zoom_percent_text(0.67f), "67%");
    EXPECT_EQ(zoom_percent_text(1.25f), "125%");
  }
  i18n::LanguageScope french(false);
  EXPECT_EQ(zoom_percent_text(0.67f), "67\u00a0%");
  EXPECT_EQ(zoom_percent_text(std::numeric_limits<float>::quiet_NaN()), "0\u00a0%");
  EXPECT_EQ(zoom_percent_text(1e30f), "2147483647\u00a0%");
}

}  // namespace
}  // namespace vx::widgets
