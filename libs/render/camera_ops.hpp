#pragma once
// The orbit camera's geometry without a GPU: its eye, up and right axes, the view and world-to-clip
// matrices, panning and orbiting, and the projection of a 3D segment into a view's screen rectangle.
#include <array>
#include <optional>
#include <utility>

#include "render/viewport.hpp"

namespace vx::render {

using Point2f = std::array<float, 2>;
using Point3f = std::array<float, 3>;
// 4 x 4, column by column; a point maps as clip = M (x, y, z, 1).
using Matrix4f = std::array<float, 16>;

// Eye = target + distance · d, d = (cos pitch · cos yaw, cos pitch · sin yaw, sin pitch), Z up.
Point3f camera_eye(const OrbitCamera& camera);
// d, the unit direction from the target toward the eye.
Point3f camera_direction(const OrbitCamera& camera);
// The up vector: the derivative of d by pitch, turned by roll about the view axis.
Point3f camera_up(const OrbitCamera& camera);

// The look-at matrix from the eye to the target with the up vector.
Matrix4f view_matrix(const OrbitCamera& camera);
// World to clip: the projection times the view matrix. Clip depth 0 at near, 1 at far, y up; the
// orthographic view shows at the target what the perspective one shows there, over a slab of `far`
// on either side of the target. `aspect` (width / height) below 1e-4 counts as 1e-4.
Matrix4f projection_matrix(const OrbitCamera& camera, float aspect);

// The unit right axis (forward × up); zero when it has no finite unit length.
Point3f camera_view(const OrbitCamera& camera);

// Moves the target so that the model follows a drag of (dx, dy) points (y down) in a view
// `view_height` points high (at least 1).
void camera_pan(OrbitCamera& camera, float dx, float dy, float view_height);

// Turns the eye about the target: `turn_up` about the camera's up axis, `turn_right` about its right
// axis, `turn_view` about its viewing axis, then re-derives yaw, pitch and roll (roll in (-pi, pi]).
// A rotated direction that is zero or not finite leaves the camera as it was.
void camera_orbit(OrbitCamera& camera, float turn_up, float turn_right, float turn_view);

// The segment's end points in screen points of `rect` (y down). In perspective it is clipped at the
// near plane (at least 1e-6) and none when it lies wholly behind it; the orthographic view's slab
// already bounds its depth, so nothing is clipped there.
std::optional<std::pair<Point2f, Point2f>> project_segment(const OrbitCamera& camera, const ScreenRect& rect,
                                                           Point3f a, Point3f b);

}  // namespace vx::render
