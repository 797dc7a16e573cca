#pragma once
// A benchmark's scratch folders in the temporary directory, removed when the program ends: at its exit, and
// when it is interrupted or terminated (Ctrl C, a runner's timeout), so that no run leaves its files behind.
// The list is never destroyed: a function-local static made during a folder's first use would be gone before
// the exit handler that reads it.
#include <stdlib.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace vx::bench {

namespace scratch_detail {

inline std::vector<std::string>& folders() {
  static auto* list = new std::vector<std::string>();
  return *list;
}

inline void remove_folders() {
  for (const std::string& folder : folders()) {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
}

// Not async-signal-safe in principle; the program ends right after, by the signal's default action.
inline void remove_and_reraise(int signal) {
  remove_folders();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace scratch_detail

// A new, empty folder named `prefix`-XXXXXX, removed with its content when the program ends; empty when the
// temporary directory refuses it.
inline std::string scratch_folder(const std::string& prefix) {
  static const bool installed = [] {
    std::atexit(scratch_detail::remove_folders);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, scratch_detail::remove_and_reraise);
    return true;
  }();
  (void)installed;
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) return {};
  scratch_detail::folders().push_back(pattern);
  return pattern;
}

}  // namespace vx::bench
