/*
 * Picks the touch layout from the window's size and resets sheets and panes when the pick changes.
 */
#include "app/frame/layout.hpp"

#include <algorithm>

#include "app/state/interface_state.hpp"

namespace vx::app {

bool phone_layout(LayoutMode mode) { return mode == LayoutMode::PhonePortrait || mode == LayoutMode::PhoneLandscape; }

std::optional<LayoutMode> touch_layout_for(bool touch_layouts, float width, float height) {
  if (!touch_layouts) return std::nullopt;
  const bool portrait = height > width;
  // 390 by 844 gives PhonePortrait; a square 600 by 600 is no phone and not taller than wide, so
  // it gives TabletLandscape.
  if (std::min(width, height) < 600.0f) return portrait ? LayoutMode::PhonePortrait : LayoutMode::PhoneLandscape;
  return portrait ? LayoutMode::TabletPortrait : LayoutMode::TabletLandscape;
}

std::optional<LayoutMode> follow_layout(AppState& app, LayoutMemory& memory, float width, float height) {
  const std::optional<LayoutMode> layout = touch_layout_for(app.touch_layouts, width, height);
  if (!layout) return layout;
  if (*layout != memory.mode) {
    memory.mode = *layout;
    memory.phone_sheet = -1;
    memory.tablet_sheet_open = false;
    app.menus->tool_sheet_open = false;
    app.menus->phone_sheet.reset();
    if (phone_layout(*layout)) app.right_pane_visible = false;
  }
  // Repeated each frame, unlike the right pane, which is closed only on a change and may be opened
  // again afterwards.
  if (phone_layout(*layout)) app.browser_visible = false;
  return layout;
}

}  // namespace vx::app
