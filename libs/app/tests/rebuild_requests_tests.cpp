/*
 * Exercises the path from a change in AppState to an applied rebuild: request_rebuild launches for
 * the active part, poll_rebuild also reacts to the open dialog and the selection, and
 * wait_for_rebuild drains the results into the state. The tests change the document or the marker
 * directly, so they must ask for the rebuild themselves. Much of what they check concerns changes
 * made between the request and the wait: picks, the active part and the dialog may all differ by
 * the time the result arrives.
 */
#include "app/edit/rebuild_requests.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "app/edit/edits.hpp"
#include "app/rebuild/rebuild.hpp"
#include "app/start/app_start.hpp"
#include "app/state/dialog_session.hpp"
#include "app/view/construction_extent.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/evaluate.hpp"
#include "features/selection_restore.hpp"
#include "features/topology.hpp"
#include "features/tests/fixtures.hpp"
#include "sketch/model/model.hpp"

namespace vx::app {
namespace {

using namespace features::testing;

// The first rebuild is already applied when this returns, which is why the tests read the
// evaluation, mass and status without waiting.
AppState state_of(std::vector<doc::Part> parts) {
  doc::Document d = doc::new_document();
  d.parts = std::move(parts);
  return init_app_state(doc::Settings{}, std::move(d));
}

// Two blocks and a Combine of the second into the first.
doc::Part combined_blocks() {
  // Bodies are named after the extrusion that made them, features 2 and 4 here. The Combine takes
  // id 5, so next_id has to move on to 6.
  doc::Part part = two_blocks();
  doc::CombineFeature combine;
  combine.target = doc::BodyId{doc::FeatureId{2}, 0};
  combine.tools = {doc::BodyId{doc::FeatureId{4}, 0}};
  part.features.push_back(doc::Feature{doc::FeatureId{5}, "Combine5", false, doc::feature_kind::Combine{combine}, {}});
  part.next_id = 6;
  return part;
}

// Sets the dialog and the selection together and starts nothing; the next poll_rebuild sees the
// new situation. Tests then change just one of the two to see which one counts.
void open_dialog(AppState& app, std::uint32_t id) {
  app.dialog->feature = doc::FeatureId{id};
  app.selected_feature = doc::FeatureId{id};
}

TEST(RebuildRequests, ARollbackMarkerShowsTheFirstFeaturesAndOneAtTheEndSwitchesOff) {
  AppState app = state_of({drilled_plate()});
  // Two features are the sketch and the extrusion: 40 x 30 x 10 = 12000. The drilled plate has
  // four features, so a marker at 4 hides nothing and is switched off.
  app.rollback_marker = {true, 2};
  request_rebuild(app);
  wait_for_rebuild(app);
  EXPECT_TRUE(app.rollback_marker.active);
  EXPECT_EQ(app.evaluation->statuses.size(), 2u);
  ASSERT_TRUE(app.mass_properties);
  EXPECT_NEAR(app.mass_properties->mass, 12000, 1e-6);  // no hole yet
  app.rollback_marker = {true, 4};
  request_rebuild(app);
  wait_for_rebuild(app);
  EXPECT_FALSE(app.rollback_marker.active);
  EXPECT_EQ(app.evaluation->statuses.size(), 4u);
}

// Planes and axes drawn after the model has gone take their own size, not the one of the model before.
TEST(RebuildRequests, AResultWithoutModelDropsTheModelBox) {
  // Three ways to end up without a body: the extrusion suppressed, only the sketch kept, no
  // feature at all.
  const std::vector<std::pair<const char*, std::function<void(AppState&)>>> cases = {
      {"suppressed", [](AppState& app) { app.document->parts[0].features[1].suppressed = true; }},
      {"rolled back", [](AppState& app) { app.rollback_marker = {true, 1}; }},
      {"deleted", [](AppState& app) { app.document->parts[0].features.clear(); }},
  };
  for (const auto& [name, change] : cases) {
    SCOPED_TRACE(name);
    // A new state for each case, since a change left over from the case before would hide what
    // this one does.
    AppState app = state_of({plate()});
    ASSERT_TRUE(app.model_bounds);
    ASSERT_GT(plane_frame(app, std::nullopt, {}).half_width, 0.35 * 49);  // the plate's diagonal is 50
    change(app);
    request_rebuild(app);
    wait_for_rebuild(app);
    EXPECT_FALSE(app.model_bounds);
    // The sizes used when there is no model box; a box left over from the plate would scale the
    // frame and the axes to the plate.
    EXPECT_EQ(plane_frame(app, std::nullopt, {}), (PlaneFrame{0, 0, 21, 21, 0}));
    EXPECT_DOUBLE_EQ(frame_axis_length(app), 7.2);
  }
}

// Picks made while a rebuild runs are carried over by name like the others: those whose target the
// new model lacks are dropped, and a selection emptied meanwhile stays empty.
TEST(RebuildRequests, PicksMadeWhileARebuildRunsSurviveItsResult) {
  AppState app = state_of({drilled_plate()});
  // A copy, because the rebuild replaces the evaluation while the names below must come from the
  // model the user clicked on.
  const features::BodyTopology before = app.evaluation->snapshot->topology;
  // This pick is replaced while the rebuild runs, so a result that restored the picks of the
  // launch would bring back one face only.
  app.viewport.selection.picks = {render::face_pick(0)};

  app.rollback_marker = {true, 2};  // the plate without its hole
  ASSERT_TRUE(request_rebuild(app));
  std::vector<render::ModelPick> clicked;
  std::vector<features::SavedPick> names;
  // The test comes before the decrement, so the body sees the last face down to face 0 and the
  // unsigned index never wraps inside it.
  for (std::uint32_t f = before.faces.size(); f-- > 0;) {
    clicked.push_back(render::face_pick(f));
    names.emplace_back(features::face_ref_of(before, f).value());
  }
  clicked.push_back(render::edge_pick(0));
  names.emplace_back(features::edge_ref_of(before, 0).value());
  app.viewport.selection.picks = clicked;
  wait_for_rebuild(app);

  // The names go through the same restore by hand: the picks in the app must match what survives
  // of them in the new model.
  const std::vector<render::ModelPick> expected =
      features::restore_selection(names, app.evaluation->snapshot->topology);
  EXPECT_EQ(app.viewport.selection.picks, expected);
  EXPECT_LT(expected.size(), clicked.size()) << "the hole's faces are gone";
  // More than one pick is left, so neither an emptied selection nor the single early pick could
  // pass for the right result.
  EXPECT_GT(expected.size(), 1u);

  app.rollback_marker = {true, 4};
  ASSERT_TRUE(request_rebuild(app));
  // Cleared while the rebuild is running: the result must not bring back the picks held at the
  // request.
  app.viewport.selection.picks.clear();
  wait_for_rebuild(app);
  EXPECT_TRUE(app.viewport.selection.picks.empty());
}

TEST(RebuildRequests, AnOpenCombineStopsTheRebuildBeforeItAndClosingItBringsTheHistoryBack) {
  AppState app = state_of({combined_blocks()});
  EXPECT_EQ(app.evaluation->statuses.size(), 5u);
  open_dialog(app, 5);
  poll_rebuild(app);  // the dialog's situation asks for its own rebuild
  wait_for_rebuild(app);
  // The state remembers for which feature the history was cut short; with that unchanged, the poll
  // below launches nothing.
  EXPECT_EQ(app.combine_rollback_for, doc::FeatureId{5});
  EXPECT_EQ(app.evaluation->statuses.size(), 4u);
  poll_rebuild(app);  // nothing more while the situation stays
  EXPECT_FALSE(app.part_state->running());

  // Only the dialog is closed and feature 5 stays selected, so it is the dialog that holds the
  // history back.
  app.dialog->feature.reset();
  poll_rebuild(app);
  EXPECT_TRUE(app.part_state->running());
  wait_for_rebuild(app);
  EXPECT_FALSE(app.combine_rollback_for);
  EXPECT_EQ(app.evaluation->statuses.size(), 5u);
}

TEST(RebuildRequests, AnOpenCutAsksForItsPreviewOnceAndAnotherSelectionClearsIt) {
  AppState app = state_of({drilled_plate()});
  open_dialog(app, 4);
  poll_rebuild(app);
  // Set as soon as the rebuild is asked for, before its result is in.
  EXPECT_EQ(app.cut_preview_for, doc::FeatureId{4});
  wait_for_rebuild(app);
  // An unchanged counter, together with no running rebuild, shows that the second poll neither
  // launched nor applied anything.
  const std::uint64_t applied = app.results_applied;
  poll_rebuild(app);
  EXPECT_FALSE(app.part_state->running());
  EXPECT_EQ(app.results_applied, applied);
  // The dialog still holds the cut; moving the selection is enough to end the preview, and it
  // takes no rebuild.
  app.selected_feature = doc::FeatureId{2};
  poll_rebuild(app);
  EXPECT_FALSE(app.cut_preview_for);
  EXPECT_FALSE(app.part_state->running());
}

TEST(RebuildRequests, BindingErrorsOutrankFeatureErrors) {
  i18n::LanguageScope english(true);
  doc::Part part = plate();
  part.features.push_back(extrude_feature(3, extrusion(1, 0)));  // fails: no depth
  AppState app = state_of({part});
  ASSERT_TRUE(app.status.current);
  EXPECT_EQ(app.status.current->kind, StatusKind::Critical);
  // rfind with position 0 is a prefix test, so the wording of the extrusion's own error stays
  // open.
  EXPECT_EQ(app.status.current->text.rfind("1 feature(s) in error - Extrude3 : ", 0), 0u);

  doc::Part bound = part;
  // The name in the expression does not exist. The failing extrusion is still in the part too, so
  // both kinds of error are present and the status has to choose the expression's.
  bound.bindings.push_back(doc::Binding{doc::FeatureId{2}, "depth", "nowhere * 2"});
  commit_feature_edit(app, app.document->parts[0].features[1], false);  // unchanged: nothing
  EXPECT_FALSE(app.part_state->running());
  app.document->parts[0] = bound;
  request_rebuild(app);
  wait_for_rebuild(app);
  EXPECT_EQ(app.binding_messages.size(), 1u);
  EXPECT_EQ(app.status.current->kind, StatusKind::Warn);
  EXPECT_EQ(app.status.current->text, "1 expression error(s)");
}

// A sketch link that cannot follow the model puts the sketch in error, named in the status line.
TEST(RebuildRequests, ALinkThatCannotFollowIsTheSketchsError) {
  i18n::LanguageScope english(true);
  doc::Part part = plate();
  doc::SketchFeature linked;
  linked.plane = doc::sketch_plane::Base{doc::BasePlane::XY, 20};
  linked.sketch = sketch::empty_sketch();
  const auto p = sketch::add_point(linked.sketch, 1, 1);
  linked.sketch.points[p.index].link = sketch::Link{0, 0};
  // The axis belongs to feature 9, which this part does not have, so the link has nothing to
  // follow.
  linked.links = {doc::SketchLink{doc::link_source::Axis{doc::FeatureId{9}, {0, 1}}, doc::LinkShape::Segment}};
  part.features.push_back(doc::Feature{doc::FeatureId{3}, "Sketch3", false, doc::feature_kind::Sketch{linked}, {}});
  AppState app = state_of({part});
  ASSERT_TRUE(app.evaluation);
  const auto* failed = std::get_if<features::feature_status::Failed>(&app.evaluation->statuses.back().second);
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->text, "projection: axis F9 unavailable");
  ASSERT_TRUE(app.status.current);
  EXPECT_EQ(app.status.current->kind, StatusKind::Critical);
  EXPECT_EQ(app.status.current->text, "1 feature(s) in error - Sketch3 : projection: axis F9 unavailable");
}

TEST(RebuildRequests, ResultsOfAPartStayWithItWhenTheActivePartChangesDuringItsRebuild) {
  AppState app = state_of({drilled_plate(), shaft()});
  // An emptied cache makes part 0 compute all its features again, so the four entries found later
  // come from the rebuild that was running at the switch.
  app.part_state->clear_feature_cache = true;
  ASSERT_TRUE(request_rebuild(app));
  app.document->active = 1;
  EXPECT_FALSE(request_rebuild(app));  // waits for the running rebuild of part 0
  // The live state still belongs to part 0: it may not be swapped out while its rebuild holds
  // results for it.
  EXPECT_EQ(app.part_state_index, 0u);
  // Covers two rebuilds, the running one of part 0 and then the one of part 1 that had to wait.
  wait_for_rebuild(app);
  EXPECT_EQ(app.part_state_index, 1u);
  ASSERT_EQ(app.part_states->count(0), 1u);
  // Part 0's state is parked under its index with its four features; the live state now holds the
  // two of the shaft.
  EXPECT_EQ(app.part_states->at(0).feature_cache->entries.size(), 4u);
  EXPECT_EQ(app.part_state->feature_cache->entries.size(), 2u);
  ASSERT_TRUE(app.mass_properties);
  // The shaft is a cylinder of radius 5 and length 50.
  EXPECT_NEAR(app.mass_properties->mass, M_PI * 25 * 50, 1e-3);

  // Back to part 0: its cache comes back, nothing is recomputed.
  app.document->active = 0;
  request_rebuild(app);
  wait_for_rebuild(app);
  EXPECT_EQ(app.evaluation->recomputed, 0u);
  EXPECT_EQ(app.part_states->count(1), 1u);

  // Part states of parts that are gone are dropped at the next switch.
  app.document->parts.pop_back();
  // With one part left only index 0 is valid. The parked state of part 1 and this made-up one for
  // 7 both have to go.
  app.part_states->emplace(7, PartState{});
  app.document->active = 0;
  // An index unlike the active one makes the next request a switch, which is when the parked
  // states are sorted out.
  app.part_state_index = 3;  // as after a part was removed
  request_rebuild(app);
  wait_for_rebuild(app);
  EXPECT_EQ(app.part_states->count(7), 0u);
  EXPECT_EQ(app.part_states->count(1), 0u);
}

TEST(RebuildRequests, ADocumentWithoutItsActivePartIsRefusedNotTrusted) {
  i18n::LanguageScope english(true);
  AppState app = state_of({plate()});
  // The document has one part, so index 5 would read past the end; the request has to check it
  // first and report the error.
  app.document->active = 5;
  EXPECT_FALSE(request_rebuild(app));
  EXPECT_EQ(app.status.current->kind, StatusKind::Critical);
  EXPECT_EQ(app.status.current->text, "part not found");
  wait_for_rebuild(app);  // nothing runs, nothing hangs
  app.selected_feature = doc::FeatureId{2};
  toggle_suppressed(app);
  // An empty journal means the toggle recorded no undo step for a part that is not there.
  EXPECT_TRUE(app.journal->done.empty());
}

}  // namespace
}  // namespace vx::app
