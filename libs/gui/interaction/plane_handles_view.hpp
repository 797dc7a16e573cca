#pragma once
// The selected construction plane's handles over the part view: four corners and the centre, drawn as
// small squares, pulled to resize or move the plane's rectangle.
#include <cstdint>
#include <optional>
#include <vector>

#include "app/interaction/plane_handles.hpp"
#include "pennox/core/shapes.hpp"

namespace vx::app {
struct AppState;
}
namespace vx::pennox {
class Ui;
}

namespace vx::gui::interaction {

// Corners as 9 × 9 squares, the centre as a disc of radius 5.5 filled with `fill` and outlined 2 wide;
// the hovered or dragged handle in orange, the others in `accent`.
std::vector<pennox::Shape> plane_handle_shapes(const std::vector<app::PlaneHandle>& handles, std::optional<std::uint8_t> lit,
                                               pennox::Color accent, pennox::Color fill);

// Before the view's widget: the pointer (or the press, while held) on a handle, or a drag going on.
bool plane_handle_prepass(app::AppState& app);

// After it: starts, follows and ends a drag, draws the handles ("plane-handle" widgets named "corner0"
// to "corner3" and "centre"). True when the pointer belonged to them this frame.
bool show_plane_handles(app::AppState& app, pennox::Ui& view, pennox::Rect rect, bool clicked);

}  // namespace vx::gui::interaction
