#pragma once
// The small widgets of the touch layouts: the tablet dock's tinted icon button, the phone menus' icon
// tiles, the accent "Finish" button of the touch command bars, the bottom sheet's backdrop with its drag
// handle, and the small muted label of the inspector and browser rows.
#include <string_view>

#include "pennox/core/ui.hpp"

namespace vx::kit {

// 48 × 48, corner radius 10. A transparent fill shows `hover_fill` under the pointer; every fill but the
// palette's success colour gets a 1-point soft outline. The icon is 24 × 24 in `tint`. Registered as a
// "dock-button" by its icon; true when clicked.
bool tinted_dock_button(pennox::Ui& ui, std::string_view icon, pennox::Color fill, pennox::Color tint);

struct TouchTile {
  float width = 96.0f;
  float height = 72.0f;
  std::string_view icon;
  std::string_view overlay;  // empty: none
  std::string_view label;
  bool active = false;
  bool enabled = true;
};
// The icon (24 × 24, its centre 24 below the top) over the label wrapped to the width less 8, 41 below
// the top, cut at the tile's edges. A disabled tile never clicks.
pennox::Response touch_tile(pennox::Ui& ui, const TouchTile& tile);

// "Terminer" / "Finish" with a check mark, on the accent, at least 96 × 44.
pennox::Response finish_button(pennox::Ui& ui);

// A bottom sheet's background (rounded 18 at the top corners only) and its 44 × 5 drag handle. Paints only.
void sheet_backdrop(pennox::Ui& ui, pennox::Rect sheet);

// A plain label at 11 points in the muted text colour.
void palette_label(pennox::Ui& ui, std::string_view text);

}  // namespace vx::kit
