/*
 * Runs tools by name with JSON arguments against an application state, as a client would, and
 * checks the answers, the undo journal and the files written. Calls within one test share that
 * state, so order matters: features get ids 1, 2, 3 as they are created, and later calls refer to
 * them by those numbers. Accepted calls go through `ok`, while refused ones go straight to
 * `control_dispatch` so that the exact message can be compared. Messages are expected in French
 * unless a `LanguageScope` asks for English.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "app/state/app_state.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/records/app_values.hpp"
#include "kernel/adapter/exchange_calls.hpp"
#include "kernel/adapter/measurement.hpp"
#include "pennox/i18n/text.hpp"
#include "persist/document_io.hpp"
#include "record/parser.hpp"
#include "testing/temp_folder.hpp"
#include "tool_test_support.hpp"
#include "tools/dispatch.hpp"

namespace vx::tools {
namespace {

// A box with every edge rounded: the core, its six face slabs, twelve quarter cylinders and eight corners.
double rounded_box_volume(double a, double b, double c, double r) {
  // The core's sides, meaningful only while r is at most half the shortest edge. The four quarter
  // cylinders along one axis make a full one, and the eight corners make one ball. For 40 x 30 x
  // 20 with r = 1: 38 * 28 * 18 = 19152, slabs 4504, cylinders 263.9, ball 4.2, about 23924 in
  // all.
  const double x = a - 2 * r, y = b - 2 * r, z = c - 2 * r;
  return x * y * z + 2 * r * (x * y + x * z + y * z) + std::numbers::pi * r * r * (x + y + z) +
         4.0 / 3.0 * std::numbers::pi * r * r * r;
}

// A client builds a part through tools alone, exports it and saves the document.
TEST(ToolFlow, SketchExtrudeFilletDriveExportAndSave) {
  testing::TempFolder folder;
  auto app = fresh_state();
  ok(app, "create_sketch",
     json(R"({"entities": [{"type": "rectangle", "corner": [0, 0], "width": 40, "height": 30}]})"));
  Json dim = ok(app, "dimension", json(R"({"sketch": 1, "items": ["L2"]})"));
  EXPECT_EQ(dim["field"], "c4");
  EXPECT_EQ(ok(app, "extrude", json(R"({"sketch": 1, "distance": 10})"))["status"], "ok");
  Json fillet = ok(app, "fillet", json(R"({"edges": "all", "radius": 1})"));
  EXPECT_EQ(fillet["status"], "ok") << fillet;
  // The parameter and the extrusion's field are both called `depth`. Creating the parameter alone
  // leaves the extrusion at 10; the bind on feature 2 takes it to 20, the height used in the
  // expected volume below.
  EXPECT_EQ(ok(app, "set_parameter", json(R"({"name": "depth", "expression": "20"})"))["value"], 20.0);
  EXPECT_EQ(ok(app, "bind", json(R"({"feature": 2, "field": "depth", "expression": "depth"})"))["status"], "ok");
  // The fillet was built on the 10 mm block, so it has to rebuild on the taller one without
  // errors.
  EXPECT_FALSE(ok(app, "get_feature", json(R"({"id": 3})")).contains("errors"));

  const auto step = (folder.path() / "a.step").string(), glb = (folder.path() / "a.glb").string();
  // No format is given here, so the file's extension decides it.
  EXPECT_EQ(ok(app, "export", Json::object({{"path", step}}))["format"], "StepAp214");
  EXPECT_EQ(ok(app, "export", Json::object({{"path", glb}}))["format"], "Gltf");
  EXPECT_GT(std::filesystem::file_size(glb), 1000u);
  // Reading the STEP file back measures what was written to disk rather than the model in memory.
  auto model = kernel::adapter::import_model(step, false, false, 1e-5, {});
  ASSERT_TRUE(model);
  ASSERT_EQ(model->bodies.size(), 1u);
  const double volume = kernel::adapter::measure_volume(model->bodies[0].shape).volume;
  // The tolerance is about 24 mm3, while a sharp-edged box would be 24000, some 76 more, so a lost
  // fillet fails this check.
  EXPECT_NEAR(volume, rounded_box_volume(40, 30, 20, 1), 1e-3 * volume);

  const auto saved = folder.path() / "b.vxtl";
  EXPECT_EQ(ok(app, "save_document", Json::object({{"path", saved.string()}}))["path"], saved.string());
  auto reopened = persist::read_document_file(saved);
  ASSERT_TRUE(reopened);
  // The part read back from disk must give the same values as the live one, which shows that
  // saving lost nothing `get_part` reports.
  EXPECT_EQ(doc::part_to_value_app(reopened->document.parts[0]), ok(app, "get_part", Json::object()));

  // A format that is given must match a known name exactly; the valid `.step` extension does not
  // stand in for it.
  EXPECT_EQ(control_dispatch(app, "export", json(R"({"path": "x.step", "format": "STEP"})")).error(),
            "format d'export inconnu : STEP");
  // glTF is in metres by its own rule: whichever unit is asked, the file is the one written without it, and
  // the answer says it is in metres. A unit that is none stays refused.
  const auto metres = (folder.path() / "m.glb").string();
  EXPECT_FALSE(ok(app, "export", Json::object({{"path", metres}})).contains("note"));
  // Reference size for the loop below, which overwrites this same file once per unit.
  const auto plain = std::filesystem::file_size(metres);
  for (const char* unit : {"m", "mm", "in"}) {
    SCOPED_TRACE(unit);
    const Json answer = ok(app, "export", Json::object({{"path", metres}, {"unit", unit}}));
    EXPECT_EQ(answer["format"], "Gltf");
    EXPECT_EQ(answer["note"], "le glTF est ecrit en metres");
    EXPECT_EQ(std::filesystem::file_size(metres), plain);
  }
  {
    i18n::LanguageScope english(true);
    EXPECT_EQ(ok(app, "export", Json::object({{"path", metres}, {"unit", "in"}}))["note"], "glTF is written in metres");
  }
  // The note belongs to glTF: a STEP export with a unit gets none.
  EXPECT_FALSE(ok(app, "export", Json::object({{"path", step}, {"unit", "m"}})).contains("note"));
  EXPECT_EQ(control_dispatch(app, "export", Json::object({{"path", metres}, {"unit", "ft"}})).error(),
            "unite inconnue : ft");
  // A folder is no file to export to, whatever its name ends with.
  const std::string folder_path = (folder.path() / "e2.stl").string() + "/";
  // Each row pairs a path with a language and the full message. The paths are a name ending in
  // `.stl/`, the parent `..` and the existing temporary folder; French puts a space before the
  // colon, English does not.
  const struct {
    std::string path;
    bool english;
    std::string why;
  } folders[] = {
      {folder_path, true, folder_path + ": no file name, it is a folder"},
      {folder_path, false, folder_path + " : aucun nom de fichier, c'est un dossier"},
      {(folder.path() / "..").string(), true, (folder.path() / "..").string() + ": no file name, it is a folder"},
      {folder.path().string(), true, folder.path().string() + ": no file name, it is a folder"},
  };
  for (const auto& f : folders) {
    i18n::LanguageScope language(f.english);
    EXPECT_EQ(control_dispatch(app, "export", Json::object({{"path", f.path}})).error(), f.why);
  }
  // The refused export must not have created the folder on its way.
  EXPECT_FALSE(std::filesystem::exists(folder_path));
}

TEST(ToolFlow, UndoAsksForMoreStepsThanThereAre) {
  auto app = fresh_state();
  ok(app, "set_parameter", json(R"({"name": "a", "expression": "1"})"));
  ok(app, "create_sketch", json("{}"));
  // Stops the test here if the journal is short, since both entries are indexed next. The labels
  // are read before the undo, while the steps are still in `done`.
  ASSERT_EQ(app.journal->done.size(), 2u);
  // The newest step is undone first.
  const Json labels = Json::array(
      {doc::history_step_label(app.journal->done[1]), doc::history_step_label(app.journal->done[0])});
  EXPECT_FALSE(labels[0].get<std::string>().empty());
  // Five steps are asked for and two exist: both are undone and the call succeeds instead of being
  // refused.
  Json undone = ok(app, "undo", json(R"({"steps": 5})"));
  EXPECT_EQ(undone["steps"], labels);
  EXPECT_EQ(undone["can_undo"], false);
  EXPECT_EQ(undone["can_redo"], true);
}

TEST(ToolFlow, AnAtomicScriptThatFailsRewinds) {
  auto app = fresh_state();
  const std::string script = "print start\ns = create_sketch\nset_parameter name=w expression=3\nget_feature id=7";
  auto kept = control_dispatch(app, "run_script", Json::object({{"script", script}}));
  EXPECT_EQ(
      kept.error(),
      "ligne 4 : get_feature : fonction introuvable : F7 (2 commande(s) executee(s) avant, gardees)\nsortie :\nstart");
  // Without `atomic`, the sketch and the parameter made before the failure stay.
  EXPECT_EQ(app.journal->done.size(), 2u);
  auto undone = control_dispatch(app, "run_script", Json::object({{"script", script}, {"atomic", true}}));
  EXPECT_EQ(undone.error(),
            "ligne 4 : get_feature : fonction introuvable : F7 (2 commande(s) executee(s) avant, "
            "toutes annulees)\nsortie :\nstart");
  // The second run added two steps and took them back, leaving the two from the first run.
  // `undone` is empty as well, so the rewound steps cannot be brought back by a redo.
  EXPECT_EQ(app.journal->done.size(), 2u);
  EXPECT_TRUE(app.journal->undone.empty());
  // Nothing was printed before this failure, so the message has no output section.
  EXPECT_EQ(control_dispatch(app, "run_script", json(R"({"script": "run_script script=x"})")).error(),
            "ligne 1 : run_script : run_script ne s'emboite pas (0 commande(s) executee(s) avant, gardees)");
  // `$p.app` reads a member of the answer stored in `p`. Numbers are printed by value, so 1.50
  // comes out as 1.5, and the JSON argument is printed compactly.
  Json ran = ok(app, "run_script", Json::object({{"script", "p = ping\nprint $p.app 1.50 {\"k\":[1,2]}"}}));
  EXPECT_EQ(ran["output"], json(R"(["Vextrel 1.5 {\"k\":[1,2]}"])"));
  // Only `ping` counts as a step.
  EXPECT_EQ(ran["steps"].size(), 1u);
  // Empty texts keep their separators: the join goes by position, not by what was written so far.
  EXPECT_EQ(ok(app, "run_script", json(R"({"script": "print \"\" \"\" 3"})"))["output"], json(R"(["  3"])"));
  // An empty script is accepted and gives two empty lists.
  EXPECT_EQ(ok(app, "run_script", json(R"({"script": ""})")), json(R"({"output": [], "steps": []})"));
}

}  // namespace
}  // namespace vx::tools
