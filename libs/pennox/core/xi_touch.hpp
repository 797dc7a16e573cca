#pragma once
// Touch from the X server's input extension (XInput 2.2), which GLFW does not read. The X side only copies
// the fields of each touch event it receives into an `XiTouchRecord`; the translation into the frame's
// touch points and the pointer that the first finger drives needs no display.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "pennox/core/geometry.hpp"
#include "pennox/core/touch.hpp"

struct GLFWwindow;

namespace vx::pennox {

class InputQueue;

// The XI2 event types and flags read (the values of XInput2.h, checked against it where X is compiled).
inline constexpr int kXiTouchBegin = 18;
inline constexpr int kXiTouchUpdate = 19;
inline constexpr int kXiTouchEnd = 20;

// One XI2 touch event as the server sent it: `detail` is the touch id, unique on its device while the
// finger is down; `event_x`, `event_y` are window coordinates; `time` is the server's clock in ms.
struct XiTouchRecord {
  int evtype = 0;
  int deviceid = 0;
  std::uint32_t detail = 0;
  double event_x = 0.0, event_y = 0.0;
  std::uint32_t time = 0;
  int flags = 0;
};

// A touch point of the frame, positions in points.
struct TouchPoint {
  std::uint64_t id = 0;
  TouchPhase phase = TouchPhase::Start;
  float x = 0.0f, y = 0.0f;
  double seconds = 0.0;  // the server's clock
};

// What the first finger does to the pointer: with the touch selected by us, the server sends the window
// no pointer events of its own for it.
struct PointerStep {
  enum class Kind : std::uint8_t { Move, Press, Release };
  Kind kind = Kind::Move;
  Vec2 pos;
};

struct TouchBatch {
  std::vector<TouchPoint> touches;
  std::vector<PointerStep> pointer;
  bool empty() const { return touches.empty() && pointer.empty(); }
};

// Turns records into touch points with a begin, moves and an end per finger. A finger that went down
// before the window listened is ignored until it lifts; a finger that goes down while none is down drives
// the pointer (a left press where it lands, moves, the release where it lifts).
class XiTouchTranslator {
 public:
  // `to_points`: window coordinates to points.
  void feed(const XiTouchRecord& record, float to_points, TouchBatch& out);

 private:
  double seconds_of(std::uint32_t time);
  std::vector<std::uint64_t> down_;
  std::optional<std::uint64_t> pointer_;
  std::optional<std::uint32_t> last_time_;
  std::uint64_t wraps_ = 0;
};

// Puts the pointer steps into the window's input queue (left button, no modifiers).
void feed_pointer_steps(InputQueue& input, const std::vector<PointerStep>& steps);

// Where touch records come from; the window's loop takes them before each frame.
class TouchSource {
 public:
  virtual ~TouchSource() = default;
  // The records received since the last call, in order.
  virtual std::vector<XiTouchRecord> take() = 0;
};

// Listens to the touch events of the X window `window` on a connection of its own, read on a thread of
// its own that calls `wake` after each record. None without an X display or XInput 2.2 (Wayland without
// XWayland, an old server).
std::unique_ptr<TouchSource> open_xi_touch(unsigned long window, std::function<void()> wake);
// The same for a GLFW window, before its event loop first runs.
std::unique_ptr<TouchSource> open_glfw_touch(GLFWwindow* window, std::function<void()> wake);

// The X key code of the keyboard's Back key (XF86Back), which GLFW names no key: read from GLFW's own
// connection, so that the key works whether or not touch input could be opened. None when unmapped or
// off X.
std::optional<int> glfw_back_key_code();

}  // namespace vx::pennox
