/*
 * Carries a study from snapshots to finished results: meshes, static solution, optimised shape,
 * smoothed cage and contact candidates. The solve and the optimisation share a path: the snapshot
 * is restated as a solver study, prepared as a static problem, computed by quorlax, and the
 * outcome or an error text leaves through `send`, which also wakes the window. The library reads
 * the cancel flag through callbacks, and progress comes back the same way. Solver inputs hold bare
 * pointers into the snapshot, so those two jobs keep theirs alive until the computation returns.
 */
#include "app/simulation/simulation_jobs.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <utility>

#include <pthread.h>
#include <tbb/parallel_for.h>
#include <fmt/format.h>
#include <tbb/task_scheduler_observer.h>

#include "app/simulation/result_display.hpp"
#include "app/simulation/simulation_rules.hpp"
#include "jobs/thread.hpp"
#include "pennox/i18n/number.hpp"
#include "pennox/i18n/text.hpp"
#include "quorlax/mesher/contacts.hpp"
#include "quorlax/mesher/pipeline.hpp"
#include "quorlax/solver/unilateral.hpp"
#include "quorlax/topopt/optimize.hpp"
#include "quorlax/topopt/smooth.hpp"

namespace vx::app {

namespace {

// Order and duplicates are kept as given; `body` stays the position in the study's scope, which is
// also the index of the body's mesh and material.
std::vector<quorlax::EntityRef> entities(const std::vector<ResolvedFace>& faces) {
  std::vector<quorlax::EntityRef> out;
  out.reserve(faces.size());
  for (const ResolvedFace& f : faces) out.push_back({f.body, f.face, quorlax::EntityKind::Face});
  return out;
}

// Spreads the load's variant over one kind and three values: a force or gravity fills them with
// its components, a pressure uses the first alone and leaves the others 0. A variant holding none
// of the three keeps FemLoad's default kind and values.
quorlax::FemLoad fem_load(const ResolvedLoad& load) {
  quorlax::FemLoad out;
  out.name = load.name;
  out.entities = entities(load.faces);
  if (const auto* force = std::get_if<doc::load_type::Force>(&load.kind)) {
    out.kind = quorlax::FemLoadKind::Force;
    out.values = {force->value[0], force->value[1], force->value[2]};
  } else if (const auto* pressure = std::get_if<doc::load_type::Pressure>(&load.kind)) {
    out.kind = quorlax::FemLoadKind::Pressure;
    out.values = {pressure->value, 0.0, 0.0};
  } else if (const auto* gravity = std::get_if<doc::load_type::Gravity>(&load.kind)) {
    out.kind = quorlax::FemLoadKind::Gravity;
    out.values = {gravity->value[0], gravity->value[1], gravity->value[2]};
  }
  return out;
}

// Bonded leaves the switch and shares the final return, so a value outside the enumeration also
// becomes a bonded contact.
quorlax::ContactType fem_contact_type(doc::ContactType kind) {
  switch (kind) {
    case doc::ContactType::Sliding: return quorlax::ContactType::Sliding;
    case doc::ContactType::Unilateral: return quorlax::ContactType::Unilateral;
    case doc::ContactType::Bonded: break;
  }
  return quorlax::ContactType::Bonded;
}

// The pointers own nothing: they last as long as the shared meshes in `meshes`. Position i is body
// i, and no entry is dropped, since node and element numbering depend on the order.
std::vector<const quorlax::FemMesh*> mesh_pointers(const std::vector<SharedFemMesh>& meshes) {
  std::vector<const quorlax::FemMesh*> out;
  out.reserve(meshes.size());
  for (const SharedFemMesh& m : meshes) out.push_back(m.get());
  return out;
}

// Each body points at its mesh and its material inside `snapshot`, so the snapshot must neither be
// moved nor have its materials resized while the result is in use. With lists of unequal length
// only the bodies having both are given: 3 meshes and 2 materials make 2 bodies.
std::vector<quorlax::SolveBody> solve_bodies(const StudySnapshot& snapshot) {
  const std::size_t n = std::min(snapshot.meshes.size(), snapshot.materials.size());
  std::vector<quorlax::SolveBody> bodies;
  bodies.reserve(n);
  for (std::size_t i = 0; i < n; ++i) bodies.push_back({snapshot.meshes[i].get(), &snapshot.materials[i]});
  return bodies;
}

std::vector<quorlax::LoadCase> load_cases(const quorlax::StaticProblem& problem) {
  return label_load_cases<std::vector<quorlax::Vec3>, quorlax::LoadCase>(problem.load_cases);
}

// The window draws no frame of its own while a job runs: the answer wakes it.
template <class T>
void send(const jobs::Sender<T>& out, T message) {
  (void)out.send(std::move(message));  // a dropped job's receiver is gone: nothing to tell
  // After the send, so that the woken frame finds the message already waiting.
  jobs::request_repaint();
}

// Reports the fraction, and wakes the window when the banner's bar would move (by a whole per mille).
class BannerProgress {
 public:
  // The handle may be null, and then every report is ignored.
  explicit BannerProgress(jobs::JobProgressHandle progress) : progress_(std::move(progress)) {}
  void operator()(float fraction) {
    if (!progress_) return;
    jobs::report_job_progress(*progress_, {}, fraction);
    const int shown = static_cast<int>(std::lround(std::clamp(fraction, 0.0f, 1.0f) * 1000.0f));
    // The exchange stores and compares in one atomic step, so two threads reporting the same value
    // ask for one repaint. 0.3499 and 0.3504 both round to 350 and wake the window once; 0.3506
    // gives 351 and wakes it again.
    if (shown != shown_.exchange(shown)) jobs::request_repaint();
  }

 private:
  jobs::JobProgressHandle progress_;
  // Starts at a value no fraction rounds to, so even a first report of 0 wakes the window.
  std::atomic<int> shown_{-1};
};

}  // namespace

// Builds the study by position: body i takes material i and mesh i. Contacts, supports and loads
// keep the snapshot's order. A refusal by the library becomes the error text; otherwise its
// warnings are put into words with the study at hand, for the solve to pass on with its outcome.
std::expected<PreparedStudy, std::string> prepare_study_problem(const StudySnapshot& snapshot) {
  PreparedStudy prepared{quorlax::FemStudy(snapshot.meshes.size()), {}, {}};
  quorlax::FemStudy& study = prepared.study;
  // Materials are copied one per body in body order, so a body's material index is its own index,
  // even when two bodies have equal materials.
  for (std::size_t i = 0; i < study.bodies.size(); ++i) study.bodies[i].material = i;
  study.materials = snapshot.materials;
  for (const ResolvedContact& c : snapshot.contacts)
    study.contacts.push_back({c.name, entities(c.a), entities(c.b), c.tolerance, fem_contact_type(c.kind), 0});
  for (const ResolvedSupport& s : snapshot.supports) study.supports.push_back({s.name, entities(s.faces), s.kind});
  for (const ResolvedLoad& l : snapshot.loads) study.loads.push_back(fem_load(l));
  const std::vector<const quorlax::FemMesh*> meshes = mesh_pointers(snapshot.meshes);
  auto problem = quorlax::prepare_static_problem(study, meshes);
  if (!problem) {
    return std::unexpected(quorlax::prepare_error_text(problem.error(), [&](std::uint64_t i) {
      return i < snapshot.body_names.size() ? snapshot.body_names[i] : std::to_string(i);
    }));
  }
  // Read before the problem is moved out below, which takes its warnings along.
  for (const quorlax::PrepareWarning& w : problem->warnings)
    prepared.warnings.push_back(quorlax::problem_warning_text(w, study));
  prepared.problem = std::move(*problem);
  return prepared;
}

quorlax::MeshOptions mesh_options(const BodyMeshRequest& request) {
  quorlax::MeshOptions options;
  options.size = request.element_size;
  for (const auto& [face, size] : request.settings.local_faces) options.local_face_sizes.push_back({face, size});
  options.grading = request.settings.mesh.grading;
  options.curvature = request.settings.mesh.curvature;
  options.thin_layers = request.settings.mesh.thin_layers;
  return options;
}

// Row r of the matrix gives coordinate r: three rotation terms, then the translation at m[4r + 3].
// With a first row of (0, -1, 0, 10), the point (2, 3, 4) gets x = -3 + 10 = 7.
void place_mesh(quorlax::FemMesh& mesh, const std::array<double, 12>& m) {
  for (quorlax::Point& p : mesh.nodes) {
    // A copy of the old point: p[0] is overwritten before rows 1 and 2 read the first coordinate.
    const quorlax::Point q = p;
    for (int r = 0; r < 3; ++r) p[r] = m[4 * r] * q[0] + m[4 * r + 1] * q[1] + m[4 * r + 2] * q[2] + m[4 * r + 3];
  }
}

// Called from several threads at once, one body each; the calls share only what the context points
// to. The result is the mesh, or a text in the model's language. The solid is meshed in its own
// coordinates and the nodes are moved last, so the vertex points and the mesher agree on one
// frame.
BodyMeshOutcome mesh_study_body(const BodyMeshRequest& request, const MeshingContext& context) {
  if (jobs::cancelled(context.cancel)) return std::string(i18n::model("annule", "cancelled"));
  auto points = quorlax::shape_vertex_points(request.solid);
  if (!points) return std::string(points.error().model());
  const jobs::CancelFlag cancel = context.cancel;
  auto mesh = quorlax::mesh_solid(request.solid, *points, mesh_options(request),
                                  request.settings.mesh.order == doc::ElementOrder::Quadratic,
                                  [cancel] { return jobs::cancelled(cancel); }, request.face_names);
  // fetch_add returns the count before this body, hence the + 1: the third of 4 bodies reports
  // 0.75. Counted before the mesh is tested, so a body the mesher failed on moves the bar too.
  const std::size_t done = context.finished->fetch_add(1) + 1;
  if (context.progress) {
    jobs::report_job_progress(*context.progress, {}, static_cast<float>(done) / static_cast<float>(context.total));
    jobs::request_repaint();
  }
  if (!mesh) return std::string(mesh.error().model());
  if (request.placement) place_mesh(*mesh, *request.placement);
  return SharedFemMesh(std::make_shared<const quorlax::FemMesh>(std::move(*mesh)));
}

// The observer lives exactly as long as `work` runs, and its destructor stops the observation even
// when `work` throws. `work` is called once, in place, which lets callers move their arguments
// inside the lambda.
void with_pool_worker_names(const std::function<void()>& work) {
  // Entered by every thread that joins the calling thread's arena, before the first task it takes there.
  struct Names final : tbb::task_scheduler_observer {
    Names() { observe(true); }
    ~Names() override { observe(false); }
    void on_scheduler_entry(bool worker) override {
      // One flag per thread, kept across calls: a worker that comes back for a later job is
      // already named and skips the system call. The calling thread is no worker and keeps its own
      // name.
      thread_local bool named = false;
      if (!worker || std::exchange(named, true)) return;
      (void)pthread_setname_np(pthread_self(), std::string(kPoolWorkerName).c_str());
    }
  } names;
  work();
}

// Meshes the bodies in parallel and answers with one outcome per request, in request order. After
// a cancel the message is still sent, with the cancelled text for the bodies that had not started.
// No request gives an empty message.
void run_meshing_job(std::vector<BodyMeshRequest> requests, jobs::CancelFlag cancel, jobs::JobProgressHandle progress,
                     jobs::Sender<MeshingMessage> out) {
  kernel::bridge::init_kernel_thread();
  // The total is held to at least 1, as it divides the progress.
  MeshingContext context{std::move(cancel), std::make_shared<std::atomic<std::size_t>>(0),
                         std::max<std::size_t>(requests.size(), 1), std::move(progress)};
  // Sized beforehand so that each task writes its own slot: no lock is needed and the vector never
  // reallocates under the tasks.
  MeshingMessage outcomes(requests.size());
  with_pool_worker_names([&] {
    tbb::parallel_for(std::size_t{0}, requests.size(), [&](std::size_t i) {
      // Again inside the task, since it may run on a TBB worker and not on the thread set up
      // above.
      kernel::bridge::init_kernel_thread();
      outcomes[i] = mesh_study_body(requests[i], context);
    });
  });
  send(out, std::move(outcomes));
}

// Lays the five stages end to end over [0, 1]: each offset is the sum of the scales before it, so
// the bar does not jump back between stages. Stage 2 at one half gives 0.20 + 0.30 * 0.5 = 0.35; a
// stage above 4 counts as 4.
float solve_progress_fraction(std::uint8_t stage, float fraction) {
  static constexpr float kOffset[] = {0.0f, 0.05f, 0.20f, 0.50f, 0.85f};
  static constexpr float kScale[] = {0.05f, 0.15f, 0.30f, 0.35f, 0.15f};
  const std::size_t s = std::min<std::size_t>(stage, 4);
  return kOffset[s] + kScale[s] * std::clamp(fraction, 0.0f, 1.0f);
}

namespace {

// Runs from snapshot to message: preparation, solve, then the figures shown with the result.
// Either of the first two can end the job with an error text and no outcome.
void solve_job_body(StudySnapshot snapshot, jobs::JobProgressHandle progress, jobs::CancelFlag cancel,
                    jobs::Sender<SolveMessage> out) {
  auto prepared = prepare_study_problem(snapshot);
  if (!prepared) return send(out, SolveMessage{nullptr, std::move(prepared.error())});
  const std::vector<quorlax::SolveBody> bodies = solve_bodies(snapshot);
  const std::vector<quorlax::LoadCase> cases = load_cases(prepared->problem);
  quorlax::StaticSolveOptions options;
  options.tolerance = 1e-8;
  options.max_iterations = 5000;
  BannerProgress banner(progress);
  auto solution = quorlax::solve_static(
      bodies, prepared->problem.prescribed, prepared->problem.constraints, prepared->problem.contacts, cases, options,
      [&](std::uint8_t stage, float fraction) {
        // The solver's fraction is within its stage; the banner gets the share of the whole solve.
        // The returned false asks the solver to stop, so a cancel takes effect at its next report.
        banner(solve_progress_fraction(stage, fraction));
        return !jobs::cancelled(cancel);
      });
  if (!solution) return send(out, SolveMessage{nullptr, quorlax::solver_error_text(solution.error())});
  auto outcome = std::make_shared<SolveOutcome>();
  outcome->solution = std::move(*solution);
  for (const doc::SimMaterial& m : snapshot.materials) outcome->yield_strengths.push_back(m.fy);
  outcome->warnings = std::move(prepared->warnings);
  // Done while the outcome is still writable: it is sent as a pointer to const, which readers can
  // share without a lock.
  fill_result_ranges(*outcome);
  send(out, SolveMessage{std::shared_ptr<const SolveOutcome>(std::move(outcome)), {}});
}

}  // namespace

// The snapshot is moved into the body, which owns it until the answer is sent.
void run_solve_job(StudySnapshot snapshot, jobs::JobProgressHandle progress, jobs::CancelFlag cancel,
                   jobs::Sender<SolveMessage> out) {
  kernel::bridge::init_kernel_thread();
  with_pool_worker_names([&] { solve_job_body(std::move(snapshot), std::move(progress), std::move(cancel), std::move(out)); });
}

namespace {

// The radius comes from the caller because it is the one really used, which may be the default
// derived from the mesh. Sizes are divided by 2^20: 1,610,612,736 bytes read as 1536 MiB.
std::string filter_too_large_text(const quorlax::TopologyError::FilterTooLarge& e, double radius) {
  const double need = static_cast<double>(e.need_bytes) / (1024.0 * 1024.0),
               have = static_cast<double>(e.available_bytes) / (1024.0 * 1024.0);
  const std::string r = i18n::format_number_in(radius, 2, i18n::model_english());
  return i18n::model_english()
             ? fmt::format("filter radius too large ({} mm): about {} weights asked, {:.0f} MiB of memory for {:.0f} "
                           "MiB available",
                           r, e.entries, need, have)
             : fmt::format("rayon de filtre trop grand ({} mm) : environ {} poids demandes, {:.0f} Mio de memoire pour "
                           "{:.0f} Mio disponibles",
                           r, e.entries, need, have);
}

}  // namespace

// A radius or depth that is not positive means "from the mesh": with a mean element size of 3, the
// filter radius becomes 6 and the kept depth 3. The other settings are clamped: a volume fraction
// of 0 becomes 0.01, a threshold of 1.2 becomes 0.99, and 0 iterations become 1.
TopologyRun topology_run(const doc::Topology& topology, double mean_element_size) {
  TopologyRun run;
  run.volume_fraction = std::clamp(topology.volume_fraction, 0.01, 1.0);
  run.filter_radius = topology.filter_radius > 0 ? topology.filter_radius : 2 * mean_element_size;
  run.max_iterations = std::max<std::uint64_t>(topology.max_iterations, 1);
  run.threshold = std::clamp(topology.threshold, 0.01, 0.99);
  run.kept_depth = topology.kept_depth > 0 ? topology.kept_depth : mean_element_size;
  // A NaN setting is no setting: the clamps above let it through.
  if (std::isnan(run.volume_fraction)) run.volume_fraction = 0.3;
  if (std::isnan(run.threshold)) run.threshold = 0.5;
  if (std::isnan(run.filter_radius)) run.filter_radius = 2 * mean_element_size;
  if (std::isnan(run.kept_depth)) run.kept_depth = mean_element_size;
  return run;
}

std::optional<std::string> topology_contact_refusal(const StudySnapshot& study) {
  for (const ResolvedContact& c : study.contacts)
    if (c.kind == doc::ContactType::Unilateral)
      return std::string(i18n::model("un contact unilateral ne peut pas etre optimise (collé ou glissant seulement)",
                                     "a unilateral contact cannot be optimized (bonded or sliding only)"));
  return std::nullopt;
}

namespace {

// Marks which elements may lose material, runs the optimiser with a preview at each iteration, and
// sends the final shape with its densities and history. Nodes and elements are numbered through
// all bodies in mesh order, and the seeds, the mask and the design flags must follow that same
// numbering.
void topology_job_body(TopologySnapshot snapshot, PreviewSlot preview, jobs::CancelFlag cancel,
                       jobs::Sender<TopologyMessage> out) {
  // Refused before any preparation. The problem built below receives the prescribed values and
  // constraints but not the contact list the static solve gets, so a unilateral contact would have
  // no place in it.
  if (auto refused = topology_contact_refusal(snapshot.study))
    return send(out, TopologyMessage{std::nullopt, std::move(*refused)});
  auto prepared = prepare_study_problem(snapshot.study);
  if (!prepared) return send(out, TopologyMessage{std::nullopt, std::move(prepared.error())});
  const std::vector<const quorlax::FemMesh*> meshes = mesh_pointers(snapshot.study.meshes);
  const double w = quorlax::mean_element_size(meshes);
  const TopologyRun run = topology_run(snapshot.topology, w);

  std::vector<std::uint32_t> node_offsets;
  std::uint32_t nodes = 0;
  for (const quorlax::FemMesh* m : meshes) {
    // The count of nodes in the bodies before this one: bodies of 100 and 50 nodes get offsets 0
    // and 100.
    node_offsets.push_back(nodes);
    nodes += static_cast<std::uint32_t>(m->nodes.size());
  }
  // Nodes around which material is kept. The same node may appear several times, for instance on a
  // supported face that is also a kept face.
  std::vector<std::uint32_t> seeds;
  if (snapshot.topology.keep_conditions) {
    for (const auto& support : prepared->problem.support_nodes) seeds.insert(seeds.end(), support.begin(), support.end());
    for (const auto& forces : prepared->problem.load_cases)
      for (std::size_t n = 0; n < forces.size(); ++n)
        if (forces[n][0] != 0.0 || forces[n][1] != 0.0 || forces[n][2] != 0.0) seeds.push_back(static_cast<std::uint32_t>(n));
  }
  // Faces the user keeps count even when `keep_conditions` is off; one naming a body past the
  // meshes is passed over.
  for (const ResolvedFace& f : snapshot.kept_faces) {
    if (f.body >= meshes.size()) continue;
    const std::vector<std::uint32_t> nodes_of_face =
        offset_body_indices(meshes[f.body]->face_nodes(f.face), node_offsets, f.body);
    seeds.insert(seeds.end(), nodes_of_face.begin(), nodes_of_face.end());
  }
  const std::vector<bool> kept = quorlax::kept_element_mask(meshes, seeds, run.kept_depth);

  quorlax::TopologyProblem problem;
  problem.settings.tolerance = 1e-6;
  problem.settings.max_iterations = 5000;
  // Runs on across bodies, unlike `e`, because the mask covers all of them in one list.
  std::size_t element = 0;
  for (std::size_t b = 0; b < meshes.size(); ++b) {
    // No element of a fixed body is open to the optimiser, whatever the mask says. An element past
    // the end of the mask counts as not kept.
    const bool fixed = std::ranges::find(snapshot.fixed, b) != snapshot.fixed.end();
    for (std::size_t e = 0; e < meshes[b]->element_count(); ++e, ++element)
      problem.design.push_back(!fixed && !(element < kept.size() && kept[element]) ? 1 : 0);
  }
  problem.bodies = solve_bodies(snapshot.study);
  problem.prescribed = prepared->problem.prescribed;
  problem.constraints = prepared->problem.constraints;
  problem.cases = load_cases(prepared->problem);

  quorlax::TopologyOptions options;
  options.volume_fraction = run.volume_fraction;
  options.filter_radius = run.filter_radius;
  options.max_iterations = run.max_iterations;
  auto result = quorlax::optimize_topology(
      problem, options, [&](const quorlax::IterationRecord& record, std::span<const double> densities) {
        // The preview takes the raw surface with 0 smoothing rounds, against 10 for the final
        // shape. It is a new object each time, so a reader still holding the previous one is not
        // disturbed.
        auto shape = std::make_shared<const quorlax::IsoSurface>(
            quorlax::extract_density_isosurface(meshes, densities, run.threshold, 0));
        if (preview)
          jobs::store_in(*preview, std::optional<TopologyPreview>(TopologyPreview{
                                       std::move(shape), record.iteration + 1, record.compliance, record.volume_fraction}));
        jobs::request_repaint();
        return !jobs::cancelled(cancel);
      },
      [&] { return jobs::cancelled(cancel); });
  if (!result) {
    const quorlax::TopologyError& e = result.error();
    std::string text;
    // The last branch takes what remains to be an internal error: std::get would throw on another
    // alternative, so a new kind of error needs its own branch here.
    if (e.is<quorlax::TopologyError::NothingToOptimize>())
      text = i18n::model("rien a optimiser : toute la matiere est gardee (appuis, charges, faces, corps fixes)",
                         "nothing to optimize: all the material is kept (supports, loads, faces, fixed bodies)");
    else if (const auto* solver = std::get_if<quorlax::TopologyError::Solver>(&e.value))
      text = quorlax::solver_error_text(solver->error);
    else if (const auto* filter = std::get_if<quorlax::TopologyError::FilterTooLarge>(&e.value))
      text = filter_too_large_text(*filter, run.filter_radius);
    else
      text = std::get<quorlax::TopologyError::Internal>(e.value).what;
    return send(out, TopologyMessage{std::nullopt, std::move(text)});
  }
  TopologyOutcome outcome;
  for (const quorlax::IterationRecord& r : result->history) outcome.history.emplace_back(r.compliance, r.volume_fraction);
  outcome.shape = std::make_shared<const quorlax::IsoSurface>(
      quorlax::extract_density_isosurface(meshes, result->densities, run.threshold, 10));
  // Moved only after the surface above has been extracted from them. They are kept so that
  // `topology_shape_at` can cut the shape at another threshold without optimising again.
  outcome.densities = std::make_shared<const std::vector<double>>(std::move(result->densities));
  outcome.converged = result->converged;
  send(out, TopologyMessage{std::move(outcome), {}});
}

}  // namespace

void run_topology_job(TopologySnapshot snapshot, PreviewSlot preview, jobs::CancelFlag cancel,
                      jobs::Sender<TopologyMessage> out) {
  // The optimisation works on the study's meshes alone: no kernel set-up.
  with_pool_worker_names(
      [&] { topology_job_body(std::move(snapshot), std::move(preview), std::move(cancel), std::move(out)); });
}

// `shape` must not be null. An empty message stands for every way of getting no cage, a cancel
// included, and carries no reason.
void run_smoothing_job(std::shared_ptr<const quorlax::IsoSurface> shape, double patch_size, jobs::CancelFlag cancel,
                       jobs::Sender<SmoothingMessage> out) {
  kernel::bridge::init_kernel_thread();
  auto smoothed = quorlax::smooth_optimized_shape(*shape, patch_size, [cancel] { return jobs::cancelled(cancel); });
  // The order matters: the result is opened only once it is known to hold a value, and the cage
  // only once there is one.
  if (!smoothed || !*smoothed || (*smoothed)->cage.faces.empty()) return send(out, SmoothingMessage());
  send(out, SmoothingMessage(std::move((*smoothed)->cage)));
}

// Splits the combined display mesh by face id. With ranges [0, 6) and [6, 10), a triangle of face
// 7 goes to body 1 as face 1. Each body goes over all the triangles, so the time grows with bodies
// times triangles.
std::vector<ContactBodyMesh> body_contact_meshes(const tessellate::DisplayMesh& mesh,
                                                 std::span<const std::pair<std::uint64_t, std::uint64_t>> ranges,
                                                 std::span<const double> values) {
  const std::size_t n = std::min(ranges.size(), values.size());
  // The shorter of the two lists decides, so a triangle without a face id, or an id without three
  // indices, is left out.
  const std::size_t triangles = std::min(mesh.triangles.size() / 3, mesh.triangle_faces.size());
  std::vector<ContactBodyMesh> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const auto [start, end] = ranges[i];
    ContactBodyMesh body{std::to_string(i), {}, values[i]};
    // All positions are copied so that the triangles' vertex indices stay valid without
    // renumbering.
    body.mesh.positions = mesh.positions;
    for (std::size_t t = 0; t < triangles; ++t) {
      const std::uint64_t f = mesh.triangle_faces[t];
      if (f < start || f >= end) continue;
      body.mesh.triangles.insert(body.mesh.triangles.end(), mesh.triangles.begin() + 3 * t,
                                 mesh.triangles.begin() + 3 * t + 3);
      body.mesh.triangle_faces.push_back(static_cast<std::uint32_t>(f - start));
    }
    out.push_back(std::move(body));
  }
  return out;
}

void run_contact_search_job(tessellate::SharedDisplayMesh mesh, std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges,
                            std::vector<double> tolerances, jobs::CancelFlag cancel, jobs::Sender<ContactMessage> out) {
  // The display mesh only: no kernel call.
  if (jobs::cancelled(cancel)) return;
  const std::vector<ContactBodyMesh> parts = mesh ? body_contact_meshes(*mesh, ranges, tolerances) : std::vector<ContactBodyMesh>{};
  std::vector<quorlax::ContactBody> bodies;
  // The search gets pointers to the meshes in `parts`, hence the loop by reference and `parts`
  // living until the search returns.
  for (const ContactBodyMesh& part : parts) bodies.push_back({part.name, &part.mesh, part.value});
  ContactMessage candidates;
  const auto pairs = quorlax::find_contact_pairs(bodies, 0.05, [&] { return jobs::cancelled(cancel); });
  // A stopped search answers nothing: the study stays as it was.
  if (jobs::cancelled(cancel)) return;
  // A search that fails without a cancel sends an empty list, the same answer as no contact found.
  // A null display mesh leads to a search over no bodies.
  if (pairs)
    for (const quorlax::ContactPair& p : *pairs) candidates.push_back({p.body_a, p.face_a, p.body_b, p.face_b});
  send(out, std::move(candidates));
}

double topology_length_scale(const std::vector<SharedFemMesh>& meshes) {
  return quorlax::mean_element_size(mesh_pointers(meshes));
}

// Uses the same limits, NaN fallback and smoothing rounds as the end of the optimisation job, so
// the job's own threshold and densities give the job's shape again. It works on the calling thread
// and cannot be cancelled.
quorlax::IsoSurface topology_shape_at(const std::vector<SharedFemMesh>& meshes, const std::vector<double>& densities,
                                      double threshold) {
  const double t = std::isnan(threshold) ? 0.5 : std::clamp(threshold, 0.01, 0.99);
  return quorlax::extract_density_isosurface(mesh_pointers(meshes), densities, t, 10);
}

}  // namespace vx::app
