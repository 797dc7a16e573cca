#pragma once
// Crash reports. A fatal error on any thread (a broken invariant through jobs::fatal_error, an
// exception that reached std::terminate, or a fatal signal: SEGV, BUS, ILL, FPE, ABRT) writes a plain
// text report, in French, into CONFIG/crash, lets the session writer finish its recovery copies (20 s at
// most), tells the standard error stream, shows the window program's message box and ends the process
// with exit code 3. A fatal signal's report is written with async-signal-safe calls only, from buffers
// prepared at installation. The message box is drawn by a process of its own, the window program
// started again with kCrashMessageOption and the report's path: nothing draws inside the failing one.
#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/log/local_time.hpp"
#include "control/version.hpp"

namespace vx::app {

using control::kVersion;
inline constexpr int kCrashExitCode = 3;
// "<program> --crash-message [report]" shows the message box and ends once it is answered.
inline constexpr std::string_view kCrashMessageOption = "--crash-message";
// How long a crash waits for its message box to be answered before the process ends anyway.
inline constexpr std::chrono::seconds kCrashMessageWait{20};

// CONFIG/crash.
std::filesystem::path crash_folder(const std::filesystem::path& config);

// What a report says.
struct CrashFacts {
  LocalTime time;
  std::string message;
  std::string location;  // "{file}:{line}:{column}"
  std::string thread;    // the thread's name, "main" or "<sans nom>"
  std::string stack;
  std::vector<std::string> recent;  // the last operation lines, oldest first
  std::string command_line;
  std::optional<std::filesystem::path> log_path;
};

std::string panic_location_text(std::string_view file, unsigned line, unsigned column);
// The thread's name when it has one, else "main" for the main thread and "<sans nom>" for the others.
std::string crash_thread_label(std::string_view name, bool main_thread);
std::string crash_report_text(const CrashFacts& facts);
// "crash-2026-03-04_09-05-07.txt".
std::string crash_file_name(const LocalTime& time);

// Creates the folder (0700) with its parents and writes the report (0600) under the name of the local
// time now, through a temporary file; a report of the same second is replaced.
std::expected<std::filesystem::path, std::error_code> write_crash_report(const std::filesystem::path& folder,
                                                                         std::string_view text);

// The newest "crash-*.txt" (case counted) in the folder modified at or after `not_before`; on equal times
// the later name wins. None when there is none or the folder cannot be listed.
std::optional<std::filesystem::path> find_latest_crash_report(const std::filesystem::path& folder,
                                                              std::chrono::system_clock::time_point not_before);

// Installs the hook for the process, once, before the window opens, over the kernel's signal handling
// (init_kernel_signals, set here first): faults inside the kernel's own guarded calls still go to the
// kernel, and so does every failure while the thread's crash-report suppression is raised. With a
// message program (the window's own), a crash starts it as "<program> --crash-message <report>" and
// waits for it kCrashMessageWait at most; without one (the headless programs) the standard error line
// is all the message there is.
void install_crash_hook(const std::filesystem::path& folder,
                        const std::optional<std::filesystem::path>& message_program = std::nullopt);

// Ends the process at once: no destructors, no flushing.
[[noreturn]] void terminate_process(int code) noexcept;

}  // namespace vx::app
