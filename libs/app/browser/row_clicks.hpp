#pragma once
// Double clicks on the tree's rows. ImGui tells them by its clock, which runs on while a frame is busy:
// when the first click's selection makes a slow frame (the feature window opens, fonts are baked), the
// second click of a fast double click waits in the queue behind it and reaches ImGui too late by that
// clock. A press on the same row within two tree frames of its click came in behind it, and makes the
// click that ends it a double click as well.
#include <cstdint>
#include <string>
#include <string_view>

namespace vx::app {

struct RowClicks {
  std::uint64_t frame = 0;          // the tree's frames, first passes only
  std::string clicked;              // the row of the last single click
  std::uint64_t clicked_frame = 0;
  std::string pressed_again;        // that row, pressed again on the heels of its click
};

// Once per frame, before the rows.
void next_tree_frame(RowClicks& clicks);
// The primary button went down over `row` this frame.
void note_row_press(RowClicks& clicks, std::string_view row);
// A click on `row` ended this frame; `clock_double` is ImGui's own count. True for the second click of a
// double click (which then starts no new one).
bool row_click_is_double(RowClicks& clicks, std::string_view row, bool clock_double);

}  // namespace vx::app
