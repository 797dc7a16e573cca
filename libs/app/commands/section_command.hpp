#pragma once
// The Section command of the part view (the View band's scissors and the Inspect tool), and the click of
// a plane pick in the part view, which ends either the section's or a new sketch's wait for a plane.
#include <array>

#include "app/state/app_state.hpp"
#include "render/viewport.hpp"

namespace vx::app {

// A section that is on goes off (with the plane pick it awaited). One that is off starts on the selected
// construction plane or planar face (offset 0, not flipped), or else on XZ while, in the part view, a click
// in the view or the tree picks another plane (Esc keeps XZ); the right pane shows its controls.
void section_command(AppState& app);

// After the part view has put a clicked face in the selection: while a plane is awaited, a planar face
// becomes the section plane or the new sketch's plane. With no planar face the wait goes on. True when
// the click was taken.
bool plane_pick_after_click(AppState& app);

// A click while a plane is awaited, at `pointer` in the part view `rect`: the plane the view ray meets
// first (a planar face, a base plane's square, a shown construction plane) becomes the section plane or
// the new sketch's plane, and the click selects nothing. With none there the wait goes on. True when the
// click was taken.
bool plane_pick_click(AppState& app, const render::ScreenRect& rect, std::array<float, 2> pointer);

}  // namespace vx::app
