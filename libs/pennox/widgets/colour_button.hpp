#pragma once
// The toolkit's colour button: a swatch of an opaque colour held as bytes; a click on it opens the colour's
// editor under it, its red, green and blue bytes as drag fields (0 to 255), and a second click closes it.
// Inside a menu, a click on the swatch or in the editor keeps the menu open.
#include <array>
#include <cstdint>
#include <string_view>

#include "pennox/widgets/draw.hpp"

namespace vx::widgets {

struct ColourButtonResponse {
  bool changed = false;   // a byte moved this frame
  bool dragging = false;  // by a drag that goes on after this frame
  bool open = false;      // the editor shows after this frame
};

// Registered as a "colour-button" under `id`, its fields as "drag-field" `id`-r, -g and -b.
ColourButtonResponse colour_button(Ui& ui, std::string_view id, std::array<std::uint8_t, 3>& rgb);

}  // namespace vx::widgets
