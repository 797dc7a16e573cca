#pragma once
// What the file dialog remembers between runs: pins, recent places, saved servers, the view, the order,
// the switches and the last folder of each dialog, in $HOME/.config/Pennox/file-dialog.json.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pennox/file_dialog/places.hpp"
#include "record/record.hpp"

namespace vx::file_dialog {

enum class ViewMode : std::uint8_t { Details = 0, Icons = 1, LargeIcons = 2 };
enum class SortKey : std::uint8_t { Name = 0, Modified = 1, Type = 2, Size = 3 };
enum class RemoteProtocol : std::uint8_t { Ftp = 0, Sftp = 1, WebDav = 2 };

struct RemoteFavorite {
  std::uint64_t id = 0;
  std::string label;
  RemoteProtocol protocol = RemoteProtocol::Sftp;
  std::string host;
  std::uint16_t port = 0;
  std::string username;
  std::string root_path;
  bool insecure_http = false;
  // base64 of the password sealed by the secret store; absent when none is remembered.
  std::optional<std::string> password_protected;
  // Typed during this run; never written.
  std::optional<std::string> entered_password;
  bool operator==(const RemoteFavorite&) const = default;
};

struct Store {
  std::vector<Place> pinned;
  std::vector<Place> recent;
  std::vector<RemoteFavorite> remotes;
  ViewMode view = ViewMode::Details;
  SortKey sort = SortKey::Name;
  bool sort_descending = false;
  bool show_hidden = false;
  bool show_preview = false;
  std::map<std::string, Place> last_dirs;
};

std::uint16_t default_port(RemoteProtocol protocol);
std::string_view protocol_scheme(RemoteProtocol protocol, bool insecure_http);

// The store's JSON text; none when a local path in it is not UTF-8 (nothing is then written).
std::optional<std::string> store_text(const Store& store);
// The store read from its JSON text; any fault of the text is an error.
std::expected<Store, std::string> parse_store(std::string_view text);

// The settings folder ($HOME/.config/Pennox, else a folder of our own under the temporary folder),
// created 0700 when missing; none when no folder of ours can be had.
std::optional<std::filesystem::path> settings_folder();
// file-dialog.json in the settings folder.
std::optional<std::filesystem::path> store_path();
// The stored record, or the default one when the file is missing or unusable.
Store load_store();
// Replaces the file atomically; a failure is ignored (the old file stays).
void save_store(const Store& store);
Store load_store_from(const std::filesystem::path& file);
bool save_store_to(const Store& store, const std::filesystem::path& file);

void add_recent(Store& store, const Place& place);
std::uint64_t upsert_remote(Store& store, RemoteFavorite favourite);
void remove_remote(Store& store, std::uint64_t id);
void forget_favourite_places(Store& store, std::uint64_t id);
// Seals the password with the secret store (absent or empty: nothing remembered).
void protect_password(RemoteFavorite& favourite, const std::optional<std::string>& password);
std::string remote_display_name(const RemoteFavorite& favourite);
const RemoteFavorite* find_remote(const Store& store, std::uint64_t id);

}  // namespace vx::file_dialog

VX_UNIT_ENUM(vx::file_dialog::ViewMode, Details, Icons, LargeIcons)
VX_UNIT_ENUM(vx::file_dialog::SortKey, Name, Modified, Type, Size)
VX_UNIT_ENUM(vx::file_dialog::RemoteProtocol, Ftp, Sftp, WebDav)
