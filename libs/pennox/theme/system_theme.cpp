// The desktop's light or dark mode. The desktop is asked by its own command-line tools (the settings
// portal through gdbus, else GNOME's settings through gsettings) on a background thread every two
// seconds, so that a frame never waits for the session bus and a change made while the program runs
// is followed: the frame re-applies the theme when the answer moves.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "jobs/thread.hpp"
#include "pennox/theme/theme.hpp"

extern char** environ;

namespace vx::theme {
namespace {

using namespace std::chrono_literals;

// What a query tool printed on its standard output, or nothing when it could not be run, failed or took
// longer than a second (then it is killed).
std::optional<std::string> tool_output(const std::vector<std::string>& argv) {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  if (spawned != 0) {
    ::close(pipe_fds[0]);
    return std::nullopt;
  }
  std::string out;
  const auto until = std::chrono::steady_clock::now() + 1s;
  bool timed_out = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left <= 0ms) {
      timed_out = true;
      break;
    }
    pollfd p{pipe_fds[0], POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    std::array<char, 256> buffer{};
    const ssize_t n = ::read(pipe_fds[0], buffer.data(), buffer.size());
    if (n <= 0) break;
    if (out.size() < 4096) out.append(buffer.data(), static_cast<std::size_t>(n));
  }
  ::close(pipe_fds[0]);
  if (timed_out) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (timed_out || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

// A session bus to ask: one named in the environment, or the user's own socket. Without one the tools would
// try to start a bus of their own.
bool session_bus() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return runtime && *runtime && ::access((std::string(runtime) + "/bus").c_str(), F_OK) == 0;
}

SystemTheme ask_desktop() {
  if (!session_bus()) return SystemTheme::Unknown;
  if (const auto portal = tool_output({"gdbus", "call", "--session", "--timeout", "1", "--dest",
                                       "org.freedesktop.portal.Desktop", "--object-path",
                                       "/org/freedesktop/portal/desktop", "--method",
                                       "org.freedesktop.portal.Settings.Read", "org.freedesktop.appearance",
                                       "color-scheme"}))
    if (const SystemTheme t = color_scheme_answer(*portal); t != SystemTheme::Unknown) return t;
  if (const auto gnome = tool_output({"gsettings", "get", "org.gnome.desktop.interface", "color-scheme"}))
    return color_scheme_answer(*gnome);
  return SystemTheme::Unknown;
}

std::atomic<std::uint8_t> desktop_answer{static_cast<std::uint8_t>(SystemTheme::Unknown)};
std::atomic<bool> watching{false};

void watch_desktop() {
  if (watching.exchange(true)) return;
  const auto started = jobs::spawn_service_thread("system-theme", [] {
    for (;;) {
      const auto now = static_cast<std::uint8_t>(ask_desktop());
      if (desktop_answer.exchange(now) != now) jobs::request_repaint();
      std::this_thread::sleep_for(2s);
    }
  });
  if (!started) watching = false;
}

}  // namespace

SystemTheme color_scheme_answer(std::string_view text) {
  // The portal: "(<<uint32 1>>,)", 1 dark, 2 light, 0 no preference.
  if (const auto at = text.find("uint32 "); at != std::string_view::npos && at + 7 < text.size()) {
    const char v = text[at + 7];
    return v == '1' ? SystemTheme::Dark : v == '2' ? SystemTheme::Light : SystemTheme::Unknown;
  }
  // GNOME: 'prefer-dark', 'prefer-light', 'default'.
  if (text.find("prefer-dark") != std::string_view::npos) return SystemTheme::Dark;
  if (text.find("prefer-light") != std::string_view::npos) return SystemTheme::Light;
  return SystemTheme::Unknown;
}

SystemTheme system_theme() {
  if (const char* v = std::getenv("VEXTREL_SYSTEM_THEME")) {
    const std::string_view s(v);
    return s == "dark" ? SystemTheme::Dark : s == "light" ? SystemTheme::Light : SystemTheme::Unknown;
  }
  watch_desktop();
  return static_cast<SystemTheme>(desktop_answer.load());
}

}  // namespace vx::theme
