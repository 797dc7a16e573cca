#pragma once
// The select tool and the tools that work on a selection (Fillet, Chamfer, Offset, Move, RectPattern):
// clicks, double clicks on a path, press-drags that move items as one undo step, box selection in window
// and crossing modes, the Delete command, and the workspace's keys.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/sketch/sketch_input.hpp"

namespace vx::app {

// The tools whose pointer goes to the selection handlers rather than the click pipeline.
bool selection_tool(SketchTool tool);

// A single click: a dimension label selects its constraint; else the item there is toggled and
// remembered, or the selection cleared on empty canvas.
void select_click(SketchEditor& editor, const ViewRect& rect, float x, float y);
// A double click: the connected path of the curve there joins the selection. False when no curve is there.
bool select_connected_chain(SketchEditor& editor, const ViewRect& rect, float x, float y);
// The item under a press joins the selection and the pick memory.
std::optional<SketchItem> pick_and_remember(SketchEditor& editor, const ViewRect& rect, float x, float y);
// The points a press-drag moves (fixed ones stay), or the radius of a circle without a size dimension;
// starts the drag as one gesture.
void begin_item_drag(SketchEditor& editor, const ViewRect& rect, std::optional<ScreenPoint> press);

// The polyline that stands for an item: on screen for box selection, for highlights and previews.
std::vector<sketch::DVec2> item_outline(const SketchEditor& editor, SketchItemKind kind, std::uint64_t index);

// The distance between two sketch points by index; 0 when either is not in the sketch.
double point_distance(const sketch::Sketch& sketch, sketch::PointId a, sketch::PointId b);

// Where the corner tools take a curve from: where it was last clicked (the pick memory), else a line's
// middle, a circle's or an arc's centre, an ellipse's major-axis point, a spline's first control point.
sketch::DVec2 item_pick_point(const SketchEditor& editor, SketchItem item);
// A point put onto a round curve: for a circle or an arc, its centre plus its radius toward the point
// (the centre for the centre itself); for an ellipse its point at the point's parameter; else `fallback`.
sketch::DVec2 project_on_round_curve(const SketchEditor& editor, SketchItem item, sketch::DVec2 point,
                                     sketch::DVec2 fallback);

// The items in the screen rectangle from a to b: all inside (drawn left to right) or any part inside
// (right to left). Without `additive` they replace the selection.
void box_select(SketchEditor& editor, const ViewRect& rect, ScreenPoint a, ScreenPoint b, bool additive);

// Delete: spline points alone leave their splines (each keeps its minimum); anything else is deleted with
// the constraints on it.
void delete_selection(SketchEditor& editor);

// Whether one of the constraint's points, lines, circles, arcs or splines is selected.
bool constraint_touches_selection(const SketchEditor& editor, const sketch::Constraint& constraint);

// The frame's routing of the selection tools' gestures.
void route_select_pointer(SketchEditor& editor, const ViewRect& rect, const PointerFacts& pointer);

// The workspace's keys of one frame, read while the dimension value entry is closed.
struct SketchKeys {
  bool escape = false;
  bool enter = false;
  bool del = false;
  bool ctrl = false;  // the platform's command modifier
  bool z = false;
  bool y = false;
  bool text_input = false;  // a text field of the window wants the keyboard
  bool operator==(const SketchKeys&) const = default;
};
void sketch_keys(SketchEditor& editor, const SketchKeys& keys);

// The viewport header's two lines: "Sketch · {plane}" and "{n} selected · {tool}" or the tool alone.
std::pair<std::string, std::string> sketch_header_lines(const SketchEditor& editor);

}  // namespace vx::app
