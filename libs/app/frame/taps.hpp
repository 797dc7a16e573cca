#pragma once
// Touch taps as shortcuts: a tap of two fingers is Ctrl+Z, of three Ctrl+Y (the toolkit tells the
// taps). Whether touch input was ever seen, for the application's own rules.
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

// Once any touch event arrived, for the rest of the process: the touch bar shows and pick radii grow.
void note_touch_input();
bool touch_input_seen();

}  // namespace vx::app
