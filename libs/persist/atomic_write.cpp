/*
 * Reads whole files and replaces a file's content in one step. The text goes to a neighbour with
 * ".tmp" added to its name, is synced, and is then renamed over the target, so a reader of the
 * target finds the old content or the new, not a part. Both public writers go through
 * write_atomically; the failing one hands it a Fault, which makes a chosen step report a given
 * error. A failure up to the rename leaves the target as it was.
 */
#include "persist/atomic_write.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace vx::persist {
namespace {

// Call it right after the failing system call, before another call can overwrite errno.
std::error_code last_error() { return {errno, std::generic_category()}; }

struct Fault {
  AtomicWriteStep step;
  std::error_code code;
};

// Asked before the real operation of each step: on a match `ec` is set and the caller's || skips
// the operation itself.
bool fails(const std::optional<Fault>& fault, AtomicWriteStep step, std::error_code& ec) {
  if (fault && fault->step == step) {
    ec = fault->code;
    return true;
  }
  return false;
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { close(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool close() {
    if (fd_ < 0) return true;
    int r = ::close(fd_);
    // Cleared even when the close failed, so the destructor cannot close the number again after
    // another open has been given it.
    fd_ = -1;
    return r == 0;
  }

 private:
  int fd_;
};

std::error_code write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    // A write may take only part of the text: if 4 of 10 bytes went out, the loop goes on with the
    // other 6.
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

std::expected<void, std::error_code> write_atomically(std::string_view text,
                                                      const std::filesystem::path& target,
                                                      const std::optional<Fault>& fault) {
  std::filesystem::path tmp = target;
  // Beside the target, because a rename works only within one file system.
  tmp += ".tmp";
  std::error_code ec;
  auto drop_tmp = [&] {
    // A separate code, so that cleaning up does not replace the error being reported.
    std::error_code ignored;
    std::filesystem::remove(tmp, ignored);
  };

  if (fails(fault, AtomicWriteStep::Open, ec)) return std::unexpected(ec);
  Fd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (fd.get() < 0) return std::unexpected(last_error());

  if (fails(fault, AtomicWriteStep::Write, ec) || (ec = write_all(fd.get(), text))) {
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
  // Closed here rather than by the destructor, as close can report a late write error that would
  // otherwise be lost.
  if (!fd.close()) {
    ec = last_error();
    drop_tmp();
    return std::unexpected(ec);
  }
  if (fails(fault, AtomicWriteStep::Rename, ec) || (::rename(tmp.c_str(), target.c_str()) != 0 && (ec = last_error()))) {
    drop_tmp();
    return std::unexpected(ec);
  }
  // Makes the rename itself durable. The new file is already in place, so a failure here is reported
  // but nothing is undone.
  std::filesystem::path folder = target.parent_path();
  // A bare file name has no parent path, and an empty path cannot be opened.
  if (folder.empty()) folder = ".";
  if (fails(fault, AtomicWriteStep::SyncFolder, ec)) return std::unexpected(ec);
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) return std::unexpected(last_error());
  // EINVAL means that this file system cannot sync a folder, which is not counted as a failure.
  if (::fsync(dir.get()) != 0 && errno != EINVAL) return std::unexpected(last_error());
  return {};
}

}  // namespace

std::expected<std::string, std::error_code> read_file(const std::filesystem::path& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return std::unexpected(last_error());
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return std::unexpected(last_error());
  // Opening a folder for reading succeeds, so it has to be recognised here.
  if (S_ISDIR(st.st_mode)) return std::unexpected(std::error_code(EISDIR, std::generic_category()));
  // A device may never reach an end of file, and the loop below stops only there.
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
  return write_atomically(text, target, std::nullopt);
}

std::expected<void, std::error_code> write_file_atomically_failing(std::string_view text,
                                                                   const std::filesystem::path& target,
                                                                   AtomicWriteStep step,
                                                                   std::error_code code) {
  // The steps before `step` really run: with Rename, the temporary file is written and synced,
  // then removed.
  return write_atomically(text, target, Fault{step, code});
}

}  // namespace vx::persist
