/*
 * Turns the path stored in a link into a file that can be read, and refuses a link that leads back
 * to a document already being read. The state is per thread: a stack of the documents being read,
 * a count of refused links and a pointer to the collector of rings. The lookup only consults the
 * stack; the caller puts the resolved path on it with a LinkLoadingScope that must live as long as
 * the read of that document. When a lookup meets a path on the stack, it counts the skip, hands
 * the ring to the open LinkRingsScope if there is one, and returns none with a warning.
 */
#include "persist/linked_documents.hpp"

#include <algorithm>
#include <utility>
#include <fmt/format.h>

#include "pennox/i18n/text.hpp"
#include "persist/config.hpp"
#include "persist/embedded_files.hpp"

namespace vx::persist {
namespace {

namespace fs = std::filesystem;

// Outermost document first. Being per thread, it lets two threads read the same file at once
// without either taking it for a circular link.
thread_local std::vector<fs::path> loading_stack;
// Never reset, so a caller compares the count before and after a read rather than testing it
// against zero.
thread_local std::size_t circular_skips = 0;
// Points at the rings_ member of the scope that collects on this thread; null while none is open.
thread_local std::vector<LinkRing>* ring_sink = nullptr;

// The ring, turned to begin at its smallest path: one ring met from two of its files compares equal.
LinkRing ring_key(LinkRing ring) {
  // Rotation keeps the order of the links: {c, a, b} becomes {a, b, c}, while {a, c, b}, a ring
  // running the other way, stays different.
  std::rotate(ring.begin(), std::min_element(ring.begin(), ring.end()), ring.end());
  return ring;
}

// `from` is the stack position of the document the link leads back to. With the stack {x, a, b}
// and a link from b to a, `from` is 1 and the ring is {a, b}; x only led to it.
void note_ring(std::size_t from) {
  if (ring_sink == nullptr) return;
  LinkRing ring;
  for (std::size_t i = from; i < loading_stack.size(); ++i) ring.push_back(loading_stack[i].lexically_normal());
  // Both sizes matter: with the stack {x, a}, a link from a to itself gives a ring of one that is
  // still recorded.
  if (ring.size() == 1 && loading_stack.size() == 1) return;
  const LinkRing key = ring_key(ring);
  if (std::none_of(ring_sink->begin(), ring_sink->end(), [&](const LinkRing& known) { return ring_key(known) == key; }))
    ring_sink->push_back(std::move(ring));
}

bool is_file(const fs::path& p) {
  // The error_code form makes a path that cannot be examined count as no file instead of throwing.
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// A path as it can be shown: a NUL byte, which the system would cut the path at, written as \0.
std::string printable_path(std::string_view path) {
  std::string out;
  for (const char c : path) {
    if (c == '\0') out += "\\0";
    else out += c;
  }
  return out;
}

// Why the link names no document that can be read: what stands at its path instead (a folder is no
// document of that name: not found).
std::string why_not_a_document(std::string_view link_path, const std::optional<fs::path>& direct) {
  if (link_path.find('\0') != std::string_view::npos)
    return std::string(i18n::model("document lie refuse, son chemin contient un octet NUL",
                                   "linked document refused, its path holds a NUL byte"));
  std::error_code ec;
  // Without a direct path the default status has no file type, so it matches none of the kinds
  // below and ends as not found.
  const fs::file_status status = direct ? fs::status(*direct, ec) : fs::file_status();
  const auto refused = [](i18n::TextPair kind) {
    return fmt::format(fmt::runtime(i18n::model("document lie refuse, c'est {}", "linked document refused, it is {}")),
                       kind.model());
  };
  if (fs::is_fifo(status)) return refused({"un tube nomme", "a named pipe"});
  if (fs::is_socket(status)) return refused({"une socket", "a socket"});
  if (fs::is_block_file(status) || fs::is_character_file(status)) return refused({"un peripherique", "a device"});
  return std::string(i18n::model("document lie introuvable", "linked document not found"));
}

}  // namespace

LinkLoadingScope::LinkLoadingScope(fs::path resolved) { loading_stack.push_back(std::move(resolved)); }
// Removes the last entry, whichever it is, so scopes must end in the reverse order of their
// creation and on the thread that created them.
LinkLoadingScope::~LinkLoadingScope() { loading_stack.pop_back(); }
std::size_t link_loading_depth() { return loading_stack.size(); }
std::size_t circular_links_skipped() { return circular_skips; }

LinkRingsScope::LinkRingsScope() {
  if (ring_sink == nullptr) ring_sink = &rings_, owner_ = true;
}
LinkRingsScope::~LinkRingsScope() {
  // An inner scope leaves the pointer alone, so the outer one goes on collecting after it ends.
  if (owner_) ring_sink = nullptr;
}
// The scope keeps collecting into the emptied list, so a ring met again after this call is
// recorded again.
std::vector<LinkRing> LinkRingsScope::take() { return std::exchange(rings_, {}); }

std::string link_ring_text(const LinkRing& ring, const std::optional<fs::path>& from) {
  if (ring.empty()) return {};
  std::size_t start = 0;
  if (from) {
    std::error_code ec;
    const fs::path whole = fs::absolute(*from, ec);
    // The rings hold normalised paths, so `from` must be brought to the same form to be found; if
    // it is not on the ring, the text starts at the ring's first file.
    const fs::path normal = (ec ? *from : whole).lexically_normal();
    const auto at = std::find(ring.begin(), ring.end(), normal);
    if (at != ring.end()) start = static_cast<std::size_t>(at - ring.begin());
  }
  std::string text;
  // Runs one step past the end so that the first name closes the ring: {a, b, c} with start 1
  // gives b -> c -> a -> b.
  for (std::size_t i = 0; i <= ring.size(); ++i)
    text += (i ? " -> " : "") + file_display_name(path_text(ring[(start + i) % ring.size()]));
  return text;
}

std::string link_ring_warning(const LinkRing& ring, const std::optional<fs::path>& from) {
  return fmt::format(fmt::runtime(i18n::model("anneau de liens : {}", "ring of links: {}")), link_ring_text(ring, from));
}

std::optional<fs::path> locate_linked_document(std::string_view link_path, const std::optional<fs::path>& base_folder,
                                               std::vector<std::string>& warnings) {
  std::string name = file_display_name(link_path);
  fs::path given{std::string(link_path)};
  // A relative link is relative to the document that holds it, never to the process's working folder.
  std::optional<fs::path> direct;
  if (given.is_absolute()) direct = given;
  else if (base_folder && !given.empty()) direct = fs::absolute(*base_folder / given).lexically_normal();
  std::optional<fs::path> resolved;
  if (direct && is_file(*direct)) {
    resolved = direct;
  } else if (base_folder && !given.filename().empty() && is_file(*base_folder / given.filename())) {
    resolved = *base_folder / given.filename();
    warnings.push_back(fmt::format(fmt::runtime(i18n::model("{} : document lie retrouve a cote du document ({})",
                                                            "{}: linked document found next to the document ({})")),
                                   name, path_text(*resolved)));
  } else {
    warnings.push_back(fmt::format(fmt::runtime(i18n::model("{} : {} ({})", "{}: {} ({})")), name,
                                   why_not_a_document(link_path, direct), printable_path(link_path)));
    return std::nullopt;
  }
  // The path found in the base folder was not normalised above, so both sides are normalised
  // before comparing: /d/./a and /d/a count as the same document.
  const fs::path normal = resolved->lexically_normal();
  if (const auto reading = std::find_if(loading_stack.begin(), loading_stack.end(),
                                        [&](const fs::path& p) { return p.lexically_normal() == normal; });
      reading != loading_stack.end()) {
    ++circular_skips;
    note_ring(static_cast<std::size_t>(reading - loading_stack.begin()));
    warnings.push_back(
        fmt::format(fmt::runtime(i18n::model("{} : lien circulaire ignore", "{}: circular link ignored")), name));
    return std::nullopt;
  }
  return resolved;
}

}  // namespace vx::persist
