/*
 * Runs document jobs (imports, opening a file, breaking import links) against an AppState and
 * checks their card, the status line and the moment their slot is freed. A job works on its own
 * thread and sends messages through a channel; they take effect when poll_document_job collects
 * them on the test's thread. A job that has delivered its document can stay in the slot for a
 * final step, until the rebuild and the assembly job that follow from it are over. The tests
 * therefore poll and wait in a set order, and those with a probe import cancel it and wait for its
 * thread.
 */
#include "app/jobs/document_job_slot.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/assembly_scene/assembly_job.hpp"
#include "app/assembly_scene/assembly_state.hpp"
#include "app/documents/document_job.hpp"
#include "app/documents/file_actions.hpp"
#include "app/edit/edits.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/edit/undo_steps.hpp"
#include "app/rebuild/rebuild.hpp"
#include "app/settings/settings.hpp"
#include "app/start/app_start.hpp"
#include "app/tests/document_files.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/evaluate.hpp"
#include "features/tests/fixtures.hpp"
#include "jobs/thread.hpp"
#include "pennox/i18n/text.hpp"
#include "persist/config.hpp"
#include "testing/temp_folder.hpp"

namespace vx::app {
namespace {

using namespace features::testing;
using namespace std::chrono_literals;

// The tests rely on feature 2 of the plate being an extrusion, whose depth they edit.
AppState plate_state() {
  doc::Document d = doc::new_document();
  d.parts[0] = plate();
  return init_app_state(doc::Settings{}, std::move(d));
}

// With no status shown this gives an empty string, so a comparison fails cleanly instead of
// reading an empty optional.
std::string status_text(const AppState& app) { return app.status.current ? app.status.current->text : std::string(); }

// An import that reports one phase, then works until it is told to stop; `sent` says whether what it
// sends after that still reached anybody.
struct ImportProbe {
  // Held by shared_ptr because the job's lambda copies the probe: both copies must reach the same
  // value, which also has to live as long as the job's thread.
  std::shared_ptr<std::atomic<bool>> reported = std::make_shared<std::atomic<bool>>(false);
  // -1 until the job has tried to send, then 1 if the message was taken and 0 if nobody could
  // receive it.
  std::shared_ptr<std::atomic<int>> sent = std::make_shared<std::atomic<int>>(-1);
};

// Returns once the job has set `reported`, so a card read afterwards finds the phase already
// written. The job then idles until it is cancelled, and each caller has to cancel it.
void start_import(AppState& app, const ImportProbe& probe, bool report = true) {
  ASSERT_TRUE(start_document_job(app, "Importing bracket.step", [probe, report](DocumentJobLink link) {
    if (report) jobs::report_job_progress(*link.progress, "Parsing the file", 0.4f);
    // Set after the progress is written; the other way round the test could read the card before
    // its phase is there.
    probe.reported->store(true);
    while (!jobs::cancelled(link.cancel)) std::this_thread::sleep_for(1ms);
    // The slot in the app holds the receiving end, so once cancelling has emptied the slot the
    // send reports failure.
    probe.sent->store(link.sender.send(document_job::Failed{"late"}) ? 1 : 0);
  }));
  while (!probe.reported->load()) std::this_thread::sleep_for(1ms);
}

TEST(DocumentJobSlot, TheCardStartsItsClockWhenFirstSeenAndCancelForgetsTheJob) {
  i18n::LanguageScope english(true);
  AppState app = plate_state();
  EXPECT_FALSE(document_job_card(app, 1.0));
  const ImportProbe probe;
  start_import(app, probe);
  EXPECT_TRUE(document_job_running(app));
  // The first call supplies the zero of the clock: seen at 10.0 the card shows 0 elapsed, and at
  // 12.5 it shows 2.5, however long the job had been at work.
  auto card = document_job_card(app, 10.0);
  ASSERT_TRUE(card);
  EXPECT_EQ(card->name, "Importing bracket.step");
  EXPECT_TRUE(card->detail_absent);
  EXPECT_EQ(card->phase, "Parsing the file");
  EXPECT_FLOAT_EQ(card->fraction, 0.4f);
  EXPECT_EQ(card->elapsed, 0.0);
  EXPECT_EQ(document_job_card(app, 12.5)->elapsed, 2.5);

  // Copied first, because cancelling empties the slot and the flag could no longer be reached
  // through it.
  const jobs::CancelFlag cancel = (*app.file_task)->cancel;
  cancel_document_job(app);
  EXPECT_TRUE(jobs::cancelled(cancel));
  EXPECT_FALSE(document_job_running(app));
  EXPECT_EQ(status_text(app), "Operation cancelled");
  EXPECT_FALSE(document_job_card(app, 13.0));
  // The job makes its last send on its own thread; before that thread has ended, `sent` may still
  // be -1.
  ASSERT_TRUE(jobs::wait_for_threads(30s));
  EXPECT_EQ(probe.sent->load(), 0);  // what the job still sends goes nowhere
}

TEST(DocumentJobSlot, ABrokenProgressSlotShowsNoPhase) {
  AppState app = plate_state();
  const ImportProbe probe;
  // The job reports nothing, so it leaves the progress alone while the test clears the slot's
  // handle. The card must then fall back to an empty phase and a fraction of 0.
  start_import(app, probe, false);
  (*app.file_task)->progress = nullptr;
  auto card = document_job_card(app, 0.0);
  ASSERT_TRUE(card);
  EXPECT_EQ(card->phase, "");
  EXPECT_EQ(card->fraction, 0.0f);
  // The import loops until its flag is set; without this the wait below would run into its 30
  // seconds.
  cancel_document_job(app);
  ASSERT_TRUE(jobs::wait_for_threads(30s));
}

TEST(DocumentJobSlot, WhileOneRunsTheRebuildSaysNothingRoutineAndALanguageSwitchWaits) {
  i18n::LanguageScope english(true);
  AppState app = plate_state();
  const ImportProbe probe;
  start_import(app, probe);
  // Serves as a sentinel: a routine line from the rebuild would replace this text.
  set_status(app.status, "Importing", StatusKind::Info);
  doc::Feature f = *doc::find_feature(app.document->parts[0], doc::FeatureId{2});
  std::get<doc::feature_kind::Extrude>(f.kind).value.depth = 20;
  // The edit is made on a copy of the feature and enters the document here, which also asks for
  // the rebuild waited for next. That one must be over before the language switch, or running()
  // would say nothing about the switch.
  commit_feature_edit(app, f, false);
  wait_for_rebuild(app);
  EXPECT_EQ(status_text(app), "Importing");

  set_language(app, false);
  EXPECT_FALSE(app.part_state->running());  // no rebuild while the job runs
  cancel_document_job(app);
  // With no job running a switch still rebuilds nothing: the plate holds no text of the model.
  set_language(app, true);
  EXPECT_FALSE(app.part_state->running());
  ASSERT_TRUE(jobs::wait_for_threads(30s));
}

// Opens a saved plate as "bracket.vxtl" and polls until the job has read it and waits in its final step.
void open_plate_until_final_step(AppState& app, const std::filesystem::path& file) {
  doc::Document d = doc::new_document();
  d.parts[0] = plate();
  write_document(file, d);
  open_document_path(app, file);
  // The deadline keeps a stuck job from hanging the test; callers assert afterwards that the slot
  // is still filled.
  const auto until = std::chrono::steady_clock::now() + 60s;
  // While the job reads, its state holds the message receiver; any other alternative means it has
  // reached its final step.
  while (app.file_task->has_value() &&
         std::holds_alternative<jobs::Receiver<DocumentJobMessage>>((*app.file_task)->state) &&
         std::chrono::steady_clock::now() < until) {
    // Polls without waiting for the rebuild. run_job waits for it too and would carry the job past
    // the final step these tests want to look at.
    poll_document_job(app);
    std::this_thread::sleep_for(1ms);
  }
}

TEST(DocumentJobSlot, AnOpenKeepsItsCardWhileItsRebuildRunsAndEndsOnItsOwnMessage) {
  i18n::LanguageScope english(true);
  vx::testing::TempFolder files;
  AppState app = plate_state();
  open_plate_until_final_step(app, files.path() / "bracket.vxtl");
  // The document is in; its final step waits for the rebuild it asked for.
  ASSERT_TRUE(app.file_task->has_value());
  ASSERT_TRUE(app.part_state->running());
  EXPECT_TRUE(document_job_running(app));
  auto card = document_job_card(app, 1.0);
  ASSERT_TRUE(card);
  EXPECT_EQ(card->name, "Opening bracket.vxtl");
  set_status(app.status, "Opening", StatusKind::Info);
  // The end of the rebuild does not free the slot by itself. The next poll finds nothing left to
  // wait for, ends the job and writes its closing status.
  wait_for_rebuild(app);
  EXPECT_EQ(status_text(app), "Opening");  // no routine rebuild line before the job's own
  EXPECT_TRUE(document_job_running(app));
  poll_document_job(app);
  EXPECT_FALSE(document_job_running(app));
  EXPECT_FALSE(document_job_card(app, 2.0));
  EXPECT_EQ(status_text(app), "Opened : bracket.vxtl");
}

// The rebuild that breaking the import links asks for reports into the job's own progress slot, whose
// card stays shown meanwhile; an edit's rebuild has a slot of its own.
TEST(DocumentJobSlot, TheRebuildAJobAsksForReportsIntoTheJobsProgressSlot) {
  i18n::LanguageScope english(true);
  vx::testing::TempFolder files;
  const std::filesystem::path tetra = files.path() / "tetra.stl";
  write_tetrahedron(tetra);
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  import_model_into_part(app, tetra);
  run_job(app);
  wait_for_rebuild(app);
  ASSERT_EQ(app.document->parts[0].features.size(), 1u);

  break_import_links(app, ImportLinkMode::All, {});
  ASSERT_TRUE(app.file_task->has_value());
  // The handle is kept because run_job empties the slot, and the last progress is read after that.
  const jobs::JobProgressHandle shown = (*app.file_task)->progress;
  ASSERT_TRUE(shown);
  run_job(app);
  ASSERT_TRUE(std::holds_alternative<doc::feature_kind::Solid>(app.document->parts[0].features[0].kind));
  const auto last = shown->read();
  ASSERT_TRUE(last) << "the rebuild wrote where the job's card reads";
  // Either stage of the rebuild may have been the last to write, so both texts are accepted.
  EXPECT_TRUE(last->text == "Meshing for display" || last->text.starts_with("Rebuilding")) << last->text;

  // The slot is empty now, so this rebuild has no job to report to and must bring its own
  // progress.
  request_rebuild(app);
  ASSERT_TRUE(app.part_state->running());
  EXPECT_TRUE(app.part_state->rebuild_progress);
  wait_for_rebuild(app);
}

TEST(DocumentJobSlot, TheFinalStepAlsoWaitsForTheAssemblyJob) {
  i18n::LanguageScope english(true);
  vx::testing::TempFolder files;
  AppState app = plate_state();
  open_plate_until_final_step(app, files.path() / "bracket.vxtl");
  ASSERT_TRUE(app.file_task->has_value());
  // Takes the rebuild out of the way, leaving the assembly job below as the one thing the final
  // step waits for.
  wait_for_rebuild(app);
  // An assembly job still at work, as the rebuild of an assembly starts one: the job stays, and the
  // busy check says so.
  auto channel = jobs::make_channel<AssemblyJobMessage>();
  // The app gets only the receiver. The test keeps the sender, and for as long as it does the
  // assembly job counts as running.
  app.assembly->assembly_job.emplace(std::move(channel.receiver));
  poll_document_job(app);
  EXPECT_TRUE(document_job_running(app));
  EXPECT_TRUE(document_busy(app));
  { auto ended = std::move(channel.sender); }  // the assembly job ends
  // Dropping the sender closed the channel. This single poll notices that, clears the assembly job
  // and then ends the document job as well.
  poll_document_job(app);
  EXPECT_FALSE(app.assembly->assembly_job);
  EXPECT_FALSE(document_job_running(app));
  EXPECT_FALSE(document_busy(app));
  EXPECT_EQ(status_text(app), "Opened : bracket.vxtl");
}

TEST(DocumentJobSlot, AnImportedAssemblyShowsAtOnceWithNothingOfTheOldOneSelected) {
  i18n::LanguageScope english(true);
  AppState app = plate_state();
  // A selection left from before the import; component 5 must not stay selected in the imported
  // assembly.
  app.assembly->selected_component = doc::ComponentId{5};
  app.assembly->selected_path = {doc::ComponentId{5}};
  doc::Document imported = *app.document;
  imported.assemblies.push_back(doc::Assembly{});
  imported.assemblies[0].name = "Robot";
  add_part_component(imported.assemblies[0], "Plate", 0, doc::Transform{{}, {0, 0, 0, 1}});
  // `imported` is captured by copy, since the lambda runs on the job's thread.
  ASSERT_TRUE(start_document_job(app, "Importing robot.step", [imported](DocumentJobLink link) {
    link.sender.send(document_job::Imported{"/d/robot.step", imported, doc::Index{0}, {}});
  }));
  // Stops at the first poll that switches to the assembly, while the job still waits in its slot.
  // An emptied slot ends the loop too, so a failed import shows up in the checks below instead of
  // looping on.
  while (app.file_task->has_value() && app.edit_mode != EditMode::Assembly) {
    poll_document_job(app);
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(app.edit_mode, EditMode::Assembly);
  EXPECT_EQ(app.active_assembly, 0u);
  EXPECT_FALSE(app.assembly->selected_component);
  EXPECT_TRUE(app.assembly->selected_path.empty());
  EXPECT_TRUE(app.assembly->assembly_job.has_value());
  EXPECT_EQ(doc::history_step_label(app.journal->done.back()), "Import robot.step");
  // The order follows the final step: first the rebuild, then the assembly jobs, and only then the
  // poll that can end the document job.
  wait_for_rebuild(app);
  wait_assembly_jobs(app);
  poll_document_job(app);
  EXPECT_FALSE(document_job_running(app));
  EXPECT_EQ(status_text(app), "Import robot.step");
}

}  // namespace
}  // namespace vx::app
