/*
 * Ends the program on a broken invariant, reporting through a replaceable hook or, without one, on
 * stderr.
 */
#include "kernel/bridge/fatal.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace vx::kernel::bridge {
namespace {

std::atomic<CrashHook> crash_hook{nullptr};

}  // namespace

CrashHook set_crash_hook(CrashHook hook) noexcept { return crash_hook.exchange(hook); }

void fatal_error(std::string_view message) noexcept {
  // One load into a local, so a concurrent swap cannot clear the hook between test and call.
  if (CrashHook hook = crash_hook.load()) {
    hook(message);
  } else {
    std::fprintf(stderr, "fatal error: %.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
  }
  // Also reached when the hook returns.
  std::abort();
}

}  // namespace vx::kernel::bridge
