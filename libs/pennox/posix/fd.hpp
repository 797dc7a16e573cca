#pragma once
// A file descriptor owned by a scope: closed when the scope ends, or earlier by close(), which reports
// the failure a late write may only show there; and the whole write to a descriptor.
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string_view>

namespace vx::posix {

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { close(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;

  int get() const { return fd_; }

  // False when ::close fails; the descriptor is released either way. Closing a closed one succeeds.
  bool close() {
    if (fd_ < 0) return true;
    const int r = ::close(fd_);
    fd_ = -1;
    return r == 0;
  }

 private:
  int fd_;
};

// Writes every byte, again after an interrupted or short write: 0, or the errno of the write that failed.
inline int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

}  // namespace vx::posix
