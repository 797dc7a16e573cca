/*
 * Turns the active part's features into timeline chips and carries out what the user asks of them.
 * Requests come in through apply_timeline_requests, which changes the selection, the feature order
 * or the rollback marker in AppState; chips are then read back from that state and the latest
 * evaluation. Outcomes and chips are kept in two layers, the chips depending on the build count of
 * the outcomes. The geometry helpers near the end turn pointer positions into list positions,
 * which the same requests carry.
 */
#include "app/timeline/timeline.hpp"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include <fmt/format.h>

#include "app/base/feature_icon.hpp"
#include "app/dialogs/dialog_feed.hpp"
#include "app/edit/edits.hpp"
#include "app/edit/open_edit.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/selection/selection.hpp"
#include "app/timeline/chip_status.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {

namespace {

// An empty name stands for no active part or an index past the end, so callers can format it
// without a check.
std::string name_at(const AppState& app, std::size_t index) {
  const doc::Part* part = active_part_record(app);
  return part && index < part->features.size() ? part->features[index].name : std::string();
}

// Looks the feature up by id, which still finds it after a move has changed its index.
std::string name_of(const AppState& app, doc::FeatureId id) {
  const doc::Part* part = active_part_record(app);
  const doc::Feature* f = part ? doc::find_feature(*part, id) : nullptr;
  return f ? f->name : std::string();
}

// The timeline's selection means the feature, not one of its bodies.
void select(AppState& app, doc::FeatureId id) {
  app.selected_feature = id;
  app.body_selected = false;
}

// The feature is selected first because toggling and deleting take no id and act on the selection.
// n is the feature count read before the request was applied.
void apply_chip_action(AppState& app, const TimelineChipAction& a, std::size_t n) {
  select(app, a.feature);
  switch (a.action) {
    case TimelineAction::EditSketch: (void)open_feature_editor(app, a.feature, false); break;
    case TimelineAction::ToggleSuppression: toggle_suppressed(app); break;
    case TimelineAction::MoveBy: {
      const doc::Part* part = active_part_record(app);
      if (!part) break;
      // Signed arithmetic lets a step before the first feature come out as -1 and be refused,
      // where an unsigned index would wrap to a huge value.
      const auto i = static_cast<std::int64_t>(doc::feature_position(*part, a.feature));
      const std::int64_t target = i + a.delta;
      // The test on i also refuses a feature that was not found. With n = 5, moving index 4 by +1
      // gives 5 and does nothing.
      if (i < static_cast<std::int64_t>(n) && target >= 0 && target < static_cast<std::int64_t>(n))
        (void)move_feature(app, a.feature, static_cast<doc::Index>(target));
      break;
    }
    case TimelineAction::Delete: (void)delete_selection(app); break;
    case TimelineAction::DeleteFromHere: {
      // On success the result holds the number shown in the status line; otherwise it holds the
      // error text, which is moved into the status.
      auto removed = remove_feature_by_id(app, a.feature);
      if (removed)
        set_status_owned(app.status,
                         fmt::format("{} {}", *removed,
                                     i18n::ui("fonction(s) effacee(s) (Ctrl Z : annuler)",
                                              "feature(s) deleted (Ctrl Z: undo)")),
                         StatusKind::Neutral);
      else
        set_status_owned(app.status, std::move(removed.error()), StatusKind::Critical);
      break;
    }
  }
}

}  // namespace

std::size_t timeline_feature_count(const AppState& app) {
  const doc::Part* part = active_part_record(app);
  return part ? part->features.size() : 0;
}

// The position counts the features in front of the marker. An inactive marker stands at the end,
// and a stored position is cut to the current count: 7 with only 5 features left gives 5.
std::size_t timeline_marker_position(const AppState& app) {
  const std::size_t n = timeline_feature_count(app);
  return app.rollback_marker.active ? std::min<std::size_t>(app.rollback_marker.position, n) : n;
}

// Returns true only when the marker really changed, and only then asks for a rebuild, so dragging
// over the same place costs nothing. A position at or past the end removes the marker, and also
// stops a running replay even if there was no marker to remove.
bool set_rollback_marker(AppState& app, std::size_t position) {
  const std::size_t n = timeline_feature_count(app);
  RollbackMarker& marker = app.rollback_marker;
  if (position >= n) {
    app.replay_next_step.reset();
    if (!marker.active) return false;
    marker = {};
  } else {
    if (marker.active && marker.position == position) return false;
    marker = {true, position};
  }
  request_rebuild(app);
  return true;
}

// The parts of a request are applied in a fixed order, and the later ones see the state the
// earlier ones left. A marker request at the end would thus cancel a replay started by the same
// request.
void apply_timeline_requests(AppState& app, const TimelineRequests& r) {
  const std::size_t n = timeline_feature_count(app);
  if (r.replay) app.replay_next_step = *r.replay;
  // A chip clicked while the open dialog waits for a sketch or a construction feature goes to the dialog.
  if (r.clicked && !tree_feature_to_dialog(app, *r.clicked)) select(app, *r.clicked);
  if (r.move) {
    select(app, r.move->feature);
    // The feature stays selected even if the move is refused; only the status text depends on
    // success.
    if (move_feature(app, r.move->feature, r.move->target))
      set_status_owned(app.status,
                       fmt::format("{} {}", name_of(app, r.move->feature),
                                   i18n::ui("deplacee dans l'historique (Ctrl Z : annuler)",
                                            "moved in the history (Ctrl Z: undo)")),
                       StatusKind::Neutral);
  }
  if (r.marker) {
    const std::size_t p = *r.marker;
    (void)set_rollback_marker(app, p);
    // A marker at the end is removed, not placed after a feature, so no text is set for it.
    if (p < n)
      set_status_owned(app.status,
                       fmt::format("{} {}", i18n::ui("Repere place apres", "Marker placed after"),
                                   name_at(app, p > 0 ? p - 1 : 0)),
                       StatusKind::Neutral);
  }
  if (r.action) apply_chip_action(app, *r.action, n);
}

// Moves the marker at most one feature per call once the time is reached, and returns whether the
// replay goes on. The next time is counted from now, so a late frame delays the replay and does
// not cause a burst of steps.
bool step_replay(AppState& app, double now) {
  if (!app.replay_next_step) return false;
  if (now >= *app.replay_next_step) {
    const std::size_t n = timeline_feature_count(app);
    const std::size_t m = timeline_marker_position(app);
    // With 5 features, a marker at 3 goes to 4; from 4 the next step would be the end, so the
    // replay stops and the marker is removed.
    if (m + 1 < n) {
      app.replay_next_step = now + kReplayStepSeconds;
      (void)set_rollback_marker(app, m + 1);
    } else {
      app.replay_next_step.reset();
      (void)set_rollback_marker(app, n);
    }
  }
  // Asked for on waiting frames too, since without a new frame nothing would call this again to
  // notice that the time has come.
  if (app.ui) app.ui->request_repaint(kReplayRepaint);
  return app.replay_next_step.has_value();
}

std::vector<TimelineChip> timeline_chips(const AppState& app) {
  std::vector<TimelineChip> chips;
  timeline_chips(app, chips);
  return chips;
}

namespace {

// Needs one status entry per feature of the active part, in the same order, as both are read with
// the same index. A null entry means no outcome and leaves the chip without an error.
void fill_chips(const AppState& app, std::span<const features::FeatureStatus* const> statuses,
                std::vector<TimelineChip>& chips) {
  // Clearing keeps the vector's memory, so refilling a kept list of similar length need not
  // allocate it again.
  chips.clear();
  const doc::Part* part = active_part_record(app);
  if (!part) return;
  const std::size_t m = timeline_marker_position(app);
  chips.reserve(part->features.size());
  for (std::size_t i = 0; i < part->features.size(); ++i) {
    const doc::Feature& f = part->features[i];
    TimelineChip chip;
    chip.feature = f.id;
    chip.name = f.name;
    chip.icon = feature_icon(f.kind);
    // Selection wins over the marker: a selected chip behind the marker looks selected, not rolled
    // back.
    chip.look = app.selected_feature == f.id ? ChipLook::Selected : i < m ? ChipLook::Evaluated : ChipLook::RolledBack;
    chip.suppressed = f.suppressed;
    if (statuses[i])
      if (const auto* failed = std::get_if<features::feature_status::Failed>(statuses[i])) chip.error = failed->text;
    chips.push_back(chip);
  }
}

// Compares ownership and not addresses. The weak pointer keeps its control block alive, so a new
// evaluation placed at a freed one's address still counts as different. Two empty pointers count
// as the same.
bool same_evaluation(const std::weak_ptr<const features::PartEvaluation>& kept,
                     const std::shared_ptr<const features::PartEvaluation>& shown) {
  return !kept.owner_before(shown) && !shown.owner_before(kept);
}

}  // namespace

void timeline_chips(const AppState& app, std::vector<TimelineChip>& chips) {
  const doc::Part* part = active_part_record(app);
  const FeatureOutcomes* outcomes = app.evaluation ? &app.evaluation->statuses : nullptr;
  const std::vector<const features::FeatureStatus*> statuses =
      part ? first_outcomes(part->features, outcomes) : std::vector<const features::FeatureStatus*>{};
  fill_chips(app, statuses, chips);
}

// The kept pointers lead into the evaluation's own status list, which the weak pointer does not
// keep alive. They may be used only while that evaluation is the app's current one; call this
// again each time so that a replaced evaluation is noticed before a pointer is read.
const std::vector<const features::FeatureStatus*>& kept_first_outcomes(const AppState& app, KeptOutcomes& kept) {
  const doc::Part* part = active_part_record(app);
  const std::size_t index = active_part(app);
  const std::size_t count = part ? part->features.size() : 0;
  // The address and count of the features catch a list that was reallocated or resized without a
  // new journal revision.
  const void* data = part ? part->features.data() : nullptr;
  if (kept.made && kept.revision == app.journal->revision && kept.document_key == app.document_key &&
      kept.part == index && kept.features == count && kept.feature_data == data &&
      same_evaluation(kept.evaluation, app.evaluation))
    return kept.first;
  kept.first.clear();
  if (part) kept.first = first_outcomes(part->features, app.evaluation ? &app.evaluation->statuses : nullptr);
  kept.revision = app.journal->revision;
  kept.document_key = app.document_key;
  kept.part = index;
  kept.features = count;
  kept.feature_data = data;
  kept.evaluation = app.evaluation;
  kept.made = true;
  // The chips compare this count to learn that the outcomes were gathered again.
  ++kept.builds;
  return kept.first;
}

// The outcomes are brought up to date first, even when the chips turn out to be unchanged, because
// their build count is part of the comparison. A new selection or marker remakes only the chips,
// not the outcomes.
const std::vector<TimelineChip>& kept_timeline_chips(const AppState& app, KeptTimelineChips& kept) {
  const std::vector<const features::FeatureStatus*>& statuses = kept_first_outcomes(app, kept.outcomes);
  const std::size_t m = timeline_marker_position(app);
  if (kept.made && kept.outcome_builds == kept.outcomes.builds && kept.selected == app.selected_feature &&
      kept.marker == m)
    return kept.chips;
  fill_chips(app, statuses, kept.chips);
  kept.outcome_builds = kept.outcomes.builds;
  kept.selected = app.selected_feature;
  kept.marker = m;
  kept.made = true;
  ++kept.builds;
  return kept.chips;
}

// An error takes the first line before the suppressed mark, so a chip with both shows the error;
// the drag hint follows on a second line.
std::string chip_tooltip(const TimelineChip& chip) {
  const std::string first = chip.error       ? fmt::format("{} - {}", chip.name, *chip.error)
                            : chip.suppressed ? fmt::format("{} {}", chip.name, i18n::ui("(suspendue)", "(suppressed)"))
                                              : std::string(chip.name);
  return fmt::format("{}\n{}", first, i18n::ui("Glisser pour deplacer", "Drag to reorder"));
}

std::vector<const features::FeatureStatus*> first_outcomes(std::span<const doc::Feature> features,
                                                           const FeatureOutcomes* outcomes) {
  std::vector<const features::FeatureStatus*> out(features.size(), nullptr);
  if (!outcomes || outcomes->empty()) return out;
  std::unordered_map<std::uint32_t, const features::FeatureStatus*> first;
  first.reserve(outcomes->size());
  // Bound by reference, so the stored address is that of the status inside the caller's list. The
  // result is valid only as long as that list is neither changed nor destroyed.
  for (const auto& [id, status] : *outcomes) first.emplace(id.value, &status);  // a later one leaves it
  for (std::size_t i = 0; i < features.size(); ++i)
    if (const auto found = first.find(features[i].id.value); found != first.end()) out[i] = found->second;
  return out;
}

// Copies each status out, so the result may outlive the outcomes it was made from.
std::vector<std::optional<features::FeatureStatus>> chip_feature_statuses(std::span<const doc::Feature> features,
                                                                          const FeatureOutcomes* outcomes) {
  std::vector<std::optional<features::FeatureStatus>> out;
  out.reserve(features.size());
  for (const features::FeatureStatus* status : first_outcomes(features, outcomes))
    out.push_back(status ? std::optional(*status) : std::nullopt);
  return out;
}

// An empty skip equals no index, so all centres take part. The comparison is strict: a centre
// exactly at x is not counted.
std::size_t centres_left_of(std::span<const float> centres, float x, std::optional<std::size_t> skip) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < centres.size(); ++i)
    if (i != skip && centres[i] < x) ++count;
  return count;
}

// Finds where to draw the line among the other chips; the centres must rise from left to right.
// For centres 20, 60, 100 with the first dragged, x = 70 has one other on its left and gives the
// middle of 60 and 100, 80. Before the first other it gives 60 - 16 = 44, after the last 100 + 16
// = 116.
float insertion_line_x(std::span<const float> centres, std::size_t dragged, float x) {
  std::vector<float> others;
  for (std::size_t i = 0; i < centres.size(); ++i)
    if (i != dragged) others.push_back(centres[i]);
  // A lone chip has no neighbours to measure from, so the line stays at its own centre, or at x if
  // the index is out of range.
  if (others.empty()) return dragged < centres.size() ? centres[dragged] : x;
  const std::size_t t = centres_left_of(centres, x, dragged);
  if (t == 0) return others.front() - 16.0f;
  if (t == others.size()) return others.back() + 16.0f;
  return 0.5f * (others[t - 1] + others[t]);
}

// The dropped chip is left out of the count, so the result is its index once it has been taken out
// of the list. With centres 20, 60, 100, dropping the first at x = 70 gives 1; at x = 50 it gives
// 0, its old place, and so nothing.
std::optional<std::size_t> chip_drop_target(std::span<const float> centres, std::size_t dropped, float x) {
  const std::size_t t = centres_left_of(centres, x, dropped);
  if (t == dropped) return std::nullopt;
  return t;
}

// No chip is left out here, since the marker stands between chips: with centres 20, 60, 100, x =
// 70 gives position 2. Nothing is returned when the marker is already there.
std::optional<std::size_t> marker_drag_position(std::span<const float> previous_centres, float x, std::size_t m) {
  const std::size_t p = centres_left_of(previous_centres, x);
  if (p == m) return std::nullopt;
  return p;
}

// Each row carries a finished request, so choosing one only means passing it to
// apply_timeline_requests. The two move rows are offered at the ends of the list as well;
// apply_chip_action drops a target outside it.
std::vector<ChipMenuRow> feature_chip_menu(const doc::Feature& feature, std::size_t i, std::size_t n) {
  std::vector<ChipMenuRow> rows;
  const auto act = [&](TimelineAction a, int delta) {
    TimelineRequests r;
    r.action = TimelineChipAction{feature.id, a, delta};
    return r;
  };
  if (std::holds_alternative<doc::feature_kind::Sketch>(feature.kind) ||
      std::holds_alternative<doc::feature_kind::Sketch3d>(feature.kind))
    rows.push_back({"pencil-ruler", std::string(i18n::ui("Modifier l'esquisse", "Edit sketch")), {}, false,
                    act(TimelineAction::EditSketch, 0)});
  TimelineRequests marker;
  // The marker position counts the features before it, so after index i means i + 1. On the last
  // chip that equals the count and removes the marker.
  marker.marker = i + 1;
  rows.push_back({"history", std::string(i18n::ui("Placer le repere apres", "Place marker after")), {}, false, marker});
  rows.push_back({"eye-off",
                  std::string(feature.suppressed ? i18n::ui("Reactiver", "Resume") : i18n::ui("Suspendre", "Suppress")),
                  {}, false, act(TimelineAction::ToggleSuppression, 0)});
  rows.push_back({"chevron-left", std::string(i18n::ui("Monter", "Move earlier")), {}, false, act(TimelineAction::MoveBy, -1)});
  rows.push_back({"chevron-right", std::string(i18n::ui("Descendre", "Move later")), {}, false, act(TimelineAction::MoveBy, +1)});
  rows.push_back({"trash-2", std::string(i18n::ui("Supprimer", "Delete")), {}, true, act(TimelineAction::Delete, 0)});
  // The test keeps the unsigned subtraction from wrapping when i is not below n. For i = 1 of 5
  // features, 3 follow.
  const std::size_t following = n > i ? n - i - 1 : 0;
  rows.push_back({"eraser", std::string(i18n::ui("Effacer tout a partir de cette case", "Delete everything from here")),
                  fmt::format("{} {} {} {}", i18n::ui("Efface", "Deletes"), feature.name,
                              i18n::ui("et les", "and the"), following) +
                      std::string(i18n::ui(" fonction(s) qui suivent (Ctrl Z : annuler)",
                                           " following feature(s) (Ctrl Z: undo)")),
                  true, act(TimelineAction::DeleteFromHere, 0)});
  return rows;
}

std::string history_position_text(std::size_t position, std::size_t count) {
  return fmt::format("{} / {} {}", position, count, i18n::ui("fonctions", "features"));
}

// Formats again only when a number or the language changed. The returned view looks into
// memory.text, so it must not be used after the memory is gone or a later call has remade the
// text.
std::string_view kept_history_position_text(std::size_t position, std::size_t count, HistoryCounterMemory& memory) {
  const bool english = i18n::ui_english();
  // The made flag covers the first call, when the memory's starting values could happen to match
  // the ones asked for.
  if (!memory.made || memory.position != position || memory.count != count || memory.english != english) {
    memory.text = history_position_text(position, count);
    memory.made = true;
    memory.position = position;
    memory.count = count;
    memory.english = english;
  }
  return memory.text;
}

std::string_view marker_tooltip() {
  return i18n::ui("Repere : glisser pour revenir en arriere", "Marker: drag to roll back");
}

}  // namespace vx::app
