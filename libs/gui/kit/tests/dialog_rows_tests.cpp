// The loft dialog's list row in the widget harness: its numbered label, the selected row's fill, the
// select request of a click and the detail in the warning colour.
#include "gui/kit/dialog_rows.hpp"

#include <gtest/gtest.h>

#include "pennox/core/harness.hpp"
#include "pennox/theme/theme.hpp"

namespace vx::kit {
namespace {

TEST(LoftListRow, NumbersFromOneMarksTheSelectedRowAndAsksForTheClickedOne) {
  pennox::Harness h({600, 400});
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  h.ctx().set_record_shapes(true);
  std::optional<std::size_t> select;
  const auto frame = [&] {
    h.frame([&](pennox::Ui& ui) {
      loft_list_row(ui, 0, "Esquisse1", 1, select);
      loft_list_row(ui, 1, "Esquisse2", 1, select, "contour ouvert dans l'esquisse");
    });
  };
  frame();
  const auto* first = h.widget("loft-row", "1  Esquisse1");
  const auto* second = h.widget("loft-row", "2  Esquisse2");
  ASSERT_TRUE(first && second);
  const theme::Palette& p = theme::active_palette();
  const auto fills = h.shapes(pennox::ShapeKind::Fill, p.accent_soft());
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].rect, second->rect);
  ASSERT_EQ(h.shapes(pennox::ShapeKind::Text, p.warning()).size(), 1u);
  EXPECT_EQ(h.shapes(pennox::ShapeKind::Text, p.warning())[0].text, "contour ouvert dans l'esquisse");
  const pennox::Rect r = first->rect;
  h.click({0.5f * (r.x0 + r.x1), 0.5f * (r.y0 + r.y1)});
  frame();
  frame();
  EXPECT_EQ(select, std::optional<std::size_t>(0));
}

}  // namespace
}  // namespace vx::kit
