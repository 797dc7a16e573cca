#pragma once
// The 2D sketch workspace's view, drawn each frame while the sketch editor is open: the model under a
// veil, the editor's passes, its header, keys, the dimension value field, camera gestures, the
// pointer turned into the editor's facts, the tool options area and the finish bar, whose choice is
// left in the editor's `finish_request` for the frame to act on.
#include <optional>

#include "app/sketch/sketch_input.hpp"
#include "app/state/app_state.hpp"
#include "pennox/core/ui.hpp"

namespace vx::gui::sketch {

// What the frame keeps of the pointer between frames (a drag that began, a double click's press).
struct PointerState {
  bool dragging = false;
  bool double_pressed = false;
  std::optional<app::ScreenPoint> press;
};

// The viewport's raw pointer of one frame, as the toolkit reported it.
struct RawPointer {
  std::optional<app::ScreenPoint> position;
  std::optional<app::ScreenPoint> press;  // the primary button's press position while it is down
  bool hovered = false;
  bool held = false;           // a press that began on the viewport is still down
  bool primary_down = false;
  bool primary_dragging = false;  // held by the primary button past the drag threshold
  bool primary_released = false;  // over the viewport, after a press on it
  bool primary_double = false;    // a double click's second press
  bool small_motion = true;       // the press moved less than the click slop
  bool ctrl = false, shift = false;
  bool multi_select = false;  // the touch layouts' "Multiple selection" toggle
  float scroll = 0.0f;  // points
};

// The editor's pointer facts from the frame's raw pointer and what was kept from the frames before.
app::PointerFacts pointer_facts(PointerState& state, const RawPointer& raw);

void sketch_workspace_ui(app::AppState& app, pennox::Ui& view);

}  // namespace vx::gui::sketch
