#include "app/edit/edits.hpp"

#include <algorithm>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "app/assembly_scene/scene_update.hpp"
#include "app/edit/open_edit.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/edit/undo_steps.hpp"
#include "app/sketch/editor.hpp"
#include "app/state/dialog_session.hpp"
#include "app/state/form_state.hpp"
#include "doc-model/document/dependencies.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/edits/part_annotations.hpp"
#include "pennox/i18n/text.hpp"
#include "record/record.hpp"

namespace vx::app {
namespace {

doc::Part* active_part_record(AppState& app) {
  const std::size_t i = active_part(app);
  return i < app.document->parts.size() ? &app.document->parts[i] : nullptr;
}

// Shows a refused edit; false.
bool refused(AppState& app, const doc::FeatureOrderError& error) {
  set_status(app.status, doc::feature_order_error_text(error), StatusKind::Critical);
  return false;
}

// Streams a text form against another one, stopping at the first difference.
class MatchSink final : public record::TextSink {
 public:
  explicit MatchSink(std::string_view expected) : rest_(expected) {}
  bool write(std::string_view piece) override {
    if (!rest_.starts_with(piece)) return false;
    rest_.remove_prefix(piece.size());
    return true;
  }
  bool done() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

bool same_text(const doc::Feature& a, const doc::Feature& b) {
  const std::string text = record::text_form(a);
  MatchSink sink(text);
  return record::text_form(b, sink) && sink.done();
}

bool recorded(AppState& app, const doc::EditResult& result) {
  if (!result) return refused(app, result.error());
  request_rebuild(app);
  return true;
}

// Whether the open dialog's own steps (those after its mark) made the feature: a face click in it adds
// the point with the hole's new reference. A point made before, with the Point tool, is the user's.
bool made_in_open_dialog(const AppState& app, doc::FeatureId id) {
  const auto has = [&](const doc::Part& p) { return doc::find_feature(p, id) != nullptr; };
  for (std::size_t k = app.dialog->mark; k < app.journal->done.size(); ++k) {
    const doc::Step& step = app.journal->done[k];
    if (const auto* add = std::get_if<doc::step::AddFeature>(&step); add && add->feature.id == id) return true;
    if (const auto* replace = std::get_if<doc::step::ReplacePart>(&step);
        replace && replace->before && !has(*replace->before) && has(replace->after))
      return true;
  }
  return false;
}

// The construction points made by face clicks in the open dialog that `edited`, a hole, no longer drills
// at and that no other feature uses.
std::vector<doc::FeatureId> face_points_left_behind(const AppState& app, const doc::Part& part,
                                                    const doc::Feature& edited) {
  if (app.dialog->feature != edited.id) return {};
  const doc::Feature* current = doc::find_feature(part, edited.id);
  const auto* before = current ? std::get_if<doc::feature_kind::Hole>(&current->kind) : nullptr;
  const auto* after = std::get_if<doc::feature_kind::Hole>(&edited.kind);
  if (!before || !after) return {};
  std::vector<doc::FeatureId> out;
  for (const doc::PointRef& p : before->value.points) {
    const auto* datum = std::get_if<doc::point_ref::Datum>(&p);
    if (!datum || std::ranges::find(after->value.points, p) != after->value.points.end()) continue;
    const doc::Feature* point = doc::find_feature(part, datum->value);
    const auto* c = point ? std::get_if<doc::feature_kind::Construction>(&point->kind) : nullptr;
    if (!c || !std::holds_alternative<doc::construction::FacePoint>(c->value)) continue;
    const bool used = std::ranges::any_of(part.features, [&](const doc::Feature& f) {
      const std::vector<doc::FeatureId> refs = doc::referenced_feature_ids(f.id == edited.id ? edited : f);
      return std::ranges::find(refs, datum->value) != refs.end();
    });
    if (!used && std::ranges::find(out, datum->value) == out.end() && made_in_open_dialog(app, datum->value))
      out.push_back(datum->value);
  }
  return out;
}

}  // namespace

void commit_feature_edit(AppState& app, const doc::Feature& feature, bool merge) {
  doc::Part* part = active_part_record(app);
  if (part) {
    const doc::Feature* current = doc::find_feature(*part, feature.id);
    if (current && same_text(*current, feature)) return;
    // A face point the hole dropped goes with it, in the same step: left behind, it would stand in the
    // model and the history for nothing.
    if (const std::vector<doc::FeatureId> gone = face_points_left_behind(app, *part, feature); !gone.empty()) {
      doc::Part after = *part;
      for (const doc::FeatureId id : gone) {
        const doc::Index at = doc::feature_position(after, id);
        after.features.erase(after.features.begin() + static_cast<std::ptrdiff_t>(at));
        std::erase_if(after.bindings, [&](const doc::Binding& b) { return b.feature == id; });
        if (app.rollback_marker.active && app.rollback_marker.position > at) --app.rollback_marker.position;
      }
      after.features[doc::feature_position(after, feature.id)] = feature;
      recorded(app, record_replace_part(*app.journal, *app.document, active_part(app), std::move(after),
                                        fmt::format("{}{}", i18n::ui("Modifier ", "Edit "), feature.name)));
      return;
    }
  }
  recorded(app, doc::edit_feature(*app.journal, *app.document, feature, merge));
}

namespace {

std::expected<doc::FeatureId, doc::FeatureOrderError> add_to_history(AppState& app, doc::Feature feature,
                                                                      bool by_control) {
  doc::Part* part = active_part_record(app);
  if (!part) return std::unexpected(doc::edit_error::PartNotFound{});
  const std::size_t before = app.journal->done.size();
  if (feature.id.value == 0 || doc::find_feature(*part, feature.id))
    feature.id = doc::FeatureId{std::max<std::uint32_t>(part->next_id, 1)};
  for (const doc::Feature& f : part->features) feature.id.value = std::max(feature.id.value, f.id.value + 1);
  const doc::FeatureId id = feature.id;
  // The id is used up even when the step is refused: it never names two different features.
  part->next_id = std::max(part->next_id, id.value + 1);
  std::optional<doc::Index> at;
  if (app.rollback_marker.active && app.rollback_marker.position < part->features.size())
    at = app.rollback_marker.position;
  auto added = record_add_feature(*app.journal, *app.document, std::move(feature), std::nullopt, at);
  if (!added) return std::unexpected(added.error());
  if (at) ++app.rollback_marker.position;  // the new feature shows with the ones before the marker
  request_rebuild(app);
  // Selected, its dialog opens on it; just added, cancelling that dialog takes the whole creation back.
  app.selected_feature = id;
  app.body_selected = false;
  app.dialog->just_added = JustAdded{id, before, by_control};
  return id;
}

}  // namespace

std::optional<doc::FeatureId> insert_feature(AppState& app, doc::Feature feature) {
  auto added = add_to_history(app, std::move(feature), false);
  if (!added) {
    (void)refused(app, added.error());
    return std::nullopt;
  }
  return *added;
}

std::expected<doc::FeatureId, std::string> insert_control_feature(AppState& app, doc::Feature feature) {
  auto added = add_to_history(app, std::move(feature), true);
  if (!added) return std::unexpected(doc::feature_order_error_text(added.error()));
  return *added;
}

std::expected<std::size_t, std::string> remove_feature_by_id(AppState& app, doc::FeatureId id) {
  // An editor left open would write its feature back into the history after the cut.
  leave_open_edit(app);
  doc::Part* part = active_part_record(app);
  if (!part) return std::unexpected(doc::feature_order_error_text(doc::edit_error::PartNotFound{}));
  const doc::Index at = doc::feature_position(*part, id);
  if (at >= part->features.size()) return std::unexpected(doc::feature_order_error_text(doc::edit_error::NotFound{}));
  doc::Part after = *part;
  const std::string name = part->features[at].name;
  const std::vector<doc::FeatureId> removed = doc::truncate_features(after, at);
  auto result = record_replace_part(*app.journal, *app.document, active_part(app), std::move(after),
                                    fmt::format("{}{}", i18n::ui("Effacer a partir de ", "Delete from "), name));
  if (!result) return std::unexpected(doc::feature_order_error_text(result.error()));
  if (app.selected_feature && std::find(removed.begin(), removed.end(), *app.selected_feature) != removed.end())
    app.selected_feature.reset();
  if (app.rollback_marker.active && app.rollback_marker.position >= at) app.rollback_marker.active = false;
  request_rebuild(app);
  return removed.size();
}

bool delete_selection(AppState& app) {
  if (app.selected_feature) {
    if (!recorded(app, record_remove_feature(*app.journal, *app.document, *app.selected_feature))) return false;
    app.selected_feature.reset();
    return true;
  }
  if (!app.body_selected || !app.selected_body) return false;
  doc::Part* part = active_part_record(app);
  if (!part) return false;
  doc::Feature remove;
  remove.id = doc::FeatureId{std::max<std::uint32_t>(part->next_id, 1)};
  doc::FeatureKind kind = doc::feature_kind::RemoveBody{doc::RemoveBodyFeature{{*app.selected_body}}};
  remove.name = doc::unique_feature_name(*part, doc::default_feature_name(kind));
  remove.kind = std::move(kind);
  if (!insert_feature(app, std::move(remove))) return false;
  app.selected_body.reset();
  return true;
}

void move_selected_feature(AppState& app, int offset) {
  const doc::Part* part = active_part_record(app);
  if (!app.selected_feature || !part) return;
  const doc::Index i = doc::feature_position(*part, *app.selected_feature);
  if (i >= part->features.size()) return;
  const long long j = static_cast<long long>(i) + offset;
  if (j < 0 || j >= static_cast<long long>(part->features.size())) return;
  move_feature(app, *app.selected_feature, static_cast<doc::Index>(j));
}

bool move_feature(AppState& app, doc::FeatureId id, doc::Index position) {
  return recorded(app, record_move_feature(*app.journal, *app.document, id, position));
}

bool replace_document(AppState& app, doc::Document document, std::string label) {
  return recorded(app, record_replace_document(*app.journal, *app.document, std::move(document), std::move(label)));
}

bool rename_item(AppState& app, doc::DocumentItem item, std::string name, std::string label) {
  return recorded(app, doc::apply_and_record(*app.journal, *app.document,
                                             doc::step::RenameItem{item, std::move(name), std::move(label), std::nullopt}));
}

bool replace_drawing(AppState& app, doc::Index index, std::optional<doc::Drawing> drawing, std::string label) {
  return recorded(app,
                  record_replace_drawing(*app.journal, *app.document, index, std::move(drawing), std::move(label)));
}

void toggle_suppressed(AppState& app) {
  const doc::Part* part = active_part_record(app);
  if (!app.selected_feature || !part) return;
  const doc::Feature* feature = doc::find_feature(*part, *app.selected_feature);
  if (!feature) return;
  doc::Feature flipped = *feature;
  flipped.suppressed = !flipped.suppressed;
  commit_feature_edit(app, flipped, false);
}

void undo_redo(AppState& app, bool redo) {
  if (app.edit_mode == EditMode::Sketch) {
    (void)(redo ? sketch_redo(*app.sketch_editor) : sketch_undo(*app.sketch_editor));
    return;
  }
  // The Form editor holds its cage apart from the document: its own history goes first.
  if (app.edit_mode == EditMode::Form) {
    (void)step_form_history(*app.form, redo);
    return;
  }
  end_assembly_animations(app);
  auto label = redo ? doc::redo_history_step(*app.journal, *app.document)
                    : doc::undo_history_step(*app.journal, *app.document);
  if (!label) return;
  if (redo) doc::lift_feature_counter(app.journal->done.back(), *app.document);
  // Undone below the open dialog's mark: a discard must not keep what is done from here on.
  if (DialogSession& d = *app.dialog; d.feature && app.journal->done.size() < d.mark) {
    d.mark = app.journal->done.size();
    d.is_new = false;
  }
  request_rebuild(app);
  // The assembly's view shows what the step put back, not the placements it had before.
  show_recorded_assembly(app);
  set_status_owned(app.status,
                   fmt::format("{} : {}", redo ? i18n::ui("Retabli", "Redone") : i18n::ui("Annule", "Undone"), *label),
                   StatusKind::Neutral);
  // The history is the document's: a step of another workspace (an assembly's mate undone from the part)
  // changes nothing here to see, so what was undone stays named over the routine report of the rebuild.
  app.dialog->held_note = app.status.current;
}

void undo(AppState& app) { undo_redo(app, false); }
void redo(AppState& app) { undo_redo(app, true); }

void note_feature_added(AppState& app, doc::FeatureId id, std::size_t steps_before) {
  app.dialog->just_added = JustAdded{id, steps_before};
}

}  // namespace vx::app
