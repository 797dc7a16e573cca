#pragma once
// Our input queue, between the window's callbacks and ImGui. Keys are GLFW key codes and modifier bits.
// Each frame takes at most one transition per key and per mouse button, in arrival order: a press and
// its release inside one frame reach ImGui over two frames, so the press is seen. Registered shortcuts
// are taken out before ImGui sees them; the frame's code asks for them by chord.
#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "pennox/core/geometry.hpp"

struct ImGuiIO;

namespace vx::pennox {

enum class EventKind : std::uint8_t { Key, Text, MouseMove, MouseButton, Scroll, Focus };

struct InputEvent {
  EventKind kind = EventKind::Key;
  int key = 0;      // Key: GLFW key; MouseButton: button number
  bool down = false;  // Key, MouseButton; Focus: focused
  int mods = 0;
  std::uint32_t codepoint = 0;
  Vec2 pos;  // MouseMove: points; Scroll: offsets
  bool shortcut = false;  // matched a registered chord: not given to ImGui
  bool consumed = false;  // MouseButton: taken before ImGui saw it, and not given to it
};

struct Chord {
  int key = 0;
  int mods = 0;
  bool operator==(const Chord&) const = default;
};

// What one frame took from the queue.
class FrameInput {
 public:
  const std::vector<InputEvent>& events() const { return events_; }
  // A press of the chord in this frame not consumed yet (exact modifiers among Ctrl, Shift, Alt, Super);
  // consumes it.
  bool consume(Chord chord);
  // A press of the key in this frame, whatever the modifiers and whoever consumed it.
  bool pressed(int key) const;
  bool empty() const { return events_.empty(); }

 private:
  friend class InputQueue;
  friend class Context;  // takes the presses that shut a menu before ImGui sees them
  std::vector<InputEvent> events_;
};

class InputQueue {
 public:
  // What the window's callbacks give (positions in points).
  void key(int key, bool down, int mods);
  void text(std::uint32_t codepoint);
  void mouse_move(Vec2 pos);
  void mouse_button(int button, bool down, int mods);
  void scroll(Vec2 offset);
  void focus(bool focused);
  // Injected input (control tools, tests) is appended after what the window gave. The chord's modifiers
  // are let go with its key: nothing else will release them.
  void inject_key(int code, int mods) {
    key(code, true, mods);
    key(code, false, 0);
  }
  void inject_text(std::string_view utf8);

  // Chords that go to the frame's shortcut code and never to ImGui.
  void set_shortcuts(std::vector<Chord> chords) { shortcuts_ = std::move(chords); }

  bool pending() const { return !queue_.empty(); }
  // Takes this frame's events: up to the second transition of one key or button. Holding the keys, it
  // stops before the first key or character, which waits with all after it for a later frame.
  FrameInput take_frame(bool hold_keys = false);
  // What the frames have taken so far: the last pointer position (points) and the count of mouse button
  // presses and releases, so that a driver can tell its pointer and clicks have been seen.
  Vec2 pointer_taken() const { return pointer_taken_; }
  std::uint64_t buttons_taken() const { return buttons_taken_; }

 private:
  std::deque<InputEvent> queue_;
  std::vector<Chord> shortcuts_;
  Vec2 pointer_taken_{-1.0f, -1.0f};
  std::uint64_t buttons_taken_ = 0;
};

// Gives one frame's events to ImGui's io (1.86: key states by GLFW code, characters, mouse), shortcuts
// and consumed mouse buttons left out. Also sets the key map from ImGui's keys to GLFW codes.
void feed_imgui(ImGuiIO& io, const FrameInput& input);
void set_imgui_key_map(ImGuiIO& io);

}  // namespace vx::pennox
