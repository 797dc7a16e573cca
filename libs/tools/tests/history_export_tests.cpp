#include "app/documents/history_export.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/documents/file_actions.hpp"
#include "app/edit/edits.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "pennox/i18n/text.hpp"
#include "testing/temp_folder.hpp"
#include "tool_test_support.hpp"

namespace vx::app {
namespace {

namespace fs = std::filesystem;
using vx::testing::TempFolder;

std::string status_text(const AppState& app) { return app.status.current ? app.status.current->text : ""; }

// The line of the macro that makes the extrusion.
std::string extrude_line(const fs::path& macro) {
  const std::string text = vx::testing::read_all(macro);
  const auto at = text.find("MakeExtrude ");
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
  EXPECT_EQ(status_text(app), macro.string() + " \u2014 SolidWorks : Outils > Macro > Executer");
  EXPECT_NE(extrude_line(macro).find(", 10.0, "), std::string::npos) << extrude_line(macro);

  // Kind 0 is the Fusion 360 script, written as a folder.
  script_export_dialog(app, 0);
  i18n::LanguageScope english(true);
  confirm_file_dialog(app, dir.path() / "bloc.py");
  EXPECT_EQ(app.status.current->kind, StatusKind::Ok);
  const std::string shown = status_text(app);
  ASSERT_NE(shown.find(" \u2014 Fusion 360: Utilities > Scripts and Add-Ins > + > this folder"), std::string::npos)
      << shown;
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
  EXPECT_NE(extrude_line(macro).find(", 25.0, "), std::string::npos) << extrude_line(macro);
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
  const fs::path nowhere = dir.path() / "missing" / "x.swb";
  EXPECT_EQ(export_history_script(block, true, nowhere).kind, io::ExportStatusKind::Critical);
  EXPECT_EQ(status_text(block), "cannot write " + nowhere.string() + ": folder not found");
  EXPECT_FALSE(fs::exists(nowhere));
}

}  // namespace
}  // namespace vx::app
