#include "jobs/fatal.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace vx::jobs {
namespace {

std::atomic<CrashHook> crash_hook{nullptr};

}  // namespace

CrashHook set_crash_hook(CrashHook hook) noexcept { return crash_hook.exchange(hook); }

bool crash_hook_installed() noexcept { return crash_hook.load() != nullptr; }

void fatal_error(std::string_view message) noexcept {
  if (CrashHook hook = crash_hook.load()) {
    hook(message);
  } else {
    std::fprintf(stderr, "fatal error: %.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
  }
  std::abort();
}

}  // namespace vx::jobs
