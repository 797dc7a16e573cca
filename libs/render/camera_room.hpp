#pragma once
// Setting a model into the part of a view that a window leaves free, the camera's turn kept.
#include <array>
#include <span>

#include "render/viewport.hpp"

namespace vx::render {

// Sets the positions inside `room`, a part of the view `view` (both in screen points), keeping the camera's
// turn: panned so that their box shows at the room's centre, the camera taken back only as far as the box
// needs to fit the room (a model behind the eye is fitted first). A box already inside the room leaves the
// camera alone. False, the camera unchanged, when the camera moved nothing: no positions, an empty room or
// view, or nothing to do.
bool set_in_room(OrbitCamera& camera, std::span<const std::array<float, 3>> positions, const ScreenRect& view,
                 const ScreenRect& room);

}  // namespace vx::render
