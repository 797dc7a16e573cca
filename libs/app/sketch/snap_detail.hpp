#pragma once
// What the plain snapping scan and its grid-indexed twin share: a curve's snap shape and the crossing
// search among the curves that pass near the pointer.
#include <cstdint>
#include <optional>
#include <vector>

#include "app/sketch/editor.hpp"
#include "app/sketch/snap.hpp"

namespace vx::app {

// A curve for snapping: its polyline, and for lines and rounds the exact shape.
struct SnapShape {
  SnapCurve curve;
  int shape = 2;  // 0 segment, 1 circle, 2 other
  std::vector<sketch::DVec2> points;
  sketch::DVec2 center;
  double radius = 0.0;
};

// Kinds 1 line ... 6 conic; the axes lengthened far past the drawing. None for a kind without a curve.
std::optional<SnapShape> snap_shape(const SketchEditor& editor, int kind, std::uint64_t index);

// The foot of the perpendicular on the line through a and b; a when they coincide.
sketch::DVec2 foot(sketch::DVec2 p, sketch::DVec2 a, sketch::DVec2 b);

// The distance to the segment a b (to a when they nearly coincide).
double distance_to_segment(sketch::DVec2 p, sketch::DVec2 a, sketch::DVec2 b);

struct SnapCandidate {
  const SnapShape* shape = nullptr;
  std::vector<std::size_t> segments;  // first indices of the segments whose line passes near the position
};

// The nearest crossing within reach among the candidates, taken in pairs in list order.
std::optional<SnapResult> intersection_among(const std::vector<SnapCandidate>& candidates, sketch::DVec2 at, double reach);

// The plain scans that the indexed searches must equal, result for result.
SnapResult snap_sketch_point_scan(const SketchEditor& editor, double x, double y, bool ctrl);
std::optional<SketchItem> pick_sketch_item_scan(const SketchEditor& editor, double u, double v);

}  // namespace vx::app
