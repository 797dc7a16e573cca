/*
 * Covers the ways tools say no, and what they leave behind when they do. Tables of rows pair a
 * call with its expected French and English texts, and the tests then check that features, journal
 * or folder are untouched. Two tests look at steps that do succeed, to fix their labels and the
 * planes chosen by default. The last one follows scripts, where a failure midway either keeps the
 * earlier commands or takes them back, depending on the atomic flag.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/state/app_state.hpp"
#include "doc-model/document/journal.hpp"
#include "pennox/i18n/text.hpp"
#include "testing/temp_folder.hpp"
#include "tool_test_support.hpp"
#include "tools/dispatch.hpp"
#include "tools/handler_support.hpp"

namespace vx::tools {
namespace {

// Label of the newest undo step. An empty journal gives an empty string, because back() on an
// empty list is undefined.
std::string last_label(const app::AppState& app) {
  return app.journal->done.empty() ? std::string() : doc::history_step_label(app.journal->done.back());
}

// Refusals of the part tools, each leaving the document and its history as they were.
TEST(ToolRefusals, PartToolsRefuseWithTheirOwnTexts) {
  testing::TempFolder folder;
  auto app = extruded_block_state();  // F1 the rectangle's sketch, F2 its extrusion
  const std::string missing = (folder.path() / "nope.step").string();
  // Kept as named strings because the rows store bare pointers into them; a temporary would be
  // gone before the rows are used.
  const std::string file_fr = "fichier introuvable : " + missing, file_en = "file not found : " + missing;
  const std::string import_args = R"({"path": ")" + missing + R"("})";
  // Each row fails for one reason in an otherwise plausible call. Moving feature 2 next to feature
  // 9, for instance, names an existing feature but a missing neighbour.
  const ErrorRow rows[] = {
      {"create_sketch", R"({"entities": {}})", "entities : liste attendue", "entities : list expected"},
      {"extrude", R"({"sketch": 1, "distance": 5, "direction": "up"})", "sens inconnu : up", "unknown direction : up"},
      {"fillet", R"({"edges": [], "radius": 1})", "aucune arete", "no edge"},
      {"remove_feature", R"({"id": 1})", "utilisee par Extrusion1", nullptr},
      {"move_feature", R"({"id": 2, "after": 9})", "after : fonction introuvable", "after : feature not found"},
      {"move_feature", R"({"id": 2, "before": 9})", "before : fonction introuvable", "before : feature not found"},
      {"remove_constraint", R"({"sketch": 1, "index": 0, "driven": true})", "cote de reference introuvable : 0",
       "reference dimension not found : 0"},
      {"save_document", "{}", "document sans fichier : donner path", "document without a file: give path"},
      {"import_file", import_args.c_str(), file_fr.c_str(), file_en.c_str()},
  };
  const auto steps = app.journal->done.size();
  expect_errors(app, rows);
  EXPECT_EQ(app.journal->done.size(), steps);
  EXPECT_EQ(active_part_of(app).features.size(), 2u);

  auto bare = fresh_state();
  const std::string out = R"({"path": ")" + (folder.path() / "x.step").string() + R"("})";
  // A fresh part has no solid. The refusal must come before the output file is opened, which the
  // empty folder confirms.
  const ErrorRow empty_rows[] = {{"export", out.c_str(), "aucun solide a exporter", "no solid to export"}};
  expect_errors(bare, empty_rows);
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(ToolRefusals, SketchFacesMustBePlanar) {
  auto app = fresh_state();
  ok(app, "primitive", R"({"shape": "cylinder", "radius": 5, "height": 10})");
  Json geometry = ok(app, "geometry", R"({"edges": false})");
  // The curved face is found by its surface type, so the test does not depend on the order in
  // which a cylinder's faces are listed.
  std::optional<std::size_t> curved;
  for (const Json& f : geometry["faces"])
    if (f["surface"] == "cylinder") curved = f["index"].get<std::size_t>();
  ASSERT_TRUE(curved) << geometry;
  const std::string args = R"({"face": )" + std::to_string(*curved) + "}";
  const ErrorRow rows[] = {{"create_sketch", args.c_str(), "la face n'est pas plane", "the face is not planar"}};
  expect_errors(app, rows);
}

// Each sketch tool records its step under its own label, in the language of the moment.
TEST(ToolRefusals, SketchStepsCarryTheirLabels) {
  // Returns a new state with the same sketch each time, so that both languages, and the checks
  // after the loop, start from the same constraints.
  auto sketched = [] {
    auto app = fresh_state();
    ok(app, "create_sketch", R"({"entities": [{"type": "line", "from": [0, 0], "to": [40, 3]},
                                               {"type": "circle", "center": [60, 0], "radius": 5}]})");
    return app;
  };
  struct Row {
    const char* tool;
    const char* args;
    const char* fr;
    const char* en;
  };
  // The rows run in order on one sketch and depend on each other. The horizontal constraint takes
  // index 0 and the dimension index 1; that dimension is then set to 7 and removed. Reordering the
  // rows would make the indices point at something else.
  const Row rows[] = {
      {"constrain", R"({"sketch": 1, "type": "horizontal", "items": ["L2"]})", "Contrainte d'esquisse",
       "Sketch constraint"},
      {"dimension", R"({"sketch": 1, "items": ["C0"], "value": 6})", "Cote d'esquisse", "Sketch dimension"},
      {"set_dimension", R"({"sketch": 1, "index": 1, "value": 7})", "Cote d'esquisse", "Sketch dimension"},
      {"remove_constraint", R"({"sketch": 1, "index": 1})", "Supprimer une contrainte", "Remove a constraint"},
      {"move_sketch_point", R"({"sketch": 1, "point": "L2.end", "to": [40, 10]})", "Deplacer un point", "Move a point"},
      {"delete_sketch_items", R"({"sketch": 1, "items": ["C0"]})", "Supprimer des elements d'esquisse",
       "Delete sketch items"},
  };
  for (bool en : {false, true}) {
    English lang(en);
    auto app = sketched();
    for (const Row& row : rows) {
      ok(app, row.tool, row.args);
      // Checked after each call, since only the newest label can be read this way.
      EXPECT_EQ(last_label(app), en ? row.en : row.fr) << row.tool;
    }
  }
  // Only a dimension takes a value; removing with what follows is one step of its own.
  auto app = sketched();
  ok(app, "constrain", R"({"sketch": 1, "type": "horizontal", "items": ["L2"]})");
  // Index 0 is the horizontal constraint, which holds no number to change.
  EXPECT_EQ(call(app, "set_dimension", R"({"sketch": 1, "index": 0, "value": 3})"),
            "error: la contrainte 0 n'est pas une cote");
  ok(app, "remove_feature", R"({"id": 1, "following": true})");
  EXPECT_EQ(last_label(app), "Effacer a partir de Esquisse1");
}

// Where a sketch goes and what a failing element leaves behind.
TEST(ToolRefusals, SketchPlanesAndFailingElements) {
  auto app = fresh_state();
  // Elements are numbered from 0, so an unknown second one is reported as element 1. Its valid
  // first line is not kept either: a single failing element refuses the whole sketch, and the part
  // ends with no feature.
  const ErrorRow rows[] = {
      {"create_sketch", R"({"plane": "XYZ"})", "plan inconnu : XYZ", "unknown plane : XYZ"},
      {"create_sketch", R"({"plane": "xz", "offset": "5"})", "offset : nombre attendu, \"5\"",
       "offset: a number expected, \"5\""},
      {"create_sketch", R"({"entities": [{"type": "line", "from": [0, 0], "to": [5, 5]}, {"type": "ellipse"}]})",
       "element 1 : type inconnu : ellipse", "item 1 : unknown type : ellipse"},
      {"create_sketch", R"({"entities": [{"type": "line", "from": [0, 0]}]})", "element 0 : to : [x, y] attendu",
       "item 0 : to : [x, y] expected"},
      {"create_sketch", R"({"entities": [{"type": "circle", "center": [0, 0], "radius": -1}]})",
       "element 0 : rayon positif attendu", "item 0 : positive radius expected"},
  };
  expect_errors(app, rows);
  EXPECT_TRUE(active_part_of(app).features.empty());

  EXPECT_EQ(call(app, "create_sketch", R"({"plane": 5})"), "error: plane : texte attendu, 5");
  // With no arguments at all, the sketch lies on XY at offset 0.
  ok(app, "create_sketch", "{}");
  // Plane names are accepted in lower case, and null entities are taken as none given rather than
  // refused as a wrong type.
  ok(app, "create_sketch", R"({"plane": "xz", "offset": 4, "entities": null})");
  // Both at() and std::get throw, so a missing feature or one that is not a sketch fails the test
  // instead of reading a wrong value.
  auto plane = [&](std::size_t i) {
    return std::get<doc::feature_kind::Sketch>(active_part_of(app).features.at(i).kind).value.plane;
  };
  EXPECT_EQ(plane(0), doc::SketchPlane(doc::sketch_plane::Base{doc::BasePlane::XY, 0.0}));
  EXPECT_EQ(plane(1), doc::SketchPlane(doc::sketch_plane::Base{doc::BasePlane::XZ, 4.0}));
  // Becomes the third feature, a 3D sketch, which add_to_sketch has to refuse although its name is
  // close.
  ok(app, "create_sketch3d", R"({"points": [[0, 0, 0], [1, 0, 0]]})");
  // A copy, not a reference, so that it can show a partial change. In the second row the circle is
  // valid and only the spiral fails, and the circle must not remain in sketch 1.
  const auto kept = active_part_of(app).features;
  const ErrorRow added[] = {
      {"add_to_sketch", R"({"sketch": 3, "entities": []})", "F3 n'est pas une esquisse", "F3 is not a sketch"},
      {"add_to_sketch",
       R"({"sketch": 1, "entities": [{"type": "circle", "center": [0, 0], "radius": 2}, {"type": "spiral"}]})",
       "element 1 : type inconnu : spiral", "item 1 : unknown type : spiral"},
  };
  expect_errors(app, added);
  EXPECT_EQ(active_part_of(app).features, kept);
}

// Scripts: nothing to run, plain words, and the atomic flag only as a JSON true.
TEST(ToolRefusals, ScriptEdges) {
  auto app = fresh_state();
  // Blank lines and lines starting with # run nothing and do not count as steps.
  EXPECT_EQ(ok(app, "run_script", Json::object({{"script", "\n  \n# a note\n"}})),
            json(R"({"output": [], "steps": []})"));
  EXPECT_EQ(ok(app, "run_script", Json::object({{"script", "print bonjour"}})),
            json(R"({"output": ["bonjour"], "steps": []})"));
  // The first command succeeds and the second fails, as there is no feature 7. This gives a script
  // that stops with exactly one command done.
  const std::string script = "set_parameter name=w expression=3\nget_feature id=7";
  EXPECT_EQ(call(app, "run_script", Json::object({{"script", script}, {"atomic", "true"}})),
            "error: atomic : true ou false attendu, \"true\"");
  // Without the flag, the parameter set before the failure stays, and the message counts that one
  // command as kept.
  auto kept = control_dispatch(app, "run_script", Json::object({{"script", script}}));
  ASSERT_FALSE(kept);
  EXPECT_TRUE(kept.error().ends_with("(1 commande(s) executee(s) avant, gardees)")) << kept.error();
  EXPECT_EQ(app.document->parameters.size(), 1u);
  // The first command fails here, so there is nothing to take back and the message is the "kept"
  // one with a count of 0, even though atomic is true.
  auto nothing = control_dispatch(app, "run_script", Json::object({{"script", "get_feature id=7"}, {"atomic", true}}));
  ASSERT_FALSE(nothing);
  EXPECT_TRUE(nothing.error().ends_with("(0 commande(s) executee(s) avant, gardees)")) << nothing.error();
  // The same script with atomic set: the command that ran before the failure is rewound, and the
  // ending of the message changes to say so.
  auto undone = control_dispatch(app, "run_script", Json::object({{"script", script}, {"atomic", true}}));
  ASSERT_FALSE(undone);
  EXPECT_TRUE(undone.error().ends_with(", toutes annulees)")) << undone.error();
  EXPECT_TRUE(app.journal->undone.empty());  // the rewound step cannot be redone
}

}  // namespace
}  // namespace vx::tools
