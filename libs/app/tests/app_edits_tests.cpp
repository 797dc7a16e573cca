/*
 * Drives the part editing calls on a real application state and checks what an edit leaves behind:
 * journal steps, a rebuild started or queued, and the status line. A test builds a state from a
 * fixture part, makes the edit and reads running() or rebuild_again at once, since those flags
 * fall when the rebuild ends. Mass and feature statuses come from the rebuild's results, so they
 * are read only after wait_for_rebuild. The journal functions and the pick labels are also tested
 * alone, on plain documents and strings. Tests that compare fixed English texts hold a
 * LanguageScope, and those that search the operation log empty it first, as it belongs to no
 * single state.
 */
#include "app/edit/edits.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "app/edit/open_edit.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/dialogs/dialog_session.hpp"
#include "app/edit/undo_steps.hpp"
#include "app/log/operation_log.hpp"
#include "app/rebuild/rebuild.hpp"
#include "app/start/app_start.hpp"
#include "app/state/dialog_session.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/evaluate.hpp"
#include "features/evaluation_stop.hpp"
#include "features/tests/fixtures.hpp"
#include "pennox/i18n/text.hpp"
#include "persist/journal_records.hpp"
#include "record/record.hpp"
#include "testing/temp_folder.hpp"
#include "testing/crafted_model_files.hpp"
#include "app/documents/model_import.hpp"

namespace vx::app {
namespace {

using namespace features::testing;

// Relies on a new document already having a part at index 0, which is overwritten here and read
// back by the tests as parts[0].
doc::Document document_with(doc::Part part) {
  doc::Document d = doc::new_document();
  d.parts[0] = std::move(part);
  return d;
}

// The tests read this plate as sketch 1 and extrusion 2, 40 x 30 x 10, with a mass equal to its
// volume, 12000. They also count on no rebuild running when the state is returned.
AppState plate_state() { return init_app_state(doc::Settings{}, document_with(plate())); }

// The id must exist in part 0, because the lookup's result is dereferenced unchecked. The
// reference leads into the live document, so a change written through it would skip the journal;
// the tests copy the feature and commit the copy.
doc::Feature& feature(AppState& app, std::uint32_t id) {
  return *doc::find_feature(app.document->parts[0], doc::FeatureId{id});
}

// Returns a changed copy and leaves the document alone until the copy is committed. Feature 2 must
// be an extrusion, otherwise std::get throws.
doc::Feature deeper(AppState& app, double depth) {
  doc::Feature f = feature(app, 2);
  std::get<doc::feature_kind::Extrude>(f.kind).value.depth = depth;
  return f;
}

// An absent status and an empty text both give an empty string, which is enough for comparing the
// line before and after an edit.
std::string status_text(const AppState& app) { return app.status.current ? app.status.current->text : std::string(); }

// Runs a table of edits, each on a fresh plate, so that no case depends on the journal or the
// selection left by the one before.
TEST(ModelEdits, EachEditIsOneStepAndOneRebuildOrRefusedWithoutTrace) {
  i18n::LanguageScope english(true);
  struct Case {
    const char* name;
    std::function<void(AppState&)> edit;
    std::size_t steps;  // journal steps afterwards
    // True when the edit has a rebuild running or queued right after it returns, before anything
    // waits for it.
    bool rebuilds;
    std::string status;  // what the status line says right after, when it says anything new
  };
  // An empty status means that the line must still show what it showed before the edit, not that
  // it must be blank.
  const std::vector<Case> cases = {
      {"commit", [](AppState& a) { commit_feature_edit(a, deeper(a, 20), false); }, 1, true, ""},
      {"unchanged commit", [](AppState& a) { commit_feature_edit(a, feature(a, 2), false); }, 0, false, ""},
      {"delete a used sketch",
       [](AppState& a) {
         // Extrusion 2 is built on this sketch, so the delete is refused and the message names the
         // feature that uses it.
         a.selected_feature = doc::FeatureId{1};
         EXPECT_FALSE(delete_selection(a));
       },
       0, false, "used by Extrude2"},
      {"move a sketch after its extrusion",
       [](AppState& a) {
         // One place later would put the sketch behind the extrusion that needs it; a feature must
         // come after what it refers to.
         a.selected_feature = doc::FeatureId{1};
         move_selected_feature(a, +1);
       },
       0, false, "Extrude2 must come after Sketch1"},
      {"move the last feature later",
       [](AppState& a) {
         // The feature is already last, so there is nowhere to go. Unlike the refusal above, this
         // passes without a message.
         a.selected_feature = doc::FeatureId{2};
         move_selected_feature(a, +1);
       },
       0, false, ""},
      {"suppress",
       [](AppState& a) {
         a.selected_feature = doc::FeatureId{2};
         toggle_suppressed(a);
       },
       1, true, ""},
      {"delete the extrusion",
       [](AppState& a) {
         a.selected_feature = doc::FeatureId{2};
         EXPECT_TRUE(delete_selection(a));
         // The selection has to go with the feature, or it would keep an id that the part no
         // longer has.
         EXPECT_FALSE(a.selected_feature);
       },
       1, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppState app = plate_state();
    // The text form shows a change that was made without being recorded, which the journal's step
    // count alone would miss.
    const std::string before = record::text_form(*app.document);
    // Taken before the edit because starting the state may already have put a text on the status
    // line.
    const std::string shown = status_text(app);
    c.edit(app);
    EXPECT_EQ(app.journal->done.size(), c.steps);
    // running() covers a rebuild started at once and rebuild_again one queued behind another. Both
    // must be read before the wait below, which clears them.
    EXPECT_EQ(app.part_state->running() || app.part_state->rebuild_again, c.rebuilds);
    if (c.steps == 0) {
      EXPECT_EQ(record::text_form(*app.document), before);
    }
    EXPECT_EQ(status_text(app), c.status.empty() ? shown : c.status);
    // Lets the rebuild end before this pass's state is destroyed.
    wait_for_rebuild(app);
  }
}

TEST(ModelEdits, SuppressAndResumeAreTwoStepsAndTheModelFollows) {
  AppState app = plate_state();
  app.selected_feature = doc::FeatureId{2};
  toggle_suppressed(app);
  wait_for_rebuild(app);
  EXPECT_TRUE(feature(app, 2).suppressed);
  // The plate has no other solid, so with its extrusion suppressed there are no mass properties at
  // all, rather than a mass of zero.
  EXPECT_FALSE(app.mass_properties);
  toggle_suppressed(app);
  wait_for_rebuild(app);
  EXPECT_FALSE(feature(app, 2).suppressed);
  // The two toggles touch the same feature and cancel out, yet they are not merged into one step
  // or dropped.
  EXPECT_EQ(app.journal->done.size(), 2u);
  ASSERT_TRUE(app.mass_properties);
  EXPECT_NEAR(app.mass_properties->mass, 12000, 1e-6);
}

// The last argument of commit_feature_edit allows merging with the step before. Depths 11 and 12
// share one step; after the floor is raised to 1, depth 13 opens a second.
TEST(ModelEdits, MergedEditsMakeOneStepUntilASave) {
  AppState app = plate_state();
  commit_feature_edit(app, deeper(app, 11), true);
  commit_feature_edit(app, deeper(app, 12), true);
  EXPECT_EQ(app.journal->done.size(), 1u);
  // Steps below the floor take no more merged edits. Without it depth 13 would flow into the saved
  // step, and one undo would jump past the saved depth of 12 back to 10.
  app.journal->merge_floor = app.journal->done.size();  // what a save does
  commit_feature_edit(app, deeper(app, 13), true);
  EXPECT_EQ(app.journal->done.size(), 2u);
  wait_for_rebuild(app);
  ASSERT_TRUE(app.mass_properties);
  EXPECT_NEAR(app.mass_properties->mass, 40 * 30 * 13, 1e-6);
}

TEST(ModelEdits, ThreeEditsDuringARebuildCostOneMoreRebuildWithTheLastState) {
  AppState app = plate_state();
  commit_feature_edit(app, deeper(app, 11), false);
  // The premise of the test: only while this rebuild runs are the next two edits queued instead of
  // starting one.
  ASSERT_TRUE(app.part_state->running());
  commit_feature_edit(app, deeper(app, 12), false);
  commit_feature_edit(app, deeper(app, 13), false);
  // The queue is a flag, not a counter, so the edits to 12 and 13 together ask for one more
  // rebuild.
  EXPECT_TRUE(app.part_state->rebuild_again);
  // Read before the wait, which is where the results are applied.
  const std::uint64_t applied = app.results_applied;
  wait_for_rebuild(app);
  // One result for the rebuild already running with depth 11, and one for the queued rebuild,
  // which takes the document as it then is, with depth 13.
  EXPECT_EQ(app.results_applied, applied + 2);
  EXPECT_FALSE(app.part_state->rebuild_again);
  ASSERT_TRUE(app.mass_properties);
  EXPECT_NEAR(app.mass_properties->mass, 40 * 30 * 13, 1e-6);
}

TEST(ModelEdits, CuttingTheHistoryAtTheFirstFeatureEmptiesItAndSwitchesTheMarkerOff) {
  i18n::LanguageScope english(true);
  AppState app = plate_state();
  app.selected_feature = doc::FeatureId{2};
  // The marker's number is the count of features in front of it, so 1 puts it between the sketch
  // and the extrusion.
  app.rollback_marker = {true, 1};
  // An unknown id comes back as an error text and leaves no step in the journal.
  EXPECT_EQ(remove_feature_by_id(app, doc::FeatureId{9}), std::unexpected(std::string("feature not found")));
  EXPECT_TRUE(app.journal->done.empty());
  // The result is the number of features removed: the named one and those after it, here both,
  // although the marker stood between them.
  EXPECT_EQ(remove_feature_by_id(app, doc::FeatureId{1}), 2u);
  EXPECT_TRUE(app.document->parts[0].features.empty());
  EXPECT_FALSE(app.rollback_marker.active);
  EXPECT_FALSE(app.selected_feature);
  ASSERT_EQ(app.journal->done.size(), 1u);
  // The label names the feature where the cut began, not how many went with it.
  EXPECT_EQ(doc::step_label(app.journal->done[0]), "Delete from Sketch1");
  wait_for_rebuild(app);
  EXPECT_FALSE(app.mass_properties);
  undo(app);
  // The cut is a single step, so one undo brings both features back.
  EXPECT_EQ(app.document->parts[0].features.size(), 2u);
  wait_for_rebuild(app);
}

// A sketch open while its history is cut is closed first with its changes, as an undo step of its own
// before the cut's.
TEST(ModelEdits, CuttingTheHistoryClosesAnOpenSketchKeepingItsChanges) {
  i18n::LanguageScope english(true);
  AppState app = plate_state();
  doc::Feature working = feature(app, 1);
  // The open sketch is widened from 40 to 60, so the width found at the end tells whether its
  // changes were kept.
  std::get<doc::feature_kind::Sketch>(working.kind).value.sketch = rectangle(0, 0, 60, 30);
  begin_open_edit(app, EditMode::Sketch, std::move(working));
  ASSERT_EQ(app.edit_mode, EditMode::Sketch);
  // Copied before the cut, because feature 2 cannot be looked up afterwards.
  const std::string cut_at = feature(app, 2).name;
  // Counts the extrusion only; closing the sketch adds a journal step but no removed feature.
  EXPECT_EQ(remove_feature_by_id(app, doc::FeatureId{2}), 1u);
  EXPECT_EQ(app.edit_mode, EditMode::Part);
  ASSERT_EQ(app.journal->done.size(), 2u);
  EXPECT_EQ(doc::step_label(app.journal->done[1]), "Delete from " + cut_at);
  // The rectangle starts at x = 0, so the largest x among its points is its width.
  double width = 0;
  for (const auto& p : std::get<doc::feature_kind::Sketch>(feature(app, 1).kind).value.sketch.points)
    width = std::max(width, p.pos.x);
  EXPECT_EQ(width, 60);
  EXPECT_EQ(app.document->parts[0].features.size(), 1u);
  wait_for_rebuild(app);
}

// Feature 3 goes from index 2 to 1 to 0. The third call finds it first already and records
// nothing, which is why three calls leave two steps.
TEST(ModelEdits, UpMovesTheSecondFeatureFirstAndUndoRestoresTheOrder) {
  AppState app = init_app_state(doc::Settings{}, document_with(two_blocks()));
  app.selected_feature = doc::FeatureId{3};  // the second sketch, used only by the last extrusion
  move_selected_feature(app, -1);
  move_selected_feature(app, -1);
  move_selected_feature(app, -1);  // already first: nothing
  const auto& f = app.document->parts[0].features;
  EXPECT_EQ(f[0].id.value, 3u);
  ASSERT_EQ(app.journal->done.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<doc::step::MoveFeature>(app.journal->done[0]));
  undo(app);
  undo(app);
  EXPECT_EQ(app.document->parts[0].features[2].id.value, 3u);
  wait_for_rebuild(app);
}

TEST(ModelEdits, ASelectedBodyIsDeletedByARemoveBodyFeatureAfterTheMarker) {
  AppState app = init_app_state(doc::Settings{}, document_with(two_blocks()));
  // Two features stand before the marker and two after it, so a new feature belongs at index 2.
  app.rollback_marker = {true, 2};
  EXPECT_FALSE(delete_selection(app));  // nothing selected
  app.body_selected = true;
  // The body flag alone is not enough: without a body id there is nothing for the new feature to
  // name, and the delete answers false.
  EXPECT_FALSE(delete_selection(app));  // no body either
  app.selected_body = doc::BodyId{doc::FeatureId{2}, 0};
  EXPECT_TRUE(delete_selection(app));
  EXPECT_FALSE(app.selected_body);
  EXPECT_FALSE(app.body_selected);
  const auto& f = app.document->parts[0].features;
  ASSERT_EQ(f.size(), 5u);
  // The body is not erased from the model: a feature that removes it goes in at the marker, not at
  // the end of the list.
  EXPECT_TRUE(std::holds_alternative<doc::feature_kind::RemoveBody>(f[2].kind));
  // The four features hold ids 1 to 4, so the new one takes 5 and next_id moves on to 6.
  EXPECT_EQ(f[2].id.value, 5u);
  EXPECT_EQ(app.document->parts[0].next_id, 6u);
  // The marker steps over the new feature. Left at 2 it would keep the removal rolled back, and
  // the body would still be there.
  EXPECT_EQ(app.rollback_marker, (RollbackMarker{true, 3}));
  wait_for_rebuild(app);
  ASSERT_TRUE(app.evaluation);
  EXPECT_EQ(app.evaluation->statuses.size(), 3u);  // the features after the marker are not shown
}

TEST(ModelEdits, UndoAndRedoWithNothingToDoShowNothingAndRebuildNothing) {
  AppState app = plate_state();
  const std::string shown = status_text(app);
  undo(app);
  redo(app);
  EXPECT_EQ(status_text(app), shown);
  EXPECT_FALSE(app.part_state->running());
}

// The history is the document's: Ctrl+Z in the part undoes the assembly's last mate, and the status line
// names it, still after the routine report of the rebuild the undo asked for.
TEST(ModelEdits, AnUndoOfAnotherWorkspacesStepIsNamedOverTheRebuildsReport) {
  i18n::LanguageScope english(true);
  doc::Document d = document_with(plate());
  d.assemblies.push_back(doc::Assembly{});
  AppState app = init_app_state(doc::Settings{}, std::move(d));
  wait_for_rebuild(app);
  doc::Assembly mated = app.document->assemblies[0];
  mated.name = "mated";
  // Recorded straight into the journal, so the workspace stays on the part. The label given here
  // is the one the status line repeats after the undo.
  ASSERT_TRUE(record_replace_assembly(*app.journal, *app.document, 0, mated, "Add Coincidence1"));
  ASSERT_EQ(app.edit_mode, EditMode::Part);
  undo(app);
  EXPECT_NE(app.document->assemblies[0].name, "mated");
  EXPECT_EQ(status_text(app), "Undone : Add Coincidence1");
  wait_for_rebuild(app);
  // Called after the rebuild because this is where a routine report could take the place of the
  // undo's message.
  judge_pending_feature(app);
  EXPECT_EQ(status_text(app), "Undone : Add Coincidence1");
  redo(app);
  wait_for_rebuild(app);
  judge_pending_feature(app);
  EXPECT_EQ(status_text(app), "Redone : Add Coincidence1");
}

TEST(ModelEdits, ReplacingTheDocumentIsOneStepAndEmptiesTheRedoList) {
  AppState app = plate_state();
  commit_feature_edit(app, deeper(app, 20), false);
  undo(app);
  ASSERT_EQ(app.journal->undone.size(), 1u);
  doc::Document other = document_with(shaft());
  EXPECT_TRUE(replace_document(app, other, "Replace"));
  EXPECT_TRUE(app.journal->undone.empty());
  // Compares the whole document, so anything carried over from the plate would show.
  EXPECT_EQ(*app.document, other);
  wait_for_rebuild(app);
  ASSERT_TRUE(app.mass_properties);
  // A cylinder of radius 5 and length 50 has the volume pi * 25 * 50, about 3926.99.
  EXPECT_NEAR(app.mass_properties->mass, M_PI * 25 * 50, 1e-3);
}

TEST(UndoSteps, RecordingAfterTwoUndosDropsTheRedoBranchAndCountsOneChange) {
  doc::Document d = document_with(plate());
  doc::UndoJournal j;
  // The part has two features, so position 5 is brought back to the last place; the move is
  // accepted and recorded although the order does not change.
  ASSERT_TRUE(record_move_feature(j, d, doc::FeatureId{2}, 5));  // past the end: stays last
  doc::Feature named = d.parts[0].features[1];
  named.name = "Deep";
  ASSERT_TRUE(doc::edit_feature(j, d, named, false));
  doc::undo_history_step(j, d);
  doc::undo_history_step(j, d);
  ASSERT_EQ(j.undone.size(), 2u);
  const std::uint64_t revision = j.revision;
  // Both earlier steps are undone by now, so the new step stands alone in done and the two that
  // could be redone are lost.
  ASSERT_TRUE(record_replace_part(j, d, 0, plate(), "Again"));
  EXPECT_TRUE(j.undone.empty());
  EXPECT_EQ(j.done.size(), 1u);
  // Dropping the redo list and adding the step count as one change together.
  EXPECT_EQ(j.revision, revision + 1);

  // A refused step leaves everything as it was.
  const doc::Document before = d;
  // Refused because sketch 7, which the extrusion refers to, does not exist.
  EXPECT_FALSE(record_add_feature(j, d, extrude_feature(9, extrusion(7, 1))));
  // Refused because the extrusion still uses sketch 1.
  EXPECT_FALSE(record_remove_feature(j, d, doc::FeatureId{1}));
  EXPECT_FALSE(record_replace_drawing(j, d, 3, doc::Drawing{}, "Far"));
  EXPECT_EQ(d, before);
  EXPECT_EQ(j.revision, revision + 1);
  EXPECT_EQ(j.done.size(), 1u);
}

// Ids and name numbers are chosen separately: a freed number is used again for a name, while the
// id goes on to a fresh value.
TEST(UndoSteps, ComponentsTakeFreshIdsAndTheFirstFreeNumberedName) {
  doc::Assembly a;
  EXPECT_EQ(add_part_component(a, "Gear", 0, {}), 1u);
  EXPECT_EQ(add_part_component(a, "Gear", 0, {}), 2u);
  EXPECT_EQ(a.components[0].name, "Gear:1");
  // The first component of an assembly is grounded, so that it has a fixed part to be placed
  // against; the second is not.
  EXPECT_TRUE(a.components[0].grounded);
  EXPECT_EQ(a.components[1].name, "Gear:2");
  EXPECT_FALSE(a.components[1].grounded);
  a.components.erase(a.components.begin());  // Gear:2 remains
  // The copy keeps id 2 and only its name is changed, so ids 1 and 2 have been used and the next
  // fresh one is 3.
  a.components.push_back(a.components[0]);
  a.components.back().name = "Gear:3";
  EXPECT_EQ(add_component(a, "Gear", doc::component_source::Assembly{1}, {}), 3u);
  // Numbers 2 and 3 are taken and 1 is free. Counting the components instead would give 3, a name
  // already in use.
  EXPECT_EQ(a.components.back().name, "Gear:1");
  EXPECT_EQ(add_part_component(a, "Gear", 0, {}), 4u);
  EXPECT_EQ(a.components.back().name, "Gear:4");
}

// The rebuild's card and its Stop, as the window's job card uses them: a stopped rebuild shows no card,
// asks for no further rebuild for the edits made meanwhile, says "Operation cancelled", and the features
// it had not evaluated are computed by the next rebuild.
TEST(RebuildJob, TheStopEndsTheRebuildAndStartsNoOther) {
  i18n::LanguageScope english(true);
  AppState app = init_app_state(doc::Settings{}, document_with(drilled_plate()));
  wait_for_rebuild(app);
  EXPECT_FALSE(rebuild_job_card(app));
  EXPECT_FALSE(rebuild_card_due_in(app));
  // Without this the rebuild would find its features in the cache and leave the stop nothing to
  // interrupt.
  app.part_state->clear_feature_cache = true;
  ASSERT_TRUE(request_rebuild(app));
  // False here does not mean failure: a rebuild is running already, so the request is only queued
  // in rebuild_again.
  EXPECT_FALSE(request_rebuild(app));
  ASSERT_TRUE(app.part_state->rebuild_again);
  ASSERT_TRUE(app.part_state->rebuild_progress);
  stop_rebuild(app);
  // The queued request must go as well, or the stop would end one rebuild just to start the next.
  EXPECT_FALSE(app.part_state->rebuild_again);
  EXPECT_FALSE(rebuild_job_card(app));
  EXPECT_FALSE(rebuild_card_due_in(app));
  ASSERT_TRUE(app.status.current);
  EXPECT_EQ(app.status.current->text, "Operation cancelled");
  EXPECT_EQ(app.status.current->kind, StatusKind::Warn);
  // The stop only asks; the job still has to end and hand over its partial result, which is read
  // below.
  wait_for_rebuild(app);
  EXPECT_FALSE(app.part_state->running());
  EXPECT_FALSE(app.part_state->rebuild_progress);
  ASSERT_TRUE(app.evaluation);
  // What the stop found evaluated stays; everything after it is stopped.
  bool stopped = false;
  // How far the rebuild got depends on timing, so no fixed count is expected. The first stopped
  // feature sets the flag, and from then on each status must be a failure with the stop's text.
  for (const auto& [id, status] : app.evaluation->statuses) {
    const auto* failed = std::get_if<features::feature_status::Failed>(&status);
    if (stopped) {
      EXPECT_NE(failed, nullptr) << id.value;
    }
    if (failed) {
      EXPECT_EQ(failed->text, features::evaluation_stopped_text());
      stopped = true;
    }
  }
  // The cache is not cleared this time, so the Ok statuses also show that a stopped feature is not
  // kept there as a real failure.
  ASSERT_TRUE(request_rebuild(app));
  wait_for_rebuild(app);
  for (const auto& [id, status] : app.evaluation->statuses)
    EXPECT_TRUE(std::holds_alternative<features::feature_status::Ok>(status)) << id.value;
}

TEST(PickPairLabels, EachSlotShowsItsPickOrAsksForOne) {
  const std::optional<std::string> face = "Face F2/top";
  {
    // The inner block ends the English scope before the French one opens.
    i18n::LanguageScope english(true);
    EXPECT_EQ(pick_pair_labels(face, std::nullopt), (std::array<std::string, 2>{"Face F2/top", "to click"}));
  }
  i18n::LanguageScope french(false);
  EXPECT_EQ(pick_pair_labels(std::nullopt, face), (std::array<std::string, 2>{"a cliquer", "Face F2/top"}));
  // An empty string is still a pick and is shown as it is; only an absent one brings the request
  // to click.
  EXPECT_EQ(pick_pair_labels(std::string(), std::nullopt), (std::array<std::string, 2>{"", "a cliquer"}));
}

}  // namespace
}  // namespace vx::app

namespace vx::app {
namespace {

TEST(AutoJoinSwitch, ANewFeatureThatFailsToJoinTriesANewBodyOnceThenGoesBack) {
  i18n::LanguageScope english(true);
  AppState app = plate_state();
  clear_operation_log();
  ASSERT_TRUE(insert_feature(app, sketch_feature(3, rectangle(50, 0, 10, 10))));
  doc::Feature flat = extrude_feature(4, extrusion(3, 0));  // no depth: fails whatever its operation
  // Set before the insertion, since the failed join is judged during the wait below against the
  // dialog that is creating feature 4.
  app.dialog->feature = doc::FeatureId{4};
  app.dialog->is_new = true;
  app.selected_feature = doc::FeatureId{4};
  ASSERT_TRUE(insert_feature(app, flat));
  wait_for_rebuild(app);

  const doc::Feature& now = *doc::find_feature(app.document->parts[0], doc::FeatureId{4});
  // The extrusion has no depth and fails as a new body too, so the operation goes back to the one
  // first chosen.
  EXPECT_EQ(std::get<doc::feature_kind::Extrude>(now.kind).value.op, doc::BooleanOp::Union);
  // Remembers that feature 4 has had its automatic try; without this memory a later rebuild would
  // switch it again.
  EXPECT_EQ(app.auto_operation, (AutoOperation{4, 0}));
  ASSERT_EQ(app.journal->done.size(), 4u);  // two additions, to New body and back
  // Searched in the log because the status line has moved on to the final error.
  bool warned = false;
  for (const auto& e : operation_log_entries())
    warned |= e.text == "Warn : Join failed: the feature creates a new body";
  EXPECT_TRUE(warned);
  ASSERT_TRUE(app.status.current);
  EXPECT_EQ(app.status.current->kind, StatusKind::Critical);
  // Searching backwards from position 0 tests for a prefix. The reason that follows comes from the
  // evaluation and is left open.
  EXPECT_EQ(app.status.current->text.rfind("1 feature(s) in error - Extrude4 : ", 0), 0u);

  // Rebuilding again changes nothing more.
  request_rebuild(app);
  wait_for_rebuild(app);
  EXPECT_EQ(app.journal->done.size(), 4u);
}

// An import refused for joining more solids than one boolean takes stays refused: building its 512 boxes
// as a new body is the user's choice, which the refusal names, never made for them.
TEST(AutoJoinSwitch, AnImportRefusedForItsSolidsIsNotMadeANewBody) {
  i18n::LanguageScope english(true);
  testing::TempFolder folder;
  const std::filesystem::path many = folder.path() / "many.step";
  // Nine doublings of one box give 2^9 = 512 solids, twice the 256 that one import combines.
  testing::write_all(many, testing::crafted_step_box({.doublings = 9, .spacing = 20.0}));
  AppState app = plate_state();
  clear_operation_log();
  doc::Feature import;
  import.id = doc::FeatureId{3};
  import.name = "Import1";
  import.kind = import_feature_kind(many.string(), doc::FileFormat::Step, std::nullopt, 0.00001, true, doc::BooleanOp::Union);
  app.dialog->feature = doc::FeatureId{3};
  app.dialog->is_new = true;
  ASSERT_TRUE(insert_feature(app, import));
  wait_for_rebuild(app);

  const doc::Feature& now = *doc::find_feature(app.document->parts[0], doc::FeatureId{3});
  EXPECT_EQ(std::get<doc::feature_kind::Import>(now.kind).value.op, doc::BooleanOp::Union);
  // Still the default value: no automatic try was made or noted for this import.
  EXPECT_EQ(app.auto_operation, AutoOperation{});
  ASSERT_TRUE(app.status.current);
  EXPECT_NE(app.status.current->text.find("the file gives 512 solids, an import combines at most 256"),
            std::string::npos)
      << app.status.current->text;
  for (const auto& e : operation_log_entries()) EXPECT_EQ(e.text.find("Join failed"), std::string::npos) << e.text;
}

}  // namespace
}  // namespace vx::app
