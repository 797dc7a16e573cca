/*
 * Reads a regular file chunk by chunk into a growing prefix until the preview's value is complete
 * or can no longer become so, then hands that prefix to extract_thumbnail.
 */
#include "file_thumbnail.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace vx::thumbnail {

std::optional<PreviewImage> read_file_thumbnail(const std::string& path, std::uint32_t cx) {
  // Non-blocking, so that a FIFO answers at once.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::vector<std::uint8_t> prefix;
  std::vector<std::uint8_t> chunk(kReadChunk, 0);
  bool failed = false;
  for (;;) {
    const ssize_t n = ::read(fd, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failed = true;
      break;
    }
    prefix.insert(prefix.end(), chunk.begin(), chunk.begin() + n);
    if (n == 0 || find_thumbnail_value(prefix)) break;
    // After a short read the key may still be to come, so thumbnail_value_open is consulted only
    // once the search window is full.
    if (prefix.size() >= kSearchWindow && !thumbnail_value_open(prefix)) break;
  }
  ::close(fd);
  if (failed) return std::nullopt;
  return extract_thumbnail(prefix, cx);
}

}  // namespace vx::thumbnail
