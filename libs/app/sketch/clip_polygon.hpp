#pragma once
// The part of a closed polygon inside an axis-aligned rectangle, for picking the region under a point of
// the sketch view.
#include <array>
#include <span>
#include <vector>

namespace vx::app {

using ClipPoint = std::array<double, 2>;

// The rectangle as min x, min y, max x, max y.
struct ClipRect {
  float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
};

// Clipped in turn against x >= min x, x <= max x, y >= min y, y <= max y; a point on an edge is inside.
// A vertex on an edge reached from outside is listed twice (the crossing and itself); an empty result
// once nothing is left.
std::vector<ClipPoint> clip_polygon_to_rect(std::span<const ClipPoint> polygon, const ClipRect& rect);

}  // namespace vx::app
