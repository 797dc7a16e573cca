// The status bar's right end: the zoom box holds the interface zoom control (its steps, limits, hover
// texts and percentage) against the bar's right edge, the kernel and unit labels to its left.
#include <gtest/gtest.h>

#include "gui/kit/readouts.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/theme.hpp"

namespace vx::kit {
namespace {

TEST(StatusReadouts, TheZoomBoxStepsTheInterfaceScaleAtTheRightEnd) {
  i18n::LanguageScope english(true);
  pennox::Harness h({800, 200});
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  float scale = 1.0f;
  auto scene = [&](pennox::Ui& root) {
    pennox::Ui group = root.child(pennox::Rect{0, 100, 700, 122}, pennox::Layout::rtl());
    status_readouts(group, scale, std::nullopt, "OpenCASCADE 7.8");
  };
  h.frames(2, scene);
  const auto* out = h.widget("button", "zoom-out");
  const auto* reset = h.widget("button", "zoom-reset");
  const auto* in = h.widget("button", "zoom-in");
  ASSERT_TRUE(out && reset && in);
  EXPECT_LT(out->rect.x1, reset->rect.x1);
  EXPECT_LT(reset->rect.x1, in->rect.x1);
  EXPECT_LE(in->rect.x1, 700.0f) << "the zoom-in button inside the bar";
  EXPECT_GE(out->rect.x0, 700.0f - 84.0f - 0.5f) << "the three buttons share the 84-point box";
  const auto* kernel = h.widget("label", "OpenCASCADE 7.8");
  ASSERT_TRUE(kernel);
  EXPECT_LT(kernel->rect.x1, out->rect.x0);

  h.click(in->rect.center());
  h.frames(3, scene);
  EXPECT_FLOAT_EQ(scale, 1.1f);
  h.click(h.widget("button", "zoom-reset")->rect.center());
  h.frames(3, scene);
  EXPECT_FLOAT_EQ(scale, 1.0f);

  scale = 0.5f;
  h.frames(2, scene);
  EXPECT_FALSE(h.widget("button", "zoom-out")->enabled) << "no step below 0.5";
  h.click(h.widget("button", "zoom-out")->rect.center());
  h.frames(3, scene);
  EXPECT_FLOAT_EQ(scale, 0.5f);
}

}  // namespace
}  // namespace vx::kit
