/*
 * Treats a click as double when ImGui's clock says so, or when its press came on the same row at
 * most two tree frames after the previous click.
 */
#include "app/browser/row_clicks.hpp"

namespace vx::app {

namespace {
constexpr std::uint64_t kQueuedFrames = 2;
}

void next_tree_frame(RowClicks& clicks) { ++clicks.frame; }

void note_row_press(RowClicks& clicks, std::string_view row) {
  if (!clicks.clicked.empty() && row == clicks.clicked && clicks.frame - clicks.clicked_frame <= kQueuedFrames)
    clicks.pressed_again = row;
  else
    clicks.pressed_again.clear();
}

bool row_click_is_double(RowClicks& clicks, std::string_view row, bool clock_double) {
  const bool twice = clock_double || (!clicks.pressed_again.empty() && row == clicks.pressed_again);
  clicks.pressed_again.clear();
  if (twice) {
    // Forgetting the row keeps a third press from pairing with this click.
    clicks.clicked.clear();
  } else {
    clicks.clicked = row;
    clicks.clicked_frame = clicks.frame;
  }
  return twice;
}

}  // namespace vx::app
