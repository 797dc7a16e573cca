/*
 * Window callbacks and injected input append to one queue, and each frame cuts a prefix off its
 * front. The frame's code asks that prefix about chords and keys, and feed_imgui copies it into
 * ImGui's io. Arrival order is kept throughout: take_frame stops at the first event that has to
 * wait, and all behind it waits too. Shortcuts are matched when a key is queued, so chords
 * registered later do not change events already waiting.
 */
#include "pennox/core/input.hpp"

#include <GLFW/glfw3.h>
#include <imgui.h>

#include <algorithm>

namespace vx::pennox {
namespace {

// Lock bits such as Caps Lock fall outside the mask, so they cannot stop a chord from matching.
constexpr int kModMask = GLFW_MOD_CONTROL | GLFW_MOD_SHIFT | GLFW_MOD_ALT | GLFW_MOD_SUPER;

InputEvent event(EventKind kind, int key = 0, bool down = false, int mods = 0) {
  InputEvent e;
  e.kind = kind, e.key = key, e.down = down, e.mods = mods;
  return e;
}

bool is_transition(const InputEvent& e) { return e.kind == EventKind::Key || e.kind == EventKind::MouseButton; }

// The modifier bit a key is, or 0.
int modifier_of(int key) {
  switch (key) {
    case GLFW_KEY_LEFT_SHIFT:
    case GLFW_KEY_RIGHT_SHIFT: return GLFW_MOD_SHIFT;
    case GLFW_KEY_LEFT_CONTROL:
    case GLFW_KEY_RIGHT_CONTROL: return GLFW_MOD_CONTROL;
    case GLFW_KEY_LEFT_ALT:
    case GLFW_KEY_RIGHT_ALT: return GLFW_MOD_ALT;
    case GLFW_KEY_LEFT_SUPER:
    case GLFW_KEY_RIGHT_SUPER: return GLFW_MOD_SUPER;
    default: return 0;
  }
}

void set_modifiers(ImGuiIO& io, int mods) {
  io.KeyCtrl = (mods & GLFW_MOD_CONTROL) != 0;
  io.KeyShift = (mods & GLFW_MOD_SHIFT) != 0;
  io.KeyAlt = (mods & GLFW_MOD_ALT) != 0;
  io.KeySuper = (mods & GLFW_MOD_SUPER) != 0;
}

}  // namespace

// The mark makes a second request for the same press fail, so the first caller gets it. It does
// not hide the key from ImGui: for keys feed_imgui looks at `shortcut` alone.
bool FrameInput::consume(Chord chord) {
  for (InputEvent& e : events_) {
    if (e.kind == EventKind::Key && e.down && !e.consumed && e.key == chord.key &&
        (e.mods & kModMask) == (chord.mods & kModMask)) {
      e.consumed = true;
      return true;
    }
  }
  return false;
}

bool FrameInput::pressed(int key) const {
  return std::any_of(events_.begin(), events_.end(),
                     [key](const InputEvent& e) { return e.kind == EventKind::Key && e.down && e.key == key; });
}

void InputQueue::key(int key, bool down, int mods) {
  InputEvent e = event(EventKind::Key, key, down, mods);
  // Only a press is marked. The release still goes to ImGui, which clears the key if its press had
  // arrived there under other modifiers.
  if (down)
    e.shortcut = std::any_of(shortcuts_.begin(), shortcuts_.end(), [&](const Chord& c) {
      return c.key == key && (c.mods & kModMask) == (mods & kModMask);
    });
  queue_.push_back(e);
}

void InputQueue::text(std::uint32_t codepoint) {
  InputEvent e = event(EventKind::Text);
  e.codepoint = codepoint;
  queue_.push_back(e);
}

void InputQueue::mouse_move(Vec2 pos) {
  InputEvent e = event(EventKind::MouseMove);
  e.pos = pos;
  queue_.push_back(e);
}

void InputQueue::mouse_button(int button, bool down, int mods) {
  queue_.push_back(event(EventKind::MouseButton, button, down, mods));
}

void InputQueue::scroll(Vec2 offset) {
  InputEvent e = event(EventKind::Scroll);
  e.pos = offset;
  queue_.push_back(e);
}

void InputQueue::focus(bool focused) { queue_.push_back(event(EventKind::Focus, 0, focused)); }

void InputQueue::inject_text(std::string_view utf8) {
  // UTF-8 to code points; a broken sequence gives U+FFFD.
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    // The lead byte gives the length: 110xxxxx starts two bytes, 1110xxxx three, 11110xxx four. A
    // stray continuation byte gives 0 and is replaced on its own.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    std::uint32_t cp = 0xFFFD;
    if (len == 0 || i + static_cast<std::size_t>(len) > utf8.size()) {
      len = 1;
    } else {
      // The mask keeps the lead byte's payload. For E2 82 AC, len is 3 and the mask 0x0F, leaving
      // 2; the next bytes make it 0x82 and then 0x20AC.
      cp = len == 1 ? c : c & (0x7Fu >> len);
      for (int k = 1; k < len; ++k) {
        const auto cc = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
        if ((cc & 0xC0) != 0x80) {
          // Skips only the bytes before the bad one, which is then decoded afresh as a possible
          // start.
          cp = 0xFFFD, len = k;
          break;
        }
        cp = (cp << 6) | (cc & 0x3F);
      }
    }
    text(cp);
    i += static_cast<std::size_t>(len);
  }
}

// For a queue of move, press 0, release 0, the first call returns the move and the press and stops
// at the release; the second call returns the release.
FrameInput InputQueue::take_frame(bool hold_keys) {
  FrameInput frame;
  std::vector<std::pair<EventKind, int>> seen;
  bool key_pressed = false;
  while (!queue_.empty()) {
    const InputEvent& e = queue_.front();
    if (hold_keys && (e.kind == EventKind::Key || e.kind == EventKind::Text)) break;
    if (is_transition(e)) {
      // Key codes and button numbers share the `key` field, so the kind must be part of what is
      // compared.
      const std::pair<EventKind, int> k{e.kind, e.key};
      if (std::find(seen.begin(), seen.end(), k) != seen.end()) break;
      // ImGui reads one set of modifiers per frame: a key pressed in this frame keeps those it was
      // pressed with (xdotool lets Ctrl go before the A of Ctrl+A).
      if (e.kind == EventKind::Key && modifier_of(e.key) != 0 && key_pressed) break;
      seen.push_back(k);
      // Modifier presses do not count: Ctrl, Shift and A can go down in one frame, but once A is
      // down a change of Ctrl waits for the next.
      key_pressed = key_pressed || (e.kind == EventKind::Key && e.down && modifier_of(e.key) == 0);
    }
    if (e.kind == EventKind::MouseMove) pointer_taken_ = e.pos;
    if (e.kind == EventKind::MouseButton) ++buttons_taken_;
    // `e` refers to the queue's front, so it has to be copied before the pop.
    frame.events_.push_back(e);
    queue_.pop_front();
  }
  return frame;
}

void set_imgui_key_map(ImGuiIO& io) {
  io.KeyMap[ImGuiKey_Tab] = GLFW_KEY_TAB;
  io.KeyMap[ImGuiKey_LeftArrow] = GLFW_KEY_LEFT;
  io.KeyMap[ImGuiKey_RightArrow] = GLFW_KEY_RIGHT;
  io.KeyMap[ImGuiKey_UpArrow] = GLFW_KEY_UP;
  io.KeyMap[ImGuiKey_DownArrow] = GLFW_KEY_DOWN;
  io.KeyMap[ImGuiKey_PageUp] = GLFW_KEY_PAGE_UP;
  io.KeyMap[ImGuiKey_PageDown] = GLFW_KEY_PAGE_DOWN;
  io.KeyMap[ImGuiKey_Home] = GLFW_KEY_HOME;
  io.KeyMap[ImGuiKey_End] = GLFW_KEY_END;
  io.KeyMap[ImGuiKey_Insert] = GLFW_KEY_INSERT;
  io.KeyMap[ImGuiKey_Delete] = GLFW_KEY_DELETE;
  io.KeyMap[ImGuiKey_Backspace] = GLFW_KEY_BACKSPACE;
  io.KeyMap[ImGuiKey_Space] = GLFW_KEY_SPACE;
  io.KeyMap[ImGuiKey_Enter] = GLFW_KEY_ENTER;
  io.KeyMap[ImGuiKey_Escape] = GLFW_KEY_ESCAPE;
  io.KeyMap[ImGuiKey_KeyPadEnter] = GLFW_KEY_KP_ENTER;
  io.KeyMap[ImGuiKey_A] = GLFW_KEY_A;
  io.KeyMap[ImGuiKey_C] = GLFW_KEY_C;
  io.KeyMap[ImGuiKey_V] = GLFW_KEY_V;
  io.KeyMap[ImGuiKey_X] = GLFW_KEY_X;
  io.KeyMap[ImGuiKey_Y] = GLFW_KEY_Y;
  io.KeyMap[ImGuiKey_Z] = GLFW_KEY_Z;
}

void feed_imgui(ImGuiIO& io, const FrameInput& input) {
  for (const InputEvent& e : input.events()) {
    switch (e.kind) {
      case EventKind::Key:
        if (e.shortcut) break;
        // GLFW reports a key it does not know as -1; the range check keeps it out of the array,
        // while its modifiers are still applied below.
        if (e.key >= 0 && e.key < static_cast<int>(IM_ARRAYSIZE(io.KeysDown))) io.KeysDown[e.key] = e.down;
        // X11 gives a modifier key's own press without its bit and its release with it: the key itself
        // says whether it is held.
        if (const int own = modifier_of(e.key))
          set_modifiers(io, e.down ? (e.mods | own) : (e.mods & ~own));
        else
          set_modifiers(io, e.mods);
        break;
      case EventKind::Text: io.AddInputCharacter(e.codepoint); break;
      case EventKind::MouseMove: io.MousePos = {e.pos.x, e.pos.y}; break;
      case EventKind::MouseButton:
        if (e.consumed) break;
        if (e.key >= 0 && e.key < static_cast<int>(IM_ARRAYSIZE(io.MouseDown))) io.MouseDown[e.key] = e.down;
        set_modifiers(io, e.mods);  // held when the button went, whoever had the focus when it was pressed
        break;
      case EventKind::Scroll:
        // Wheel offsets add up because one frame may carry several scroll events, whereas for
        // pointer moves the last position wins.
        io.MouseWheelH += e.pos.x;
        io.MouseWheel += e.pos.y;
        break;
      case EventKind::Focus:
        if (!e.down) {
          // A window that lost the focus gets no key releases: nothing stays held.
          std::fill(std::begin(io.KeysDown), std::end(io.KeysDown), false);
          std::fill(std::begin(io.MouseDown), std::end(io.MouseDown), false);
        }
        break;
    }
  }
}

}  // namespace vx::pennox
