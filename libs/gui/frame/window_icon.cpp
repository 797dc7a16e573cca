/*
 * Decodes a PNG held in memory to 8-bit RGBA through libpng's simplified API, in two steps
 * (header, then pixels), and gives none when either step fails.
 */
#include "gui/frame/window_icon.hpp"

#include <png.h>

namespace vx::gui {

std::optional<WindowIcon> decode_window_icon(std::string_view png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return std::nullopt;
  // Set between the two reads: the begin call fills in the file's own format, and the buffer size
  // below follows from this one.
  image.format = PNG_FORMAT_RGBA;
  WindowIcon icon;
  icon.width = static_cast<int>(image.width);
  icon.height = static_cast<int>(image.height);
  icon.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, icon.rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return icon;
}

}  // namespace vx::gui
