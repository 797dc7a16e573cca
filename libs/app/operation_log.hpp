#pragma once
// The application-wide operation log: time-stamped entries by category, written from any thread.
#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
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

// The last `count` entries as lines "{time}  [{category}]  {text}", oldest first.
std::vector<std::string> recent_operation_lines(std::size_t count);

// The log's file, when it writes one (none yet: the log is kept in memory).
std::optional<std::filesystem::path> operation_log_path();

// The last 60 lines, each ended by "\n", kept ready for the fatal-signal handler: reading it takes no
// lock and allocates nothing. The text stays valid until two more entries are logged.
std::string_view prepared_recent_operation_lines() noexcept;

// One entry of a folder listing: a path, or the error met reading it.
using FolderListingEntry = std::expected<std::filesystem::path, std::error_code>;

// The operation log files (full path ending in ".vxtl.log", case counted) of a folder listing, in the
// listing's order; entries that report an error are dropped. Exhausted once the listing is.
class OperationLogListing {
 public:
  explicit OperationLogListing(std::function<std::optional<FolderListingEntry>()> listing);
  std::optional<std::filesystem::path> next();

 private:
  std::function<std::optional<FolderListingEntry>()> listing_;
};

// Over the entries of `folder` (a folder that cannot be listed gives nothing).
OperationLogListing list_operation_logs(const std::filesystem::path& folder);

}  // namespace vx::app
