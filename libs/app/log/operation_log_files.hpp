#pragma once
// The operation log's files in a folder listing: every entry whose full path ends in ".vxtl.log".
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>

namespace vx::app {

// One entry of a folder listing: a path, or the error met reading it.
using FolderListingEntry = std::expected<std::filesystem::path, std::error_code>;

// The operation log files (full path ending in ".vxtl.log", case counted, whatever the entry's kind) of
// a folder listing, in the listing's order; entries that report an error are dropped. Exhausted once
// the listing is.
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
