#include "app/web/update_state.hpp"

#include <chrono>

#include <fmt/format.h>

#include "app/state/app_state.hpp"
#include "persist/config.hpp"
#include "persist/preferences.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

std::uint64_t seconds_now() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  return seconds > 0 ? static_cast<std::uint64_t>(seconds) : 0;
}

// The version the user chose to skip, from the stored preferences.
std::optional<std::string> skipped_version() {
  const auto path = persist::preferences_path();
  if (!path) return std::nullopt;
  return persist::load_preferences_at(*path).update_skipped;
}

void take_check_outcome(AppState& app, UpdateState& update) {
  auto received = update.check->outcome.try_recv();
  if (!received && received.error() == jobs::RecvError::Empty) return;
  const bool manual = update.check->manual;
  update.check.reset();  // a new check may start
  if (!received) return;
  if (app.persist_preferences)
    persist::update_preferences([now = seconds_now()](persist::Preferences& p) { p.update_checked = now; });
  UpdateCheckOutcome& outcome = *received;
  if (!outcome) {
    if (manual)
      update.message = UpdateMessage{
          fmt::format("{} : {}", i18n::ui("Recherche impossible", "Check failed"), outcome.error()),
          StatusKind::Critical};
    return;
  }
  if (!*outcome) {
    if (manual) {
      update.offer.reset();
      update.message = UpdateMessage{
          fmt::format("Vextrel {}{}", kVersion, i18n::ui(" est a jour.", " is up to date.")), StatusKind::Ok};
    }
    return;
  }
  if (update.installer) return;
  if (!manual && skipped_version() == version_text((*outcome)->version)) return;
  update.offer = std::move(**outcome);
  update.prompt_open = true;
  update.message.reset();
}

void take_download_outcome(AppState& app, UpdateState& update) {
  auto received = update.download->outcome.try_recv();
  if (!received && received.error() == jobs::RecvError::Empty) {
    if (app.ui) app.ui->request_repaint(std::chrono::milliseconds(200));  // the progress moves
    return;
  }
  update.download.reset();
  if (!received) return;
  if (!*received) {
    update.message = UpdateMessage{std::move(received->error()), StatusKind::Critical};
    return;
  }
  update.installer = std::move(**received);
  update.prompt_open = true;
}

}  // namespace

std::string version_text(const Version& version) {
  return fmt::format("{}.{}.{}", version.major, version.minor, version.patch);
}

void start_update_check(AppState& app, bool manual) {
  UpdateState& update = *app.update;
  if (manual) {
    update.prompt_open = true;
    update.message.reset();
  }
  if (update.check) {
    update.check->manual = update.check->manual || manual;
    return;
  }
  update.check = UpdateCheckJob{start_update_check(), manual};
}

void poll_update(AppState& app) {
  UpdateState& update = *app.update;
  if (update.check) take_check_outcome(app, update);
  if (update.download) take_download_outcome(app, update);
}

void apply_update_action(AppState& app, UpdateAction action) {
  UpdateState& update = *app.update;
  switch (action) {
    case UpdateAction::Install:
      // A downloaded installer is never started by the program: the user runs the verified file.
      if (update.installer)
        update.message = UpdateMessage{fmt::format("{} : {}",
                                                   i18n::ui("Programme d'installation verifie", "Verified installer"),
                                                   persist::path_text(*update.installer)),
                                       StatusKind::Ok};
      return;
    case UpdateAction::CancelDownload:
      if (update.download) update.download->cancel->store(true);
      return;
    case UpdateAction::Download:
      if (!update.offer) return;
      update.message.reset();
      // The download it replaces stops: two would write the same receiving file.
      if (update.download) update.download->cancel->store(true);
      update.download = start_installer_download(*update.offer);
      return;
    case UpdateAction::SkipVersion: {
      std::optional<UpdateInfo> offer = std::move(update.offer);
      update.offer.reset();
      if (offer && app.persist_preferences)
        persist::update_preferences(
            [skipped = version_text(offer->version)](persist::Preferences& p) { p.update_skipped = skipped; });
      update.prompt_open = false;
      return;
    }
    case UpdateAction::CheckNow: start_update_check(app, true); return;
  }
}

void set_automatic_update_checks(AppState& app, bool on) {
  app.update->check_at_start = on;
  if (app.persist_preferences) persist::update_preferences([on](persist::Preferences& p) { p.update_check = on; });
}

}  // namespace vx::app
