#pragma once
// For tests that watch threads of their own process come and go.
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace vx::testing {

// Whether a thread of this process bears the name.
inline bool thread_named(std::string_view name) {
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    std::ifstream in(task.path() / "comm");
    std::string comm;
    if (std::getline(in, comm) && comm == name) return true;
  }
  return false;
}

}  // namespace vx::testing
