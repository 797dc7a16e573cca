#pragma once
// Files and folders opened with the desktop's own program (xdg-open), started without a shell with the
// path as its one argument and never waited for; a program that cannot start says so on the status line.
#include <memory>
#include <string>

namespace vx::app {

struct AppState;

// The openers still running, reaped as they end.
struct DesktopOpeners;

// The file itself; true when the program started.
bool open_with_desktop(AppState& app, const std::string& path);
// The folder that holds the file.
bool show_in_folder(AppState& app, const std::string& path);
// Forgets the openers that have ended.
void reap_desktop_openers(AppState& app);

}  // namespace vx::app
