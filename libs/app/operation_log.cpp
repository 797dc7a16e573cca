#include "app/operation_log.hpp"

#include <mutex>

#include "app/local_time.hpp"

namespace vx::app {
namespace {

std::mutex log_mutex;
std::vector<OperationLogEntry> entries;

}  // namespace

void log_operation(std::string_view category, std::string_view text) {
  OperationLogEntry entry{format_timestamp(local_now()), std::string(category), std::string(text)};
  std::lock_guard lock(log_mutex);
  entries.push_back(std::move(entry));
}

std::vector<OperationLogEntry> operation_log_entries() {
  std::lock_guard lock(log_mutex);
  return entries;
}

void clear_operation_log() {
  std::vector<OperationLogEntry> dropped;
  std::lock_guard lock(log_mutex);
  dropped.swap(entries);
}

}  // namespace vx::app
