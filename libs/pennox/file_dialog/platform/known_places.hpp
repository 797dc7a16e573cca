#pragma once
// The places the navigation pane offers by itself: the user's known folders (user-dirs.dirs) and the
// folders bookmarked in the desktop's file manager (gtk-3.0/bookmarks), and the folder a dialog opens in
// when nothing else is given.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::file_dialog {

struct QuickAccessPlace {
  std::string label;
  std::string icon;
  std::string path;
  bool operator==(const QuickAccessPlace&) const = default;
};

// A bookmarked folder while the list is built; its line number is its sort index.
struct NamespacePlace {
  std::string name;
  std::uint32_t sort_index = 4294967295u;
  std::string path;
  bool operator==(const NamespacePlace&) const = default;
};

enum class KnownFolder : std::uint8_t { Desktop, Downloads, Documents, Pictures, Music, Videos, Profile };

// Where the places are read: $HOME and $XDG_CONFIG_HOME (else $HOME/.config) by default.
struct PlaceSources {
  std::string home;
  std::string config_home;
  static PlaceSources from_environment();
};

// The folder of a known folder; none when unset (an entry equal to $HOME counts as unset) or when the
// environment has no home.
std::optional<std::string> known_folder_path(KnownFolder folder, const PlaceSources& sources);
// XDG_*_DIR="..." lines with $HOME expanded, by their variable name.
std::vector<std::pair<std::string, std::string>> parse_user_dirs(std::string_view text, std::string_view home);
// file:// lines in order, percent-decoded; the label after the URI, else the folder's last component.
std::vector<NamespacePlace> parse_bookmarks(std::string_view text);
// By sort index, then by lower-cased name; stable.
void sort_namespace_places(std::vector<NamespacePlace>& places);

// Known folders that exist, then the bookmarked folders that exist and are not listed already.
std::vector<QuickAccessPlace> quick_access_places(const PlaceSources& sources);
// Documents, else home, else the working folder, always absolute.
std::string default_start_folder(const PlaceSources& sources);

}  // namespace vx::file_dialog
