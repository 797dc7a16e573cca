#pragma once
// The orbit camera's geometry without a GPU: turning it about its target, its right axis, and the
// projection of a 3D segment into a view's screen rectangle.
#include <array>
#include <optional>
#include <utility>

#include "render/viewport.hpp"

namespace vx::render {

using Point2f = std::array<float, 2>;
using Point3f = std::array<float, 3>;

// Eye = target + distance · (cos pitch · cos yaw, cos pitch · sin yaw, sin pitch), Z up.
Point3f camera_eye(const Camera& camera);

// Adds the increments to yaw, pitch and roll; target and distance stay.
void camera_orbit(Camera& camera, float yaw, float pitch, float roll);

// The unit right axis (forward × up, up turned by roll); zero when it has no finite unit length.
Point3f camera_view(const Camera& camera);

// The segment's end points in screen pixels of `rect` (y down), clipped at the near plane (at least
// 1e-6); none when the segment lies wholly behind the camera.
std::optional<std::pair<Point2f, Point2f>> project_segment(const Camera& camera, const ScreenRect& rect, Point3f a,
                                                           Point3f b);

}  // namespace vx::render
