#pragma once
// How an STL file is laid out, told from its first 84 bytes and its size before anything is read or
// allocated. A binary file announces its triangle count in bytes 80 to 83 and holds 50 bytes per
// triangle after them; the kernel's readers trust that count. A file is read as ASCII only when it
// starts with "solid" and its size is not exactly that of a binary file: binary headers may start with
// "solid" too. No kernel header here: the checks before the kernel's readers use it as well.
#include <cstdint>
#include <span>
#include <string_view>

namespace vx::kernel::exchange {

inline constexpr std::uint64_t kStlHeaderBytes = 84;
inline constexpr std::uint64_t kStlTriangleBytes = 50;

enum class StlLayout : std::uint8_t {
  Binary,
  Ascii,
  TooShort,      // shorter than a binary header: no STL with a triangle is
  SizeMismatch,  // a binary file that holds more or fewer whole triangles than it announces
  Unreadable,    // not opened, not a regular file, or its head not read
};

struct StlFileLayout {
  StlLayout layout = StlLayout::Unreadable;
  std::uint64_t announced = 0;  // the binary triangle count of bytes 80 to 83 (little-endian)
  std::uint64_t bytes = 0;      // the file's size
  std::uint64_t held = 0;       // the whole triangles of 50 bytes after a binary header
  bool solid = false;           // it starts with "solid", as a text STL does
};

// `head` holds the file's first bytes (84 or all of a shorter file), `bytes` its size. A binary file
// may carry fewer bytes than a triangle after its triangles, which the readers leave unread; a whole
// triangle more or less than announced is a SizeMismatch, as the readers would read only the announced.
StlFileLayout stl_layout(std::span<const unsigned char> head, std::uint64_t bytes);

// The layout of the file at `path`, opened without blocking and read no further than its head.
StlFileLayout stl_file_layout(std::string_view path);

}  // namespace vx::kernel::exchange
