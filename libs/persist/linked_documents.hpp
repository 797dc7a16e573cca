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

// A ring of links: the files in the order their links lead, each once, from the one the ring was met at.
using LinkRing = std::vector<std::filesystem::path>;

// Collects the rings of links that the reads on this thread meet while it lives, each once however often
// and from wherever it is met; a scope opened inside another adds to the outer one's and collects nothing
// itself. A document that links itself at the outermost read is left out: its own warning names it.
class LinkRingsScope {
 public:
  LinkRingsScope();
  ~LinkRingsScope();
  LinkRingsScope(const LinkRingsScope&) = delete;
  LinkRingsScope& operator=(const LinkRingsScope&) = delete;
  bool collecting() const { return owner_; }
  std::vector<LinkRing> take();

 private:
  std::vector<LinkRing> rings_;
  bool owner_ = false;
};

// "a.vxtl -> b.vxtl -> c.vxtl -> a.vxtl": the ring's file names, from `from` when it is on the ring.
std::string link_ring_text(const LinkRing& ring, const std::optional<std::filesystem::path>& from = std::nullopt);
// The warning that names a ring met on opening a document.
std::string link_ring_warning(const LinkRing& ring, const std::optional<std::filesystem::path>& from = std::nullopt);

}  // namespace vx::persist
