// The reference card: the placeholder lit while the card is the pick target, the picked value with its
// clear button, and a tap on it emptying the slot so that the placeholder is back on the next frame.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "gui/kit/reference_card.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/theme/theme.hpp"

namespace vx::kit {
namespace {

struct Card {
  pennox::Harness h;
  std::optional<std::string> slot;
  std::optional<std::uint32_t> target;
  Card() { theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper}); }
  void draw(int n = 2) {
    h.frames(n, [&](pennox::Ui& root) {
      pennox::Ui column = root.child(pennox::Rect{100, 50, 400, 300}, pennox::Layout::column());
      ReferenceCard card{"Faces a ouvrir", std::nullopt, "Toucher dans la vue", target, 3};
      if (slot) card.value = *slot;
      reference_card(column, card, slot);
    });
  }
};

TEST(ReferenceCard, ThePlaceholderIsLitWhileTheCardWaitsForThePick) {
  Card c;
  for (const std::optional<std::uint32_t> target : {std::optional<std::uint32_t>{}, std::optional<std::uint32_t>{2}}) {
    c.target = target;
    c.draw();
    const auto* placeholder = c.h.widget("reference-placeholder", "3");
    ASSERT_TRUE(placeholder);
    EXPECT_FALSE(placeholder->selected);
    EXPECT_EQ(c.h.shapes(pennox::ShapeKind::Text, theme::active_palette().text_muted()).size(), 1u);
  }
  c.target = 3;
  c.draw();
  EXPECT_TRUE(c.h.widget("reference-placeholder", "3")->selected);
  const auto lit = c.h.shapes(pennox::ShapeKind::Text, theme::active_palette().accent());
  ASSERT_EQ(lit.size(), 1u);
  EXPECT_EQ(lit[0].text, "Toucher dans la vue");
}

TEST(ReferenceCard, ClearingAFilledCardBringsThePlaceholderBack) {
  Card c;
  c.slot = "Face superieure";
  c.draw();
  EXPECT_TRUE(c.h.widget("reference-value", "3"));
  EXPECT_FALSE(c.h.widget("reference-placeholder", "3"));
  const auto* clear = c.h.widget("reference-clear", "x");
  ASSERT_TRUE(clear);
  EXPECT_GE(clear->rect.width(), 36.0f);
  EXPECT_GE(clear->rect.height(), 36.0f);
  c.h.click(clear->rect.center());
  c.draw(3);
  EXPECT_FALSE(c.slot);
  EXPECT_TRUE(c.h.widget("reference-placeholder", "3"));
}

}  // namespace
}  // namespace vx::kit
