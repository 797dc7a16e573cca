#pragma once
// The timeline under the workspace: the history as chips with the roll-back marker, the previous, replay
// and next buttons and the counter, in a bar carved from the bottom of the room given (the frame's own
// bottom panel). The requests its widgets leave are carried out after it is drawn, in the same frame,
// except while a sketch, 3D sketch or Form editor is open.
#include "app/state/app_state.hpp"
#include "pennox/core/ui.hpp"

namespace vx::gui::chrome {

// Bar heights: the desktop form and the large (touch) form.
inline constexpr float kTimelineHeight = 38.0f;
inline constexpr float kTimelineLargeHeight = 48.0f;

// Draws the bar at the bottom of `view` (which loses that height) and applies its requests. Nothing
// without an active part (a drawing or an assembly shown).
void timeline_bar(app::AppState& app, pennox::Ui& view, bool large);

}  // namespace vx::gui::chrome
