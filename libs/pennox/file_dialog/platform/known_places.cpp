/*
 * Builds the navigation pane's list from two text files under the configuration folder plus a
 * fixed table of known folders. PlaceSources is passed into each lookup, so the environment is
 * read just in from_environment. The parsers work on text alone and do not look at the disk;
 * quick_access_places then drops what is not an existing folder and merges both sources, known
 * folders first.
 */
#include "pennox/file_dialog/platform/known_places.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "pennox/file_dialog/places.hpp"
#include "pennox/i18n/natural_order.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/posix/atomic_write.hpp"

namespace vx::file_dialog {

// A relative XDG_CONFIG_HOME is ignored in favour of the home's ".config". With neither variable
// usable both fields stay empty, which the readers below take as having nothing to offer.
PlaceSources PlaceSources::from_environment() {
  PlaceSources s;
  if (const char* home = std::getenv("HOME")) s.home = home;
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
    s.config_home = config;
  else if (!s.home.empty())
    s.config_home = join_path(s.home, ".config");
  return s;
}

namespace {

// `variable` is the key looked up in user-dirs.dirs, and `fallback` the folder name under the home
// when that file cannot be read.
struct KnownRow {
  KnownFolder folder;
  std::string_view variable;
  std::string_view fr, en, icon;
  std::string_view fallback;
};

// The row order is the order shown in the pane. Each KnownFolder needs a row, because
// known_folder_path uses the found row without testing for the end.
constexpr KnownRow kRows[] = {
    {KnownFolder::Desktop, "XDG_DESKTOP_DIR", "Bureau", "Desktop", "app-window", "Desktop"},
    {KnownFolder::Downloads, "XDG_DOWNLOAD_DIR", "Téléchargements", "Downloads", "download", "Downloads"},
    {KnownFolder::Documents, "XDG_DOCUMENTS_DIR", "Documents", "Documents", "file-text", "Documents"},
    {KnownFolder::Pictures, "XDG_PICTURES_DIR", "Images", "Pictures", "image", "Pictures"},
    {KnownFolder::Music, "XDG_MUSIC_DIR", "Musique", "Music", "music", "Music"},
    {KnownFolder::Videos, "XDG_VIDEOS_DIR", "Vidéos", "Videos", "film", "Videos"},
    {KnownFolder::Profile, "", "Dossier personnel", "Home", "house", ""},
};

// stat follows links, so a link to a folder counts as one and a dangling link does not.
bool is_folder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string trim(std::string_view s) {
  const auto a = s.find_first_not_of(" \t\r");
  if (a == std::string_view::npos) return {};
  const auto b = s.find_last_not_of(" \t\r");
  return std::string(s.substr(a, b - a + 1));
}

// "My%20Files" gives "My Files". A "%" not followed by two hex digits is kept as it is, and the
// decoded bytes may not be UTF-8.
std::string percent_decode(std::string_view s) {
  std::string out;
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2])));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> parse_user_dirs(std::string_view text, std::string_view home) {
  std::vector<std::pair<std::string, std::string>> out;
  std::size_t start = 0;
  while (start < text.size()) {
    // A last line without a newline ends at the end of the text, since find then gives npos, the
    // larger value.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string line = trim(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line[0] == '#') continue;
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string name = trim(std::string_view(line).substr(0, eq));
    std::string value = trim(std::string_view(line).substr(eq + 1));
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
    value = value.substr(1, value.size() - 2);
    // Only "$HOME/..." or an absolute path is allowed in this file.
    std::string path;
    // With the home "/srv/u", "$HOME/Music" becomes "/srv/u/Music". Other relative values are
    // skipped.
    if (value == "$HOME")
      path = std::string(home);
    else if (value.starts_with("$HOME/"))
      path = join_path(home, value.substr(6));
    else if (value.starts_with("/"))
      path = value;
    else
      continue;
    // A backslash is dropped and the character after it taken literally; one at the very end
    // stays.
    std::string unescaped;
    for (std::size_t i = 0; i < path.size(); ++i) {
      if (path[i] == '\\' && i + 1 < path.size()) ++i;
      unescaped.push_back(path[i]);
    }
    out.emplace_back(name, std::move(unescaped));
  }
  return out;
}

// An empty home must end this first: join_path would otherwise turn the fallback into a path
// relative to the working folder. When the file is readable but has no line for the folder, the
// result is none, not the fallback.
std::optional<std::string> known_folder_path(KnownFolder folder, const PlaceSources& sources) {
  if (sources.home.empty()) return std::nullopt;
  if (folder == KnownFolder::Profile) return sources.home;
  const auto row = std::find_if(std::begin(kRows), std::end(kRows), [&](const KnownRow& r) { return r.folder == folder; });
  auto text = posix::read_file(join_path(sources.config_home, "user-dirs.dirs"));
  // Without the file the folders have their usual names.
  if (!text) return join_path(sources.home, row->fallback);
  // There is no early exit, so the last of several lines for one variable wins.
  std::optional<std::string> found;
  for (auto& [name, path] : parse_user_dirs(*text, sources.home))
    if (name == row->variable) found = path;
  if (found && normalized_path_text(*found) == normalized_path_text(sources.home)) return std::nullopt;
  return found;
}

std::vector<NamespacePlace> parse_bookmarks(std::string_view text) {
  std::vector<NamespacePlace> out;
  std::size_t start = 0;
  std::uint32_t index = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string line = trim(text.substr(start, end - start));
    start = end + 1;
    if (!line.starts_with("file://")) continue;
    // The first space ends the URI, as spaces inside it are written "%20"; the rest of the line,
    // spaces included, is the label.
    const auto space = line.find(' ');
    std::string uri = line.substr(0, space);
    std::string label = space == std::string::npos ? std::string() : trim(std::string_view(line).substr(space + 1));
    std::string_view rest = std::string_view(uri).substr(7);
    // "file://host/path": only local files, with an empty or "localhost" host.
    if (rest.starts_with("localhost/")) rest.remove_prefix(9);
    if (!rest.starts_with("/")) continue;
    NamespacePlace p;
    p.path = percent_decode(rest);
    // The index advances for accepted lines alone, so skipped lines leave no gaps.
    p.sort_index = index++;
    if (label.empty()) label = place_display_name(local_place(p.path)).value_or(p.path);
    p.name = std::move(label);
    out.push_back(std::move(p));
  }
  return out;
}

// Parsed bookmarks have distinct indexes and keep their file order; the name decides between equal
// ones, such as entries left at the default index, which sort last.
void sort_namespace_places(std::vector<NamespacePlace>& places) {
  std::stable_sort(places.begin(), places.end(), [](const NamespacePlace& a, const NamespacePlace& b) {
    if (a.sort_index != b.sort_index) return a.sort_index < b.sort_index;
    return i18n::to_lower_utf8(a.name) < i18n::to_lower_utf8(b.name);
  });
}

std::vector<QuickAccessPlace> quick_access_places(const PlaceSources& sources) {
  std::vector<QuickAccessPlace> out;
  for (const auto& row : kRows) {
    const auto path = known_folder_path(row.folder, sources);
    if (!path || !is_folder(*path)) continue;
    out.push_back({std::string(i18n::ui(row.fr, row.en)), std::string(row.icon), *path});
  }
  // Without a configuration folder the joined path would be relative and looked up in the working
  // folder.
  if (sources.config_home.empty()) return out;
  auto text = posix::read_file(join_path(join_path(sources.config_home, "gtk-3.0"), "bookmarks"));
  if (!text) return out;
  auto marks = parse_bookmarks(*text);
  sort_namespace_places(marks);
  for (auto& m : marks) {
    if (!is_folder(m.path)) continue;
    // The key is taken before m.path is moved away. As `out` grows in this loop, a folder
    // bookmarked twice is also listed once, under its first label.
    const std::string key = normalized_path_text(m.path);
    if (std::any_of(out.begin(), out.end(), [&](const QuickAccessPlace& q) { return normalized_path_text(q.path) == key; }))
      continue;
    out.push_back({std::move(m.name), "folder", std::move(m.path)});
  }
  return out;
}

std::string default_start_folder(const PlaceSources& sources) {
  // A fresh Linux home often has no Documents folder: starting there would only show a listing error.
  if (auto docs = known_folder_path(KnownFolder::Documents, sources); docs && is_folder(*docs)) return *docs;
  if (!sources.home.empty()) return sources.home;
  // The error_code form does not throw, for instance when the working folder has been deleted; "/"
  // is used then.
  std::error_code ec;
  const auto here = std::filesystem::current_path(ec);
  return ec ? std::string("/") : here.string();
}

}  // namespace vx::file_dialog
