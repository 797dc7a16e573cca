/*
 * Checks the File menu at two levels. The functions that give its rows, their geometry and the
 * export choice are called with plain values, while the last test drives an AppState through
 * apply_file_menu_entry. That test keeps one app from start to end, so a step begins from the
 * dialog, edit mode and open documents left by the step before. It therefore clears what an
 * earlier step opened before checking the next one, and waits for rebuilds and jobs before reading
 * their results.
 */
#include "app/commands/file_menu.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "app/assembly/export_window.hpp"
#include "app/documents/file_actions.hpp"
#include "app/documents/open_documents.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/edit/undo_steps.hpp"
#include "app/start/app_start.hpp"
#include "app/tests/document_files.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/edits/model_helpers.hpp"
#include "features/evaluate.hpp"
#include "jobs/thread.hpp"
#include "pennox/i18n/text.hpp"
#include "testing/temp_folder.hpp"

namespace vx::app {
namespace {

TEST(FileMenu, RowsInOrderWithRecentFilesLast) {
  const std::vector<std::string> recents{"/home/u/bracket.vxtl"};
  const auto rows = file_menu_rows(recents);
  ASSERT_EQ(rows.size(), 11u);
  EXPECT_EQ(rows[0].title, (i18n::TextPair{"Nouveau", "New"}));
  EXPECT_EQ(rows[0].shortcut, "Ctrl N");
  // The shortcut is text in the language active when the rows are built, so the expected value is
  // looked up the same way. The scopes below fix the language and build the rows again.
  EXPECT_EQ(rows[3].shortcut, i18n::ui("Ctrl Maj S", "Ctrl Shift S"));
  {
    i18n::LanguageScope english(true);
    EXPECT_EQ(file_menu_rows(recents)[3].shortcut, "Ctrl Shift S") << "Shift is Maj on French keyboards only";
  }
  {
    i18n::LanguageScope french(false);
    EXPECT_EQ(file_menu_rows(recents)[3].shortcut, "Ctrl Maj S");
  }
  EXPECT_EQ(rows[5].hint.en, "STEP \xC2\xB7 IGES \xC2\xB7 STL");
  EXPECT_EQ(rows[9].title.fr, "Rechercher une mise a jour...");
  // Ten fixed rows come first, so the single recent file lands at index 10. Its row carries the
  // full path for opening and shows only the file name.
  EXPECT_EQ(rows[10].entry, FileMenuEntry::Recent);
  EXPECT_EQ(rows[10].icon, "file-text");
  EXPECT_EQ(rows[10].recent, "/home/u/bracket.vxtl");
  EXPECT_EQ(rows[10].title.fr, "bracket.vxtl");
}

TEST(FileMenu, ExportOpensWhatTheModeAllows) {
  using A = ExportMenuAction;
  using F = ExportFormat;
  EXPECT_EQ(export_menu_choice(true, false, false, F::Stl).action, A::DrawingExport);
  // With only the second flag set, Stl gives way to StepAp214 while Gltf is kept; with only the
  // third set, Stl stays.
  EXPECT_EQ(export_menu_choice(false, true, false, F::Stl), (ExportMenuChoice{A::ExportPanel, F::StepAp214}));
  EXPECT_EQ(export_menu_choice(false, true, false, F::Gltf), (ExportMenuChoice{A::ExportPanel, F::Gltf}));
  EXPECT_EQ(export_menu_choice(false, false, true, F::Stl), (ExportMenuChoice{A::ExportPanel, F::Stl}));
  EXPECT_EQ(export_menu_choice(false, false, false, F::Stl).action, A::NoSolid);
  EXPECT_EQ(no_solid_to_export_text().en, "No solid to export");
}

TEST(FileMenu, RowGeometry) {
  const auto with = file_menu_row_layout(10, 100, 300, true);
  EXPECT_EQ(with.row, (MenuRect{10, 100, 300, 52}));
  // The icon of 22 is centred in the row of 52: (52 - 22) / 2 = 15 from the left and top, so 25
  // and 115. The title starts 15 after the icon, 25 + 22 + 15 = 62, and the hint ends 12 before
  // the right edge, 310 - 12 = 298.
  EXPECT_EQ(with.icon, (MenuRect{25, 115, 22, 22}));
  EXPECT_EQ(with.title_x, 62);
  EXPECT_EQ(with.center_y, 126);
  EXPECT_EQ(with.hint_right, 298);
  EXPECT_EQ(file_menu_row_layout(0, 0, 200, false).hint_right, std::nullopt);
}

// The entry must be among the rows, since the result of the search is dereferenced directly. The
// reference points into the vector passed in, which has to outlive it.
const FileMenuRow& row_of(const std::vector<FileMenuRow>& rows, FileMenuEntry entry) {
  return *std::find_if(rows.begin(), rows.end(), [&](const FileMenuRow& r) { return r.entry == entry; });
}

TEST(FileMenu, EachRowHandsOverToItsAction) {
  i18n::LanguageScope english(true);
  using E = FileMenuEntry;
  // This path is not opened: the Recent row applied further down comes from a second list whose
  // file exists.
  const std::vector<std::string> recents{"/nowhere/bracket.vxtl"};
  const auto rows = file_menu_rows(recents);
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  wait_for_rebuild(app);

  ASSERT_TRUE(apply_file_menu_entry(app, row_of(rows, E::Export)));  // an empty part: nothing to export
  ASSERT_TRUE(app.status.current);
  EXPECT_EQ(app.status.current->text, "No solid to export");
  EXPECT_EQ(app.status.current->kind, StatusKind::Warn);

  struct Case {
    FileMenuEntry entry;
    DialogPurpose purpose;
    std::uint64_t argument;
    bool save;
  };
  // The two script exports share a purpose and differ only in the argument, 0 or 1.
  const Case dialogs[] = {{E::Open, DialogPurpose::OpenDocument, 0, false},
                          {E::Import, DialogPurpose::Import, 0, false},
                          {E::ExportFusion, DialogPurpose::ScriptExport, 0, true},
                          {E::ExportSolidWorks, DialogPurpose::ScriptExport, 1, true},
                          {E::Save, DialogPurpose::SaveAs, 0, true},  // untitled: asks for a path
                          {E::SaveAs, DialogPurpose::SaveAs, 0, true}};
  for (const Case& c : dialogs) {
    // A dialog left by the previous case would otherwise pass for the one this case must open.
    app.files->dialog.reset();
    ASSERT_TRUE(apply_file_menu_entry(app, row_of(rows, c.entry))) << static_cast<int>(c.entry);
    ASSERT_TRUE(app.files->dialog) << static_cast<int>(c.entry);
    EXPECT_EQ(app.files->dialog->purpose, c.purpose) << static_cast<int>(c.entry);
    EXPECT_EQ(app.files->dialog->argument, c.argument) << static_cast<int>(c.entry);
    EXPECT_EQ(app.files->dialog->save, c.save) << static_cast<int>(c.entry);
  }

  // A modified document and a recent file: no unsaved-changes prompt, as nothing is lost; the file opens
  // in a tab of its own and the modified document keeps its tab and its changes.
  testing::TempFolder folder;
  const std::filesystem::path bracket = folder.path() / "bracket.vxtl";
  write_document(bracket, new_named_document("bracket"));
  const std::vector<std::string> recent_here{bracket.string()};
  const auto recent_rows = file_menu_rows(recent_here);
  // The change goes through the journal as a user's edit would. It also gives the document a
  // second part, by which it is recognised among the background documents below.
  doc::Document copy = *app.document;
  copy.parts.push_back(doc::new_part("Part2"));
  ASSERT_TRUE(record_replace_document(*app.journal, *app.document, std::move(copy), "touch"));
  ASSERT_TRUE(apply_file_menu_entry(app, row_of(recent_rows, E::Recent)));
  EXPECT_FALSE(app.files->pending_action);
  // The opening is completed by the job, so the path and the tabs are read only after it.
  run_job(app);
  EXPECT_EQ(app.document_path, bracket);
  ASSERT_EQ(app.background_documents->size(), 1u);
  EXPECT_EQ((*app.background_documents)[0].document.parts.size(), 2u) << "the modified document, kept";

  // The demo part has a solid: Export opens the Export window.
  ASSERT_TRUE(apply_file_menu_entry(app, row_of(rows, E::DemoPart)));
  // The solid comes from the evaluated model, so Export is applied only once the rebuild is in.
  wait_for_rebuild(app);
  ASSERT_TRUE(app.evaluation && app.evaluation->model);
  ASSERT_TRUE(apply_file_menu_entry(app, row_of(rows, E::Export)));
  EXPECT_TRUE(app.files->export_window->open);
  // Closed here so that the check in drawing mode shows that Export did not open the window again.
  app.files->export_window->open.reset();
  // In the drawing mode Export asks where to write the drawing, in its first format.
  app.files->dialog.reset();
  app.edit_mode = EditMode::Drawing;
  ASSERT_TRUE(apply_file_menu_entry(app, row_of(rows, E::Export)));
  ASSERT_TRUE(app.files->dialog);
  EXPECT_EQ(app.files->dialog->purpose, DialogPurpose::DrawingExport);
  EXPECT_EQ(app.files->dialog->argument, 0u);
  EXPECT_FALSE(app.files->export_window->open);
  app.edit_mode = EditMode::Part;
  // Background threads should have ended before the app and the temporary folder are destroyed.
  EXPECT_TRUE(jobs::wait_for_threads(std::chrono::seconds(30)));
}

}  // namespace
}  // namespace vx::app
