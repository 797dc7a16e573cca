/*
 * Joins the sample points of a chain of curves into one polygon and decides whether it is closed.
 */
#include "features/chain_polygon.hpp"

#include <cmath>

namespace vx::features {

ChainPolygon chain_polygon(std::span<const ProfileCurve> curves) {
  ChainPolygon out;
  for (const ProfileCurve& curve : curves) {
    const auto points = sample_profile_curve(curve);
    out.points.insert(out.points.end(), points.begin(), points.end());
  }
  if (curves.empty()) return out;
  // The first sample of the reversed last curve is the chain's end point.
  const auto reversed = sample_profile_curve(kernel::traits::reverse_profile_curve(curves.back()));
  if (reversed.empty()) return out;
  const Point2 end = reversed.front();
  if (!out.points.empty() && std::hypot(out.points.front().x - end.x, out.points.front().y - end.y) <= 1e-6) {
    // Two points or fewer enclose nothing, so they stay open even when the ends meet.
    out.closed = out.points.size() > 2;
  } else {
    out.points.push_back(end);
  }
  return out;
}

}  // namespace vx::features
