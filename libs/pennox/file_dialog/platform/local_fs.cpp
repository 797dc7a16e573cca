/*
 * Lists, creates and renames on the local disk through direct system calls. Failures come back as
 * text ready to display, built from errno right after the failing call, before another call can
 * change it.
 */
#include "pennox/file_dialog/platform/local_fs.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "pennox/i18n/text.hpp"

namespace vx::file_dialog {

// `text` may point into `buf`, so the message is formatted before returning.
std::string os_error_text(int error) {
  char buf[256];
  // The GNU strerror_r, which may give back a static text instead of filling the buffer.
  const char* text = ::strerror_r(error, buf, sizeof buf);
  return fmt::format("{} (os error {})", text, error);
}

std::string already_exists_text() {
  return std::string(i18n::ui("Un élément de ce nom existe déjà.", "An item with this name already exists."));
}

namespace {

// Counts in steps of 100 ns: 1 s and 250 ns give 10,000,002, to which the epoch offset is added.
FileTime file_time(const struct timespec& t) {
  return static_cast<FileTime>(t.tv_sec) * 10'000'000 + static_cast<FileTime>(t.tv_nsec / 100) + kUnixEpochTicks;
}

// Closing the stream also closes the descriptor it was opened from, so list_directory closes `fd`
// itself only when fdopendir failed.
struct DirCloser {
  DIR* dir;
  ~DirCloser() {
    if (dir) ::closedir(dir);
  }
};

}  // namespace

std::expected<std::vector<ListEntry>, std::string> list_directory(
    const std::string& folder, const std::function<void(const std::vector<ListEntry>&)>& progress) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(os_error_text(errno));
  DirCloser dir{::fdopendir(fd)};
  if (!dir.dir) {
    const int err = errno;
    ::close(fd);
    return std::unexpected(os_error_text(err));
  }
  std::vector<ListEntry> out;
  for (;;) {
    errno = 0;
    const dirent* item = ::readdir(dir.dir);
    if (!item) break;
    const char* name = item->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    struct stat st {};
    // An entry that vanished since it was read is left out instead of failing the listing.
    if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    ListEntry e;
    e.name = name;
    e.hidden = name[0] == '.';
    e.modified = file_time(st.st_mtim);
    // A link takes its kind and size from its target but its date from itself. A dangling link is
    // still listed.
    if (S_ISLNK(st.st_mode)) {
      struct stat target {};
      if (::fstatat(fd, name, &target, 0) == 0) {
        e.is_dir = S_ISDIR(target.st_mode);
        if (S_ISREG(target.st_mode)) e.size = static_cast<std::uint64_t>(target.st_size);
      }
    } else if (S_ISDIR(st.st_mode)) {
      e.is_dir = true;
    } else {
      e.size = static_cast<std::uint64_t>(st.st_size);
    }
    out.push_back(std::move(e));
    // Runs at 1024, 2048 and so on with the whole list so far; the remainder arrives only in the
    // returned list.
    if (progress && (out.size() & 1023) == 0) progress(out);
  }
  return out;
}

std::expected<void, std::string> create_folder(const std::string& path) {
  // The mode is reduced by the process's umask. Missing parents are not created, and an existing
  // path is an error.
  if (::mkdir(path.c_str(), 0777) != 0) return std::unexpected(os_error_text(errno));
  return {};
}

std::expected<void, std::string> rename_item(const std::string& from, const std::string& to) {
  // One call that refuses an existing target: a test before a plain rename would race, and would miss
  // a dangling link.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno == EEXIST) return std::unexpected(already_exists_text());
    return std::unexpected(os_error_text(errno));
  }
  return {};
}

}  // namespace vx::file_dialog
