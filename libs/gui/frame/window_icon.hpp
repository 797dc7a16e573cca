#pragma once
// The window icon: the program's embedded PNG decoded to 8-bit RGBA.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vx::gui {

struct WindowIcon {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// None when the bytes are not a PNG that decodes.
std::optional<WindowIcon> decode_window_icon(std::string_view png);

}  // namespace vx::gui
