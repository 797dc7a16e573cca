#pragma once
// The part view's drag handles in the window: the pre-pass that keeps the camera still while the
// pointer is on an arrow or pulls one, and the pass that starts, follows and ends the drag and draws
// the arrows, each registered as a "drag-handle" widget.
#include "pennox/core/ui.hpp"

namespace vx::app {
struct AppState;
}

namespace vx::gui::interaction {

// Before the view's widget: true when the pointer is over an arrow or one is being pulled.
bool handle_pointer_prepass(app::AppState& app);

// After the view's widget; true when the handles took this frame's pointer input (a drag, or a click
// on an arrow), so that the click picks nothing.
bool show_feature_handles(app::AppState& app, pennox::Ui& view, pennox::Rect rect, bool clicked);

}  // namespace vx::gui::interaction
