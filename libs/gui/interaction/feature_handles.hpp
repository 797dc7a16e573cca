#pragma once
// The part view's drag handles in the window: the pre-pass that keeps the camera still while the
// pointer is on an arrow or pulls one, and the pass that starts, follows and ends the drag and draws
// the arrows, each registered as a "drag-handle" widget.
#include "pennox/core/ui.hpp"

namespace vx::app {
struct AppState;
}

namespace vx::gui::interaction {

// Where a lit handle's value is written, for a text of `text_size`: its left-bottom corner 12 points
// past the arrow's point along the arrow, 8 right and 8 up. Where that box would lie on the arrow (an
// arrow pointing down and to the left, as a fillet's often does), it is slid on along the arrow until
// it is wholly past the point.
pennox::Rect handle_value_rect(pennox::Vec2 anchor, pennox::Vec2 tip, pennox::Vec2 direction, pennox::Vec2 text_size);

// Before the view's widget: true when the pointer is over an arrow or one is being pulled.
bool handle_pointer_prepass(app::AppState& app);

// After the view's widget; true when the handles took this frame's pointer input (a drag, or a click
// on an arrow), so that the click picks nothing.
bool show_feature_handles(app::AppState& app, pennox::Ui& view, pennox::Rect rect, bool clicked);

}  // namespace vx::gui::interaction
