/*
 * Collects the whole folder before sorting, so the caller gets a full list or an error.
 */
#include "control/folder_listing.hpp"

#include <algorithm>

namespace vx::control {

std::expected<std::vector<FolderEntry>, std::error_code> list_folder_sorted(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec), end;
  if (ec) return std::unexpected(ec);
  std::vector<FolderEntry> out;
  for (; it != end; it.increment(ec)) {
    if (ec) return std::unexpected(ec);
    const bool link = it->is_symlink(ec);
    // is_directory follows links, so the link test must come first.
    const bool directory = !link && it->is_directory(ec);
    out.push_back({it->path(), directory});
  }
  // A failed increment makes the iterator equal to end, which leaves the loop with the error still
  // in ec.
  if (ec) return std::unexpected(ec);
  std::sort(out.begin(), out.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.path < b.path; });
  return out;
}

}  // namespace vx::control
