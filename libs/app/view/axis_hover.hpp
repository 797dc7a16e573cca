#pragma once
// Hovering the model's origin axes: the segment from the origin 18 units along X, Y or Z as the view
// shows it, against the pointer.
#include <optional>
#include <utility>

#include "render/camera_ops.hpp"

namespace vx::app {

// (axis, distance in pixels) when the pointer lies within `threshold` of the projected axis; 0 X, 1 Y,
// any other value Z.
std::optional<std::pair<int, float>> axis_hover_hit(int axis, const render::Camera& camera,
                                                    const render::ScreenRect& rect, render::Point2f pointer,
                                                    float threshold);

}  // namespace vx::app
