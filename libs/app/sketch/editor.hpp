#pragma once
// The 2D sketcher without a window: the working sketch with its links and typed dimension texts, the
// view onto its plane, the active tool with the input it has gathered, the selection, the solve's last
// report and the sketch-local undo history. The window draws it and feeds it pointer facts; tests drive
// it the same way. Every edit ends in one `commit_sketch_step`, which solves and records one undo point
// when the sketch changed.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/base/payloads.hpp"
#include "app/base/status.hpp"
#include "app/sketch/snap.hpp"
#include "app/sketch/tool_options.hpp"
#include "doc-model/records/reference_records.hpp"
#include "expr/eval.hpp"
#include "render/viewport.hpp"
#include "sketch/records/sketch_records.hpp"
#include "sketch/solve/solve.hpp"

namespace vx::features {
struct BodyData;
}
namespace vx::tessellate {
struct DisplayMesh;
}

namespace vx::app {

using SketchTool = Sketch2dTool;
using SketchLayer = SketchDisplayItem;
inline constexpr std::size_t sketch_layer_count = 9;

// What a click can hit, in the order of the sketch's lists.
enum class SketchItemKind : std::uint8_t { Point, Line, Circle, Arc, Spline, Ellipse, Conic, Text };

struct SketchItem {
  SketchItemKind kind = SketchItemKind::Point;
  std::uint64_t index = 0;
  bool operator==(const SketchItem&) const = default;
};

// The selected items, one list per kind (what the sketch's edit operations take), and the order in
// which they were picked. An item is in its kind's list exactly when it is in `picks`.
struct SketchSelection {
  sketch::SketchSelection items;
  std::vector<SketchItem> picks;
  bool operator==(const SketchSelection&) const = default;
};

void select_add(SketchSelection& selection, SketchItem item);
void select_toggle(SketchSelection& selection, SketchItem item);
bool selection_is_empty(const SketchSelection& selection);
void clear_selection(SketchSelection& selection);
bool is_selected(const SketchSelection& selection, SketchItem item);

// The last 16 distinct items clicked, oldest first, with the sketch point of the click.
struct PickMemoryEntry {
  SketchItem item;
  sketch::DVec2 at;
  bool operator==(const PickMemoryEntry&) const = default;
};
inline constexpr std::size_t pick_memory_size = 16;

struct SketchEditor;
// A selection click: the item toggled, and remembered with the click point (its older entry moved to
// the end, the oldest dropped past 16).
void record_selection_click(SketchEditor& editor, SketchItem item, sketch::DVec2 at);

// The value entry that opens next to a dimension's label: the text being typed, the dimension, where it
// was opened (screen points) and whether the field should take the keyboard focus.
struct DimensionEntry {
  std::string text;
  std::uint64_t constraint = 0;
  std::array<float, 2> at{};
  bool focus_request = true;
  bool operator==(const DimensionEntry&) const = default;
};

// A dimension label drawn this frame: its constraint and its screen rectangle (min x, min y, max x,
// max y).
struct LabelRect {
  std::uint64_t constraint = 0;
  std::array<float, 4> rect{};
  bool operator==(const LabelRect&) const = default;
};

// A label being dragged: the sketch point under the pointer at the press and the label's shift then.
struct LabelDrag {
  std::uint64_t constraint = 0;
  sketch::DVec2 press;
  sketch::DVec2 shift;
  bool operator==(const LabelDrag&) const = default;
};

// One sketch-local undo entry.
struct SketchSnapshot {
  sketch::Sketch sketch;
  std::vector<std::pair<std::uint64_t, std::string>> dimension_texts;
};
inline constexpr std::size_t sketch_undo_limit = 200;

// The plane of the sketch: origin, in-plane X, in-plane Y, model coordinates.
using SketchPlaneFrame = std::array<double, 9>;
inline constexpr SketchPlaneFrame xy_plane_frame{0, 0, 0, 1, 0, 0, 0, 1, 0};

// Min x, min y, max x, max y in screen points.
using ViewRect = std::array<float, 4>;

struct SketchSampling {
  bool box_valid = false;
  sketch::DVec2 box_min;
  sketch::DVec2 box_max;
  double tolerance = 0.01;
};

struct SnapIndex;
struct ModelSnapTargets;
struct SketchProfiles;
struct TrimPreview;
struct PendingDrawingImport;
struct SketchReferences;

struct SketchEditor {
  // ---- working data
  sketch::Sketch sketch;
  // Counts the changes of `sketch`: every commit, undo, drag frame and added point moves it, and a
  // change made to the sketch by other means must too (the snapping index is built per revision).
  std::uint64_t revision = 0;
  mutable std::shared_ptr<const SnapIndex> snap_index;
  mutable std::shared_ptr<const SketchProfiles> profiles;  // the shaded loops of one revision
  mutable std::shared_ptr<const TrimPreview> trim_preview;  // the Trim or Extend hover of one revision
  std::vector<doc::SketchLink> links;
  // (constraint index, expression) of each dimension whose value is a typed expression.
  std::vector<std::pair<std::uint64_t, std::string>> dimension_texts;
  SketchPlaneFrame plane = xy_plane_frame;
  expr::ValueMap parameter_values;  // the part's parameters, against which typed expressions evaluate
  std::vector<std::string> parameter_names;  // what a typed expression may name, sorted
  std::uint64_t parameters_revision = 0;     // the document revision the two above were read at

  // ---- view
  render::OrbitCamera camera;
  bool camera_fitted = false;
  double default_extent = 60.0;
  float pixels_per_unit = 7.0f;
  std::optional<ViewRect> viewport_rect;
  std::array<bool, sketch_layer_count> show{true, true, true, true, true, true, true, true, false};
  bool curvature_comb = false;
  double comb_scale = 1.0;
  SketchSampling sampling;
  bool touch_seen = false;  // doubles the pick radii once touch input has arrived

  // ---- tools and interaction
  SketchTool tool = SketchTool::Select;
  SketchTool previous_tool = SketchTool::Select;
  std::array<SketchTool, 4> family{SketchTool::Polyline, SketchTool::Rectangle, SketchTool::Circle, SketchTool::Arc3};
  std::vector<sketch::DVec2> clicked;
  std::vector<SketchItem> tool_picks;
  std::vector<sketch::PointId> spline_points;
  std::vector<SnapRecord> snap_records;  // of the clicks since the last commit
  // The last point-placing click: where it landed, and where the pointer was.
  std::optional<std::pair<sketch::DVec2, sketch::DVec2>> last_click;
  // Model edges that snaps brought in as construction curves; dropped when the curves renumber.
  std::vector<SnapProjection> snap_projections;
  mutable std::shared_ptr<const ModelSnapTargets> model_targets;  // of the plane and body they were made for
  bool drag_drawing = false;             // a drawing tool follows a press-drag-release
  // The select tool's drag: the points that follow the pointer, or the circle whose radius does.
  std::vector<sketch::PointId> drag_points;
  std::optional<sketch::CircleId> drag_circle;
  sketch::DVec2 drag_last;
  std::vector<std::int8_t> drag_sides;  // each tangency's side when the drag began (sketch::tangency_sides)
  std::optional<std::array<float, 2>> box_start;  // a box selection's press corner, screen points
  // The Move / copy gizmo's or the Offset tool's drag: what was pressed and the values then.
  struct ToolDrag {
    std::uint8_t press = 2;      // 0 gizmo, 1 offset, 2 none
    std::uint8_t handle = 255;   // the gizmo handle
    sketch::DVec2 at;            // the press, sketch coordinates
    SketchItem curve;            // the pressed curve of an offset
    double dx = 0.0, dy = 0.0, rotation = 0.0;
  } tool_drag;
  std::string plane_name;                          // what the header names the plane; may be empty
  // The body at the sketch's place in the history, whose edges Project and Intersect bring in.
  std::shared_ptr<const features::BodyData> model;
  // The body's display mesh, whose faces Project and Intersect pick; set with `model`.
  std::shared_ptr<const tessellate::DisplayMesh> model_mesh;
  // Earlier sketches' curves and points and the construction elements before the sketch.
  std::shared_ptr<const SketchReferences> references;
  // While the part is edited inside an assembly: the other components' edges the sketch may refer to,
  // in the part's coordinates, made for the editor's opening `outside_opening`.
  std::shared_ptr<const std::vector<doc::ExternalEdge>> outside_edges;
  std::uint64_t outside_opening = 0;
  bool gesture_open = false;  // commits solve and publish; the gesture's end records the step
  bool field_gesture = false;  // the open gesture is a panel field's edit
  SketchToolOptions options = sketch_tool_options_default();
  SketchSelection selection;
  std::vector<PickMemoryEntry> pick_memory;
  std::optional<std::uint64_t> selected_constraint;
  std::optional<std::uint64_t> entry_request;  // open this dimension's value entry at the next frame
  std::optional<DimensionEntry> entry;
  std::optional<std::uint64_t> focused_dimension;  // drawn highlighted: the one last given a value entry
  // The labels of the frame's dimension pass, in drawing order; its hit tests read them.
  std::vector<LabelRect> label_rects;
  std::optional<LabelDrag> label_drag;
  bool scroll_constraints = false;             // the constraints panel brings the selected one into view

  // ---- status and solve
  std::string status_text;
  StatusKind status_kind = StatusKind::Neutral;
  std::optional<sketch::SolveReport> report;
  sketch::SolveOptions solve_options = sketch::default_solve_options;

  // ---- history
  std::vector<SketchSnapshot> undo;
  std::vector<SketchSnapshot> redo;
  std::optional<SketchSnapshot> current;
  // What the sketch was opened with: leaving with nothing changed writes nothing.
  std::optional<SketchSnapshot> opened;
  std::vector<doc::SketchLink> opened_links;

  std::uint8_t finish_request = 2;  // 2 none, 1 finish, 0 discard
  // The sections the frame cuts after the view: the whole body's, one face's.
  bool section_body_request = false;
  std::optional<std::uint64_t> section_face_request;

  // ---- around the editor
  doc::BasePlane base_plane = doc::BasePlane::XY;      // a new sketch's plane when nothing else is chosen
  std::optional<doc::FeatureId> reopen_after_sketch;   // the Form to reopen once the sketch closes
  std::shared_ptr<PendingDrawingImport> drawing_import;  // a drawing waiting to be inserted
};

// The editor of a fresh application, loaded with the starter sketch.
SketchEditor new_sketch_editor();

// Makes `sketch` the working sketch and forgets everything of the previous one but the view layers, the
// comb settings, the tool families and the camera (refitted at the next frame); commits once, so the
// loaded sketch is the first snapshot.
void load_sketch(SketchEditor& editor, sketch::Sketch sketch);

// Solves, publishes the solve status and records one undo point when the sketch or its dimension texts
// changed (bit for bit: a NaN equals itself).
void commit_sketch_step(SketchEditor& editor);
// Empties the clicked points and picks, clears the selection, then commits.
void finish_tool_step(SketchEditor& editor);

bool sketch_undo(SketchEditor& editor);
bool sketch_redo(SketchEditor& editor);
void restore_sketch_snapshot(SketchEditor& editor, SketchSnapshot snapshot);
bool same_snapshot(const SketchSnapshot& a, const SketchSnapshot& b);

// The status line from a solve: "Fully constrained (DOF 0)", "3 degree(s) of freedom", ...
void publish_solve_status(SketchEditor& editor, sketch::SolveReport report);
void set_tool_warning(SketchEditor& editor, std::string_view text);
void set_editor_status(SketchEditor& editor, std::string_view text, StatusKind kind);

// Appends constraints a tool chose; those the solve finds redundant or conflicting become reference
// dimensions at once. Commits nothing.
void add_auto_constraints(SketchEditor& editor, std::vector<sketch::Constraint> constraints);

// The format commands on the selection; each clears it and commits.
void toggle_construction(SketchEditor& editor);
void toggle_centerline(SketchEditor& editor);
void set_fixed(SketchEditor& editor, bool on);
// The selection's points stop following the model: their links go (they stay where they are).
void detach_selected_points(SketchEditor& editor);
// Whether a point the selection moves follows the model, so that detaching has something to free.
bool selection_has_linked_point(const SketchEditor& editor);

// Only the origin, the axes and their end points; constraints are not looked at.
bool sketch_is_empty(const sketch::Sketch& sketch);

}  // namespace vx::app
