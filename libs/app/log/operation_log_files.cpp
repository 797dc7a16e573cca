#include "app/log/operation_log_files.hpp"

#include <memory>
#include <string>

#include "persist/config.hpp"

namespace vx::app {
namespace {

bool is_operation_log(const std::filesystem::path& path) {
  constexpr std::string_view ending = ".vxtl.log";
  const std::string text = persist::path_text(path);
  return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

}  // namespace

OperationLogListing::OperationLogListing(std::function<std::optional<FolderListingEntry>()> listing)
    : listing_(std::move(listing)) {}

std::optional<std::filesystem::path> OperationLogListing::next() {
  while (listing_) {
    std::optional<FolderListingEntry> entry = listing_();
    if (!entry) {
      listing_ = nullptr;  // released: the filter stays exhausted
      break;
    }
    if (entry->has_value() && is_operation_log(**entry)) return std::move(**entry);
  }
  return std::nullopt;
}

OperationLogListing list_operation_logs(const std::filesystem::path& folder) {
  auto it = std::make_shared<std::filesystem::directory_iterator>();
  std::error_code ec;
  *it = std::filesystem::directory_iterator(folder, ec);
  if (ec) return OperationLogListing(nullptr);
  return OperationLogListing([it, started = false, failed = false]() mutable -> std::optional<FolderListingEntry> {
    if (failed) return std::nullopt;  // a failed step leaves the iterator at its end
    std::error_code step;
    if (started) it->increment(step);
    started = true;
    if (step) {
      failed = true;
      return std::unexpected(step);
    }
    if (*it == std::filesystem::directory_iterator()) return std::nullopt;
    return (*it)->path();
  });
}

}  // namespace vx::app
