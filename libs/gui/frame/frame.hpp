#pragma once
// The whole main window, declared anew every frame in a fixed order: upkeep and job polling, the
// window-level steps (close, title, shortcuts, prompt), the chrome from the top, the status bar, then the
// side panes and last the central view, which takes what is left.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "app/frame/layout.hpp"
#include "app/frame/log_entries.hpp"
#include "app/frame/taps.hpp"
#include "app/frame/upkeep.hpp"
#include "app/frame/window_rules.hpp"
#include "pennox/core/input.hpp"
#include "pennox/core/touch.hpp"
#include "pennox/core/xi_touch.hpp"
#include "app/state/app_state.hpp"
#include "pennox/core/ui.hpp"

namespace vx::gui {

// The open file dialog with the application's request it was made for (frame.cpp).
struct OpenFileDialog;

// What the frame asks of the window it draws.
class WindowHost {
 public:
  virtual ~WindowHost() = default;
  virtual void set_title(std::string_view title) = 0;
  // The user asked to close the window since the last frame (the close box, the window manager).
  virtual bool close_requested() = 0;
  virtual void cancel_close() = 0;
  virtual void close() = 0;
};

// A touch event as a touch screen gives it (read from XInput 2.2: GLFW reads no touch).
using TouchEvent = pennox::TouchPoint;

// The frame's own memory between frames.
struct FrameState {
  app::LayoutMemory layout;
  app::LogMemory log;
  app::UpkeepMemory upkeep;
  app::WindowTitleMemory title;
  std::uint64_t frames = 0;
  std::shared_ptr<OpenFileDialog> file_dialog;
  // A file picked on a network place, being copied down (to open) or up (once saved).
  std::shared_ptr<struct RemoteTransfer> remote_transfer;
  // The saved servers picked this run, by id, so that a later save reaches the same one.
  std::shared_ptr<struct RemotePlaces> remote_places;
};

// Before the frame's UI: touch events mark touch input as seen, a tap of two or three fingers queues
// the undo or redo chord, a finger held still becomes the frame's long press, and the keys that touch
// layouts and menus asked for are queued. `seconds`: now, on the touch events' clock.
void raw_input_hook(pennox::InputQueue& input, std::span<const TouchEvent> touches, double seconds);

void draw_frame_ui(app::AppState& app, FrameState& frame, WindowHost& host, pennox::Ui& root);

// The chords the frame reads itself, kept from the widgets.
std::vector<pennox::Chord> frame_chords();

}  // namespace vx::gui
