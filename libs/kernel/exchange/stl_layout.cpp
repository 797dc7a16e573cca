/*
 * Tells an STL file's layout from its head and size alone. stl_file_layout reads both through one
 * descriptor and passes them to stl_layout, which does the arithmetic without touching the file.
 */
#include "kernel/exchange/stl_layout.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <string>

namespace vx::kernel::exchange {

StlFileLayout stl_layout(std::span<const unsigned char> head, std::uint64_t bytes) {
  StlFileLayout result;
  result.bytes = bytes;
  result.solid = head.size() >= 5 && std::memcmp(head.data(), "solid", 5) == 0;
  if (bytes < kStlHeaderBytes || head.size() < kStlHeaderBytes) {
    result.layout = StlLayout::TooShort;
    return result;
  }
  result.announced = std::uint64_t{head[80]} | std::uint64_t{head[81]} << 8 | std::uint64_t{head[82]} << 16 |
                     std::uint64_t{head[83]} << 24;
  // At most 84 + 50 * (2^32 - 1): no overflow.
  const std::uint64_t binary_bytes = kStlHeaderBytes + kStlTriangleBytes * result.announced;
  result.held = (bytes - kStlHeaderBytes) / kStlTriangleBytes;
  // A head starting with "solid" needs the exact size, another only the right whole count. With 2
  // triangles announced, 190 bytes hold (190 - 84) / 50 = 2, which is Binary without "solid" but
  // Ascii with it.
  if (result.solid) {
    result.layout = binary_bytes == bytes ? StlLayout::Binary : StlLayout::Ascii;
  } else {
    result.layout = result.held == result.announced ? StlLayout::Binary : StlLayout::SizeMismatch;
  }
  return result;
}

StlFileLayout stl_file_layout(std::string_view path) {
  StlFileLayout unreadable;
  // O_NONBLOCK keeps a named pipe without a writer from hanging the open; the regular-file test
  // then turns it away.
  const int fd = ::open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return unreadable;
  StlFileLayout result = unreadable;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    std::array<unsigned char, kStlHeaderBytes> head{};
    std::size_t got = 0;
    while (got < head.size()) {
      const ssize_t n = ::pread(fd, head.data() + got, head.size() - got, static_cast<off_t>(got));
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    const auto size = static_cast<std::uint64_t>(st.st_size);
    // A short head counts only when it is the whole file; otherwise the result stays Unreadable.
    if (got == head.size() || got == size) result = stl_layout(std::span(head.data(), got), size);
  }
  ::close(fd);
  return result;
}

}  // namespace vx::kernel::exchange
