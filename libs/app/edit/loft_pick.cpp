/*
 * Narrows the segments that meet at a joint to those that run on almost straight, by comparing
 * unit directions. It keeps no state.
 */
#include "app/edit/loft_pick.hpp"

#include <cmath>

namespace vx::app {
namespace {

Point3 sub(Point3 a, Point3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double length(Point3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace

std::vector<std::uint64_t> tangent_continuations(std::vector<std::uint64_t> candidates,
                                                 std::span<const std::vector<Point3>> segments,
                                                 const std::optional<Point3>& reference, Point3 joint) {
  // Survivors are packed to the front of the same vector; kept never passes the entry being read,
  // so nothing unread is overwritten.
  std::size_t kept = 0;
  for (std::uint64_t index : candidates) {
    const std::vector<Point3>& points = segments[index];
    if (points.size() < 2) continue;
    const std::size_t n = points.size();
    const Point3 direction = length(sub(points[0], joint)) < 1e-4 ? sub(points[1], points[0])
                                                                  : sub(points[n - 2], points[n - 1]);
    const double scale = 1.0 / length(direction);
    // A zero-length end piece makes the scale infinite and is dropped here.
    if (!std::isfinite(scale) || !(scale > 0.0) || !reference) continue;
    const Point3 unit{direction.x * scale, direction.y * scale, direction.z * scale};
    const double dot = unit.x * reference->x + unit.y * reference->y + unit.z * reference->z;
    // Against (1, 0, 0), leaving along (-1, 0, 0) gives -1 and passes; a right angle gives 0. The
    // limit allows about 11 degrees of bend.
    if (dot < -0.98) candidates[kept++] = index;
  }
  candidates.resize(kept);
  return candidates;
}

}  // namespace vx::app
