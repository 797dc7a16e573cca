/*
 * Drives the workspace tools (3D sketches, camera, section, surface analysis, selection, render
 * settings, appearances) with JSON arguments and checks both their answers and the application
 * state behind them. Each test builds its own AppState, so undo counts and feature ids start
 * afresh. Successful calls go through ok, refusals through call, control_dispatch or tables of
 * rows, and the last test takes the MCP handler instead. State is often set directly between two
 * calls, to reach a situation that the tool under test must then report or preserve. Messages are
 * in French unless a language scope is alive, so the place of such a scope decides which text is
 * expected.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "app/edit/rebuild_requests.hpp"
#include "app/interaction/interaction_state.hpp"
#include "app/interaction/measure_items.hpp"
#include "app/state/app_state.hpp"
#include "app/state/dialog_session.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "pennox/i18n/text.hpp"
#include "record/parser.hpp"
#include "record/printer.hpp"
#include "tessellate/display_mesh.hpp"
#include "tool_test_support.hpp"
#include "tools/dispatch.hpp"
#include "tools/handler_support.hpp"

namespace vx::tools {
namespace {

// A 5 x 4 x 2 block centred on the origin, evaluated.
app::AppState block_state() {
  // The wait is needed because tests read faces, names and sizes from the evaluated model. They
  // would otherwise depend on whether the rebuild had finished.
  auto app = fresh_state();
  ok(app, "primitive", R"({"shape": "box", "width": 5, "depth": 4, "height": 2})");
  app::wait_for_rebuild(app);
  return app;
}

// Follows one sketch from creation to solved geometry. The first feature of a fresh document gets
// id 1, and later calls name it either as the number 1 or as the text "F1".
TEST(WorkspaceTools, Sketch3dCreateDescribeAndConstrain) {
  auto app = fresh_state();
  Json made = ok(app, "create_sketch3d", R"({"points": [[0, 0, 0], [10, 0, 0], [10, 10, 5]],
      "curves": [{"type": "line", "points": [0, 1]}, {"type": "spline", "points": [0, 1, 2], "construction": true}],
      "name": "Chemin"})");
  EXPECT_EQ(made["id"], 1u);
  EXPECT_EQ(made["name"], "Chemin");
  EXPECT_EQ(made["status"], "ok") << made;

  // The spline shares points 0 and 1 with the line, so curves refer to points by index and do not
  // own them. Each answered entry carries its index, and a curve created without a name is given
  // one, here C0.
  Json info = ok(app, "sketch3d_info", R"({"sketch": 1})");
  EXPECT_EQ(info["points"][1], json(R"({"index": 1, "at": [10.0, 0.0, 0.0], "anchored": false})"));
  EXPECT_EQ(info["curves"][0], json(R"({"index": 0, "name": "C0", "type": "line", "points": [0, 1],
                                       "construction": false})"));
  EXPECT_EQ(info["curves"][1]["construction"], true);
  EXPECT_EQ(info["relations"], json("[]"));

  // Counted after the creation, so the check below sees the constraint alone: adding a relation
  // must be exactly one undo step.
  const auto steps = app.journal->done.size();
  Json constrained = ok(app, "constrain3d", R"({"sketch": "F1", "constraint": {"Length": {"line": 0, "value": 25}}})");
  EXPECT_EQ(constrained["relation"], 0u);
  EXPECT_EQ(constrained["status"], "ok") << constrained;
  EXPECT_EQ(app.journal->done.size(), steps + 1);
  // Second relation, hence index 1 in the list read below. The driven flag sits beside the
  // constraint in the arguments, not inside it.
  ok(app, "constrain3d", R"({"sketch": 1, "constraint": {"Fixed": {"point": 0, "at": [0, 0, 0]}}, "driven": true})");

  // The answer gives the points where the rebuild's solve put them, not where they were stored.
  info = ok(app, "sketch3d_info", R"({"sketch": 1})");
  const Json& a = info["points"][0]["at"];
  const Json& b = info["points"][1]["at"];
  // Points 0 and 1 were stored 10 apart and the Length relation asks for 25, so a result of 10
  // would mean that the stored points were answered. The distance is measured in space because the
  // solve may move either point in any direction.
  const double length = std::hypot(b[0].get<double>() - a[0].get<double>(), b[1].get<double>() - a[1].get<double>(),
                                   b[2].get<double>() - a[2].get<double>());
  EXPECT_NEAR(length, 25.0, 1e-6) << info;
  // The value was sent as the whole number 25 and comes back as 25.0, as it has passed through the
  // typed constraint.
  EXPECT_EQ(info["relations"][0]["constraint"], json(R"({"Length": {"line": 0, "value": 25.0}})"));
  EXPECT_EQ(info["relations"][1]["driven"], true);
}

// Checks the wording of each refusal in both languages, and that a refused call leaves no undo
// step. The end of the test turns to input that looks doubtful but must be accepted.
TEST(WorkspaceTools, Sketch3dRefusals) {
  auto app = fresh_state();
  // The plain sketch takes id 1 and the 3D sketch id 2. Rows naming sketch 1 therefore meet a
  // feature of the wrong kind, and sketch 9 meets none.
  ok(app, "create_sketch", "{}");
  ok(app, "create_sketch3d", R"({"points": [[0, 0, 0], [1, 0, 0]]})");
  // A row holds the tool, its arguments, then the French and the English message. With two points
  // the valid indices are 0 and 1, so 2 and -1 are both refused. A curve whose type is absent or
  // not a text, or which is not an object, reads as None, while an unknown word is quoted back.
  const ErrorRow rows[] = {
      {"create_sketch3d", "{}", "argument manquant : points", "missing argument : points"},
      {"create_sketch3d", R"({"points": {}})", "argument manquant : points", "missing argument : points"},
      {"create_sketch3d", R"({"points": [[0, 0, 0], null]})", "points : argument manquant",
       "points : missing argument"},
      {"create_sketch3d", R"({"points": [[0, 0]]})", "points : [x, y, z] attendu", "points : [x, y, z] expected"},
      {"create_sketch3d", R"({"points": [[0,0,0],[10,0,0]], "curves": [{"type": "line", "points": [0, 2]}]})",
       "points : indice invalide 2", "points : invalid index 2"},
      {"create_sketch3d", R"({"points": [[0,0,0],[10,0,0]], "curves": [{"type": "line", "points": [0, -1]}]})",
       "points : indice invalide -1", "points : invalid index -1"},
      {"create_sketch3d", R"({"points": [[0,0,0],[10,0,0]], "curves": [{"points": [0, 1]}]})",
       "courbe 0 : type inconnu None", "curve 0 : unknown type None"},
      {"create_sketch3d", R"({"points": [[0,0,0],[10,0,0]], "curves": [{"type": 3}]})", "courbe 0 : type inconnu None",
       "curve 0 : unknown type None"},
      {"create_sketch3d", R"({"points": [[0,0,0],[10,0,0]], "curves": [7]})", "courbe 0 : type inconnu None",
       "curve 0 : unknown type None"},
      {"create_sketch3d",
       R"({"points": [[0,0,0],[10,0,0]], "curves": [{"type": "line", "points": [0, 1]}, {"type": "helix"}]})",
       "courbe 1 : type inconnu Some(\"helix\")", "curve 1 : unknown type Some(\"helix\")"},
      {"create_sketch3d", R"({"points": [[0,0,0],[10,0,0]], "curves": [{"type": "arc", "points": [0, 1]}]})",
       "courbe 0 : points attendus (ligne 2, arc et cercle 3, spline 2 et plus)",
       "curve 0 : points expected (line 2, arc and circle 3, spline 2 or more)"},
      {"create_sketch3d", R"({"points": [[0,0,0],[10,0,0]], "curves": [{"type": "spline", "points": [0]}]})",
       "courbe 0 : points attendus (ligne 2, arc et cercle 3, spline 2 et plus)",
       "curve 0 : points expected (line 2, arc and circle 3, spline 2 or more)"},
      {"sketch3d_info", R"({"sketch": 1})", "F1 n'est pas une esquisse 3D", "F1 is not a 3D sketch"},
      {"sketch3d_info", R"({"sketch": 9})", "fonction introuvable : F9", "feature not found : F9"},
      {"sketch3d_info", "{}", "argument manquant : sketch", "missing argument : sketch"},
      {"constrain3d", R"({"sketch": 2})", "argument manquant : constraint", "missing argument : constraint"},
      {"constrain3d", R"({"sketch": 1, "constraint": {"Length": {"line": 0, "value": 1}}})",
       "F1 n'est pas une esquisse 3D", "F1 is not a 3D sketch"},
  };
  // Taken after the two sketches are made, so an increase can come from nothing but a refused row.
  const auto steps = app.journal->done.size();
  expect_errors(app, rows);
  EXPECT_EQ(app.journal->done.size(), steps);
  // A number is no constraint; the reader's own text follows the argument's name.
  auto five = control_dispatch(app, "constrain3d", json(R"({"sketch": 2, "constraint": 5})"));
  // Ends the test here if the call succeeds, so that the error text is read from a failed result.
  ASSERT_FALSE(five);
  EXPECT_TRUE(five.error().starts_with("constraint : ")) << five.error();
  // Longer than the bare prefix means that the reader gave a reason. Its exact words are left
  // open.
  EXPECT_GT(five.error().size(), std::string("constraint : ").size());
  EXPECT_TRUE(control_dispatch(app, "constrain3d", json(R"({"sketch": 2, "constraint": "Nope"})"))
                  .error()
                  .starts_with("constraint : "));
  // A spline through five points and a relation the others cannot meet are both taken.
  Json spline = ok(app, "create_sketch3d", R"({"points": [[0,0,0],[1,1,0],[2,0,1],[3,1,1],[4,0,0]],
                                              "curves": [{"type": "spline", "points": [0, 1, 2, 3, 4]}]})");
  EXPECT_EQ(spline["status"], "ok");
  Json line =
      ok(app, "create_sketch3d", R"({"points": [[0,0,0],[3,0,0]], "curves": [{"type": "line", "points": [0, 1]}]})");
  // The id comes from the answer and is not counted by hand, so adding a sketch earlier in the
  // test does not break the calls below.
  const std::string id = std::to_string(line["id"].get<std::uint64_t>());
  ok(app, "constrain3d", R"({"sketch": )" + id + R"(, "constraint": {"Length": {"line": 0, "value": 5}}})");
  // One line cannot be 5 and 7 long at once. The call still succeeds and the relation is kept at
  // index 1; the failed solve shows in status and error, not as a refusal of the tool.
  Json conflict =
      ok(app, "constrain3d", R"({"sketch": )" + id + R"(, "constraint": {"Length": {"line": 0, "value": 7}}})");
  EXPECT_EQ(conflict["relation"], 1u);
  EXPECT_EQ(conflict["status"], "error") << conflict;
  EXPECT_TRUE(conflict.contains("error"));
}

// Covers the order in which set_view works: the named view and the fit first, then single camera
// values over them. Answers give angles in degrees, whereas the camera in the state holds radians.
TEST(WorkspaceTools, SetViewTurnsFitsAndAppliesTheCamera) {
  auto app = block_state();
  Json top = ok(app, "set_view", R"({"view": "top"})");
  EXPECT_EQ(top["mode"], "part");
  EXPECT_NEAR(top["camera"]["yaw"].get<double>(), -90.0, 1e-4);
  EXPECT_NEAR(top["camera"]["pitch"].get<double>(), 90.0, 1e-4);
  // Half the box diagonal over the sine of half the field of view, with a margin of one half.
  const double fitted = std::sqrt(5.0 * 5 + 4 * 4 + 2 * 2) / 2 / std::sin(std::numbers::pi / 8) * 1.5;
  EXPECT_NEAR(top["camera"]["distance"].get<double>(), fitted, 1e-4);
  EXPECT_EQ(top["camera"]["target"], json("[0.0, 0.0, 0.0]")) << top;
  EXPECT_EQ(app.viewport.camera.roll, 0.0f);
  EXPECT_EQ(top["camera"]["roll"], 0.0);
  EXPECT_NEAR(top["camera"]["fov"].get<double>(), 45.0, 1e-4);
  // The far plane follows the fitted distance, here about 1314.7, so a change to the fit moves
  // this value too.
  EXPECT_NEAR(app.viewport.camera.far, 100 * fitted, 1e-3);
  // The state keeps the French display name, although the call used the word "top".
  EXPECT_EQ(app.view_name, "Dessus");

  // A camera alone does not fit; the values it does not name stay.
  Json far = ok(app, "set_view", R"({"camera": {"distance": 100}})");
  EXPECT_EQ(far["camera"]["distance"], 100.0);
  EXPECT_EQ(far["camera"]["target"], top["camera"]["target"]);
  EXPECT_EQ(far["camera"]["pitch"], top["camera"]["pitch"]);
  // With fit true the fit comes first and the camera values go over it.
  Json both = ok(app, "set_view", R"({"fit": true, "camera": {"yaw": 30, "target": [1, 2, 3]}})");
  // The camera object names yaw and target but no distance, so the fitted 13.147 replaces the 100
  // set by the call before, while the origin found by the fit gives way to [1, 2, 3].
  EXPECT_NEAR(both["camera"]["distance"].get<double>(), fitted, 1e-4);
  EXPECT_NEAR(both["camera"]["yaw"].get<double>(), 30.0, 1e-4);
  EXPECT_EQ(both["camera"]["target"], json("[1.0, 2.0, 3.0]"));
  // A view that is not a text is refused; the display word sets the mode.
  EXPECT_EQ(call(app, "set_view", R"({"view": 3})"), "error: view : texte attendu, 3");
  // Neither a view nor a camera is named and the fit is declined, so the yaw of 30 must survive a
  // change of display mode.
  Json same = ok(app, "set_view", R"({"display": "hidden", "fit": false})");
  EXPECT_EQ(same["camera"]["yaw"], both["camera"]["yaw"]);
  EXPECT_EQ(app.viewport.display_mode, render::DisplayMode::HiddenLine);

  // View words are case sensitive, so "Top" is unknown. The screenshot rows fix the order of its
  // checks: a bad width is reported even beside a bad view, a bad view comes before the missing
  // GPU, and valid arguments get as far as the GPU.
  const ErrorRow rows[] = {
      {"set_view", R"({"view": "Top"})", "vue inconnue : Top", "unknown view : Top"},
      {"set_view", R"({"display": "flat"})", "affichage inconnu : flat", "unknown display mode : flat"},
      {"set_view", R"({"camera": {"yaw": "x"}})", "yaw : nombre attendu", "yaw : number expected"},
      {"set_view", R"({"camera": {"distance": 0}})", "camera.distance : positive", nullptr},
      {"set_view", R"({"camera": {"target": [1, 2]}})", "camera.target : [x, y, z] attendu",
       "camera.target : [x, y, z] expected"},
      {"screenshot", "{}", "aucun GPU disponible pour la capture", "no GPU available for the capture"},
      {"screenshot", R"({"view": "nope", "width": 3})", "width : entier de 16 a 4096 attendu, 3",
       "width: a whole number from 16 to 4096 expected, 3"},
      {"screenshot", R"({"view": "nope"})", "vue inconnue : nope", "unknown view : nope"},
  };
  expect_errors(app, rows);
  // After a camera error the view already turned stays turned.
  EXPECT_FALSE(
      control_dispatch(app, "set_view", json(R"({"view": "right", "camera": {"pitch": 10, "distance": -1}})")));
  EXPECT_EQ(app.viewport.camera.yaw, 0.0f);
  // The factor turns degrees into radians, so the stored pitch is about 0.1745.
  EXPECT_NEAR(app.viewport.camera.pitch, 10 * 0.017453292f, 1e-6);
}

// With no body there is nothing to fit, so naming a view may change the angles but must leave
// distance and target as they were.
TEST(WorkspaceTools, SetViewOnAnEmptyDocumentOnlyTurns) {
  auto app = fresh_state();
  // A copy, not a reference: the call below changes the live camera.
  const render::Camera before = app.viewport.camera;
  Json front = ok(app, "set_view", R"({"view": "front"})");
  EXPECT_NEAR(front["camera"]["yaw"].get<double>(), -90.0, 1e-4);
  EXPECT_EQ(front["camera"]["pitch"], 0.0);
  EXPECT_EQ(app.viewport.camera.distance, before.distance);
  EXPECT_EQ(app.viewport.camera.target, before.target);
  // The assembly workspace turns its own camera.
  app.edit_mode = app::EditMode::Assembly;
  Json left = ok(app, "set_view", R"({"view": "left"})");
  EXPECT_EQ(left["mode"], "assembly");
  EXPECT_NEAR(app.assembly_viewport.camera.yaw, std::numbers::pi_v<float>, 1e-6);
  EXPECT_NEAR(app.viewport.camera.yaw, -std::numbers::pi_v<float> / 2, 1e-6);
}

// The section is kept between calls, so each call is a partial change. Unlike set_view, a refused
// call here leaves the whole section untouched.
TEST(WorkspaceTools, SectionKeepsWhatACallDoesNotName) {
  auto app = block_state();
  // No arguments at all means switching the section on, with XZ at offset 0 as the starting plane.
  EXPECT_EQ(ok(app, "section", "{}"),
            json(R"({"enabled": true, "section": {"flip": false, "offset": 0.0, "plane": {"Base": "XZ"}}})"));
  ok(app, "section", R"({"offset": 5, "flip": true})");
  // Base plane names are read in either case. Offset 5 and the flip come from the previous call,
  // as this one names the plane alone.
  EXPECT_EQ(ok(app, "section", R"({"plane": "xy"})")["section"],
            json(R"({"flip": true, "offset": 5.0, "plane": {"Base": "XY"}})"));
  const app::SectionState kept = app.section;
  {
    // The scope ends with the block, which is why the messages after it are expected in French
    // again. The plane "yz" is valid here, but the bad offset must keep it from being applied.
    English lang(true);
    EXPECT_EQ(call(app, "section", R"({"plane": "yz", "offset": "5"})"), "error: offset: a number expected, \"5\"");
  }
  EXPECT_EQ(app.section, kept);
  EXPECT_EQ(call(app, "section", R"({"plane": "top"})"), "error: face introuvable : \"top\"");
  EXPECT_EQ(call(app, "section", R"({"plane": {"datum": "x"}})"), "error: identifiant de fonction invalide : \"x\"");
  EXPECT_EQ(app.section, kept);

  // A face of the body by its index; a datum that is not there does not resolve and changes nothing.
  Json face = ok(app, "section", R"({"plane": 0})");
  EXPECT_TRUE(face["section"]["plane"].contains("Face")) << face;
  EXPECT_EQ(face["section"]["offset"], 5.0);
  // Copied again because the face has replaced the XY plane; comparing with the earlier copy would
  // fail for the wrong reason.
  const app::SectionState on_face = app.section;
  expect_errors(app, std::initializer_list<ErrorRow>{{"section", R"({"plane": {"datum": 9}})",
                                                      "plan de coupe introuvable", "section plane not found"}});
  EXPECT_EQ(app.section, on_face);

  // Switching off wins over the plane named beside it: the answer holds no section and the plane
  // is cleared.
  EXPECT_EQ(ok(app, "section", R"({"enabled": false, "plane": "XY"})"), json(R"({"enabled": false})"));
  EXPECT_FALSE(app.section.plane);
  // Turned on again, it starts from XZ at no offset.
  EXPECT_EQ(ok(app, "section", R"({"enabled": true})")["section"],
            json(R"({"flip": false, "offset": 0.0, "plane": {"Base": "XZ"}})"));
}

TEST(WorkspaceTools, SectionNeedsAnEvaluatedModel) {
  auto app = fresh_state();
  // Dropping the evaluation leaves the tool without a model, so even the default plane cannot be
  // placed. The second row fails on the missing body, as its plane is given as a text that is no
  // base plane name.
  app.evaluation.reset();
  expect_errors(app, std::initializer_list<ErrorRow>{
                         {"section", "{}", "plan de coupe introuvable", "section plane not found"},
                         {"section", R"({"plane": "F1"})", "la piece n'a pas de corps", "the part has no body"}});
  EXPECT_FALSE(app.section.plane);
}

// Asking twice for the same kind must leave the analysis on with its settings. The tool states the
// wanted kind, so a client may repeat a call without knowing what is shown.
TEST(WorkspaceTools, SurfaceAnalysisSwitchesWithoutToggling) {
  auto app = fresh_state();
  EXPECT_EQ(ok(app, "surface_analysis", R"({"kind": "draft"})"), json(R"({"analysis": "draft"})"));
  // Both values are set away from their defaults, so that a kept value can be told from a reset
  // one in the checks below.
  app.surface_analysis->min_angle = 3.0;
  const doc::PlaneRef pull = doc::plane_ref::Base{doc::BasePlane::YZ};
  app.surface_analysis->reference = pull;
  ok(app, "surface_analysis", R"({"kind": "draft"})");
  ASSERT_TRUE(app.surface_analysis);
  EXPECT_EQ(app.surface_analysis->kind, app::AnalysisKind::Draft);
  EXPECT_EQ(app.surface_analysis->min_angle, 3.0);
  // Another kind keeps the draft's pull plane and starts from the least angle; so does the way back.
  for (const char* kind : {"curvature", "draft"}) {
    // The order matters: the first pass leaves draft for curvature and the second comes back, so
    // both passes are real changes of kind. Each resets the angle to 1.0, which shows that the 3.0
    // is not remembered per kind.
    ok(app, "surface_analysis", Json::object({{"kind", kind}}));
    ASSERT_TRUE(app.surface_analysis) << kind;
    EXPECT_EQ(app.surface_analysis->kind, std::string_view(kind) == "draft" ? app::AnalysisKind::Draft
                                                                              : app::AnalysisKind::Curvature);
    EXPECT_EQ(app.surface_analysis->reference, pull) << kind;
    EXPECT_EQ(app.surface_analysis->min_angle, 1.0) << kind;
  }
  // Kind words are case sensitive. A refused word or a value of the wrong type leaves the running
  // analysis on; "off" is the word that ends it.
  EXPECT_EQ(call(app, "surface_analysis", R"({"kind": "Curvature"})"), "error: analyse inconnue : Curvature");
  EXPECT_TRUE(app.surface_analysis);
  EXPECT_EQ(call(app, "surface_analysis", R"({"kind": 4})"), "error: kind : texte attendu, 4");
  EXPECT_TRUE(app.surface_analysis);
  EXPECT_EQ(ok(app, "surface_analysis", R"({"kind": "off"})"), json(R"({"analysis": "off"})"));
  EXPECT_FALSE(app.surface_analysis);
}

// Reads the window state as a client sees it, then changes the selection and reads it again. Both
// select and get_ui_state answer with the selection and the selected feature, so the two can be
// compared.
TEST(WorkspaceTools, UiStateAndSelection) {
  // Before any rebuild has made a model there is no face to pick.
  auto bare = fresh_state();
  EXPECT_EQ(call(bare, "select", R"({"faces": [0]})"), "error: face introuvable : 0");

  auto app = block_state();
  Json state = ok(app, "get_ui_state", "{}");
  // The exact count together with the list of keys catches both a missing key and a new one.
  // Adding a key to the state means updating this number, the list, and the count in the MCP test.
  EXPECT_EQ(state.size(), 19u) << state;
  for (const char* key : {"mode", "workspace", "busy", "editing", "dialog", "selected_feature", "selection",
                          "component", "camera", "display", "can_undo", "can_redo", "form", "measure",
                          "reference_picks", "hover_target", "section", "analysis", "sketch3d"})
    EXPECT_TRUE(state.contains(key)) << key;
  EXPECT_TRUE(state["form"].is_null());  // outside the Form editor
  EXPECT_TRUE(state["sketch3d"].is_null());
  EXPECT_TRUE(state["hover_target"].is_null());  // no pointer over the view
  EXPECT_TRUE(state["section"].is_null());
  EXPECT_TRUE(state["analysis"].is_null());
  EXPECT_EQ(state["measure"]["open"], false);
  EXPECT_EQ(state["measure"]["filter"], "all");
  EXPECT_EQ(state["workspace"], "solid");
  EXPECT_EQ(state["busy"], false);
  // Creating the block is a step that can be undone, and the new feature is left selected.
  EXPECT_EQ(state["can_undo"], true);
  EXPECT_EQ(state["can_redo"], false);
  EXPECT_EQ(state["display"], "shadededges");
  EXPECT_EQ(state["selected_feature"]["id"], 1u) << state;
  EXPECT_EQ(state["selected_feature"]["type"], "Primitive");
  EXPECT_EQ(state["selected_feature"]["name"], active_part_of(app).features[0].name);
  EXPECT_EQ(state["camera"]["orthographic"], false);

  const auto& names = app.evaluation->model->topology.names;
  // A box has six faces. Stopping here when there are fewer protects the names[0] reads below.
  ASSERT_GE(names.size(), 6u);
  Json picked = ok(app, "select", R"({"faces": [0, 2], "edges": [3]})");
  const Json& selection = picked["selection"];
  ASSERT_EQ(selection["faces"].size(), 2u) << picked;
  EXPECT_EQ(selection["faces"][0], Json::object({{"index", 0u}, {"name", names[0]}}));
  EXPECT_EQ(selection["faces"][1]["index"], 2u);
  ASSERT_EQ(selection["edges"].size(), 1u);
  EXPECT_EQ(selection["edges"][0]["index"], 3u);
  // An edge is described by the two faces that meet in it.
  EXPECT_EQ(selection["edges"][0]["faces"].size(), 2u);
  EXPECT_EQ(selection["other"], 0u);
  // The call named no feature, so the selection left by creating the block is cleared. Without
  // "add", a call replaces what was selected.
  EXPECT_TRUE(picked["selected_feature"].is_null());
  // Adding what is there already lists it once (a name picks the first face so named); a lone number for
  // edges is no list.
  Json added =
      ok(app, "select", R"({"add": true, "faces": [2, 4, ")" + names[0] + R"("], "edges": 5, "feature": "F1"})");
  ASSERT_EQ(added["selection"]["faces"].size(), 3u) << added;
  EXPECT_EQ(added["selection"]["faces"][2]["index"], 4u);
  EXPECT_EQ(added["selection"]["edges"].size(), 1u);
  EXPECT_EQ(added["selected_feature"]["id"], 1u);

  // An index must be a JSON number: "3" is looked up as a name and quoted in the message. A
  // feature may be a whole number or a text, so 1.5 fails on its type before any lookup.
  const ErrorRow rows[] = {
      {"select", R"({"faces": [99]})", "face introuvable : 99", "face not found : 99"},
      {"select", R"({"faces": ["nope"]})", "face introuvable : \"nope\"", "face not found : \"nope\""},
      {"select", R"({"edges": [0, "3"]})", "arete introuvable : \"3\"", "edge not found : \"3\""},
      {"select", R"({"feature": 7})", "fonction introuvable : F7", "feature not found : F7"},
      {"select", R"({"feature": 1.5})", "feature : entier ou texte attendu, 1.5",
       "feature: a whole number or text expected, 1.5"},
  };
  expect_errors(app, rows);
  // A failed call keeps what it selected before the bad element.
  EXPECT_FALSE(control_dispatch(app, "select", json(R"({"edges": [1, "x"]})")));
  // The old picks were dropped and edge 1 taken before "x" failed, so exactly that edge remains.
  ASSERT_EQ(app.viewport.selection.picks.size(), 1u);
  EXPECT_EQ(app.viewport.selection.picks[0], (render::ModelPick{render::kEdgePick, 1}));

  // The feature open in an editor and the one whose dialog is open; ids no longer in the part read null.
  app.editing_feature = doc::FeatureId{1};
  app.dialog->feature = doc::FeatureId{8};
  Json open = ok(app, "get_ui_state", "{}");
  EXPECT_EQ(open["editing"]["id"], 1u);
  EXPECT_TRUE(open["dialog"].is_null());
  app.editing_feature.reset();
  app.dialog->feature.reset();

  // Selects a feature first, so that the empty call after it has both picks and a feature to
  // clear.
  ok(app, "select", R"({"feature": 1})");
  Json cleared = ok(app, "select", "{}");
  EXPECT_EQ(cleared["selection"], json(R"({"faces": [], "edges": [], "other": 0})"));
  EXPECT_TRUE(cleared["selected_feature"].is_null());
  EXPECT_TRUE(app.viewport.selection.picks.empty());
}

// What the window passes through while one works in the part view: the measure tool on two opposite faces,
// a picked reference, what the pointer lights, the section and the draft analysis.
TEST(WorkspaceTools, UiStateReportsTheMeasurePicksHoverSectionAndAnalysis) {
  auto app = block_state();
  English lang(true);
  // This call opens the tool and the same call further down closes it, so the two must stay paired
  // for the last measure check to hold.
  app::toggle_measure_tool(app);
  int top = -1, bottom = -1;
  // Top and bottom are found by their normals, so the test does not rely on the order in which the
  // model lists its faces. A vertical part beyond 0.99 in size leaves out the side faces, where it
  // is 0.
  const Json faces = ok(app, "geometry", "{}")["faces"];
  for (std::size_t i = 0; i < faces.size(); ++i) {
    const double z = faces[i]["normal"][2].get<double>();
    if (z > 0.99) top = static_cast<int>(i);
    if (z < -0.99) bottom = static_cast<int>(i);
  }
  ASSERT_TRUE(top >= 0 && bottom >= 0) << faces;
  // The measure tool has no picks of its own here: selecting the two faces is what fills its
  // items.
  ok(app, "select", Json::object({{"faces", Json::array({top, bottom})}}).dump());
  Json measure = ok(app, "get_ui_state", "{}")["measure"];
  EXPECT_EQ(measure["open"], true);
  EXPECT_EQ(measure["decimals"], 2u);
  // The delimiter j is needed because the text contains a closing parenthesis followed by a quote,
  // which would end a plain raw string early.
  EXPECT_EQ(measure["items"], json(R"j(["Face (plane)", "Face (plane)"])j")) << measure;
  ASSERT_TRUE(measure["rows"].is_array() && !measure["rows"].empty()) << measure;
  // The faces lie at z = 1 and z = -1 on the block of height 2, hence 2.00 mm with the two
  // decimals in force.
  EXPECT_EQ(measure["rows"][0], json(R"(["Min distance", "2.00 mm"])")) << measure;
  ASSERT_EQ(measure["keys"].size(), measure["rows"].size());
  // Rows follow the display language, but keys stay in French even under the English scope. They
  // run parallel to the rows, so a client can find a value without depending on the language.
  EXPECT_EQ(measure["keys"][0], "Distance mini");
  app.interaction->measure_decimals = 3;
  EXPECT_EQ(ok(app, "get_ui_state", "{}")["measure"]["rows"][0][1], "2.000 mm");
  app::toggle_measure_tool(app);
  EXPECT_EQ(ok(app, "get_ui_state", "{}")["measure"]["open"], false);

  // The state reports how many references are picked, not which ones, so the curve names need not
  // exist in the part.
  app.interaction->reference_picks = {app::element_ref::Curve{doc::FeatureId{1}, "C1"},
                                      app::element_ref::Curve{doc::FeatureId{1}, "C2"}};
  EXPECT_EQ(ok(app, "get_ui_state", "{}")["reference_picks"], 2u);
  app.interaction->reference_picks.clear();

  // Each kind the view lights; a feature no longer in the part reads null.
  const Json f1 = json(R"({"id": 1, "name": ")" + active_part_of(app).features[0].name + R"(", "type": "Primitive"})");
  // Feature 9 is not in the part, so its kind is still reported with a null feature. Plane index 1
  // reads as XZ, and an empty target gives JSON null instead of an object.
  const std::pair<app::HoverTarget, Json> hovers[] = {
      {app::hover_target::Sketch{doc::FeatureId{1}}, Json::object({{"kind", "sketch"}, {"feature", f1}})},
      {app::hover_target::Construction{doc::FeatureId{9}}, json(R"({"kind": "construction", "feature": null})")},
      {app::hover_target::BasePlane{1}, json(R"({"kind": "base_plane", "plane": "XZ"})")},
      {std::monostate{}, Json()},
  };
  for (const auto& [target, expected] : hovers) {
    app.interaction->hover_target = target;
    EXPECT_EQ(ok(app, "get_ui_state", "{}")["hover_target"], expected);
  }

  // The section as the section tool answers it, then gone.
  const Json cut = ok(app, "section", R"({"plane": "xy", "offset": 0.5, "flip": true})")["section"];
  // Compared whole with the answer of the section tool, so the two descriptions cannot drift
  // apart.
  EXPECT_EQ(ok(app, "get_ui_state", "{}")["section"], cut);
  ok(app, "section", R"({"enabled": false})");
  EXPECT_TRUE(ok(app, "get_ui_state", "{}")["section"].is_null());

  ok(app, "surface_analysis", R"({"kind": "curvature"})");
  // Curvature reports its kind alone. The angle, the flip and the pull reference appear for a
  // draft analysis.
  EXPECT_EQ(ok(app, "get_ui_state", "{}")["analysis"], json(R"({"kind": "curvature"})"));
  ok(app, "surface_analysis", R"({"kind": "draft"})");
  app.surface_analysis->min_angle = 3.0;
  app.surface_analysis->flip_pull = true;
  EXPECT_EQ(ok(app, "get_ui_state", "{}")["analysis"],
            json(R"({"kind": "draft", "min_angle": 3.0, "flip_pull": true, "reference": {"Base": "XY"}})"));
  // The view direction takes the place of the plane, so the reference becomes the text "view"
  // instead of an object.
  app.surface_analysis->use_view_direction = true;
  EXPECT_EQ(ok(app, "get_ui_state", "{}")["analysis"]["reference"], "view");
  ok(app, "surface_analysis", R"({"kind": "off"})");
  EXPECT_TRUE(ok(app, "get_ui_state", "{}")["analysis"].is_null());
}

// Mode and workspace are separate answers: several workspaces share one mode, and flags or the
// part tab decide between them.
TEST(WorkspaceTools, UiStateFollowsTheModeAndItsCamera) {
  auto app = fresh_state();
  EXPECT_EQ(call(app, "select", R"({"faces": [0]})"), "error: face introuvable : 0");
  app.edit_mode = app::EditMode::Assembly;
  // The part camera is left alone, so 45 degrees in the answer can only come from the assembly
  // viewport.
  app.assembly_viewport.camera.pitch = std::numbers::pi_v<float> / 4;
  app.assembly_viewport.display_mode = render::DisplayMode::ShadedEdges;
  Json state = ok(app, "get_ui_state", "{}");
  EXPECT_EQ(state["mode"], "assembly");
  EXPECT_EQ(state["workspace"], "assembly");
  EXPECT_NEAR(state["camera"]["pitch"].get<double>(), 45.0, 1e-4);
  EXPECT_EQ(state["display"], "shadededges");
  app.simulation_workspace = true;
  EXPECT_EQ(ok(app, "get_ui_state", "{}")["workspace"], "simulation");
  // The simulation flag is still set, which shows that render takes precedence when both are on.
  app.render_workspace = true;
  EXPECT_EQ(ok(app, "get_ui_state", "{}")["workspace"], "render");
  app.edit_mode = app::EditMode::Part;
  // Both flags are cleared so that the tab alone decides the workspace checked next.
  app.render_workspace = app.simulation_workspace = false;
  app.part_workspace_tab = app::PartWorkspaceTab::Surface;
  EXPECT_EQ(ok(app, "get_ui_state", "{}")["workspace"], "surface");
  // The Surface tab is still chosen, yet the 3D sketch mode outranks it and gives "sketch".
  app.edit_mode = app::EditMode::Sketch3d;
  Json sketching = ok(app, "get_ui_state", "{}");
  EXPECT_EQ(sketching["workspace"], "sketch");
  EXPECT_EQ(sketching["mode"], "sketch3d");
}

// A call without changes is a plain read and adds no step. Successive changes share a single step,
// so trying several settings does not fill the undo history.
TEST(WorkspaceTools, RenderSettingsMergeIntoOneStep) {
  auto app = fresh_state();
  const auto steps = app.journal->done.size();
  Json settings = ok(app, "update_render", "{}");
  EXPECT_EQ(settings["environment"], "Studio");
  EXPECT_EQ(app.journal->done.size(), steps);
  Json dark = ok(app, "update_render", R"({"changes": {"environment": "Dark", "width": 800}})");
  EXPECT_EQ(dark["environment"], "Dark");
  EXPECT_EQ(dark["width"], 800u);
  // Only the fields named in "changes" are replaced; the height must come through from the first
  // answer.
  EXPECT_EQ(dark["height"], settings["height"]);
  ok(app, "update_render", R"({"changes": {"background": {"Color": [1, 0, 0]}}})");
  EXPECT_EQ(app.document->render.background, doc::RenderBackground(doc::render_background::Color{{1, 0, 0}}));
  EXPECT_EQ(app.journal->done.size(), steps + 1);
  EXPECT_EQ(doc::history_step_label(app.journal->done.back()), "Scene de rendu");
  const doc::RenderSettings kept = app.document->render;
  auto bad = control_dispatch(app, "update_render", json(R"({"changes": {"environment": "Space"}})"));
  ASSERT_FALSE(bad);
  EXPECT_TRUE(bad.error().starts_with("changes : ")) << bad.error();
  EXPECT_EQ(app.document->render, kept);
  // One undo takes back environment, width and background together, which confirms that the two
  // calls were merged.
  ok(app, "undo", "{}");
  EXPECT_EQ(app.document->render, doc::RenderSettings{});
}

// Appearances can be given by name, by the beginning of a name, or as a full object, and null
// removes them. The test starts with names, then covers textures, refusals and undo.
TEST(WorkspaceTools, BuiltInAppearances) {
  auto app = fresh_state();
  EXPECT_EQ(ok(app, "set_appearance", R"({"appearance": "chrome"})"), json(R"({"part": 0, "appearance": "Chrome"})"));
  ASSERT_TRUE(app.document->parts[0].appearance);
  EXPECT_EQ(app.document->parts[0].appearance->finish, doc::Finish::Metal);
  // The only name it begins; an untextured appearance ignores the size.
  EXPECT_EQ(ok(app, "set_appearance", R"({"appearance": "LAIT", "size": 0})")["appearance"], "Laiton");
  {
    // Names are matched in the current language, so "brass" needs this scope. The part is also
    // given by name here, where the other calls fall back on part 0.
    i18n::LanguageScope lang(true);
    EXPECT_EQ(ok(app, "set_appearance", R"({"appearance": "brass", "part": "Part1"})")["appearance"], "Brass");
  }
  auto ambiguous = control_dispatch(app, "set_appearance", json(R"({"appearance": "plastique"})"));
  ASSERT_FALSE(ambiguous);
  // The message lists the names that match. Checking its start and its closing parenthesis leaves
  // the rest of the list free to change.
  EXPECT_TRUE(ambiguous.error().starts_with("apparence inconnue ou ambigue : plastique (Plastique blanc brillant, "))
      << ambiguous.error();
  EXPECT_TRUE(ambiguous.error().ends_with(")"));

  const std::string textured =
      R"({"appearance": {"name": "Chene", "finish": "Wood", "color": [0.5, 0.3, 0.1],
                         "texture": {"file": "oak.mtlx", "material": "Oak", "size": 200}}})";
  Json wood = ok(app, "set_appearance", textured);
  // With no materials folder chosen the texture cannot be shown, but the appearance is still
  // applied. The answer carries the reason in texture_error and the call does not fail.
  EXPECT_EQ(wood["textured"], false);
  EXPECT_EQ(wood["texture_error"], "aucun dossier de materiaux n'est choisi");
  // Cuts the final brace from the text to append one more argument. The outer size goes over the
  // one inside the texture, so 200 becomes 50.
  Json sized = ok(app, "set_appearance", textured.substr(0, textured.size() - 1) + R"(, "size": 50})");
  EXPECT_EQ(app.document->parts[0].appearance->texture->size, 50.0f) << sized;

  // Held in a named string because the row is given the pointer from c_str(), which is good only
  // while the string lives.
  const std::string zero_size = textured.substr(0, textured.size() - 1) + R"(, "size": 0})";
  const ErrorRow rows[] = {
      {"set_appearance", R"({"appearance": 5})", "appearance : nom ou objet attendu, 5",
       "appearance : name or object expected, 5"},
      {"set_appearance", R"({"appearance": "chrome", "part": "nope"})", "piece introuvable : \"nope\"",
       "part not found : \"nope\""},
      {"set_appearance", R"({"appearance": "chrome", "size": "x"})", "size : nombre attendu, \"x\"",
       "size: a number expected, \"x\""},
      {"set_appearance", zero_size.c_str(), "size : cote du motif positif attendu",
       "size : positive pattern size expected"},
  };
  // Copied by value because the appearance is later removed and brought back, and both checks need
  // the state as it was before.
  const doc::Appearance before = *app.document->parts[0].appearance;
  expect_errors(app, rows);
  EXPECT_EQ(*app.document->parts[0].appearance, before);
  EXPECT_TRUE(call(app, "set_appearance", R"({"appearance": {"name": 1}})").starts_with("error: appearance : "));

  EXPECT_EQ(ok(app, "set_appearance", R"({"appearance": null})"), json(R"({"part": 0, "appearance": null})"));
  EXPECT_FALSE(app.document->parts[0].appearance);
  // Undoing the removal must restore the whole appearance, including the texture size of 50.
  ok(app, "undo", "{}");
  EXPECT_EQ(app.document->parts[0].appearance, before);
}

// The same tools seen from the protocol side: answers arrive under structuredContent, and a
// refusal is a normal result with isError true and the message as its first text item.
TEST(WorkspaceTools, ThroughTheMcpHandler) {
  auto app = block_state();
  Json view = mcp_tool_call(app, "set_view", R"({"view": "iso"})");
  EXPECT_EQ(view["isError"], false) << view;
  EXPECT_NEAR(view["structuredContent"]["camera"]["yaw"].get<double>(), -45.0, 1e-4);
  Json unknown = mcp_tool_call(app, "set_view", R"({"view": "Top"})");
  EXPECT_EQ(unknown["isError"], true);
  EXPECT_EQ(unknown["content"][0]["text"], "vue inconnue : Top");
  Json shot = mcp_tool_call(app, "screenshot", "{}");
  EXPECT_EQ(shot["content"][0]["text"], "aucun GPU disponible pour la capture");
  Json state = mcp_tool_call(app, "get_ui_state", "{}");
  // The same count as in the direct call, so the handler neither adds nor drops a key.
  EXPECT_EQ(state["structuredContent"].size(), 19u);
  Json made = mcp_tool_call(app, "create_sketch3d",
                            R"({"points": [[0,0,0],[1,0,0]], "curves": [{"type": "line", "points": [0, 1]}]})");
  EXPECT_EQ(made["structuredContent"]["status"], "ok") << made;
}

}  // namespace
}  // namespace vx::tools
