/*
 * Moves the sketch view's camera from one frame's pointer facts. The wheel is applied first and
 * lets pointer handling go on; a gesture or drag then pans, pinches or orbits and returns true.
 * Each path that moves the camera refreshes the view metrics afterwards.
 */
#include "app/sketch/sketch_camera.hpp"

#include <algorithm>
#include <cmath>

#include "render/camera_ops.hpp"
#include "render/camera_orbit.hpp"

namespace vx::app {

namespace {

bool finite(ScreenPoint p) { return std::isfinite(p[0]) && std::isfinite(p[1]); }

}  // namespace

void sketch_zoom_at(SketchEditor& e, const ViewRect& rect, ScreenPoint at, float points) {
  if (points == 0.0f || !std::isfinite(points) || !finite(at)) return;
  const sketch::DVec2 s0 = pointer_sketch_point(e, at[0], at[1], rect);
  // Scrolling 100 points scales the distance by 0.85, so 100 becomes 85; past about 667 points the
  // factor turns negative and the clamp holds it at 0.001.
  e.camera.distance = std::clamp((1.0f - 0.0015f * points) * e.camera.distance, 0.001f, 1e6f);
  e.camera.near = std::max(0.001f * e.camera.distance, 0.01f);
  e.camera.far = 100.0f * e.camera.distance;
  const sketch::DVec2 s1 = pointer_sketch_point(e, at[0], at[1], rect);
  const double du = s0.x - s1.x, dv = s0.y - s1.y;
  // Shifting the target by the drift along the plane's two axes puts the same sketch point back
  // under the pointer.
  for (std::size_t i = 0; i < 3; ++i)
    e.camera.target[i] += static_cast<float>(du * e.plane[3 + i] + dv * e.plane[6 + i]);
  update_view_metrics(e, rect);
}

bool sketch_camera_input(SketchEditor& e, const ViewRect& rect, const CameraFacts& f) {
  if (f.position && f.scroll != 0.0f) sketch_zoom_at(e, rect, *f.position, f.scroll);
  const float height = rect[3] - rect[1];
  if (f.gesture) {
    // Two fingers: nothing else of the pointer counts this frame.
    if (f.gesture->tx != 0.0f || f.gesture->ty != 0.0f) render::camera_pan(e.camera, f.gesture->tx, f.gesture->ty, height);
    const float z = f.gesture->zoom;
    // Zero, infinite and NaN spreads are skipped; a spread of 2 halves the distance.
    if (std::isnormal(z) && z > 0.0f) e.camera.distance = std::clamp(e.camera.distance / z, 0.05f, 1e6f);
    update_view_metrics(e, rect);
    return true;
  }
  if (!std::isfinite(f.dx) || !std::isfinite(f.dy)) return false;
  if (f.middle_drag && !f.shift) render::camera_pan(e.camera, f.dx, f.dy, height);
  else if (f.middle_drag || f.right_drag) render::camera_orbit_z_up(e.camera, -0.008f * f.dx, 0.008f * f.dy);
  else return false;
  update_view_metrics(e, rect);
  return true;
}

}  // namespace vx::app
