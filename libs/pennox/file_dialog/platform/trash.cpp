/*
 * Moves files and folders into a trash folder by rename, one path after another. For each path the
 * code finds its device, chooses a trash on that same device, reserves a free name by creating the
 * info file, and only then renames the item into "files". A trash is used through its "files" and
 * "info" subfolders, whose entries pair up by name. When the rename fails, the reservation is
 * taken back and the item stays where it was.
 */
#include "pennox/file_dialog/platform/trash.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <optional>

#include <fmt/format.h>

#include "pennox/file_dialog/places.hpp"
#include "pennox/file_dialog/platform/local_fs.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/posix/fd.hpp"

namespace vx::file_dialog {

// A relative XDG_DATA_HOME is ignored in favour of HOME. With neither usable, home_trash stays
// empty and trash_for goes straight to the volume's own folders.
TrashSources TrashSources::from_environment() {
  TrashSources s;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
    s.home_trash = join_path(data, "Trash");
  else if (const char* home = std::getenv("HOME"); home && *home)
    s.home_trash = join_path(join_path(home, ".local/share"), "Trash");
  return s;
}

std::string trash_path_encoding(std::string_view path) {
  std::string out;
  for (const char c : path) {
    // Works on bytes, not characters, so names that are not valid UTF-8 survive too. "/a b/é" in
    // UTF-8 becomes "/a%20b/%C3%A9"; without the unsigned cast, bytes above 127 could be negative
    // and not format as two digits.
    const auto u = static_cast<unsigned char>(c);
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '-' || c == '_' || c == '.' ||
        c == '~' || c == '/')
      out.push_back(c);
    else
      out += fmt::format("%{:02X}", u);
  }
  return out;
}

namespace {

std::string no_trash_text(std::string_view path) {
  return i18n::ui_english() ? fmt::format("No usable trash for {}: it was not moved.", path)
                            : fmt::format("Aucune corbeille utilisable pour {} : rien n'a été déplacé.", path);
}

// A folder of ours, made 0700 when missing; an existing one must be a real folder we own.
bool own_folder(const std::string& path) {
  // An existing folder is fine at this point; lstat then refuses a link, which stat would follow.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

bool make_trash(const std::string& trash) {
  std::error_code ec;
  // The error is not looked at: if the parents are missing, the mkdir in own_folder fails and
  // reports it.
  std::filesystem::create_directories(std::filesystem::path(trash).parent_path(), ec);
  return own_folder(trash) && own_folder(join_path(trash, "files")) && own_folder(join_path(trash, "info"));
}

std::optional<dev_t> device_of(const std::string& path) {
  struct stat st {};
  // lstat, since a link is trashed as the link itself and its target may be on another device.
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
  return st.st_dev;
}

// The top folder of the volume holding `path`: the last parent on the same device.
std::string top_folder(const std::string& path, dev_t dev) {
  std::string current = path;
  // Climbs until the parent is on another device, cannot be examined or does not exist. With a
  // volume mounted at /mnt/usb, /mnt/usb/a/b climbs to /mnt/usb/a, then /mnt/usb, and stops
  // because /mnt has a different device.
  for (;;) {
    const auto parent = place_parent(local_place(current));
    const auto* local = parent ? as_local(*parent) : nullptr;
    if (!local) return current;
    const auto d = device_of(local->value);
    if (!d || *d != dev) return current;
    current = local->value;
  }
}

struct Trash {
  std::string folder;
  std::string top;  // the volume's top folder; Path= is relative to it there, absolute in the home trash
};

std::optional<Trash> trash_for(const std::string& path, dev_t dev, const TrashSources& sources) {
  if (!sources.home_trash.empty()) {
    make_trash(sources.home_trash);
    // The devices must match because a rename cannot cross them. The empty `top` makes trash_one
    // write an absolute Path=.
    if (const auto d = device_of(sources.home_trash); d && *d == dev) return Trash{sources.home_trash, ""};
  }
  const std::string top = top_folder(path, dev);
  const std::string uid = std::to_string(::getuid());
  const std::string shared = join_path(top, ".Trash");
  struct stat st {};
  // The shared folder is used only when it is a real folder with the sticky bit set.
  if (::lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) != 0) {
    // The sticky bit keeps users from renaming or removing each other's entries in the shared
    // folder. If our subfolder cannot be made there, the search goes on to the per-user folder
    // below.
    const std::string mine = join_path(shared, uid);
    if (make_trash(mine)) return Trash{mine, top};
  }
  const std::string own = join_path(top, ".Trash-" + uid);
  if (make_trash(own)) return Trash{own, top};
  return std::nullopt;
}

std::string deletion_date() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char buf[32];
  // Local time without a zone, 19 characters such as 2024-05-01T09:30:00, well within the buffer.
  const std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &local);
  return std::string(buf, n);
}

std::string absolute_of(const std::string& path) {
  if (path.starts_with("/")) return path;
  std::error_code ec;
  // Joined and tidied as text only; resolving links here would trash the target in place of the
  // link.
  return (std::filesystem::current_path(ec) / path).lexically_normal().string();
}

std::expected<void, std::string> trash_one(const std::string& given, const TrashSources& sources) {
  const std::string path = absolute_of(given);
  const auto dev = device_of(path);
  if (!dev) return std::unexpected(os_error_text(errno));
  const auto trash = trash_for(path, *dev, sources);
  if (!trash) return std::unexpected(no_trash_text(path));
  std::string name = place_display_name(local_place(path)).value_or("item");
  std::string shown = path;
  // With top /mnt/usb, the item /mnt/usb/a b.txt is recorded as "a b.txt" and written as
  // Path=a%20b.txt.
  if (!trash->top.empty() && path.starts_with(trash->top + "/")) shown = path.substr(trash->top.size() + 1);
  const std::string info_folder = join_path(trash->folder, "info");
  const std::string files_folder = join_path(trash->folder, "files");
  const std::string info_text =
      "[Trash Info]\nPath=" + trash_path_encoding(shown) + "\nDeletionDate=" + deletion_date() + "\n";
  // The first try uses the plain name, later ones add a number: notes.txt, notes.txt.2,
  // notes.txt.3, up to 9999.
  for (unsigned attempt = 1; attempt < 10000; ++attempt) {
    const std::string candidate = attempt == 1 ? name : fmt::format("{}.{}", name, attempt);
    const std::string info = join_path(info_folder, candidate + ".trashinfo");
    // The info file is the reservation of the name: whoever creates it first owns it.
    posix::Fd fd(::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.get() < 0) {
      if (errno == EEXIST) continue;
      return std::unexpected(os_error_text(errno));
    }
    // The close is checked as well, since a write error may surface only there. errno is saved
    // before unlink can overwrite it.
    if (posix::write_all(fd.get(), info_text) != 0 || !fd.close()) {
      const int err = errno;
      ::unlink(info.c_str());
      return std::unexpected(os_error_text(err));
    }
    const std::string target = join_path(files_folder, candidate);
    // RENAME_NOREPLACE guards against an entry in "files" that has no info file: it is not
    // overwritten, and EEXIST leads to the next name.
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return {};
    const int err = errno;
    ::unlink(info.c_str());
    if (err == EEXIST) continue;
    // Can happen even with equal device numbers, for instance between two mounts of one file
    // system. No copy is attempted.
    if (err == EXDEV) return std::unexpected(no_trash_text(path));
    return std::unexpected(os_error_text(err));
  }
  return std::unexpected(no_trash_text(path));
}

}  // namespace

std::expected<void, std::string> move_to_trash(const std::vector<std::string>& paths, const TrashSources& sources) {
  // Items moved before a failure stay in the trash; an empty list succeeds.
  for (const auto& p : paths)
    if (auto moved = trash_one(p, sources); !moved) return moved;
  return {};
}

}  // namespace vx::file_dialog
