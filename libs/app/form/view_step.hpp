#pragma once
// One frame of the Form view without a window: the caller hands the pointer, keys, wheel and touch of
// the frame with the view's rectangle; the step moves the camera, keeps the hover, turns presses, drags
// and clicks into gizmo drags, previews and selections, rebuilds the display when the cage changed and
// leaves the selected and hovered faces in the editor's viewport, ready to be painted. The window and
// the tests share it; picking goes through the renderer's CPU ray casts.
#include <array>
#include <optional>
#include <span>

#include "app/form/gizmo_layout.hpp"
#include "app/state/form_state.hpp"

namespace vx::app {

struct FormTouchGesture {
  std::array<float, 2> translation{};
  float zoom = 1.0f;  // the distance is divided by it
};

struct FormInput {
  ViewRect rect{};                      // left, top, right, bottom
  std::optional<ScreenPoint> pointer;   // none when unknown (or off screen)
  bool pointer_over = false;            // the pointer lies over the view and nothing covers it
  std::optional<ScreenPoint> press;     // where a primary drag started, on its first frame
  std::array<float, 2> motion{};        // this frame's pointer motion
  bool primary_drag_started = false;
  bool primary_dragging = false;        // held and moved past the drag threshold
  bool primary_drag_stopped = false;
  bool primary_clicked = false;
  bool primary_double_clicked = false;
  bool pan_dragging = false;            // middle or secondary button dragged
  float wheel = 0.0f;
  bool alt = false;
  bool shift = false;
  bool ctrl = false;
  bool multi_select = false;            // clicks add without a modifier
  // The keys of the frame, given only while no field holds the keyboard. Redo is Ctrl+Shift+Z or
  // Ctrl+Y, undo Ctrl+Z alone.
  bool undo = false;
  bool redo = false;
  bool delete_pressed = false;
  bool escape_pressed = false;
  std::optional<FormTouchGesture> gesture;
  bool touch_seen = false;
  bool orthographic = false;
};

// Runs one frame; false when the view is below 8 pixels a side (nothing read, nothing changed but the
// camera's projection and a pending display rebuild).
bool form_view_step(FormEditState& state, const FormInput& input);

// The cage element under a screen point, as the selection filter and the display mode allow.
std::optional<CageElement> pick_cage_element(const FormEditState& state, const ViewRect& view, ScreenPoint point,
                                             bool touch_seen);

// The Extrude depth handle: the centroid of the sketch in slot 0 and that point moved by the distance
// along the sketch's normal; none unless Extrude waits with a sketch of some points there.
struct DepthHandle {
  FormVec3 centroid{};
  FormVec3 tip{};
  FormVec3 normal{};
};
std::optional<DepthHandle> extrude_depth_handle(const FormEditState& state);

// The coordinates of every point of the lines added to `start`, and the points counted on from its
// count: the centre of a selection is the sum over the count.
struct PointSum {
  FormVec3 sum{};
  std::size_t count = 0;
  bool operator==(const PointSum&) const = default;
};
PointSum sum_points(std::span<const SketchPolyline> lines, PointSum start);

// The reference sketch that a slot names, if it is still listed.
const ReferenceSketch* slot_sketch(const FormEditState& state, std::size_t slot);

}  // namespace vx::app
