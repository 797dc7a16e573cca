/*
 * Runs the session writer against temporary folders and checks which files it leaves and what it
 * counts. Messages go through a channel with send_save; the writer is then run either on the
 * calling thread, which makes batching predictable, or on its own thread. The global pending_saves
 * links the tests, so it is set to zero before messages are sent.
 */
#include "app/session/session_writer.hpp"

#include <gtest/gtest.h>

#include "app/session/pending_saves.hpp"
#include "app/session/session_file.hpp"
#include "persist/document_io.hpp"
#include "testing/temp_folder.hpp"

namespace vx::app {
namespace {

namespace fs = std::filesystem;
using vx::testing::read_all;
using vx::testing::TempFolder;
using vx::testing::write_all;

// With the default empty keep list, writing this session deletes the recovery copies in the
// folder, as the "fourth" write below shows for doc-7.
save_message::SessionText session(const fs::path& folder, std::string text, std::vector<fs::path> keep = {}) {
  return {std::move(keep), folder / "session.json", std::move(text)};
}

save_message::DocumentSnapshot snapshot(const fs::path& folder, std::uint64_t key, std::string part_name) {
  doc::Document document = doc::new_document();
  document.parts[0].name = std::move(part_name);
  return {recovery_file_path(folder, key), std::move(document), {}};
}

// Sends everything, lets go of the sender and runs the writer here: one batch, then the end.
void run_all(const fs::path&, std::vector<SaveMessage> messages, std::shared_ptr<SaveTally> tally = nullptr) {
  auto [sender, receiver] = jobs::make_channel<SaveMessage>();
  // A failed ASSERT here returns from this helper only; the calling test carries on without the
  // writer having run.
  for (auto& m : messages) ASSERT_TRUE(send_save(sender, std::move(m)));
  { auto gone = std::move(sender); }
  // The writer runs on this thread and ends when the channel has no sender left, so the sender
  // must be gone before this call or it would wait forever.
  run_session_writer(std::move(receiver), std::move(tally));
}

TEST(SessionWriter, OneBatchWritesCopiesThenTheNewestSessionAndRetiresTheRest) {
  TempFolder dir;
  const fs::path folder = dir.path();
  // Only doc-12 is a recovery copy by name, so it alone is retired; the other two files must
  // survive.
  write_all(folder / "doc-12.vxtl", "stale");
  write_all(folder / "doc-notes.txt", "mine");
  write_all(folder / "session.json.tmp", "left over");
  pending_saves = 0;
  std::vector<SaveMessage> batch;
  batch.emplace_back(session(folder, "first"));
  batch.emplace_back(snapshot(folder, 7, "bracket"));
  batch.emplace_back(session(folder, "second"));
  // Key 7 has to be listed here, or the copy written in this same batch would be deleted with
  // doc-12.
  batch.emplace_back(session(folder, "third", {recovery_file_path(folder, 7)}));
  auto tally = std::make_shared<SaveTally>();
  run_all(folder, std::move(batch), tally);
  EXPECT_EQ(pending_saves.load(), 0u);
  EXPECT_EQ(tally->written.load(), 4u);  // the replaced session texts count with the one written
  EXPECT_FALSE(tally->failed.load());
  EXPECT_EQ(read_all(folder / "session.json"), "third");
  EXPECT_FALSE(fs::exists(folder / "doc-12.vxtl"));
  EXPECT_TRUE(fs::exists(folder / "doc-notes.txt"));
  EXPECT_TRUE(fs::exists(folder / "session.json.tmp"));
  auto copy = persist::read_document_file(folder / "doc-7.vxtl");
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->document.parts[0].name, "bracket");
  for (const char* name : {"session.json", "doc-7.vxtl"})
    EXPECT_EQ(fs::status(folder / name).permissions() & fs::perms::mask, fs::perms::owner_read | fs::perms::owner_write)
        << name;

  // Once the document is saved its copy leaves the keep list and the next session write deletes it.
  run_all(folder, {session(folder, "fourth")});
  EXPECT_FALSE(fs::exists(folder / "doc-7.vxtl"));
  EXPECT_EQ(read_all(folder / "session.json"), "fourth");
}

TEST(SessionWriter, FailedWritesChangeNothingAndStillCountBack) {
  TempFolder dir;
  const fs::path missing = dir.path() / "gone";
  write_all(dir.path() / "doc-3.vxtl", "keep me");
  pending_saves = 0;
  std::vector<SaveMessage> batch;
  batch.emplace_back(snapshot(missing, 3, "x"));
  batch.emplace_back(session(missing, "text"));
  auto tally = std::make_shared<SaveTally>();
  run_all(missing, std::move(batch), tally);
  EXPECT_EQ(pending_saves.load(), 0u);
  // The two counters differ on failure: pending_saves drops for both messages, written for
  // neither.
  EXPECT_EQ(tally->written.load(), 0u);
  EXPECT_TRUE(tally->failed.load());
  EXPECT_EQ(read_all(dir.path() / "doc-3.vxtl"), "keep me");
  EXPECT_FALSE(fs::exists(missing));
}

TEST(SessionWriter, TheThreadProcessesEverythingSentBeforeItsSenderWent) {
  TempFolder dir;
  pending_saves = 0;
  {
    auto sender = start_session_writer();
    ASSERT_TRUE(sender);
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(send_save(*sender, session(dir.path(), "text " + std::to_string(i))));
  }
  // The writes happen on another thread, so the file is read only after the count is back to zero.
  ASSERT_TRUE(wait_for_pending_saves(std::chrono::seconds(30)));
  // However the 20 messages split into batches, the last one sent, i = 19, wins.
  EXPECT_EQ(read_all(dir.path() / "session.json"), "text 19");
  EXPECT_EQ(recovery_file_path(dir.path(), 42), dir.path() / "doc-42.vxtl");
}

}  // namespace
}  // namespace vx::app
