#pragma once
// What a crash report tells of the operation log: its last lines, and the same lines kept ready for
// the fatal-signal handler, which may take no lock and allocate nothing.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vx::app {

// The last `count` entries as the log shows them ("{time}  [{category}]  {text}", a repeat line after a
// repeated entry), oldest first.
std::vector<std::string> recent_operation_lines(std::size_t count);

// Copies the last 60 lines into the prepared text (the newest kept whole when they do not all fit).
void refresh_prepared_operation_lines();
// The prepared text, each line ended by "\n"; valid until two more refreshes.
std::string_view prepared_recent_operation_lines() noexcept;

}  // namespace vx::app
