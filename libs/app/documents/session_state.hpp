#pragma once
// The session of a running application: the records of session.json built from the open documents,
// the recovery copies of documents with unsaved changes sent to the session writer thread (paced: a
// round at most every 250 ms, the session text at most once a second unless forced), the final clean
// write at exit, and the restore at start-up. UI thread only; the thread does the writing.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/session/session_file.hpp"
#include "app/session/session_writer.hpp"
#include "app/state/app_state.hpp"
#include "app/state/open_document.hpp"

namespace vx::app {

struct SessionStore {
  jobs::Sender<SaveMessage> sender;
  std::filesystem::path folder;
  std::optional<std::string> last_text{};
  std::optional<std::chrono::steady_clock::time_point> last_text_at{};
  std::optional<std::chrono::steady_clock::time_point> last_recovery_at{};
  // document key -> (journal revision, edit hash) of the last recovery copy sent
  std::map<std::uint64_t, std::pair<std::uint64_t, std::uint64_t>> recovered{};
  std::optional<ViewState> pending_view{};
  bool closed = false;
  std::shared_ptr<SaveTally> tally = std::make_shared<SaveTally>();  // shared with the writer thread
  std::uint64_t sent = 0;                                            // messages handed to the writer
  std::uint64_t snapshots_sent = 0;                                  // of them, document copies
  // The hash of the text form of the feature open in an editor, and when it was taken.
  std::uint64_t edit_hash = 0;
  std::optional<std::chrono::steady_clock::time_point> edit_hash_at{};
  // The file naming the documents whose restore has begun and not yet ended (read, then rebuilt): a start
  // that finds it leaves them out. Removed by write_session once nothing runs.
  std::optional<std::filesystem::path> opening{};
};

// The feature open in the sketcher, the Form workspace or the 3D sketch editor with its edit in
// progress: the editor's working copy, while the feature is still in the active part with the kind of
// the editor's mode. None otherwise.
std::optional<doc::Feature> pending_edit_feature(const AppState& app);

// True while every message sent to the writer reached the disk and no write has ever failed.
bool session_copies_confirmed(const SessionStore& store);

// The entries of the parked documents worth reopening, in tab order: those with a path or unsaved changes.
std::vector<SessionDocument> reopen_entries(std::span<const OpenDocument> documents);

// The session file of the application as it stands (`clean` as given).
SessionFile current_session(const AppState& app, bool clean);

// Called every frame (not forced) and by close_session (forced, clean). Ends the restore's marker once
// no rebuild, assembly job or document job runs.
void write_session(AppState& app, SessionStore& store, bool force, bool clean);
// The final write at exit; waits up to 60 s for the thread. A second call does nothing.
void close_session(AppState& app, SessionStore& store);

}  // namespace vx::app
