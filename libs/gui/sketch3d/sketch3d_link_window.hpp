#pragma once
// The window of the 3D sketch's Intersect and Project tools, over the top-left corner of the view: the
// operation's fields (the one the next click fills is lit), the curve list, the direction, Apply and
// Cancel.
#include "app/sketch3d/sketch3d_state.hpp"
#include "pennox/core/ui.hpp"

namespace vx::gui::sketch3d {

// Shows the window while the edit has one open and carries out what was asked of it. True when the
// window closed (the tool then turns to Select).
bool sketch3d_link_window(app::Sketch3dEditState& s, pennox::Context& ctx, pennox::Rect view);

}  // namespace vx::gui::sketch3d
