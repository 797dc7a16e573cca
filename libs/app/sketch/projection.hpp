#pragma once
// Model geometry brought into the sketch in one click: the Project tool copies a picked point, edge,
// earlier sketch's curve, construction element or face outline onto the sketch plane, the Intersect
// tool adds what the picked element has in common with it.
// What is added is fixed; each element is linked to its model source when one can be built, so that it
// follows the model, else it is frozen and the status line says so.
#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <span>
#include <vector>

#include "app/sketch/editor.hpp"
#include "kernel/traits/curves.hpp"

namespace vx::app {

// A model point offered to the Project tool: 1 the start and 2 the end of a body edge, 3 an end of an
// earlier sketch's curve, 4 a construction point; `source` its edge, curve or construction element.
struct ModelVertexTarget {
  std::array<double, 3> at{};
  int kind = 1;
  std::size_t source = 0;
  bool operator==(const ModelVertexTarget&) const = default;
};
std::vector<ModelVertexTarget> model_vertex_targets(const SketchEditor& editor);

// What the pointer is over in the model under the sketch, in this order: a model point (Project only,
// within 8 points), a construction axis (6), an earlier sketch's curve (7, while Others are shown), a
// body edge (6), a construction plane the pointer's ray meets before the body (Intersect only), a face
// of the body; radii doubled once touch input has arrived. At most one is set.
struct SketchModelPick {
  std::optional<ModelVertexTarget> vertex;
  std::optional<std::size_t> construction;
  std::optional<std::size_t> curve;
  std::optional<std::size_t> edge;
  std::optional<std::size_t> face;
  bool operator==(const SketchModelPick&) const = default;
};
SketchModelPick model_pick_at(const SketchEditor& editor, const ViewRect& rect, float x, float y);

// Model points in the view's points, as the sketch's own points are mapped.
std::vector<std::array<float, 2>> model_screen_points(const SketchEditor& editor, const ViewRect& rect,
                                                      std::span<const std::array<double, 3>> points);

// The polyline of a body edge of the body under the sketch; empty when there is none.
std::vector<std::array<double, 3>> body_edge_points(const SketchEditor& editor, std::size_t edge);

// The reference of a body edge by its two faces' names and its midpoint, when it finds that same edge
// again; none otherwise.
std::optional<doc::LinkSource> stable_edge_reference(const SketchEditor& editor, std::size_t edge);

// The sketch's points by cells of a grid, so that the point `fixed_point_at_or_new` takes is found
// without a look at every point: an insert of many curves stays linear. The points appended since the
// last look are taken in at the next; it holds while points are only added (one insert, one batch of
// projected curves), not across edits that move or remove them.
class SketchPointIndex {
 public:
  // The point `fixed_point_at_or_new` would take for `at`: the first within `radius`, never an axis's
  // far end.
  std::optional<std::size_t> find(const sketch::Sketch& sketch, sketch::DVec2 at, double radius);

 private:
  struct Cell {
    std::int64_t x = 0, y = 0;
    bool operator==(const Cell&) const = default;
  };
  struct CellHash {
    std::size_t operator()(Cell c) const noexcept;
  };
  static Cell cell_of(sketch::DVec2 at);
  std::unordered_map<Cell, std::vector<std::size_t>, CellHash> cells_;
  std::size_t indexed_ = 0;
};

// One plane curve as fixed geometry, its points found or made as `fixed_point_at_or_new` and linked slot
// by slot to the entry `link` of `links` when given: a line; an arc through three points, held by its
// ends and a middle point; a circle with a point on it; a spline through points; a control polygon of 3
// or 4 points as a control-point spline of one degree less; another spline through its samples; an
// ellipse with its minor radius held. False when it makes nothing (one point, three in a line).
bool add_projected_curve(SketchEditor& editor, const kernel::traits::ProfileCurve& curve,
                         std::optional<std::uint64_t> link);
// The same within a batch whose points are looked up in `index`.
bool add_projected_curve(SketchEditor& editor, const kernel::traits::ProfileCurve& curve,
                         std::optional<std::uint64_t> link, SketchPointIndex& index);
// One undo step for what came in, then "{count} element(s) imported · {status}", the frozen-projection
// notice after it when `frozen`. The count.
std::size_t report_imported_count(SketchEditor& editor, std::size_t count, bool frozen);

// A point within 1e-6 (never an axis's far end) made fixed, else a new fixed point.
sketch::PointId fixed_point_at_or_new(SketchEditor& editor, sketch::DVec2 at);
sketch::PointId fixed_point_at_or_new(SketchEditor& editor, sketch::DVec2 at, SketchPointIndex& index);

// The reference of a model point that snapping offers: a known sketch point (kind 0, by its vertex
// source), an edge's start (1) or end (2), a construction point (4), the centre of a circular edge (5)
// or its midpoint (6); none when there is no stable reference.
std::optional<doc::LinkSource> model_point_reference(const SketchEditor& editor, int kind, std::size_t source);
// Links the point to that source (one link per source, of the Point shape) unless it has a link.
void link_point(SketchEditor& editor, sketch::PointId point, const doc::LinkSource& source);
// A model edge target brought into the sketch as one construction curve, linked to its source when it
// has one: a body edge (target kind 6), an earlier sketch's curve (5) or a construction axis (7). Its
// kind and index, none when the projection gives nothing.
std::optional<SnapCurve> project_as_construction(SketchEditor& editor, int target_kind, std::size_t source);

// The clicks of the Project and Intersect tools, in view points; each click that adds something is one
// undo step, one that adds nothing says so. Projecting a face brings in its boundary edges; a
// construction plane intersected gives the line where it cuts the sketch plane, an axis the point where
// it crosses it.
void project_click(SketchEditor& editor, const ViewRect& rect, float x, float y);
// An intersecting click on a face only asks for its section (`section_face_request`), which the frame
// computes and hands to `add_section_curves`.
void intersect_click(SketchEditor& editor, const ViewRect& rect, float x, float y);

// The reference of a face of the editor's body a section is linked to: its name, its centre as hint;
// none without a body, for an index beyond its faces or a face without a name.
std::optional<doc::FaceRef> resolve_section_face(const SketchEditor& editor, std::size_t face);
// Section curves of the body by the sketch plane, in sketch coordinates, come in as fixed geometry, one
// undo step with the count: each piece linked to the face it was cut from (`face`, when its name still
// resolves) or to the whole body (no face), told apart by a point on it. The count added.
std::size_t add_section_curves(SketchEditor& editor, const std::vector<kernel::traits::ProfileCurve>& curves,
                               std::optional<std::size_t> face);

}  // namespace vx::app
