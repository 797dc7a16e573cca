#pragma once
// Triangles of a plane polygon with holes, on its own boundary points only: what a flat face bounded by
// straight edges needs for display, where a Delaunay mesher's set-up costs far more than the triangles.
#include <cstdint>
#include <span>
#include <vector>

namespace vx::kernel::model {

struct PlanePoint {
  double x = 0;
  double y = 0;
};

// `points` holds closed rings one after the other, ring k ending (exclusive) at `ring_ends[k]`; the ring
// of largest area is the outline and the others are holes inside it. Rings may run either way and may
// hold collinear points and repeated consecutive points. Appends index triples into `points`, each
// counter-clockwise, covering the region once with every point of a ring on some triangle (repeated
// points excepted). False, with `triangles` as it was, when the rings are not a simple polygon with
// holes within rounding, or are larger than this is meant for (a few thousand points).
bool triangulate_polygon(std::span<const PlanePoint> points, std::span<const std::int32_t> ring_ends,
                         std::vector<std::int32_t>& triangles);

}  // namespace vx::kernel::model
