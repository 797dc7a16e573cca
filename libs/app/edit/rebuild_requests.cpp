#include "app/edit/rebuild_requests.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <fmt/format.h>

#include "app/assembly_scene/assembly_job.hpp"
#include "app/assembly_scene/scene_refine.hpp"
#include "app/edit/display_refiner.hpp"
#include "app/edit/rebuild_outcome.hpp"
#include "app/jobs/document_job_slot.hpp"
#include "app/log/operation_log.hpp"
#include "app/state/dialog_session.hpp"
#include "control/tool_call.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/resolve.hpp"
#include "expr/parameters.hpp"
#include "features/topology.hpp"

namespace vx::app {
namespace {

using Clock = std::chrono::steady_clock;

const doc::Part& active_document_part(const AppState& app) { return app.document->parts[active_part(app)]; }

// The feature open in its dialog and selected, in the part mode: the one whose rebuild may differ.
const doc::Feature* feature_in_dialog(const AppState& app) {
  if (!app.dialog->feature || app.selected_feature != app.dialog->feature || app.edit_mode != EditMode::Part)
    return nullptr;
  if (active_part(app) >= app.document->parts.size()) return nullptr;
  return doc::find_feature(active_document_part(app), *app.dialog->feature);
}

bool is_cut(const doc::Feature* f) {
  const auto* extrude = f ? std::get_if<doc::feature_kind::Extrude>(&f->kind) : nullptr;
  return extrude && extrude->value.op == doc::BooleanOp::Difference;
}
bool is_combine(const doc::Feature* f) { return f && std::holds_alternative<doc::feature_kind::Combine>(f->kind); }

// Takes every message the running rebuild has ready (or, waiting, until it has ended) and applies it.
// Waiting, a rebuild that an outcome asks for is waited for too.
void drain(AppState& app, bool wait) {
  PartState& state = *app.part_state;
  while (state.rebuild_receiver) {
    std::vector<RebuildUpdate> updates = receive_rebuild(state, wait);
    const bool none = updates.empty();
    for (RebuildUpdate& update : updates) apply_rebuild_outcome(app, std::move(update));
    if (!wait || none) return;
  }
}

// Applies what the running rebuild sends within `slice`, then whatever else it has ready.
void drain_for(AppState& app, std::chrono::milliseconds slice) {
  PartState& state = *app.part_state;
  if (!state.rebuild_receiver) return;
  auto received = state.rebuild_receiver->recv_for(slice);
  if (!received && received.error() == jobs::RecvError::Empty) return;
  RebuildUpdate update = rebuild_status_text(state, std::move(received));
  if (!std::holds_alternative<rebuild_update::NoUpdate>(update)) apply_rebuild_outcome(app, std::move(update));
  drain(app, false);
}

// How often a wait inside a tool call looks whether its client gave the call up.
constexpr std::chrono::milliseconds kCancelLook{20};

// A request that only counts when no rebuild runs.
void request_when_idle(AppState& app) {
  if (!app.part_state->rebuild_receiver) request_rebuild(app);
}

}  // namespace

std::size_t active_part(const AppState& app) { return app.document->active; }

std::string part_rebuilt_text(std::uint64_t recomputed) {
  return fmt::format("{} ({} {})", i18n::ui("Piece reconstruite", "Part rebuilt"), recomputed,
                     i18n::ui("fonction(s) recalculee(s)", "feature(s) recomputed"));
}

void switch_part_state(AppState& app) {
  const std::uint64_t active = active_part(app);
  if (active == app.part_state_index || app.part_state->rebuild_receiver) return;
  PartState incoming;
  if (auto it = app.part_states->find(active); it != app.part_states->end()) {
    incoming = std::move(it->second);
    app.part_states->erase(it);
  }
  // One rebuild thread serves every part of the window.
  if (!incoming.worker) incoming.worker = app.part_state->worker;
  std::swap(incoming, *app.part_state);
  (*app.part_states)[app.part_state_index] = std::move(incoming);
  app.part_state_index = active;
  std::erase_if(*app.part_states, [&](const auto& entry) { return entry.first >= app.document->parts.size(); });
}

bool request_rebuild(AppState& app, jobs::JobProgressHandle progress) {
  switch_part_state(app);
  if (app.part_state->running()) {
    // Costs a flag: the part is resolved again when the follow-up rebuild starts.
    app.part_state->rebuild_again = true;
    return false;
  }

  auto resolved = doc::resolve_part(*app.document, active_part(app));
  if (!resolved) {
    // Only a broken document gets here; the model stays as shown.
    set_status(app.status, doc::feature_order_error_text(resolved.error()), StatusKind::Critical);
    return false;
  }
  *app.parameter_values = std::move(resolved->values);
  app.binding_messages = std::move(resolved->messages);
  *app.simulation_copy = resolved->part.simulation;
  doc::Part& copy = resolved->part;

  if (app.rollback_marker.active) {
    if (app.rollback_marker.position < copy.features.size()) copy.features.resize(app.rollback_marker.position);
    else app.rollback_marker.active = false;
  }

  const doc::Feature* open = feature_in_dialog(app);
  if (is_combine(open)) {
    app.combine_rollback_for = open->id;
    const doc::Index at = doc::feature_position(copy, open->id);
    if (at < copy.features.size()) copy.features.resize(at);
  } else {
    app.combine_rollback_for.reset();
  }
  const bool preview = is_cut(open);
  if (preview) app.cut_preview_for = open->id;
  else app.cut_preview_for.reset();

  const std::optional<SrgbColor> colour = active_document_part(app).color;
  // Without the caller's slot, its own one, which the window's card shows once the rebuild takes long.
  if (!progress) progress = jobs::new_job_progress();
  auto launched = launch_rebuild(*app.part_state, std::move(copy), colour, std::move(progress), preview,
                                 open ? open->id : doc::FeatureId{});
  if (!launched) {
    set_status(app.status, launched.error().ui(), StatusKind::Critical);
    return false;
  }
  return *launched;
}

namespace {

// The running rebuild that a card may show: not stopped, and no document job's card in its place.
const PartState* card_rebuild(const AppState& app) {
  const PartState& state = *app.part_state;
  if (!state.running() || !state.rebuild_cancel || state.rebuild_cancel->load() || document_job_running(app))
    return nullptr;
  return &state;
}

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

}  // namespace

std::optional<RebuildJobCard> rebuild_job_card(const AppState& app) {
  const PartState* state = card_rebuild(app);
  if (!state) return std::nullopt;
  const double elapsed = seconds_since(state->rebuild_started);
  if (elapsed < kRebuildCardAfter) return std::nullopt;
  RebuildJobCard card;
  card.name = std::string(i18n::ui("Reconstruction", "Rebuilding"));
  if (state->rebuild_progress)
    if (auto progress = state->rebuild_progress->read()) {
      card.phase = std::move(progress->text);
      card.fraction = progress->fraction;
    }
  card.elapsed = elapsed;
  return card;
}

std::optional<double> rebuild_card_due_in(const AppState& app) {
  const PartState* state = card_rebuild(app);
  if (!state) return std::nullopt;
  const double left = kRebuildCardAfter - seconds_since(state->rebuild_started);
  if (left <= 0.0) return std::nullopt;
  return left;
}

void stop_rebuild(AppState& app) {
  PartState& state = *app.part_state;
  if (!state.running() || !state.rebuild_cancel) return;
  state.rebuild_cancel->store(true);
  state.rebuild_again = false;
  set_status_owned(app.status, std::string(i18n::ui("Operation annulee", "Operation cancelled")), StatusKind::Warn);
}

void poll_rebuild(AppState& app) {
  drain(app, false);
  const doc::Feature* open = feature_in_dialog(app);
  if (is_cut(open)) {
    if (app.cut_preview_for != open->id) request_when_idle(app);
  } else {
    app.cut_preview_for.reset();
  }
  if (is_combine(open)) {
    if (app.combine_rollback_for != open->id) request_when_idle(app);
  } else if (app.combine_rollback_for) {
    request_when_idle(app);  // the whole history comes back once the Combine is closed
  }
  PartState& state = *app.part_state;
  if (!state.rebuild_receiver && state.rebuild_again) {
    state.rebuild_again = false;
    request_rebuild(app);
  }
}

void wait_for_rebuild(AppState& app) {
  // Inside a tool call whose client may give it up, the wait looks at the call's cancel flag every few
  // milliseconds: once it is set the rebuild is stopped as the job card's Stop stops it (within one feature
  // or one copy of a pattern), and no further rebuild is started for the call.
  const jobs::CancelFlag& cancel = control::current_call_cancel();
  bool stopped = false;
  for (;;) {
    if (app.part_state->rebuild_receiver) {
      if (cancel && !stopped) {
        if (cancel->load()) {
          stop_rebuild(app);
          stopped = true;
        } else {
          drain_for(app, kCancelLook);
        }
        continue;
      }
      drain(app, true);
      continue;
    }
    if (app.part_state->rebuild_again && !jobs::cancelled(cancel)) {
      app.part_state->rebuild_again = false;
      // A launch that cannot start leaves no receiver and no further request: the loop ends.
      request_rebuild(app);
      continue;
    }
    break;
  }
  std::vector<tessellate::SharedDisplayMesh> refined = display_refiner_drain(*app.display_refiner);
  if (!refined.empty()) render::set_scene_mesh(app.viewport, std::move(refined.back()));
  wait_assembly_jobs(app);
  // After the jobs, whose scene may have handed the refinement new sources.
  wait_assembly_refinement(app);
}

}  // namespace vx::app
