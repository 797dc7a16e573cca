#pragma once
// The application state's construction: the options a program starts it with, a state around one
// document, and the state a program starts from, with its session, services and preferences.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/state/app_state.hpp"

namespace vx::app {

struct AppOptions {
  bool window = false;
  std::shared_ptr<UiWaker> ui;
  // Restores the last session and keeps recovery copies (always with a window).
  bool session = false;
  // Starts the control server and the automatic update check, as the preferences allow (always with a
  // window).
  bool services = false;
  // The program's arguments after its own path: the first one, when it names a regular file, is opened.
  std::vector<std::string> arguments{};
  // Seconds since 1970 for the update check's once-a-day rule; none: the system clock.
  std::optional<std::uint64_t> now{};
};

// A complete state with `document` active and evaluated (waits for its first rebuild).
AppState init_app_state(const doc::Settings& settings, doc::Document document, AppOptions options = {});

// The state the program starts from, without what only a window has (fonts, themes, graphics): settings
// from the stored appearance, a new document, the operation log file when there is a configuration
// folder, and the stored preferences applied. Writes preferences only when built with a window. With a
// window or when asked, the documents of the last session come back and the session writer starts, the
// control server starts and the update check runs when it is due. The document named by the first
// argument opens in the background, as any open does.
AppState build_app_state(const persist::Preferences& preferences, AppOptions options = {});

}  // namespace vx::app
