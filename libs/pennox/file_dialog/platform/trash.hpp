#pragma once
// Moving items to the freedesktop trash: the home trash for items on its volume, else the volume's own
// ($topdir/.Trash/$uid when .Trash is a sticky folder that is not a link, else $topdir/.Trash-$uid).
// Items are only ever renamed: nothing is deleted for good and nothing is copied across volumes; an
// item with no usable trash is an error.
#include <expected>
#include <string>
#include <vector>

namespace vx::file_dialog {

struct TrashSources {
  std::string home_trash;  // $XDG_DATA_HOME/Trash, else $HOME/.local/share/Trash
  static TrashSources from_environment();
};

// Each path in turn; the first failure stops the others and gives its text.
std::expected<void, std::string> move_to_trash(const std::vector<std::string>& paths,
                                               const TrashSources& sources = TrashSources::from_environment());

// "Path=" percent-encoding: bytes other than unreserved ones and "/" as %XX.
std::string trash_path_encoding(std::string_view path);

}  // namespace vx::file_dialog
