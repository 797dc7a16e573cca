#include "app/frame/taps.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "app/frame/shortcuts.hpp"

namespace vx::app {

namespace {
constexpr double kTapSeconds = 0.35;
constexpr float kTapSlop = 14.0f;
}  // namespace

std::optional<std::size_t> TapTracker::feed(std::uint64_t id, TouchPhase phase, float x, float y, double seconds) {
  const auto found = std::ranges::find(touches_, id, &Touch::id);
  switch (phase) {
    case TouchPhase::Start:
      if (touches_.empty()) {
        max_fingers_ = 0;
        moved_ = false;
        cancelled_ = false;
        started_ = seconds;
      }
      if (found == touches_.end()) touches_.push_back({id, x, y});
      max_fingers_ = std::max(max_fingers_, touches_.size());
      return std::nullopt;
    case TouchPhase::Move:
      if (found != touches_.end() && std::hypot(x - found->x, y - found->y) > kTapSlop) moved_ = true;
      return std::nullopt;
    case TouchPhase::Cancel:
      cancelled_ = true;
      if (found != touches_.end()) touches_.erase(found);
      return std::nullopt;
    case TouchPhase::End:
      break;
  }
  if (found == touches_.end()) return std::nullopt;
  if (std::hypot(x - found->x, y - found->y) > kTapSlop) moved_ = true;
  touches_.erase(found);
  if (!touches_.empty()) return std::nullopt;
  if (moved_ || cancelled_ || seconds - started_ > kTapSeconds) return std::nullopt;
  return max_fingers_;
}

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
