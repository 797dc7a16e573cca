#pragma once
// The operation log's last lines (last_operation_lines) and its file's path kept ready for the crash
// report of the fatal-signal handler, which may take no lock and allocate nothing.
#include <string_view>

namespace vx::app {

// Copies the last 60 lines into the prepared text (the newest kept whole when they do not all fit).
void refresh_prepared_operation_lines();
// The prepared text, each line ended by "\n"; valid until two more refreshes.
std::string_view prepared_recent_operation_lines() noexcept;

// Copies the path of the operation log's file (operation_log_path) into the prepared path.
void refresh_prepared_operation_log_path();
// The prepared path; empty while the log writes to no file.
std::string_view prepared_operation_log_path() noexcept;

}  // namespace vx::app
