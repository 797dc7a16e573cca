#pragma once
// A folder's entries, sorted by path: what tells the material library tool and the library panel that a
// folder can be read.
#include <expected>
#include <filesystem>
#include <system_error>
#include <vector>

namespace vx::control {

struct FolderEntry {
  std::filesystem::path path;
  bool directory = false;  // never for a link
  bool operator==(const FolderEntry&) const = default;
};

// The first entry that cannot be read ends the listing with its error.
std::expected<std::vector<FolderEntry>, std::error_code> list_folder_sorted(const std::filesystem::path& folder);

}  // namespace vx::control
