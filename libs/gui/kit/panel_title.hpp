#pragma once
// The title row of the feature window and of the side panels and floating tool windows: an icon, the title, then
// at the row's right end the discard "x" (16 points, danger) and left of it the confirm check (18 points,
// success), each in a cell of at least 24 points with its hover text.
#include <cstdint>
#include <string_view>

#include "pennox/core/ui.hpp"

namespace vx::kit {

// The names the two buttons are registered under: each panel keeps its own, by which its callers and
// tests find them.
struct TitleButtonNames {
  std::string_view discard = "feature-discard";
  std::string_view confirm = "feature-ok";
};

// 0 discard, 1 confirm, 2 no answer; both clicked in one frame is a discard. `handle`, when given, gets the
// row's part left of the buttons, by which a floating window is dragged. `icon`, when not empty, stands
// before the title at 16 points in the accent colour.
std::uint8_t panel_title(pennox::Ui& ui, std::string_view title, const TitleButtonNames& names = {},
                         pennox::Rect* handle = nullptr, std::string_view icon = {});

}  // namespace vx::kit
