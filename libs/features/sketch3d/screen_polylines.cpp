/*
 * Samples curves at one tolerance taken from the view frustum, then maps the points to the screen.
 */
#include "features/sketch3d/screen_polylines.hpp"

namespace vx::features {

std::vector<std::vector<tessellate::ScreenPoint>> curve_hit_polylines(std::span<const NamedCurve3d> curves,
                                                                      const tessellate::ScreenView& view,
                                                                      const kernel::traits::ViewFrustum& frustum) {
  const kernel::traits::ViewTolerance3d tolerance =
      kernel::traits::view_tolerance_3d(frustum, [](Point3 p) { return p; });
  std::vector<std::vector<tessellate::ScreenPoint>> out;
  for (const NamedCurve3d& c : curves) {
    // A skipped curve leaves no placeholder: with the second of three curves as construction,
    // result 1 belongs to curve 2.
    if (c.construction) continue;
    const std::vector<Point3> points = sketch3d_curve_geometry(c.geometry, tolerance);
    out.push_back(tessellate::points_to_screen(points, view));
  }
  return out;
}

}  // namespace vx::features
