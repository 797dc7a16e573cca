#include "app/session/session_state.hpp"

#include <gtest/gtest.h>

#include "app/documents/open_documents.hpp"
#include "app/session/pending_saves.hpp"
#include "app/session/session_restore.hpp"
#include "app/state/edits.hpp"
#include "doc-model/records/settings_records.hpp"
#include "pennox/i18n/text.hpp"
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

}  // namespace
}  // namespace vx::app
