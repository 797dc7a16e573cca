#pragma once
// The drawn curves of a solved 3D sketch in screen pixels, for the 3D view's sketch picking.
#include <span>
#include <vector>

#include "features/space_curves.hpp"
#include "kernel/traits/view_tolerance.hpp"
#include "tessellate/screen_points.hpp"

namespace vx::features {

// One polyline per non-construction curve, in curve order, sampled finely enough for the view.
std::vector<std::vector<tessellate::ScreenPoint>> curve_hit_polylines(std::span<const NamedCurve3d> curves,
                                                                      const tessellate::ScreenView& view,
                                                                      const kernel::traits::ViewFrustum& frustum);

}  // namespace vx::features
