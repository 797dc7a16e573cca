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

// The slot its clicks describe: straight between two end centres, or curved along a centre arc
// running counter-clockwise from `start` toward `end` (a point on the end's ray).
struct SlotGeometry {
  bool curved = false;
  sketch::DVec2 first{}, second{};  // straight: the end centres
  sketch::DVec2 center{}, start{}, end{};  // curved
  double radius = 0.0;  // curved: the centre arc's
  double width = 0.0;
};
// None when the clicks make no slot: collinear arc points, a zero radius, or a straight slot without
// length or width. `third` is the curved kinds' third click; `width_point` gives the width.
std::optional<SlotGeometry> slot_from_points(SlotKind kind, sketch::DVec2 p0, sketch::DVec2 p1,
                                             std::optional<sketch::DVec2> third, sketch::DVec2 width_point);
// Builds the slot of `slot_from_points` with its two dimensions, or warns and builds nothing.
void add_slot_from_points(SketchEditor& editor, SlotKind kind, sketch::DVec2 p0, sketch::DVec2 p1,
                          std::optional<sketch::DVec2> third, sketch::DVec2 width_point);

// The ellipse tool's clicks with its fixed radii applied: the major end on the ray from the centre
// through the click at the fixed major radius, the ellipse point at the fixed minor radius on the
// click's side of the major axis. Without a fixed value the click is kept.
sketch::DVec2 ellipse_major_click(const SketchToolOptions& options, sketch::DVec2 center, sketch::DVec2 major);
sketch::DVec2 ellipse_minor_click(const SketchToolOptions& options, sketch::DVec2 center, sketch::DVec2 major,
                                  sketch::DVec2 point);

// One click of the active tool at a screen position.
void sketch_viewport_input(SketchEditor& editor, const ViewRect& rect, float x, float y, bool ctrl);

// The frame's routing of clicks and press-drag-release gestures to `sketch_viewport_input`.
void route_sketch_pointer(SketchEditor& editor, const ViewRect& rect, const PointerFacts& pointer);

// Ends the spline being drawn: kept open with at least two points, dropped otherwise.
void finish_spline(SketchEditor& editor, bool closed);

}  // namespace vx::app
