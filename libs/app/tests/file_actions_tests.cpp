#include "app/documents/file_actions.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "app/commands/run_command.hpp"
#include "app/documents/document_job.hpp"
#include "app/documents/open_documents.hpp"
#include "app/documents/saving.hpp"
#include "app/documents/session_restore.hpp"
#include "app/documents/session_state.hpp"
#include "app/edit/open_edit.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/edit/undo_steps.hpp"
#include "app/frame/window_rules.hpp"
#include "app/sketch/drawing_insert.hpp"
#include "app/start/app_start.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/edits/model_helpers.hpp"
#include "document_files.hpp"
#include "features/evaluate.hpp"
#include "jobs/thread.hpp"
#include "kernel/adapter/measurement.hpp"
#include "pennox/i18n/text.hpp"
#include "persist/config.hpp"
#include "persist/document_io.hpp"
#include "persist/embedded_files.hpp"
#include "testing/temp_folder.hpp"

namespace vx::app {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

AppState fresh() { return init_app_state(doc::Settings{}, doc::new_document()); }

std::string status_text(const AppState& app) { return app.status.current ? app.status.current->text : ""; }
StatusKind status_kind(const AppState& app) {
  return app.status.current ? app.status.current->kind : StatusKind::Neutral;
}

// A change that makes the current document modified.
void touch(AppState& app) {
  doc::Document copy = *app.document;
  copy.parts.push_back(doc::new_part("Part2"));
  ASSERT_TRUE(record_replace_document(*app.journal, *app.document, std::move(copy), "touch"));
}

TEST(FileActions, OnlyActionsThatWouldLoseWorkWaitForThePrompt) {
  struct Case {
    FileAction action;
    bool modified;
    bool waits;
  };
  const Case cases[] = {
      {file_action::New{}, true, false},  {file_action::Open{}, true, false},
      {file_action::Close{}, true, true}, {file_action::Close{}, false, false},
      {file_action::Quit{}, true, true},  {file_action::OpenFile{"/nowhere/x.vxtl"}, true, false},
  };
  for (const Case& c : cases) {
    AppState app = fresh();
    if (c.modified) touch(app);
    request_file_action(app, c.action);
    EXPECT_EQ(app.files->pending_action.has_value(), c.waits) << c.action.index() << " " << c.modified;
  }
}

// Quitting skips the prompt only once the session writer has the current copy of every modified
// document on disk; a write that failed keeps the prompt for the rest of the session.
// The open and export dialogs start in the folder of the document shown once it has one, not in the home
// folder, unless the dialog's id remembers the folder it was last finished in.
TEST(FileActions, DialogsStartInTheFolderOfTheSavedDocument) {
  TempFolder folder;
  AppState app = fresh();
  open_document_dialog(app);
  ASSERT_TRUE(app.files->dialog);
  EXPECT_FALSE(dialog_start_folder(app, *app.files->dialog, false)) << "an untitled document leaves it to the dialog";
  app.document_path = folder.path() / "plate.vxtl";
  EXPECT_EQ(dialog_start_folder(app, *app.files->dialog, false), persist::path_text(folder.path()));
  EXPECT_FALSE(dialog_start_folder(app, *app.files->dialog, true)) << "the remembered folder comes first";
  script_export_dialog(app, 0);
  ASSERT_TRUE(app.files->dialog);
  EXPECT_TRUE(app.files->dialog->save);
  EXPECT_EQ(dialog_start_folder(app, *app.files->dialog, false), persist::path_text(folder.path()));
  // A folder choice keeps its own start; a document whose folder is gone leaves it to the dialog.
  FileDialog chooser = *app.files->dialog;
  chooser.start_folder = "/somewhere/else";
  EXPECT_EQ(dialog_start_folder(app, chooser, true), "/somewhere/else");
  app.document_path = folder.path() / "gone" / "plate.vxtl";
  EXPECT_FALSE(dialog_start_folder(app, *app.files->dialog, false));
}

TEST(FileActions, QuitTrustsOnlyRecoveryCopiesTheWriterConfirmed) {
  TempFolder config;
  {
    AppState app = fresh();
    auto store = restore_session(app, config.path());
    ASSERT_TRUE(store);
    *app.session = std::move(*store);
    touch(app);
    request_file_action(app, file_action::Quit{});
    EXPECT_FALSE(app.files->pending_action);
    EXPECT_TRUE(app.files->close_confirmed);
    EXPECT_TRUE(fs::exists(recovery_file_path(session_folder(config.path()), app.document_key)));
    app.session->reset();
  }
  // A session folder that is a file: every write fails.
  TempFolder broken;
  vx::testing::write_all(session_folder(broken.path()), "not a folder");
  AppState app = fresh();
  auto store = restore_session(app, broken.path());
  ASSERT_TRUE(store);
  *app.session = std::move(*store);
  touch(app);
  request_file_action(app, file_action::Quit{});
  EXPECT_TRUE(app.files->pending_action && std::holds_alternative<file_action::Quit>(*app.files->pending_action));
  EXPECT_FALSE(app.files->close_confirmed);
  // The folder mended and the copy written, the failure still counts.
  app.files->pending_action.reset();
  fs::remove(session_folder(broken.path()));
  fs::create_directories(session_folder(broken.path()));
  touch(app);
  request_file_action(app, file_action::Quit{});
  EXPECT_TRUE(fs::exists(recovery_file_path(session_folder(broken.path()), app.document_key)));
  EXPECT_TRUE(app.files->pending_action.has_value());
  app.session->reset();
  EXPECT_TRUE(jobs::wait_for_threads(std::chrono::seconds(30)));
}

TEST(FileActions, NewKeepsAModifiedDocumentAndQuitBringsItBack) {
  i18n::LanguageScope english(true);
  AppState app = fresh();
  run_file_action(app, file_action::New{});  // the untouched start document is replaced
  EXPECT_TRUE(app.background_documents->empty());
  touch(app);
  request_file_action(app, file_action::New{});
  ASSERT_EQ(app.background_documents->size(), 1u);
  EXPECT_EQ(app.document->parts[0].name, "Part3");
  EXPECT_EQ(status_text(app), "New document");
  EXPECT_EQ(app.tab_slot, 1u);
  // Without a session writer quitting stops at the modified parked document.
  run_file_action(app, file_action::Quit{});
  EXPECT_EQ(app.document->parts.size(), 2u);
  EXPECT_EQ(app.tab_slot, 0u);
  EXPECT_TRUE(std::holds_alternative<file_action::Quit>(*app.files->pending_action));
  EXPECT_FALSE(app.files->close_confirmed);
}

TEST(FileActions, TheDemonstrationPartIsAHoledBlockUntitledAndUnmodified) {
  AppState app = fresh();
  run_file_action(app, file_action::DemoPart{});
  wait_for_rebuild(app);
  EXPECT_FALSE(app.document_path);
  EXPECT_FALSE(document_modified(app));
  EXPECT_TRUE(app.journal->done.empty());
  ASSERT_TRUE(app.evaluation && app.evaluation->model);
  EXPECT_NEAR(kernel::adapter::measure_volume(app.evaluation->model->shape).volume, 6000.0 - M_PI * 160.0, 1.0);
  // The shaft and the assembly that puts it in the hole come with it.
  ASSERT_EQ(app.document->parts.size(), 2u);
  EXPECT_EQ(app.document->parts[1].name, "Axe");
  ASSERT_EQ(app.document->assemblies.size(), 1u);
  EXPECT_EQ(app.document->assemblies[0].components.size(), 2u);
  EXPECT_EQ(app.document->assemblies[0].mates.size(), 2u);
  EXPECT_EQ(app.document->active, 0u);
  EXPECT_EQ(app.edit_mode, EditMode::Part);
}

// The import and insert commands of the ribbon and the menus open their file dialogs, each with its purpose.
TEST(FileActions, TheImportAndInsertCommandsOpenTheirDialogs) {
  i18n::LanguageScope english(true);
  struct Case {
    AppCommand command;
    DialogPurpose purpose;
    std::uint64_t argument;
    const char* title;
    const char* id;
  };
  const Case cases[] = {
      {app_command::ImportDocument{}, DialogPurpose::Import, 0, "Import a file", "vextrel-import"},
      {app_command::ImportFeature{}, DialogPurpose::Import, 1, "Import a file", "vextrel-import"},
      {app_command::InsertFile{}, DialogPurpose::InsertLinked, 0, "Insert a part or an assembly", "vextrel-document"},
  };
  for (const Case& c : cases) {
    AppState app = fresh();
    ASSERT_TRUE(run_app_command(app, c.command)) << command_id(c.command);
    ASSERT_TRUE(app.files->dialog) << command_id(c.command);
    EXPECT_EQ(app.files->dialog->purpose, c.purpose);
    EXPECT_EQ(app.files->dialog->argument, c.argument);
    EXPECT_EQ(app.files->dialog->title, c.title);
    EXPECT_EQ(app.files->dialog->id, c.id);
  }
}

// A file named with no known format, picked through "All files", is refused by either import before any
// job, in the interface's language.
TEST(FileActions, AnImportOfANameOfNoKnownFormatStartsNoJob) {
  TempFolder folder;
  const fs::path notes = folder.path() / "notes";
  std::ofstream(notes) << "ISO-10303-21;\n";
  for (const bool english : {false, true})
    for (const AppCommand& command : {AppCommand{app_command::ImportDocument{}}, AppCommand{app_command::ImportFeature{}}}) {
      SCOPED_TRACE(command_id(command));
      i18n::LanguageScope language(english);
      AppState app = fresh();
      ASSERT_TRUE(run_app_command(app, command));
      confirm_file_dialog(app, notes);
      EXPECT_FALSE(app.file_task->has_value()) << "a job started";
      EXPECT_EQ(status_text(app), english ? "Unknown format (STEP, IGES or STL)" : "Format non reconnu (STEP, IGES ou STL)");
      EXPECT_EQ(status_kind(app), StatusKind::Critical);
    }
}

// A drawing goes into the sketch being edited only: outside one the user is told to open one. Inside one
// the file is read by a job, never on the calling (interface) thread: the call returns with the job in
// the slot and nothing yet in the sketcher, and the frame's poll hands over what it read. A file that
// cannot be read says why; one that reads waits in the sketcher while the status line says what next;
// one whose sketch was closed meanwhile goes nowhere.
TEST(FileActions, InsertingADrawingReadsItInAJobForTheOpenSketch) {
  i18n::LanguageScope english(true);
  TempFolder folder;
  const fs::path svg = folder.path() / "plate.svg";
  std::ofstream(svg) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\">"
                        "<line x1=\"0\" y1=\"0\" x2=\"10\" y2=\"0\"/></svg>";
  AppState app = fresh();
  run_file_action(app, file_action::DemoPart{});
  wait_for_rebuild(app);
  insert_drawing_file(app, svg);
  EXPECT_EQ(status_text(app), "Open a sketch first");
  EXPECT_EQ(status_kind(app), StatusKind::Warn);
  EXPECT_FALSE(app.file_task->has_value());

  ASSERT_TRUE(open_feature_editor(app, app.document->parts[0].features[0].id, true));
  insert_drawing_file(app, folder.path() / "missing.svg");
  ASSERT_TRUE(app.file_task->has_value());
  run_job(app);
  EXPECT_EQ(status_kind(app), StatusKind::Critical);
  EXPECT_FALSE(status_text(app).empty());
  EXPECT_EQ(app.sketch_editor->status_kind, StatusKind::Critical);  // the sketch's own status line too
  EXPECT_FALSE(app.sketch_editor->drawing_import);

  insert_drawing_file(app, svg);
  ASSERT_TRUE(app.file_task->has_value());
  EXPECT_EQ((*app.file_task)->title, "Reading plate.svg");
  EXPECT_FALSE(app.sketch_editor->drawing_import);
  run_job(app);
  EXPECT_EQ(status_text(app), "Set the unit, scale and layers, then Insert");
  EXPECT_EQ(status_kind(app), StatusKind::Info);
  ASSERT_TRUE(app.sketch_editor->drawing_import);
  EXPECT_EQ(app.sketch_editor->drawing_import->file_name, "plate.svg");
  EXPECT_EQ(app.sketch_editor->drawing_import->layers, std::vector<bool>(app.sketch_editor->drawing_import->drawing.layers.size(), true));
  cancel_drawing_import(*app.sketch_editor);

  // The sketch closes before the read ends: the drawing is dropped, the user told to open one.
  insert_drawing_file(app, svg);
  ASSERT_TRUE(app.file_task->has_value());
  close_sketch_edit(app, false);
  wait_for_rebuild(app);
  run_job(app);
  EXPECT_EQ(status_text(app), "Open a sketch first");
  EXPECT_FALSE(app.sketch_editor->drawing_import);
}

TEST(FileActions, OpeningReadsInTheBackgroundAndNamesTheRootAfterTheFile) {
  i18n::LanguageScope english(true);
  TempFolder folder;
  const fs::path file = folder.path() / "bracket.vxtl";
  write_document(file, demo_document());
  AppState app = fresh();
  touch(app);
  open_document_path(app, file);
  ASSERT_TRUE(app.file_task->has_value());
  EXPECT_EQ((*app.file_task)->title, "Opening bracket.vxtl");
  run_job(app);
  EXPECT_EQ(status_text(app), "Opened : bracket.vxtl");
  EXPECT_EQ(status_kind(app), StatusKind::Ok);
  EXPECT_EQ(app.background_documents->size(), 1u);  // the modified one keeps its tab
  EXPECT_EQ(app.document->parts[0].name, "bracket");
  ASSERT_EQ(app.journal->done.size(), 1u);
  EXPECT_EQ(doc::history_step_label(app.journal->done.back()), "Rename Part1 -> bracket");
  EXPECT_FALSE(document_modified(app));
  ASSERT_TRUE(app.evaluation && app.evaluation->model);

  // A second open only says so; from another tab it switches back.
  open_document_path(app, folder.path() / "." / "bracket.vxtl");
  EXPECT_FALSE(app.file_task->has_value());
  EXPECT_EQ(status_text(app), "Already open : bracket");
  switch_to_open_document(app, 0);
  open_document_path(app, file);
  EXPECT_EQ(app.document_path, file);
  EXPECT_EQ(app.background_documents->size(), 1u);
  // The switched-to document's rebuild reports first, so that its routine line does not follow the error below.
  wait_for_rebuild(app);

  const fs::path junk = folder.path() / "junk.vxtl";
  std::ofstream(junk) << "hello";
  open_document_path(app, junk);
  run_job(app);
  EXPECT_EQ(status_kind(app), StatusKind::Critical);
  EXPECT_EQ(status_text(app).rfind(junk.string() + " : ", 0), 0u) << status_text(app);
  EXPECT_EQ(app.document_path, file);
}

// A document opened from a downloaded copy keeps its server file through tab switches; a save writes the copy
// and asks for the upload (saying it is not on the server yet); Save as to a local file forgets the server.
TEST(FileActions, ADocumentFromAServerSendsItsSavesBackUntilSavedAsLocally) {
  i18n::LanguageScope english(true);
  TempFolder folder;
  const fs::path copy = folder.path() / "bracket.vxtl";
  write_document(copy, demo_document());
  AppState app = fresh();
  const RemoteOrigin origin{7, "/team/bracket.vxtl"};
  app.files->arriving_remote.emplace_back(copy, origin);
  open_document_path(app, copy);
  run_job(app);
  ASSERT_EQ(app.document_path, copy);
  EXPECT_EQ(remote_origin(app) ? *remote_origin(app) : RemoteOrigin{}, origin);
  EXPECT_TRUE(app.files->arriving_remote.empty());

  run_file_action(app, file_action::New{});
  EXPECT_FALSE(remote_origin(app));
  switch_to_open_document(app, 0);
  EXPECT_EQ(remote_origin(app) ? *remote_origin(app) : RemoteOrigin{}, origin);

  touch(app);
  ASSERT_TRUE(save_document(app));
  EXPECT_EQ(app.files->remote_upload, (RemoteUpload{origin, copy, app.document_key, app.journal->revision}));
  EXPECT_EQ(status_text(app), "Sending to the server : /team/bracket.vxtl");
  EXPECT_EQ(status_kind(app), StatusKind::Info);
  std::ifstream written(copy);
  const std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Part2"), std::string::npos) << "the local copy is written first";

  app.files->remote_upload.reset();
  const fs::path local = folder.path() / "mine.vxtl";
  ASSERT_TRUE(save_document_to(app, local));
  EXPECT_FALSE(remote_origin(app));
  EXPECT_FALSE(app.files->remote_upload);
  EXPECT_EQ(status_kind(app), StatusKind::Ok);
  ASSERT_TRUE(save_document(app));
  EXPECT_FALSE(app.files->remote_upload) << "a local file's save stays local";
}

// A save of a document from a server counts once the server has it: a failed upload leaves the document
// unsaved (in its tab or parked behind another), unless it was saved again since; a close that waited for
// the save waits for the upload and is dropped when it fails.
TEST(FileActions, AFailedUploadLeavesTheDocumentUnsavedAndDropsWhatWaited) {
  i18n::LanguageScope english(true);
  TempFolder folder;
  const fs::path copy = folder.path() / "bracket.vxtl";
  write_document(copy, demo_document());
  AppState app = fresh();
  app.files->arriving_remote.emplace_back(copy, RemoteOrigin{7, "/team/bracket.vxtl"});
  open_document_path(app, copy);
  run_job(app);
  ASSERT_EQ(app.document_path, copy);
  const auto saved_for_upload = [&] {
    touch(app);
    EXPECT_TRUE(save_document(app));
    EXPECT_FALSE(document_modified(app)) << "the local copy is written";
    EXPECT_TRUE(app.files->remote_upload);
    return *std::exchange(app.files->remote_upload, std::nullopt);
  };

  const RemoteUpload failed = saved_for_upload();
  remote_upload_done(app, failed, false);
  EXPECT_TRUE(document_modified(app)) << "the server does not hold it";

  const RemoteUpload sent = saved_for_upload();
  remote_upload_done(app, sent, true);
  EXPECT_FALSE(document_modified(app));

  // An older upload failing after a later save leaves that save alone.
  const RemoteUpload older = saved_for_upload();
  const RemoteUpload newer = saved_for_upload();
  remote_upload_done(app, older, false);
  EXPECT_FALSE(document_modified(app));
  remote_upload_done(app, newer, true);

  // The document parked behind a new one when its upload fails.
  const RemoteUpload parked = saved_for_upload();
  run_file_action(app, file_action::New{});
  ASSERT_EQ(app.background_documents->size(), 1u);
  remote_upload_done(app, parked, false);
  EXPECT_TRUE(document_modified((*app.background_documents)[0]));
  switch_to_open_document(app, 0);
  EXPECT_TRUE(document_modified(app));

  // Closing it, answered Save at the prompt: the close waits for the server.
  request_file_action(app, file_action::Close{});
  ASSERT_TRUE(unsaved_prompt_pending(app));
  answer_unsaved_prompt(app, PromptChoice::Save, false);
  ASSERT_TRUE(app.files->remote_upload);
  const RemoteUpload closing = *std::exchange(app.files->remote_upload, std::nullopt);
  EXPECT_EQ(closing.then, FileAction{file_action::Close{}});
  EXPECT_EQ(app.document_path, copy) << "not closed before the server has it";
  remote_upload_done(app, closing, false);
  EXPECT_EQ(app.document_path, copy) << "a failed upload closes nothing";
  EXPECT_TRUE(document_modified(app));
  request_file_action(app, file_action::Close{});
  answer_unsaved_prompt(app, PromptChoice::Save, false);
  ASSERT_TRUE(app.files->remote_upload);
  remote_upload_done(app, *std::exchange(app.files->remote_upload, std::nullopt), true);
  EXPECT_NE(app.document_path, copy) << "closed once sent";
}

TEST(FileActions, CancellingEmptiesTheSlotAndANewJobReplacesTheOld) {
  i18n::LanguageScope english(true);
  AppState app = fresh();
  auto release = std::make_shared<std::atomic<bool>>(false);
  auto blocked = [release](DocumentJobLink link) {
    while (!release->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    (void)link.sender.send(document_job::Failed{"first"});
  };
  ASSERT_TRUE(start_document_job(app, "one", blocked));
  const jobs::CancelFlag first = (*app.file_task)->cancel;
  ASSERT_TRUE(start_document_job(
      app, "two", [](DocumentJobLink link) { (void)link.sender.send(document_job::Written{"/x/out.stl"}); }));
  release->store(true);
  run_job(app);
  EXPECT_EQ(status_text(app), "Written : /x/out.stl");

  ASSERT_TRUE(start_document_job(app, "three", [](DocumentJobLink link) {
    while (!link.cancel->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }));
  const jobs::CancelFlag cancel = (*app.file_task)->cancel;
  cancel_document_job(app);
  EXPECT_FALSE(app.file_task->has_value());
  EXPECT_TRUE(cancel->load());
  EXPECT_FALSE(first->load());
  EXPECT_EQ(status_text(app), "Operation cancelled");
  EXPECT_EQ(status_kind(app), StatusKind::Warn);

  // A job that ends without its message.
  ASSERT_TRUE(start_document_job(app, "four", [](DocumentJobLink) {}));
  run_job(app);
  EXPECT_EQ(status_text(app), "Reading failed");

  // A job whose thread cannot start fails alone: the one before keeps its slot and its answer comes.
  release->store(false);
  ASSERT_TRUE(start_document_job(app, "five", blocked));
  jobs::testing::fail_next_thread_starts(1);
  EXPECT_FALSE(start_document_job(app, "six", [](DocumentJobLink) {}));
  EXPECT_EQ(status_text(app), "failed to spawn thread");
  EXPECT_EQ(status_kind(app), StatusKind::Critical);
  ASSERT_TRUE(app.file_task->has_value());
  EXPECT_EQ((*app.file_task)->title, "five");
  release->store(true);
  run_job(app);
  EXPECT_EQ(status_text(app), "first");
  jobs::wait_for_threads(std::chrono::seconds(10));
}

TEST(FileActions, ExportJobsWriteTheActivePartOrSayThereIsNothing) {
  i18n::LanguageScope english(true);
  TempFolder folder;
  AppState app = fresh();
  start_export_job(app, {}, ExportFormat::Stl, folder.path() / "none.stl");
  EXPECT_FALSE(app.file_task->has_value());
  EXPECT_EQ(status_text(app), "No solid to export");
  EXPECT_EQ(status_kind(app), StatusKind::Critical);

  run_file_action(app, file_action::DemoPart{});
  wait_for_rebuild(app);
  const fs::path out = folder.path() / "demo.step";
  start_export_job(app, {}, ExportFormat::StepAp214, out);
  EXPECT_EQ((*app.file_task)->title, "Exporting demo.step");
  run_job(app);
  EXPECT_EQ(status_text(app), "Written : " + out.string());
  EXPECT_GT(fs::file_size(out), 1000u);
}

TEST(Saving, TheFileNamesTheRootAndTheDocumentCountsAsSaved) {
  i18n::LanguageScope english(true);
  TempFolder folder;
  AppState app = fresh();
  EXPECT_FALSE(save_document(app));  // untitled: asks where
  ASSERT_TRUE(app.files->dialog);
  EXPECT_EQ(app.files->dialog->purpose, DialogPurpose::SaveAs);
  EXPECT_EQ(app.files->dialog->proposed_name, "Untitled.vxtl");

  app.files->after_save = file_action::New{};
  confirm_file_dialog(app, folder.path() / "bracket");
  const fs::path saved = folder.path() / "bracket.vxtl";
  ASSERT_TRUE(fs::exists(saved));
  auto reread = persist::read_document_file(saved);
  ASSERT_TRUE(reread);
  EXPECT_EQ(reread->document.parts[0].name, "bracket");
  ASSERT_EQ(reread->history.done.size(), 1u);
  EXPECT_EQ(doc::history_step_label(reread->history.done[0]), "Rename Part1 -> bracket");
  // The waiting action ran: the saved document went to a tab of its own.
  ASSERT_EQ(app.background_documents->size(), 1u);
  EXPECT_EQ((*app.background_documents)[0].path, saved);
  EXPECT_FALSE(document_modified((*app.background_documents)[0]));
  switch_to_open_document(app, 0);
  EXPECT_TRUE(save_document(app));
  EXPECT_EQ(app.journal->done.size(), 1u);  // already named: no second renaming
  EXPECT_EQ(status_text(app), "Saved : bracket.vxtl (1 history step(s))");
  EXPECT_EQ(status_kind(app), StatusKind::Ok);

  EXPECT_TRUE(save_document_to(app, folder.path() / "notes.JSON"));
  EXPECT_EQ(app.document_path, folder.path() / "notes.JSON");
  EXPECT_TRUE(save_document_to(app, folder.path() / "model.step"));
  EXPECT_EQ(app.document_path, folder.path() / "model.step.vxtl");
}

// The files the document's imports read go into the file; a path it names without having imported it
// (a document edited by hand or by a script) stays a reference, and the status says which.
TEST(Saving, OnlyImportedFilesAreEmbeddedAndTheOthersAreNamed) {
  i18n::LanguageScope english(true);
  TempFolder folder;
  const fs::path imported = folder.path() / "part.stl", other = folder.path() / "id_rsa";
  testing::write_all(imported, "solid s\nendsolid s\n");
  testing::write_all(other, "PRIVATE");
  persist::note_imported_file(imported.string());
  AppState app = fresh();
  for (const fs::path& path : {imported, other}) {
    doc::ImportFeature import;
    import.path = path.string();
    import.format = doc::FileFormat::Stl;
    app.document->parts[0].features.push_back(
        doc::Feature{doc::FeatureId{static_cast<std::uint32_t>(app.document->parts[0].features.size() + 1)},
                     "Import", false, doc::feature_kind::Import{import}, std::nullopt});
  }
  ASSERT_TRUE(save_document_to(app, folder.path() / "a.vxtl"));
  EXPECT_EQ(status_text(app), "Saved : a.vxtl (1 history step(s)), 1 imported file(s) embedded - id_rsa: file kept as a "
                              "reference, it was not imported by this document");
  EXPECT_EQ(status_kind(app), StatusKind::Warn);
  const std::string text = testing::read_all(folder.path() / "a.vxtl");
  EXPECT_NE(text.find("endsolid"), std::string::npos);
  EXPECT_EQ(text.find("PRIVATE"), std::string::npos);
}

// With a configuration folder, the recent files are stored, and the list shown keeps only files that
// still exist; recents.json keeps the others.
TEST(Saving, TheRecentFilesShowOnlyFilesThatStillExist) {
  TempFolder folder;
  testing::EnvScope appdata("APPDATA", folder.path().string());
  AppState app = fresh();
  app.window = true;
  const fs::path a = folder.path() / "a.vxtl", b = folder.path() / "b.vxtl";
  ASSERT_TRUE(save_document_to(app, a));
  fs::remove(a);
  ASSERT_TRUE(save_document_to(app, b));
  EXPECT_EQ(app.recent_files, std::vector<std::string>{b.string()});
  EXPECT_EQ(persist::read_recents(*persist::recents_path()), (std::vector<std::string>{b.string(), a.string()}));
}

TEST(Saving, EachSaveAsAddsOnlyTheNamesToTheFile) {
  i18n::LanguageScope english(true);
  TempFolder folder;
  AppState app = fresh();
  // About 100 KB of document, so that a step holding copies of it would show in the file's size.
  for (int i = 0; i < 2000; ++i)
    app.document->parameters.push_back({"p" + std::to_string(i), "10 mm + 2 mm * " + std::to_string(i)});
  std::vector<std::uintmax_t> sizes;
  for (const char* name : {"a", "bb", "ccc", "dddd"}) {
    ASSERT_TRUE(save_document_to(app, folder.path() / name));
    sizes.push_back(fs::file_size(folder.path() / (std::string(name) + ".vxtl")));
  }
  ASSERT_GT(sizes[0], 50'000u);
  for (std::size_t i = 1; i < sizes.size(); ++i) EXPECT_LT(sizes[i], sizes[i - 1] + 1'000) << i;
  ASSERT_EQ(app.journal->done.size(), 4u);
  for (const doc::Step& step : app.journal->done) EXPECT_TRUE(std::holds_alternative<doc::step::RenameItem>(step));

  // The file holds the renamings, and they undo on the document read back.
  auto reread = persist::read_document_file(folder.path() / "dddd.vxtl");
  ASSERT_TRUE(reread);
  ASSERT_EQ(reread->history.done.size(), 4u);
  EXPECT_EQ(doc::history_step_label(reread->history.done[3]), "Rename ccc -> dddd");
  doc::UndoJournal journal = reread->history;
  doc::Document document = reread->document;
  ASSERT_TRUE(doc::undo_history_step(journal, document));
  EXPECT_EQ(document.parts[0].name, "ccc");
  EXPECT_EQ(document.parameters, app.document->parameters);
}

TEST(Saving, AFailedSaveChangesNothingAndDropsTheWaitingAction) {
  TempFolder folder;
  AppState app = fresh();
  touch(app);
  app.files->after_save = file_action::Close{};
  const std::uint64_t revision = app.journal->revision;
  EXPECT_FALSE(save_document_to(app, folder.path() / "missing" / "a.vxtl"));
  EXPECT_FALSE(app.document_path);
  EXPECT_FALSE(app.files->after_save);
  EXPECT_TRUE(document_modified(app));
  EXPECT_EQ(status_kind(app), StatusKind::Critical);
  // The file's name and the failure, in the interface's language.
  EXPECT_EQ(status_text(app), "a.vxtl : dossier introuvable");
  {
    i18n::LanguageScope english(true);
    EXPECT_FALSE(save_document_to(app, folder.path() / "missing" / "a.vxtl"));
    EXPECT_EQ(status_text(app), "a.vxtl : folder not found");
  }
  EXPECT_EQ(app.document->parts[0].name, "a");  // named before the write, as one undo step
  EXPECT_EQ(app.journal->revision, revision + 1);
  EXPECT_TRUE(fs::is_empty(folder.path()));

  // A FIFO at the path is refused before the document is renamed after it, and stays a FIFO.
  const fs::path fifo = folder.path() / "pipe.vxtl";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  app.files->after_save = file_action::Close{};
  EXPECT_FALSE(save_document_to(app, fifo));
  EXPECT_FALSE(app.files->after_save);
  EXPECT_EQ(status_text(app), "pipe.vxtl : ce n'est pas un fichier ordinaire");
  EXPECT_EQ(app.document->parts[0].name, "a");
  EXPECT_EQ(app.journal->revision, revision + 1);
  EXPECT_TRUE(fs::is_fifo(fifo));
}

}  // namespace
}  // namespace vx::app
