/*
 * Keeps the dialog's saved state: pinned and recent places, server favourites, view options and
 * last folders. Loading reads the file, parses it into a StoreFile and moves the fields into a
 * Store; saving goes the other way and ends in an atomic write. The other functions edit a Store
 * in memory only, so the caller has to save afterwards. Passwords typed in this run are stripped
 * in both directions, and only the sealed form from protect_password is meant for the file.
 */
#include "pennox/file_dialog/store.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include <fmt/format.h>

#include "pennox/file_dialog/platform/secret_store.hpp"
#include "pennox/posix/atomic_write.hpp"

namespace vx::file_dialog::detail {

// Answers true for every value: as the skip_if test of entered_password it keeps that field out of
// written records.
bool never(const std::optional<std::string>&) { return true; }

// The file's form of the store: the last folders as a JSON object read place by place, so that a name
// given twice keeps its later place.
struct StoreFile {
  std::vector<Place> pinned;
  std::vector<Place> recent;
  std::vector<RemoteFavorite> remotes;
  ViewMode view = ViewMode::Details;
  SortKey sort = SortKey::Name;
  bool sort_descending = false;
  bool show_hidden = false;
  bool show_preview = false;
  record::Json last_dirs = record::Json::object();
};

}  // namespace vx::file_dialog::detail

VX_RECORD(vx::file_dialog::RemoteFavorite, VX_F(id), VX_F(label), VX_F(protocol), VX_F(host), VX_F(port),
          VX_F(username), VX_F(root_path), VX_F(insecure_http, vx::record::def()),
          VX_F(password_protected, vx::record::def()),
          VX_F(entered_password, vx::record::def(), vx::record::skip_if(&vx::file_dialog::detail::never)))
VX_RECORD(vx::file_dialog::detail::StoreFile, VX_F(pinned, vx::record::def()), VX_F(recent, vx::record::def()),
          VX_F(remotes, vx::record::def()), VX_F(view, vx::record::def()), VX_F(sort, vx::record::def()),
          VX_F(sort_descending, vx::record::def()), VX_F(show_hidden, vx::record::def()),
          VX_F(show_preview, vx::record::def()), VX_F(last_dirs, vx::record::def()))

namespace vx::file_dialog {

std::uint16_t default_port(RemoteProtocol protocol) {
  switch (protocol) {
    case RemoteProtocol::Ftp: return 21;
    case RemoteProtocol::Sftp: return 22;
    // Leaves the switch for the return below, which also covers a value outside the enum.
    case RemoteProtocol::WebDav: break;
  }
  return 443;
}

std::string_view protocol_scheme(RemoteProtocol protocol, bool insecure_http) {
  switch (protocol) {
    case RemoteProtocol::Ftp: return "ftp";
    case RemoteProtocol::Sftp: return "sftp";
    case RemoteProtocol::WebDav: break;
  }
  return insecure_http ? "http" : "https";
}

namespace {

// JSON text has to be UTF-8, while a local file name may hold any bytes. Places that are not local
// pass unchecked.
bool storable(const Place& p) {
  const auto* l = as_local(p);
  return !l || is_valid_utf8(l->value);
}

bool storable(const std::vector<Place>& list) {
  return std::all_of(list.begin(), list.end(), [](const Place& p) { return storable(p); });
}

}  // namespace

std::optional<std::string> store_text(const Store& store) {
  // One place that cannot be stored fails the whole text, so save_store_to returns false and
  // leaves the file on disk as it was.
  if (!storable(store.pinned) || !storable(store.recent)) return std::nullopt;
  // Filled by position: the order must match the fields of StoreFile, and swapping two of the
  // neighbouring bools would still compile.
  detail::StoreFile file{store.pinned, store.recent, store.remotes, store.view, store.sort, store.sort_descending,
                         store.show_hidden, store.show_preview, record::Json::object()};
  // Works on the copies in `file`; the caller's store keeps its typed passwords for the rest of
  // the run.
  for (auto& r : file.remotes) r.entered_password.reset();
  for (const auto& [id, place] : store.last_dirs) {
    if (!storable(place) || !is_valid_utf8(id)) return std::nullopt;
    file.last_dirs[id] = record::to_value(place);
  }
  return record::to_pretty_stream(file);
}

std::expected<Store, std::string> parse_store(std::string_view text) {
  auto file = record::from_text<detail::StoreFile>(text);
  if (!file) return std::unexpected(file.error().message);
  Store out;
  out.pinned = std::move(file->pinned);
  out.recent = std::move(file->recent);
  out.remotes = std::move(file->remotes);
  // A password written into the file by hand is dropped here.
  for (auto& r : out.remotes) r.entered_password.reset();
  out.view = file->view;
  out.sort = file->sort;
  out.sort_descending = file->sort_descending;
  out.show_hidden = file->show_hidden;
  out.show_preview = file->show_preview;
  // Checked before the loop, which expects named entries. As with a bad place below, one wrong
  // value refuses the whole store.
  if (!file->last_dirs.is_object()) return std::unexpected(std::string("last_dirs: expected a map"));
  for (auto& [id, value] : file->last_dirs.items()) {
    auto place = record::from_value<Place>(std::move(value));
    if (!place) return std::unexpected("last_dirs: " + place.error().message);
    out.last_dirs[id] = std::move(*place);
  }
  return out;
}

namespace {

// A folder of ours: created 0700 when missing; an existing one must be a folder (not a link) we own.
bool own_folder(const std::filesystem::path& folder, bool tighten) {
  std::error_code ec;
  // Errors here are ignored because the mkdir that follows fails if the parent is still missing.
  std::filesystem::create_directories(folder.parent_path(), ec);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
  // Reached only for a real folder of ours, so chmod cannot act through a link.
  if (tighten && (st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return false;
  return true;
}

}  // namespace

std::optional<std::filesystem::path> settings_folder() {
  if (const char* home = std::getenv("HOME"); home && *home) {
    const std::filesystem::path folder = std::filesystem::path(home) / ".config" / "Pennox";
    // An existing folder keeps its mode here; create_key narrows it to 0700 when it makes the key
    // file.
    if (own_folder(folder, false)) return folder;
    // With HOME set but its folder unusable there is no fallback to the temporary folder: nothing
    // is loaded or saved.
    return std::nullopt;
  }
  // The temporary folder is shared by every user: the fallback is a folder of ours alone.
  std::error_code ec;
  const auto tmp = std::filesystem::temp_directory_path(ec);
  if (ec) return std::nullopt;
  // The user id keeps users apart, for example Pennox-1000. Here the mode is tightened, as other
  // users can reach the parent.
  const std::filesystem::path folder = tmp / fmt::format("Pennox-{}", ::getuid());
  if (own_folder(folder, true)) return folder;
  return std::nullopt;
}

std::optional<std::filesystem::path> store_path() {
  auto folder = settings_folder();
  if (!folder) return std::nullopt;
  return *folder / "file-dialog.json";
}

Store load_store_from(const std::filesystem::path& file) {
  auto text = posix::read_file(file);
  // A file that cannot be read and one that cannot be parsed both give the default store, so
  // callers see no error.
  if (!text) return Store{};
  auto store = parse_store(*text);
  return store ? std::move(*store) : Store{};
}

bool save_store_to(const Store& store, const std::filesystem::path& file) {
  const auto text = store_text(store);
  if (!text) return false;
  // The atomic write means a reader finds the old text or the new one, not a part. Mode 0600
  // because the file carries server names, user names and sealed passwords.
  return posix::write_file_atomically(*text, file, 0600).has_value();
}

Store load_store() {
  const auto path = store_path();
  return path ? load_store_from(*path) : Store{};
}

void save_store(const Store& store) {
  // Saving is best effort: the result is dropped on purpose and the caller is not told.
  if (const auto path = store_path()) (void)save_store_to(store, *path);
}

void add_recent(Store& store, const Place& place) {
  if (is_computer(place)) return;
  // Removing first keeps a place from appearing twice and moves it to the front when visited
  // again. `place` must not refer into store.recent, whose elements shift here.
  remove_place(store.recent, place);
  store.recent.insert(store.recent.begin(), place);
  // The newest is at the front, so a thirteenth entry pushes out the oldest.
  if (store.recent.size() > 12) store.recent.resize(12);
}

std::uint64_t upsert_remote(Store& store, RemoteFavorite favourite) {
  // Id 0 means a new favourite, which gets the highest id plus one: 8 after 3 and 7, or 1 in an
  // empty list.
  if (favourite.id == 0) {
    std::uint64_t top = 0;
    for (const auto& r : store.remotes) top = std::max(top, r.id);
    favourite.id = top + 1;
  }
  // Taken now because `favourite` is moved from below.
  const std::uint64_t id = favourite.id;
  for (auto& r : store.remotes) {
    if (r.id != id) continue;
    // An edit that brings no typed password keeps the one from this run. The sealed password is
    // not carried over: it is replaced with whatever the new record holds.
    if (!favourite.entered_password) favourite.entered_password = std::move(r.entered_password);
    r = std::move(favourite);
    return id;
  }
  // Also reached with a nonzero id that is not in the list; the favourite is added under that id.
  store.remotes.push_back(std::move(favourite));
  return id;
}

void forget_favourite_places(Store& store, std::uint64_t id) {
  auto of_favourite = [id](const Place& p) {
    // A local place gives null here and is kept.
    const auto* r = as_remote(p);
    return r && r->fav == id;
  };
  std::erase_if(store.pinned, of_favourite);
  std::erase_if(store.recent, of_favourite);
  std::erase_if(store.last_dirs, [&](const auto& entry) { return of_favourite(entry.second); });
}

void remove_remote(Store& store, std::uint64_t id) {
  std::erase_if(store.remotes, [id](const RemoteFavorite& r) { return r.id == id; });
  // Needed because ids can come back: with 1 and 2 in the list, removing 2 makes the next new
  // favourite 2 again, and it would inherit the old places.
  forget_favourite_places(store, id);
}

void protect_password(RemoteFavorite& favourite, const std::optional<std::string>& password) {
  // Cleared first, so that an empty password or any failure below leaves nothing remembered rather
  // than an outdated password.
  favourite.password_protected.reset();
  if (!password || password->empty()) return;
  const auto folder = settings_folder();
  if (!folder) return;
  favourite.password_protected = seal_secret(*password, *folder / "secret.key");
}

std::string remote_display_name(const RemoteFavorite& f) {
  if (f.label.find_first_not_of(" \t\r\n\v\f") != std::string::npos) return f.label;
  const std::string_view scheme = protocol_scheme(f.protocol, f.insecure_http);
  if (f.port == default_port(f.protocol)) return fmt::format("{}://{}", scheme, f.host);
  return fmt::format("{}://{}:{}", scheme, f.host, f.port);
}

// The pointer leads into store.remotes and is good only until that list changes; null when no
// favourite has the id.
const RemoteFavorite* find_remote(const Store& store, std::uint64_t id) {
  for (const auto& r : store.remotes)
    if (r.id == id) return &r;
  return nullptr;
}

}  // namespace vx::file_dialog
