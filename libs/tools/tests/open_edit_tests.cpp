#include "app/edit/open_edit.hpp"

#include <gtest/gtest.h>

#include "app/edit/edits.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/edit/undo_steps.hpp"
#include "app/sketch/editor.hpp"
#include "app/start/app_start.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/edits/part_annotations.hpp"
#include "features/tests/fixtures.hpp"
#include "pennox/i18n/text.hpp"
#include "record/parser.hpp"
#include "tools/dispatch.hpp"

namespace vx::app {
namespace {

using namespace features::testing;

AppState plate_state() {
  doc::Document d = doc::new_document();
  d.parts[0] = plate();
  AppState app = init_app_state(doc::Settings{}, std::move(d));
  wait_for_rebuild(app);
  return app;
}

const doc::Feature& stored(const AppState& app, std::uint32_t id) {
  return *doc::find_feature(app.document->parts[0], doc::FeatureId{id});
}

sketch::Sketch& sketch_of(doc::Feature& f) { return std::get<doc::feature_kind::Sketch>(f.kind).value.sketch; }

// The largest x of the sketch's points: the width of its rectangle.
double width_of(doc::Feature f) {
  double w = 0;
  for (const auto& p : sketch_of(f).points) w = std::max(w, p.pos.x);
  return w;
}

std::string status_text(const AppState& app) { return app.status.current ? app.status.current->text : std::string(); }

// The plate's sketch opened with a wider rectangle in the working copy.
void open_wider_sketch(AppState& app) {
  doc::Feature working = stored(app, 1);
  sketch_of(working) = rectangle(0, 0, 60, 30);
  begin_open_edit(app, EditMode::Sketch, std::move(working));
}

// A new empty sketch added as one step, then opened.
void open_new_empty_sketch(AppState& app) {
  ASSERT_TRUE(insert_feature(app, sketch_feature(3, sketch::empty_sketch())));
  begin_open_edit(app, EditMode::Sketch, stored(app, 3));
}

TEST(OpenEdits, LeavingWritesBackDropsOrDiscardsAsTheEditorLeftIt) {
  i18n::LanguageScope english(true);
  struct Case {
    const char* name;
    void (*open)(AppState&);
    bool keep;
    std::size_t steps;     // journal steps after closing
    std::size_t features;  // features of the part after closing
    double first_width;    // the width of Sketch1's rectangle after closing
    const char* status;    // the status line, when closing sets one
  };
  const Case cases[] = {
      {"kept change", open_wider_sketch, true, 1, 2, 60, nullptr},
      {"dropped change", open_wider_sketch, false, 0, 2, 40, nullptr},
      {"new empty sketch kept", open_new_empty_sketch, true, 0, 2, 40, "Empty sketch discarded"},
      {"new empty sketch dropped", open_new_empty_sketch, false, 0, 2, 40, "Empty sketch discarded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppState app = plate_state();
    c.open(app);
    ASSERT_NE(app.edit_mode, EditMode::Part);
    close_sketch_edit(app, c.keep);
    EXPECT_EQ(app.edit_mode, EditMode::Part);
    EXPECT_FALSE(app.editing_feature);
    EXPECT_FALSE(app.selected_feature);
    EXPECT_EQ(app.journal->done.size(), c.steps);
    EXPECT_EQ(app.document->parts[0].features.size(), c.features);
    EXPECT_DOUBLE_EQ(width_of(stored(app, 1)), c.first_width);
    if (c.status) {
      EXPECT_EQ(status_text(app), c.status);
    }
    wait_for_rebuild(app);
  }
}

TEST(OpenEdits, AnEmptySketchThatWasThereBeforeIsWrittenLikeAnyOther) {
  AppState app = plate_state();
  ASSERT_TRUE(insert_feature(app, sketch_feature(3, rectangle(0, 0, 5, 5))));
  ASSERT_TRUE(insert_feature(app, sketch_feature(4, rectangle(0, 0, 6, 6))));
  // Sketch 3 emptied in the editor: its AddFeature step is not the last one, so it stays, emptied.
  doc::Feature working = stored(app, 3);
  sketch_of(working) = sketch::empty_sketch();
  begin_open_edit(app, EditMode::Sketch, std::move(working));
  close_sketch_edit(app, true);
  EXPECT_EQ(app.journal->done.size(), 3u);
  doc::Feature kept = stored(app, 3);
  EXPECT_TRUE(sketch::is_empty_sketch(sketch_of(kept)));
  wait_for_rebuild(app);
}

TEST(OpenEdits, TheSavedRollbackMarkerComesBackAndADiscardMovesItDown) {
  AppState app = plate_state();
  // The sketch opened with the marker saved and moved before it.
  app.saved_rollback_marker = RollbackMarker{true, 1};
  app.rollback_marker = RollbackMarker{true, 0};
  open_wider_sketch(app);
  close_sketch_edit(app, true);
  EXPECT_EQ(app.rollback_marker, (RollbackMarker{true, 1}));
  EXPECT_FALSE(app.saved_rollback_marker);
  wait_for_rebuild(app);

  // A new sketch inserted at the marker, then discarded: the marker goes back by one.
  app.rollback_marker = RollbackMarker{true, 1};
  ASSERT_TRUE(insert_feature(app, sketch_feature(5, sketch::empty_sketch())));
  ASSERT_EQ(app.rollback_marker.position, 2u);
  begin_open_edit(app, EditMode::Sketch, stored(app, 5));
  close_sketch_edit(app, true);
  EXPECT_EQ(app.rollback_marker, (RollbackMarker{true, 1}));
  EXPECT_EQ(doc::find_feature(app.document->parts[0], doc::FeatureId{5}), nullptr);
  wait_for_rebuild(app);
}

TEST(OpenEdits, AFeatureThatChangedKindOrWentAwayIsNotWritten) {
  AppState app = plate_state();
  // A Form editor holding a sketch's id: the stored feature is no Form, nothing is written.
  doc::Feature working = stored(app, 1);
  sketch_of(working) = rectangle(0, 0, 60, 30);
  begin_open_edit(app, EditMode::Form, std::move(working));
  close_form_edit(app, true);
  EXPECT_EQ(app.edit_mode, EditMode::Part);
  EXPECT_TRUE(app.journal->done.empty());

  // The edited feature removed meanwhile by a step that does not pass through the editor (the user's
  // delete from here closes the editor first).
  open_wider_sketch(app);
  doc::Part cut = app.document->parts[0];
  (void)doc::truncate_features(cut, 0);
  ASSERT_TRUE(record_replace_part(*app.journal, *app.document, active_part(app), std::move(cut), "cut"));
  close_sketch_edit(app, true);
  EXPECT_EQ(app.journal->done.size(), 1u);
  EXPECT_TRUE(app.document->parts[0].features.empty());
  wait_for_rebuild(app);
}

TEST(OpenEdits, ToolsLeaveTheOpenEditorKeepingItsChangesFirst) {
  AppState app = plate_state();
  open_wider_sketch(app);
  auto args =
      record::parse(R"({"feature": {"Extrude": {"sketch": 1, "depth": 5, "extent": "OneSide", "op": "Union"}}})");
  ASSERT_TRUE(args);
  ASSERT_TRUE(tools::control_dispatch(app, "add_feature", *args));
  EXPECT_EQ(app.edit_mode, EditMode::Part);
  ASSERT_GE(app.journal->done.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<doc::step::ReplacePart>(app.journal->done.front()));  // sketch, links and bindings at once
  EXPECT_DOUBLE_EQ(width_of(stored(app, 1)), 60);
  wait_for_rebuild(app);

  // Nothing is open in the part: leaving changes nothing.
  const std::size_t steps = app.journal->done.size();
  leave_open_edit(app);
  EXPECT_EQ(app.journal->done.size(), steps);
}

// A read changes nothing in the window: sketch_info on the sketch being edited describes the working copy
// (its wider rectangle, a dimension's text as leaving would bind it) and the edit goes on, with nothing
// written; another sketch is read as stored.
TEST(OpenEdits, ASketchReadLeavesTheOpenEditorAsItIs) {
  AppState app = plate_state();
  ASSERT_TRUE(insert_feature(app, sketch_feature(3, rectangle(0, 0, 5, 5))));
  const std::size_t steps = app.journal->done.size();
  open_wider_sketch(app);
  SketchEditor& editor = *app.sketch_editor;
  editor.sketch.constraints.push_back(sketch::kind::Distance{sketch::PointId{3}, sketch::PointId{4}, 60});
  editor.dimension_texts = {{editor.sketch.constraints.size() - 1, "w"}};
  const sketch::Sketch working = editor.sketch;
  const auto widest = [](const record::Json& info) {
    double w = 0;
    for (const auto& p : info["points"]) w = std::max(w, p["at"][0].get<double>());
    return w;
  };
  for (const char* read : {R"({"sketch": 1})", R"({"sketch": 3})"}) {
    auto args = record::parse(read);
    ASSERT_TRUE(args);
    auto info = tools::control_dispatch(app, "sketch_info", *args);
    ASSERT_TRUE(info) << info.error();
    EXPECT_EQ(app.edit_mode, EditMode::Sketch) << read;
    EXPECT_EQ(app.editing_feature, doc::FeatureId{1}) << read;
    EXPECT_EQ(app.journal->done.size(), steps) << read;
    EXPECT_EQ(editor.sketch, working) << read;
    EXPECT_DOUBLE_EQ(widest(*info), std::string(read) == R"({"sketch": 1})" ? 60.0 : 5.0) << read;
    if (std::string(read) == R"({"sketch": 1})") {
      bool bound = false;
      for (const auto& c : (*info)["constraints"]) bound = bound || c.value("bound", std::string()) == "w";
      EXPECT_TRUE(bound) << info->dump();
    }
  }
  close_sketch_edit(app, true);
  EXPECT_DOUBLE_EQ(width_of(stored(app, 1)), 60);
  wait_for_rebuild(app);
}

}  // namespace
}  // namespace vx::app
