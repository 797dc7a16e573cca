#pragma once
// Dimensions made and edited on the canvas: the Dimension tool's picks (one item then empty space, or
// two items) turned into one dimension, the value entry opened next to its label, and the labels'
// hit test and drag.
#include <cstdint>
#include <optional>
#include <string>

#include "app/sketch/editor.hpp"
#include "app/sketch/sketch_view.hpp"

namespace vx::app {

// What the Dimension tool takes at (u, v): the item `pick_sketch_item` gives, but a point farther than a
// curve's reach gives way to the curve under the pointer, so that a short line's middle dimensions the
// line rather than an end point some 13 pixels off.
std::optional<SketchItem> dimension_pick(const SketchEditor& editor, double u, double v);

// The Dimension tool's click: `hit` is the item under the click, `x`, `y` the click in screen points.
void dimension_tool_click(SketchEditor& editor, std::optional<SketchItem> hit, float x, float y);

// The request the picks make, value 0; none when they make no dimension. `second` none or equal to
// `first`: the first item alone.
std::optional<sketch::Constraint> dimension_for_picks(const SketchEditor& editor, SketchItem first,
                                                      std::optional<SketchItem> second);

// The value a dimension shows: its stored value, an angle in degrees between its lines as drawn, a
// horizontal or vertical distance without its sign (the stored sign only says which point is first).
double shown_dimension_value(const sketch::Sketch& sketch, const sketch::Constraint& dimension);
// The value to store for `typed`, a value given as shown (an angle already turned back into its stored
// form): a horizontal or vertical distance keeps the sign it has, so that its point stays on its side.
double dimension_value_on_its_side(const sketch::Constraint& dimension, double typed);

// Opens the value entry of dimension `index` at a screen position with its shown value; the dimension
// becomes the focused one, the selection is cleared and the constraints panel asked to show it.
// Nothing for an index out of range or a constraint without a value.
void open_dimension_entry(SketchEditor& editor, std::uint64_t index, float x, float y);

// Takes a pending entry request and opens it at the centre of that dimension's label this frame, or
// at the centre of the viewport.
void take_entry_request(SketchEditor& editor, const ViewRect& rect);

// Where the entry's field goes: beside its label when drawn, else past its opening point; kept inside
// the viewport.
ScreenPoint dimension_entry_position(const SketchEditor& editor, const ViewRect& rect);

// Enter: the entry's text is committed (see `commit_dimension_entry`) and the entry closes.
void commit_open_entry(SketchEditor& editor);
// Escape: the entry closes and nothing changes.
void cancel_open_entry(SketchEditor& editor);
// The field lost the keyboard focus with the pointer at `at`: a press on the dimension's own label (or
// its label drag) keeps the entry open and asks for the focus again, anything else cancels it.
void entry_focus_lost(SketchEditor& editor, ScreenPoint at);

// The label under a screen point, the one drawn last winning (rectangles grown by 2 points); none for
// a dimension that is gone or has no label key. The drag's press point is the pointer's sketch point.
std::optional<LabelDrag> dimension_label_at(const SketchEditor& editor, float x, float y, const ViewRect& rect);

// Whether a press of the select tool there falls on empty canvas, which opens a box selection: false with
// another tool, when the tangent-handle click took the press (`handle_taken`), inside any label rectangle
// (grown by 2 points), or with a sketch item under the pointer.
bool empty_canvas_at(const SketchEditor& editor, bool handle_taken, float x, float y, const ViewRect& rect);

// One frame of a label drag: a primary drag starting on a label takes hold of it; while held the
// label's shift follows the pointer (no commit: the next step records it). True when the frame's
// pointer went to the label and nothing else may use it.
bool label_drag_frame(SketchEditor& editor, const ViewRect& rect, std::optional<ScreenPoint> position,
                      bool drag_started, std::optional<ScreenPoint> press, bool primary_down);

}  // namespace vx::app
