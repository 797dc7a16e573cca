#pragma once
// The numbers of the binary model files (STL, GLB), appended as they stand in memory: little-endian.
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

namespace vx::io::little_endian {

static_assert(std::endian::native == std::endian::little, "the file formats are little-endian");

inline void put_u32(std::string& out, std::uint32_t v) {
  char b[4];
  std::memcpy(b, &v, 4);
  out.append(b, 4);
}

inline void put_f32(std::string& out, float v) {
  char b[4];
  std::memcpy(b, &v, 4);
  out.append(b, 4);
}

}  // namespace vx::io::little_endian
