/*
 * Exports a part's history as a macro or script, then reads the result back as text. The first
 * test goes through the file dialog, the others call export_history_script directly on an AppState
 * built in memory. Output goes to a temporary folder, and macro lines are picked out by the word
 * they start with. The outcome is checked by the returned kind, by the message left in app.status,
 * or by whether the file exists. Messages depend on the language, so a LanguageScope is opened
 * before the call that produces a compared text.
 */
#include "app/documents/history_export.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <vector>
#include <string>

#include "app/documents/file_actions.hpp"
#include "app/edit/edits.hpp"
#include "io/cad_export/sketch_emitters.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "pennox/i18n/text.hpp"
#include "testing/temp_folder.hpp"
#include "tool_test_support.hpp"

namespace vx::app {
namespace {

namespace fs = std::filesystem;
using vx::testing::TempFolder;

// With no status yet this gives an empty text, so a comparison fails cleanly instead of
// dereferencing nothing.
std::string status_text(const AppState& app) { return app.status.current ? app.status.current->text : ""; }

// The line of the macro that makes the extrusion.
std::string extrude_line(const fs::path& macro) {
  const std::string text = vx::testing::read_all(macro);
  // The trailing space is part of the search, so the name directly followed by a parenthesis does
  // not match.
  const auto at = text.find("MakeExtrude ");
  // When the last line has no newline, the count becomes huge and substr stops at the end of the
  // text.
  return at == std::string::npos ? "" : text.substr(at, text.find('\n', at) - at);
}

TEST(HistoryExport, TheFileDialogWritesTheChosenScriptAndTellsWhere) {
  TempFolder dir;
  AppState app = tools::extruded_block_state();
  script_export_dialog(app, 1);
  ASSERT_TRUE(app.files->dialog.has_value());
  EXPECT_EQ(app.files->dialog->purpose, DialogPurpose::ScriptExport);
  const fs::path macro = dir.path() / "bloc.swb";
  {
    i18n::LanguageScope french(false);
    confirm_file_dialog(app, macro);
  }
  EXPECT_EQ(app.status.current->kind, StatusKind::Ok);
  // The message is read after the French scope has closed, so it must have been put into words
  // while the file was being written.
  EXPECT_EQ(status_text(app), macro.string() + " \u2014 SolidWorks : Outils > Macro > Executer");
  // The commas around the number make it match a whole argument: 110.0 or 10.05 would not pass.
  EXPECT_NE(extrude_line(macro).find(", 10.0, "), std::string::npos) << extrude_line(macro);

  // Kind 0 is the Fusion 360 script, written as a folder.
  script_export_dialog(app, 0);
  i18n::LanguageScope english(true);
  confirm_file_dialog(app, dir.path() / "bloc.py");
  EXPECT_EQ(app.status.current->kind, StatusKind::Ok);
  const std::string shown = status_text(app);
  // An ASSERT, because the path is cut out below at this same dash.
  ASSERT_NE(shown.find(" \u2014 Fusion 360: Utilities > Scripts and Add-Ins > + > this folder"), std::string::npos)
      << shown;
  // The folder written is taken from the message rather than from the chosen bloc.py, so the
  // message must name something that exists.
  EXPECT_TRUE(fs::exists(shown.substr(0, shown.find(" \u2014 "))));
}

TEST(HistoryExport, DescribesTheHistoryAfterTheRunningRebuild) {
  TempFolder dir;
  AppState app = tools::extruded_block_state();
  doc::Feature extrude = app.document->parts[0].features[1];
  std::get<doc::feature_kind::Extrude>(extrude.kind).value.depth = 25;
  commit_feature_edit(app, extrude, false);  // asks for a rebuild, waits for nothing
  const fs::path macro = dir.path() / "p.swb";
  EXPECT_EQ(export_history_script(app, true, macro).kind, io::ExportStatusKind::Ok);
  // The depth was 10 before the edit. Finding 25 without any wait in the test shows that the
  // export does not use the result from before it.
  EXPECT_NE(extrude_line(macro).find(", 25.0, "), std::string::npos) << extrude_line(macro);
}

// The lines of the macro that start with `head` once indented no more.
std::vector<std::string> lines_starting(const fs::path& macro, std::string_view head) {
  std::vector<std::string> out;
  std::istringstream in(vx::testing::read_all(macro));
  for (std::string line; std::getline(in, line);) {
    // On a blank line find_first_not_of returns npos, and the erase then empties the line.
    line.erase(0, line.find_first_not_of(' '));
    if (line.starts_with(head)) out.push_back(line);
  }
  return out;
}

TEST(HistoryExport, PointToPointMovesAndSketchPipesAreWritten) {
  TempFolder dir;
  AppState app = tools::extruded_block_state();
  tools::ok(app, "create_sketch", R"({"entities": [{"type": "line", "from": [0, 0], "to": [0, 50]}]})");
  const doc::Part& part = app.document->parts[0];
  const doc::FeatureId block_sketch = part.features[0].id, path_sketch = part.features[2].id;
  const auto& rectangle = std::get<doc::feature_kind::Sketch>(part.features[0].kind).value.sketch;
  // The corner is found by its position, so the test does not depend on the order of the
  // rectangle's points.
  const auto corner = std::find_if(rectangle.points.begin(), rectangle.points.end(),
                                   [](const auto& p) { return p.pos.x == 40 && p.pos.y == 30; });
  ASSERT_NE(corner, rectangle.points.end());

  doc::PipeFeature pipe;
  pipe.path = path_sketch;
  pipe.size = 4;
  pipe.op = doc::BooleanOp::NewBody;
  ASSERT_TRUE(insert_feature(app, doc::Feature{doc::FeatureId{0}, "Tuyau1", false, doc::feature_kind::Pipe{pipe}, {}}));
  doc::MoveBodyFeature move;
  move.mode = doc::MoveMode::PointToPoint;
  move.from = doc::point_ref::SketchPoint{block_sketch, static_cast<doc::Index>(corner - rectangle.points.begin())};
  move.to = doc::point_ref::Origin{};
  ASSERT_TRUE(insert_feature(app, doc::Feature{doc::FeatureId{0}, "Deplacer1", false, doc::feature_kind::Move{move}, {}}));

  const fs::path macro = dir.path() / "p.swb";
  // A warning is accepted here; the contents of the macro are checked below.
  ASSERT_NE(export_history_script(app, true, macro).kind, io::ExportStatusKind::Critical);
  for (const std::string& note : lines_starting(macro, "Note \"Deplacer1"))
    EXPECT_EQ(note.find("introuvable"), std::string::npos) << note;
  for (const std::string& note : lines_starting(macro, "Note \"Tuyau1"))
    EXPECT_EQ(note.find("introuvable"), std::string::npos) << note;
  const auto sweeps = lines_starting(macro, "MakeSweep ");
  ASSERT_EQ(sweeps.size(), 1u) << vx::testing::read_all(macro);
  EXPECT_NE(sweeps[0].find("\"Tuyau1\""), std::string::npos) << sweeps[0];
  const auto moves = lines_starting(macro, "MakeMove ");
  ASSERT_EQ(moves.size(), 1u);
  // The move goes from the corner (40, 30, 0) to the origin, so its vector is 0 - 40, 0 - 30, 0 =
  // (-40, -30, 0).
  const std::string expected = "MakeMove \"Deplacer1\", " + io::vba_point_text({-40, -30, 0});
  EXPECT_TRUE(moves[0].starts_with(expected)) << moves[0] << " / " << expected;
}

TEST(HistoryExport, NeverEvaluatedOrUnwritableReportsAndWritesNothing) {
  TempFolder dir;
  AppState app = tools::fresh_state();
  app.evaluation.reset();
  const fs::path macro = dir.path() / "p.swb";
  {
    i18n::LanguageScope french(false);
    EXPECT_EQ(export_history_script(app, true, macro).kind, io::ExportStatusKind::Warn);
  }
  EXPECT_EQ(status_text(app), "Aucune piece evaluee");
  EXPECT_EQ(app.status.current->kind, StatusKind::Warn);
  EXPECT_FALSE(fs::exists(macro));

  AppState block = tools::extruded_block_state();
  i18n::LanguageScope english(true);
  // The folder "missing" is not created by the test, and the export must report that rather than
  // create it.
  const fs::path nowhere = dir.path() / "missing" / "x.swb";
  EXPECT_EQ(export_history_script(block, true, nowhere).kind, io::ExportStatusKind::Critical);
  EXPECT_EQ(status_text(block), "Cannot write : folder not found");
  EXPECT_FALSE(fs::exists(nowhere));
}

}  // namespace
}  // namespace vx::app
