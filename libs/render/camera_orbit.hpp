#pragma once
// The orbit that the pointer, the view cube and the sketch and Form views give the camera: the world
// stays upright, Z up (camera_ops.hpp has the free turn about the camera's own axes, for the 3D mouse).
#include "render/viewport.hpp"

namespace vx::render {

// `turn_z` about world +Z through the target, `turn_right` about the camera's right axis, so that a
// level view stays level. Yaw, pitch and roll are re-derived as by `camera_orbit`, over the poles too;
// a turn that is not finite leaves the camera as it was.
void camera_orbit_z_up(OrbitCamera& camera, float turn_z, float turn_right);

}  // namespace vx::render
