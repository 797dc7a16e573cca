/*
 * Turns a length in pixels into a model length from the camera's field of view and depth.
 */
#include "render/screen_scale.hpp"

#include <cmath>

namespace vx::render {

double handle_scale_at(const OrbitCamera& camera, float view_height, Point3f point, double pixels) {
  const Point3f eye = camera_eye(camera), d = camera_direction(camera);
  double depth = 0;
  for (int i = 0; i < 3; ++i) depth += (double(eye[i]) - point[i]) * d[i];
  // Written as a negated test so that a NaN depth also takes the camera distance.
  if (camera.orthographic || !(depth > 1e-6)) depth = camera.distance;
  const double height = view_height > 0 && std::isfinite(view_height) ? view_height : 800.0;
  return pixels * 2.0 * std::tan(camera.fov_y / 2.0) * depth / height;
}

}  // namespace vx::render
