#pragma once
// Touch input served before a frame reads its input: taps of two or more fingers, the key presses that
// touch layouts and menus ask for, and larger controls once touch has been seen. The tracker, the key
// queue and the seen flag are process-wide, each behind its own lock.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "pennox/core/geometry.hpp"

namespace vx::pennox {

class Context;
class InputQueue;

enum class TouchPhase : std::uint8_t { Start, Move, End, Cancel };

// One gesture: the fingers down with where each went down, the most down at once since it began, when
// it began, and whether a finger strayed or a touch was cancelled.
struct TapTracker {
  struct Touch {
    std::uint64_t id = 0;
    float x = 0.0f, y = 0.0f;
  };
  std::vector<Touch> touches;
  std::uint64_t max_touches = 0;
  double start_time = 0.0;  // seconds
  bool moved = false;
};

// A finger may stray this far (pixels) from where it went down; the last finger lifts this soon
// (seconds) after the first went down.
inline constexpr float kTapSlop = 14.0f;
inline constexpr double kTapTime = 0.35;

// The finger count of the tap this event completed: all fingers up, none strayed or cancelled, at least
// two down at once, within the time.
std::optional<std::uint64_t> track_touch(TapTracker& tracker, std::uint64_t id, TouchPhase phase, float x, float y,
                                         double time);
// On the process's tracker.
std::optional<std::uint64_t> track_touch(std::uint64_t id, TouchPhase phase, float x, float y, double time);

// One touch event of a frame.
struct TouchSample {
  std::uint64_t id = 0;
  TouchPhase phase = TouchPhase::Start;
  float x = 0.0f, y = 0.0f;
};

// Where each finger down is, between frames.
struct GestureTracker {
  std::vector<TapTracker::Touch> touches;
};

// A frame of a gesture of two fingers or more, measured on the fingers down both before and after the
// frame's events: how far their centre moved, how much their spread grew (1 when it did not change or
// had none), and where their centre is now. Reported every frame while they stay down, motion or not.
struct TouchGesture {
  float dx = 0.0f, dy = 0.0f;
  float zoom = 1.0f;
  float x = 0.0f, y = 0.0f;
};
std::optional<TouchGesture> track_gesture(GestureTracker& tracker, std::span<const TouchSample> events);
// On the process's tracker, once a frame before its UI; what it found is the frame's gesture, which any
// widget may read.
void track_frame_gesture(std::span<const TouchSample> events);
std::optional<TouchGesture> frame_touch_gesture();

// A long press: one finger alone on the screen, held this long (seconds) without straying beyond
// kTapSlop from where it went down. It counts as a secondary click where the finger is.
inline constexpr double kLongPressTime = 0.8;

struct LongPressTracker {
  std::vector<std::uint64_t> down;  // the fingers down
  TapTracker::Touch first;          // the finger that began the gesture, where it went down
  double start_time = 0.0;
  bool spent = false;  // strayed, joined by another finger, cancelled or already told
};
struct LongPress {
  float x = 0.0f, y = 0.0f;
};
// Feeds a frame's events (all at `time`, seconds) and reports the long press once, in the first frame
// the finger has been held long enough; a frame without events still counts the time.
std::optional<LongPress> track_long_press(LongPressTracker& tracker, std::span<const TouchSample> events, double time);
// How long (seconds) after `time` a finger held as it is would become a long press; none when no finger
// could: the window keeps frames coming until then.
std::optional<double> long_press_due_in(const LongPressTracker& tracker, double time);
// On the process's tracker, once a frame before its UI, as the gesture; what it found is the frame's long
// press, which any widget may read.
void track_frame_long_press(std::span<const TouchSample> events, double time);
std::optional<LongPress> frame_long_press();
std::optional<double> frame_long_press_due_in(double time);
// The frame's long press landed inside `r`: the widget there takes it as its secondary click.
bool long_pressed(Rect r);
// Forgets the fingers down and the frame's gesture and long press (a scripted run ends).
void reset_frame_touch();

// Asks for a press and release of the key (a GLFW code) in the next frame's input.
void inject_key(int key);
// The keys asked for since the last call, in order; the queue is left empty.
std::vector<int> take_injected_keys();
// Appends each queued key to `input` as a press and a release, without modifiers.
void feed_injected_keys(InputQueue& input);

// Set by the first touch event, for the rest of the process.
void note_touch_seen();
bool touch_seen();

// Sizes that a finger can hit, each frame once touch has been seen: a drag begins only beyond 14
// pixels, and in both styles controls are 30 points high with scroll bars at least 12 wide. Does
// nothing before the first touch.
void apply_touch_sizing(Context& ctx);

}  // namespace vx::pennox
