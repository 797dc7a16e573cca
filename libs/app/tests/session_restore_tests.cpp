#include "app/documents/session_restore.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>

#include <fmt/format.h>

#include "app/documents/open_documents.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/log/operation_log.hpp"
#include "app/session/pending_saves.hpp"
#include "app/start/app_start.hpp"
#include "doc-model/document/document.hpp"
#include "document_files.hpp"
#include "features/tests/fixtures.hpp"
#include "jobs/thread.hpp"
#include "pennox/i18n/text.hpp"
#include "persist/document_io.hpp"
#include "testing/temp_folder.hpp"

namespace vx::app {
namespace {

namespace fs = std::filesystem;
using vx::testing::TempFolder;
using vx::testing::read_all;
using vx::testing::write_all;

doc::Document named(const std::string& name) {
  doc::Document d = doc::new_document();
  d.parts[0].name = name;
  return d;
}

doc::Document plate_named(const std::string& name) {
  doc::Document d = doc::new_document();
  d.parts[0] = features::testing::plate();
  d.parts[0].name = name;
  return d;
}

// A previous run's session folder: session.json, recovery copies and saved files beside it.
struct PreviousRun {
  TempFolder config;
  fs::path folder = session_folder(config.path());
  PreviousRun() { fs::create_directories(folder); }

  void copy(std::uint64_t key, const doc::Document& d) const {
    auto bytes = persist::write_document(d, doc::Journal{}, persist::kAutosave, std::nullopt);
    ASSERT_TRUE(bytes);
    write_all(recovery_file_path(folder, key), bytes->text);
  }
  std::string saved(const std::string& file, const doc::Document& d) const {
    const fs::path path = config.path() / file;
    write_document(path, d);
    return path.string();
  }
  void session(const SessionFile& file) const {
    auto text = session_text(file);
    ASSERT_TRUE(text);
    write_all(folder / "session.json", *text);
  }
};

std::string status_text(const AppState& app) { return app.status.current ? app.status.current->text : ""; }

AppState fresh() { return init_app_state(doc::Settings{}, doc::new_document()); }

TEST(SessionRestore, ACurrentDocumentThatFailsLeavesTheLastRestoredOneWithoutTheView) {
  i18n::LanguageScope english(true);
  PreviousRun run;
  SessionFile file;
  file.clean = false;
  const std::string alpha = run.saved("alpha.vxtl", named("alpha"));
  const std::string beta = run.saved("beta.vxtl", named("beta"));
  write_all(recovery_file_path(run.folder, 9), "{ not a document");
  file.documents = {{4, alpha, false, {}, {}}, {9, beta, true, {}, {}}};
  file.current = 1;
  file.view.display = "Wireframe";
  run.session(file);

  clear_operation_log();
  AppState app = fresh();
  auto store = restore_session(app, run.config.path());
  ASSERT_TRUE(store);
  // The corrupt copy is a failure; the saved file of that document is not used instead.
  EXPECT_EQ(app.document->parts[0].name, "alpha");
  EXPECT_FALSE(document_modified(app));
  EXPECT_TRUE(app.background_documents->empty());
  EXPECT_EQ(app.viewport.display_mode, render::DisplayMode::ShadedEdges);
  EXPECT_FALSE(store->pending_view);
  ASSERT_TRUE(app.status.current);
  EXPECT_EQ(app.status.current->kind, StatusKind::Critical);
  EXPECT_EQ(status_text(app).rfind("Session restored after an unexpected stop - " + beta + " : ", 0), 0u)
      << status_text(app);
  const auto log = operation_log_entries();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().category, "Session");
  EXPECT_EQ(log.back().text, "Session restored: 2 document(s) (arret inattendu)");
  EXPECT_GE(next_document_key(), 5u);  // the key of the document that came back, not of the failed one
  wait_for_rebuild(app);
}

TEST(SessionRestore, TheActiveDocumentComesBackWithItsViewAndTheFrameAppliesTheRestOnce) {
  i18n::LanguageScope english(true);
  PreviousRun run;
  const std::string saved = run.saved("gamma.vxtl", named("gamma"));
  run.copy(7, plate_named("delta"));
  SessionFile file;
  file.clean = true;
  file.documents = {
      {5, std::nullopt, true, {}, {}},  // untitled, its copy gone: skipped without a word
      {6, saved, true, {}, {}},         // its copy gone: reopened from its file, unmodified
      {7, std::nullopt, true, {}, {}},
  };
  file.current = 2;
  ViewState& v = file.view;
  v.marker = 1;
  v.display = "Shiny";  // none of the five names: the mode stays
  v.assembly_display = "Wireframe";
  v.selected = doc::FeatureId{1};
  v.workspace = "render";
  v.part_camera = CameraState{{1, 2, 3}, 0.5f, 0.25f, 0, 80};
  v.workshop = workshop::Sketch{doc::FeatureId{1}};
  run.session(file);

  AppState app = fresh();
  auto store = restore_session(app, run.config.path());
  ASSERT_TRUE(store);
  EXPECT_EQ(app.document->parts[0].name, "delta");
  EXPECT_TRUE(document_modified(app));
  ASSERT_EQ(app.background_documents->size(), 1u);
  EXPECT_EQ((*app.background_documents)[0].document.parts[0].name, "gamma");
  EXPECT_FALSE(document_modified((*app.background_documents)[0]));
  EXPECT_EQ(status_text(app).find("Session"), std::string::npos);  // a clean stop and nothing failed
  EXPECT_EQ(app.rollback_marker.active, true);
  EXPECT_EQ(app.rollback_marker.position, 1u);
  EXPECT_EQ(app.viewport.display_mode, render::DisplayMode::ShadedEdges);
  EXPECT_EQ(app.assembly_viewport.display_mode, render::DisplayMode::Wireframe);
  EXPECT_EQ(app.selected_feature, doc::FeatureId{1});
  EXPECT_TRUE(app.render_workspace);
  ASSERT_TRUE(store->pending_view);
  EXPECT_GE(next_document_key(), 8u);

  // The frame's part: only once the rebuild is over, and only once.
  *app.session = std::move(*store);
  if (app.part_state->running()) {
    EXPECT_FALSE(apply_pending_view(app));
  }
  wait_for_rebuild(app);
  ASSERT_TRUE(apply_pending_view(app));
  EXPECT_EQ(app.viewport.camera.target, (std::array<float, 3>{1, 2, 3}));
  EXPECT_EQ(app.viewport.camera.distance, 80.0f);
  EXPECT_EQ(app.edit_mode, EditMode::Sketch);
  EXPECT_EQ(app.editing_feature, doc::FeatureId{1});
  EXPECT_FALSE(apply_pending_view(app));
  app.session->reset();
  EXPECT_TRUE(jobs::wait_for_threads(std::chrono::seconds(30)));
}

TEST(SessionRestore, AMarkerAtTheEndAndAWorkshopWhoseFeatureIsGoneChangeNothing) {
  PreviousRun run;
  run.copy(3, plate_named("plate"));
  SessionFile file;
  file.clean = true;
  file.documents = {{3, std::nullopt, true, {}, {}}};
  file.current = 0;
  file.view.marker = 2;                                    // the plate has two features
  file.view.workshop = workshop::Form{doc::FeatureId{1}};  // a sketch, not a Form
  run.session(file);

  AppState app = fresh();
  auto store = restore_session(app, run.config.path());
  ASSERT_TRUE(store);
  EXPECT_FALSE(app.rollback_marker.active);
  *app.session = std::move(*store);
  wait_for_rebuild(app);
  ASSERT_TRUE(apply_pending_view(app));
  EXPECT_EQ(app.edit_mode, EditMode::Part);
  EXPECT_FALSE(app.editing_feature);
  app.session->reset();
  EXPECT_TRUE(jobs::wait_for_threads(std::chrono::seconds(30)));
}

// Keys 4 and 9 restored, 9 listed twice: its copy serves both, and new documents get keys above 9.
TEST(SessionRestore, AKeyListedTwiceServesBothAndNewKeysStartAboveTheRestored) {
  PreviousRun run;
  run.copy(4, named("four"));
  run.copy(9, named("nine"));
  SessionFile file;
  file.clean = true;
  file.documents = {{4, std::nullopt, true, {}, {}}, {9, std::nullopt, true, {}, {}}, {9, std::nullopt, true, {}, {}}};
  file.current = 0;
  run.session(file);

  AppState app = fresh();
  auto store = restore_session(app, run.config.path());
  ASSERT_TRUE(store);
  EXPECT_EQ(app.document->parts[0].name, "four");
  ASSERT_EQ(app.background_documents->size(), 2u);
  EXPECT_EQ((*app.background_documents)[0].document.parts[0].name, "nine");
  EXPECT_EQ((*app.background_documents)[1].document.parts[0].name, "nine");
  EXPECT_GE(next_document_key(), 10u);
  wait_for_rebuild(app);
}


// A restore that did not finish (the program hung or died while reading or rebuilding) leaves its marker:
// the next start opens without those documents, says so, and keeps their unsaved work aside.
TEST(SessionRestore, DocumentsWhoseOpeningDidNotFinishLastTimeAreLeftOut) {
  i18n::LanguageScope english(true);
  PreviousRun run;
  run.copy(4, plate_named("hung"));
  const std::string saved = run.saved("calm.vxtl", named("calm"));
  SessionFile file;
  file.clean = false;
  file.documents = {{4, std::nullopt, true, {}, {}}, {6, saved, false, {}, {}}};
  file.current = 0;
  run.session(file);
  write_all(run.folder / "opening", "4\n");

  AppState app = fresh();
  auto store = restore_session(app, run.config.path());
  ASSERT_TRUE(store);
  EXPECT_EQ(app.document->parts[0].name, "calm");
  EXPECT_TRUE(app.background_documents->empty());
  const fs::path kept = run.folder / "unopened-4.vxtl";
  EXPECT_NE(status_text(app).find("Untitled : not reopened, its opening did not finish at the last start (changes kept in: " +
                                  kept.string() + ")"),
            std::string::npos)
      << status_text(app);
  EXPECT_TRUE(fs::is_regular_file(kept));
  EXPECT_FALSE(fs::exists(recovery_file_path(run.folder, 4)));
  // This start's own marker names what it opens, and goes once the rebuild is over.
  ASSERT_TRUE(store->opening);
  EXPECT_EQ(read_all(run.folder / "opening"), "6\n");
  wait_for_rebuild(app);
  write_session(app, *store, true, false);
  EXPECT_FALSE(store->opening);
  EXPECT_FALSE(fs::exists(run.folder / "opening"));
  store.reset();
  EXPECT_TRUE(jobs::wait_for_threads(std::chrono::seconds(30)));

  // Without a marker every document comes back.
  PreviousRun again;
  again.copy(4, plate_named("hung"));
  again.session(file);
  AppState second = fresh();
  auto restored = restore_session(second, again.config.path());
  ASSERT_TRUE(restored);
  EXPECT_EQ(second.document->parts[0].name, "hung");
  wait_for_rebuild(second);
}

// A session file that does not read whole is read as far as it goes: a bad camera costs the camera, a
// bad entry its own document, and no recovery copy goes until its document came back.
TEST(SessionRestore, ADamagedSessionFileCostsOnlyWhatIsBadAndKeepsEveryUnrestoredCopy) {
  i18n::LanguageScope english(true);
  PreviousRun run;
  run.copy(4, plate_named("unsaved"));
  run.copy(9, named("nine"));       // its entry's key does not read
  run.copy(12, named("unlisted"));  // no entry names it
  write_all(recovery_file_path(run.folder, 15), "{ not a document");
  const std::string saved = run.saved("calm.vxtl", named("calm"));
  const fs::path fifo = run.config.path() / "pipe.vxtl";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string entries = fmt::format(
      R"({{"key": 4, "path": null, "modified": true, "tabs": 7, "active": {{"Part": 0}}}},
         {{"key": "nine", "path": null, "modified": true, "active": {{"Part": 0}}}},
         {{"key": 6, "path": "{}", "modified": false, "active": "Part"}},
         {{"key": 15, "path": "{}", "modified": true, "active": {{"Part": 0}}}},
         {{"key": 16, "path": "/dev/zero", "modified": false, "active": {{"Part": 0}}}},
         {{"key": 17, "path": "{}", "modified": false, "active": {{"Part": 0}}}},
         42)",
      saved, fifo.string(), fifo.string());
  for (int i = 0; i < 5000; ++i)
    entries +=
        fmt::format(R"(, {{"key": {}, "path": "/nowhere/missing-{}.vxtl", "active": {{"Part": 0}}}})", 100 + i, i);
  write_all(
      run.folder / "session.json",
      R"({"clean": false, "current": 0, "documents": [)" + entries +
          R"(], "view": {"display": "Wireframe", "part_camera": {"target": [0, 0, 0], "yaw": "x", "pitch": 0, "roll": 0, "distance": 1}}})");

  clear_operation_log();
  AppState app = fresh();
  auto store = restore_session(app, run.config.path());
  ASSERT_TRUE(store);
  EXPECT_EQ(app.document->parts[0].name, "unsaved");
  EXPECT_TRUE(document_modified(app));
  ASSERT_EQ(app.background_documents->size(), 1u);
  EXPECT_EQ((*app.background_documents)[0].document.parts[0].name, "calm");  // its active item taken by default
  EXPECT_EQ(app.viewport.display_mode, render::DisplayMode::Wireframe);      // the view without its camera
  const std::string status = status_text(app);
  EXPECT_NE(status.find("session.json read in part, left out: documents[0].tabs : "), std::string::npos) << status;
  for (const char* part : {"documents[1].key : ", "documents[2].active : ", "documents[6]; ", "view.part_camera : "})
    EXPECT_NE(status.find(part), std::string::npos) << part;
  EXPECT_NE(status.find("changes not reopened kept in: "), std::string::npos);
  bool logged = false;
  for (const auto& entry : operation_log_entries())
    logged = logged || entry.text.starts_with("session.json read in part");
  EXPECT_TRUE(logged);

  // The session written next names only what came back; the copies of what did not stay.
  *app.session = std::move(*store);
  wait_for_rebuild(app);
  write_session(app, **app.session, true, false);
  ASSERT_TRUE(wait_for_pending_saves(std::chrono::seconds(30)));
  EXPECT_TRUE(fs::is_regular_file(recovery_file_path(run.folder, 4)));
  for (const char* kept : {"unopened-9.vxtl", "unopened-12.vxtl", "unopened-15.vxtl"})
    EXPECT_TRUE(fs::is_regular_file(run.folder / kept)) << kept;
  EXPECT_EQ(read_all(run.folder / "unopened-15.vxtl"), "{ not a document");
  app.session->reset();
  EXPECT_TRUE(jobs::wait_for_threads(std::chrono::seconds(30)));

  // A file that is not JSON at all restores nothing, and the copies still stay, said on the status line.
  PreviousRun broken;
  broken.copy(3, named("three"));
  write_all(broken.folder / "session.json", R"({"clean": fals)");
  AppState second = fresh();
  auto none = restore_session(second, broken.config.path());
  ASSERT_TRUE(none);
  EXPECT_TRUE(fs::is_regular_file(broken.folder / "unopened-3.vxtl"));
  EXPECT_NE(status_text(second).find("changes not reopened kept in: " + (broken.folder / "unopened-3.vxtl").string()),
            std::string::npos)
      << status_text(second);
  none.reset();
  EXPECT_TRUE(jobs::wait_for_threads(std::chrono::seconds(30)));
}

}  // namespace
}  // namespace vx::app
