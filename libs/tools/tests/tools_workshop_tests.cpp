#include <gtest/gtest.h>

#include <string>

#include "app/edit/edits.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/sketch/editor.hpp"
#include "app/state/app_state.hpp"
#include "app/form/form_tools.hpp"
#include "app/state/dialog_session.hpp"
#include "app/state/form_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "sketch/model/model.hpp"
#include "tool_test_support.hpp"
#include "pennox/i18n/text.hpp"
#include "tools/dispatch.hpp"

namespace vx::tools {
namespace {

// What a feature dialog on `id` records when it opens.
void open_dialog(app::AppState& app, std::uint32_t id, bool is_new) {
  app.dialog->feature = doc::FeatureId{id};
  app.dialog->is_new = is_new;
  app.dialog->mark = app.journal->done.size();
  app.selected_feature = doc::FeatureId{id};
}

double depth_of(const app::AppState& app, std::size_t at) {
  return std::get<doc::feature_kind::Extrude>(app.document->parts[0].features.at(at).kind).value.depth;
}

std::string status_text(const app::AppState& app) { return app.status.current ? app.status.current->text : ""; }

TEST(WorkshopTools, ArgumentAndStateErrors) {
  auto app = extruded_block_state();
  const ErrorRow rows[] = {
      {"close_dialog", "{}", "aucune fenetre de fonction ouverte", "no feature dialog open"},
      {"close_workshop", R"({"keep": false})", "aucun atelier ouvert", "no workshop open"},
      {"open_workshop", "{}", "argument manquant : feature", "missing argument : feature"},
      {"open_workshop", R"({"feature": null})", "feature : entier ou texte attendu, null",
       "feature: a whole number or text expected, null"},
      {"open_workshop", R"({"feature": 9})", "fonction introuvable : F9", "feature not found : F9"},
      {"open_workshop", R"({"feature": 2})", "F2 : ni esquisse, ni esquisse 3D, ni forme",
       "F2 : neither a sketch, nor a 3D sketch, nor a form"},
      {"open_workshop", R"({"feature": 7.0})", "identifiant de fonction invalide : 7.0", "invalid feature id : 7.0"},
  };
  expect_errors(app, rows);
  EXPECT_EQ(app.edit_mode, app::EditMode::Part);
  EXPECT_EQ(app.journal->done.size(), 2u);
}

TEST(WorkshopTools, CancellingADialogCutsTheJournalBackToItsOpening) {
  auto app = extruded_block_state();
  open_dialog(app, 2, false);
  doc::Feature edited = app.document->parts[0].features[1];
  std::get<doc::feature_kind::Extrude>(edited.kind).value.depth = 25;
  app::commit_feature_edit(app, edited, false);
  app::commit_feature_edit(app, app.document->parts[0].features[1], false);
  ASSERT_EQ(depth_of(app, 1), 25);

  English lang(true);
  Json closed = ok(app, "close_dialog", R"({"cancel": true})");
  EXPECT_EQ(closed["cancelled"], true);
  EXPECT_FALSE(closed.contains("id"));  // no feature reported once its work is dropped
  EXPECT_EQ(depth_of(app, 1), 10);
  EXPECT_EQ(app.journal->done.size(), 2u);
  EXPECT_TRUE(app.journal->undone.empty());
  EXPECT_EQ(status_text(app), "Changes discarded");
  EXPECT_FALSE(app.dialog->feature);
  EXPECT_FALSE(app.selected_feature);
  EXPECT_EQ(ok(app, "mass_properties", "{}")["volume_mm3"].get<double>(), 12000.0);

  // Nothing changed since the opening: the dialog closes without a message.
  app.status.current.reset();
  open_dialog(app, 2, false);
  EXPECT_EQ(ok(app, "close_dialog", R"({"cancel": true})")["cancelled"], true);
  EXPECT_FALSE(app.status.current);
  EXPECT_FALSE(app.dialog->feature);
}

TEST(WorkshopTools, ClosingADialogKeepsItsWorkButNotAnEmptyNewFeature) {
  auto app = extruded_block_state();
  // A kept edit stays and is reported.
  open_dialog(app, 2, false);
  doc::Feature edited = app.document->parts[0].features[1];
  std::get<doc::feature_kind::Extrude>(edited.kind).value.depth = 20;
  app::commit_feature_edit(app, edited, false);
  Json kept = ok(app, "close_dialog", "{}");
  EXPECT_EQ(kept["cancelled"], false);
  EXPECT_EQ(kept["id"], 2);
  EXPECT_EQ(depth_of(app, 1), 20);
  EXPECT_FALSE(app.selected_feature);

  // A new fillet too large to be made failed on the values given: it stays in the timeline, in error,
  // with its step, rather than going with the work put into it.
  const std::size_t before = app.journal->done.size();
  app.dialog->mark = before;
  Json failed = ok(app, "fillet", R"({"edges": "all", "radius": 500})");
  ASSERT_EQ(app.document->parts[0].features.size(), 3u);
  app.dialog->feature = app.document->parts[0].features[2].id;
  app.dialog->is_new = true;
  Json stays = ok(app, "close_dialog", "{}");
  EXPECT_EQ(stays["cancelled"], false);
  EXPECT_EQ(stays["id"], failed["id"]);
  EXPECT_EQ(app.document->parts[0].features.size(), 3u);
  EXPECT_EQ(app.journal->done.size(), before + 1);

  // A new feature that makes its body stays.
  Json box = ok(app, "primitive", R"({"shape": "box", "width": 5, "depth": 5, "height": 5, "position": [100, 0, 0]})");
  app.dialog->feature = app.document->parts[0].features[3].id;
  app.dialog->is_new = true;
  app.dialog->mark = before + 1;
  EXPECT_EQ(ok(app, "close_dialog", "{}")["id"], box["id"]);
  EXPECT_EQ(app.document->parts[0].features.size(), 4u);
}

TEST(WorkshopTools, OpeningASketchRollsBackAndClosingPutsTheMarkerBack) {
  auto app = extruded_block_state();
  Json opened = ok(app, "open_workshop", R"({"feature": 1})");
  EXPECT_EQ(opened["mode"], "sketch");
  EXPECT_EQ(opened["editing"], 1);
  EXPECT_EQ(opened["note"],
            "L'atelier est ouvert dans la fenetre pour l'utilisateur ; les outils de pilotage le terminent d'abord "
            "(modifications gardees).");
  EXPECT_EQ(app.edit_mode, app::EditMode::Sketch);
  EXPECT_EQ(app.rollback_marker, (app::RollbackMarker{true, 1}));
  const auto stored_points = [&] {
    return std::get<doc::feature_kind::Sketch>(app.document->parts[0].features[0].kind).value.sketch.points.size();
  };
  const std::size_t points = stored_points();
  EXPECT_EQ(app.sketch_editor->sketch.points.size(), points);

  // Left without keeping: the sketcher's new point is dropped.
  sketch::add_point(app.sketch_editor->sketch, 5, 5);
  Json closed = ok(app, "close_workshop", R"({"keep": false})");
  EXPECT_EQ(closed["mode"], "part");
  EXPECT_EQ(closed["kept"], false);
  EXPECT_EQ(stored_points(), points);
  EXPECT_EQ(app.rollback_marker, app::RollbackMarker{});
  EXPECT_EQ(app.journal->done.size(), 2u);

  // Opened and left unchanged: nothing is written.
  ok(app, "open_workshop", R"({"feature": "F1"})");
  ok(app, "close_workshop", "{}");
  EXPECT_EQ(app.journal->done.size(), 2u);

  // `keep` given as a number is no boolean: refused, the workshop stays open; closed, the edit is kept.
  ok(app, "open_workshop", R"({"feature": "F1"})");
  sketch::add_point(app.sketch_editor->sketch, 5, 5);
  EXPECT_EQ(call(app, "close_workshop", R"({"keep": 0})"), "error: keep : true ou false attendu, 0");
  EXPECT_EQ(ok(app, "close_workshop", "{}")["kept"], true);
  EXPECT_EQ(stored_points(), points + 1);
  EXPECT_EQ(app.journal->done.size(), 3u);
  EXPECT_EQ(app.edit_mode, app::EditMode::Part);
}

TEST(WorkshopTools, ThreeDSketchesOpenInTheirEditor) {
  auto app = fresh_state();
  ok(app, "create_sketch3d", R"({"points": [[0, 0, 0], [10, 0, 0]], "curves": [{"type": "line", "points": [0, 1]}]})");
  ok(app, "primitive", R"({"shape": "box", "width": 5, "depth": 5, "height": 5})");
  EXPECT_EQ(ok(app, "open_workshop", R"({"feature": 1})")["mode"], "sketch3d");
  EXPECT_EQ(app.rollback_marker, (app::RollbackMarker{true, 1}));
  // Another tool that edits the model first leaves the editor, keeping its changes.
  ok(app, "set_parameter", R"({"name": "a", "expression": "1"})");
  EXPECT_EQ(app.edit_mode, app::EditMode::Part);
  EXPECT_FALSE(app.rollback_marker.active);
  EXPECT_EQ(call(app, "close_workshop", "{}"), "error: aucun atelier ouvert");
}

TEST(WorkshopTools, AFormOpensWithoutRollingBackAndItsKeptCageMakesTheBody) {
  auto app = extruded_block_state();
  ok(app, "create_form", R"({"shape": "box", "size": 8, "position": [20, 15, 5], "operation": "difference"})");
  const double cut = ok(app, "mass_properties", "{}")["volume_mm3"].get<double>();
  ASSERT_LT(cut, 12000.0 - 100.0);
  EXPECT_EQ(ok(app, "open_workshop", R"({"feature": 3})")["mode"], "form");
  EXPECT_FALSE(app.rollback_marker.active);  // the Form is edited where it stands in the history

  // The working cage raised halfway out of the block: kept, the Form cuts less of it.
  for (doc::Vec3& v : app.form->cage.vertices) v[2] += 4;
  Json closed = ok(app, "close_workshop", "{}");
  EXPECT_EQ(closed["kept"], true);
  EXPECT_FALSE(closed.contains("errors")) << closed.dump();
  const double partly = ok(app, "mass_properties", "{}")["volume_mm3"].get<double>();
  EXPECT_GT(partly, cut + 50.0);
  EXPECT_LT(partly, 12000.0 - 50.0);
  ok(app, "undo", "{}");
  EXPECT_NEAR(ok(app, "mass_properties", "{}")["volume_mm3"].get<double>(), cut, 1e-6);

  // Raised clear of it, the Form removes nothing: kept, with the cut's error, and the block stands whole.
  ok(app, "open_workshop", R"({"feature": 3})");
  for (doc::Vec3& v : app.form->cage.vertices) v[2] += 50;
  closed = ok(app, "close_workshop", "{}");
  EXPECT_EQ(closed["kept"], true);
  ASSERT_TRUE(closed.contains("errors"));
  EXPECT_EQ(closed["errors"][0]["error"], "la decoupe n'enleve aucune matiere");
  EXPECT_NEAR(ok(app, "mass_properties", "{}")["volume_mm3"].get<double>(), 12000.0, 1e-6);
}

}  // namespace
}  // namespace vx::tools

namespace vx::tools {
namespace {

TEST(FormEditorTools, TheFormTabOpensANewFormWhoseToolsRunAsCommands) {
  for (const bool english : {true, false}) {
    SCOPED_TRACE(english ? "English" : "French");
    i18n::LanguageScope language(english);
    auto app = fresh_state();
    // Outside Form mode the Form tab's rows are not listed.
    EXPECT_EQ(call(app, "run_command", R"j({"command": "Form(Box)"})j").rfind("error: ", 0), 0u);
    Json opened = ok(app, "run_command", R"({"command": "NewForm"})");
    EXPECT_EQ(opened["mode"], "form");
    ASSERT_EQ(app.document->parts[0].features.size(), 1u);
    EXPECT_EQ(app.document->parts[0].features[0].name, "Forme1");
    Json state = ok(app, "get_ui_state", "{}");
    EXPECT_EQ(state["form"]["status"], english ? "Form workspace: create a primitive then shape the cage"
                                               : "Atelier Forme : creez une primitive puis modelez la cage");

    Json listed = ok(app, "list_commands", R"({"workspace": "form"})");
    bool box = false;
    for (const Json& c : listed["commands"]) box |= c["command"] == "Form(Box)";
    EXPECT_TRUE(box);

    // Box waits in its window; accepting it is the window's: the control applies the chosen tools that run
    // at once and reports the editor's state.
    Json chosen = ok(app, "run_command", R"j({"command": "Form(Box)"})j");
    EXPECT_EQ(chosen["form"]["pending_tool"], "Box");
    app::accept_pending_tool(*app.form);
    EXPECT_EQ(app.form->status_text, english ? "Body created : 24 faces" : "Corps cree : 24 faces");
    app.form->selection = {app::CageElement::face(0)};
    Json subdivided = ok(app, "run_command", R"j({"command": "Form(Subdivide)"})j");
    EXPECT_EQ(subdivided["form"]["cage"]["face_count"], 27);
    EXPECT_EQ(subdivided["form"]["undo_depth"], 2);
    ok(app, "run_command", R"j({"command": "Form(SelectAll)"})j");
    EXPECT_EQ(ok(app, "get_ui_state", "{}")["form"]["selection"].size(), 27u);

    // Finished: one new step, and the body of 27 faces.
    const std::size_t steps = app.journal->done.size();
    EXPECT_EQ(ok(app, "close_workshop", "{}")["mode"], "part");
    EXPECT_EQ(app.journal->done.size(), steps + 1);
    EXPECT_EQ(ok(app, "form_info", R"({"id": 1})")["face_count"], 27);
    // Reopened and finished unchanged: no step.
    ok(app, "open_workshop", R"({"feature": 1})");
    ok(app, "close_workshop", "{}");
    EXPECT_EQ(app.journal->done.size(), steps + 1);
    EXPECT_TRUE(ok(app, "get_ui_state", "{}")["form"].is_null());
  }
}

}  // namespace
}  // namespace vx::tools
