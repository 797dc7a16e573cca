#include "app/web/update_prompt.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "persist/config.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {

namespace {

std::string text(std::string_view fr, std::string_view en) { return std::string(i18n::ui(fr, en)); }

}  // namespace

UpdatePromptView update_prompt_view(const UpdateState& update, std::string_view installed_version) {
  UpdatePromptView v;
  v.checking = update.check.has_value();
  if (update.offer) {
    v.available = fmt::format("{} {} {} ({} {}).", "Vextrel", version_text(update.offer->version),
                              i18n::ui("est disponible", "is available"),
                              i18n::ui("version installee :", "installed version:"), installed_version);
    v.installer_name = update.offer->file_name;
    v.details = update.offer->description;
  }
  if (update.download) {
    const std::uint64_t received = update.download->received ? update.download->received->load() : 0;
    const std::uint64_t total = update.download->total ? update.download->total->load() : 0;
    const float fraction =
        total == 0 ? 0.0f : std::min(1.0f, static_cast<float>(static_cast<double>(received) / static_cast<double>(total)));
    v.progress = fraction;
    v.progress_text = fmt::format("{} {:.0f} %", i18n::ui("Telechargement", "Downloading"), fraction * 100.0f);
  }
  if (update.installer) {
    v.installer = update.installer;
    v.downloaded = fmt::format("{} {}. {}", i18n::ui("Telechargement termine et verifie :", "Download complete and verified:"),
                               persist::path_text(*update.installer),
                               i18n::ui("Vextrel ne lance pas les programmes d'installation.",
                                        "Vextrel does not run installers."));
  }
  v.message = update.message;

  using S = PromptButtonStyle;
  using E = PromptButtonEffect;
  if (update.installer) {
    v.buttons = {{"copy", text("Copier le chemin", "Copy the path"), S::Main, E::CopyPath, UpdateAction::Install},
                 {"", text("Plus tard", "Later"), S::Plain, E::Later, UpdateAction::Install}};
  } else if (update.download) {
    v.buttons = {{"", text("Annuler", "Cancel"), S::Plain, E::Action, UpdateAction::CancelDownload}};
  } else if (!update.offer) {
    v.buttons = {{"", text("Fermer", "Close"), S::Plain, E::Later, UpdateAction::Install}};
    if (!v.checking)
      v.buttons.push_back({"", text("Rechercher a nouveau", "Check again"), S::Secondary, E::Action, UpdateAction::CheckNow});
  } else {
    v.buttons = {{"download", text("Telecharger et installer", "Download and install"), S::Main, E::Action, UpdateAction::Download},
                 {"", text("Plus tard", "Later"), S::Plain, E::Later, UpdateAction::Install},
                 {"", text("Ignorer cette version", "Skip this version"), S::Secondary, E::Action, UpdateAction::SkipVersion}};
  }
  return v;
}

}  // namespace vx::app
