#pragma once
// Touch taps as shortcuts: a tap of two fingers is Ctrl+Z, of three Ctrl+Y (the toolkit tells the
// taps).
#include <cstddef>
#include <optional>

namespace vx::app {

struct TapKey {
  int key = 0;
  int mods = 0;
  bool operator==(const TapKey&) const = default;
};
// Ctrl+Z for two fingers, Ctrl+Y for three, none for any other count.
std::optional<TapKey> tap_shortcut(std::size_t fingers);

}  // namespace vx::app
