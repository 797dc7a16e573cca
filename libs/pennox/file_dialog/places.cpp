/*
 * Moves between places by plain text work on their paths, without touching the disk or the server.
 * Each function picks the kind of place with as_local or as_remote, and what is neither is This
 * PC. Comparing two places goes through split_path, while the list helpers rely on places_equal,
 * so both treat two spellings of one local folder as the same entry.
 */
#include "pennox/file_dialog/places.hpp"

#include <algorithm>

namespace vx::file_dialog {

namespace {

// The parts are views into the path given to split_path, so that text must outlive this value.
struct PathParts {
  bool rooted = false;
  std::vector<std::string_view> parts;
  bool operator==(const PathParts&) const = default;
};

// "/srv//data/./" gives a rooted {srv, data}, the same as "/srv/data". "./a" gives {., a} and so
// differs from "a".
PathParts split_path(std::string_view path) {
  PathParts out;
  out.rooted = !path.empty() && path.front() == '/';
  std::size_t i = 0;
  bool first = true;
  while (i <= path.size()) {
    std::size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    const std::string_view part = path.substr(i, j - i);
    // A leading "." of a relative path is kept, as a path's own start.
    if (!part.empty() && !(part == "." && !(first && !out.rooted))) out.parts.push_back(part);
    if (!part.empty()) first = false;
    i = j + 1;
  }
  return out;
}

}  // namespace

// Identical text settles the common case before any splitting. Remote paths are compared byte for
// byte, so "/a" and "/a/" on a server are different places.
bool places_equal(const Place& a, const Place& b) {
  if (a.index() != b.index()) return false;
  if (const auto* la = as_local(a)) {
    const auto* lb = as_local(b);
    return la->value == lb->value || split_path(la->value) == split_path(lb->value);
  }
  if (const auto* ra = as_remote(a)) {
    const auto* rb = as_remote(b);
    return ra->fav == rb->fav && ra->path == rb->path;
  }
  return true;
}

bool place_in_list(const Place& place, const std::vector<Place>& list) {
  return std::any_of(list.begin(), list.end(), [&](const Place& p) { return places_equal(p, place); });
}

void remove_place(std::vector<Place>& list, const Place& place) {
  std::erase_if(list, [&](const Place& p) { return places_equal(p, place); });
}

// `name` must not view the storage of `out`, which is overwritten before the name is appended. An
// empty folder gives the bare name, with no "/" put in front.
void join_path_into(std::string& out, std::string_view folder, std::string_view name) {
  if ((!name.empty() && name.front() == '/') || folder.empty()) {
    out.assign(name);
    return;
  }
  out.assign(folder);
  if (out.back() != '/') out.push_back('/');
  out += name;
}

std::string join_path(std::string_view folder, std::string_view name) {
  std::string out;
  join_path_into(out, folder, name);
  return out;
}

Place place_child(const Place& place, std::string_view name) {
  if (const auto* l = as_local(place)) return local_place(join_path(l->value, name));
  // Unlike join_path, a remote name starting with "/" does not replace the path; it is appended
  // after the separator.
  if (const auto* r = as_remote(place)) {
    std::string path = r->path;
    if (!path.ends_with('/')) path.push_back('/');
    path += name;
    return place::Remote{r->fav, std::move(path)};
  }
  return local_place(std::string(name));
}

// Traced locally: "/srv/data/" loses its end slash and gives "/srv", then "/", then This PC. A
// relative name without a slash, such as "data", also goes up to This PC.
std::optional<Place> place_parent(const Place& place) {
  if (const auto* l = as_local(place)) {
    std::string_view p = l->value;
    while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
    if (p == "/" || p.empty()) return computer_place();
    const auto slash = p.rfind('/');
    if (slash == std::string_view::npos) return computer_place();
    std::string_view parent = p.substr(0, slash);
    while (parent.size() > 1 && parent.back() == '/') parent.remove_suffix(1);
    if (parent.empty()) parent = "/";
    return local_place(std::string(parent));
  }
  if (const auto* r = as_remote(place)) {
    std::string_view p = r->path;
    while (!p.empty() && p.back() == '/') p.remove_suffix(1);
    if (p.empty()) return std::nullopt;
    const auto slash = p.rfind('/');
    // A slash at position 0 means the parent is the root: "/srv" gives "/", not an empty path.
    std::string parent = slash == std::string_view::npos || slash == 0 ? "/" : std::string(p.substr(0, slash));
    return place::Remote{r->fav, std::move(parent)};
  }
  return std::nullopt;
}

std::optional<std::string> place_display_name(const Place& place) {
  if (const auto* l = as_local(place)) {
    std::string_view p = l->value;
    while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
    const auto slash = p.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? p : p.substr(slash + 1);
    // For "/" nothing follows the slash, so the path itself serves as the name; a server's root
    // has no name instead.
    return std::string(last.empty() ? p : last);
  }
  if (const auto* r = as_remote(place)) {
    std::string_view p = r->path;
    while (!p.empty() && p.back() == '/') p.remove_suffix(1);
    const auto slash = p.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? p : p.substr(slash + 1);
    if (last.empty()) return std::nullopt;
    return std::string(last);
  }
  return std::nullopt;
}

std::string normalized_path_text(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return std::string(path);
}

// The lead byte fixes the length and, for some leads, a narrower range for the second byte; later
// bytes are 0x80 to 0xbf.
bool is_valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
      ++i;
      continue;
    }
    int len;
    unsigned char lo = 0x80, hi = 0xbf;
    if (b0 >= 0xc2 && b0 <= 0xdf) {
      len = 2;
    } else if (b0 >= 0xe0 && b0 <= 0xef) {
      len = 3;
      // These bounds refuse overlong forms (after 0xe0 and 0xf0), surrogates (after 0xed) and code
      // points above U+10FFFF (after 0xf4).
      if (b0 == 0xe0) lo = 0xa0;
      if (b0 == 0xed) hi = 0x9f;
    } else if (b0 >= 0xf0 && b0 <= 0xf4) {
      len = 4;
      if (b0 == 0xf0) lo = 0x90;
      if (b0 == 0xf4) hi = 0x8f;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text is invalid, and this test keeps the loop below
    // inside the text.
    if (i + static_cast<std::size_t>(len) > s.size()) return false;
    for (int j = 1; j < len; ++j) {
      const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(j)]);
      if (b < (j == 1 ? lo : 0x80) || b > (j == 1 ? hi : 0xbf)) return false;
    }
    i += static_cast<std::size_t>(len);
  }
  return true;
}

}  // namespace vx::file_dialog
