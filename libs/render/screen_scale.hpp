#pragma once
// Lengths in the model that show a given size on screen: what keeps the base planes' squares and the
// handles the same size at any zoom.
#include "render/camera_ops.hpp"

namespace vx::render {

// The model length that shows `pixels` long on screen at `point`, for a view `view_height` points high
// (800, the default window's, while the view has no size yet). The depth is the point's distance along
// the view direction; the orthographic view, or a point not in front of the eye, takes the camera
// distance instead, where both views show the same.
double handle_scale_at(const OrbitCamera& camera, float view_height, Point3f point, double pixels = 55.0);

}  // namespace vx::render
