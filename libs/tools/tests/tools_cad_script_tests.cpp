/*
 * Runs the export_cad_script tool on a part made of one extruded 40 by 30 rectangle, checking both
 * the answer and what lands on disk. A test builds a fresh state, adds the sketch and the
 * extrusion that depends on it, then exports into a temporary folder. Refusals are read through
 * call as a single "error: ..." text, while successes go through control_dispatch so that the
 * "written" field can be inspected. Messages are expected in French unless an English guard is in
 * scope, so moving a guard changes the expected wording.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "pennox/i18n/text.hpp"
#include "record/parser.hpp"
#include "record/printer.hpp"
#include "testing/file_size_limit.hpp"
#include "testing/temp_folder.hpp"
#include "tool_test_support.hpp"
#include "tools/dispatch.hpp"

namespace vx::tools {
namespace {

namespace fs = std::filesystem;

TEST(CadScriptTool, WritesTheChosenScriptAndSaysWhere) {
  testing::TempFolder dir;
  auto app = fresh_state();
  // Must come first in the fresh state: the extrusion below names its sketch by id 1.
  call(app, "create_sketch", *record::parse(R"({"entities": [{"type": "rectangle", "corner": [0, 0], "width": 40,
                                                               "height": 30}]})"));
  call(app, "extrude", *record::parse(R"({"sketch": 1, "distance": 10})"));

  EXPECT_EQ(call(app, "export_cad_script", Json::object()), "error: argument manquant : path");
  EXPECT_EQ(call(app, "export_cad_script", Json::object({{"path", 5}})), "error: path : texte attendu, 5");
  const std::string macro = (dir.path() / "piece.swb").string();
  EXPECT_EQ(call(app, "export_cad_script", Json::object({{"path", macro}, {"target", "SolidWorks"}})),
            "error: cible inconnue : SolidWorks");
  // Checked before the same path is exported successfully, since a file written by a refused call
  // would no longer stand out afterwards.
  EXPECT_FALSE(fs::exists(macro));

  {
    // The block ends the English guard early, because the Fusion hint further down is expected in
    // French.
    English lang(true);
    auto r = control_dispatch(app, "export_cad_script", Json::object({{"path", macro}, {"target", "solidworks"}}));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["written"], macro + " \u2014 SolidWorks: Tools > Macro > Run");
    const std::string text = testing::read_all(macro);
    EXPECT_NE(text.find("Extrude"), std::string::npos) << text.substr(0, 400);
  }

  // Without a target: the Fusion 360 script folder beside the path.
  auto r = control_dispatch(app, "export_cad_script", Json::object({{"path", (dir.path() / "piece.py").string()}}));
  ASSERT_TRUE(r) << r.error();
  const std::string written = (*r)["written"].get<std::string>();
  EXPECT_TRUE(written.ends_with(" \u2014 Fusion 360 : Utilitaires > Scripts et complements > + > ce dossier"))
      << written;
  // The answer is the path, a spaced dash, then the menu hint; cutting at the first dash leaves
  // the path to look up.
  EXPECT_TRUE(fs::exists(written.substr(0, written.find(" \u2014 "))));

  // A .swb name asks for the SolidWorks macro when no target says otherwise; a target it contradicts is refused.
  const std::string named = (dir.path() / "q2.swb").string();
  auto by_name = control_dispatch(app, "export_cad_script", Json::object({{"path", named}}));
  ASSERT_TRUE(by_name) << by_name.error();
  EXPECT_TRUE(fs::is_regular_file(named));
  // The name without its extension would be a script folder, so its absence shows that only the
  // macro was written.
  EXPECT_FALSE(fs::exists(dir.path() / "q2"));
  // The upper-case extension still counts as a macro name, so the comparison must ignore case.
  EXPECT_EQ(call(app, "export_cad_script", Json::object({{"path", (dir.path() / "q3.SWB").string()}, {"target", "fusion"}})),
            "error: path : " + (dir.path() / "q3.SWB").string() +
                " est le nom d'une macro SolidWorks, la cible fusion ecrit un dossier de script");
  EXPECT_FALSE(fs::exists(dir.path() / "q3"));
  // SolidWorks' binary macro project is no name this export writes, whatever the target.
  for (const Json& target : {Json(), Json("fusion"), Json("solidworks")}) {
    Json args = Json::object({{"path", (dir.path() / "q4.swp").string()}});
    // A null entry stands for a call without a target: the key is left out, not sent as null.
    if (!target.is_null()) args["target"] = target;
    EXPECT_EQ(call(app, "export_cad_script", args),
              "error: path : " + (dir.path() / "q4.swp").string() +
                  " est le nom d'un projet de macro SolidWorks (.swp), que cet export n'ecrit pas : la macro SolidWorks "
                  "s'ecrit en .swb");
  }
  EXPECT_FALSE(fs::exists(dir.path() / "q4"));
  EXPECT_FALSE(fs::exists(dir.path() / "q4.swp"));

  // Two folder levels are absent, and the export is expected to refuse instead of creating them.
  const std::string nowhere = (dir.path() / "missing" / "deeper" / "x.swb").string();
  std::string failed = call(app, "export_cad_script", Json::object({{"path", nowhere}, {"target", "solidworks"}}));
  EXPECT_EQ(failed, "error: " + nowhere + " : Ecriture impossible : dossier introuvable");
  // The failure must also reach the application's status, not just the returned text.
  EXPECT_EQ(app.status.current->kind, app::StatusKind::Critical);
}

using vx::testing::FileSizeLimit;

// A write that fails on a full disk names the path it was asked for, for the macro and the script
// folder alike, and leaves nothing behind.
TEST(CadScriptTool, AFailedWriteNamesThePath) {
  testing::TempFolder dir;
  auto app = fresh_state();
  call(app, "create_sketch", *record::parse(R"({"entities": [{"type": "rectangle", "corner": [0, 0], "width": 40,
                                                               "height": 30}]})"));
  call(app, "extrude", *record::parse(R"({"sketch": 1, "distance": 10})"));
  English lang(true);
  for (const char* name : {"full.swb", "full.py"}) {
    const std::string path = (dir.path() / name).string();
    std::string said;
    {
      // The limit lasts for the export alone; the block closes before the folder is examined.
      const FileSizeLimit full(64);
      said = call(app, "export_cad_script", Json::object({{"path", path}}));
    }
    EXPECT_EQ(said, "error: " + path + " : Cannot write : file too large");
    // Checked on each pass, so the second name starts from an empty folder and a leftover is
    // blamed on the right one.
    EXPECT_TRUE(fs::is_empty(dir.path())) << name;
  }
}

}  // namespace
}  // namespace vx::tools
