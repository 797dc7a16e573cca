#pragma once
// Broken invariants end the program through one crash hook. The crash-report code installs its own
// hook; until then the message goes to the standard error stream. The program aborts after the hook
// returns, so a broken invariant never turns into undefined behaviour.
#include <source_location>
#include <string_view>

namespace vx::jobs {

using CrashHook = void (*)(std::string_view message);

// Replaces the hook (nullptr restores the default); returns the previous one.
CrashHook set_crash_hook(CrashHook hook) noexcept;
bool crash_hook_installed() noexcept;

[[noreturn]] void fatal_error(std::string_view message,
                              std::source_location where = std::source_location::current()) noexcept;

// Where the calling thread's fatal_error was called; the hook reads it.
std::source_location fatal_error_location() noexcept;

// Fatal signals are handled on a stack of their own, so that a thread that overflowed its stack still
// gets a report. After use_signal_stacks, every thread started by spawn_thread sets one up; the
// calling thread gets one at once.
void use_signal_stacks() noexcept;
// Sets up the calling thread's signal stack when signal stacks are in use (spawn_thread calls it).
void prepare_signal_stack() noexcept;

}  // namespace vx::jobs
