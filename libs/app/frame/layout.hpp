#pragma once
// Which chrome the window builds: the desktop one, or a tablet or phone layout chosen from the usable
// size of the window when the touch layouts are on.
#include <cstdint>
#include <optional>

#include "app/state/app_state.hpp"

namespace vx::app {

enum class LayoutMode : std::uint8_t { TabletLandscape = 0, TabletPortrait = 1, PhonePortrait = 2, PhoneLandscape = 3 };

bool phone_layout(LayoutMode mode);

// None: the desktop layout. A phone below 600 points on the shorter side; portrait when taller than wide.
std::optional<LayoutMode> touch_layout_for(bool touch_layouts, float width, float height);

// What the frame keeps of the touch layouts between frames.
struct LayoutMemory {
  LayoutMode mode = LayoutMode::TabletLandscape;
  int phone_sheet = -1;
  bool tablet_sheet_open = false;
};

// The layout of this frame: a change closes the touch sheets (and the right pane on a phone); a phone
// never shows the feature browser. The desktop layout leaves the memory alone.
std::optional<LayoutMode> follow_layout(AppState& app, LayoutMemory& memory, float width, float height);

}  // namespace vx::app
