#pragma once
// The selected construction plane's handles over the part view: four corners and the centre, drawn as
// small squares, pulled to resize or move the plane's rectangle.
#include "pennox/core/geometry.hpp"

namespace vx::app {
struct AppState;
}
namespace vx::pennox {
class Ui;
}

namespace vx::gui::interaction {

// Before the view's widget: the pointer (or the press, while held) on a handle, or a drag going on.
bool plane_handle_prepass(app::AppState& app);

// After it: starts, follows and ends a drag, draws the handles ("plane-handle" widgets named "corner0"
// to "corner3" and "centre"). True when the pointer belonged to them this frame.
bool show_plane_handles(app::AppState& app, pennox::Ui& view, pennox::Rect rect, bool clicked);

}  // namespace vx::gui::interaction
