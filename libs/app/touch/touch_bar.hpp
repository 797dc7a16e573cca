#pragma once
// The floating touch bar without a window: whether it shows and with which buttons, where it stands, and
// the two touch modes its buttons switch (kept for the process, read by the views' picking).
#include <array>
#include <optional>

#include "app/state/app_state.hpp"

namespace vx::app {

struct TouchBarButtons {
  bool fit = false;      // the touch layouts in the part or assembly view
  bool move = false;     // the assembly workspace, not its render
  bool remove = false;   // the sketch, Form, 3D sketch and drawing editors
  bool compact = false;  // short labels: the touch layouts
  bool operator==(const TouchBarButtons&) const = default;
};

// None while the bar is hidden: without touch input and outside the touch layouts, or while an open,
// import or export job runs. Hiding it from the assembly, or showing it without Move, ends the move mode.
std::optional<TouchBarButtons> touch_bar_buttons(const AppState& app, bool touch_seen);

// Where the bar goes in the rectangle every panel left ({x0, y0, x1, y1}, each side rounded to 1/32): in
// the touch layouts its right centre 12 from the right edge (so clear of a side panel there), else its
// bottom centre 70 above the bottom. `at` and `pivot` as the toolkit's areas take them.
struct TouchBarPlace {
  std::array<float, 2> at{};
  std::array<float, 2> pivot{};
  bool operator==(const TouchBarPlace&) const = default;
};
TouchBarPlace touch_bar_place(std::array<float, 4> rect, bool touch_layouts);

bool touch_multi_select();
void toggle_touch_multi_select();
bool touch_move();
void set_touch_move(bool on);

}  // namespace vx::app
