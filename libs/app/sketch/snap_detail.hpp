#pragma once
// What the plain snapping scan and its grid-indexed twin share: a curve's snap shape and the crossing
// search among the curves that pass near the pointer.
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/sketch/editor.hpp"
#include "app/sketch/snap.hpp"
#include "tessellate/workspace_helpers.hpp"

namespace vx::app {

// A curve for snapping: its polyline, and for lines and rounds the exact shape.
struct SnapShape {
  SnapCurve curve;
  int shape = 2;  // 0 segment, 1 circle, 2 other
  std::vector<sketch::DVec2> points;
  sketch::DVec2 center;
  double radius = 0.0;
};

struct SnapCandidate {
  const SnapShape* shape = nullptr;
  std::vector<std::size_t> segments;  // first indices of the segments whose line passes near the position
};

// What the model under the sketch offers to snapping, in sketch coordinates, for one plane, body and set
// of references: known sketch points (kind 0), the ends (1, 2), circle centres (5) and midpoints (6) of
// body edges, ends of earlier sketches' curves (3) and construction points (4) lying in the plane; and
// as snap shapes of curve kind -1 by their index here, the earlier sketches' curves (target kind 5),
// body edges (6) lying in it whole and the construction axes in it (7).
struct ModelSnapTargets {
  struct Point {
    int kind = 0;
    std::size_t source = 0;  // the vertex source, body edge, curve or construction element
    sketch::DVec2 at;
  };
  std::vector<Point> points;
  std::vector<SnapShape> edges;
  std::vector<tessellate::SnapTarget> edge_targets;  // the same edges as the nearest-edge search takes them
  std::vector<std::size_t> edge_sources;  // the body edge, curve or construction element of each
  std::vector<int> edge_kinds;            // 5, 6 or 7
  SketchPlaneFrame plane{};
  // Held, so that the addresses they are compared by stay theirs while the targets are kept.
  std::shared_ptr<const void> model;
  std::shared_ptr<const void> references;
  bool others = true;
  double extent = 0.0;
};
// Built once per plane, body, references, Others layer and extent and kept in the editor; null with
// neither a body nor references.
std::shared_ptr<const ModelSnapTargets> model_snap_targets(const SketchEditor& editor);

// The nearest edge midpoint target within reach.
std::optional<std::size_t> nearest_edge_midpoint(const ModelSnapTargets& targets, sketch::DVec2 at, double reach);
SnapResult model_point_result(const ModelSnapTargets& targets, std::size_t index);
// The sketch point found near the position (none for none), replaced by a model point target other than
// an edge midpoint only when it lies within reach and strictly nearer.
std::optional<SnapResult> sketch_or_model_point(const ModelSnapTargets* targets, sketch::DVec2 at, double reach,
                                                std::optional<SnapResult> sketch_point);
// The edge targets whose segments pass within reach, after `candidates`, for the crossing search.
void add_model_candidates(const ModelSnapTargets& targets, sketch::DVec2 at, double reach,
                          std::vector<SnapCandidate>& candidates);
// The nearest model edge within reach, at its closest point.
std::optional<SnapResult> model_edge_snap(const ModelSnapTargets& targets, sketch::DVec2 at, double reach);

// Kinds 1 line ... 6 conic; the axes lengthened far past the drawing. None for a kind without a curve.
std::optional<SnapShape> snap_shape(const SketchEditor& editor, int kind, std::uint64_t index);

// The foot of the perpendicular on the line through a and b; a when they coincide.
sketch::DVec2 foot(sketch::DVec2 p, sketch::DVec2 a, sketch::DVec2 b);

// The distance to the segment a b (to a when they nearly coincide).
double distance_to_segment(sketch::DVec2 p, sketch::DVec2 a, sketch::DVec2 b);


// The nearest crossing within reach among the candidates, taken in pairs in list order.
std::optional<SnapResult> intersection_among(const std::vector<SnapCandidate>& candidates, sketch::DVec2 at, double reach);

// The last text in index order whose box, grown by `reach`, holds (u, v): the pick's texts, which the scan
// and the indexed search both take after the curves.
std::optional<SketchItem> text_under(const sketch::Sketch& sketch, double u, double v, double reach);

// Where a snap onto the curve under the pointer puts the point: its closest point, and on one of the
// sketch's axes the grid's step along the axis too (while the grid snaps).
std::optional<sketch::DVec2> on_curve_snap_point(const SketchEditor& editor, int kind, std::uint64_t index,
                                                 sketch::DVec2 at);

// The plain scans that the indexed searches must equal, result for result.
SnapResult snap_sketch_point_scan(const SketchEditor& editor, double x, double y, bool ctrl);
std::optional<SketchItem> pick_sketch_item_scan(const SketchEditor& editor, double u, double v);

}  // namespace vx::app
