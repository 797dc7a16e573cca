#pragma once
// Finding the documents that linked parts name, and the per-thread list of documents being read through
// links, which stops a chain of links from reading a document inside itself.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::persist {

// Where the linked document at `link_path` is: the path itself when it names a file (a relative path
// is taken from `base_folder`, and names nothing without one), else a file of its
// name in `base_folder` (with the "found next to the document" warning). None, with a warning, when it
// is in neither place or is already being read on this thread (a circular link).
std::optional<std::filesystem::path> locate_linked_document(std::string_view link_path,
                                                           const std::optional<std::filesystem::path>& base_folder,
                                                           std::vector<std::string>& warnings);

// Puts a resolved path on this thread's loading stack for its lifetime.
class LinkLoadingScope {
 public:
  explicit LinkLoadingScope(std::filesystem::path resolved);
  ~LinkLoadingScope();
  LinkLoadingScope(const LinkLoadingScope&) = delete;
  LinkLoadingScope& operator=(const LinkLoadingScope&) = delete;
};

std::size_t link_loading_depth();
// How many circular links this thread has skipped so far: a read during which it grew depends on the
// documents being read around it.
std::size_t circular_links_skipped();

}  // namespace vx::persist
