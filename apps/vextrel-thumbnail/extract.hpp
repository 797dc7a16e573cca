#pragma once
// Finding, decoding and scaling the preview stored in a .vxtl file's "thumbnail" member, without parsing
// the document.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vx::thumbnail {

inline constexpr std::size_t kReadChunk = 65536;
inline constexpr std::size_t kSearchWindow = 4096;
inline constexpr std::size_t kOpenValueBound = 0x7FFFFF;
inline constexpr std::size_t kPngMemoryLimit = 64u << 20;

// RGBA, 4 bytes a pixel, rows from top to bottom without padding.
struct PreviewImage {
  std::vector<std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct ByteRange {
  std::size_t offset = 0;
  std::size_t length = 0;
};

std::optional<ByteRange> find_thumbnail_value(std::span<const std::uint8_t> bytes);

// Whether reading on may still complete a value: the key lies in the window and the bytes so far end inside
// the string behind it (past its opening quote), within the read bound.
bool thumbnail_value_open(std::span<const std::uint8_t> bytes);

std::optional<std::vector<std::uint8_t>> decode_thumbnail_base64(std::span<const std::uint8_t> text);
std::optional<PreviewImage> decode_preview_png(std::span<const std::uint8_t> bytes);
PreviewImage downscale_to_fit(PreviewImage image, std::uint32_t cx);
std::optional<PreviewImage> extract_thumbnail(std::span<const std::uint8_t> bytes, std::uint32_t cx);

}  // namespace vx::thumbnail
