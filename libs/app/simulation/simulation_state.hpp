#pragma once
// The simulation workspace's part of the application state: the stored meshes of the study bodies and
// the last solve, never saved with the document, and the checks that tell whether they still belong to
// the current design and study. UI thread only.
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/simulation/simulation_jobs.hpp"
#include "app/simulation/study_checks.hpp"
#include "app/simulation/study_scope.hpp"
#include "app/simulation/vtu_file.hpp"
#include "render/viewport.hpp"

namespace vx::app {

struct StudyBodyMesh {
  StudyBodyIdentity identity;
  std::string name;
  std::shared_ptr<const features::BodyData> data;  // the evaluated data the mesh was made from
  BodyMeshSettings settings;
  double element_size = 0.0;
  BodyMeshOutcome outcome;
  // Evaluated data already found to differ in geometry, so that the comparison is not repeated.
  std::shared_ptr<const features::BodyData> differing;
};

// The document and the part (or assembly) a solve was made for: one simulation state serves them all.
struct StudyOwner {
  std::uint64_t document = 0;
  bool assembly = false;
  std::uint64_t item = 0;  // the part's index, or the assembly's
  bool operator==(const StudyOwner&) const = default;
};
StudyOwner study_owner(const AppState& app);

struct StudyResults {
  std::string study_text;             // of the study when the solve started
  std::vector<SharedFemMesh> meshes;  // the ones the solve used
  std::shared_ptr<const SolveOutcome> outcome;
  StudyOwner owner;
  std::optional<doc::Simulation> study;  // as the solve read it: the report's tables once it is out of date
};

struct StudyTopologyResult {
  std::vector<std::pair<double, double>> history;  // (compliance in mJ, volume fraction) per iteration
  std::shared_ptr<const std::vector<double>> densities;
  std::shared_ptr<const quorlax::IsoSurface> final_shape;
  bool converged = false;
  std::string topology_text;  // of the study when the optimisation started
  std::vector<SharedFemMesh> meshes;
  std::shared_ptr<const quorlax::IsoSurface> shown_shape;
  double shown_threshold = 0.5;
};

// The job slots: each holds the receiving end of one running job and what its message needs.
struct MeshingJob {
  jobs::Receiver<MeshingMessage> receiver;
  std::vector<StudyBodyMesh> meshes;      // reused current entries and placeholders, in scope order
  std::vector<std::size_t> placeholders;  // positions in `meshes`, in the order of the job's outcomes
  StudyOwner owner;                       // the study the meshes are made for
  jobs::CancelFlag cancel;
  jobs::JobProgressHandle progress;
};

struct SolveJob {
  jobs::Receiver<SolveMessage> receiver;
  std::string study_text;
  std::vector<SharedFemMesh> meshes;
  jobs::CancelFlag cancel;
  jobs::JobProgressHandle progress;
  StudyOwner owner;
  doc::Simulation study;
};

struct OptimisationJob {
  jobs::Receiver<TopologyMessage> receiver;
  std::vector<std::pair<double, double>> history;  // one point per frame that found a new preview
  std::string topology_text;
  std::vector<SharedFemMesh> meshes;
  jobs::CancelFlag cancel;
  PreviewSlot preview;
  std::optional<TopologyPreview> latest;
  std::uint64_t iteration_limit = 1;
};

struct SmoothingJob {
  jobs::Receiver<SmoothingMessage> receiver;
  jobs::CancelFlag cancel;
};

struct ContactSearchJob {
  jobs::Receiver<ContactMessage> receiver;
  StudyScope scope;  // as it was when the search started
  jobs::CancelFlag cancel;
};

// The simulation actions by code, as the ribbon, the panel, the tools and the poll start them.
enum class SimAction : std::uint8_t {
  Mesh = 0,
  Solve = 1,
  Cancel = 2,
  DetectContacts = 3,
  Optimize = 4,
  ShapeToDesign = 5,
  ShowShape = 6,
  Report = 7,
  ExportVtu = 8,
  Elements = 9,
  Add = 10,
  Quantity = 11,
  Deformation = 12,
};

struct PendingAction {
  SimAction action = SimAction::Mesh;
  std::uint8_t argument = 0;
  bool operator==(const PendingAction&) const = default;
};

// The condition of the study panel that picked faces go to.
enum class ConditionKind : std::uint8_t { Support = 0, Load = 1, LocalSize = 2, Contact = 3, KeptFaces = 4 };
struct SelectedCondition {
  ConditionKind kind = ConditionKind::Support;
  std::size_t index = 0;
  bool operator==(const SelectedCondition&) const = default;
};

// The quantity the skin is coloured by, and how far it is moved by the displacements.
enum class ShownQuantity : std::uint8_t { Displacement = 0, VonMises = 1, MaxPrincipal = 2, MinPrincipal = 3, Safety = 4 };
enum class DeformationMode : std::uint8_t { None = 0, Scaled = 1, True = 2 };

// The results view's last skin: what its moved geometry and its colours were made from, and the node of
// each vertex. A change of quantity only recolours the geometry; a view made again from the same inputs
// is the shown mesh itself.
struct ResultSkinCache {
  // What the skin's layout was made from (the meshes, their face offsets, the element edges): while it
  // stands, a new solve only moves and colours the vertices, whose places, triangles, faces and edges stay.
  std::string layout_key;
  std::string geometry_key;
  std::vector<std::uint32_t> node_numbers;
  // Per shown body, where each boundary triangle's vertices start (the last entry is the body's end), and
  // where its skin nodes start among `skin_nodes` (the last entry is the end of all).
  std::vector<std::vector<std::uint32_t>> body_starts;
  std::vector<std::size_t> body_slots;
  std::vector<std::array<float, 3>> moved_nodes;  // scratch of the move, one position per skin node
  // Each skin node's undeformed position, in skin order: a move reads them in one forward sweep instead
  // of picking them out of the whole node list. Slots whose node lies outside its body's mesh
  // (none in a sound mesh) are listed apart and stay at the origin.
  std::vector<std::array<double, 3>> rest_nodes;
  std::vector<std::size_t> stray_slots;
  // The model's box the view is framed on, and the model it was found for.
  std::weak_ptr<const tessellate::DisplayMesh> boxed_model;
  std::optional<std::array<std::array<float, 3>, 2>> model_box;
  // The distinct nodes of the skin and each vertex's place among them: a change of quantity colours
  // every node once and hands its colour to the node's vertices.
  std::vector<std::uint32_t> skin_nodes;
  std::vector<std::uint32_t> vertex_slots;
  std::vector<std::uint8_t> node_bands;  // scratch of the colouring, one band per skin node
  std::string shown_key;
  std::optional<std::pair<double, double>> shown_range;
};

// A text of the study the checks last read, kept while the study stays equal to the one it was made
// from: the checks run every frame, and making the text takes tens of microseconds.
struct StudyTextCache {
  std::optional<doc::Simulation> study;
  std::string text;
};

struct SimulationState {
  ScopeCache scope_cache;
  StudyTextCache study_text_cache;
  StudyTextCache fingerprint_cache;
  std::vector<StudyBodyMesh> meshes;  // in scope order once meshing has run; replaced only as a whole
  StudyOwner meshes_owner;            // the part (or assembly) of the document they were made for
  std::optional<StudyResults> results;
  std::optional<StudyTopologyResult> topology;

  std::optional<MeshingJob> meshing_job;
  std::optional<SolveJob> solve_job;
  std::optional<OptimisationJob> optimisation_job;
  std::optional<SmoothingJob> smoothing_job;
  std::optional<ContactSearchJob> contact_job;
  std::optional<PendingAction> pending_action;        // waits for the part rebuild
  std::optional<PendingAction> action_after_meshing;  // Solve or Optimize, once every mesh is current
  // The meshes the study had before the meshing a solve or an optimisation ran first: a cancel of that
  // solve or optimisation puts them back, as the call found them.
  struct MeshesBefore {
    std::vector<StudyBodyMesh> meshes;
    StudyOwner owner;
  };
  std::optional<MeshesBefore> meshes_before_action;
  // When the slow beat that keeps a running job's view fresh is next due; asked once per beat.
  std::chrono::steady_clock::time_point next_beat{};

  std::optional<SelectedCondition> selected_condition;
  bool contact_side_b = false;             // picks go to side B of the selected contact
  std::vector<std::uint32_t> mesh_picks;   // faces picked in the study mesh view, global indices

  bool show_element_edges = false;
  bool show_optimised_shape = false;
  ShownQuantity result_quantity = ShownQuantity::VonMises;
  DeformationMode deformation_mode = DeformationMode::Scaled;
  std::string result_display_key;
  std::vector<std::shared_ptr<const void>> display_holds;  // what the key names by address
  std::optional<std::pair<double, double>> result_display_range;
  ResultSkinCache skin_cache;
  // The shown skin, writable: the next skin is made in its storage once nothing else holds it.
  std::shared_ptr<tessellate::DisplayMesh> shown_skin;
  // The model's box the view was last framed on: the camera stays while it does.
  std::optional<std::array<std::array<float, 3>, 2>> framed_extent;
  render::Viewport viewport = render::new_viewport();
  // The study view lit the selected condition's faces on the part or assembly view, whose viewport it
  // shares until the study is meshed: they go with the workspace.
  bool lit_shared_view = false;
  std::string view_label;  // what the study view's band last named, as "Top"
  // A report confirmed in the save dialog, written by the next frame update where the renderer is.
  std::optional<std::string> pending_report_path;
};

// A job runs or an action waits.
bool simulation_busy(const SimulationState& state);

// Every frame the study view is not shown: the faces it lit on the shared part or assembly view are let go.
void leave_simulation_view(AppState& app);

// Lets go of `held` on a pool thread: the last reference to a solve's results frees tens of thousands of
// small arrays (its element stresses), which the frame that replaces them should not wait for.
void release_elsewhere(std::vector<std::shared_ptr<const void>> held);

// The scope of the study, cached in `app`'s simulation state.
StudyScope current_study_scope(AppState& app);

// The study the checks read: the part's with its parameter bindings applied outside the assembly
// workspace, else the active assembly's.
const doc::Simulation& checked_study(const AppState& app);

// The stored mesh of scope body `index` is current: the same body, made from the same evaluated data
// with the settings it would have now, and it holds a mesh.
bool body_mesh_current(AppState& app, std::size_t index, const StudyBodyMesh& entry);
// One current mesh per scope body, and at least one body.
bool study_meshes_current(AppState& app);
// Some stored mesh was made for this study (this document's part or assembly) and for a body of its
// scope: the title and the panel then call the study's meshing out of date when it is not current.
// Another study's meshes leave this one not meshed.
bool study_meshes_stored(AppState& app);
// The stored solve was made from the current meshes of the current study.
bool simulation_results_current(AppState& app);
// The stored solve is current, or was made for this part (or assembly) on the very meshes stored now,
// whatever changed since: the view shows it (marked out of date) and Report and VTU write it. A new
// mesh ends that, so that old node values never colour another mesh.
bool simulation_results_shown(AppState& app);
// The study view shows the stored meshes: they are current, or they carry the results shown.
bool study_view_meshed(AppState& app);
// The stored meshes were made from the bodies as they stand now, whatever their settings: the faces of
// their skin are the design's faces, so that picks on it name them.
bool stored_mesh_faces_current(AppState& app);
// The stored optimisation was made from the current meshes of the current study (its threshold and
// patch size aside).
bool topology_results_current(AppState& app);
// A stored mesh whose body was rebuilt unchanged takes the new evaluated data, so it stays current.
void refresh_body_mesh_handles(AppState& app);

}  // namespace vx::app
