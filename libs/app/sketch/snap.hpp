#pragma once
// Point snapping in the sketcher: what a pointer position snaps to (a sketch point, a line midpoint, a
// quadrant, a crossing, a curve, or the grid), and the constraints that keep a snap true once the click
// that used it is committed.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "sketch/records/sketch_records.hpp"

namespace vx::app {

struct SketchEditor;

enum class SnapKind : std::uint8_t {
  Point = 0,
  Midpoint = 1,
  Quadrant = 2,
  Intersection = 3,
  OnCurve = 4,
  ModelPoint = 5,
  ModelEdge = 6,
  None = 255
};

// A curve by its SketchItemKind number (1 line ... 6 conic), or -1 for an edge target of the model.
struct SnapCurve {
  int kind = 0;
  std::uint64_t index = 0;
  bool operator==(const SnapCurve&) const = default;
};

struct SnapResult {
  sketch::DVec2 at;
  SnapKind kind = SnapKind::None;
  SnapCurve first;   // Point: the point (kind 0); Midpoint: the line; Quadrant, OnCurve: the curve;
                     // ModelPoint, ModelEdge: the model target (kind -1) by its index
  SnapCurve second;  // Intersection: the other curve
  std::uint32_t detail = 0;  // Quadrant: its number 0 to 3; ModelPoint: the point target's kind
  bool operator==(const SnapResult&) const = default;
};

// A model edge target that snapping brought into the sketch as construction geometry: the target kind
// (5 an earlier sketch's curve, 6 a body edge, 7 a construction axis), its source index, and the sketch
// curve standing for it.
struct SnapProjection {
  int kind = 6;
  std::size_t source = 0;
  SnapCurve curve;
  bool operator==(const SnapProjection&) const = default;
};

// One snapped click, kept until the next commit turns it into constraints.
struct SnapRecord {
  SnapResult snap;
  std::size_t point_count = 0;  // sketch points at the moment of the click
  bool operator==(const SnapRecord&) const = default;
};

// The label shown by the marker, in the interface language; empty for None. A model point's names its
// kind ("Vertex", "Center", "Edge midpoint").
std::string_view snap_label(SnapKind kind);
std::string_view snap_label(const SnapResult& snap);

// In order: the nearest sketch point (9 px), with Ctrl only that or the position itself (no grid, so that
// Ctrl places a point where the pointer is); a nearer end or centre of a model edge in the plane;
// crossings of curves and model edges, the first line whose midpoint is near, a model edge's midpoint,
// quadrants, the curve under the pointer, a model edge, else the grid. The Snap layer turns the grid
// only on and off: the object snaps stay.
SnapResult snap_sketch_point(const SketchEditor& editor, double x, double y, bool ctrl);

// The active tool's previous click of the shape being drawn: where it landed, and where the pointer was
// when that is known.
struct PreviousClick {
  sketch::DVec2 at;
  std::optional<sketch::DVec2> pointer = std::nullopt;
};

// The snap of a click that follows the tool's previous click: a snap that would land on that point while
// the pointer has moved away (more than half a pixel) gives the pointer's own position instead (no
// snap), so a short radius or side drawn near its first point is not refused as zero. A click on the
// very spot of the previous one keeps its snap.
SnapResult snap_after_click(const SketchEditor& editor, double x, double y, bool ctrl,
                            const std::optional<PreviousClick>& previous);

// The last clicked point of the shape under way, the last point of a pending spline, or the picked start
// of a tangent arc; none before the first click.
std::optional<PreviousClick> previous_click(const SketchEditor& editor);

// The grid's step, drawn and snapped to alike: the largest of 1, 2 or 5 times a power of ten that is not
// above 44 points, so that a snapped point never jumps more than 22 points along either axis.
double grid_step(double pixels_per_unit);

// The position rounded to the grid, while the Snap layer is shown; else the position.
sketch::DVec2 grid_snap(const SketchEditor& editor, sketch::DVec2 at);

// The point of a curve nearest to `at` (lines and circles as unbounded curves); none for points and texts.
std::optional<sketch::DVec2> closest_point_on_curve(const SketchEditor& editor, int kind, std::uint64_t index,
                                                    sketch::DVec2 at);

struct QuadrantHit {
  int kind = 0;  // 2 circle, 3 arc
  std::uint64_t index = 0;
  std::uint32_t quadrant = 0;
  sketch::DVec2 at;
};
std::optional<QuadrantHit> nearest_quadrant(const SketchEditor& editor, sketch::DVec2 at, double radius);

// The constraint that puts point p on the curve; none when p already belongs to it.
std::optional<sketch::Constraint> snap_target_constraint(const SketchEditor& editor, sketch::PointId p, SnapCurve curve);

// Turns the pending snap records into constraints on the points their clicks created, and empties them.
void apply_snap_constraints(SketchEditor& editor);

}  // namespace vx::app
