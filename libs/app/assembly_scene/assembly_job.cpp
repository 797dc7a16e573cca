/*
 * Evaluates and meshes the parts of the active assembly on a background thread with its own
 * workers, then folds the results into AssemblyState on the caller's side. start_assembly_jobs
 * hands over a copy of the document with the caches; run_assembly_job sends each new mesh as it is
 * made, and the caches come back in one last Finished message. Polling and waiting both pass
 * messages to apply_job_message, which stores them and, at the end, solves the mates. One job runs
 * at a time: a request made meanwhile sets job_restart, and Finished then starts the next job.
 */
#include "app/assembly_scene/assembly_job.hpp"

#include <algorithm>
#include <atomic>
#include <numeric>
#include <optional>

#include <fmt/format.h>
#include "app/assembly_scene/mass.hpp"
#include "app/assembly_scene/placement.hpp"
#include "app/assembly_scene/scene_update.hpp"
#include "app/base/status.hpp"
#include "app/rebuild/body_workers.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/document/resolve.hpp"
#include "features/evaluation_stop.hpp"
#include "jobs/guarded.hpp"
#include "jobs/parallel.hpp"
#include "jobs/thread.hpp"
#include "kernel/bridge/shape.hpp"
#include "pennox/i18n/text.hpp"
#include "record/record.hpp"

namespace vx::app {

namespace {

// Runs `work(i)` for every i below n on queue workers, each taking the last index left. The first
// exception empties the queue, so the others take no more, and is rethrown here once all have ended:
// escaping a worker thread it would end the program.
template <class Work>
void run_workers(std::size_t n, Work&& work) {
  if (n == 0) return;
  std::vector<std::size_t> indices(n);
  std::iota(indices.begin(), indices.end(), std::size_t{0});
  jobs::Guarded<std::vector<std::size_t>> queue(std::move(indices));
  jobs::Guarded<std::vector<bool>> no_results;  // each item writes its own place
  jobs::parallel_queue(queue, no_results, [&](std::size_t i) -> std::optional<bool> {
    kernel::bridge::init_kernel_thread();
    try {
      work(i);
    } catch (...) {
      // The lock is released before the rethrow. Items already taken by other workers still run to
      // their end; only those left in the queue are dropped.
      if (auto lock = queue.lock()) (*lock)->clear();
      throw;
    }
    return std::nullopt;
  });
}

// Walks the components depth first. The depth bound also ends the walk when an assembly contains
// itself, and the search in `out` keeps a part used many times to one entry, which
// run_assembly_job relies on to give each cache to a single worker.
void collect(const doc::Document& document, std::size_t assembly, unsigned depth, std::vector<std::size_t>& out) {
  if (depth >= 9 || assembly >= document.assemblies.size()) return;
  for (const doc::Component& c : document.assemblies[assembly].components) {
    if (const auto* sub = std::get_if<doc::component_source::Assembly>(&c.source)) {
      collect(document, sub->value, depth + 1, out);
    } else {
      const std::size_t p = std::get<doc::component_source::Part>(c.source).value;
      if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
    }
  }
}

struct PartOutcome {
  features::BodyList bodies;
  assembly::SharedConstructions constructions;
  features::SharedBody naming;
  SharedBodyRows rows;
};

// Evaluates the part with its references resolved, or as it stands in the document when resolving
// fails. An index past the parts gives an empty outcome.
PartOutcome evaluate_one(const doc::Document& document, std::size_t p, features::EvaluationCache& cache,
                         const PartEvaluator& evaluator = {}) {
  PartOutcome out;
  if (p >= document.parts.size()) return out;
  auto resolved = doc::resolve_part(document, p);
  const doc::Part& part = resolved ? resolved->part : document.parts[p];
  features::PartEvaluation e = evaluator ? evaluator(cache, part) : features::evaluate_part(cache, part, {});
  // The rows are listed while the evaluation is still whole; the lines below move its bodies and
  // constructions out.
  out.rows = list_part_bodies(part, e);
  out.bodies = std::move(e.bodies);
  out.constructions = std::make_shared<const features::ConstructionMap>(std::move(e.construction));
  out.naming = e.snapshot;
  return out;
}

// The part's display mesh with the refiner made for it (none when the kernel cannot make one); none
// when the shape does not mesh.
std::optional<assembly_message::PartMeshed> mesh_part(std::size_t p, const features::SharedBody& naming) {
  if (!naming) return std::nullopt;
  const double deflection = tessellate::display_deflection(tessellate::shape_bounds(naming->shape));
  auto mesh = tessellate::mesh_shape(naming->shape, deflection);
  if (!mesh) return std::nullopt;
  assembly_message::PartMeshed out{p, naming, std::make_shared<const tessellate::DisplayMesh>(std::move(*mesh)), {}};
  // Only a FreshSeed becomes the refiner. Without one the mesh is still returned, with the refiner
  // left empty.
  if (auto prepared = tessellate::prepare_display_mesh(naming->shape))
    if (auto* fresh = std::get_if<tessellate::FreshSeed>(&*prepared)) out.refiner = std::move(*fresh);
  return out;
}

// What the job works on, apart from the UI's state: the document is a copy, so it can be edited
// during the run. The progress and stop handles are the exception, being shared with
// AssemblyState.
struct JobInput {
  doc::Document document;
  std::size_t assembly = 0;
  std::vector<features::EvaluationCache> caches;
  std::vector<PartMass> mass;
  assembly::PartTopologies topologies;
  std::vector<features::BodyList> bodies;
  assembly::PartDatums datums;
  std::vector<SharedBodyRows> body_rows;
  std::vector<features::SharedBody> meshed_from;
  jobs::JobProgressHandle progress;
  PartEvaluator evaluator;
  jobs::CancelFlag stop;
};

AssemblyCaches run_assembly_job(JobInput in, const jobs::Sender<AssemblyJobMessage>& sender) {
  const std::vector<std::size_t> used = collect_used_parts(in.document, in.assembly);
  const std::size_t parts = in.document.parts.size();
  AssemblyCaches out;
  out.evaluation_caches = std::move(in.caches);
  out.part_topologies = std::move(in.topologies);
  out.part_bodies = std::move(in.bodies);
  out.part_datums = std::move(in.datums);
  out.part_body_rows = std::move(in.body_rows);
  out.part_mass = std::move(in.mass);
  // The vectors only grow, and they do so before the workers start: these index evaluation_caches
  // and meshed_from at the same time, and a resize under them would move the elements.
  out.evaluation_caches.resize(std::max(out.evaluation_caches.size(), parts));
  out.part_topologies.resize(std::max(out.part_topologies.size(), parts));
  out.part_bodies.resize(std::max(out.part_bodies.size(), parts));
  out.part_datums.resize(std::max(out.part_datums.size(), parts));
  out.part_body_rows.resize(std::max(out.part_body_rows.size(), parts));
  out.part_mass.resize(std::max(out.part_mass.size(), parts));
  in.meshed_from.resize(std::max(in.meshed_from.size(), parts));

  const std::size_t n = used.size();
  report_assembly_progress(in.progress.get(), 0, n);
  std::vector<PartOutcome> results(n);
  std::atomic<std::size_t> done{0};
  run_workers(n, [&](std::size_t i) {
    if (jobs::cancelled(in.stop)) return;
    const std::size_t p = used[i];
    const features::EvaluationStopScope stop(in.stop.get());
    results[i] = evaluate_one(in.document, p, out.evaluation_caches[p], in.evaluator);
    const features::SharedBody& naming = results[i].naming;
    // A part whose evaluation gives back the very naming data its mesh was made from is not meshed
    // again, and no message is sent for it.
    if (naming && in.meshed_from[p] != naming) {
      if (auto meshed = mesh_part(p, naming)) (void)sender.send(std::move(*meshed));
    }
    // The atomic increment gives each worker its own count, so three parts report 1, 2 and 3 even
    // when two finish together.
    report_assembly_progress(in.progress.get(), ++done, n);
  });
  // Parts skipped after the stop have empty outcomes in `results`; the loop below would move them
  // over the bodies and topologies kept from earlier.
  if (jobs::cancelled(in.stop)) return out;
  // Workers finishing together can publish their counts out of order: the last word is the full count.
  report_assembly_progress(in.progress.get(), n, n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t p = used[i];
    out.part_bodies[p] = std::move(results[i].bodies);
    out.part_datums[p] = std::move(results[i].constructions);
    out.part_topologies[p] = std::move(results[i].naming);
    out.part_body_rows[p] = std::move(results[i].rows);
  }

  // Mass properties of the parts with a material whose naming data changed.
  std::vector<std::size_t> changed;
  for (std::size_t p : used) {
    const features::SharedBody& naming = out.part_topologies[p];
    if (p >= parts || !in.document.parts[p].material || !naming) continue;
    // The stored mass is paired with the naming data it was measured on, and that pair alone
    // decides: a new evaluation asks for a new measure, an unchanged one reuses the old.
    if (!out.part_mass[p] || out.part_mass[p]->first != naming) changed.push_back(p);
  }
  std::vector<BodyItem> items;
  items.reserve(changed.size());
  for (std::size_t p : changed) items.push_back(BodyItem{p, out.part_topologies[p]});
  for (BodyMassRecord& record : measure_bodies(std::move(items))) {
    // A measure that fails is stored too, with a default outcome, so the next job does not try
    // again until the naming data changes.
    PartMassOutcome outcome;
    if (record.computed) outcome = record.properties;
    out.part_mass[record.key] = std::pair{std::move(record.body), outcome};
  }
  return out;
}

void show_failure(AppState& app) {
  set_status(app.status, i18n::ui("Le calcul de l'assemblage a echoue", "Assembly computation failed"),
             StatusKind::Critical);
}

}  // namespace

// Both lists go through one sink in a fixed order. Assemblies are not hashed, so moving a
// component leaves the value as it was.
std::uint64_t source_fingerprint(const doc::Document& document) {
  record::HashSink sink;
  record::text_form(document.parts, sink, false);
  record::text_form(document.parameters, sink, false);
  return sink.finish();
}

std::vector<std::size_t> collect_used_parts(const doc::Document& document, std::size_t assembly) {
  std::vector<std::size_t> out;
  collect(document, assembly, 0, out);
  return out;
}

// Does nothing without a slot or with a broken one. The divisor is at least 1, so an assembly
// without parts reports 0 rather than dividing zero by zero; 3 parts of 4 give 0.75.
void report_assembly_progress(jobs::JobProgress* slot, std::size_t done, std::size_t total) {
  if (!slot || slot->broken()) return;
  jobs::report_job_progress(
      *slot,
      fmt::format("{} : {} / {}", i18n::ui("Pieces evaluees et maillees", "Parts evaluated and meshed"), done, total),
      static_cast<float>(done) / static_cast<float>(std::max<std::size_t>(total, 1)));
}

// Parts without a body are dropped, so the result can be shorter than the input: match its entries
// by their part index, not by position.
std::vector<assembly_message::PartMeshed> mesh_changed_parts(
    const std::vector<std::pair<std::size_t, features::SharedBody>>& parts) {
  std::vector<BodyItem> items;
  for (const auto& [part, body] : parts)
    if (body) items.push_back({part, body});
  std::vector<TessellatedBody> done = tessellate_bodies(std::move(items));
  // They finish in any order: the parts' order is kept for the refiners that follow.
  std::ranges::sort(done, {}, &TessellatedBody::key);
  std::vector<assembly_message::PartMeshed> out;
  for (TessellatedBody& meshed : done) {
    assembly_message::PartMeshed m{meshed.key, std::move(meshed.body), std::move(meshed.mesh), {}};
    if (meshed.seed)
      if (auto* fresh = std::get_if<tessellate::FreshSeed>(&*meshed.seed)) m.refiner = std::move(*fresh);
    out.push_back(std::move(m));
  }
  return out;
}

void start_assembly_jobs(AppState& app) {
  AssemblyState& s = *app.assembly;
  // With no assembly to show, the last solve is cleared and `solves` still counts up, as it does
  // after a real solve.
  if (app.active_assembly >= app.document->assemblies.size()) {
    s.last_solve.reset();
    ++s.solves;
    app.assembly_viewport.selection = {};
    return;
  }
  // The running job holds the evaluation caches, so a second one would begin with none. The
  // request is remembered and served when Finished arrives.
  if (s.assembly_job) {
    s.job_restart = true;
    return;
  }
  // Recorded here too, so that a start asked for directly is not followed by another from the next
  // check_assembly_job_start.
  s.job_key = std::pair{app.journal->revision, source_fingerprint(*app.document)};
  if (!s.job_progress) s.job_progress = jobs::new_job_progress();
  JobInput in;
  in.document = *app.document;
  in.assembly = app.active_assembly;
  // The evaluation caches and masses are moved and belong to the job until Finished brings them
  // back. Topologies, bodies, datums and rows are copied instead, so the state keeps its own while
  // the job runs.
  in.caches = std::move(s.evaluation_caches);
  in.mass = std::move(s.part_mass);
  s.evaluation_caches.clear();
  s.part_mass.clear();
  in.topologies = s.part_topologies;
  in.bodies = s.part_bodies;
  in.datums = s.part_datums;
  in.body_rows = s.part_body_rows;
  // Position i stands for part i. A part without a mesh gives null, which differs from any naming
  // data and so has it meshed.
  for (const PartMesh& m : s.part_meshes) in.meshed_from.push_back(m ? m->first : nullptr);
  in.progress = s.job_progress;
  in.evaluator = s.part_evaluator;
  // Each job gets its own flag, so one raised for an earlier job cannot stop this one.
  s.job_stop = jobs::new_cancel_flag();
  in.stop = s.job_stop;
  auto channel = jobs::make_channel<AssemblyJobMessage>();
  // It computes in memory only: the program's end may leave it inside a kernel call that hears no stop.
  auto job = [live = jobs::LiveWork{jobs::AtExit::MayBeLeft}, in = std::move(in),
              sender = std::move(channel.sender)]() mutable {
    kernel::bridge::init_kernel_thread();
    try {
      // Copied out first because the next line moves `in`, and the flag is still needed after the
      // run.
      const jobs::CancelFlag stop = in.stop;
      AssemblyCaches caches = run_assembly_job(std::move(in), sender);
      // A stopped job's caches are partial: nothing is sent, as for a failure.
      if (!jobs::cancelled(stop)) (void)sender.send(assembly_message::Finished{std::move(caches)});
    } catch (...) {
      // The receiver sees the channel close without a result and reports the failure.
    }
  };
  auto started = jobs::spawn_service_thread("assembly", std::move(job));
  if (!started) {
    show_failure(app);
    return;
  }
  s.assembly_job.emplace(std::move(channel.receiver));
  // Lets the first mesh of this job reach the scene at the next poll, without waiting out the
  // interval left by the previous job.
  s.last_scene_refresh.reset();
}

void check_assembly_job_start(AppState& app) {
  AssemblyState& s = *app.assembly;
  if (app.active_assembly >= app.document->assemblies.size()) return;
  const std::uint64_t revision = app.journal->revision;
  // The cheap test comes first: the parts are hashed only when the revision moved. If revision 7
  // becomes 8 by moving a component, the fingerprint is the same, the key becomes 8 with that
  // fingerprint, and no job starts.
  if (s.job_key && s.job_key->first == revision) return;
  const std::uint64_t fingerprint = source_fingerprint(*app.document);
  const bool changed = !s.job_key || s.job_key->second != fingerprint;
  // Stored first: while a job runs the start only asks for another one, and the next frames need not
  // hash the parts again for the same revision.
  s.job_key = std::pair{revision, fingerprint};
  if (changed) start_assembly_jobs(app);
}

void store_part_mesh(AssemblyState& s, assembly_message::PartMeshed meshed) {
  const std::size_t p = meshed.part;
  if (s.part_meshes.size() <= p) s.part_meshes.resize(p + 1);
  s.part_meshes[p] = std::pair{meshed.naming, std::move(meshed.mesh)};
  // Erased even when the new mesh brings no refiner, since the old one was made for the previous
  // shape. It also keeps at most one refiner per part.
  std::erase_if(s.part_refiners, [&](const PartRefiner& r) { return r.part == p; });
  if (meshed.refiner) s.part_refiners.push_back(PartRefiner{p, std::move(*meshed.refiner)});
}

namespace {

// `show` updates the scene: at once for a reader that waits on the job, merged off the frame for the
// frame's poll.
template <class Show>
void apply_job_message(AppState& app, AssemblyJobMessage message, Show show) {
  AssemblyState& s = *app.assembly;
  if (auto* meshed = std::get_if<assembly_message::PartMeshed>(&message)) {
    const std::size_t p = meshed->part;
    if (s.part_topologies.size() <= p) s.part_topologies.resize(p + 1);
    // The topology changes together with the mesh, ahead of Finished, so the faces of the two
    // belong to the same shape while the job still runs.
    s.part_topologies[p] = meshed->naming;
    store_part_mesh(s, std::move(*meshed));
    s.scene_dirty = true;
    return;
  }
  auto& finished = std::get<assembly_message::Finished>(message);
  // Must come before the restart below: start_assembly_jobs would otherwise see a job running and
  // only set job_restart again.
  s.assembly_job.reset();
  s.scene_dirty = false;
  s.evaluation_caches = std::move(finished.caches.evaluation_caches);
  s.part_topologies = std::move(finished.caches.part_topologies);
  s.part_bodies = std::move(finished.caches.part_bodies);
  s.part_datums = std::move(finished.caches.part_datums);
  s.part_body_rows = std::move(finished.caches.part_body_rows);
  s.part_mass = std::move(finished.caches.part_mass);
  // The caches are already back in place, so the next job reuses them. Placing, solving and
  // showing are left to that job's own Finished.
  if (s.job_restart) {
    s.job_restart = false;
    start_assembly_jobs(app);
    return;
  }
  // The boxes are in: a component just inserted goes beside the others before the mates are solved.
  place_pending_components(app);
  if (app.active_assembly < app.document->assemblies.size()) {
    doc::Assembly copy = app.document->assemblies[app.active_assembly];
    assembly::MateSolveReport report = solve_assembly_copy(app, copy);
    app.document->assemblies[app.active_assembly] = std::move(copy);
    s.last_solve = std::move(report);
    ++s.solves;
  }
  show(false);
}

}  // namespace

void apply_assembly_job_result(AppState& app, AssemblyJobMessage message) {
  apply_job_message(app, std::move(message), [&](bool transforms_only) { update_assembly_scene(app, transforms_only); });
}

void poll_assembly_jobs(AppState& app) {
  AssemblyState& s = *app.assembly;
  (void)poll_assembly_scene(app);
  const auto request = [&](bool transforms_only) { request_assembly_scene(app, transforms_only); };
  // Takes everything that has arrived, then leaves at the first empty receive. The job is read
  // again on each turn because applying Finished can end it or put a new one in its place.
  while (s.assembly_job) {
    auto message = s.assembly_job->try_recv();
    if (message) {
      apply_job_message(app, std::move(*message), request);
      continue;
    }
    // Finished resets the job, so a closed channel is met here only when the thread ended without
    // a result, by an exception or a stop.
    if (message.error() == jobs::RecvError::Disconnected) {
      s.assembly_job.reset();
      show_failure(app);
    }
    break;
  }
  if (!s.assembly_job || !s.scene_dirty) return;
  const auto now = std::chrono::steady_clock::now();
  // The dirty mark stays set when it is too early: after a refresh at 0 ms, a mesh arriving at 100
  // ms is shown by the first poll past 250 ms, along with others received by then.
  if (s.last_scene_refresh && now - *s.last_scene_refresh <= std::chrono::milliseconds(250)) return;
  s.scene_dirty = false;
  s.last_scene_refresh = now;
  request_assembly_scene(app, true);
}

// Applies messages with the immediate scene update. If a restart was pending, the loop goes on
// with the new job, so it returns only once none is left. A job that ends without a result stops
// the wait with no message on the status line.
void wait_assembly_jobs(AppState& app) {
  AssemblyState& s = *app.assembly;
  while (s.assembly_job) {
    auto message = s.assembly_job->recv();
    if (!message) {
      s.assembly_job.reset();
      break;
    }
    apply_assembly_job_result(app, std::move(*message));
  }
  finish_assembly_scene(app);
}

}  // namespace vx::app
