#pragma once
// The assembly workspace's state: the running assembly job and the per-part caches it fills, the
// component selection, the picked mate elements, the mate preview, the component move, the last
// solve report, and the placed instances with their merged mesh.
#include <array>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/assembly_scene/part_bodies.hpp"
#include "app/base/box.hpp"
#include "app/assembly_scene/scene.hpp"
#include "app/rebuild/refinement.hpp"
#include "assembly/element_frames.hpp"
#include "assembly/mate_solver.hpp"
#include "features/evaluate.hpp"
#include "jobs/channel.hpp"
#include "jobs/progress.hpp"
#include "kernel/adapter/measurement.hpp"
#include "tessellate/display_mesh.hpp"

namespace vx::app {

// Unit-density properties of a part's final shape; none when the kernel could not compute them.
using PartMassOutcome = std::optional<kernel::adapter::MassProperties>;
using PartMass = std::optional<std::pair<features::SharedBody, PartMassOutcome>>;
using PartMesh = std::optional<std::pair<features::SharedBody, tessellate::SharedDisplayMesh>>;

// What a finished job hands back, one entry per document part.
struct AssemblyCaches {
  std::vector<features::EvaluationCache> evaluation_caches;
  assembly::PartTopologies part_topologies;
  std::vector<features::BodyList> part_bodies;
  assembly::PartDatums part_datums;
  std::vector<SharedBodyRows> part_body_rows;
  std::vector<PartMass> part_mass;
};

namespace assembly_message {
struct PartMeshed {
  std::size_t part = 0;
  features::SharedBody naming;
  tessellate::SharedDisplayMesh mesh;
  std::optional<tessellate::FreshSeed> refiner;  // and the deflection the mesh was made at
};
struct Finished {
  AssemblyCaches caches;
};
}  // namespace assembly_message
using AssemblyJobMessage = std::variant<assembly_message::PartMeshed, assembly_message::Finished>;

enum class PickKind : std::uint8_t { Face, Edge, Vertex, Datum };

// The refiner that display preparation made with a part's mesh; handed to the scene's refinement the
// first time the part is drawn.
struct PartRefiner {
  std::size_t part = 0;
  tessellate::FreshSeed seed;
};

// What a component's draw item cached: the body colours converted for the mesh it was drawn with.
struct ComponentDisplay {
  SharedBodyRows rows;  // what the colours were made from
  tessellate::SharedDisplayMesh mesh;
  std::optional<std::array<float, 3>> color;
  std::vector<LinearRgba> face_colors;
};
using SceneEntry = KeptSceneEntry<std::vector<doc::ComponentId>, ComponentDisplay>;

struct MatePick {
  doc::MateRefData reference;
  PickKind kind = PickKind::Face;
  std::variant<std::uint32_t, std::array<float, 3>> detail;
  std::size_t instance = 0;
};

struct MatePreview {
  doc::MateKind kind;
  doc::Assembly before;
  std::vector<std::pair<doc::ComponentId, doc::Transform>> placements;
  std::chrono::steady_clock::time_point started;
  std::size_t assembly = 0;
};

// A gizmo handle of the component move: an arrow or a ring about a world axis.
enum class GizmoKind : std::uint8_t { Arrow, Ring };
struct GizmoHandleId {
  GizmoKind kind = GizmoKind::Arrow;
  std::uint8_t axis = 0;
  bool operator==(const GizmoHandleId&) const = default;
};

struct ComponentMove {
  std::optional<doc::ComponentId> component;
  std::array<double, 4> rotation{0, 0, 0, 1};
  std::array<double, 3> translation{};
  std::array<double, 3> pivot{};
  std::array<double, 6> offsets{};  // dx, dy, dz in mm, rx, ry, rz in degrees
  std::size_t undo_mark = 0;
  bool recorded = false;
  // The handle under the pointer and the one being dragged, with the offsets and pointer at its press.
  std::optional<GizmoHandleId> hovered;
  std::optional<GizmoHandleId> active;
  std::array<double, 6> drag_start{};
  std::array<float, 2> press{};
};

// A Distance or Angle mate driven back and forth through its range; `restore` goes back when it ends.
// The components easing from where they stood to the placements solved once a mate was added: `start`
// is the assembly as recorded but with the placements it started from, `targets` the solved ones, which
// the recorded step holds.
struct MateTransition {
  doc::Assembly start;
  std::vector<std::pair<doc::ComponentId, doc::Transform>> targets;
  std::chrono::steady_clock::time_point started;
  std::size_t assembly = 0;
};

struct JointDrive {
  doc::Assembly restore;
  doc::Assembly driven;
  std::chrono::steady_clock::time_point started;
  std::size_t assembly = 0;
  double low = 0.0, high = 0.0;
  std::uint32_t mate = 0;
};

// An edge of a drawn instance that the view offers to picks, in the order of the overlay lines.
struct SceneEdge {
  std::size_t instance = 0;
  std::size_t edge = 0;
  bool operator==(const SceneEdge&) const = default;
};
// An end of a scene edge, in world coordinates.
struct SceneVertex {
  std::size_t instance = 0;
  std::size_t edge = 0;
  std::uint8_t end = 0;  // 0 its first point, 1 its last
  std::array<float, 3> position{};
  bool operator==(const SceneVertex&) const = default;
};

// Pickable construction geometry of the assembly view: an origin element of a component's (or the
// assembly's own) frame, or a datum of a part, in world coordinates.
namespace datum_shape {
struct Quad {
  std::array<std::array<float, 3>, 4> corners{};
  bool operator==(const Quad&) const = default;
};
struct Segment {
  std::array<std::array<float, 3>, 2> ends{};
  bool operator==(const Segment&) const = default;
};
struct Point {
  std::array<float, 3> at{};
  bool operator==(const Point&) const = default;
};
// A coordinate system: its origin and the ends of its three axes.
struct Axes {
  std::array<float, 3> origin{};
  std::array<std::array<float, 3>, 3> ends{};
  bool operator==(const Axes&) const = default;
};
}  // namespace datum_shape
using DatumShape = std::variant<datum_shape::Quad, datum_shape::Segment, datum_shape::Point, datum_shape::Axes>;

// Drawn in the theme's colour of its kind: 0 frame axes and points, 1 frame planes, 2 part datums.
struct FrameDatum {
  std::vector<doc::ComponentId> path;  // empty: the assembly's own origin
  doc::MateElement element;
  std::optional<std::size_t> instance;
  std::uint8_t kind = 0;
  DatumShape shape;
  bool operator==(const FrameDatum&) const = default;
};

// A probed position in assembly coordinates, with what it is ("C1:1 : vertex").
struct ProbePoint {
  std::string label;
  std::array<double, 3> point{};
  bool operator==(const ProbePoint&) const = default;
};

// Two scene instances whose bodies overlap, and the volume they share in mm³.
struct InterferencePair {
  std::size_t a = 0, b = 0;
  double volume = 0.0;
  bool operator==(const InterferencePair&) const = default;
};

// The weighed assembly: masses in kg, lengths in mm, inertia in kg·mm² about the centre, row by row.
struct AssemblyMassProperties {
  std::vector<std::string> unweighed_parts;  // the parts without a material, each name once
  double mass = 0.0;                         // kg
  std::array<double, 3> center_of_mass{};    // mm
  std::array<double, 9> inertia{};           // kg·mm² about the centre, row by row
  std::size_t weighed_count = 0;
  std::size_t instance_count = 0;
  bool operator==(const AssemblyMassProperties&) const = default;
};

// One face or edge of another instance, as the pick ids beyond the part's own elements name it.
struct ContextElement {
  std::vector<doc::ComponentId> path;
  std::size_t part = 0;
  std::size_t index = 0;
  bool operator==(const ContextElement&) const = default;
};

struct InPlaceEdit {
  std::vector<doc::ComponentId> host_path;
  std::vector<ContextElement> context_faces;
  std::vector<features::TopologyEdge> context_edge_lines;  // in the host part's coordinates
  std::vector<ContextElement> context_edges;               // one per line
  tessellate::DisplayMesh context_mesh;                    // the other instances, in the part's coordinates
  std::size_t assembly = 0;
  std::size_t part = 0;
  doc::Transform to_part;  // assembly coordinates into the host part's
};

// Evaluates one resolved part for the assembly job; empty means `features::evaluate_part`. Tests put
// one here to reach the job's failure path.
using PartEvaluator = std::function<features::PartEvaluation(features::EvaluationCache&, const doc::Part&)>;

struct AssemblyPaneState;  // app/assembly/assembly_panes.hpp

// A scene update made ready on the interface thread and merged off it: the instances and the entries
// it draws, kept until its merged mesh stands beside them.
struct PreparedScene {
  std::vector<SceneInstance> instances;
  std::vector<SceneEntry> entries;
  std::size_t assembly = 0;
  bool transforms_only = false;
  bool same_faces = false;
};
// What the merge sends back: the mesh with the areas of its faces, for the update it was asked by.
struct MergedScene {
  std::uint64_t update = 0;
  MergedSceneMesh scene;
  std::vector<float> face_areas;
  std::shared_ptr<const MergedItems> items;  // what the next merge starts from
  std::size_t moved = 0;                     // the instances moved and coloured anew
};
struct SceneMerge {
  std::uint64_t update = 0;
  PreparedScene prepared;
  jobs::Receiver<MergedScene> result;
};

struct AssemblyState {
  // The background job and its caches.
  PartEvaluator part_evaluator;
  std::optional<jobs::Receiver<AssemblyJobMessage>> assembly_job;
  jobs::CancelFlag job_stop;  // raised by the program's close: the job ends at its next part or feature
  bool job_restart = false;
  bool scene_dirty = false;
  std::optional<std::chrono::steady_clock::time_point> last_scene_refresh;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> job_key;  // revision, fingerprint
  jobs::JobProgressHandle job_progress;
  std::vector<features::EvaluationCache> evaluation_caches;
  assembly::PartTopologies part_topologies;
  std::vector<features::BodyList> part_bodies;
  assembly::PartDatums part_datums;
  std::vector<PartMesh> part_meshes;
  std::vector<PartRefiner> part_refiners;  // at most one per part
  std::vector<SharedBodyRows> part_body_rows;
  std::vector<PartMass> part_mass;

  // Editing.
  std::optional<doc::ComponentId> selected_component;
  std::vector<doc::ComponentId> selected_path;
  bool reveal_selection = false;
  bool mating = false;
  bool probing = false;
  bool show_frames = false;
  bool highlight_links = false;
  std::vector<MatePick> mate_picks;
  std::optional<doc::MateKind> mate_kind;
  std::optional<MatePreview> mate_preview;
  // Why the joint last previewed or added in joints mode cannot hold: the status line says it in place of
  // the joint hint until the next pick.
  std::optional<std::string> mate_warning;
  std::optional<ComponentMove> component_move;
  std::optional<assembly::MateSolveReport> last_solve;
  std::uint64_t solves = 0;  // counts the writes of `last_solve`, for what is made from it
  std::optional<std::uint32_t> last_inserted_component;
  // Components just inserted at their stepped places, in insertion order, moved beside the others once
  // the job has measured the parts, unless moved meanwhile.
  struct PendingPlacement {
    std::size_t assembly = 0;
    doc::ComponentId component{};
    doc::Vec3 stepped{};
  };
  std::vector<PendingPlacement> pending_placements;
  // The last interference check; gone once the scene is rebuilt.
  std::optional<std::vector<InterferencePair>> interferences;
  // Recomputed with each scene rebuild once the job is done; none before.
  std::optional<AssemblyMassProperties> mass_properties;

  // The Distance or Angle mate being driven through its range.
  std::optional<JointDrive> joint_drive;
  // The move into the placements solved after a mate was added; kept once arrived until it is committed.
  std::optional<MateTransition> mate_transition;
  // The pickable elements of joints and probe modes, made for the scene update of `draw_list_of`.
  std::vector<SceneEdge> scene_edges;
  std::vector<SceneVertex> scene_vertices;
  std::vector<FrameDatum> scene_datums;
  std::optional<std::uint64_t> draw_list_of;
  std::optional<MatePick> hover_pick;
  std::vector<std::uint32_t> hover_key;
  std::optional<ProbePoint> probe_point;
  // The selected component's outline: the key of the last visibility test and the instances it found.
  std::vector<std::uint32_t> outline_key;
  std::vector<std::uint32_t> outline_visible;
  bool drag_moved = false;   // a Ctrl-drag of this press has recorded its step
  bool move_applying = false;  // the move tool's own edit is being solved

  // A component's part edited inside the assembly; shown only while that part is the active one.
  std::optional<InPlaceEdit> in_place;
  Box<AssemblyPaneState> panes;  // what the pane and the inspector keep between frames

  // The scene.
  std::vector<SceneInstance> instances;
  // The component path text of each instance, made again once the journal, the document or the active
  // assembly moves on (`instance_label`): the frames name the components without a walk of the tree each.
  struct InstanceLabels {
    std::optional<std::array<std::uint64_t, 3>> key;
    std::vector<std::string> texts;
  };
  mutable InstanceLabels instance_labels;
  MergedSceneMesh scene;
  // The draw items the shown scene was merged from, which the next merge copies where they stand, and
  // the instances the merges shown moved and coloured anew, in all.
  std::shared_ptr<const MergedItems> scene_items;
  std::uint64_t scene_instances_moved = 0;
  // The memory a scene may take; none: what the machine can still give when it is built.
  std::optional<std::uint64_t> scene_memory_budget;
  std::uint64_t scene_updates = 0;
  // The update merging on its thread while the frames go on with the scene before it, and the one asked
  // meanwhile (transforms only or not), made once it stands. Every update asked, here or not, counts in
  // `scene_asked`: a merge asked before another update is dropped.
  std::optional<SceneMerge> scene_merge;
  std::optional<bool> scene_wanted;
  std::uint64_t scene_asked = 0;
  // Run by the merge's thread before it merges; tests hold it there.
  std::function<void()> scene_merge_hold;
  bool view_fitted = false;               // the camera has framed the assembly once
  std::vector<SceneEntry> scene_entries;  // the components drawn by the last update, in draw order
  // The parts drawn by the last full update, with the naming data their meshes were made from, and
  // the view-dependent refinement of their meshes (keyed by part index).
  std::vector<std::pair<std::size_t, features::SharedBody>> drawn_sources;
  RefinementClient refinement;  // its worker starts with the first view
  bool refine_sources_sent = false;
  std::vector<tessellate::SharedDisplayMesh> drawn_refined;  // per drawn source, the refined mesh drawn
  // The view last seen moving and when, and the view last sent with the refinement's generation then.
  std::optional<tessellate::RefineView> refine_seen;
  std::chrono::steady_clock::time_point refine_seen_at{};
  std::optional<tessellate::RefineView> refine_sent;
  std::uint64_t refine_sent_generation = 0;
};

}  // namespace vx::app
