#pragma once
// The title row every side panel and tool window shares, checked over a harness's last frame: the discard
// "x" at 16 points in the danger colour and the confirm check at 18 in the success colour, each in a cell
// of at least 24 points, the discard the rightmost.
#include <gtest/gtest.h>

#include <string_view>
#include <tuple>

#include "pennox/core/harness.hpp"
#include "pennox/theme/palette.hpp"

namespace vx::kit::testing {

inline void expect_title_buttons(const pennox::Harness& h, std::string_view discard, std::string_view confirm) {
  const theme::Palette& p = theme::active_palette();
  const pennox::WidgetInfo* x = h.widget("button", discard);
  const pennox::WidgetInfo* check = h.widget("button", confirm);
  ASSERT_TRUE(x) << discard;
  ASSERT_TRUE(check) << confirm;
  EXPECT_GE(x->rect.x0, check->rect.x1) << "the discard button is right of the confirm one";
  for (const auto& [b, side, colour] : {std::tuple{x, 16.0f, p.danger()}, std::tuple{check, 18.0f, p.success()}}) {
    EXPECT_GE(b->rect.width(), 24.0f) << b->label;
    EXPECT_GE(b->rect.height(), 24.0f) << b->label;
    int icons = 0;
    for (const pennox::Shape& s : h.shapes(pennox::ShapeKind::Image, colour)) {
      if (!b->rect.contains(s.rect.center())) continue;
      ++icons;
      EXPECT_FLOAT_EQ(s.rect.width(), side) << b->label;
    }
    EXPECT_EQ(icons, 1) << b->label;
  }
}

}  // namespace vx::kit::testing
