/*
 * Starts, polls and cancels the background work of a study: meshing, solving, shape optimisation,
 * smoothing and contact search. A start checks its conditions, moves the inputs into a new thread
 * and keeps the receiving end of a channel, with what is needed to read the answer later, in a job
 * slot of SimulationState. The poll takes an answer from its slot, empties the slot and turns the
 * answer into new state and a status line. A solve or optimisation without current meshes waits in
 * action_after_meshing, and an action asked for during a rebuild waits in pending_action; both
 * later go through start_simulation_action and so repeat their checks.
 */
#include "app/simulation/simulation_actions.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <fmt/format.h>

#include "app/assembly_scene/assembly_state.hpp"
#include "app/edit/edits.hpp"
#include "app/rebuild/rebuild.hpp"
#include "app/simulation/result_display.hpp"
#include "app/simulation/result_number.hpp"
#include "app/simulation/simulation_export.hpp"
#include "app/simulation/study_edits.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/edits/study_helpers.hpp"
#include "features/bodies.hpp"
#include "features/topology.hpp"
#include "jobs/catalogue.hpp"
#include "kernel/adapter/messages.hpp"
#include "kernel/traits/build_error.hpp"
#include "jobs/thread.hpp"
#include "pennox/i18n/number.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {

namespace {

using namespace std::chrono_literals;

// The language is chosen at the call and the text copied, so a message that stores it keeps that
// language.
std::string pair_text(std::string_view fr, std::string_view en) { return std::string(i18n::ui(fr, en)); }

void wait_for_rebuild_text(AppState& app) {
  set_status(app.status, i18n::ui("En attente de la reconstruction de la piece...", "Waiting for the part rebuild..."),
             StatusKind::Neutral);
}

// A start while another job runs or an action waits is refused aloud: a tool that asked for it must
// not read the other job's outcome as its own.
bool refuse_when_busy(AppState& app) {
  // A waiting action counts as busy too, so whoever restarts one must take it out of the state
  // first.
  if (!simulation_busy(*app.simulation)) return false;
  set_status_owned(app.status, simulation_running_text(), StatusKind::Warn);
  return true;
}

// Runs the body on a named thread. A thread that cannot start is reported as a critical status and
// gives false; the callers then return before filling their job slot, so the poll never waits for
// a thread that does not exist.
template <class F>
bool spawn(AppState& app, std::string_view thread, F body) {
  if (auto started = jobs::spawn_thread(thread, std::move(body)); !started) {
    set_status_owned(app.status, std::string(started.error().text.ui()), StatusKind::Critical);
    return false;
  }
  return true;
}

// Length of the bounding box's space diagonal: a box of 30 x 40 x 120 gives 130. A missing or void
// box gives 0, which the callers catch with a fallback: a lower bound for the mesh size, a fixed
// contact tolerance.
double box_diagonal(const kernel::bridge::ShapeHandle& shape) {
  const std::optional<kernel::bridge::KernelBox> box = kernel::bridge::kernel_bounding_box(shape);
  if (!box || box->is_void) return 0.0;
  return std::hypot(box->max.x - box->min.x, box->max.y - box->min.y, box->max.z - box->min.z);
}

// The body's own solid: the evaluated body of a part study, the part's body of an assembly component.
const kernel::bridge::ShapeHandle* study_body_solid(const AppState& app, const ScopeBody& body) {
  // No ordinal means a part study. The pointer is borrowed, from body.shared here and from
  // assembly.part_bodies below, so it must be used before either of them changes.
  if (!body.ordinal) return body.shared && body.shared->shape ? &body.shared->shape : nullptr;
  const AssemblyState& assembly = *app.assembly;
  for (const SceneInstance& instance : assembly.instances) {
    // The first instance with this path and a part number inside the list decides: a body that is
    // absent or has no shape there gives null without looking at later instances.
    if (instance.path != body.path || instance.part >= assembly.part_bodies.size()) continue;
    const features::BodyList& bodies = assembly.part_bodies[instance.part];
    if (*body.ordinal >= bodies.size() || !bodies[*body.ordinal].data || !bodies[*body.ordinal].data->shape) return nullptr;
    return &bodies[*body.ordinal].data->shape;
  }
  return nullptr;
}

// Copies the list of handles, so that the job still names the meshes it was solved on after the
// snapshot has moved into the thread.
std::vector<SharedFemMesh> snapshot_meshes(const StudySnapshot& snapshot) { return snapshot.meshes; }

// The order of the checks matters: busy, rebuild, study, meshes. The thread starts when all four
// pass, and poll_solve takes its answer.
void start_solve(AppState& app) {
  SimulationState& state = *app.simulation;
  if (refuse_when_busy(app)) return;
  // The bodies are about to change, so nothing is read from them yet. poll_simulation_jobs starts
  // the solve again from the top once the rebuild has ended.
  if (simulation_rebuild_running(app)) {
    state.pending_action = PendingAction{SimAction::Solve, 0};
    return wait_for_rebuild_text(app);
  }
  // What the study lacks is refused before any meshing is spent on it.
  auto snapshot = build_study_snapshot(app);
  if (!snapshot) return set_status_owned(app.status, std::move(snapshot.error().text), snapshot.error().kind);
  // The snapshot just built is dropped here. When the meshes are ready this function runs again
  // and builds a new one that holds them.
  if (!study_meshes_current(app)) {
    state.action_after_meshing = PendingAction{SimAction::Solve, 0};
    return start_meshing(app);
  }
  auto channel = jobs::make_channel<SolveMessage>();
  // The study and its text are recorded now because the study can be edited during the solve;
  // poll_solve stores them beside the results. The job also copies the mesh list before the
  // snapshot is moved away below.
  SolveJob job{std::move(channel.receiver), study_text(checked_study(app)), snapshot_meshes(*snapshot),
               jobs::new_cancel_flag(), jobs::new_job_progress(), study_owner(app), checked_study(app)};
  if (!spawn(app, jobs::kSolveThread,
             [snapshot = std::move(*snapshot), progress = job.progress, cancel = job.cancel,
              out = std::move(channel.sender)]() mutable {
               run_solve_job(std::move(snapshot), std::move(progress), std::move(cancel), std::move(out));
             }))
    return;
  // Filled after the thread has started, since a failed start must leave the slot as it was.
  state.solve_job.reset();
  state.solve_job.emplace(std::move(job));
  set_status(app.status, i18n::ui("Calcul en cours...", "Solving..."), StatusKind::Neutral);
}

// Follows the same path as start_solve, then translates the study's kept faces and fixed bodies
// into the index form the optimisation takes.
void start_optimisation(AppState& app) {
  SimulationState& state = *app.simulation;
  if (refuse_when_busy(app)) return;
  if (simulation_rebuild_running(app)) {
    state.pending_action = PendingAction{SimAction::Optimize, 0};
    return wait_for_rebuild_text(app);
  }
  auto snapshot = build_study_snapshot(app);
  if (!snapshot) return set_status_owned(app.status, std::move(snapshot.error().text), snapshot.error().kind);
  // Asked before the mesh check, so that contacts the optimisation refuses cost no meshing.
  if (auto refused = topology_contact_refusal(*snapshot))
    return set_status_owned(app.status,
                            fmt::format("{} : {}", i18n::ui("Optimisation impossible", "Optimization failed"), *refused),
                            StatusKind::Critical);
  if (!study_meshes_current(app)) {
    state.action_after_meshing = PendingAction{SimAction::Optimize, 0};
    return start_meshing(app);
  }
  const doc::Simulation study = checked_study(app);
  const StudyScope scope = current_study_scope(app);
  // The snapshot is moved out here, so its last use must come before this line; from now on its
  // data is reached through topology.study.
  TopologySnapshot topology{std::move(*snapshot), study.topology, {}, {}};
  // A kept face becomes a body index and a face number counted from that body's first face. The
  // ranges are half open: with bodies at [0, 6) and [6, 14), global face 9 is face 3 of body 1. A
  // face that no longer resolves, or lies in no body's range, is left out.
  for (const doc::SimFace& face : study.topology.kept_faces) {
    const std::optional<std::uint64_t> global = global_face_index(app, face);
    if (!global) continue;
    for (std::size_t i = 0; i < scope->size(); ++i)
      if (*global >= (*scope)[i].face_start && *global < (*scope)[i].face_end) {
        topology.kept_faces.push_back({i, static_cast<std::uint32_t>(*global - (*scope)[i].face_start)});
        break;
      }
  }
  // Fixed bodies are passed as positions in state.meshes, which start_meshing fills in scope order
  // with one entry per body. A fixed body without an entry is left out.
  for (const doc::StudyBody& fixed : study.topology.fixed)
    for (std::size_t i = 0; i < state.meshes.size(); ++i)
      if (state.meshes[i].identity.path == fixed.path && state.meshes[i].identity.body == fixed.body) {
        topology.fixed.push_back(i);
        break;
      }
  auto channel = jobs::make_channel<TopologyMessage>();
  // The mesh list is copied from topology.study before topology moves into the thread. The guarded
  // preview slot is shared with the thread, and poll_optimisation empties it while the job runs.
  // An iteration limit of 0 is recorded as 1.
  OptimisationJob job{std::move(channel.receiver),
                      {},
                      study_fingerprint(study),
                      topology.study.meshes,
                      jobs::new_cancel_flag(),
                      std::make_shared<jobs::Guarded<std::optional<TopologyPreview>>>(),
                      std::nullopt,
                      std::max<std::uint64_t>(study.topology.max_iterations, 1)};
  if (!spawn(app, jobs::kTopologyThread,
             [topology = std::move(topology), preview = job.preview, cancel = job.cancel,
              out = std::move(channel.sender)]() mutable {
               run_topology_job(std::move(topology), std::move(preview), std::move(cancel), std::move(out));
             }))
    return;
  state.optimisation_job.reset();
  state.optimisation_job.emplace(std::move(job));
  // Turned on at once, so that the previews are shown while the optimisation runs.
  state.show_optimised_shape = true;
  set_status(app.status, i18n::ui("Optimisation en cours...", "Optimizing..."), StatusKind::Neutral);
}

// Turns the optimised shape into a form on a thread; poll_smoothing then adds it to the active
// part as a new feature.
void start_smoothing(AppState& app) {
  SimulationState& state = *app.simulation;
  if (refuse_when_busy(app)) return;
  // The form goes into the active part, so in an assembly the request ends here without a status.
  if (app.edit_mode == EditMode::Assembly) return;
  if (!topology_results_current(app) || !state.topology) {
    set_status(app.status, i18n::ui("Optimisez d'abord l'etude actuelle", "Optimize the current study first"),
               StatusKind::Warn);
    return;
  }
  // Must come before the call below, which gives no shape while the shape is not asked for.
  state.show_optimised_shape = true;
  std::shared_ptr<const quorlax::IsoSurface> shape = optimized_shape_mesh(app);
  if (!shape) return;
  const double patch = active_study(app).topology.patch_size;
  // A patch size of 0 or less stands for an automatic one, four times the length scale of the
  // optimised meshes: a scale of 2.5 gives patches of 10.
  const double size = patch > 0 ? patch : 4 * topology_length_scale(state.topology->meshes);
  auto channel = jobs::make_channel<SmoothingMessage>();
  SmoothingJob job{std::move(channel.receiver), jobs::new_cancel_flag()};
  // The thread holds its own handle to the surface, so it stays alive if a moved threshold
  // replaces the shown shape in the meantime.
  if (!spawn(app, jobs::kSmoothThread,
             [shape = std::move(shape), size, cancel = job.cancel, out = std::move(channel.sender)]() mutable {
               run_smoothing_job(std::move(shape), size, std::move(cancel), std::move(out));
             }))
    return;
  state.smoothing_job.reset();
  state.smoothing_job.emplace(std::move(job));
  set_status(app.status, i18n::ui("Lissage de la forme optimisee...", "Smoothing the optimized shape..."),
             StatusKind::Neutral);
}

// Drops the waiting actions first, so that a cancelled meshing has nothing left to start. The
// flags merely ask the threads to stop: the slots stay filled until each job answers, and its poll
// function then sees the flag, discards the answer and frees the slot.
void cancel_jobs(SimulationState& state) {
  state.action_after_meshing.reset();
  state.pending_action.reset();
  auto raise = [](const jobs::CancelFlag& flag) {
    if (flag) flag->store(true);
  };
  if (state.optimisation_job) raise(state.optimisation_job->cancel);
  if (state.smoothing_job) raise(state.smoothing_job->cancel);
  if (state.meshing_job) raise(state.meshing_job->cancel);
  if (state.solve_job) raise(state.solve_job->cancel);
  if (state.contact_job) raise(state.contact_job->cancel);
}

// ---- the poll ----------------------------------------------------------------------------------

template <class Slot, class Message>
std::optional<std::optional<Message>> take_message(std::optional<Slot>& slot) {
  // Three results: no value while there is no job or no answer yet; a value holding nothing when
  // the thread ended without sending; a value holding the message. The slot is left filled in all
  // cases, so the caller must empty it after an answer.
  if (!slot) return std::nullopt;
  auto received = slot->receiver.try_recv();
  if (!received && received.error() == jobs::RecvError::Empty) return std::nullopt;
  if (!received) return std::optional<Message>();
  return std::optional<Message>(std::move(*received));
}

// The elements are one flat list of node numbers, 10 per quadratic element and 4 per linear one:
// 120 numbers are 12 quadratic or 30 linear elements.
std::size_t element_count(const quorlax::FemMesh& mesh) { return mesh.elements.size() / (mesh.quadratic ? 10 : 4); }

// Undoes the meshing that a solve or optimisation triggered when that action is cancelled. The
// saved meshes are taken out, so a second call does nothing; nothing is saved when the action
// found its meshes current.
void restore_meshes_before_action(SimulationState& state) {
  std::optional<SimulationState::MeshesBefore> before = std::exchange(state.meshes_before_action, std::nullopt);
  if (!before) return;
  state.meshes = std::move(before->meshes);
  state.meshes_owner = before->owner;
}

// Merges the thread's outcomes with the reused meshes, stores the list and starts the action that
// was waiting for it.
void poll_meshing(AppState& app) {
  SimulationState& state = *app.simulation;
  auto taken = take_message<MeshingJob, MeshingMessage>(state.meshing_job);
  if (!taken) return;
  // The job is moved out and its slot emptied before anything else, because the waiting action
  // started at the end would be refused while a job is held.
  MeshingJob job = std::move(*state.meshing_job);
  state.meshing_job.reset();
  // A raised flag wins over an answer that came anyway: state.meshes is not touched and the
  // earlier meshes remain.
  if (jobs::cancelled(job.cancel)) {
    state.action_after_meshing.reset();
    set_status(app.status, i18n::ui("Maillage annule", "Meshing cancelled"), StatusKind::Neutral);
    return;
  }
  MeshingMessage outcomes = taken->value_or(MeshingMessage{});
  std::vector<std::string> errors;
  // Outcome k belongs to request k, and placeholders[k] is its place in the full list: with
  // placeholders {1, 3}, the second outcome goes to entry 3. The smaller of the two sizes bounds
  // the loop, so a short or empty answer leaves the other entries as they are. A string outcome is
  // the error text of that body.
  for (std::size_t k = 0; k < std::min(outcomes.size(), job.placeholders.size()); ++k) {
    StudyBodyMesh& entry = job.meshes[job.placeholders[k]];
    entry.outcome = std::move(outcomes[k]);
    if (const auto* text = std::get_if<std::string>(&entry.outcome)) errors.push_back(entry.name + " : " + *text);
  }
  // The totals cover the reused meshes as well as the new ones.
  std::size_t nodes = 0;
  std::size_t elements = 0;
  for (const StudyBodyMesh& entry : job.meshes)
    if (const auto* mesh = std::get_if<SharedFemMesh>(&entry.outcome); mesh && *mesh) {
      nodes += (*mesh)->nodes.size();
      elements += element_count(**mesh);
    }
  // One failed body is enough to drop the waiting action. The list is still stored below, failed
  // entries included.
  if (!errors.empty()) {
    state.action_after_meshing.reset();
    std::string text;
    for (std::size_t i = 0; i < errors.size(); ++i) text += (i ? " ; " : "") + errors[i];
    set_status_owned(app.status, std::move(text), StatusKind::Critical);
  } else {
    std::string text = i18n::ui_english() ? fmt::format("Mesh: {} elements, {} nodes", elements, nodes)
                                          : fmt::format("Maillage : {} elements, {} noeuds", elements, nodes);
    // The extra text appears when some meshes were reused: with 2 requests among 5 bodies it says
    // that 2 of 5 were remeshed.
    const std::size_t k = job.placeholders.size();
    const std::size_t t = job.meshes.size();
    if (k < t)
      text += i18n::ui_english() ? fmt::format(" ({} of {} bodies remeshed)", k, t)
                                 : fmt::format(" ({} corps remailles sur {})", k, t);
    set_status_owned(app.status, std::move(text), StatusKind::Ok);
  }
  // The first meshes take over the camera of the modelling view; later ones leave the simulation
  // camera alone. The test must come before state.meshes is moved away below.
  if (state.meshes.empty())
    state.viewport.camera = app.edit_mode == EditMode::Assembly ? app.assembly_viewport.camera : app.viewport.camera;
  const std::optional<PendingAction> next = std::exchange(state.action_after_meshing, std::nullopt);
  // Kept together with their owner before they are overwritten, so that cancelling the action can
  // bring them back.
  if (next) state.meshes_before_action = SimulationState::MeshesBefore{std::move(state.meshes), state.meshes_owner};
  state.meshes = std::move(job.meshes);
  state.meshes_owner = job.owner;
  // If the study changed during the meshing, these meshes are no longer current and the action is
  // dropped instead of meshing once more.
  if (next && study_meshes_current(app)) start_simulation_action(app, next->action, next->argument);
  // Only a job that started answers for the meshes its call made.
  if (!state.solve_job && !state.optimisation_job) state.meshes_before_action.reset();
}

// Replaces the study's contacts by those found, as one edit.
void poll_contacts(AppState& app) {
  SimulationState& state = *app.simulation;
  auto taken = take_message<ContactSearchJob, ContactMessage>(state.contact_job);
  if (!taken) return;
  const StudyScope started = std::move(state.contact_job->scope);
  state.contact_job.reset();
  if (!*taken) return;  // the search ended without an answer: the study stays as it is
  const StudyScope scope = current_study_scope(app);
  // The candidates name bodies and faces by their position in the scope the search started on; in
  // another scope the same numbers could point to other faces.
  if (scope != started) {
    set_status(app.status,
               i18n::ui("La piece a change pendant la recherche : relancez-la", "The part changed during the search: run it again"),
               StatusKind::Warn);
    return;
  }
  // Candidates with the same bodies in the same order become one contact, each face listed once:
  // bodies (0, 1) with face pairs 2/5 and 2/6 give faces_a {2} and faces_b {5, 6}.
  struct Group {
    std::uint64_t a = 0, b = 0;
    std::vector<doc::SimFace> faces_a, faces_b;
  };
  std::vector<Group> groups;
  // Goes from a face number within a body to the study's own face reference through the global
  // number: face 3 of a body that starts at 6 is global face 9. A body index past the scope gives
  // none, and the candidate is then skipped.
  auto face_of = [&](std::uint64_t body, std::uint32_t face) -> std::optional<doc::SimFace> {
    if (body >= scope->size()) return std::nullopt;
    return sim_face_at(app, (*scope)[body].face_start + face);
  };
  for (const ContactCandidate& c : **taken) {
    const std::optional<doc::SimFace> a = face_of(c.body_a, c.face_a);
    const std::optional<doc::SimFace> b = face_of(c.body_b, c.face_b);
    if (!a || !b) continue;
    auto group = std::ranges::find_if(groups, [&](const Group& g) { return g.a == c.body_a && g.b == c.body_b; });
    // The iterator comes from insert because growing the vector can invalidate the one found
    // above.
    if (group == groups.end()) group = groups.insert(groups.end(), Group{c.body_a, c.body_b, {}, {}});
    if (std::ranges::find(group->faces_a, *a) == group->faces_a.end()) group->faces_a.push_back(*a);
    if (std::ranges::find(group->faces_b, *b) == group->faces_b.end()) group->faces_b.push_back(*b);
  }
  doc::Simulation study = active_study(app);
  // Contacts made by hand go too, and a search that finds nothing still commits an empty list.
  study.contacts.clear();
  for (Group& g : groups) {
    // The name is chosen against the contacts added so far, so each one must be in the study
    // before the next is named.
    std::string name = doc::unique_study_item_name(study, "Contact");
    study.contacts.push_back({std::move(name), std::move(g.faces_a), std::move(g.faces_b), doc::ContactType::Bonded, 0.05});
  }
  // Counted now, because the study is moved into the commit below.
  const std::size_t n = study.contacts.size();
  commit_study_change(app, std::move(study), i18n::ui("Detecter les contacts", "Detect contacts"), false);
  if (n > 0)
    set_status_owned(app.status,
                     i18n::ui_english() ? fmt::format("{} contact(s) found", n) : fmt::format("{} contact(s) trouve(s)", n),
                     StatusKind::Ok);
  else
    set_status(app.status, i18n::ui("Aucune face en contact entre les corps", "No touching faces between the bodies"),
               StatusKind::Warn);
}

void poll_solve(AppState& app) {
  SimulationState& state = *app.simulation;
  auto taken = take_message<SolveJob, SolveMessage>(state.solve_job);
  if (!taken) return;
  SolveJob job = std::move(*state.solve_job);
  state.solve_job.reset();
  // Even a finished outcome is discarded here; the earlier results stay, and the meshes made for
  // this solve give way to those before it.
  if (jobs::cancelled(job.cancel)) {
    restore_meshes_before_action(state);
    return set_status(app.status, i18n::ui("Calcul annule", "Solve cancelled"), StatusKind::Neutral);
  }
  // Without a cancel the new meshes stay, whether the solve succeeded or failed.
  state.meshes_before_action.reset();
  // A thread that ended without an answer is turned into an ordinary failure, so that the test
  // below reports both.
  if (!*taken) (*taken) = SolveMessage{nullptr, pair_text("calcul interrompu", "solve interrupted")};
  SolveMessage& message = **taken;
  if (!message.outcome) {
    set_status_owned(app.status, fmt::format("{} : {}", i18n::ui("Calcul impossible", "Solve failed"), message.error),
                     StatusKind::Critical);
    return;
  }
  // The replaced outcome is handed over as an untyped shared handle before the assignment below,
  // which then no longer holds it.
  if (state.results) {
    std::vector<std::shared_ptr<const void>> replaced;
    replaced.push_back(std::move(state.results->outcome));
    release_elsewhere(std::move(replaced));
  }
  // The results carry the study, its text and the meshes from the start of the solve, not the
  // present ones, so that they can still be shown on their own meshes once the study has moved on.
  state.results = StudyResults{std::move(job.study_text), std::move(job.meshes), std::move(message.outcome), job.owner,
                               std::move(job.study)};
  // An emptied key makes the next refresh rebuild the shown skin.
  state.result_display_key.clear();
  // Needs state.results in place, since the summary is made from the application state.
  std::string summary = results_summary_text(app);
  const std::vector<std::string>& warnings = state.results->outcome->warnings;
  if (warnings.empty()) return set_status_owned(app.status, std::move(summary), StatusKind::Ok);
  std::string joined;
  for (std::size_t i = 0; i < warnings.size(); ++i) joined += (i ? " ; " : "") + warnings[i];
  set_status_owned(app.status, summary + " - " + joined, StatusKind::Warn);
}

// Has work to do on each call while the job runs: it collects previews first, then looks for the
// final answer.
void poll_optimisation(AppState& app) {
  SimulationState& state = *app.simulation;
  if (!state.optimisation_job) return;
  OptimisationJob& running = *state.optimisation_job;
  // Taking the preview out under the lock leaves the slot empty, so one preview enters the history
  // once. The slot holds a single preview: one that is replaced between two polls is missing from
  // this live history, while the final result brings its own.
  if (running.preview)
    if (auto lock = running.preview->lock())
      if (std::optional<TopologyPreview> preview = std::exchange(**lock, std::nullopt)) {
        // Must come before the next line, which moves the preview away.
        running.history.emplace_back(preview->compliance, preview->volume_fraction);
        running.latest = std::move(preview);
      }
  auto taken = take_message<OptimisationJob, TopologyMessage>(state.optimisation_job);
  if (!taken) return;
  OptimisationJob job = std::move(*state.optimisation_job);
  state.optimisation_job.reset();
  // Cleared for a stopped or failed run too, because the preview on screen goes away with the job.
  state.result_display_key.clear();
  // The result of an earlier optimisation stays in state.topology; the previews of this one are
  // lost.
  if (jobs::cancelled(job.cancel)) {
    restore_meshes_before_action(state);
    return set_status(app.status, i18n::ui("Optimisation arretee", "Optimization stopped"), StatusKind::Neutral);
  }
  state.meshes_before_action.reset();
  if (!*taken) (*taken) = TopologyMessage{std::nullopt, pair_text("optimisation interrompue", "optimization interrupted")};
  TopologyMessage& message = **taken;
  if (!message.outcome) {
    set_status_owned(app.status,
                     fmt::format("{} : {}", i18n::ui("Optimisation impossible", "Optimization failed"), message.error),
                     StatusKind::Critical);
    return;
  }
  StudyTopologyResult result;
  result.history = std::move(message.outcome->history);
  result.densities = std::move(message.outcome->densities);
  // The shape is needed twice, copied here and moved into shown_shape below, so the two lines
  // cannot change places.
  result.final_shape = message.outcome->shape;
  result.converged = message.outcome->converged;
  result.topology_text = std::move(job.topology_text);
  result.meshes = std::move(job.meshes);
  result.shown_shape = std::move(message.outcome->shape);
  result.shown_threshold = checked_study(app).topology.threshold;
  // The last history entry gives the final compliance and volume fraction, or zeros for an empty
  // history. Both are copied here, before the result is moved into the state.
  const auto [c, v] = result.history.empty() ? std::pair<double, double>{0.0, 0.0} : result.history.back();
  const bool converged = result.converged;
  state.topology = std::move(result);
  const std::string suffix = converged ? "" : pair_text(" (nombre d'iterations atteint)", " (iteration limit reached)");
  // The fraction becomes a percentage: 0.352 is shown as 35.2 in English.
  const std::string volume = i18n::format_number(v * 100.0, 1);
  set_status_owned(app.status,
                   i18n::ui_english()
                       ? fmt::format("Optimization: compliance {} mJ, volume {} %{}", format_result_number(c), volume, suffix)
                       : fmt::format("Optimisation : souplesse {} mJ, volume {} %{}", format_result_number(c), volume, suffix),
                   StatusKind::Ok);
}

// Ends the path begun by start_smoothing by adding the form to the design.
void poll_smoothing(AppState& app) {
  SimulationState& state = *app.simulation;
  auto taken = take_message<SmoothingJob, SmoothingMessage>(state.smoothing_job);
  if (!taken) return;
  // Read before the reset below destroys the job and its flag. A cancelled smoothing ends without
  // a status of its own.
  const bool cancelled = jobs::cancelled(state.smoothing_job->cancel);
  state.smoothing_job.reset();
  if (cancelled) return;
  // The first test is for a thread that sent no answer, the second for an answer without a form;
  // both lead to the same status.
  if (!*taken || !**taken) {
    set_status(app.status,
               i18n::ui("La forme optimisee est vide : baissez le seuil", "The optimized shape is empty: lower the threshold"),
               StatusKind::Warn);
    return;
  }
  const doc::Part& part = app.document->parts[active_part(app)];
  doc::Feature feature;
  // Ids start at 1: a part whose next id is still 0 gives its feature id 1.
  feature.id = doc::FeatureId{std::max<std::uint32_t>(part.next_id, 1)};
  doc::FeatureKind kind = doc::feature_kind::Form{doc::FormFeature{std::move(***taken), 3, doc::BooleanOp::NewBody}};
  // The default name depends on the kind, so it is worked out before the kind is moved into the
  // feature.
  feature.name = doc::unique_feature_name(part, doc::default_feature_name(kind));
  feature.kind = std::move(kind);
  // Copied for the status text, as the feature itself is moved into the insertion. A refused
  // insertion returns without setting a status here.
  const std::string name = feature.name;
  if (!insert_feature(app, std::move(feature))) return;
  set_status_owned(app.status,
                   i18n::ui_english() ? fmt::format("{} added to the design (new body)", name)
                                      : fmt::format("{} ajoutee au design (nouveau corps)", name),
                   StatusKind::Ok);
}

}  // namespace

std::string simulation_running_text() { return pair_text("une simulation est en cours", "a simulation is running"); }

// True for a running part rebuild as well as for an assembly job, whichever of the two is being
// edited.
bool simulation_rebuild_running(const AppState& app) {
  return app.part_state->running() || app.assembly->assembly_job.has_value();
}

// The common entry for direct requests and for actions that waited for a rebuild or for meshes.
// The meaning of the argument depends on the action: a switch for ShowShape, a kind of item for
// Add, an enum value for Quantity and Deformation; the others ignore it.
void start_simulation_action(AppState& app, SimAction action, std::uint8_t argument) {
  SimulationState& state = *app.simulation;
  switch (action) {
    case SimAction::Mesh: return start_meshing(app);
    case SimAction::Solve: return start_solve(app);
    case SimAction::Cancel: return cancel_jobs(state);
    case SimAction::DetectContacts: return start_contact_search(app);
    case SimAction::Optimize: return start_optimisation(app);
    case SimAction::ShapeToDesign: return start_smoothing(app);
    case SimAction::ShowShape: state.show_optimised_shape = argument != 0; return;
    case SimAction::Elements: state.show_element_edges = !state.show_element_edges; return;
    case SimAction::Add: return add_study_item(app, argument);
    // Limited before the cast so that the number cannot pass the last value accepted here: 9 is
    // taken as 4. The deformation below is limited to 2 in the same way.
    case SimAction::Quantity: state.result_quantity = static_cast<ShownQuantity>(std::min<std::uint8_t>(argument, 4)); return;
    case SimAction::Deformation:
      state.deformation_mode = static_cast<DeformationMode>(std::min<std::uint8_t>(argument, 2));
      return;
    case SimAction::Report: return open_study_export_dialog(app, StudyExport::Report);
    case SimAction::ExportVtu: return open_study_export_dialog(app, StudyExport::Vtu);
  }
}

// Reuses the stored meshes that are still current and sends the other bodies to a thread. It is
// called for a plain mesh request and also on behalf of a solve or optimisation, which then waits
// in action_after_meshing; the paths that give up must clear it.
void start_meshing(AppState& app) {
  SimulationState& state = *app.simulation;
  if (refuse_when_busy(app)) return;
  refresh_body_mesh_handles(app);
  if (simulation_rebuild_running(app)) {
    // When a solve or optimisation asked for the meshes, that action itself waits for the rebuild,
    // and it comes back here if the meshes are still missing. Without one, the meshing waits.
    const PendingAction after = state.action_after_meshing.value_or(PendingAction{SimAction::Mesh, 0});
    state.pending_action = after;
    state.action_after_meshing.reset();
    return wait_for_rebuild_text(app);
  }
  const StudyScope scope = current_study_scope(app);
  if (scope->empty()) {
    state.action_after_meshing.reset();
    set_status(app.status, i18n::ui("Aucun corps solide a mailler", "No solid body to mesh"), StatusKind::Warn);
    return;
  }
  // meshes gets one entry per body in scope order, while requests and placeholders grow together
  // for the bodies to remesh. With four bodies of which 0 and 2 are reused, placeholders is {1,
  // 3}.
  std::vector<StudyBodyMesh> meshes;
  std::vector<std::size_t> placeholders;
  std::vector<BodyMeshRequest> requests;
  for (std::size_t m = 0; m < scope->size(); ++m) {
    const ScopeBody& body = (*scope)[m];
    const auto stored = std::ranges::find_if(state.meshes, [&](const StudyBodyMesh& e) { return same_study_body(e.identity, body); });
    if (stored != state.meshes.end() && body_mesh_current(app, m, *stored)) {
      meshes.push_back(*stored);
      // The mesh can be current although the body was renamed, so the name is taken from the
      // scope.
      meshes.back().name = body.name;
      continue;
    }
    const kernel::bridge::ShapeHandle* solid = study_body_solid(app, body);
    // One body without a solid stops the whole meshing; the stored meshes are still untouched at
    // this point.
    if (!solid) {
      state.action_after_meshing.reset();
      // The body's name tells which of the scope's bodies failed.
      set_status_owned(app.status,
                       body.name + " : " +
                           kernel::traits::build_error_text(kernel::adapter::failed(kernel::adapter::msg::solid_not_found)),
                       StatusKind::Critical);
      return;
    }
    BodyMeshSettings settings = body_mesh_settings(app, checked_study(app), *scope, m);
    // A positive size from the settings is used as it is. Otherwise it is a twentieth of the
    // solid's diagonal, at least 0.001: a diagonal of 130 gives 6.5, and a diagonal of 0 gives
    // 0.001.
    const double size = settings.mesh.size > 0 ? settings.mesh.size : std::max(box_diagonal(*solid) / 20.0, 0.001);
    // The mesher tessellates its solid: a copy of its own keeps the shown one untouched.
    requests.push_back({kernel::bridge::copy_shape(*solid), settings, size, body.placement,
                        body.shared ? body.shared->topology.names : std::vector<std::string>{}});
    // Read before the entry is added, when the size is the index that the entry will get. The next
    // line also moves the settings, which the request has already copied.
    placeholders.push_back(meshes.size());
    meshes.push_back({study_body_identity(body), body.name, body.shared, std::move(settings), size, std::monostate{}, nullptr});
  }
  // With nothing to remesh no thread is needed, but the list is still replaced, since bodies may
  // have been renamed, removed or reordered.
  if (requests.empty()) {
    state.meshes = std::move(meshes);
    state.meshes_owner = study_owner(app);
    const std::optional<PendingAction> next = std::exchange(state.action_after_meshing, std::nullopt);
    // The test also keeps the calls from going round: a solve or optimisation comes back to this
    // function when the meshes are not current.
    if (next && study_meshes_current(app)) start_simulation_action(app, next->action, next->argument);
    return;
  }
  auto channel = jobs::make_channel<MeshingMessage>();
  MeshingJob job{std::move(channel.receiver), std::move(meshes), std::move(placeholders), study_owner(app),
                 jobs::new_cancel_flag(), jobs::new_job_progress()};
  if (!spawn(app, jobs::kMeshThread,
             [requests = std::move(requests), cancel = job.cancel, progress = job.progress,
              out = std::move(channel.sender)]() mutable {
               run_meshing_job(std::move(requests), std::move(cancel), std::move(progress), std::move(out));
             })) {
    // Left in place, the action would run after some later meshing that was not asked for its
    // sake.
    state.action_after_meshing.reset();
    return;
  }
  state.meshing_job.reset();
  state.meshing_job.emplace(std::move(job));
  set_status(app.status, i18n::ui("Maillage en cours...", "Meshing..."), StatusKind::Neutral);
}

// Looks for touching faces between the bodies on a thread; poll_contacts turns the answer into
// contacts.
void start_contact_search(AppState& app) {
  SimulationState& state = *app.simulation;
  if (refuse_when_busy(app)) return;
  if (simulation_rebuild_running(app)) {
    state.pending_action = PendingAction{SimAction::DetectContacts, 0};
    return wait_for_rebuild_text(app);
  }
  const StudyScope scope = current_study_scope(app);
  if (scope->size() < 2) {
    set_status(app.status,
               i18n::ui("Il faut au moins deux corps pour chercher des contacts", "At least two bodies are needed to look for contacts"),
               StatusKind::Warn);
    return;
  }
  // The search works on the displayed mesh of the current mode, not on the solids. Without one it
  // ends here, with no status.
  tessellate::SharedDisplayMesh mesh = app.edit_mode == EditMode::Assembly ? app.assembly_viewport.mesh : app.viewport.mesh;
  if (!mesh) return;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
  std::vector<double> tolerances;
  for (const ScopeBody& body : *scope) {
    ranges.emplace_back(body.face_start, body.face_end);
    const kernel::bridge::ShapeHandle* solid = study_body_solid(app, body);
    const double d = solid ? box_diagonal(*solid) : 0.0;
    // The tolerance is a thousandth of the body's diagonal, kept between 0.001 and 50: a diagonal
    // of 130 gives 0.13. A body without a usable diagonal gets 0.01. Tolerances and ranges share
    // the order of the scope.
    tolerances.push_back(std::isfinite(d) && d > 0 ? std::clamp(0.001 * d, 0.001, 50.0) : 0.01);
  }
  auto channel = jobs::make_channel<ContactMessage>();
  // The scope is kept with the job so that poll_contacts can tell whether it changed during the
  // search.
  ContactSearchJob job{std::move(channel.receiver), scope, jobs::new_cancel_flag()};
  if (!spawn(app, jobs::kContactThread,
             [mesh = std::move(mesh), ranges = std::move(ranges), tolerances = std::move(tolerances),
              cancel = job.cancel, out = std::move(channel.sender)]() mutable {
               run_contact_search_job(std::move(mesh), std::move(ranges), std::move(tolerances), std::move(cancel),
                                      std::move(out));
             }))
    return;
  state.contact_job.reset();
  state.contact_job.emplace(std::move(job));
  set_status(app.status, i18n::ui("Recherche des contacts...", "Looking for contacts..."), StatusKind::Neutral);
}

// Starts a waiting action if the rebuild is over, then takes the answers that have arrived.
void poll_simulation_jobs(AppState& app) {
  SimulationState& state = *app.simulation;
  // The jobs wake the window when they answer and when their banner moves: a slow beat besides, so that
  // the window idles while one runs. The beat is asked once per beat, not once per frame: each frame's
  // request stays due a second later, so every frame drawn while a job ran (a click, a hover) went on
  // drawing one more a second, and the window drew ten or twenty frames a second with nothing changing.
  if (simulation_busy(state) && app.ui) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= state.next_beat) {
      state.next_beat = now + 1000ms;
      app.ui->request_repaint(1000ms);
    }
  }
  if (state.pending_action && !simulation_rebuild_running(app)) {
    // Taken out before the start, which would otherwise be refused because an action waits. If
    // another rebuild has begun by the time it runs, the action puts itself back.
    const PendingAction pending = *std::exchange(state.pending_action, std::nullopt);
    start_simulation_action(app, pending.action, pending.argument);
  }
  refresh_body_mesh_handles(app);
  // Meshing comes before the solve and the optimisation, so a job that it starts is already looked
  // at in the same call.
  poll_meshing(app);
  poll_contacts(app);
  poll_solve(app);
  poll_optimisation(app);
  poll_smoothing(app);
}

}  // namespace vx::app
