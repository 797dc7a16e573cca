/*
 * Opens a feature in its editor and closes it again, writing changes back through the journal.
 * Opening leaves the editor in use, rolls the model back to just behind a sketch, prepares a
 * working copy and hands it to begin_open_edit. Closing puts the rollback marker back, then
 * discards a new feature that is still empty or writes the edit back. Plane sketches are edited in
 * the sketcher's own state, 3D sketches in the application's working copy, Forms in the form
 * state. While a sketch is open, the two follow functions carry parameter and plane changes into
 * it.
 */
#include "app/edit/open_edit.hpp"
#include "app/edit/sketch_plane_follow.hpp"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "app/edit/edits.hpp"
#include "app/edit/form_edit.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/edit/undo_steps.hpp"
#include "app/sketch/constraints.hpp"
#include "app/sketch/editor.hpp"
#include "app/sketch/sketch_view.hpp"
#include "app/state/dialog_session.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/feature_fields.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/document/resolve.hpp"
#include "doc-model/edits/model_helpers.hpp"
#include "features/evaluate.hpp"
#include "features/references.hpp"
#include "sketch/model/constraint_info.hpp"
#include "sketch/solve/solve.hpp"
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
  // A missing feature or one of another kind counts as not empty, so it is not taken for a
  // discard.
  const auto* sketch = kind_of<doc::feature_kind::Sketch>(feature);
  return sketch && sketch::is_empty_sketch(sketch->value.sketch);
}

bool empty_sketch3d(const doc::Feature* feature) {
  const auto* sketch = kind_of<doc::feature_kind::Sketch3d>(feature);
  return sketch && sketch->value.points.empty() && sketch->value.curves.empty();
}

void restore_rollback_marker(AppState& app) {
  // Nothing is saved when opening did not move the marker; then neither the marker nor the model
  // is touched.
  if (!app.saved_rollback_marker) return;
  app.rollback_marker = *app.saved_rollback_marker;
  app.saved_rollback_marker.reset();
  request_rebuild(app);
}

// Writes the working copy back when the stored feature is still of its kind; an unchanged copy records
// nothing.
template <class Kind>
void write_back(AppState& app, doc::FeatureId id) {
  // The copy must carry the id being closed, and both it and the stored feature must be of the
  // expected kind; otherwise the commit would overwrite something else.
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

// With keep, emptiness is judged on the working copy, since that is what would be written; without
// it, on the stored feature, since that is what would remain. An empty feature whose adding is no
// longer the last step is not discarded and closes like any other.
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
    // The discard has already cleared the edited id and the mode, so finish_close is not needed.
    return;
  }
  if (keep) write_back<Kind>(app, id);
  finish_close(app, id);
}

// The dimension texts of a sketch feature: its bindings of "c…" fields, in their order.
std::vector<std::pair<std::uint64_t, std::string>> dimension_texts_of(const doc::Part& part, doc::FeatureId id) {
  std::vector<std::pair<std::uint64_t, std::string>> out;
  for (const doc::Binding& b : part.bindings)
    if (b.feature == id)
      if (auto index = doc::constraint_field_index(b.field)) out.emplace_back(*index, b.expression);
  return out;
}

// The part's bindings with feature `id`'s "c…" ones made those of the texts: a binding whose
// constraint still has a text keeps its place with the new expression, the others go, new texts are
// appended. Texts of constraints that are not (or no longer) dimensions are dropped.
std::vector<doc::Binding> merged_bindings(const std::vector<doc::Binding>& bindings, doc::FeatureId id,
                                          const sketch::Sketch& sketch,
                                          const std::vector<std::pair<std::uint64_t, std::string>>& texts) {
  // The texts worth keeping: the index must exist in the edited sketch and name a dimension, and
  // of two texts for one constraint the first wins.
  std::vector<std::pair<std::uint64_t, std::string>> valid;
  for (const auto& [index, text] : texts)
    if (index < sketch.constraints.size() && sketch::is_dimensional(sketch.constraints[index]) &&
        std::none_of(valid.begin(), valid.end(), [&](const auto& v) { return v.first == index; }))
      valid.emplace_back(index, text);
  std::vector<bool> placed(valid.size(), false);
  std::vector<doc::Binding> out;
  // Say feature 3 has texts for constraints 2 and 4, both dimensions, and the part binds c0 of 3,
  // c1 of 5 and c2 of 3. The c0 binding goes, c1 of feature 5 is copied, c2 takes its new text in
  // place, and c4 is appended after the loop.
  for (const doc::Binding& b : bindings) {
    if (b.feature != id || !b.field.starts_with("c")) {
      out.push_back(b);
      continue;
    }
    const auto index = doc::constraint_field_index(b.field);
    if (!index) continue;
    // The placed flag lets a text be used once, so a second binding of the same constraint is
    // dropped.
    for (std::size_t i = 0; i < valid.size(); ++i)
      if (!placed[i] && valid[i].first == *index) {
        placed[i] = true;
        out.push_back({id, b.field, valid[i].second});
        break;
      }
  }
  for (std::size_t i = 0; i < valid.size(); ++i)
    if (!placed[i]) out.push_back({id, fmt::format("c{}", valid[i].first), valid[i].second});
  return out;
}

// Origin, x axis, y axis, three numbers each. The normal is not stored, as it follows from the two
// axes.
std::array<double, 9> frame_array(const features::PlaneFrame& f) {
  return {f.origin.x, f.origin.y, f.origin.z, f.x_axis.x, f.x_axis.y, f.x_axis.z, f.y_axis.x, f.y_axis.y, f.y_axis.z};
}

// The plane as the last rebuild placed it, else a base plane with its offset, else XY.
std::array<double, 9> sketch_plane_of(const AppState& app, const doc::Feature& feature) {
  if (app.evaluation)
    if (auto it = app.evaluation->sketch_frames.find(feature.id); it != app.evaluation->sketch_frames.end())
      return frame_array(it->second);
  const auto* sketch = kind_of<doc::feature_kind::Sketch>(&feature);
  if (sketch)
    if (const auto* base = std::get_if<doc::sketch_plane::Base>(&sketch->value.plane)) {
      features::PlaneFrame f = features::base_plane_frame(base->plane);
      const auto& x = f.x_axis;
      const auto& y = f.y_axis;
      // The offset runs along the cross product of x and y. With axes (1, 0, 0) and (0, 1, 0) that
      // is (0, 0, 1), so an offset of 5 raises the origin's z by 5.
      f.origin.x += base->offset * (x.y * y.z - x.z * y.y);
      f.origin.y += base->offset * (x.z * y.x - x.x * y.z);
      f.origin.z += base->offset * (x.x * y.y - x.y * y.x);
      return frame_array(f);
    }
  return xy_plane_frame;
}

// Writes the sketcher's sketch, links and dimension texts back into feature `id` as one step; nothing
// when they are what was opened.
void write_sketch_back(AppState& app, doc::FeatureId id) {
  const SketchEditor& editor = *app.sketch_editor;
  const std::size_t part_index = active_part(app);
  const doc::Feature* stored = stored_feature(app, id);
  if (!stored || !kind_of<doc::feature_kind::Sketch>(stored)) return;
  // The links are compared apart because the snapshot holds only the sketch and the dimension
  // texts. If no opening snapshot was taken, the sketch is always written.
  if (editor.opened && same_snapshot(*editor.opened, SketchSnapshot{editor.sketch, editor.dimension_texts}) &&
      editor.links == editor.opened_links)
    return;
  // Sketch, links and bindings are changed on a copy of the part and recorded together, so one
  // undo takes all three back.
  doc::Part after = app.document->parts[part_index];
  // Needs no null test: the feature was just found in the part this is a copy of.
  doc::Feature* feature = doc::find_feature(after, id);
  auto& value = std::get<doc::feature_kind::Sketch>(feature->kind).value;
  value.sketch = editor.sketch;
  value.links = editor.links;
  doc::prune_sketch_links(value);
  // Has to follow the assignment of the sketch, because the texts are checked against the edited
  // constraints, not the stored ones.
  after.bindings = merged_bindings(after.bindings, id, value.sketch, editor.dimension_texts);
  const std::string label = fmt::format("{} {}", i18n::ui("Modifier", "Edit"), feature->name);
  auto result = record_replace_part(*app.journal, *app.document, part_index, std::move(after), label);
  if (!result) {
    set_status(app.status, doc::feature_order_error_text(result.error()), StatusKind::Critical);
    return;
  }
  request_rebuild(app);
}

// What the sketcher's header calls the plane: a base plane with its signed offset, a face by its name,
// a construction plane by its feature's name.
std::string plane_label(const doc::Part* part, const doc::SketchPlane& plane) {
  if (const auto* base = std::get_if<doc::sketch_plane::Base>(&plane)) {
    std::string name;
    switch (base->plane) {
      case doc::BasePlane::XY: name = i18n::ui("Plan XY", "XY plane"); break;
      case doc::BasePlane::XZ: name = i18n::ui("Plan XZ", "XZ plane"); break;
      case doc::BasePlane::YZ: name = i18n::ui("Plan YZ", "YZ plane"); break;
    }
    // An offset this small is rounding and is not shown. One of 12.5 reads "XY plane +12.5"; the
    // sign is written for positive values too.
    if (std::abs(base->offset) > 1e-12) name += fmt::format(" {:+}", base->offset);
    return name;
  }
  if (const auto* face = std::get_if<doc::sketch_plane::Face>(&plane))
    return fmt::format("{} {}", i18n::ui("Face", "Face"), face->value.name);
  const auto& datum = std::get<doc::sketch_plane::Datum>(plane);
  // The label stays empty when there is no part or the plane's feature is not found.
  const doc::Feature* f = part ? doc::find_feature(*part, datum.value) : nullptr;
  return f ? f->name : std::string();
}

// The size the sketcher frames an empty sketch with and reaches its far snaps and cuts by: the model
// box's largest side, 60 without a model.
double sketch_model_size(const AppState& app) {
  if (!app.model_bounds) return 60.0;
  double side = 0.0;
  // A box of 40 by 10 by 25 gives 40. A box without extent, or an infinite one, falls back to 60
  // like a missing model.
  for (std::size_t k = 0; k < 3; ++k) side = std::max(side, app.model_bounds->max[k] - app.model_bounds->min[k]);
  return std::isfinite(side) && side > 0.0 ? side : 60.0;
}

// The sketcher takes the sketch of `working` (as it is to be edited: bound values applied, links
// followed), the stored feature's links and its bindings' dimension texts.
void open_in_sketcher(AppState& app, const doc::Feature& working) {
  SketchEditor& editor = *app.sketch_editor;
  const auto& sketch = std::get<doc::feature_kind::Sketch>(working.kind).value;
  const std::size_t part = active_part(app);
  editor.links = sketch.links;
  editor.dimension_texts =
      part < app.document->parts.size() ? dimension_texts_of(app.document->parts[part], working.id)
                                        : std::vector<std::pair<std::uint64_t, std::string>>{};
  editor.default_extent = sketch_model_size(app);
  set_sketch_plane(editor, sketch_plane_of(app, working));
  editor.plane_name = plane_label(part < app.document->parts.size() ? &app.document->parts[part] : nullptr, sketch.plane);
  // Cleared first, so that a failed evaluation of the parameters leaves no values from the sketch
  // edited before.
  editor.parameter_values.clear();
  if (auto values = doc::part_parameter_values(*app.document, part)) editor.parameter_values = std::move(values->values);
  editor.parameter_names = parameter_names(app);
  // Marks the values as current for this revision; follow_sketch_parameters does nothing until the
  // journal moves on.
  editor.parameters_revision = app.journal->revision;
  load_sketch(editor, sketch.sketch);
  // What leaving unchanged compares with: the stored sketch as the editor would have solved it.
  if (const auto* stored = kind_of<doc::feature_kind::Sketch>(stored_feature(app, working.id))) {
    SketchSnapshot opened{stored->value.sketch, editor.dimension_texts};
    (void)sketch::solve_sketch(opened.sketch, editor.solve_options);
    editor.opened = std::move(opened);
    editor.opened_links = stored->value.links;
  }
}

}  // namespace

std::vector<std::string> parameter_names(const AppState& app) {
  std::vector<std::string> names;
  for (const doc::Parameter& p : app.document->parameters) names.push_back(p.name);
  const std::size_t part = active_part(app);
  if (part < app.document->parts.size())
    for (const doc::Parameter& p : app.document->parts[part].parameters) names.push_back(p.name);
  // The sort is needed because unique removes only neighbours. A name that both the document and
  // the part define is then listed once.
  std::stable_sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

void follow_sketch_parameters(AppState& app) {
  SketchEditor& editor = *app.sketch_editor;
  if (app.journal->revision == editor.parameters_revision) return;
  // Noted before the values are computed, so a failed evaluation is tried again at the next
  // journal change and not on each call.
  editor.parameters_revision = app.journal->revision;
  auto values = doc::part_parameter_values(*app.document, active_part(app));
  if (!values || values->values == editor.parameter_values) return;
  editor.parameter_values = std::move(values->values);
  editor.parameter_names = parameter_names(app);
  // Only dimensions given as texts depend on parameters; a sketch without them needs no refresh.
  if (!editor.dimension_texts.empty()) refresh_dimension_expressions(editor);
}

bool open_feature_editor(AppState& app, doc::FeatureId id, bool wait) {
  const doc::Feature* stored = stored_feature(app, id);
  if (!stored) return false;
  // The kind is settled before the open editor is left, so asking for a feature without an editor
  // returns false and disturbs nothing.
  EditMode mode;
  if (kind_of<doc::feature_kind::Sketch>(stored)) mode = EditMode::Sketch;
  else if (kind_of<doc::feature_kind::Sketch3d>(stored)) mode = EditMode::Sketch3d;
  else if (kind_of<doc::feature_kind::Form>(stored)) mode = EditMode::Form;
  else return false;
  leave_open_edit(app);
  const std::size_t part = active_part(app);
  if (mode != EditMode::Form && part < app.document->parts.size()) {
    const doc::Part& p = app.document->parts[part];
    // A sketch at position 2 of 6 features gets the marker 3, just behind itself. For the last
    // feature the marker would equal the feature count, and nothing needs rolling back. An active
    // marker at or before that place also stays.
    const std::uint64_t marker = doc::feature_position(p, id) + 1;
    if (marker < p.features.size() && !(app.rollback_marker.active && app.rollback_marker.position <= marker)) {
      // Leaving the editor before has already put back any marker it had saved, so this does not
      // overwrite one still owed.
      app.saved_rollback_marker = app.rollback_marker;
      app.rollback_marker = {true, marker};
      request_rebuild(app);
      // Without the wait, the code below reads the evaluation from before the rollback;
      // follow_sketch_plane can move the sketch to its new plane later.
      if (wait) wait_for_rebuild(app);
    }
  }
  const doc::Feature* feature = stored_feature(app, id);  // leaving the editor before may have edited the part
  if (!feature) return false;
  doc::Feature working = *feature;
  if (auto* sketch = std::get_if<doc::feature_kind::Sketch>(&working.kind)) {
    // A followed link replaces the whole sketch value. The resolved part supplies only the
    // geometry, so plane and links stay as stored.
    bool linked = false;
    if (app.evaluation)
      if (auto it = app.evaluation->linked_sketches.find(id); it != app.evaluation->linked_sketches.end() && it->second) {
        sketch->value = *it->second;
        linked = true;
      }
    // Otherwise the sketch with its bound dimension values, as the model shows it.
    if (!linked)
      if (auto resolved = doc::resolve_part(*app.document, part))
        if (const doc::Feature* r = doc::find_feature(resolved->part, id))
          if (const auto* rs = std::get_if<doc::feature_kind::Sketch>(&r->kind)) sketch->value.sketch = rs->value.sketch;
  }
  app.viewport.selection.picks.clear();
  // The Form entry reads the stored feature itself and calls begin_open_edit on its own, so the
  // working copy made here is not used for it.
  if (mode == EditMode::Form) edit_form_feature(app, id);
  else begin_open_edit(app, mode, std::move(working));
  return true;
}

void begin_open_edit(AppState& app, EditMode mode, doc::Feature working) {
  // Rises even when the same feature is opened again, which its id alone would not show.
  ++app.edit_openings;
  app.editing_feature = working.id;
  app.selected_feature = working.id;
  // The sketcher takes over the sketch, so the shared working copy is emptied; two copies could
  // drift apart. The other modes keep the feature there.
  if (mode == EditMode::Sketch && kind_of<doc::feature_kind::Sketch>(&working)) {
    open_in_sketcher(app, working);
    app.edit_copy->reset();
  } else {
    *app.edit_copy = std::move(working);
  }
  app.edit_mode = mode;
}

void follow_sketch_plane(AppState& app) {
  if (app.edit_mode != EditMode::Sketch || !app.editing_feature || !app.evaluation) return;
  const auto it = app.evaluation->sketch_frames.find(*app.editing_feature);
  // If the evaluation did not place the sketch, the sketcher keeps the plane it has.
  if (it != app.evaluation->sketch_frames.end()) set_sketch_plane(*app.sketch_editor, frame_array(it->second));
}

bool discard_new_sketch(AppState& app, doc::FeatureId id) {
  return discard_new_feature(app, id, i18n::ui("Esquisse vide abandonnee", "Empty sketch discarded"));
}

// Removes a feature by rewinding the step that added it, so no trace of it stays among the done
// steps. Returns false when that step is not the last one done or the rewind fails; the caller
// then closes the editor the usual way.
bool discard_new_feature(AppState& app, doc::FeatureId id, std::string_view note) {
  doc::UndoJournal& journal = *app.journal;
  if (journal.done.empty()) return false;
  // Any step recorded after the adding is now the last one, so a feature that was edited since is
  // not discarded.
  const auto* added = std::get_if<doc::step::AddFeature>(&journal.done.back());
  if (!added || added->feature.id != id) return false;
  const std::size_t part = active_part(app);
  // A step that names no part is accepted; one that names another part is not, since the same id
  // there is another feature.
  if (added->part && *added->part != part) return false;
  // Read before the rewind, because afterwards the feature has no position.
  const doc::Index position =
      part < app.document->parts.size() ? doc::feature_position(app.document->parts[part], id) : doc::Index(-1);
  if (!doc::rewind_history(journal, *app.document, journal.done.size() - 1)) return false;
  // The list is one shorter now. With the feature at 3, a marker at 5 moves to 4 to stay behind
  // the same neighbour, while a marker at 3 or less lies before the gap and stays.
  if (app.rollback_marker.active && app.rollback_marker.position > position && app.rollback_marker.position > 0)
    --app.rollback_marker.position;
  if (app.selected_feature == id) app.selected_feature.reset();
  // The working copy is not cleared here; callers that hold one reset it themselves.
  app.editing_feature.reset();
  app.edit_mode = EditMode::Part;
  set_status(app.status, note, StatusKind::Neutral);
  // The rebuild asked for here ends with its routine report, which covered the note a frame after it showed.
  app.dialog->held_note = app.status.current;
  request_rebuild(app);
  return true;
}

namespace {

void close_sketch(AppState& app, bool keep) {
  if (!app.editing_feature) {
    app.edit_mode = EditMode::Part;
    return;
  }
  const doc::FeatureId id = *app.editing_feature;
  SketchEditor& editor = *app.sketch_editor;
  // With keep the sketcher's sketch decides, otherwise the stored one, because unsaved drawing is
  // about to be dropped.
  const bool empty = keep ? sketch_is_empty(editor.sketch) : empty_sketch(stored_feature(app, id));
  if (empty && discard_new_sketch(app, id)) return;
  if (keep) write_sketch_back(app, id);
  finish_close(app, id);
}

}  // namespace

void close_sketch_edit(AppState& app, bool keep) {
  // Has to come before the sketch is closed: discarding a new sketch shifts the marker in force,
  // and a marker restored afterwards would miss that shift.
  restore_rollback_marker(app);
  close_sketch(app, keep);
  // A sketch started from inside a Form returns to it, on the model the sketch now makes.
  const std::optional<doc::FeatureId> form = std::exchange(app.sketch_editor->reopen_after_sketch, std::nullopt);
  // The request to return was taken out of the editor above, so it cannot fire again after a later
  // sketch even when this test ends it.
  if (!form || app.edit_mode != EditMode::Part) return;
  if (const doc::Feature* f = stored_feature(app, *form); f && kind_of<doc::feature_kind::Form>(f)) {
    // The Form's context mesh and reference sketches are built from the evaluation, so the rebuild
    // must be finished before it opens.
    wait_for_rebuild(app);
    edit_form_feature(app, *form);
  }
}

void close_sketch3d_edit(AppState& app, bool keep) {
  // Restored first for the same reason as in close_sketch_edit: a discard adjusts the marker in
  // force.
  restore_rollback_marker(app);
  // A spline being drawn is part of what is kept; dropped anyway without keep.
  if (keep && app.end_sketch3d_chain) app.end_sketch3d_chain(app);
  // Runs after the open chain is ended, so that both the emptiness test and the write see the
  // finished spline.
  close_edit<doc::feature_kind::Sketch3d>(app, keep, empty_sketch3d);
}

void leave_open_edit(AppState& app) {
  // Moving on to another feature keeps the work: each editor is closed with keep set. In the other
  // modes there is nothing to close.
  switch (app.edit_mode) {
    case EditMode::Sketch: return close_sketch_edit(app, true);
    case EditMode::Form: return close_form_edit(app, true);
    case EditMode::Sketch3d: return close_sketch3d_edit(app, true);
    default: return;
  }
}

}  // namespace vx::app
