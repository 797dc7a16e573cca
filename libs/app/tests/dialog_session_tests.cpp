#include "app/dialogs/dialog_session.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "app/commands/app_command.hpp"
#include "app/commands/run_command.hpp"
#include "app/dialogs/dialog_feed.hpp"
#include "app/documents/open_documents.hpp"
#include "app/edit/edits.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/frame/shortcuts.hpp"
#include "app/start/app_start.hpp"
#include "app/state/dialog_session.hpp"
#include "app/tests/part_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/tests/fixtures.hpp"
#include "features/topology.hpp"
#include "jobs/thread.hpp"
#include "pennox/i18n/text.hpp"
#include "render/viewport.hpp"

namespace vx::app {
namespace {

using namespace features::testing;
using namespace std::chrono_literals;
namespace fk = doc::feature_kind;

using test::part0;

AppState plate_state() { return test::state_of(plate()); }

double depth_of(AppState& app, std::uint32_t id) {
  return std::get<fk::Extrude>(doc::find_feature(part0(app), doc::FeatureId{id})->kind).value.depth;
}

void set_depth(AppState& app, std::uint32_t id, double depth, bool merge = false) {
  doc::Feature f = *doc::find_feature(part0(app), doc::FeatureId{id});
  std::get<fk::Extrude>(f.kind).value.depth = depth;
  commit_feature_edit(app, f, merge);
}

std::string status_text(const AppState& app) { return app.status.current ? app.status.current->text : ""; }

struct Finish {
  ~Finish() { EXPECT_TRUE(jobs::wait_for_threads(30s)); }
};

// A colour or material edit shows without evaluating the part again: the installed result stays and the
// shown mesh takes the colour a rebuild would give it; without a result a rebuild is asked for.
TEST(FeatureDialog, AColourEditRefreshesTheDisplayWithoutARebuild) {
  Finish finish;
  AppState app = plate_state();
  wait_for_rebuild(app);
  const auto evaluation = app.evaluation;
  const auto shown = app.viewport.mesh;
  ASSERT_TRUE(evaluation && shown);
  doc::Part part = part0(app);
  part.color = doc::Color{1, 0, 0};
  ASSERT_TRUE(doc::edit_part(*app.journal, *app.document, part, "Color", false));
  refresh_part_display(app);
  EXPECT_FALSE(app.part_state->running());
  EXPECT_FALSE(app.part_state->rebuild_again);
  EXPECT_EQ(app.evaluation, evaluation);
  ASSERT_NE(app.viewport.mesh, shown);
  EXPECT_EQ(app.viewport.mesh->positions, shown->positions);
  ASSERT_FALSE(app.viewport.mesh->colors.empty());
  EXPECT_EQ(app.viewport.mesh->colors.front(), (std::array<float, 4>{1, 0, 0, 1}));
  const auto refreshed = app.viewport.mesh;
  ASSERT_TRUE(request_rebuild(app));
  wait_for_rebuild(app);
  EXPECT_EQ(app.viewport.mesh->colors, refreshed->colors) << "the colours a rebuild lays on";

  // Without a result, or while the part is being rebuilt: a rebuild.
  app.evaluation.reset();
  refresh_part_display(app);
  EXPECT_TRUE(app.part_state->running());
  refresh_part_display(app);
  EXPECT_TRUE(app.part_state->rebuild_again);
  wait_for_rebuild(app);
}

TEST(FeatureDialog, TheRibbonToolOpensItsNewFeatureAndOkKeepsTheEditStepsAsRecorded) {
  Finish finish;
  i18n::LanguageScope english(true);
  AppState app = plate_state();
  app.selected_feature = doc::FeatureId{1};
  follow_selected_feature(app);  // the sketch's own dialog, open on an existing feature
  ASSERT_EQ(dialog_feature(app), doc::FeatureId{1});
  EXPECT_FALSE(app.dialog->is_new);

  ASSERT_TRUE(run_app_command(app, app_command::Extrude{}));
  const doc::FeatureId added = part0(app).features.back().id;
  EXPECT_EQ(std::get<fk::Extrude>(part0(app).features.back().kind).value.sketch, doc::FeatureId{1});
  EXPECT_EQ(app.selected_feature, added);
  EXPECT_EQ(dialog_feature(app), added);
  EXPECT_TRUE(app.dialog->is_new);
  EXPECT_EQ(app.dialog->mark, 0u);  // before the insertion
  EXPECT_FALSE(app.dialog->just_added);

  // A drag is one step; a typed value another; OK adds none and folds none.
  set_depth(app, added.value, 11, true);
  set_depth(app, added.value, 12, true);
  set_depth(app, added.value, 25, false);
  wait_for_rebuild(app);
  EXPECT_EQ(app.journal->done.size(), 3u);
  confirm_dialog(app);
  EXPECT_EQ(app.journal->done.size(), 3u);
  EXPECT_EQ(depth_of(app, added.value), 25);
  EXPECT_FALSE(dialog_feature(app));
  EXPECT_FALSE(app.selected_feature);
}

// Whoever inserts a feature, it comes selected (the body selection let go) and noted as just added: the
// dialog that opens on it covers its insertion, so that a discard takes it out. A refused insertion
// selects nothing and its id stays used up.
TEST(FeatureDialog, AnInsertedFeatureIsSelectedAndItsDialogCoversItsInsertion) {
  Finish finish;
  AppState app = plate_state();
  app.body_selected = true;
  doc::PrimitiveFeature box;
  box.shape = doc::primitive::Box{5, 5, 5};
  const std::uint32_t next = part0(app).next_id;
  const std::optional<doc::FeatureId> id =
      insert_feature(app, doc::Feature{{}, "Boite1", false, fk::Primitive{box}, std::nullopt});
  ASSERT_TRUE(id);
  EXPECT_EQ(id->value, next);
  EXPECT_EQ(app.selected_feature, id);
  EXPECT_FALSE(app.body_selected);
  follow_selected_feature(app);
  ASSERT_EQ(dialog_feature(app), id);
  EXPECT_TRUE(app.dialog->is_new);
  EXPECT_TRUE(cancel_dialog(app));
  EXPECT_FALSE(doc::find_feature(part0(app), *id));
  wait_for_rebuild(app);

  // Before its sketch the extrusion is refused; its id is gone all the same.
  app.rollback_marker.active = true;
  app.rollback_marker.position = 0;
  doc::ExtrudeFeature extrude;
  extrude.sketch = doc::FeatureId{1};
  extrude.depth = 4;
  const std::uint32_t before = part0(app).next_id;
  const std::size_t steps = app.journal->done.size();
  EXPECT_FALSE(insert_feature(app, doc::Feature{{}, "Extrusion2", false, fk::Extrude{extrude}, std::nullopt}));
  EXPECT_EQ(app.journal->done.size(), steps);
  EXPECT_EQ(part0(app).next_id, before + 1);
  EXPECT_FALSE(app.selected_feature);
  EXPECT_EQ(app.rollback_marker.position, 0u);
  ASSERT_TRUE(app.status.current);
  EXPECT_EQ(app.status.current->kind, StatusKind::Critical);
}

TEST(FeatureDialog, DiscardCutsBackToTheMarkWhichFollowsUndoAndSaves) {
  Finish finish;
  i18n::LanguageScope english(true);
  AppState app = plate_state();
  set_depth(app, 2, 15);  // before the dialog: not its to discard
  app.selected_feature = doc::FeatureId{2};
  follow_selected_feature(app);
  ASSERT_EQ(app.dialog->mark, 1u);

  // Undo inside the dialog steps back one edit, the mark stays.
  set_depth(app, 2, 20);
  set_depth(app, 2, 21);
  undo(app);
  EXPECT_EQ(depth_of(app, 2), 20);
  EXPECT_EQ(app.dialog->mark, 1u);
  // Undo below the mark lowers it: what is done from there on is the dialog's.
  undo(app);
  undo(app);
  EXPECT_EQ(app.dialog->mark, 0u);
  set_depth(app, 2, 30);
  EXPECT_TRUE(cancel_dialog(app));
  EXPECT_EQ(depth_of(app, 2), 10);
  EXPECT_EQ(status_text(app), "Changes discarded");
  EXPECT_EQ(app.status.current->kind, StatusKind::Neutral);
  EXPECT_FALSE(app.selected_feature);
  // The rebuild the discard asked for reports itself; the discard's note stays in sight over it.
  wait_for_rebuild(app);
  EXPECT_EQ(status_text(app), part_rebuilt_text(1));
  judge_pending_feature(app);
  EXPECT_EQ(status_text(app), "Changes discarded");

  // A save while it is open keeps what was saved.
  app.selected_feature = doc::FeatureId{2};
  follow_selected_feature(app);
  set_depth(app, 2, 40);
  mark_document_saved(app);
  EXPECT_EQ(app.dialog->mark, app.journal->done.size());
  app.status.current.reset();
  EXPECT_FALSE(cancel_dialog(app));  // nothing since the save: nothing said
  EXPECT_FALSE(app.status.current);
  EXPECT_EQ(depth_of(app, 2), 40);
  wait_for_rebuild(app);
}

TEST(FeatureDialog, ItsFirstEditStartsAStepOfItsOwn) {
  Finish finish;
  AppState app = plate_state();
  set_depth(app, 2, 15, true);  // a drag before the dialog opened
  app.selected_feature = doc::FeatureId{2};
  follow_selected_feature(app);
  set_depth(app, 2, 20, true);
  set_depth(app, 2, 21, true);
  EXPECT_EQ(app.journal->done.size(), 2u);  // the dialog's drag does not fold into the earlier one
  EXPECT_TRUE(cancel_dialog(app));
  EXPECT_EQ(depth_of(app, 2), 15);
  EXPECT_EQ(app.journal->done.size(), 1u);
  wait_for_rebuild(app);
}

TEST(SavedDocument, AnEditAfterTheSaveIsAStepOfItsOwn) {
  Finish finish;
  AppState app = plate_state();
  set_depth(app, 2, 15, true);
  mark_document_saved(app);
  set_depth(app, 2, 16, true);
  EXPECT_EQ(app.journal->done.size(), 2u);
  undo(app);
  EXPECT_EQ(depth_of(app, 2), 15);
  EXPECT_FALSE(document_modified(app)) << "undo is back at what was saved";
  wait_for_rebuild(app);
}

TEST(FeatureDialog, ANewFeatureIsJudgedOnTheResultCoveringItsLastEdit) {
  Finish finish;
  i18n::LanguageScope english(true);
  AppState app = plate_state();
  // Without a sketch the new extrusion makes nothing yet.
  ASSERT_TRUE(run_app_command(app, app_command::Extrude{}));
  const doc::FeatureId added = part0(app).features.back().id;
  wait_for_rebuild(app);

  // Its sketch chosen, OK while the rebuild still runs: the old failure must not remove it.
  doc::Feature f = *doc::find_feature(part0(app), added);
  std::get<fk::Extrude>(f.kind).value.sketch = doc::FeatureId{1};
  std::get<fk::Extrude>(f.kind).value.depth = 5;
  commit_feature_edit(app, f, false);
  confirm_dialog(app);
  ASSERT_TRUE(app.dialog->pending);
  wait_for_rebuild(app);
  judge_pending_feature(app);
  EXPECT_FALSE(app.dialog->pending);
  EXPECT_TRUE(doc::find_feature(part0(app), added));

  // One that really makes nothing goes, with a warning in the current language.
  ASSERT_TRUE(run_app_command(app, app_command::Extrude{}));
  const doc::FeatureId empty = part0(app).features.back().id;
  const std::size_t mark = app.dialog->mark;
  confirm_dialog(app);
  wait_for_rebuild(app);
  judge_pending_feature(app);
  EXPECT_FALSE(doc::find_feature(part0(app), empty));
  EXPECT_EQ(app.journal->done.size(), mark);
  EXPECT_EQ(status_text(app), "Extrusion2 removed: it creates no geometry");
  EXPECT_EQ(app.status.current->kind, StatusKind::Warn);
  // The rebuild the removal asked for reports itself; the warning stays in sight over it.
  wait_for_rebuild(app);
  judge_pending_feature(app);
  EXPECT_EQ(status_text(app), "Extrusion2 removed: it creates no geometry");

  // A step recorded after the close keeps the feature: it may rely on it.
  ASSERT_TRUE(run_app_command(app, app_command::Extrude{}));
  const doc::FeatureId kept = part0(app).features.back().id;
  confirm_dialog(app);
  ASSERT_TRUE(app.dialog->pending);
  set_depth(app, 2, 12);
  wait_for_rebuild(app);
  judge_pending_feature(app);
  EXPECT_TRUE(doc::find_feature(part0(app), kept));
  wait_for_rebuild(app);
}

// A second tool started while the first new feature's dialog is open takes the first one's place when that
// makes nothing (quick clicks on the ribbon leave no empty features behind), whether the first one's rebuild
// is still running or in. One that makes something stays before the second.
TEST(FeatureDialog, AToolOpenedOverAnEmptyNewFeatureReplacesIt) {
  Finish finish;
  i18n::LanguageScope english(true);
  for (const bool settled : {false, true}) {
    SCOPED_TRACE(settled ? "its rebuild in" : "its rebuild running");
    AppState app = plate_state();
    const std::size_t features = part0(app).features.size();
    for (const AppCommand& c : std::vector<AppCommand>{app_command::Fillet{}, app_command::Chamfer{},
                                                        app_command::Shell{}, app_command::Fillet{}}) {
      ASSERT_TRUE(run_app_command(app, c));
      if (settled) wait_for_rebuild(app);
    }
    const doc::FeatureId last = part0(app).features.back().id;
    wait_for_rebuild(app);
    judge_pending_feature(app);
    EXPECT_EQ(part0(app).features.size(), features + 1);
    EXPECT_EQ(dialog_feature(app), last);
    EXPECT_TRUE(app.dialog->is_new);
    EXPECT_EQ(app.journal->done.size(), 1u) << "only the last one's insertion is left to undo";
    // Closed while its rebuild ran, the next tool takes its place as well.
    ASSERT_TRUE(run_app_command(app, app_command::Fillet{}));
    confirm_dialog(app);
    ASSERT_TRUE(app.dialog->pending);
    ASSERT_TRUE(run_app_command(app, app_command::Chamfer{}));
    wait_for_rebuild(app);
    judge_pending_feature(app);
    EXPECT_EQ(part0(app).features.size(), features + 1);
    EXPECT_TRUE(std::holds_alternative<fk::Chamfer>(part0(app).features.back().kind));
    EXPECT_EQ(app.journal->done.size(), 1u);
    wait_for_rebuild(app);
  }
  // A fillet that rounds an edge is not replaced.
  AppState app = plate_state();
  ASSERT_TRUE(run_app_command(app, app_command::Fillet{}));
  const doc::FeatureId fillet = part0(app).features.back().id;
  wait_for_rebuild(app);
  doc::Feature f = *doc::find_feature(part0(app), fillet);
  const features::BodyTopology& t = app.evaluation->snapshot->topology;
  std::optional<doc::EdgeRef> edge;
  for (std::size_t i = 0; i < t.edges.size() && !edge; ++i) edge = features::edge_ref_of(t, i);
  ASSERT_TRUE(edge);
  std::get<fk::Fillet>(f.kind).value.edges = {*edge};
  commit_feature_edit(app, f, false);
  ASSERT_TRUE(run_app_command(app, app_command::Chamfer{}));
  const doc::FeatureId chamfer = part0(app).features.back().id;
  EXPECT_TRUE(doc::find_feature(part0(app), fillet));
  EXPECT_NE(chamfer, fillet);
  EXPECT_EQ(dialog_feature(app), chamfer);
  wait_for_rebuild(app);
}

// A Shell waits for faces: an edge clicked in the view is said to be of no use, and the face clicked next is
// opened.
TEST(FeatureDialog, AnEdgeClickedForAShellSaysItTakesFaces) {
  Finish finish;
  i18n::LanguageScope english(true);
  AppState app = plate_state();
  ASSERT_TRUE(run_app_command(app, app_command::Shell{}));
  const doc::FeatureId shell = part0(app).features.back().id;
  wait_for_rebuild(app);
  feed_selection_changes(app);
  app.status.current.reset();
  app.viewport.selection.picks = {render::edge_pick(0)};
  feed_selection_changes(app);
  EXPECT_EQ(status_text(app), "Shell takes faces: click a face, not an edge");
  EXPECT_EQ(app.status.current->kind, StatusKind::Warn);
  EXPECT_TRUE(std::get<fk::Shell>(doc::find_feature(part0(app), shell)->kind).value.faces.empty());
  app.viewport.selection.picks = {render::face_pick(0)};
  feed_selection_changes(app);
  EXPECT_EQ(std::get<fk::Shell>(doc::find_feature(part0(app), shell)->kind).value.faces.size(), 1u);
  wait_for_rebuild(app);
}

// A Shell refused for faces that hold to no wall names them; while its dialog is open those faces are lit in
// the view, and closing it puts them out.
TEST(FeatureDialog, TheFacesAFailedFeaturesErrorNamesAreLitWhileItsDialogIsOpen) {
  Finish finish;
  i18n::LanguageScope english(true);
  doc::Part part = plate();
  part.features.push_back(sketch_feature(3, circle(20, 15, 5), doc::sketch_plane::Base{doc::BasePlane::XY, 10}));
  doc::ExtrudeFeature blind = extrusion(3, 5, doc::BooleanOp::Difference);
  blind.extent = doc::Extent::Reversed;
  part.features.push_back(extrude_feature(4, blind));
  AppState app = test::state_of(part);
  const features::BodyTopology& t = app.evaluation->snapshot->topology;
  std::vector<std::uint32_t> named;
  for (std::uint32_t i = 0; i < t.names.size(); ++i)
    if (t.names[i] == "F4/C0" || t.names[i] == "F4/start") named.push_back(i);
  ASSERT_EQ(named.size(), 2u);
  ASSERT_TRUE(run_app_command(app, app_command::Shell{}));
  const doc::FeatureId shell = part0(app).features.back().id;
  doc::Feature f = *doc::find_feature(part0(app), shell);
  std::get<fk::Shell>(f.kind).value.faces = {doc::FaceRef{"F2/end", {1, 1, 10}}};
  std::get<fk::Shell>(f.kind).value.thickness = 1;
  commit_feature_edit(app, f, false);
  wait_for_rebuild(app);
  follow_selected_feature(app);
  EXPECT_EQ(app.viewport.highlighted_faces, named);
  confirm_dialog(app);
  follow_selected_feature(app);
  EXPECT_TRUE(app.viewport.highlighted_faces.empty());
  wait_for_rebuild(app);
}

// A new feature that failed on the inputs it was given stays in the timeline, in error, and the status line
// says why; without a result to judge it on, a new feature stays too.
TEST(FeatureDialog, ANewFeatureThatFailedOrCannotBeJudgedStays) {
  Finish finish;
  i18n::LanguageScope english(true);
  AppState app = plate_state();
  const features::BodyTopology& t = app.evaluation->snapshot->topology;
  std::optional<doc::FaceRef> top;
  for (std::size_t i = 0; i < t.faces.size(); ++i)
    if (std::abs(t.faces[i].centroid.z - 10) < 1e-9 && std::abs(t.faces[i].normal.z - 1) < 1e-9)
      top = features::face_ref_of(t, i);
  ASSERT_TRUE(top);
  ASSERT_TRUE(run_app_command(app, app_command::Shell{}));
  const doc::FeatureId shell = part0(app).features.back().id;
  doc::Feature f = *doc::find_feature(part0(app), shell);
  std::get<fk::Shell>(f.kind).value.faces = {*top};
  std::get<fk::Shell>(f.kind).value.thickness = 40;  // thicker than the plate
  commit_feature_edit(app, f, false);
  wait_for_rebuild(app);
  const std::size_t steps = app.journal->done.size();
  confirm_dialog(app);
  wait_for_rebuild(app);
  judge_pending_feature(app);
  ASSERT_TRUE(doc::find_feature(part0(app), shell));
  EXPECT_EQ(app.journal->done.size(), steps);
  EXPECT_TRUE(status_text(app).starts_with("Coque1 stays in the timeline, in error: ")) << status_text(app);
  EXPECT_EQ(app.status.current->kind, StatusKind::Warn);

  // No result yet: nothing to tell it makes nothing.
  ASSERT_TRUE(run_app_command(app, app_command::Fillet{}));
  const doc::FeatureId fillet = part0(app).features.back().id;
  wait_for_rebuild(app);
  app.evaluation.reset();
  confirm_dialog(app);
  judge_pending_feature(app);
  EXPECT_TRUE(doc::find_feature(part0(app), fillet));
  wait_for_rebuild(app);
}

TEST(FeatureDialog, SelectingAnotherFeatureClosesTheFirstAsOkDoes) {
  Finish finish;
  i18n::LanguageScope english(true);
  AppState app = plate_state();
  ASSERT_TRUE(run_app_command(app, app_command::Extrude{}));  // no sketch: nothing made
  const doc::FeatureId empty = part0(app).features.back().id;
  wait_for_rebuild(app);
  app.selected_feature = doc::FeatureId{2};
  follow_selected_feature(app);
  EXPECT_FALSE(doc::find_feature(part0(app), empty));
  EXPECT_EQ(dialog_feature(app), doc::FeatureId{2});
  EXPECT_FALSE(app.dialog->is_new);
  app.selected_feature.reset();
  follow_selected_feature(app);
  EXPECT_FALSE(dialog_feature(app));
  EXPECT_EQ(part0(app).features.size(), 2u);
  wait_for_rebuild(app);
}


TEST(FeatureDialog, EscapeInANewFinishDialogWithNothingPickedLeavesNoFeature) {
  Finish finish;
  i18n::LanguageScope english(true);
  struct Case {
    const char* name;
    AppCommand command;
    std::string removed;
  };
  const std::vector<Case> cases = {{"fillet", app_command::Fillet{}, "Conge1 removed: it creates no geometry"},
                                   {"chamfer", app_command::Chamfer{}, "Chanfrein1 removed: it creates no geometry"},
                                   {"shell", app_command::Shell{}, "Coque1 removed: it creates no geometry"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppState app = plate_state();
    const std::size_t features = part0(app).features.size();
    ASSERT_TRUE(run_app_command(app, c.command));
    ASSERT_EQ(part0(app).features.size(), features + 1);
    ASSERT_TRUE(app.dialog->is_new);
    // Escape clears the selection; the next frame closes the dialog as OK would.
    escape(app);
    follow_selected_feature(app);
    wait_for_rebuild(app);
    judge_pending_feature(app);
    EXPECT_EQ(part0(app).features.size(), features);
    EXPECT_TRUE(app.journal->done.empty());
    EXPECT_EQ(status_text(app), c.removed);
    wait_for_rebuild(app);
  }
  // One that rounds an edge stays.
  AppState app = plate_state();
  ASSERT_TRUE(run_app_command(app, app_command::Fillet{}));
  const doc::FeatureId fillet = part0(app).features.back().id;
  wait_for_rebuild(app);
  doc::Feature f = *doc::find_feature(part0(app), fillet);
  const features::BodyTopology& t = app.evaluation->snapshot->topology;
  std::optional<doc::EdgeRef> edge;
  for (std::size_t i = 0; i < t.edges.size() && !edge; ++i) edge = features::edge_ref_of(t, i);
  ASSERT_TRUE(edge);
  std::get<fk::Fillet>(f.kind).value.edges = {*edge};
  commit_feature_edit(app, f, false);
  escape(app);
  follow_selected_feature(app);
  wait_for_rebuild(app);
  judge_pending_feature(app);
  EXPECT_TRUE(doc::find_feature(part0(app), fillet));
  wait_for_rebuild(app);
}

// A one-side cut from a sketch on the top face goes up, out of the plate: it removes nothing, and closing its
// dialog takes it out again with the warning that it creates no geometry. Reversed, into the plate, it stays.
TEST(FeatureDialog, ACutFromASketchOnAFaceThatRemovesNothingIsTakenOutWithAWarning) {
  Finish finish;
  i18n::LanguageScope english(true);
  for (const bool into : {false, true}) {
    SCOPED_TRACE(into ? "into the plate" : "out of the plate");
    AppState app = plate_state();
    const features::BodyTopology& t = app.evaluation->snapshot->topology;
    std::optional<doc::FaceRef> top;
    for (std::size_t i = 0; i < t.faces.size(); ++i)
      if (std::abs(t.faces[i].centroid.z - 10) < 1e-9 && std::abs(t.faces[i].normal.z - 1) < 1e-9)
        top = features::face_ref_of(t, i);
    ASSERT_TRUE(top);
    ASSERT_TRUE(insert_feature(app, sketch_feature(0, circle(5, 5, 3), doc::sketch_plane::Face{*top})));
    wait_for_rebuild(app);
    const doc::FeatureId sketch = part0(app).features.back().id;
    app.selected_feature = sketch;
    ASSERT_TRUE(run_app_command(app, app_command::Extrude{}));
    const doc::FeatureId cut = part0(app).features.back().id;
    doc::Feature f = *doc::find_feature(part0(app), cut);
    auto& e = std::get<fk::Extrude>(f.kind).value;
    ASSERT_EQ(e.sketch, sketch);
    e.op = doc::BooleanOp::Difference;
    e.depth = 4;
    if (into) e.extent = doc::Extent::Reversed;
    commit_feature_edit(app, f, false);
    wait_for_rebuild(app);
    confirm_dialog(app);
    wait_for_rebuild(app);
    judge_pending_feature(app);
    EXPECT_EQ(doc::find_feature(part0(app), cut) != nullptr, into);
    if (!into) {
      EXPECT_EQ(status_text(app), "Extrusion1 removed: it creates no geometry");
      EXPECT_EQ(app.status.current->kind, StatusKind::Warn);
      // Edited after its insertion, it went by a step of its own: Undo gives it back with its values.
      wait_for_rebuild(app);
      undo(app);
      const doc::Feature* back = doc::find_feature(part0(app), cut);
      ASSERT_TRUE(back);
      EXPECT_EQ(std::get<fk::Extrude>(back->kind).value.op, doc::BooleanOp::Difference);
      EXPECT_EQ(std::get<fk::Extrude>(back->kind).value.depth, 4);
    }
    wait_for_rebuild(app);
  }
}


}  // namespace
}  // namespace vx::app
