#pragma once
// Texture pictures of library materials: PNG or JPEG files (told by their first bytes) decoded and
// box-filtered to 1024 x 1024 packed RGBA8 pixels.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace vx::materials {

inline constexpr std::uint32_t PICTURE_SIZE = 1024;
inline constexpr std::size_t PNG_MEMORY_LIMIT = 67108864;
inline constexpr std::uint32_t JPEG_SIZE_LIMIT = 16384;

struct Picture {
  std::vector<std::uint32_t> pixels;  // 1024 x 1024, R | G << 8 | B << 16 | A << 24, top row first
  bool srgb = false;                  // the texels hold sRGB-encoded colour
};

// Errors are the path, " : " and the message, in the language of MODEL_ENGLISH.
std::expected<Picture, std::string> load_picture(const std::filesystem::path& path, bool srgb);

// The box filter to 1024 x 1024 of a W x H picture (exposed for the tests of the resampling rule).
std::vector<std::uint32_t> resample_picture(const std::vector<std::uint32_t>& pixels, std::uint32_t width,
                                            std::uint32_t height);

}  // namespace vx::materials
