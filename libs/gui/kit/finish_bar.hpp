#pragma once
// The two buttons at the top right of a sketch view, left of the view cube's home button: finish the
// sketch keeping its changes, or discard the changes made since it was opened. Used by the 2D and the
// 3D sketch editors.
#include <optional>

#include "pennox/core/ui.hpp"

namespace vx::kit {

// The buttons' rectangles in a view rectangle: 30 × 30 at (R.max.x − 210, R.min.y + 11), and 4 points
// to its right.
pennox::Rect finish_button_rect(pennox::Rect view);
pennox::Rect discard_button_rect(pennox::Rect view);

// Finish wins when both were activated in one frame.
std::optional<bool> finish_bar_choice(bool finish, bool discard);

// The buttons' interaction, which must come before that of a view widget under them (the first item
// under the pointer takes it), and their painting over the view, registered as "sketch-finish" and
// "sketch-discard". Clipped to the view, never moved into it.
struct FinishBarInput {
  pennox::Response finish;
  pennox::Response discard;
};
FinishBarInput finish_bar_input(pennox::Ui& ui, pennox::Rect view);
// True = finish, false = discard, none when neither was clicked this frame.
std::optional<bool> sketch_finish_bar(pennox::Ui& ui, pennox::Rect view, const FinishBarInput& input);

}  // namespace vx::kit
