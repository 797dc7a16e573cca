#pragma once
// The Form editor's state: a private copy of one Form feature's cage with its own undo history, the
// selection, the pending tool and its parameters, the reference sketches, the gizmo drag and what the
// Form view shows. One record per application state, reused from one Form edit to the next (the tool
// parameters and display choices survive); entering an edit resets the rest.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/base/status.hpp"
#include "doc-model/edits/workspace_tools.hpp"
#include "doc-model/records/form_records.hpp"
#include "render/viewport.hpp"

namespace vx::tessellate {
struct DisplayMesh;
}

namespace vx::app {

using doc::Cage;
using FormVec3 = doc::Vec3;
using FormSegment = std::pair<FormVec3, FormVec3>;

// The 52 Form tools, in ribbon order, and the display modes, as the commands name them.
using doc::FormTool;
using doc::FormDisplayMode;
inline constexpr std::size_t kFormToolCount = 52;

// A picked cage element. An edge keeps its two ends in the order they were picked.
struct CageElement {
  enum class Kind : std::uint8_t { Vertex = 0, Edge = 1, Face = 2 };
  Kind kind = Kind::Vertex;
  std::uint32_t a = 0;
  std::uint32_t b = 0;
  static CageElement vertex(std::uint32_t v) { return {Kind::Vertex, v, 0}; }
  static CageElement edge(std::uint32_t p, std::uint32_t q) { return {Kind::Edge, p, q}; }
  static CageElement face(std::uint32_t f) { return {Kind::Face, f, 0}; }
  // b counts for edges only.
  bool operator==(const CageElement& o) const { return kind == o.kind && a == o.a && (kind != Kind::Edge || b == o.b); }
};

struct SketchPolyline {
  std::vector<FormVec3> points;
  bool closed = false;
  bool operator==(const SketchPolyline&) const = default;
};

// A sketch of the part shown beside the cage, on its plane.
struct ReferenceSketch {
  std::string name;
  std::vector<SketchPolyline> polylines;
  FormVec3 origin{};
  FormVec3 x_axis{};
  FormVec3 y_axis{};
  FormVec3 normal{};  // x_axis × y_axis, not normalised
  doc::FeatureId feature;
  bool operator==(const ReferenceSketch&) const = default;
};

// The gizmo's placement over the selection.
struct GizmoFrame {
  enum class Tag : std::uint8_t { Plain = 0, Extent = 1, None = 2 };
  Tag tag = Tag::None;
  FormVec3 extent_direction{};  // unit, meaningful with Extent (edges selected)
  double half_extent = 0.0;
  FormVec3 pivot{};
  std::array<FormVec3, 3> axes{FormVec3{1, 0, 0}, FormVec3{0, 1, 0}, FormVec3{0, 0, 1}};
  std::uint8_t handle_set = 0;  // 0 vertices only, 1 edges but no faces, 2 at least one face
  bool operator==(const GizmoFrame&) const = default;
};

enum class GizmoHandleKind : std::uint8_t {
  MoveAxis = 0, MovePlane = 1, MoveView = 2, Rotate = 3, ScaleAxis = 4, ScaleUniform = 5, ScaleExtent = 6,
  None = 255,
};

struct GizmoHandle {
  GizmoHandleKind kind = GizmoHandleKind::None;
  bool side = false;       // ScaleExtent: the positive end
  std::uint8_t axis = 0;   // MoveAxis, Rotate, ScaleAxis: the axis; MovePlane: the axis normal to the square
  bool operator==(const GizmoHandle&) const = default;
};

struct SoftFollower {
  std::size_t source = 0;  // the snapshot entry it follows
  FormVec3 base{};
  std::uint32_t vertex = 0;
  double weight = 0.0;
  bool operator==(const SoftFollower&) const = default;
};

struct GizmoDrag {
  GizmoFrame frame;  // as the drag started
  std::vector<std::uint32_t> snapshot_vertices;
  std::vector<FormVec3> snapshot_positions;
  std::vector<std::uint32_t> lead_vertices;
  std::vector<SoftFollower> followers;
  GizmoHandle handle;
  FormVec3 translation{};
  double angle = 0.0;
  FormVec3 lever{};
  double scale_reference = 0.0;
  double scale_distance = 0.0;
  std::array<float, 2> grab_offset{};
  std::array<float, 2> pointer_offset{};
  // The undo depth right after the drag's snapshot was pushed: the release withdraws that snapshot only
  // when it is still the top one.
  std::size_t undo_depth = 0;
  bool operator==(const GizmoDrag&) const = default;
};

enum class ShownHandles : std::uint8_t { All = 0, Move = 1, Rotate = 2, Scale = 3 };
enum class SelectionFilter : std::uint8_t { All = 0, Vertices = 1, Edges = 2, Faces = 3, Body = 4 };
enum class FillMode : std::uint8_t { Star = 0, SingleFace = 1 };
enum class WorkPlane : std::uint8_t { XY = 0, XZ = 1, YZ = 2 };
enum class WorkAxis : std::uint8_t { X = 0, Y = 1, Z = 2 };
enum class SoftFalloff : std::uint8_t { Smooth = 0, Linear = 1 };

using EdgeCurve = std::pair<std::array<std::uint32_t, 2>, std::vector<FormSegment>>;

// The values of the tool window, kept from one Form edit to the next.
struct FormToolParameters {
  FormVec3 centre{};
  double length = 40, width = 40, height = 40;
  double diameter = 40, cylinder_height = 40, tube_diameter = 10;
  double extrude_distance = 20, revolve_angle = 360;
  double edge_position = 0.5, bevel_ratio = 0.2, slide_amount = 0.3, weld_tolerance = 0.1, thickness = 2;
  FormVec3 move_delta{};
  double rotation_angle = 0, scale_factor = 1;
  std::uint32_t length_faces = 2, width_faces = 2, box_height_faces = 2, around_faces = 8, height_faces = 2;
  std::uint32_t along_faces = 2, section_faces = 8, iterations = 10, circular_count = 4;
  bool sharp_rims = true;
  FillMode fill_mode = FillMode::Star;
  bool use_best_fit_plane = true;
  WorkPlane work_plane = WorkPlane::XY;
  WorkAxis work_axis = WorkAxis::Z;
  bool operator==(const FormToolParameters&) const = default;
};

// What the last display rebuild made, for the next one (app/form/display.cpp).
struct FormDisplayCache;

struct FormEditState {
  std::optional<GizmoDrag> drag;
  Cage cage;
  std::vector<Cage> undo_stack;  // most recent last
  std::vector<Cage> redo_stack;
  std::vector<CageElement> selection;
  render::Viewport viewport = render::new_viewport();
  std::string status_text;
  StatusKind status_kind = StatusKind::Neutral;
  std::vector<ReferenceSketch> sketches;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> first_side;  // Merge edge and Bridge
  std::vector<std::array<FormVec3, 3>> pull_targets;                 // the rest of the part, for Pull
  std::vector<FormSegment> symmetry_guide;
  std::vector<EdgeCurve> edge_curves;  // each cage edge on the smooth surface, by edge
  std::vector<FormVec3> vertex_surface_points;
  std::vector<FormSegment> insert_edge_preview;
  std::vector<FormSegment> creation_preview;
  std::array<std::optional<doc::FeatureId>, 2> sketch_slots;
  FormToolParameters tool;
  std::optional<doc::FeatureId> hovered_sketch;
  GizmoHandle hovered_handle;
  std::shared_ptr<const tessellate::DisplayMesh> context_mesh;
  double soft_radius = 20.0;
  std::optional<std::array<float, 4>> viewport_rect;  // left, top, right, bottom
  std::optional<CageElement> hovered_element;
  std::uint32_t smoothness = 3;
  std::uint32_t context_face_count = 0;  // cage face i is face context_face_count + i of the view
  bool display_dirty = true;
  bool local_axes = false;
  bool soft_enabled = false;
  SoftFalloff soft_falloff = SoftFalloff::Smooth;
  bool preview_hovered = false;
  bool preview_dragging = false;
  std::uint8_t active_sketch_slot = 0;
  bool depth_handle_hovered = false;
  bool depth_dragging = false;
  FormDisplayMode display_mode = FormDisplayMode::Frame;
  ShownHandles shown_handles = ShownHandles::All;
  SelectionFilter selection_filter = SelectionFilter::All;
  std::optional<FormTool> pending_tool;
  // Counts every change of the cage (edits, undo, redo, drags): callers tell whether a tool changed
  // something by it, not by the undo depth, which stops growing at the cap.
  std::uint64_t edit_count = 0;
  std::shared_ptr<FormDisplayCache> display_cache;
};

inline constexpr std::size_t kFormUndoLimit = 200;

// Resets the state for one Form feature: its cage and smoothness, empty histories, selection and
// stored first side, no tool pending, no drag; the sketches with the last two in the sketch slots;
// the context mesh with its triangles as Pull targets; the part view's camera.
void open_form_edit_state(FormEditState& state, const Cage& cage, std::uint32_t smoothness,
                          std::shared_ptr<const tessellate::DisplayMesh> context_mesh, const render::Camera& camera,
                          std::vector<ReferenceSketch> sketches);

// Every cage change of the editor starts here: the cage onto the undo stack (the oldest dropped past
// 200), the redo stack emptied, the display marked for rebuilding.
void push_undo_snapshot(FormEditState& state);

// The editor's own undo and redo, selection emptied. False when there is nothing to undo or redo, or
// while a gizmo drag holds the cage.
bool undo_form_edit(FormEditState& state);
bool redo_form_edit(FormEditState& state);
// Undo (or redo) as the user asks it: the step, and the status line cleared of what described the step.
bool step_form_history(FormEditState& state, bool redo);

// The vertices the selection touches, ascending, without repeats, each below the vertex count.
std::vector<std::uint32_t> selection_vertices(const FormEditState& state);

// The status line of the editor.
void set_form_status(FormEditState& state, std::string_view text, StatusKind kind);

}  // namespace vx::app
