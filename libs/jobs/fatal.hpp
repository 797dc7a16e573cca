#pragma once
// Broken invariants end the program through one crash hook. The crash-report code installs its own
// hook; until then the message goes to the standard error stream. The program aborts after the hook
// returns, so a broken invariant never turns into undefined behaviour.
#include <string_view>

namespace vx::jobs {

using CrashHook = void (*)(std::string_view message);

// Replaces the hook (nullptr restores the default); returns the previous one.
CrashHook set_crash_hook(CrashHook hook) noexcept;
bool crash_hook_installed() noexcept;

[[noreturn]] void fatal_error(std::string_view message) noexcept;

}  // namespace vx::jobs
