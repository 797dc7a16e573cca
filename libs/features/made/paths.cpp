/*
 * Turns a sweep path into model-space points: a 3D path yields its own polyline, a planar chain is
 * placed on its frame point by point.
 */
#include "features/made/paths.hpp"

namespace vx::features {

std::vector<Point3> sweep_path_polyline(const SweepPath& path) {
  if (!path.plane) return path_polyline_3d(path.space);
  std::vector<Point3> out;
  for (const Point2 p : profile_polyline(path.plane->curves)) {
    const Point3 q = place_on_frame(path.plane->frame, p);
    if (out.empty() || distance(out.back(), q) >= 1e-6) out.push_back(q);
  }
  return out;
}

}  // namespace vx::features
