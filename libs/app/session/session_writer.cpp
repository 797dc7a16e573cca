#include "app/session/session_writer.hpp"

#include "app/session/pending_saves.hpp"
#include "app/session/session_file.hpp"
#include "jobs/catalogue.hpp"
#include "jobs/thread.hpp"
#include "pennox/posix/heap.hpp"
#include "persist/atomic_write.hpp"
#include "persist/config.hpp"
#include "persist/document_io.hpp"

namespace vx::app {
namespace {

constexpr unsigned kPrivateFile = 0600;

bool is_autosave_name(std::string_view name) {
  return name.size() >= 4 && name.starts_with("doc-") && name.ends_with(".vxtl");
}

// Straight into the file, one history step at a time: the whole text of a long history would take
// several times the history's own memory. On any failure the previous copy stays.
bool write_snapshot(const save_message::DocumentSnapshot& snapshot) {
  return persist::write_document_file(snapshot.document, persist::history_refs(snapshot.journal), persist::kAutosave,
                                      std::nullopt, snapshot.path, kPrivateFile)
      .has_value();
}

// True once the file is written; the clean-up after it may fail without harm.
bool write_session_text(const save_message::SessionText& session) {
  if (!persist::write_file_atomically(session.text, session.path, kPrivateFile)) return false;
  // Only a session file that reached the disk may retire the copies it no longer names.
  std::error_code ec;
  std::filesystem::directory_iterator it(session.path.parent_path(), ec);
  if (ec) return true;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) return true;
    const std::filesystem::path entry = it->path();
    if (!is_autosave_name(persist::path_text(entry.filename()))) continue;
    bool kept = false;
    for (const auto& keep : session.keep) kept = kept || keep == entry;
    if (!kept) {
      std::error_code ignored;
      std::filesystem::remove(entry, ignored);
    }
  }
  return true;
}

}  // namespace

void run_session_writer(jobs::Receiver<SaveMessage> receiver, std::shared_ptr<SaveTally> tally) {
  for (;;) {
    auto first = receiver.recv();
    if (!first) return;
    std::vector<SaveMessage> batch;
    batch.push_back(std::move(*first));
    while (auto more = receiver.try_recv()) batch.push_back(std::move(*more));
    const save_message::SessionText* session = nullptr;
    std::uint64_t written = 0, texts = 0, snapshots = 0;
    bool failed = false;
    for (const SaveMessage& message : batch) {
      if (const auto* snapshot = std::get_if<save_message::DocumentSnapshot>(&message)) {
        if (write_snapshot(*snapshot)) ++written;
        else failed = true;
        ++snapshots;
      } else {
        session = &std::get<save_message::SessionText>(message);
        ++texts;
      }
    }
    if (session) {
      if (write_session_text(*session)) written += texts;
      else failed = true;
    }
    // Told before the pending count drops, so that whoever waited for it reads the tally complete.
    if (tally) {
      tally->written.fetch_add(written);
      if (failed) tally->failed.store(true);
    }
    // Once the batch's messages are freed: the window takes its next copies after this.
    const std::size_t handled = batch.size();
    batch.clear();
    // A copy's text and record tree grow with the history, so each is larger than the last: the
    // writer thread's heap would keep every one of them freed but held, a few times the history's size
    // per change.
    if (snapshots > 0) posix::return_freed_heap();
    if (tally) tally->snapshots.fetch_add(snapshots);
    pending_saves.fetch_sub(handled);
  }
}

std::optional<jobs::Sender<SaveMessage>> start_session_writer(std::shared_ptr<SaveTally> tally) {
  auto [sender, receiver] = jobs::make_channel<SaveMessage>();
  auto started =
      jobs::spawn_thread(jobs::kSessionThread, [receiver = std::move(receiver), tally = std::move(tally)]() mutable {
        run_session_writer(std::move(receiver), std::move(tally));
      });
  if (!started) return std::nullopt;
  return std::move(sender);
}

bool send_save(const jobs::Sender<SaveMessage>& sender, SaveMessage message) {
  pending_saves.fetch_add(1);
  if (sender.send(std::move(message))) return true;
  pending_saves.fetch_sub(1);
  return false;
}

}  // namespace vx::app
