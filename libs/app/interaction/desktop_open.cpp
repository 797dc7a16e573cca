/*
 * Starts xdg-open on a file or on its folder and keeps the started children in a list shared
 * through app.interaction. A start first reaps the children that have ended, so finished openers
 * do not pile up. A failed start warns on the status line and adds nothing to the list.
 */
#include "app/interaction/desktop_open.hpp"

#include <filesystem>
#include <vector>

#include "app/base/status.hpp"
#include "app/interaction/interaction_state.hpp"
#include "app/state/app_state.hpp"
#include "jobs/child_process.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {

struct DesktopOpeners {
  std::vector<jobs::ChildProcess> running;
};

namespace {

bool start_opener(AppState& app, const std::string& argument) {
  reap_desktop_openers(app);
  auto child = jobs::ChildProcess::start({"xdg-open", argument}, jobs::ChildStream::Discard, jobs::ChildStream::Discard);
  if (!child) {
    set_status(app.status,
               i18n::ui("Impossible d'ouvrir : le programme xdg-open ne demarre pas", "Cannot open: the xdg-open program does not start"),
               StatusKind::Warn);
    return false;
  }
  auto& openers = app.interaction->desktop_openers;
  if (!openers) openers = std::make_shared<DesktopOpeners>();
  openers->running.push_back(std::move(*child));
  return true;
}

}  // namespace

bool open_with_desktop(AppState& app, const std::string& path) { return start_opener(app, path); }

bool show_in_folder(AppState& app, const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // A bare name such as "a.pdf" has no parent path, so "." stands for the current folder.
  return start_opener(app, folder.empty() ? std::string(".") : folder.string());
}

void reap_desktop_openers(AppState& app) {
  auto& openers = app.interaction->desktop_openers;
  if (!openers) return;
  std::erase_if(openers->running, [](jobs::ChildProcess& child) {
    // A child stays only while poll succeeds without an exit value; a failed poll drops it too.
    const auto ended = child.poll();
    return !ended || ended->has_value();
  });
}

}  // namespace vx::app
