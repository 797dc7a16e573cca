/*
 * Turns a tap's finger count into a Ctrl chord built from the shared key codes.
 */
#include "app/frame/taps.hpp"

#include "app/frame/shortcuts.hpp"

namespace vx::app {

std::optional<TapKey> tap_shortcut(std::size_t fingers) {
  if (fingers == 2) return TapKey{keys::kZ, keys::kCtrl};
  if (fingers == 3) return TapKey{keys::kY, keys::kCtrl};
  return std::nullopt;
}

}  // namespace vx::app
