#include "app/documents/session_state.hpp"

#include <gtest/gtest.h>

#include "app/documents/open_documents.hpp"
#include "app/documents/session_restore.hpp"
#include "app/edit/edits.hpp"
#include "app/edit/open_edit.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/session/pending_saves.hpp"
#include "app/session/session_writer.hpp"
#include "app/start/app_start.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/records/settings_records.hpp"
#include "features/tests/fixtures.hpp"
#include "jobs/channel.hpp"
#include "jobs/thread.hpp"
#include "pennox/i18n/text.hpp"
#include "persist/document_io.hpp"
#include "testing/temp_folder.hpp"

namespace vx::app {
namespace {

namespace fs = std::filesystem;
using vx::testing::TempFolder;

AppState fresh() { return init_app_state(doc::Settings{}, doc::new_document()); }

// A change recorded in the journal: the document now differs from what was installed.
void modify(AppState& app, const std::string& name) {
  doc::Document copy = *app.document;
  copy.parts[0].name = name;
  ASSERT_TRUE(replace_document(app, std::move(copy), "rename"));
}

TEST(SessionState, ModifiedDocumentsComeBackAfterAnUnexpectedStop) {
  TempFolder config;
  i18n::LanguageScope english(true);
  {
    AppState app = fresh();
    auto store = restore_session(app, config.path());
    ASSERT_TRUE(store);
    // An untitled, unchanged document is not listed.
    EXPECT_EQ(current_session(app, false).current, kNoCurrentDocument);
    modify(app, "bracket");
    write_session(app, *store, true, false);
    ASSERT_TRUE(wait_for_pending_saves(std::chrono::seconds(30)));
    const fs::path folder = session_folder(config.path());
    EXPECT_TRUE(fs::exists(recovery_file_path(folder, app.document_key)));
    const auto read = read_session(folder);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->session.documents.size(), 1u);
    EXPECT_TRUE(read->session.documents[0].modified);
    EXPECT_EQ(read->session.current, 0u);
    EXPECT_FALSE(read->session.clean);
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::mask, fs::perms::owner_all);
    // The process "stops" here: no close_session, so the file still says not clean.
  }
  {
    // A start whose writer thread cannot start goes on without the session and leaves its files alone,
    // so the start after it still brings the work back.
    AppState without = fresh();
    jobs::testing::fail_next_thread_starts(1);
    EXPECT_FALSE(restore_session(without, config.path()));
    EXPECT_EQ(without.document->parts[0].name, fresh().document->parts[0].name);
    EXPECT_TRUE(!without.status.current || without.status.current->kind != StatusKind::Critical);
    const auto read = read_session(session_folder(config.path()));
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->session.clean);
  }
  AppState next = fresh();
  auto store = restore_session(next, config.path());
  ASSERT_TRUE(store);
  EXPECT_EQ(next.document->parts[0].name, "bracket");
  EXPECT_TRUE(document_modified(next));
  ASSERT_TRUE(next.status.current);
  EXPECT_EQ(next.status.current->text.rfind("Session restored after an unexpected stop", 0), 0u)
      << next.status.current->text;
  EXPECT_EQ(next.status.current->kind, StatusKind::Critical);

  // The exit path writes once, clean; a second call does nothing.
  close_session(next, *store);
  EXPECT_TRUE(store->closed);
  const auto closed = read_session(session_folder(config.path()));
  ASSERT_TRUE(closed);
  EXPECT_TRUE(closed->session.clean);
  close_session(next, *store);
}

// A writer slower than the changes never gathers copies of the document and its history: while the
// last copy waits to be written no other is taken, however many changes come, and the next one, once it
// is written, holds the latest change. A forced pass (the exit) takes its copy all the same.
TEST(SessionState, ARecoveryCopyWaitsUntilTheWriterHasTakenTheLastOne) {
  TempFolder config;
  AppState app = fresh();
  auto channel = jobs::make_channel<SaveMessage>();
  SessionStore store{std::move(channel.sender), session_folder(config.path())};
  // What reached the stalled writer, taken off its queue: the document copies and the last one's name.
  std::string last_name;
  const auto copies = [&] {
    std::size_t n = 0;
    while (auto message = channel.receiver.try_recv()) {
      pending_saves.fetch_sub(1);
      if (const auto* copy = std::get_if<save_message::DocumentSnapshot>(&*message)) {
        ++n;
        last_name = copy->document.parts[0].name;
      }
    }
    return n;
  };
  for (int k = 0; k < 50; ++k) {
    modify(app, "bracket" + std::to_string(k));
    store.last_recovery_at.reset();  // past the quarter second of pacing
    write_session(app, store, false, false);
  }
  EXPECT_EQ(copies(), 1u);
  EXPECT_EQ(last_name, "bracket0");
  store.tally->snapshots.fetch_add(1);  // the writer has written it
  store.last_recovery_at.reset();
  write_session(app, store, false, false);
  EXPECT_EQ(copies(), 1u);
  EXPECT_EQ(last_name, "bracket49");
  modify(app, "final");
  write_session(app, store, true, false);
  EXPECT_EQ(copies(), 1u);
  EXPECT_EQ(last_name, "final");
}

// The recovery copy reads back as the document and its history stand, redo list included, the history
// cut to its last 500 steps; parameter changes that follow, each with its copy, keep reading back so.
TEST(SessionState, TheRecoveryCopyReadsBackAsTheDocumentAndItsHistory) {
  TempFolder config;
  i18n::LanguageScope english(true);
  AppState app = fresh();
  auto store = restore_session(app, config.path());
  ASSERT_TRUE(store);
  const fs::path copy_path = recovery_file_path(session_folder(config.path()), app.document_key);
  std::vector<doc::Parameter> list;
  for (int i = 0; i < 40; ++i) list.push_back({"p" + std::to_string(i), std::to_string(i) + " mm", doc::Unit::Length});
  const auto change = [&](int k) {
    list[static_cast<std::size_t>(k) % list.size()].expression = std::to_string(k) + " mm + 1 mm";
    ASSERT_TRUE(doc::edit_parameters(*app.journal, *app.document, doc::Scope::Global, list, false));
  };
  const auto expect_copy_as_app = [&](std::size_t done) {
    write_session(app, *store, true, false);
    ASSERT_TRUE(wait_for_pending_saves(std::chrono::seconds(60)));
    auto copy = persist::read_document_file(copy_path);
    ASSERT_TRUE(copy) << persist::persist_error_text(copy.error());
    EXPECT_TRUE(copy->warnings.empty()) << copy->warnings.front();
    EXPECT_EQ(copy->document, *app.document);
    ASSERT_EQ(copy->history.done.size(), done);
    EXPECT_TRUE(std::equal(copy->history.done.begin(), copy->history.done.end(), app.journal->done.end() - done));
    EXPECT_EQ(copy->history.undone, app.journal->undone);
  };
  for (int k = 0; k < 503; ++k) change(k);
  ASSERT_TRUE(doc::undo_history_step(*app.journal, *app.document));
  ASSERT_TRUE(doc::undo_history_step(*app.journal, *app.document));
  expect_copy_as_app(500);
  for (int k = 503; k < 506; ++k) {
    change(k);
    expect_copy_as_app(500);
  }
  close_session(app, *store);
}

// A sketch open in its editor, never written back: its work reaches the recovery copy as one more step
// of the history, and the copy follows the editor's changes (taken at most twice a second unless
// forced).
TEST(SessionState, TheRecoveryCopyHoldsTheWorkOfTheOpenEditor) {
  TempFolder config;
  i18n::LanguageScope english(true);
  doc::Document plate_document = doc::new_document();
  plate_document.parts[0] = features::testing::plate();
  AppState app = init_app_state(doc::Settings{}, std::move(plate_document));
  wait_for_rebuild(app);
  auto store = restore_session(app, config.path());
  ASSERT_TRUE(store);
  const fs::path copy_path = recovery_file_path(session_folder(config.path()), app.document_key);
  auto width_in_copy = [&]() -> double {
    EXPECT_TRUE(wait_for_pending_saves(std::chrono::seconds(30)));
    auto copy = persist::read_document_file(copy_path);
    if (!copy) return -1;
    double w = 0;
    const auto* f = doc::find_feature(copy->document.parts[0], doc::FeatureId{1});
    for (const auto& p : std::get<doc::feature_kind::Sketch>(f->kind).value.sketch.points) w = std::max(w, p.pos.x);
    return w;
  };
  auto open_with_width = [&](double width) {
    doc::Feature working = *doc::find_feature(app.document->parts[0], doc::FeatureId{1});
    std::get<doc::feature_kind::Sketch>(working.kind).value.sketch = features::testing::rectangle(0, 0, width, 30);
    begin_open_edit(app, EditMode::Sketch, std::move(working));
  };

  // Opened unchanged: a copy of the document as it is, no extra step.
  begin_open_edit(app, EditMode::Sketch, *doc::find_feature(app.document->parts[0], doc::FeatureId{1}));
  ASSERT_TRUE(pending_edit_feature(app));
  write_session(app, *store, true, false);
  EXPECT_EQ(width_in_copy(), 40);
  EXPECT_TRUE(persist::read_document_file(copy_path)->history.done.empty());

  open_with_width(60);
  const auto hashed_at = std::chrono::steady_clock::now();
  write_session(app, *store, true, false);
  EXPECT_EQ(width_in_copy(), 60);
  auto copy = persist::read_document_file(copy_path);
  ASSERT_EQ(copy->history.done.size(), 1u);
  EXPECT_EQ(doc::history_step_label(copy->history.done[0]), "Edit " + app.document->parts[0].features[0].name);
  EXPECT_EQ(app.journal->done.size(), 0u);  // the document itself waits for the editor to close

  // Within half a second an unforced pass keeps the last hash: no new copy; forced, the change goes.
  open_with_width(70);
  write_session(app, *store, false, false);
  const bool within = std::chrono::steady_clock::now() - hashed_at < std::chrono::milliseconds(450);
  if (within) {
    EXPECT_EQ(width_in_copy(), 60);  // a slow machine may have let the half second pass
  }
  write_session(app, *store, true, false);
  EXPECT_EQ(width_in_copy(), 70);

  // A working copy whose feature left the part, or in another mode, is no edit in progress.
  app.edit_mode = EditMode::Form;
  EXPECT_FALSE(pending_edit_feature(app));
  app.edit_mode = EditMode::Sketch;
  app.editing_feature = doc::FeatureId{99};
  EXPECT_FALSE(pending_edit_feature(app));
  close_session(app, *store);
}

// A sketch editor moves the history marker to the edited feature for as long as it is open; the session
// keeps the user's own marker, so a restore after a stop mid-edit does not leave the part rolled back.
TEST(SessionState, TheMarkerWrittenDuringAnEditIsTheUsersOwn) {
  doc::Document plate_document = doc::new_document();
  plate_document.parts[0] = features::testing::plate();
  ASSERT_GE(plate_document.parts[0].features.size(), 2u);
  AppState app = init_app_state(doc::Settings{}, std::move(plate_document));
  wait_for_rebuild(app);
  const doc::FeatureId sketch = app.document->parts[0].features[0].id;

  ASSERT_TRUE(open_feature_editor(app, sketch, true));
  ASSERT_TRUE(app.rollback_marker.active);  // the editor's own, at the sketch
  EXPECT_EQ(current_session(app, false).view.marker, std::nullopt);
  leave_open_edit(app);

  app.rollback_marker = {true, 2};
  ASSERT_TRUE(open_feature_editor(app, sketch, true));
  ASSERT_EQ(app.rollback_marker.position, 1u);
  EXPECT_EQ(current_session(app, false).view.marker, std::optional<doc::Index>{2});
  leave_open_edit(app);
}

}  // namespace
}  // namespace vx::app
