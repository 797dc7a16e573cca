/*
 * Drives the export window from its option tables to the files it writes. The options live in two
 * places: the last used settings, which outlast the window, and a working copy that exists while
 * the window is open. Choosing a file stores the copy as last used and opens a save dialog;
 * confirming that dialog starts a file task, which the tests poll until it is empty before they
 * read the result. The written files are then checked by importing the STEP back or by comparing
 * the STL with one written directly.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/assembly/export_window.hpp"
#include "app/assembly_scene/scene_update.hpp"
#include "app/documents/document_job.hpp"
#include "app/documents/file_actions.hpp"
#include "app/documents/model_import.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "app/tests/assembly_fixtures.hpp"
#include "features/evaluate.hpp"
#include "io/model_export/model_writers.hpp"
#include "persist/atomic_write.hpp"
#include "jobs/thread.hpp"
#include "pennox/i18n/text.hpp"
#include "testing/temp_folder.hpp"

namespace vx::app {
namespace {

using namespace testing;
using F = ExportFormat;

TEST(ExportWindow, RowsOfEachFormat) {
  // The flag is true for an assembly, which loses only the STL row; the order of the rest is
  // unchanged.
  EXPECT_EQ(export_format_choices(false), (std::vector{F::StepAp214, F::StepAp242, F::Iges, F::Stl, F::Gltf}));
  EXPECT_EQ(export_format_choices(true), (std::vector{F::StepAp214, F::StepAp242, F::Iges, F::Gltf}));
  struct Case {
    // Which option rows the format has: IGES takes a unit but no tolerance, while STL and glTF
    // take neither.
    F format;
    bool unit, tolerance;
    std::string_view name, extension, filter;
  };
  const Case cases[] = {
      {F::StepAp214, true, true, "STEP AP214", "step", "*.step *.stp"},
      {F::StepAp242, true, true, "STEP AP242", "step", "*.step *.stp"},
      {F::Iges, true, false, "IGES", "iges", "*.iges *.igs"},
      {F::Stl, false, false, "STL", "stl", "*.stl"},
      {F::Gltf, false, false, "glTF (.glb)", "glb", "*.glb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(export_has_unit(c.format), c.unit);
    EXPECT_EQ(export_has_tolerance(c.format), c.tolerance);
    EXPECT_EQ(export_format_name(c.format), c.name);
    EXPECT_EQ(export_format_extension(c.format), c.extension);
    const FileFilter filter = export_format_filter(c.format);
    std::string patterns;
    // Joined with single spaces, so the number, order and text of the patterns are all checked by
    // one string.
    for (const std::string& p : filter.patterns) patterns += (patterns.empty() ? "" : " ") + p;
    EXPECT_EQ(patterns, c.filter);
  }
  for (const bool english : {false, true}) {
    i18n::LanguageScope language(english);
    EXPECT_EQ(export_unit_name(ExportUnit::Inch), english ? "inch" : "pouce");
  }
  // The tolerance is held between 1e-9 and 1: zero rises to the lower bound, 5 falls to the upper,
  // and 1e-4 passes unchanged.
  EXPECT_EQ(clamp_export_tolerance(0.0), 1e-9);
  EXPECT_EQ(clamp_export_tolerance(5.0), 1.0);
  EXPECT_EQ(clamp_export_tolerance(1e-4), 1e-4);
}

// The window opens from the last used options, its close keeps them, "Choose file..." stores the working
// copy and asks for the file; the confirmed file is the assembly in STEP, read back with both plates.
TEST(ExportWindow, AssemblyExportedThroughTheWindowReadsBack) {
  i18n::LanguageScope english(true);
  AppState app = assembly_state(two_copies(plate(), {0, 0, 35}));
  update_assembly_scene(app, false);
  // A format an assembly cannot use, so that opening has to fall back to STEP AP214 in the working
  // copy.
  app.files->export_window->last_used.format = F::Stl;
  open_export_window(app);
  ASSERT_TRUE(app.files->export_window->open);
  EXPECT_EQ(app.files->export_window->open->format, F::StepAp214) << "no STL for an assembly";
  app.files->export_window->open->unit = ExportUnit::Metre;
  // Closing drops the working copy: neither the metre unit nor the fallback to STEP reaches the
  // last used options.
  close_export_window(app);
  EXPECT_FALSE(app.files->export_window->open);
  EXPECT_EQ(app.files->export_window->last_used.format, F::Stl);
  EXPECT_EQ(app.files->export_window->last_used.unit, ExportUnit::Millimetre);

  open_export_window(app);
  app.files->export_window->open->tolerance = 1e-5;
  choose_export_file(app);
  EXPECT_FALSE(app.files->export_window->open);
  // Only the tolerance was edited since reopening, so the unit is still millimetres; STEP AP214
  // now replaces STL because choosing a file stores the whole copy.
  EXPECT_EQ(app.files->export_window->last_used, (ExportSettings{1e-5, F::StepAp214, ExportUnit::Millimetre}));
  ASSERT_TRUE(app.files->dialog);
  EXPECT_TRUE(app.files->dialog->save);
  EXPECT_EQ(app.files->dialog->id, "vextrel-export");
  EXPECT_EQ(app.files->dialog->title, "Export");
  EXPECT_EQ(app.files->dialog->proposed_name, app.document->assemblies[0].name + ".step");
  ASSERT_EQ(app.files->dialog->filters.size(), 1u);
  EXPECT_EQ(app.files->dialog->filters[0].name, "STEP");

  vx::testing::TempFolder dir;
  const auto path = dir.path() / "plates.step";  // typed as "plates"
  EXPECT_EQ(app.files->dialog->purpose, DialogPurpose::ModelExport);
  // The purpose is changed for one call only. The refusal has to leave the dialog in place, since
  // the real confirmation below still uses it.
  app.files->dialog->purpose = DialogPurpose::SaveAs;
  EXPECT_FALSE(confirm_export_dialog(app, dir.path() / "other")) << "another dialog's answer is not the export's";
  app.files->dialog->purpose = DialogPurpose::ModelExport;
  ASSERT_TRUE(confirm_export_dialog(app, dir.path() / "plates"));
  EXPECT_FALSE(app.files->dialog);
  // The task is emptied by polling on this thread, so sleeping alone would not finish it. The
  // sleeps add up to 600 × 20 ms = 12 s at most, and the assertion after the loop tells a timeout
  // from a finished export.
  for (int i = 0; i < 600 && app.file_task->has_value(); ++i) {
    poll_document_job(app);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_FALSE(app.file_task->has_value());
  ASSERT_TRUE(std::filesystem::exists(path));
  auto back = import_cad_file(doc::new_document(), path, doc::ImportOptions{});
  ASSERT_TRUE(back) << back.error();
  ASSERT_TRUE(back->assembly);
  const std::vector<SceneInstance> leaves = assembly_instances(back->document, *back->assembly);
  ASSERT_EQ(leaves.size(), 2u);
  // The gap between the two plates is compared, not their absolute heights, so a common shift of
  // both would not matter.
  EXPECT_NEAR(leaves[1].translation[2] - leaves[0].translation[2], 35.0, 1e-6);
  EXPECT_TRUE(jobs::wait_for_threads(std::chrono::seconds(30)));
}

// The unit row is hidden for STL: after a STEP export in inches, an STL from the window holds the same
// numbers as one written in millimetres.
TEST(ExportWindow, AnStlIsWrittenInMillimetresWhateverUnitTheLastStepHad) {
  i18n::LanguageScope english(true);
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  run_file_action(app, file_action::DemoPart{});
  // The export needs the evaluated solid, which the rebuild has to deliver first.
  wait_for_rebuild(app);
  ASSERT_TRUE(app.evaluation && app.evaluation->model);
  app.files->export_window->last_used = {1e-6, F::StepAp214, ExportUnit::Inch};
  open_export_window(app);
  ASSERT_TRUE(app.files->export_window->open);
  // Only the format changes; the working copy still carries inches when the file is chosen.
  app.files->export_window->open->format = F::Stl;
  choose_export_file(app);
  EXPECT_EQ(app.files->export_window->last_used.unit, ExportUnit::Inch) << "kept for the next STEP";

  vx::testing::TempFolder dir;
  ASSERT_TRUE(confirm_export_dialog(app, dir.path() / "demo"));
  for (int i = 0; i < 600 && app.file_task->has_value(); ++i) {
    poll_document_job(app);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_FALSE(app.file_task->has_value());
  const auto millimetres = dir.path() / "mm.stl";
  // The reference comes from the same shape with the unit given explicitly. Had inches leaked into
  // the export, a 25.4 mm length would be written as 1 and the bytes would differ.
  ASSERT_TRUE(io::write_stl_file(app.evaluation->model->shape, millimetres, io::ExportUnit::Millimetre));
  const auto written = persist::read_file(dir.path() / "demo.stl");
  ASSERT_TRUE(written);
  EXPECT_EQ(*written, *persist::read_file(millimetres));
  EXPECT_TRUE(jobs::wait_for_threads(std::chrono::seconds(30)));
}

// A part without a solid opens no window.
TEST(ExportWindow, NothingToExportWarns) {
  i18n::LanguageScope english(true);
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  // The new document has no solid, so the window's working copy stays empty and the reason goes to
  // the status line.
  open_export_window(app);
  EXPECT_FALSE(app.files->export_window->open);
  ASSERT_TRUE(app.status.current);
  EXPECT_EQ(app.status.current->text, "No solid to export");
}

}  // namespace
}  // namespace vx::app
