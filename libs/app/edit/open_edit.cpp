#include "app/edit/open_edit.hpp"

#include <type_traits>

#include "app/edit/edits.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/evaluate.hpp"
#include "pennox/i18n/text.hpp"
#include "sketch/model/model.hpp"

namespace vx::app {
namespace {

const doc::Feature* stored_feature(const AppState& app, doc::FeatureId id) {
  const std::size_t i = active_part(app);
  return i < app.document->parts.size() ? doc::find_feature(app.document->parts[i], id) : nullptr;
}

template <class Kind>
const Kind* kind_of(const doc::Feature* feature) {
  return feature ? std::get_if<Kind>(&feature->kind) : nullptr;
}

bool empty_sketch(const doc::Feature* feature) {
  const auto* sketch = kind_of<doc::feature_kind::Sketch>(feature);
  return sketch && sketch::is_empty_sketch(sketch->value.sketch);
}

bool empty_sketch3d(const doc::Feature* feature) {
  const auto* sketch = kind_of<doc::feature_kind::Sketch3d>(feature);
  return sketch && sketch->value.points.empty() && sketch->value.curves.empty();
}

void restore_rollback_marker(AppState& app) {
  if (!app.saved_rollback_marker) return;
  app.rollback_marker = *app.saved_rollback_marker;
  app.saved_rollback_marker.reset();
  request_rebuild(app);
}

// Writes the working copy back when the stored feature is still of its kind; an unchanged copy records
// nothing.
template <class Kind>
void write_back(AppState& app, doc::FeatureId id) {
  const doc::Feature* working = app.edit_copy->has_value() ? &**app.edit_copy : nullptr;
  if (!working || working->id != id || !kind_of<Kind>(working) || !kind_of<Kind>(stored_feature(app, id))) return;
  commit_feature_edit(app, *working, false);
}

void finish_close(AppState& app, doc::FeatureId id) {
  if (app.selected_feature == id) app.selected_feature.reset();
  app.editing_feature.reset();
  app.edit_copy->reset();
  app.edit_mode = EditMode::Part;
}

template <class Kind>
void close_edit(AppState& app, bool keep, bool (*empty)(const doc::Feature*)) {
  if (!app.editing_feature) {
    app.edit_mode = EditMode::Part;
    return;
  }
  const doc::FeatureId id = *app.editing_feature;
  const doc::Feature* working = app.edit_copy->has_value() ? &**app.edit_copy : nullptr;
  const doc::Feature* judged = keep ? working : stored_feature(app, id);
  if (empty && empty(judged) && discard_new_sketch(app, id)) {
    app.edit_copy->reset();
    return;
  }
  if (keep) write_back<Kind>(app, id);
  finish_close(app, id);
}

}  // namespace

bool open_feature_editor(AppState& app, doc::FeatureId id, bool wait) {
  const doc::Feature* stored = stored_feature(app, id);
  if (!stored) return false;
  EditMode mode;
  if (kind_of<doc::feature_kind::Sketch>(stored)) mode = EditMode::Sketch;
  else if (kind_of<doc::feature_kind::Sketch3d>(stored)) mode = EditMode::Sketch3d;
  else if (kind_of<doc::feature_kind::Form>(stored)) mode = EditMode::Form;
  else return false;
  leave_open_edit(app);
  const std::size_t part = active_part(app);
  if (mode != EditMode::Form && part < app.document->parts.size()) {
    const doc::Part& p = app.document->parts[part];
    const std::uint64_t marker = doc::feature_position(p, id) + 1;
    if (marker < p.features.size() && !(app.rollback_marker.active && app.rollback_marker.position <= marker)) {
      app.saved_rollback_marker = app.rollback_marker;
      app.rollback_marker = {true, marker};
      request_rebuild(app);
      if (wait) wait_for_rebuild(app);
    }
  }
  const doc::Feature* feature = stored_feature(app, id);  // leaving the editor before may have edited the part
  if (!feature) return false;
  doc::Feature working = *feature;
  if (auto* sketch = std::get_if<doc::feature_kind::Sketch>(&working.kind); sketch && app.evaluation)
    if (auto it = app.evaluation->linked_sketches.find(id); it != app.evaluation->linked_sketches.end() && it->second)
      sketch->value = *it->second;
  app.viewport.selection.picks.clear();
  begin_open_edit(app, mode, std::move(working));
  return true;
}

void begin_open_edit(AppState& app, EditMode mode, doc::Feature working) {
  app.editing_feature = working.id;
  app.selected_feature = working.id;
  *app.edit_copy = std::move(working);
  app.edit_mode = mode;
}

bool discard_new_sketch(AppState& app, doc::FeatureId id) {
  doc::UndoJournal& journal = *app.journal;
  if (journal.done.empty()) return false;
  const auto* added = std::get_if<doc::step::AddFeature>(&journal.done.back());
  if (!added || added->feature.id != id) return false;
  const std::size_t part = active_part(app);
  if (added->part && *added->part != part) return false;
  const doc::Index position =
      part < app.document->parts.size() ? doc::feature_position(app.document->parts[part], id) : doc::Index(-1);
  if (!doc::rewind_history(journal, *app.document, journal.done.size() - 1)) return false;
  if (app.rollback_marker.active && app.rollback_marker.position > position && app.rollback_marker.position > 0)
    --app.rollback_marker.position;
  if (app.selected_feature == id) app.selected_feature.reset();
  app.editing_feature.reset();
  app.edit_mode = EditMode::Part;
  set_status(app.status, i18n::ui("Esquisse vide abandonnee", "Empty sketch discarded"), StatusKind::Neutral);
  request_rebuild(app);
  return true;
}

void close_sketch_edit(AppState& app, bool keep) {
  restore_rollback_marker(app);
  close_edit<doc::feature_kind::Sketch>(app, keep, empty_sketch);
}

void close_form_edit(AppState& app, bool keep) { close_edit<doc::feature_kind::Form>(app, keep, nullptr); }

void close_sketch3d_edit(AppState& app, bool keep) {
  restore_rollback_marker(app);
  close_edit<doc::feature_kind::Sketch3d>(app, keep, empty_sketch3d);
}

void leave_open_edit(AppState& app) {
  switch (app.edit_mode) {
    case EditMode::Sketch: return close_sketch_edit(app, true);
    case EditMode::Form: return close_form_edit(app, true);
    case EditMode::Sketch3d: return close_sketch3d_edit(app, true);
    default: return;
  }
}

}  // namespace vx::app
