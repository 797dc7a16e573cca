/*
 * Turns the open documents and the view into the session text and the recovery copies, and decides
 * what has to go to the writer thread. A round picks the documents whose journal revision or edit
 * hash differs from the pair last sent, posts a snapshot of each, then builds the session record
 * and posts its text when that changed. What must be remembered between calls sits in
 * SessionStore: the pairs, the last text, the times and the message counters. The counters are set
 * against the writer's tally, both to hold back new copies and to tell whether the sent ones were
 * written.
 */
#include "app/documents/session_state.hpp"

#include <fmt/format.h>

#include <memory>

#include "app/assembly_scene/scene_update.hpp"
#include "app/documents/document_job.hpp"
#include "app/documents/open_documents.hpp"
#include "app/log/operation_log.hpp"
#include "app/session/pending_saves.hpp"
#include "app/sketch/editor.hpp"
#include "app/state/form_state.hpp"
#include "app/view/display_mode.hpp"
#include "app/view/view_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/document/steps.hpp"
#include "persist/config.hpp"
#include "record/record.hpp"
#include "record/text.hpp"

namespace vx::app {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::optional<std::string> path_string(const std::optional<std::filesystem::path>& path) {
  if (!path) return std::nullopt;
  return path->native();  // not valid UTF-8: session_text refuses the file
}

CameraState camera_state(const render::Camera& c) { return {c.target, c.yaw, c.pitch, c.roll, c.distance}; }

// In these modes the work in progress sits beside the document, so the journal revision does not
// show it; the edit hash does.
bool editing_feature(const AppState& app) {
  return app.edit_mode == EditMode::Sketch || app.edit_mode == EditMode::Sketch3d || app.edit_mode == EditMode::Form;
}

bool kind_fits_mode(const doc::FeatureKind& kind, EditMode mode) {
  switch (mode) {
    case EditMode::Sketch: return std::holds_alternative<doc::feature_kind::Sketch>(kind);
    case EditMode::Form: return std::holds_alternative<doc::feature_kind::Form>(kind);
    case EditMode::Sketch3d: return std::holds_alternative<doc::feature_kind::Sketch3d>(kind);
    default: return false;
  }
}

// The edit hash, taken at most every half second unless forced; 0 outside the editors.
std::uint64_t current_edit_hash(const AppState& app, SessionStore& store, bool force, Clock::time_point now) {
  // Parked documents are recorded with 0 too, so a document sent outside an editor and then parked
  // unchanged gives the same pair and is not sent again.
  if (!editing_feature(app)) return 0;
  if (!force && store.edit_hash_at && now - *store.edit_hash_at < 500ms) return store.edit_hash;
  const std::optional<doc::Feature> pending = pending_edit_feature(app);
  // Hashing the content rather than counting edits means that a change made and undone between two
  // rounds gives the old hash, and no copy is due.
  store.edit_hash = pending ? record::text_hash(record::text_form(pending->kind)) : 0;
  store.edit_hash_at = now;
  return store.edit_hash;
}

}  // namespace

std::optional<doc::Feature> pending_edit_feature(const AppState& app) {
  // The sketcher keeps its work in sketch_editor and not in edit_copy, so the feature is put
  // together here: the stored one with its sketch and links replaced.
  if (app.editing_feature && app.edit_mode == EditMode::Sketch) {
    const std::size_t part = active_part(app);
    if (part >= app.document->parts.size()) return std::nullopt;
    const doc::Feature* stored = doc::find_feature(app.document->parts[part], *app.editing_feature);
    if (!stored || !std::holds_alternative<doc::feature_kind::Sketch>(stored->kind)) return std::nullopt;
    doc::Feature working = *stored;
    auto& value = std::get<doc::feature_kind::Sketch>(working.kind).value;
    value.sketch = app.sketch_editor->sketch;
    value.links = app.sketch_editor->links;
    return working;
  }
  // edit_copy points to an optional: it is tested first, and the double dereference below reaches
  // the feature inside.
  if (!app.editing_feature || !app.edit_copy->has_value()) return std::nullopt;
  const doc::Feature& working = **app.edit_copy;
  const std::size_t part = active_part(app);
  // The working copy must carry the id of the feature being edited; a copy belonging to another
  // feature gives nothing.
  if (working.id != *app.editing_feature || part >= app.document->parts.size()) return std::nullopt;
  const doc::Feature* stored = doc::find_feature(app.document->parts[part], working.id);
  if (!stored || !kind_fits_mode(stored->kind, app.edit_mode) || !kind_fits_mode(working.kind, app.edit_mode))
    return std::nullopt;
  if (std::holds_alternative<doc::feature_kind::Form>(working.kind)) {
    // The Form editor keeps its cage apart from the feature it opened.
    doc::Feature edited = working;
    auto& value = std::get<doc::feature_kind::Form>(edited.kind).value;
    value.cage = app.form->cage;
    value.smoothness = app.form->smoothness;
    return edited;
  }
  return working;
}

std::vector<SessionDocument> reopen_entries(std::span<const OpenDocument> documents) {
  std::vector<SessionDocument> out;
  for (const OpenDocument& d : documents) {
    const bool modified = document_modified(d);
    // With neither a path nor changes there would be nothing to read the document back from.
    if (!d.path && !modified) continue;
    out.push_back({d.key, path_string(d.path), modified, d.item_tabs, d.item});
  }
  return out;
}

SessionFile current_session(const AppState& app, bool clean) {
  SessionFile s;
  s.application = "Vextrel " + std::string(kVersion);
  s.clean = clean;
  const auto& parked = *app.background_documents;
  // tab_slot is the current document's place among the parked ones. With slot 1 and three parked,
  // one goes before it and two after; a slot of 5 is cut to 3 and puts it last.
  const std::size_t before = std::min(app.tab_slot, parked.size());
  s.documents = reopen_entries(std::span(parked).first(before));
  // Counted after reopen_entries has left some documents out, so that s.current indexes the
  // written list and not the tabs.
  const std::size_t n = s.documents.size();
  const bool editing = editing_feature(app);
  // An open editor counts as a change, so an untitled document whose journal shows none is still
  // written with its edit.
  const bool modified = document_modified(app) || editing;
  s.current = kNoCurrentDocument;
  if (app.document_path || modified) {
    s.documents.push_back(
        {app.document_key, path_string(app.document_path), modified, app.item_tabs, current_item(app)});
    s.current = n;
  }
  for (SessionDocument& d : reopen_entries(std::span(parked).subspan(before))) s.documents.push_back(std::move(d));
  ViewState& v = s.view;
  // The 3D sketch editor is recorded as a Sketch workshop as well; the Form editor alone has its
  // own.
  if (editing && app.editing_feature) {
    if (app.edit_mode == EditMode::Form) v.workshop = workshop::Form{*app.editing_feature};
    else v.workshop = workshop::Sketch{*app.editing_feature};
  }
  // While an editor holds its own marker at the edited feature, the user's is the one kept for its close.
  const RollbackMarker& marker =
      editing && app.saved_rollback_marker ? *app.saved_rollback_marker : app.rollback_marker;
  if (marker.active) v.marker = marker.position;
  v.selected = app.selected_feature;
  if (!editing) v.part_camera = camera_state(app.viewport.camera);
  v.assembly_camera = camera_state(app.assembly_viewport.camera);
  v.display = std::string(display_mode_name(app.viewport.display_mode));
  v.assembly_display = std::string(display_mode_name(app.assembly_viewport.display_mode));
  // Surface is tested first and wins over the render and simulation flags; with none of the three,
  // workspace keeps its initial value.
  if (app.part_workspace_tab == PartWorkspaceTab::Surface) v.workspace = "surface";
  else if (app.render_workspace) v.workspace = "render";
  else if (app.simulation_workspace) v.workspace = "simulation";
  v.visibility = view_state_to_visibility(*app.tree_view);
  return s;
}

void write_session(AppState& app, SessionStore& store, bool force, bool clean) {
  const Clock::time_point now = Clock::now();
  if (store.opening && !document_busy(app)) {
    std::error_code ignored;
    std::filesystem::remove(*store.opening, ignored);
    store.opening.reset();
  }
  // Recovery copies: the current document while modified or edited, parked documents while modified.
  std::vector<std::pair<std::uint64_t, const OpenDocument*>> wanted_parked;
  bool current_wanted = false;
  const std::uint64_t edit_hash = current_edit_hash(app, store, force, now);
  // Both numbers must match: the revision moves with the journal, the hash with an open editor
  // while the revision stands still.
  auto recorded = [&](std::uint64_t key, std::uint64_t revision, std::uint64_t hash) {
    const auto it = store.recovered.find(key);
    return it != store.recovered.end() && it->second == std::pair{revision, hash};
  };
  if ((document_modified(app) || editing_feature(app)) && !recorded(app.document_key, app.journal->revision, edit_hash))
    current_wanted = true;
  for (const OpenDocument& d : *app.background_documents)
    if (document_modified(d) && !recorded(d.key, d.journal.revision, 0)) wanted_parked.emplace_back(d.key, &d);
  // Set once copies have gone out, so that the session text follows them in the same call without
  // waiting for its one-second pace.
  bool pass = false;
  if (current_wanted || !wanted_parked.empty()) {
    // A copy holds the document and its history: while the writer has not yet taken the last ones,
    // the next waits, so that a writer slower than the changes never gathers copies by the hundred.
    const bool writer_behind = store.tally && store.tally->snapshots.load() < store.snapshots_sent;
    // With a last round 100 ms ago the copies wait, and a repaint is asked for after the remaining
    // 150 ms; when the writer alone is behind, after 250 ms. A forced call skips both waits.
    const bool paced =
        !force && ((store.last_recovery_at && now - *store.last_recovery_at < 250ms) || writer_behind);
    if (paced) {
      if (app.ui)
        app.ui->request_repaint(
            store.last_recovery_at && now - *store.last_recovery_at < 250ms
                ? std::chrono::duration_cast<std::chrono::milliseconds>(250ms - (now - *store.last_recovery_at))
                : std::chrono::milliseconds(250));
    } else {
      // The pair is recorded on sending and not on writing, so the next frame does not queue the
      // same copy. A copy raises both counters: sent is compared with written, snapshots_sent with
      // snapshots.
      auto send_copy = [&](std::uint64_t key, std::uint64_t revision, std::uint64_t hash, doc::Document d,
                           doc::SharedHistory history) {
        store.recovered[key] = {revision, hash};
        ++store.sent;
        ++store.snapshots_sent;
        (void)send_save(store.sender, save_message::DocumentSnapshot{recovery_file_path(store.folder, key),
                                                                     std::move(d), std::move(history)});
      };
      if (current_wanted) {
        // The copy holds the open editor's work as one more step, so a restart finds it in the history.
        doc::Document copy = *app.document;
        put_back_animated_assemblies(app, copy);
        doc::SharedHistory history = doc::shared_history_snapshot(*app.journal, 500);
        if (std::optional<doc::Feature> pending = pending_edit_feature(app)) {
          // Looked up in the copy and compared before apply_step changes it: an editor that has
          // changed nothing adds no step. pending_edit_feature has already checked the part's
          // index.
          const doc::Feature* stored = doc::find_feature(copy.parts[active_part(app)], pending->id);
          doc::Step step = doc::step::ReplaceFeature{*pending, std::nullopt, std::nullopt, {}};
          // The braces evaluate from left to right, so the label is read from the step before the
          // step is moved into the shared pointer.
          if (stored && !(*stored == *pending) && doc::apply_step(step, copy))
            history.done.push_back({doc::history_step_label(step), std::make_shared<const doc::Step>(std::move(step))});
        }
        send_copy(app.document_key, app.journal->revision, edit_hash, std::move(copy), std::move(history));
      }
      for (const auto& [key, d] : wanted_parked)
        send_copy(key, d->journal.revision, 0, d->document, doc::shared_history_snapshot(d->journal, 500));
      store.last_recovery_at = now;
      pass = true;
    }
  }
  const SessionFile session = current_session(app, clean);
  const auto text = session_text(session);
  // Unchanged text is not sent again, not even by a forced call, and a session that gives no text
  // leaves the last one in place.
  if (!text || text == store.last_text) return;
  const Clock::time_point later = Clock::now();
  if (force || pass || !store.last_text_at || later - *store.last_text_at >= 1s) {
    // The recovery files this text relies on travel with it: those of the documents marked
    // modified.
    std::vector<std::filesystem::path> keep;
    for (const SessionDocument& d : session.documents)
      if (d.modified) keep.push_back(recovery_file_path(store.folder, d.key));
    ++store.sent;
    (void)send_save(store.sender, save_message::SessionText{std::move(keep), store.folder / "session.json", *text});
    store.last_text = *text;
    store.last_text_at = later;
  } else if (app.ui) {
    app.ui->request_repaint(std::chrono::duration_cast<std::chrono::milliseconds>(1s - (later - *store.last_text_at)));
  }
}

// Snapshots and session texts both count in sent, so one message still waiting is enough to make
// this false.
bool session_copies_confirmed(const SessionStore& store) {
  return !store.tally->failed.load() && store.tally->written.load() == store.sent;
}

void close_session(AppState& app, SessionStore& store) {
  if (store.closed) return;
  // Forced, so that neither pace nor a slow writer holds the last copies back; the wait has to
  // follow it, since sending only queues them.
  write_session(app, store, true, true);
  (void)wait_for_pending_saves(std::chrono::seconds(60));
  store.closed = true;
  log_operation("Session", i18n::model("Fermeture", "Closing"));
}

}  // namespace vx::app
