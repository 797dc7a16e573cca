#pragma once
// The operations of an open 3D sketch edit on its record: setting it up, in-edit undo and redo, tools
// and their clicks, relations and dimensions from the selection, and the solve after every change. Each
// change pushes one snapshot first, then changes the sketch, then solves and reports.
#include <optional>
#include <vector>
#include <string_view>

#include "app/base/payloads.hpp"
#include "app/sketch3d/sketch3d_state.hpp"

namespace vx::app {

// A fresh record for `sketch` whose view starts at `camera`, keeping the snapping, the corner size, the
// helix defaults and, when it is still offered, the work plane with its offset of `previous`.
Sketch3dEditState init_sketch3d_edit_state(const Sketch3dEditState& previous, doc::Sketch3dFeature sketch,
                                           const render::OrbitCamera& camera, std::vector<PlaneChoice> planes,
                                           std::vector<PointTarget3d> targets, std::vector<CurveElement> curves,
                                           double model_size);

void set_sketch_status(Sketch3dEditState& s, std::string_view text, StatusKind kind);

void push_undo_snapshot(Sketch3dEditState& s);
// False, changing nothing, on an empty stack.
bool sketch3d_undo(Sketch3dEditState& s);
bool sketch3d_redo(Sketch3dEditState& s);
void reset_transient_inputs(Sketch3dEditState& s);

// Solves the working sketch in place (points with an anchor, linked points and `held` stay) and sets
// the status from a conflict.
void solve_and_report(Sketch3dEditState& s, std::optional<std::size_t> held = std::nullopt);
// The solve of a dragged point: held where the pointer put it, unless holding it makes a conflict; then
// the sketch as the drag step left it is solved with the point free.
void solve_holding_point(Sketch3dEditState& s, std::size_t point);

// Ends the chain of the current tool: a spline of two or more points is added; a chain that added no
// curve gives back its snapshot (and the points it made).
void finish_chain(Sketch3dEditState& s);
// `hint` is the new tool's usage hint, shown as the status.
void set_sketch3d_tool(Sketch3dEditState& s, Tool3 tool, std::string_view hint);

// A click of the current tool: `hit` is what lies under the pointer, `on_plane` where the pointer ray
// meets the offset work plane (none when it misses it).
struct Sketch3dClick {
  std::optional<SketchHit> hit;
  std::optional<doc::Vec3> on_plane;
  bool ctrl = false;
};
void sketch3d_tool_click(Sketch3dEditState& s, const Sketch3dClick& click);
// What the Circle tool would make with its centre set and the pointer at `cursor`: the cursor's offset
// from the centre turned about the work plane's normal, a closed line of 49 points through the cursor at
// its own height; empty when the cursor lies on the normal through the centre.
std::vector<doc::Vec3> circle_tool_outline(const Sketch3dEditState& s, const doc::Vec3& centre,
                                           const doc::Vec3& cursor);
// The sketch point a click gives: an existing point, a model target's point, or a new one.
std::optional<std::size_t> point_for_click(Sketch3dEditState& s, const Sketch3dClick& click);

// Appends the relation unless one with an equal constraint is there (driven and shift play no part).
void add_relation_unique(Sketch3dEditState& s, const doc::Constraint3d& constraint);
// A point put on a sketch curve stays on it: on a line, an arc or a circle (on-curve), or at a line's
// middle; nothing for a point that is one of the curve's own.
enum class CurveSnap : std::uint8_t { None, OnCurve, LineMidpoint };
void attach_to_curve(Sketch3dEditState& s, doc::Index point, CurveSnap snap, std::size_t curve);

struct Sketch3dSelectionSummary {
  std::vector<std::size_t> points;
  std::vector<std::size_t> lines;
  std::vector<std::size_t> circular;
  std::size_t others = 0;
};
Sketch3dSelectionSummary selection_summary(const Sketch3dEditState& s);
bool geo_selection_fits(const Sketch3dEditState& s, RelationKind kind);
void apply_geo_relation(Sketch3dEditState& s, RelationKind kind);
void fix_points(Sketch3dEditState& s, bool fix);

bool lines_parallel(const Sketch3dEditState& s, std::size_t a, std::size_t b);
std::optional<doc::Constraint3d> dimension_from_selection(const Sketch3dEditState& s, DimensionTool kind);
void add_dimension(Sketch3dEditState& s, doc::Constraint3d constraint);
void apply_dimension_command(Sketch3dEditState& s, DimensionTool kind);
// The selection is exactly one dimension: the Reference command can toggle it.
bool one_dimension_selected(const Sketch3dEditState& s);

// The selection's points: points, then the points of selected curves, each once, in selection order.
std::vector<std::size_t> selected_points(const Sketch3dEditState& s);
// Construction on for the selected curves, or off when all of them are construction already.
void toggle_construction(Sketch3dEditState& s);
// The selected points leave their model anchors where they stand, and the links that made selected
// curves go (the curves keep their shape).
void detach_selection(Sketch3dEditState& s);
bool can_detach(const Sketch3dEditState& s);

// A reference curve copied into the sketch: an arc or circle through three of its points, a line between
// its ends, or a spline through at most 12; on a model edge the points stay held to it (its ends to its
// vertices), reusing points already held there. The new curve's index.
std::size_t include_model_curve(Sketch3dEditState& s, const CurveElement& element);

// The corner of the two lines at `vertex` replaced by an arc of radius `corner_size` (tangent to both, its
// radius a dimension; the vertex goes when nothing uses it) or, as a chamfer, by a line `corner_size` from
// the vertex along each (which stays as the corner the distances keep). Refusals are warnings.
void corner_at_vertex(Sketch3dEditState& s, std::size_t vertex, bool fillet);
// Two lines: at their shared point, or with their nearest ends merged where their carriers cross, as one
// undo step with the corner.
void corner_between_lines(Sketch3dEditState& s, std::size_t first, std::size_t second, bool fillet);

// Deletes the selected points, curves and relations with what depended on them.
void delete_sketch3d_selection(Sketch3dEditState& s);
void set_work_plane(Sketch3dEditState& s, const WorkPlane3d& plane);

// The radial direction of a new helix about the unit axis on a work plane of that unit normal: axis ×
// normal, or a fixed perpendicular of the axis when the two are parallel.
doc::Vec3 helix_radial(const doc::Vec3& axis, const doc::Vec3& normal);
// A helix running along the sketch line from its end nearer the click, the line's length high in the
// defaults' turns (at least 0.01), its radius 0.4 of that length; it becomes the selection.
void helix_along_line(Sketch3dEditState& s, std::size_t line, const doc::Vec3& click);
// On a construction axis: a helix from the click along the axis with the defaults as they are; another
// reference curve is included first and, when it comes in as a line, made construction and followed.
void helix_on_model_target(Sketch3dEditState& s, std::size_t element, const doc::Vec3& click);

}  // namespace vx::app
