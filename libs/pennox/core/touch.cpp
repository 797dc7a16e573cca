/*
 * Recognises multi-finger taps, two-finger gestures and long presses in touch events, queues key
 * presses for the input, and enlarges controls once touch has been seen. The recognisers work on a
 * tracker passed in; thin wrappers run them on process-wide trackers, each under its own lock. The
 * frame wrappers also store what they found, so they must run once a frame, even without events,
 * before widgets read the result: each call replaces the previous frame's answer.
 */
#include "pennox/core/touch.hpp"

#include <imgui.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <utility>

#include "pennox/core/context.hpp"
#include "pennox/core/input.hpp"

namespace vx::pennox {

namespace {

struct SharedTracker {
  std::mutex lock;
  TapTracker tracker;
};
// The local static is built on first use, which the language makes safe across threads, and lives
// until the program ends.
SharedTracker& shared_tracker() {
  static SharedTracker shared;
  return shared;
}

struct KeyQueue {
  std::mutex lock;
  std::vector<int> keys;
};
KeyQueue& key_queue() {
  static KeyQueue queue;
  return queue;
}

std::atomic<bool> seen{false};

struct SharedGesture {
  std::mutex lock;
  GestureTracker tracker;
  std::optional<TouchGesture> frame;
};
SharedGesture& shared_gesture() {
  static SharedGesture shared;
  return shared;
}

struct SharedLongPress {
  std::mutex lock;
  LongPressTracker tracker;
  std::optional<LongPress> frame;
  // Whether `frame` holds a press, written with it under the lock: every row of a list asks each frame,
  // and almost every frame has none.
  std::atomic<bool> pressed{false};
};
SharedLongPress& shared_long_press() {
  static SharedLongPress shared;
  return shared;
}

// For fingers at (0, 0) and (10, 0) the centre is (5, 0) and the radius 5. The points must not be
// empty, since their count divides the sums.
struct Spread {
  float x = 0.0f, y = 0.0f, radius = 0.0f;
};
// The centre of the fingers and their mean distance from it.
template <class Points>
Spread spread_of(const Points& points) {
  Spread s;
  for (const auto& p : points) s.x += p.x, s.y += p.y;
  const float n = static_cast<float>(points.size());
  s.x /= n, s.y /= n;
  for (const auto& p : points) s.radius += std::hypot(p.x - s.x, p.y - s.y) / n;
  return s;
}

constexpr float kTouchDragThreshold = 14.0f;
constexpr float kTouchControlHeight = 30.0f;
constexpr float kTouchScrollBar = 12.0f;

}  // namespace

// Fingers down at 50.00 and 50.03 s and up at 50.18 and 50.20 s make a tap of 2: the time runs
// from the first down to the last up, 0.20 s. The count is the most down at once, so it outlasts
// the fingers that lift first.
std::optional<std::uint64_t> track_touch(TapTracker& t, std::uint64_t id, TouchPhase phase, float x, float y,
                                         double time) {
  const auto same = [id](const TapTracker::Touch& touch) { return touch.id == id; };
  switch (phase) {
    case TouchPhase::Start:
      if (t.touches.empty()) {
        t.max_touches = 0;
        t.moved = false;
        t.start_time = time;
      }
      // A repeated start replaces the finger's old place instead of counting it twice.
      std::erase_if(t.touches, same);
      t.touches.push_back({id, x, y});
      t.max_touches = std::max<std::uint64_t>(t.max_touches, t.touches.size());
      return std::nullopt;
    case TouchPhase::Move: {
      const auto found = std::ranges::find_if(t.touches, same);
      // The stored place is not updated by moves, so the distance is from where the finger went
      // down and slow drift adds up. Once set, the mark stays until a new gesture begins, even if
      // the finger returns.
      if (found != t.touches.end() && std::hypot(x - found->x, y - found->y) > kTapSlop) t.moved = true;
      return std::nullopt;
    }
    // A cancelled finger is still removed below, but it spoils the tap for the others.
    case TouchPhase::Cancel: t.moved = true; break;
    case TouchPhase::End: break;
  }
  // An end for a finger that is not down (a repeated event) completes nothing, so a tap is told once.
  if (std::erase_if(t.touches, same) == 0) return std::nullopt;
  if (!t.touches.empty() || t.moved || t.max_touches < 2 || time - t.start_time > kTapTime) return std::nullopt;
  return t.max_touches;
}

std::optional<std::uint64_t> track_touch(std::uint64_t id, TouchPhase phase, float x, float y, double time) {
  SharedTracker& shared = shared_tracker();
  const std::lock_guard hold(shared.lock);
  return track_touch(shared.tracker, id, phase, x, y, time);
}

// Fingers going from (0, 0) and (10, 0) to (0, 0) and (20, 0) move the centre from x = 5 to 10 and
// the radius from 5 to 10, so dx is 5 and zoom 2.
std::optional<TouchGesture> track_gesture(GestureTracker& t, std::span<const TouchSample> events) {
  // Copied before the events change the tracker, so that the frame's start can be compared with
  // its end.
  const std::vector<TapTracker::Touch> before = t.touches;
  for (const TouchSample& e : events) {
    const auto found = std::ranges::find_if(t.touches, [&](const TapTracker::Touch& touch) { return touch.id == e.id; });
    switch (e.phase) {
      case TouchPhase::Start:
      case TouchPhase::Move:
        // A move of a finger whose start was not seen is ignored; only a start adds one.
        if (found != t.touches.end()) found->x = e.x, found->y = e.y;
        else if (e.phase == TouchPhase::Start) t.touches.push_back({e.id, e.x, e.y});
        break;
      case TouchPhase::End:
      case TouchPhase::Cancel:
        if (found != t.touches.end()) t.touches.erase(found);
        break;
    }
  }
  // A finger that came or went this frame would move the centre by itself: only those that stayed count.
  std::vector<TapTracker::Touch> then, now;
  // Both lists are filled together, so they hold the same fingers.
  for (const TapTracker::Touch& a : before)
    for (const TapTracker::Touch& b : t.touches)
      if (a.id == b.id) then.push_back(a), now.push_back(b);
  if (now.size() < 2) return std::nullopt;
  const Spread s0 = spread_of(then), s1 = spread_of(now);
  TouchGesture g;
  g.dx = s1.x - s0.x, g.dy = s1.y - s0.y;
  g.x = s1.x, g.y = s1.y;
  // Fingers almost on one point would turn a tiny change into a huge zoom, so at a radius of half
  // a pixel or less zoom stays 1.
  if (s0.radius > 0.5f && std::isfinite(s1.radius / s0.radius)) g.zoom = s1.radius / s0.radius;
  return g;
}

void track_frame_gesture(std::span<const TouchSample> events) {
  SharedGesture& shared = shared_gesture();
  const std::lock_guard hold(shared.lock);
  shared.frame = track_gesture(shared.tracker, events);
}

std::optional<TouchGesture> frame_touch_gesture() {
  SharedGesture& shared = shared_gesture();
  const std::lock_guard hold(shared.lock);
  return shared.frame;
}

// With a finger down at 2.0 s and frames at 2.5 and 2.9 s, the press is told at 2.9, the first
// frame past 2.8. Once spent, a gesture stays so until all fingers are up and a new one starts.
std::optional<LongPress> track_long_press(LongPressTracker& t, std::span<const TouchSample> events, double time) {
  for (const TouchSample& e : events) {
    const bool known = std::ranges::find(t.down, e.id) != t.down.end();
    switch (e.phase) {
      case TouchPhase::Start:
        // A repeated start must not restart the clock or count as a second finger.
        if (known) break;
        if (t.down.empty()) {
          t.first = {e.id, e.x, e.y};
          t.start_time = time;
          t.spent = false;
        } else {
          t.spent = true;  // two fingers make a gesture, not a press
        }
        t.down.push_back(e.id);
        break;
      case TouchPhase::Move:
        if (known && e.id == t.first.id && std::hypot(e.x - t.first.x, e.y - t.first.y) > kTapSlop) t.spent = true;
        break;
      case TouchPhase::Cancel:
      case TouchPhase::End:
        // A finger lifted before its time is a tap; a cancelled one is nothing.
        if (known && (e.phase == TouchPhase::Cancel || e.id == t.first.id)) t.spent = true;
        std::erase(t.down, e.id);
        break;
    }
  }
  // Checked after all the frame's events, so a finger lifted or joined in this same frame gives no
  // press.
  if (t.spent || t.down.size() != 1 || t.down.front() != t.first.id || time - t.start_time < kLongPressTime)
    return std::nullopt;
  // Marks the press as told, so holding on does not repeat it.
  t.spent = true;
  return LongPress{t.first.x, t.first.y};
}

// For a finger down at 2.0 s, asking at 2.5 gives 0.3; a time already past gives 0.
std::optional<double> long_press_due_in(const LongPressTracker& t, double time) {
  if (t.spent || t.down.size() != 1) return std::nullopt;
  return std::max(0.0, t.start_time + kLongPressTime - time);
}

void track_frame_long_press(std::span<const TouchSample> events, double time) {
  SharedLongPress& shared = shared_long_press();
  const std::lock_guard hold(shared.lock);
  shared.frame = track_long_press(shared.tracker, events, time);
  shared.pressed.store(shared.frame.has_value(), std::memory_order_release);
}

std::optional<LongPress> frame_long_press() {
  SharedLongPress& shared = shared_long_press();
  // The acquire pairs with the release store made after the frame was written. Without a press the
  // lock is not taken; with one it is still needed to read the frame.
  if (!shared.pressed.load(std::memory_order_acquire)) return std::nullopt;
  const std::lock_guard hold(shared.lock);
  return shared.frame;
}

std::optional<double> frame_long_press_due_in(double time) {
  SharedLongPress& shared = shared_long_press();
  const std::lock_guard hold(shared.lock);
  return long_press_due_in(shared.tracker, time);
}

bool long_pressed(Rect r) {
  const auto press = frame_long_press();
  return press && r.contains({press->x, press->y});
}

// The block lets go of the gesture's lock before the long press's is taken, so the two are never
// held together. The tap tracker, the queued keys and the seen flag are left alone.
void reset_frame_touch() {
  {
    SharedGesture& shared = shared_gesture();
    const std::lock_guard hold(shared.lock);
    shared.tracker = {};
    shared.frame.reset();
  }
  SharedLongPress& shared = shared_long_press();
  const std::lock_guard hold(shared.lock);
  shared.tracker = {};
  shared.frame.reset();
  shared.pressed.store(false, std::memory_order_release);
}

void inject_key(int key) {
  KeyQueue& queue = key_queue();
  const std::lock_guard hold(queue.lock);
  queue.keys.push_back(key);
}

std::vector<int> take_injected_keys() {
  KeyQueue& queue = key_queue();
  const std::lock_guard hold(queue.lock);
  return std::exchange(queue.keys, {});
}

// The keys are taken out first, so the queue's lock is not held while the input is fed.
void feed_injected_keys(InputQueue& input) {
  for (const int key : take_injected_keys()) input.inject_key(key, 0);
}

// Relaxed order is enough, as the flag guards no other data.
void note_touch_seen() { seen.store(true, std::memory_order_relaxed); }
bool touch_seen() { return seen.load(std::memory_order_relaxed); }

void apply_touch_sizing(Context& ctx) {
  if (!touch_seen()) return;
  // GetIO works on the current ImGui context, so this one is made current for the change and the
  // caller's is put back.
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(ctx.imgui());
  ImGuiIO& io = ImGui::GetIO();
  if (io.MouseDragThreshold < kTouchDragThreshold) io.MouseDragThreshold = kTouchDragThreshold;
  ImGui::SetCurrentContext(previous);
  // Once the style in use has large enough controls, later frames stop here and do not set the
  // styles again.
  if (ctx.style().spacing.interact_size.y >= kTouchControlHeight) return;
  const auto enlarged = [](Style style) {
    style.spacing.interact_size.y = kTouchControlHeight;
    style.spacing.scroll_bar_width = std::max(style.spacing.scroll_bar_width, kTouchScrollBar);
    return style;
  };
  ctx.set_styles(enlarged(ctx.dark_style()), enlarged(ctx.light_style()));
}

}  // namespace vx::pennox
