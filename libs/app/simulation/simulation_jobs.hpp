#pragma once
// The long computations of a study, each the body of one job thread: meshing the bodies, the static
// solve, the topology optimisation, the smoothing of the optimised shape and the contact search. A
// body works on its own inputs (snapshots taken on the UI thread, meshes shared read-only), reads its
// cancel flag, writes its progress and ends by sending exactly one message.
#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/simulation/study_checks.hpp"
#include "app/simulation/vtu_file.hpp"
#include "doc-model/records/form_records.hpp"
#include "jobs/catalogue.hpp"
#include "jobs/channel.hpp"
#include "jobs/guarded.hpp"
#include "jobs/progress.hpp"
#include "kernel/bridge/shape.hpp"
#include "quorlax/core/study.hpp"
#include "quorlax/mesher/options.hpp"
#include "quorlax/solver/prepare.hpp"
#include "quorlax/solver/results.hpp"
#include "quorlax/topopt/iso.hpp"
#include "tessellate/display_mesh.hpp"

namespace vx::app {

// A body's mesh, or why it could not be made; a body waiting for the meshing job holds neither.
using BodyMeshOutcome = std::variant<std::monostate, SharedFemMesh, std::string>;

struct SolveOutcome {
  quorlax::StaticSolution solution;
  std::vector<double> yield_strengths;  // per body, the `fy` of its material
  std::vector<std::string> warnings;
  // The (smallest, largest) finite value of each shown quantity in the first load case, by the
  // quantity's index, none without any: found once by the solve, read by the view, the panel and the
  // tools without going over the nodes again. Unknown in an outcome made otherwise.
  std::array<std::optional<std::pair<double, double>>, 5> ranges{};
  // The largest squared length of a displacement of the first load case, which scales the deformed view;
  // known with the ranges.
  double largest_displacement_squared = 0.0;
  bool ranges_known = false;
};

// A face of the study: the body's position in the scope and the face's index within the body.
struct ResolvedFace {
  std::uint64_t body = 0;
  std::uint32_t face = 0;
  bool operator==(const ResolvedFace&) const = default;
};

struct ResolvedSupport {
  std::string name;
  doc::SupportType kind;
  std::vector<ResolvedFace> faces;
};

struct ResolvedLoad {
  std::string name;
  doc::LoadType kind;
  std::vector<ResolvedFace> faces;
};

struct ResolvedContact {
  std::string name;
  std::vector<ResolvedFace> a;
  std::vector<ResolvedFace> b;
  doc::ContactType kind = doc::ContactType::Bonded;
  double tolerance = 0.0;
};

// The solve's input, taken on the UI thread: one name, mesh and material per study body.
struct StudySnapshot {
  std::vector<std::string> body_names;
  std::vector<SharedFemMesh> meshes;
  std::vector<doc::SimMaterial> materials;
  std::vector<ResolvedSupport> supports;
  std::vector<ResolvedLoad> loads;
  std::vector<ResolvedContact> contacts;
};

struct TopologySnapshot {
  StudySnapshot study;
  doc::Topology topology;
  std::vector<ResolvedFace> kept_faces;
  std::vector<std::uint64_t> fixed;  // body indices
};

struct BodyMeshRequest {
  kernel::bridge::ShapeHandle solid;
  BodyMeshSettings settings;
  double element_size = 0.0;
  std::optional<std::array<double, 12>> placement;  // assembly bodies: the mesh is moved to its place
  std::vector<std::string> face_names;  // by the solid's face index, for the mesher's error texts
};

// The mesh's nodes moved by a row-major [R | t].
void place_mesh(quorlax::FemMesh& mesh, const std::array<double, 12>& placement);

struct TopologyOutcome {
  std::vector<std::pair<double, double>> history;  // (compliance, volume fraction) per iteration
  std::shared_ptr<const std::vector<double>> densities;
  std::shared_ptr<const quorlax::IsoSurface> shape;
  bool converged = false;
};

struct TopologyPreview {
  std::shared_ptr<const quorlax::IsoSurface> shape;
  std::uint64_t iteration = 0;  // from 1
  double compliance = 0.0;
  double volume_fraction = 0.0;
};
using PreviewSlot = std::shared_ptr<jobs::Guarded<std::optional<TopologyPreview>>>;

struct ContactCandidate {
  std::uint64_t body_a = 0;
  std::uint32_t face_a = 0;
  std::uint64_t body_b = 0;
  std::uint32_t face_b = 0;
  bool operator==(const ContactCandidate&) const = default;
};

using MeshingMessage = std::vector<BodyMeshOutcome>;
// The outcome, or (none) the error text. Plain records: g++ 12 at -O3 mis-moves nested std::expected.
struct SolveMessage {
  std::shared_ptr<const SolveOutcome> outcome;
  std::string error;
};
struct TopologyMessage {
  std::optional<TopologyOutcome> outcome;
  std::string error;
};
using SmoothingMessage = std::optional<doc::Cage>;
using ContactMessage = std::vector<ContactCandidate>;

// The study in the solver's terms, ready for a solve or an optimisation.
struct PreparedStudy {
  quorlax::FemStudy study;
  quorlax::StaticProblem problem;
  std::vector<std::string> warnings;
};

// Why the study cannot be solved names the bodies by their names (their index past the list).
std::expected<PreparedStudy, std::string> prepare_study_problem(const StudySnapshot& snapshot);

// The mesher's settings for one body: the request's size and the study's grading, curvature, thin
// layers and local face sizes.
quorlax::MeshOptions mesh_options(const BodyMeshRequest& request);

// One body of the meshing job: "annule" / "cancelled" when the flag is set before it starts; the
// progress is (bodies finished) / total.
struct MeshingContext {
  jobs::CancelFlag cancel;
  std::shared_ptr<std::atomic<std::size_t>> finished;
  std::size_t total = 1;
  jobs::JobProgressHandle progress;
};
BodyMeshOutcome mesh_study_body(const BodyMeshRequest& request, const MeshingContext& context);

// TBB makes its worker threads from the first thread that hands it work, and they took that thread's name:
// a mesh job's were all "vextrel-mesh". The name they bear once they join a job's work instead.
inline constexpr std::string_view kPoolWorkerName = jobs::kPoolWorkerName;
// Runs `work` on the calling thread; TBB's workers that join the work it hands TBB meanwhile are named
// kPoolWorkerName. (The solver's own smaller arenas name theirs.)
void with_pool_worker_names(const std::function<void()>& work);

// The job bodies; each sends one message.
void run_meshing_job(std::vector<BodyMeshRequest> requests, jobs::CancelFlag cancel, jobs::JobProgressHandle progress,
                     jobs::Sender<MeshingMessage> out);
void run_solve_job(StudySnapshot snapshot, jobs::JobProgressHandle progress, jobs::CancelFlag cancel,
                   jobs::Sender<SolveMessage> out);
// Why the optimisation cannot take the study's contacts (a unilateral one), in the model's language; none
// when it can. Asked before the meshing the start would run, and by the job.
std::optional<std::string> topology_contact_refusal(const StudySnapshot& study);
void run_topology_job(TopologySnapshot snapshot, PreviewSlot preview, jobs::CancelFlag cancel,
                      jobs::Sender<TopologyMessage> out);
void run_smoothing_job(std::shared_ptr<const quorlax::IsoSurface> shape, double patch_size, jobs::CancelFlag cancel,
                       jobs::Sender<SmoothingMessage> out);
// `ranges`: the first and end face id of every body in the display mesh; `tolerances`: one per body.
// One body of the contact search: "0", "1"... by position, its triangles (faces numbered within the body)
// over a copy of all the combined mesh's positions, and its value.
struct ContactBodyMesh {
  std::string name;
  tessellate::DisplayMesh mesh;
  double value = 0;
};
// For each of the first min(ranges, values) bodies, the triangles whose face id lies in its range [start, end).
std::vector<ContactBodyMesh> body_contact_meshes(const tessellate::DisplayMesh& mesh,
                                                 std::span<const std::pair<std::uint64_t, std::uint64_t>> ranges,
                                                 std::span<const double> values);
// Sends the candidate pairs, or nothing once `cancel` is raised.
void run_contact_search_job(tessellate::SharedDisplayMesh mesh, std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges,
                            std::vector<double> tolerances, jobs::CancelFlag cancel, jobs::Sender<ContactMessage> out);

// The solve's share of the progress bar by solver stage (0 to 4).
float solve_progress_fraction(std::uint8_t stage, float fraction);

// The optimisation's settings with the study's values held to their ranges.
struct TopologyRun {
  double volume_fraction = 0.3;
  double filter_radius = 1.0;
  std::uint64_t max_iterations = 1;
  double threshold = 0.5;
  double kept_depth = 1.0;
};
TopologyRun topology_run(const doc::Topology& topology, double mean_element_size);

// The mean element size of the meshes: the length scale of the smoothing patch.
double topology_length_scale(const std::vector<SharedFemMesh>& meshes);
// The optimised surface at a threshold held to [0.01, 0.99], with 10 smoothing rounds.
quorlax::IsoSurface topology_shape_at(const std::vector<SharedFemMesh>& meshes, const std::vector<double>& densities,
                                      double threshold);

}  // namespace vx::app
