#pragma once
// Picture previews of the preview pane: PNG, JPEG, GIF (its first frame), BMP and WebP files decoded on the preview job's thread, their
// size judged by the header first so that a small file announcing a huge picture is never decoded.
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::file_dialog {

// Straight-alpha RGBA, 8 bits a channel, rows from the top.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// The largest side a header may announce; beyond it the picture is refused undecoded.
inline constexpr int kMaxPictureSide = 8192;
// The preview is reduced to at most this many pixels on its longer side.
inline constexpr int kPreviewPictureSide = 512;

enum class PictureError {
  Unreadable,   // cannot be opened or read
  NotRegular,   // a folder, FIFO, device or socket
  TooLarge,     // the header announces more than kMaxPictureSide on a side, or the file is too big
  Undecodable,  // none of those formats, or broken
};

struct PictureSize {
  int width = 0;
  int height = 0;
  bool operator==(const PictureSize&) const = default;
};

// The size the header of one of those formats announces, without decoding; none for other bytes.
std::optional<PictureSize> picture_header_size(std::string_view bytes);

// Decodes the bytes of one of those formats, refusing by the header first; reduced to at most `fit` on the longer side.
std::expected<Picture, PictureError> decode_picture(std::string_view bytes, int fit = kPreviewPictureSide);

// Reads a regular file (opened non-blocking, so a FIFO answers at once) and decodes it.
std::expected<Picture, PictureError> read_picture_preview(const std::string& path, int fit = kPreviewPictureSide);

// The program's own documents carry their picture inside (a stored preview): the reader of those whose
// name ends with `extension` (lower case, with its dot, ".vxtl"), run on the picture threads, which gives
// the picture reduced to at most `fit` on its longer side, or none when the file holds none. Registered
// once at start, before any dialog opens; a second reader for an extension replaces the first, and an empty one takes it away.
using EmbeddedPictureReader = std::function<std::optional<Picture>(const std::string& path, int fit)>;
void register_embedded_picture(std::string extension, EmbeddedPictureReader reader);
// Whether a reader is registered for the name's extension (compared ignoring ASCII case).
bool has_embedded_picture(std::string_view name);
// A Large icons tile's picture: the registered reader's for a document, else the picture file decoded.
std::expected<Picture, PictureError> read_tile_picture(const std::string& path, int fit);

}  // namespace vx::file_dialog
