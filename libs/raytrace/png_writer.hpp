#pragma once
// The program's PNG encoder: 8-bit RGBA, first row filter None, every later row filter Up, one zlib
// stream in one IDAT chunk.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vx::raytrace {

// Rows are read from the start of `rgba` in whole rows of width x 4 bytes, at most `height` of them;
// bytes after the last row are ignored. A zlib failure is an error, never a partial file.
std::expected<std::vector<std::uint8_t>, std::string> write_png(std::uint32_t width, std::uint32_t height,
                                                                std::span<const std::uint8_t> rgba);

// Length, type, data and the CRC-32 of type and data.
void write_png_chunk(std::vector<std::uint8_t>& out, std::string_view type, std::span<const std::uint8_t> data);

}  // namespace vx::raytrace
