#include "app/dialogs/dialog_session.hpp"

#include "app/dialogs/face_rows.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <memory>
#include <span>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "app/assembly_scene/assembly_state.hpp"
#include "app/base/status.hpp"
#include "app/dialogs/dialog_caches.hpp"
#include "app/dialogs/face_rows.hpp"
#include "app/dialogs/loft_picking.hpp"
#include "app/edit/display_refiner.hpp"
#include "app/edit/rebuild_outcome.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/edit/undo_steps.hpp"
#include "app/rebuild/display_colors.hpp"
#include "app/rebuild/rebuild.hpp"
#include "app/selection/selection.hpp"
#include "app/state/dialog_session.hpp"
#include "doc-model/document/dependencies.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/document/resolve.hpp"
#include "features/evaluate.hpp"
#include "features/modify/queries.hpp"
#include "pennox/i18n/text.hpp"
#include "render/viewport.hpp"
#include "tessellate/display_mesh.hpp"

namespace vx::app {
namespace {

namespace fk = doc::feature_kind;

bool in_part_workspace(const AppState& app) {
  return app.edit_mode == EditMode::Part && !app.render_workspace && !app.simulation_workspace;
}

const doc::Feature* find_in_active_part(const AppState& app, doc::FeatureId id) {
  const doc::Part* part = active_part_record(app);
  return part ? doc::find_feature(*part, id) : nullptr;
}

bool rebuild_busy(const AppState& app) {
  return app.part_state->rebuild_receiver.has_value() || app.part_state->rebuild_again;
}

// Kinds that stand for something even without a solid of their own.
bool kept_without_geometry(const doc::Feature& f) {
  if (f.suppressed) return true;
  if (std::holds_alternative<fk::Sketch>(f.kind) || std::holds_alternative<fk::Sketch3d>(f.kind) ||
      std::holds_alternative<fk::Construction>(f.kind))
    return true;
  const auto* thread = std::get_if<fk::Thread>(&f.kind);
  return thread && thread->value.cosmetic;
}

// What the result says of a new feature once the rebuild covering its last edit is in.
enum class NewFeatureVerdict : std::uint8_t { Keep, FailedKept, NoGeometry };

// Kept whenever the result cannot tell (none yet, or no record of the feature) and when its snapshot differs
// from the one before it. One that failed on the inputs it was given stays, in error, for the user to mend:
// taking it out would take those inputs away. One still waiting for an input, one that left the model as it
// found it (a fillet without edges, a shell without faces) or one refused for that (a cut beside the body,
// nothing to build) makes nothing.
NewFeatureVerdict judge_result(const AppState& app, const doc::Feature& f) {
  if (!app.evaluation) return NewFeatureVerdict::Keep;
  const auto& statuses = app.evaluation->statuses;
  const auto it = std::ranges::find_if(statuses, [&](const auto& s) { return s.first == f.id; });
  if (it == statuses.end()) return NewFeatureVerdict::Keep;
  if (const auto* failed = std::get_if<features::feature_status::Failed>(&it->second)) {
    using Kind = features::BuildErrorKind;
    const bool nothing = failed->kind == Kind::NothingRemoved || failed->kind == Kind::NothingToBuild;
    return nothing || doc::feature_missing_input(f.kind) ? NewFeatureVerdict::NoGeometry : NewFeatureVerdict::FailedKept;
  }
  const doc::Part* part = active_part_record(app);
  if (!part || features::feature_has_effect(*app.evaluation, *part, f.id)) return NewFeatureVerdict::Keep;
  return NewFeatureVerdict::NoGeometry;
}

std::string failure_of(const AppState& app, doc::FeatureId id) {
  for (const auto& [feature, status] : app.evaluation->statuses) {
    if (feature != id) continue;
    if (const auto* failed = std::get_if<features::feature_status::Failed>(&status)) return failed->text;
  }
  return {};
}

// Only called with the result covering the feature's last edit installed.
void judge_new_feature(AppState& app, doc::FeatureId id, std::size_t mark, bool report = true) {
  const doc::Feature* f = find_in_active_part(app, id);
  if (!f || kept_without_geometry(*f)) return;
  const std::string name = f->name;
  const NewFeatureVerdict verdict = judge_result(app, *f);
  if (verdict == NewFeatureVerdict::Keep) return;
  if (verdict == NewFeatureVerdict::FailedKept) {
    if (!report) return;
    set_status_owned(app.status,
                     fmt::format(fmt::runtime(i18n::ui("{} reste dans l'historique, en erreur : {}",
                                                       "{} stays in the timeline, in error: {}")),
                                 name, failure_of(app, id)),
                     StatusKind::Warn);
    return;
  }
  // Only its insertion: cut back as if it had never been made. Edited since: removed by a step of its own,
  // so that Undo gives it back with every value it was given.
  if (app.journal->done.size() > mark + 1) {
    if (!record_remove_feature(*app.journal, *app.document, id)) return;
  } else if (!doc::rewind_history(*app.journal, *app.document, mark)) {
    return;
  }
  if (app.selected_feature == id) app.selected_feature.reset();
  request_rebuild(app);
  if (!report) return;
  set_status_owned(app.status,
                   name + std::string(i18n::ui(" retiree : elle ne cree aucune geometrie",
                                               " removed: it creates no geometry")),
                   StatusKind::Warn);
  // Kept over the routine report of the rebuild just asked for, as a discard's note is.
  app.dialog->held_note = app.status.current;
}

// The faces of the model whose names the text gives whole: set apart by the start or end of the text, a
// space, a comma, a colon or a semicolon (an inner face's name holds the outer face's within brackets).
std::vector<std::uint32_t> faces_named_in(const features::BodyTopology& t, std::string_view text) {
  const auto apart = [](char c) { return c == ' ' || c == ',' || c == ':' || c == ';'; };
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i < t.names.size(); ++i) {
    const std::string& name = t.names[i];
    if (name.empty()) continue;
    for (std::size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
      const std::size_t end = at + name.size();
      if ((at == 0 || apart(text[at - 1])) && (end == text.size() || apart(text[end]) || text[end] == '.')) {
        out.push_back(static_cast<std::uint32_t>(i));
        break;
      }
    }
  }
  return out;
}

// While a failed feature's dialog is open, the faces its error names are lit in the part view, so that a
// refusal naming "F4/C0" shows the bore it means.
void light_error_faces(AppState& app) {
  DialogSession& d = *app.dialog;
  std::vector<std::uint32_t> lit;
  if (d.feature && app.evaluation && app.evaluation->snapshot) {
    const std::string text = failure_of(app, *d.feature);
    if (!text.empty()) lit = faces_named_in(app.evaluation->snapshot->topology, text);
  }
  if (lit == d.lit_error_faces) return;
  // Another owner's lit faces are left as they are.
  if (app.viewport.highlighted_faces == d.lit_error_faces) app.viewport.highlighted_faces = lit;
  d.lit_error_faces = std::move(lit);
}

void close_session(AppState& app) {
  DialogSession& d = *app.dialog;
  d.feature.reset();
  d.is_new = false;
  d.control_added = false;
  d.baseline.reset();
  d.kept_hole.reset();
  d.edge_set = 0;
  d.window_moved.reset();
  d.window_at_left.reset();
  d.model_set_aside = false;
  d.first_fit.reset();
  // A point on a plane waits for its click only while its dialog is open.
  app.commands.point_placement.reset();
}

}  // namespace

std::optional<doc::FeatureId> dialog_feature(const AppState& app) { return app.dialog->feature; }

bool open_feature_dialog(AppState& app, doc::FeatureId id) {
  if (!find_in_active_part(app, id)) return false;
  DialogSession& d = *app.dialog;
  if (d.feature == id) return true;
  if (d.feature) drop_empty_new_feature(app);
  // The judgement of another feature may have cut the history: this one must still be there.
  if (!find_in_active_part(app, id)) return false;
  const std::size_t length = app.journal->done.size();
  const std::optional<JustAdded> added = std::exchange(d.just_added, std::nullopt);
  d.feature = id;
  const bool covered = added && added->feature == id && added->before + 1 == length;
  d.mark = covered ? added->before : length;
  d.is_new = d.mark < length;
  d.control_added = covered && added->by_control;
  // The dialog's first change starts a step of its own: merged into an older step below the mark, a
  // discard could not take it back.
  app.journal->merge_floor = length;
  const std::span<const ElementRef> references = view_reference_picks(app);
  d.baseline = PickBaseline{id, app.viewport.selection.picks, {references.begin(), references.end()}};
  d.kept_hole.reset();
  d.edge_set = 0;
  set_shell_pick_mode(app, ShellPickMode::OpenFaces);
  reset_loft_panel(loft_panel(app));
  return true;
}

void follow_selected_feature(AppState& app) {
  if (!in_part_workspace(app)) return;
  if (!app.selected_feature || !find_in_active_part(app, *app.selected_feature)) {
    if (app.dialog->feature) drop_empty_new_feature(app);
  } else if (app.dialog->feature != app.selected_feature) {
    (void)open_feature_dialog(app, *app.selected_feature);
  }
  light_error_faces(app);
}

void drop_empty_new_feature(AppState& app) {
  DialogSession& d = *app.dialog;
  if (!d.feature) return;
  const doc::FeatureId id = *d.feature;
  const bool added = d.is_new;
  const std::size_t mark = d.mark;
  close_session(app);
  if (!added) return;
  // A feature inserted since, whose dialog is opening, keeps it: cutting the history back to its mark
  // would take the newer feature away with it.
  if (d.just_added && d.just_added->feature != id) return;
  if (rebuild_busy(app)) d.pending = PendingJudgement{id, mark, app.journal->done.size()};
  else judge_new_feature(app, id, mark);
}

void judge_pending_feature(AppState& app) {
  DialogSession& d = *app.dialog;
  if (std::optional<StatusMessage>& note = d.held_note; note && !rebuild_busy(app)) {
    // The rebuild the discard asked for ends with its routine "Piece reconstruite", which would cover the
    // discard's note a few frames after it showed: the note comes back for the rest of its time. An error
    // or a warning of that rebuild stays.
    std::optional<StatusMessage>& shown = app.status.current;
    if (shown && shown->kind == StatusKind::Neutral && shown->shown_at >= note->shown_at && shown->text != note->text)
      shown = *note;
    note.reset();
  }
  if (!d.pending || rebuild_busy(app)) return;
  const PendingJudgement pending = *std::exchange(d.pending, std::nullopt);
  // Steps recorded since it closed (another dialog, a tool) keep it: they may rely on it.
  if (app.journal->done.size() != pending.steps) return;
  judge_new_feature(app, pending.feature, pending.mark);
}

void replace_empty_new_feature(AppState& app) {
  DialogSession& d = *app.dialog;
  if (d.feature && d.is_new) {
    const doc::FeatureId id = *d.feature;
    const std::size_t mark = d.mark;
    close_session(app);
    d.pending.reset();
    wait_for_rebuild(app);
    judge_new_feature(app, id, mark, false);
    return;
  }
  if (!d.pending || d.pending->steps != app.journal->done.size()) return;
  const PendingJudgement pending = *std::exchange(d.pending, std::nullopt);
  wait_for_rebuild(app);
  if (app.journal->done.size() == pending.steps) judge_new_feature(app, pending.feature, pending.mark, false);
}

void leave_dialog_of_document(AppState& app) {
  DialogSession& d = *app.dialog;
  if (d.feature) {
    wait_for_rebuild(app);
    drop_empty_new_feature(app);
  }
  if (d.pending) {
    wait_for_rebuild(app);
    judge_pending_feature(app);
  }
  d.pending.reset();
  d.just_added.reset();
  app.selected_feature.reset();
  app.viewport.selection.picks.clear();
  clear_view_reference_picks(app);
}

void confirm_dialog(AppState& app) {
  drop_empty_new_feature(app);
  app.selected_feature.reset();
}

bool cancel_dialog(AppState& app) {
  DialogSession& d = *app.dialog;
  const bool open = d.feature.has_value();
  const std::size_t mark = d.mark;
  close_session(app);
  app.selected_feature.reset();
  if (!open || !doc::rewind_history(*app.journal, *app.document, mark)) return false;
  request_rebuild(app);
  set_status(app.status, i18n::ui("Modifications abandonnees", "Changes discarded"), StatusKind::Neutral);
  app.dialog->held_note = app.status.current;
  return true;
}

void refresh_part_display(AppState& app) {
  const std::size_t index = active_part(app);
  const bool combine_open = app.dialog->feature && app.selected_feature == app.dialog->feature &&
                            index < app.document->parts.size() && [&] {
                              const doc::Feature* f = doc::find_feature(app.document->parts[index], *app.dialog->feature);
                              return f && std::holds_alternative<doc::feature_kind::Combine>(f->kind);
                            }();
  switch_part_state(app);
  const PartState& state = *app.part_state;
  const bool may = app.edit_mode == EditMode::Part && !state.running() && !state.rebuild_again &&
                   !app.assembly->in_place && !combine_open;
  const features::SharedBody shape = app.evaluation ? app.evaluation->snapshot : nullptr;
  const auto& scene = state.display_reuse.scene;
  if (!may || !shape || !scene || !scene->mesh || scene->final_shape.lock() != shape ||
      index >= app.document->parts.size())
    return (void)request_rebuild(app);
  auto resolved = doc::resolve_part(*app.document, index);
  if (!resolved) return (void)request_rebuild(app);
  doc::Part& copy = resolved->part;
  if (app.rollback_marker.active && app.rollback_marker.position < copy.features.size())
    copy.features.resize(app.rollback_marker.position);
  // The colours as the rebuild lays them on its scene, the kept pieces of another rebuild merged after.
  tessellate::DisplayMesh coloured = *scene->mesh;
  const std::optional<std::vector<LinearColor>> faces = face_display_colors_linear(copy, *app.evaluation);
  apply_display_colors(coloured, faces ? std::optional<std::span<const LinearColor>>(*faces) : std::nullopt,
                       app.document->parts[index].color);
  const bool kept_here = app.kept_pieces && app.kept_pieces->part == index;
  if (kept_here) reuse_display_pieces(*app.kept_pieces, coloured, std::uint32_t(shape->topology.faces.size()));
  auto mesh = std::make_shared<const tessellate::DisplayMesh>(std::move(coloured));
  render::set_scene_mesh(app.viewport, mesh);
  // The refinement goes on over the new colours: the faces and triangles are the same.
  if (kept_here) display_refiner_stop(*app.display_refiner);
  else display_refiner_recolour(*app.display_refiner, app.viewport.mesh);
}

}  // namespace vx::app
