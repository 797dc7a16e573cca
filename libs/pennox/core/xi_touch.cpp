/*
 * Turns raw touch records into touch points and into the pointer steps of the finger that leads.
 * feed() must see the records in the order they arrived, as it keeps the fingers that are down,
 * the leading one and the last server time from call to call. feed_pointer_steps() then replays
 * the pointer part as left mouse input.
 */
#include "pennox/core/xi_touch.hpp"

#include <GLFW/glfw3.h>

#include <algorithm>

#include "pennox/core/input.hpp"

namespace vx::pennox {

double XiTouchTranslator::seconds_of(std::uint32_t time) {
  // The server's clock is 32 bits of milliseconds: it wraps after 49 days.
  if (last_time_ && time<*last_time_&& * last_time_ - time> 0x80000000u) ++wraps_;
  // A backward step of more than half the range counts as a wrap, a smaller one as a late event.
  // After one wrap, time 5 becomes 4294967301 ms, so seconds keep rising.
  last_time_ = time;
  return static_cast<double>((wraps_ << 32) + time) / 1000.0;
}

void XiTouchTranslator::feed(const XiTouchRecord& r, float to_points, TouchBatch& out) {
  if (r.evtype != kXiTouchBegin && r.evtype != kXiTouchUpdate && r.evtype != kXiTouchEnd) return;
  // Touch ids are unique per device only.
  const std::uint64_t id = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(r.deviceid)) << 32) | r.detail;
  const auto known = std::find(down_.begin(), down_.end(), id);
  const Vec2 pos{static_cast<float>(r.event_x) * to_points, static_cast<float>(r.event_y) * to_points};
  const double seconds = seconds_of(r.time);
  TouchPhase phase = TouchPhase::Move;
  if (r.evtype == kXiTouchBegin) {
    if (known != down_.end()) return;  // a repeated begin changes nothing
    // When the leading finger lifts while others stay down, none of them takes over the pointer;
    // the next lead needs all fingers up.
    if (down_.empty()) {
      pointer_ = id;
      out.pointer.push_back({PointerStep::Kind::Move, pos});
      out.pointer.push_back({PointerStep::Kind::Press, pos});
    }
    down_.push_back(id);
    phase = TouchPhase::Start;
  } else {
    if (known == down_.end()) return;  // went down before we listened
    if (r.evtype == kXiTouchEnd) {
      down_.erase(known);
      phase = TouchPhase::End;
    }
    if (pointer_ == id) {
      out.pointer.push_back({PointerStep::Kind::Move, pos});
      if (phase == TouchPhase::End) {
        out.pointer.push_back({PointerStep::Kind::Release, pos});
        pointer_.reset();
      }
    }
  }
  out.touches.push_back({id, phase, pos.x, pos.y, seconds});
}

void feed_pointer_steps(InputQueue& input, const std::vector<PointerStep>& steps) {
  for (const PointerStep& s : steps) {
    switch (s.kind) {
      case PointerStep::Kind::Move: input.mouse_move(s.pos); break;
      case PointerStep::Kind::Press: input.mouse_button(GLFW_MOUSE_BUTTON_LEFT, true, 0); break;
      case PointerStep::Kind::Release: input.mouse_button(GLFW_MOUSE_BUTTON_LEFT, false, 0); break;
    }
  }
}

}  // namespace vx::pennox
