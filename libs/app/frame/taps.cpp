#include "app/frame/taps.hpp"

#include <atomic>

#include "app/frame/shortcuts.hpp"

namespace vx::app {

std::optional<TapKey> tap_shortcut(std::size_t fingers) {
  if (fingers == 2) return TapKey{keys::kZ, keys::kCtrl};
  if (fingers == 3) return TapKey{keys::kY, keys::kCtrl};
  return std::nullopt;
}

namespace {
std::atomic<bool> touch_seen{false};
}  // namespace

void note_touch_input() { touch_seen.store(true, std::memory_order_relaxed); }
bool touch_input_seen() { return touch_seen.load(std::memory_order_relaxed); }

}  // namespace vx::app
