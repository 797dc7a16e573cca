#pragma once
// The click that places a construction point on its plane, while the point editor's placement is on.
#include "render/viewport.hpp"

namespace vx::app {

struct AppState;

// While the placement is on for a point on a plane of the active part, a click where the pointer's ray
// meets that plane sets the point's x and y there (one step), and the placement ends. True when the
// click was taken; a click along the plane, or with the plane unresolved, leaves the placement on.
bool place_plane_point(AppState& app, const render::ScreenRect& rect, float x, float y);

}  // namespace vx::app
