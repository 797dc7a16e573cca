#pragma once
// The application-wide operation log: time-stamped entries by category, written from any thread.
#include <string>
#include <string_view>
#include <vector>

namespace vx::app {

struct OperationLogEntry {
  std::string time;  // format_timestamp of the local clock
  std::string category;
  std::string text;
  bool operator==(const OperationLogEntry&) const = default;
};

void log_operation(std::string_view category, std::string_view text);
// A copy of the entries, oldest first.
std::vector<OperationLogEntry> operation_log_entries();
void clear_operation_log();

}  // namespace vx::app
