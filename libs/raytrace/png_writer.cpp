/*
 * Builds a complete PNG in memory from RGBA pixels: the rows are filtered, compressed as one block
 * and wrapped in chunks. Each chunk is appended to the same output vector, so the order of the
 * calls is the order in the file.
 */
#include "raytrace/png_writer.hpp"

#include <zlib.h>

#include <fmt/format.h>

namespace vx::raytrace {

namespace {

// PNG integers are big-endian: 1920 is written as 00 00 07 80.
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

}  // namespace

void write_png_chunk(std::vector<std::uint8_t>& out, std::string_view type, std::span<const std::uint8_t> data) {
  put_u32(out, static_cast<std::uint32_t>(data.size()));
  // The checksum starts at the type and leaves out the length, so this offset is taken after the
  // length is written.
  const std::size_t type_at = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32_z(crc, out.data() + type_at, out.size() - type_at);
  put_u32(out, static_cast<std::uint32_t>(crc));
}

std::expected<std::vector<std::uint8_t>, std::string> write_png(std::uint32_t width, std::uint32_t height,
                                                                std::span<const std::uint8_t> rgba) {
  const std::size_t row = std::size_t{width} * 4;
  // A zero width counts as zero rows, which avoids the division and is refused below for any
  // height above 0.
  std::size_t rows = row == 0 ? 0 : rgba.size() / row;
  if (rows > height) rows = height;
  if (rows < height) return std::unexpected(fmt::format("PNG : {} rangees sur {} fournies", rows, height));

  std::vector<std::uint8_t> filtered(rows * (row + 1));
  for (std::size_t y = 0; y < rows; ++y) {
    std::uint8_t* dst = filtered.data() + y * (row + 1);
    const std::uint8_t* src = rgba.data() + y * row;
    if (y == 0) {
      dst[0] = 0;
      std::copy(src, src + row, dst + 1);
    } else {
      dst[0] = 2;
      const std::uint8_t* above = src - row;
      // The difference wraps modulo 256, so 3 above 5 stores 254 for a 3 under a 5, and a decoder
      // adding 5 gets 3 back.
      for (std::size_t i = 0; i < row; ++i) dst[1 + i] = static_cast<std::uint8_t>(src[i] - above[i]);
    }
  }

  // compressBound gives the worst case, so the buffer cannot be too small; compress2 then
  // overwrites packed_size with the real length, and the resize drops the unused tail.
  uLongf packed_size = compressBound(static_cast<uLong>(filtered.size()));
  std::vector<std::uint8_t> packed(packed_size);
  int rc = compress2(packed.data(), &packed_size, filtered.data(), static_cast<uLong>(filtered.size()), 6);
  if (rc != Z_OK) return std::unexpected(fmt::format("PNG : zlib {}", zError(rc)));
  packed.resize(packed_size);

  std::vector<std::uint8_t> out = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<std::uint8_t> header;
  put_u32(header, width);
  put_u32(header, height);
  header.insert(header.end(), {8, 6, 0, 0, 0});
  write_png_chunk(out, "IHDR", header);
  write_png_chunk(out, "IDAT", packed);
  write_png_chunk(out, "IEND", {});
  return out;
}

}  // namespace vx::raytrace
