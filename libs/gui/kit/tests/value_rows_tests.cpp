// The caption-and-value row: the caption at the row's left in the secondary text colour, the value
// against its right end in the text colour, the row as high as asked.
#include <gtest/gtest.h>

#include "gui/kit/value_rows.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/theme/theme.hpp"

namespace vx::kit {
namespace {

TEST(CaptionValueRow, CaptionLeftValueRightOneRowHigh) {
  pennox::Harness h;
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  pennox::Rect after;
  h.frames(2, [&](pennox::Ui& root) {
    pennox::Ui column = root.child(pennox::Rect{100, 50, 400, 300}, pennox::Layout::column());
    caption_value_row(column, "Cage", "6 faces", 20.0f);
    after = column.available_rect();
  });
  const theme::Palette& p = theme::active_palette();
  const auto caption = h.shapes(pennox::ShapeKind::Text, p.text_secondary());
  const auto value = h.shapes(pennox::ShapeKind::Text, p.text());
  ASSERT_EQ(caption.size(), 1u);
  ASSERT_EQ(value.size(), 1u);
  EXPECT_EQ(caption[0].text, "Cage");
  EXPECT_EQ(value[0].text, "6 faces");
  EXPECT_NEAR(caption[0].rect.x0, 100.0f, 1.0f);
  EXPECT_NEAR(value[0].rect.x1, 400.0f, 1.0f);
  EXPECT_GE(after.y0, 70.0f);
  EXPECT_LT(after.y0, 80.0f);
}

}  // namespace
}  // namespace vx::kit
