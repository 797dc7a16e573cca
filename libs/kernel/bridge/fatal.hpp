#pragma once
// Broken invariants end the program through one crash hook. The crash-report subsystem installs its own
// hook; until then the message goes to the standard error stream. The program aborts after the hook
// returns, so a broken invariant never turns into undefined behaviour.
#include <cstddef>
#include <string_view>

namespace vx::kernel::bridge {

using CrashHook = void (*)(std::string_view message);

// Replaces the hook (nullptr restores the default); returns the previous one.
CrashHook set_crash_hook(CrashHook hook) noexcept;

[[noreturn]] void fatal_error(std::string_view message) noexcept;

// An index checked against a length: fatal when it is outside.
inline std::size_t checked_index(std::size_t n, std::size_t size) noexcept {
  if (n >= size) fatal_error("assertion failed: n < this->size()");
  return n;
}

}  // namespace vx::kernel::bridge
