// The finish bar in the widget harness: its two buttons at the view's top right, hover fills, the
// click results, and finish winning when both are activated in one frame.
#include "gui/kit/finish_bar.hpp"

#include <gtest/gtest.h>

#include "pennox/core/harness.hpp"
#include "pennox/theme/theme.hpp"

namespace vx::kit {
namespace {

using pennox::Rect;

// Input and painting in one call, as a view with nothing under the buttons would place them.
std::optional<bool> finish_bar(pennox::Ui& ui, Rect view) { return sketch_finish_bar(ui, view, finish_bar_input(ui, view)); }

TEST(FinishBar, PlacesBothButtonsLeftOfTheHomeButton) {
  const Rect view{100, 50, 900, 650};
  EXPECT_EQ(finish_button_rect(view), (Rect{690, 61, 720, 91}));
  EXPECT_EQ(discard_button_rect(view), (Rect{724, 61, 754, 91}));
  EXPECT_EQ(finish_bar_choice(true, true), std::optional<bool>(true));
  EXPECT_EQ(finish_bar_choice(false, true), std::optional<bool>(false));
  EXPECT_EQ(finish_bar_choice(false, false), std::nullopt);
}

TEST(FinishBar, ClicksReportTheirChoiceAndOnlyTheHoveredButtonIsFilled) {
  pennox::Harness h({800, 600});
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  h.ctx().set_record_shapes(true);
  const Rect view{0, 0, 800, 600};
  std::optional<bool> choice;
  const auto frame = [&] { h.frame([&](pennox::Ui& ui) { choice = finish_bar(ui, view); }); };
  frame();
  const auto* discard = h.widget("button", "sketch-discard");
  ASSERT_TRUE(discard);
  h.move({discard->rect.x0 + 15, discard->rect.y0 + 15});
  frame();
  frame();
  const pennox::Color hover = theme::active_palette().hover_fill();
  const std::vector<pennox::Shape> fills = h.shapes(pennox::ShapeKind::Fill);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].rect, discard_button_rect(view));
  EXPECT_EQ(fills[0].color.r, static_cast<std::uint8_t>(hover.r * 0.6f + 0.5f));
  EXPECT_EQ(fills[0].color.a, static_cast<std::uint8_t>(hover.a * 0.6f + 0.5f));
  EXPECT_EQ(choice, std::nullopt);
  h.press();
  frame();
  h.release();
  frame();
  EXPECT_EQ(choice, std::optional<bool>(false));
  const Rect f = finish_button_rect(view);
  h.click({f.x0 + 15, f.y0 + 15});
  frame();
  frame();
  EXPECT_EQ(choice, std::optional<bool>(true));
}

TEST(FinishBar, ANarrowViewClipsTheButtonsInPlace) {
  pennox::Harness h({400, 300});
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  const Rect view{0, 0, 190, 200};
  h.frames(2, [&](pennox::Ui& ui) { (void)finish_bar(ui, view); });
  const auto* finish = h.widget("button", "sketch-finish");
  ASSERT_TRUE(finish);
  EXPECT_EQ(finish->rect.x0, -20.0f);
  // A click on the part outside the view does nothing.
  std::optional<bool> choice;
  h.click({-10 + 0.0f, 30});
  h.frames(2, [&](pennox::Ui& ui) { choice = finish_bar(ui, view); });
  EXPECT_EQ(choice, std::nullopt);
}

}  // namespace
}  // namespace vx::kit
