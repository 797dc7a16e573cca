#pragma once
// The application's side of the update check: the check and the download it runs, the offer, the
// prompt's message, and what the prompt's answers do. The window polls once per frame; a windowless
// state polls when it likes. UI thread only.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/base/status.hpp"
#include "app/web/update.hpp"

namespace vx::app {

struct AppState;

struct UpdateCheckJob {
  jobs::Receiver<UpdateCheckOutcome> outcome;
  bool manual = false;  // asked for by the user, not started with the program
};

struct UpdateMessage {
  std::string text;
  StatusKind kind = StatusKind::Ok;
  bool operator==(const UpdateMessage&) const = default;
};

struct UpdateState {
  std::optional<UpdateCheckJob> check;
  std::optional<UpdateInfo> offer;
  std::optional<UpdateMessage> message;
  std::optional<InstallerDownload> download;
  std::optional<std::filesystem::path> installer;  // downloaded and verified
  bool prompt_open = false;
  // The preference for a check at every start, as the prompt's check box shows it.
  bool check_at_start = true;
};

// The prompt's answers.
enum class UpdateAction : std::uint8_t { Install = 0, CancelDownload = 1, Download = 2, SkipVersion = 3, CheckNow = 4 };

// Starts a check unless one runs. A manual one opens the prompt at once without the last message, and
// makes a running automatic check manual.
void start_update_check(AppState& app, bool manual);

// Takes the check's and the download's outcomes without waiting: the check time goes into the
// preferences (when the state writes them), and the outcome becomes the prompt's offer or message.
void poll_update(AppState& app);

// Carries out one answer of the prompt. "Install" runs nothing: the verified installer's path is shown,
// for the user to run it.
void apply_update_action(AppState& app, UpdateAction action);

// The prompt's automatic-checks switch, kept in the state and stored in the preferences when the state
// writes them.
void set_automatic_update_checks(AppState& app, bool on);

// "0.4.0": the form `update_skipped` stores.
std::string version_text(const Version& version);

}  // namespace vx::app
