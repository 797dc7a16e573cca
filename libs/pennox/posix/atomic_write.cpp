#include "pennox/posix/atomic_write.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pennox/posix/write_target.hpp"
#include "pennox/posix/fd.hpp"

namespace vx::posix {
namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }

struct Fault {
  AtomicWriteStep step;
  std::error_code code;
};

bool fails(const std::optional<Fault>& fault, AtomicWriteStep step, std::error_code& ec) {
  if (fault && fault->step == step) {
    ec = fault->code;
    return true;
  }
  return false;
}

std::error_code write_text(int fd, std::string_view text) {
  const int err = ::vx::posix::write_all(fd, text);
  return err == 0 ? std::error_code() : std::error_code(err, std::generic_category());
}

// The process's file creation mask, read without changing it (umask() would race with other threads).
mode_t current_umask() {
  if (auto status = read_file("/proc/self/status")) {
    const auto at = status->find("Umask:");
    if (at != std::string::npos) return static_cast<mode_t>(std::strtoul(status->c_str() + at + 6, nullptr, 8));
  }
  return 022;
}

// The replacement keeps the old file's permissions (and group, where allowed); a new file gets the
// usual 0666 less the creation mask.
void set_replacement_mode(int fd, const std::filesystem::path& target, std::optional<unsigned> permissions) {
  struct stat old {};
  if (permissions) {
    ::fchmod(fd, static_cast<mode_t>(*permissions & 07777));
  } else if (::stat(target.c_str(), &old) == 0) {
    ::fchmod(fd, old.st_mode & 07777);
    if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
      // Not a member of that group: the file keeps ours, as any new file would.
    }
  } else {
    ::fchmod(fd, 0666 & ~current_umask());
  }
}

// Makes a rename into `target`'s folder durable.
std::expected<void, std::error_code> sync_folder_of(const std::filesystem::path& target) {
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) return std::unexpected(last_error());
  if (::fsync(dir.get()) != 0 && errno != EINVAL) return std::unexpected(last_error());
  return {};
}

// Where a save lands: a symbolic link is followed, so the file it names is replaced and the link stays.
std::filesystem::path save_target(const std::filesystem::path& target) { return followed_link(target); }

// A writer holds an exclusive lock on its temporary file until the rename, so a temporary whose lock can
// be taken was left by a writer that died (killed mid-save): the next write of the same target removes
// those of ours, and leaves one another process is still writing.
void remove_abandoned_temporaries(const std::filesystem::path& target) {
  const std::string prefix = target.filename().string() + ".tmp-";
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) return;
    const std::string name = it->path().filename().string();
    if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) continue;
    if (!std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
      continue;
    Fd fd(::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat st {}, named {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
    // Still the file that was locked (not replaced under its name meanwhile).
    if (::lstat(it->path().c_str(), &named) != 0 || named.st_ino != st.st_ino || named.st_dev != st.st_dev) continue;
    ::unlink(it->path().c_str());
  }
}

std::expected<void, std::error_code> write_atomically(const std::function<std::error_code(const PutPiece&)>& fill,
                                                      const std::filesystem::path& requested,
                                                      const std::optional<Fault>& fault,
                                                      std::optional<unsigned> permissions = std::nullopt) {
  if (auto checked = check_write_target(requested); !checked) return checked;
  const std::filesystem::path target = save_target(requested);
  // A fresh, exclusively created name beside the target: a link planted at a fixed name can't redirect it.
  std::string pattern = target.string() + ".tmp-XXXXXX";
  std::error_code ec;
  std::optional<std::filesystem::path> tmp;
  auto drop_tmp = [&] {
    std::error_code ignored;
    if (tmp) std::filesystem::remove(*tmp, ignored);
  };

  if (fails(fault, AtomicWriteStep::Open, ec)) return std::unexpected(ec);
  remove_abandoned_temporaries(target);
  Fd fd(::mkostemp(pattern.data(), O_CLOEXEC));
  if (fd.get() < 0) return std::unexpected(last_error());
  tmp = pattern;
  // A second descriptor holds the lock past the close below, until the rename.
  Fd lock(::open(pattern.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (lock.get() >= 0) (void)::flock(lock.get(), LOCK_EX | LOCK_NB);
  set_replacement_mode(fd.get(), target, permissions);

  const PutPiece put = [&](std::string_view piece) { return write_text(fd.get(), piece); };
  if (fails(fault, AtomicWriteStep::Write, ec) || (ec = fill(put))) {
    fd.close();
    drop_tmp();
    return std::unexpected(ec);
  }
  // The data must reach the disk before the rename makes it the file's content.
  if (fails(fault, AtomicWriteStep::Sync, ec) || (::fsync(fd.get()) != 0 && (ec = last_error()))) {
    fd.close();
    drop_tmp();
    return std::unexpected(ec);
  }
  if (!fd.close()) {
    ec = last_error();
    drop_tmp();
    return std::unexpected(ec);
  }
  if (fails(fault, AtomicWriteStep::Rename, ec) || (::rename(tmp->c_str(), target.c_str()) != 0 && (ec = last_error()))) {
    drop_tmp();
    return std::unexpected(ec);
  }
  // Makes the rename itself durable. The new file is already in place, so a failure here is reported
  // but nothing is undone.
  if (fails(fault, AtomicWriteStep::SyncFolder, ec)) return std::unexpected(ec);
  return sync_folder_of(target);
}

}  // namespace

std::expected<std::string, std::error_code> read_file(const std::filesystem::path& path) {
  // Non-blocking, so that a FIFO or device answers its type instead of waiting for a writer.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return std::unexpected(last_error());
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return std::unexpected(last_error());
  if (S_ISDIR(st.st_mode)) return std::unexpected(std::error_code(EISDIR, std::generic_category()));
  if (!S_ISREG(st.st_mode)) return std::unexpected(std::error_code(EINVAL, std::generic_category()));
  std::string out;
  // Some files state sizes they never deliver (/proc), so the stated size only guides the first buffer.
  out.reserve(std::min<std::size_t>(static_cast<std::size_t>(st.st_size), std::size_t{64} << 20));
  char buf[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_error());
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

std::expected<void, std::error_code> write_file_atomically(std::string_view text,
                                                           const std::filesystem::path& target) {
  return write_atomically([&](const PutPiece& put) { return put(text); }, target, std::nullopt);
}

std::expected<void, std::error_code> write_file_atomically(std::string_view text,
                                                           const std::filesystem::path& target,
                                                           unsigned permissions) {
  return write_atomically([&](const PutPiece& put) { return put(text); }, target, std::nullopt, permissions);
}

std::expected<void, std::error_code> write_file_atomically_streamed(
    const std::filesystem::path& target, std::optional<unsigned> permissions,
    const std::function<std::error_code(const PutPiece&)>& fill) {
  return write_atomically(fill, target, std::nullopt, permissions);
}

std::expected<void, std::error_code> write_file_atomically_by(
    const std::filesystem::path& requested, const std::function<std::error_code(const std::filesystem::path&)>& write) {
  if (auto checked = check_write_target(requested); !checked) return checked;
  const std::filesystem::path target = save_target(requested);
  std::string pattern = target.string() + ".tmp-XXXXXX";
  remove_abandoned_temporaries(target);
  // Kept open, and locked, until the rename: the writer below opens the file by its name.
  Fd held(::mkostemp(pattern.data(), O_CLOEXEC));
  if (held.get() < 0) return std::unexpected(last_error());
  set_replacement_mode(held.get(), target, std::nullopt);
  (void)::flock(held.get(), LOCK_EX | LOCK_NB);
  const std::filesystem::path temporary = pattern;
  auto fail = [&](std::error_code ec) -> std::expected<void, std::error_code> {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return std::unexpected(ec);
  };
  if (std::error_code ec = write(temporary)) return fail(ec);
  {
    // The writer may have replaced the file rather than written into it: only a regular file is taken.
    Fd fd(::open(temporary.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) return fail(last_error());
    if (!S_ISREG(st.st_mode)) return fail(std::error_code(EINVAL, std::generic_category()));
    if (::fsync(fd.get()) != 0) return fail(last_error());
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) return fail(last_error());
  return sync_folder_of(target);
}

std::expected<void, std::error_code> write_file_atomically_failing(std::string_view text,
                                                                   const std::filesystem::path& target,
                                                                   AtomicWriteStep step,
                                                                   std::error_code code) {
  return write_atomically([&](const PutPiece& put) { return put(text); }, target, Fault{step, code});
}

}  // namespace vx::posix
