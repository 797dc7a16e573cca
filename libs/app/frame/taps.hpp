#pragma once
// Touch taps as shortcuts: two fingers down and up again within 0.35 s, none moving more than 14 points
// from where it started, is Ctrl+Z; three fingers, Ctrl+Y. A cancelled touch ends the gesture unread.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace vx::app {

enum class TouchPhase : std::uint8_t { Start, Move, End, Cancel };

class TapTracker {
 public:
  // The finger count of the tap that this event completed, if any.
  std::optional<std::size_t> feed(std::uint64_t id, TouchPhase phase, float x, float y, double seconds);

 private:
  struct Touch {
    std::uint64_t id = 0;
    float x = 0.0f, y = 0.0f;
  };
  std::vector<Touch> touches_;
  std::size_t max_fingers_ = 0;
  bool moved_ = false;
  bool cancelled_ = false;
  double started_ = 0.0;
};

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
