#include "app/timeline/timeline.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/edit/edits.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/rebuild/rebuild.hpp"
#include "app/start/app_start.hpp"
#include "app/tests/part_state.hpp"
#include "app/timeline/chip_status.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/evaluate.hpp"
#include "features/tests/fixtures.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

using namespace features::testing;

using test::state_of;

// Five features: two blocks and a fifth sketch standing alone.
doc::Part five_features() {
  doc::Part p = two_blocks();
  p.features.push_back(sketch_feature(5, rectangle(60, 0, 5, 5)));
  p.next_id = 6;
  return p;
}

bool rebuild_asked(const AppState& app) { return app.part_state->running() || app.part_state->rebuild_again; }
std::string status_text(const AppState& app) { return app.status.current ? app.status.current->text : std::string(); }

TimelineRequests marker_at(std::size_t p) {
  TimelineRequests r;
  r.marker = p;
  return r;
}
TimelineRequests clicked(std::uint32_t id) {
  TimelineRequests r;
  r.clicked = doc::FeatureId{id};
  return r;
}
TimelineRequests moved(std::uint32_t id, std::size_t target) {
  TimelineRequests r;
  r.move = TimelineChipMove{doc::FeatureId{id}, target};
  return r;
}
TimelineRequests action(std::uint32_t id, TimelineAction a, int delta = 0) {
  TimelineRequests r;
  r.action = TimelineChipAction{doc::FeatureId{id}, a, delta};
  return r;
}

struct Waker final : UiWaker {
  int asked = 0;
  std::chrono::milliseconds last{0};
  void request_repaint(std::chrono::milliseconds after) override {
    ++asked;
    last = after;
  }
};

TEST(Timeline, MarkerRequestsRollBackOrClearWithTheirStatusText) {
  i18n::LanguageScope english(true);
  AppState app = state_of(plate());
  ASSERT_EQ(timeline_marker_position(app), 2u);

  apply_timeline_requests(app, marker_at(1));
  EXPECT_EQ(app.rollback_marker, (RollbackMarker{true, 1}));
  EXPECT_TRUE(rebuild_asked(app));
  EXPECT_EQ(status_text(app), "Marker placed after Sketch1");
  wait_for_rebuild(app);
  EXPECT_FALSE(app.mass_properties);  // only the sketch is evaluated

  // The same position again changes nothing and asks nothing.
  apply_timeline_requests(app, marker_at(1));
  EXPECT_FALSE(rebuild_asked(app));

  // Position 0 names the first feature.
  apply_timeline_requests(app, marker_at(0));
  EXPECT_EQ(status_text(app), "Marker placed after Sketch1");
  EXPECT_EQ(timeline_marker_position(app), 0u);
  wait_for_rebuild(app);

  // At or past the end the roll-back is cleared, with no message of its own.
  app.status.current.reset();
  apply_timeline_requests(app, marker_at(2));
  EXPECT_FALSE(app.rollback_marker.active);
  EXPECT_TRUE(rebuild_asked(app));
  EXPECT_EQ(status_text(app), "");
  wait_for_rebuild(app);
  ASSERT_TRUE(app.mass_properties);
  EXPECT_NEAR(app.mass_properties->mass, 12000, 1e-6);

  i18n::LanguageScope french(false);
  apply_timeline_requests(app, marker_at(1));
  EXPECT_EQ(status_text(app), "Repere place apres Sketch1");
  wait_for_rebuild(app);
}

TEST(Timeline, AnEmptyHistoryClearsAnyRollBackOnMarkerZero) {
  AppState app = state_of(doc::Part{});
  app.rollback_marker = {true, 0};
  app.replay_next_step = 3.0;
  apply_timeline_requests(app, marker_at(0));
  EXPECT_FALSE(app.rollback_marker.active);
  EXPECT_FALSE(app.replay_next_step);
  wait_for_rebuild(app);
}

TEST(Timeline, ReplayShowsOneMoreFeatureEachStepThenAll) {
  AppState app = state_of(five_features());
  auto waker = std::make_shared<Waker>();
  app.ui = waker;
  TimelineRequests replay = marker_at(0);
  replay.replay = 10.0 + kReplayStepSeconds;
  apply_timeline_requests(app, replay);
  ASSERT_EQ(timeline_marker_position(app), 0u);
  wait_for_rebuild(app);

  // Before the step time nothing moves, but the repaint is asked for all the same.
  EXPECT_TRUE(step_replay(app, 10.1));
  EXPECT_EQ(timeline_marker_position(app), 0u);
  EXPECT_EQ(waker->asked, 1);
  EXPECT_EQ(waker->last, std::chrono::milliseconds(60));

  std::vector<std::size_t> shown;
  double t = 10.38;
  while (step_replay(app, t)) {
    shown.push_back(timeline_marker_position(app));
    EXPECT_DOUBLE_EQ(*app.replay_next_step, t + kReplayStepSeconds);
    t += kReplayStepSeconds;
  }
  EXPECT_EQ(shown, (std::vector<std::size_t>{1, 2, 3, 4}));
  EXPECT_FALSE(app.rollback_marker.active);
  EXPECT_FALSE(step_replay(app, t + 1.0));  // over: no more repaints
  EXPECT_EQ(waker->asked, 6);
  wait_for_rebuild(app);
}

TEST(Timeline, NextFeatureDuringAReplayKeepsItUnlessTheMarkerReachesTheEnd) {
  AppState app = state_of(five_features());
  app.rollback_marker = {true, 2};
  app.replay_next_step = 5.0;
  apply_timeline_requests(app, marker_at(3));
  EXPECT_EQ(app.replay_next_step, 5.0);
  apply_timeline_requests(app, marker_at(6));  // Next feature at the end: past the count
  EXPECT_FALSE(app.replay_next_step);
  EXPECT_FALSE(app.rollback_marker.active);
  wait_for_rebuild(app);
}

TEST(Timeline, ChipRequestsSelectMoveAndDelete) {
  i18n::LanguageScope english(true);
  AppState app = state_of(two_blocks());
  app.body_selected = true;

  apply_timeline_requests(app, clicked(2));
  EXPECT_EQ(app.selected_feature, doc::FeatureId{2});
  EXPECT_FALSE(app.body_selected);

  // Sketch3 may go before Extrude2: one step and its message.
  apply_timeline_requests(app, moved(3, 1));
  EXPECT_EQ(app.selected_feature, doc::FeatureId{3});
  EXPECT_EQ(app.document->parts[0].features[1].id, doc::FeatureId{3});
  EXPECT_EQ(status_text(app), "Sketch3 moved in the history (Ctrl Z: undo)");
  EXPECT_EQ(app.journal->done.size(), 1u);
  wait_for_rebuild(app);

  // A refused move (an extrusion before its sketch) leaves no step and no message of the timeline.
  app.status.current.reset();
  apply_timeline_requests(app, moved(4, 0));
  EXPECT_EQ(app.journal->done.size(), 1u);
  EXPECT_EQ(status_text(app).find("moved"), std::string::npos);

  // MoveBy outside the history is ignored; inside it is one move.
  apply_timeline_requests(app, action(1, TimelineAction::MoveBy, -1));
  EXPECT_EQ(app.journal->done.size(), 1u);
  apply_timeline_requests(app, action(4, TimelineAction::MoveBy, +1));
  EXPECT_EQ(app.journal->done.size(), 1u);
  apply_timeline_requests(app, action(2, TimelineAction::MoveBy, +1));
  EXPECT_EQ(app.journal->done.size(), 2u);
  wait_for_rebuild(app);

  // Delete from here: the feature and all after it, rolling back a marker that stood after them.
  app.rollback_marker = {true, 3};
  const std::size_t at = doc::feature_position(app.document->parts[0], doc::FeatureId{3});
  apply_timeline_requests(app, action(3, TimelineAction::DeleteFromHere, 0));
  EXPECT_EQ(app.document->parts[0].features.size(), at);
  EXPECT_EQ(status_text(app), std::to_string(4 - at) + " feature(s) deleted (Ctrl Z: undo)");
  EXPECT_FALSE(app.rollback_marker.active);
  wait_for_rebuild(app);

  apply_timeline_requests(app, action(9, TimelineAction::DeleteFromHere, 0));
  EXPECT_EQ(status_text(app), "feature not found");
  EXPECT_EQ(app.status.current->kind, StatusKind::Critical);
  i18n::LanguageScope french(false);
  apply_timeline_requests(app, action(9, TimelineAction::DeleteFromHere, 0));
  EXPECT_EQ(status_text(app), "fonction introuvable");
}

TEST(Timeline, ChipsShowSelectionRollBackSuppressionAndErrors) {
  i18n::LanguageScope english(true);
  doc::Part part = plate();
  part.features.push_back(extrude_feature(3, extrusion(99, 5)));  // its sketch does not exist: an error
  part.features[1].suppressed = true;
  part.next_id = 4;
  AppState app = state_of(std::move(part));
  app.selected_feature = doc::FeatureId{1};
  app.rollback_marker = {true, 2};
  const auto chips = timeline_chips(app);
  ASSERT_EQ(chips.size(), 3u);
  EXPECT_EQ(chips[0].look, ChipLook::Selected);
  EXPECT_EQ(chips[1].look, ChipLook::Evaluated);
  EXPECT_EQ(chips[2].look, ChipLook::RolledBack);
  EXPECT_EQ(chip_tooltip(chips[0]), "Sketch1\nDrag to reorder");
  EXPECT_EQ(chip_tooltip(chips[1]), "Extrude2 (suppressed)\nDrag to reorder");
  ASSERT_TRUE(chips[2].error);
  EXPECT_EQ(chip_tooltip(chips[2]), "Extrude3 - " + std::string(*chips[2].error) + "\nDrag to reorder");
  EXPECT_EQ(chips[0].icon, "pencil-ruler");
}

// Each feature takes the first outcome of its id wherever it stands in the evaluation's list (out of the
// features' order, repeated); a feature without one takes none, and so do all before any evaluation.
TEST(Timeline, EachFeatureTakesTheFirstOutcomeOfItsId) {
  const doc::Part part = plate();  // features 1 and 2
  const features::FeatureStatus failed = features::feature_status::Failed{"first", std::nullopt};
  const FeatureOutcomes outcomes{{doc::FeatureId{7}, features::feature_status::Ok{}},
                                 {doc::FeatureId{2}, failed},
                                 {doc::FeatureId{2}, features::feature_status::Ok{}}};
  const auto found = first_outcomes(part.features, &outcomes);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], nullptr);
  EXPECT_EQ(found[1], &outcomes[1].second);
  const auto copied = chip_feature_statuses(part.features, &outcomes);
  EXPECT_FALSE(copied[0]);
  EXPECT_EQ(copied[1], failed);
  const FeatureOutcomes empty;
  const std::vector<const features::FeatureStatus*> nothing{nullptr, nullptr};
  EXPECT_EQ(first_outcomes(part.features, &empty), nothing);
  EXPECT_EQ(first_outcomes(part.features, nullptr), nothing);
}

// The bar fills the chips into the room it keeps between frames: each refill follows the history (a
// rename, the selection, the marker, a feature gone) and keeps nothing of the last one.
TEST(Timeline, ChipsFilledInPlaceFollowTheHistory) {
  i18n::LanguageScope english(true);
  doc::Part part = plate();
  part.features.push_back(extrude_feature(3, extrusion(99, 5)));  // an error
  part.next_id = 4;
  AppState app = state_of(std::move(part));
  std::vector<TimelineChip> kept;
  timeline_chips(app, kept);
  EXPECT_EQ(kept, timeline_chips(app));
  ASSERT_EQ(kept.size(), 3u);
  ASSERT_TRUE(kept[2].error);
  EXPECT_FALSE(kept[2].error->empty());
  EXPECT_FALSE(kept[0].error);
  app.document->parts[0].features[1].name = "Boss";
  app.selected_feature = doc::FeatureId{2};
  app.rollback_marker = {true, 1};
  timeline_chips(app, kept);
  EXPECT_EQ(kept, timeline_chips(app));
  EXPECT_EQ(kept[1].name, "Boss");
  EXPECT_EQ(kept[1].look, ChipLook::Selected);
  EXPECT_EQ(kept[0].look, ChipLook::Evaluated);
  EXPECT_EQ(kept[2].look, ChipLook::RolledBack);
  app.document->parts[0].features.pop_back();
  timeline_chips(app, kept);
  EXPECT_EQ(kept, timeline_chips(app));
  EXPECT_EQ(kept.size(), 2u);
}

// The bar keeps its chips and their outcomes between frames: each kind of change of what they show makes
// them again, and they then stand as a fresh fill would; a frame with nothing changed makes nothing.
TEST(Timeline, KeptChipsAreMadeAgainAfterEachChangeOfWhatTheyShow) {
  i18n::LanguageScope english(true);
  doc::Part part = plate();
  part.features.push_back(extrude_feature(3, extrusion(99, 5)));  // an error
  part.next_id = 4;
  AppState app = state_of(std::move(part));
  KeptTimelineChips kept;
  EXPECT_EQ(kept_timeline_chips(app, kept), timeline_chips(app));
  struct Change {
    const char* what;
    std::function<void(AppState&)> apply;
    bool outcomes_again, chips_again;
  };
  const Change changes[] = {
      {"nothing", [](AppState&) {}, false, false},
      {"a step of the history",
       [](AppState& a) { apply_timeline_requests(a, action(2, TimelineAction::ToggleSuppression)); }, true, true},
      {"its undo", [](AppState& a) { undo(a); }, true, true},
      {"a new evaluation",
       [](AppState& a) { a.evaluation = std::make_shared<features::PartEvaluation>(*a.evaluation); }, true, true},
      {"no evaluation", [](AppState& a) { a.evaluation.reset(); }, true, true},
      {"another document", [](AppState& a) { a.document_key = next_document_key(); }, true, true},
      {"the selection", [](AppState& a) { a.selected_feature = doc::FeatureId{1}; }, false, true},
      {"the roll-back marker", [](AppState& a) { a.rollback_marker = {true, 1}; }, false, true},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    const std::uint64_t outcomes = kept.outcomes.builds, chips = kept.builds;
    c.apply(app);
    EXPECT_EQ(kept_timeline_chips(app, kept), timeline_chips(app));
    EXPECT_EQ(kept.outcomes.builds, outcomes + (c.outcomes_again ? 1 : 0));
    EXPECT_EQ(kept.builds, chips + (c.chips_again ? 1 : 0));
  }
}

TEST(Timeline, ChipArithmeticOverTheCentres) {
  const std::vector<float> c{10, 40, 70};
  // Insertion line of chip 1 dragged: before all, between, after all; a lone chip keeps its own centre.
  EXPECT_FLOAT_EQ(insertion_line_x(c, 1, 0), -6);
  EXPECT_FLOAT_EQ(insertion_line_x(c, 1, 50), 40);
  EXPECT_FLOAT_EQ(insertion_line_x(c, 1, 90), 86);
  EXPECT_FLOAT_EQ(insertion_line_x(std::vector<float>{25}, 0, 90), 25);
  // Dropping where it stands asks no move; a centre is "left of x" strictly.
  EXPECT_EQ(chip_drop_target(c, 1, 45), std::nullopt);
  EXPECT_EQ(chip_drop_target(c, 1, 75), 2u);
  EXPECT_EQ(chip_drop_target(c, 2, 10), 0u);
  EXPECT_EQ(chip_drop_target(c, 2, 10.5f), 1u);
  // The marker over the previous frame's centres; none while it stays.
  EXPECT_EQ(marker_drag_position(c, 25, 3), 1u);
  EXPECT_EQ(marker_drag_position(c, 25, 1), std::nullopt);
  EXPECT_EQ(marker_drag_position(c, 100, 1), 3u);
  EXPECT_EQ(marker_drag_position({}, 100, 0), std::nullopt);
}

TEST(Timeline, ChipMenuRowsAskWhatTheirEntriesSay) {
  i18n::LanguageScope english(true);
  const doc::Part part = plate();
  std::vector<std::string> labels;
  const auto sketch_rows = feature_chip_menu(part.features[0], 0, 2);
  for (const auto& r : sketch_rows) labels.push_back(r.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"Edit sketch", "Place marker after", "Suppress", "Move earlier", "Move later",
                                              "Delete", "Delete everything from here"}));
  EXPECT_EQ(sketch_rows[1].request, marker_at(1));
  EXPECT_EQ(sketch_rows[3].request, action(1, TimelineAction::MoveBy, -1));
  EXPECT_EQ(sketch_rows.back().hint, "Deletes Sketch1 and the 1 following feature(s) (Ctrl Z: undo)");
  EXPECT_TRUE(sketch_rows.back().danger && sketch_rows[5].danger && !sketch_rows[4].danger);
  // An extrusion offers no sketch edit; a suppressed one resumes.
  doc::Feature extrude = part.features[1];
  extrude.suppressed = true;
  const auto rows = feature_chip_menu(extrude, 1, 2);
  EXPECT_EQ(rows.front().label, "Place marker after");
  EXPECT_EQ(rows[1].label, "Resume");
  EXPECT_EQ(rows.back().request, action(2, TimelineAction::DeleteFromHere));
}

// The bar keeps its counter with the position, the count and the language: each changing remakes it,
// and a frame that finds none changed returns the kept text as it stands.
TEST(Timeline, KeptCounterFollowsPositionCountAndLanguage) {
  struct Step {
    std::size_t position, count;
    bool english;
    std::string_view text;
  };
  const Step steps[] = {
      {0, 0, false, "0 / 0 fonctions"}, {0, 1, false, "0 / 1 fonctions"},  {1, 1, false, "1 / 1 fonctions"},
      {1, 1, true, "1 / 1 features"},   {12, 12, true, "12 / 12 features"}, {3, 12, true, "3 / 12 features"},
      {3, 12, false, "3 / 12 fonctions"},
  };
  HistoryCounterMemory memory;
  for (const Step& step : steps) {
    i18n::LanguageScope language(step.english);
    EXPECT_EQ(kept_history_position_text(step.position, step.count, memory), step.text);
    EXPECT_EQ(kept_history_position_text(step.position, step.count, memory), step.text);
  }
  i18n::LanguageScope french(false);
  memory.text = "kept";
  EXPECT_EQ(kept_history_position_text(3, 12, memory), "kept");
  EXPECT_EQ(kept_history_position_text(4, 12, memory), "4 / 12 fonctions");
}

TEST(Timeline, PositionCounterAndMarkerTexts) {
  {
    i18n::LanguageScope english(true);
    EXPECT_EQ(history_position_text(3, 12), "3 / 12 features");
    EXPECT_EQ(marker_tooltip(), "Marker: drag to roll back");
  }
  i18n::LanguageScope french(false);
  EXPECT_EQ(history_position_text(1, 1), "1 / 1 fonctions");
  EXPECT_EQ(history_position_text(0, 0), "0 / 0 fonctions");
}

}  // namespace
}  // namespace vx::app
