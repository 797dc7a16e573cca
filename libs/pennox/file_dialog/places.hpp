#pragma once
// Where the dialog can be: This PC (the mounted volumes), a local folder, or a folder on a saved server;
// the moves between places and the places the navigation pane offers by itself.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "record/record.hpp"

namespace vx::file_dialog {

namespace place {
struct Computer {
  bool operator==(const Computer&) const = default;
};
// A local path. Paths are bytes on Linux: one that is not UTF-8 is kept but cannot be stored.
struct Local {
  std::string value;
  bool operator==(const Local&) const = default;
};
struct Remote {
  std::uint64_t fav = 0;
  std::string path;
  bool operator==(const Remote&) const = default;
};
}  // namespace place

using Place = std::variant<place::Computer, place::Local, place::Remote>;

inline Place computer_place() { return place::Computer{}; }
inline Place local_place(std::string path) { return place::Local{std::move(path)}; }
inline bool is_computer(const Place& p) { return std::holds_alternative<place::Computer>(p); }
inline const place::Local* as_local(const Place& p) { return std::get_if<place::Local>(&p); }
inline const place::Remote* as_remote(const Place& p) { return std::get_if<place::Remote>(&p); }

// Local paths compare component by component: "/" alone separates, repeated and trailing separators
// and "." components are ignored, ".." is kept, case counts.
bool places_equal(const Place& a, const Place& b);
bool place_in_list(const Place& place, const std::vector<Place>& list);
void remove_place(std::vector<Place>& list, const Place& place);

// The item `name` inside `place` (This PC's items are mount points, so the name is the path).
Place place_child(const Place& place, std::string_view name);
// The parent folder; "/" goes up to This PC, This PC and a server's root have none.
std::optional<Place> place_parent(const Place& place);
std::optional<std::string> place_display_name(const Place& place);

// A local path joined to a name the Linux way: an absolute name replaces the path.
std::string join_path(std::string_view folder, std::string_view name);
// The same into `out`, whose storage is reused: for paths made at every frame.
void join_path_into(std::string& out, std::string_view folder, std::string_view name);
// The comparison form used to recognise a folder already listed: trailing "/" removed (case counts).
std::string normalized_path_text(std::string_view path);

// Whether the text is valid UTF-8 (a path that is not cannot be written to the store).
bool is_valid_utf8(std::string_view text);

}  // namespace vx::file_dialog

VX_RECORD(vx::file_dialog::place::Remote, VX_F(fav), VX_F(path))
VX_ENUM(vx::file_dialog::Place, VX_UNIT(vx::file_dialog::place::Computer),
        VX_NEWTYPE(vx::file_dialog::place::Local, value), VX_STRUCT(vx::file_dialog::place::Remote))
