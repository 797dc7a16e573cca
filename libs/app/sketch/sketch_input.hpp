#pragma once
// The sketch viewport's pointer input as values, and the click pipeline: a click becomes a sketch point,
// snapped for the tools that place points, handed to the active tool, which builds its shape with the
// constraints that keep it as drawn.
#include <optional>

#include "app/sketch/editor.hpp"
#include "app/sketch/sketch_view.hpp"

namespace vx::app {

// What the window saw of the pointer this frame, in screen points.
struct PointerFacts {
  std::optional<ScreenPoint> position = std::nullopt;  // none: the pointer is not over the window
  bool hovered = false;                 // over the sketch viewport
  bool clicked = false;                 // primary click released without dragging
  bool double_clicked = false;          // reported alone: a double click is not also a click
  bool drag_started = false;            // primary press began dragging this frame
  bool dragging = false;                // the pointer moved with the primary button held
  bool drag_stopped = false;            // the primary drag ended this frame
  std::optional<ScreenPoint> press_position = std::nullopt;
  bool primary_down = false;
  bool ctrl = false;
  bool shift = false;
  bool multi_select = false;  // the touch layouts' "Multiple selection" toggle: boxes add
  float scroll = 0.0f;
  bool operator==(const PointerFacts&) const = default;
};

// The index of a point within 1e-6 of (u, v) (never an axis unit point), else a new free point there.
sketch::PointId point_at_or_new(SketchEditor& editor, double u, double v);

// The clicks the active multi-click tool takes before it builds its shape.
std::size_t clicks_needed(const SketchEditor& editor);

// One click of the active tool at a screen position.
void sketch_viewport_input(SketchEditor& editor, const ViewRect& rect, float x, float y, bool ctrl);

// The frame's routing of clicks and press-drag-release gestures to `sketch_viewport_input`.
void route_sketch_pointer(SketchEditor& editor, const ViewRect& rect, const PointerFacts& pointer);

// Ends the spline being drawn: kept open with at least two points, dropped otherwise.
void finish_spline(SketchEditor& editor, bool closed);

}  // namespace vx::app
