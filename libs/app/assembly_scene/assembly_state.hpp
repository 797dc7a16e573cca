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

using PartMassOutcome = std::expected<kernel::adapter::MassProperties, std::string>;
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

struct ComponentMove {
  std::optional<doc::ComponentId> component;
  std::array<double, 4> rotation{0, 0, 0, 1};
  std::array<double, 3> translation{};
  std::array<double, 3> pivot{};
  std::array<double, 6> offsets{};  // dx, dy, dz in mm, rx, ry, rz in degrees
  std::size_t undo_mark = 0;
  bool recorded = false;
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

struct AssemblyState {
  // The background job and its caches.
  PartEvaluator part_evaluator;
  std::optional<jobs::Receiver<AssemblyJobMessage>> assembly_job;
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
  std::optional<ComponentMove> component_move;
  std::optional<assembly::MateSolveReport> last_solve;
  std::optional<std::uint32_t> last_inserted_component;
  // The last interference check; gone once the scene is rebuilt.
  std::optional<std::vector<InterferencePair>> interferences;
  // Recomputed with each scene rebuild once the job is done; none before.
  std::optional<AssemblyMassProperties> mass_properties;

  // A component's part edited inside the assembly; shown only while that part is the active one.
  std::optional<InPlaceEdit> in_place;

  // The scene.
  std::vector<SceneInstance> instances;
  MergedSceneMesh scene;
  std::uint64_t scene_updates = 0;
  bool view_fitted = false;               // the camera has framed the assembly once
  std::vector<SceneEntry> scene_entries;  // the components drawn by the last update, in draw order
  // The parts drawn by the last full update, with the naming data their meshes were made from, and
  // the view-dependent refinement of their meshes (keyed by part index).
  std::vector<std::pair<std::size_t, features::SharedBody>> drawn_sources;
  RefinementClient refinement;  // its worker starts with the first view
  bool refine_sources_sent = false;
  std::vector<tessellate::SharedDisplayMesh> drawn_refined;  // per drawn source, the refined mesh drawn
};

}  // namespace vx::app
