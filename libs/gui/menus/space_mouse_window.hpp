#pragma once
// The 3D mouse settings window: the six axis inversions and the preview box that turns as the model
// will, open while the application holds its preview camera.
#include "pennox/core/ui.hpp"

namespace vx::app {
struct AppState;
struct PreviewBox;
}

namespace vx::gui::menus {

// Every frame; nothing while the window is closed.
void space_mouse_window(app::AppState& app, pennox::Context& ctx);

// The preview box painted into `rect`.
void paint_preview_box(pennox::Ui& ui, pennox::Rect rect, const app::PreviewBox& box);

}  // namespace vx::gui::menus
