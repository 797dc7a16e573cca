#pragma once
// The session writer thread (jobs::kSessionThread): every disk write of the session (the autosave copies of
// documents with unsaved changes, then session.json) happens here, so the UI thread only copies and
// sends. Files are private to the user (0600) and land by temporary file and rename.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "jobs/channel.hpp"

namespace vx::app {

namespace save_message {
// One document's autosave copy: the copies it writes, the journal already cut to what it keeps, its
// steps shared with the document's journal rather than copied.
struct DocumentSnapshot {
  std::filesystem::path path;
  doc::Document document;
  doc::SharedHistory journal;
};
// session.json: its text, and the autosave copies it refers to (every other doc-*.vxtl beside it goes).
struct SessionText {
  std::vector<std::filesystem::path> keep;
  std::filesystem::path path;
  std::string text;
};
}  // namespace save_message
using SaveMessage = std::variant<save_message::DocumentSnapshot, save_message::SessionText>;

// What the writer tells the UI thread: how many messages it handled with success (a session text
// replaced by a newer one in the same batch counts with it), and whether any write ever failed. Quitting
// trusts the recovery copies only while every message sent has been counted here and nothing failed.
struct SaveTally {
  std::atomic<std::uint64_t> written{0};
  std::atomic<bool> failed{false};
  std::atomic<std::uint64_t> snapshots{0};  // document copies taken off the queue and written or failed
};

// The thread's body: batches of waiting messages, documents first, the newest session text last and
// only then the clean-up; returns once every sender is gone and the queue is empty.
void run_session_writer(jobs::Receiver<SaveMessage> receiver, std::shared_ptr<SaveTally> tally = nullptr);

// Starts the thread; none when it cannot start.
std::optional<jobs::Sender<SaveMessage>> start_session_writer(std::shared_ptr<SaveTally> tally = nullptr);

// Counts the message in pending_saves, and back out when the thread is gone.
bool send_save(const jobs::Sender<SaveMessage>& sender, SaveMessage message);

}  // namespace vx::app
