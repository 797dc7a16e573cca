#pragma once
// A number field that a sideways drag changes, registered as a "drag-field" under its id: a press and a
// drag move the value by `speed` per point from where the press was (rounded to the decimals shown,
// clamped to the range); a click or a double click without moving opens it for typing, read on Enter or
// when the focus leaves, Escape giving the value back. A drag is one gesture: the caller makes its one
// undo step from `drag_started` (or from `committed` at its end). In its text mode the typing is a text
// handed back to the caller, which may read there what is not a number (an expression).
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "pennox/widgets/fields.hpp"

namespace vx::widgets {

struct DragFieldOptions {
  double speed = 1.0;  // change of the value per point dragged sideways
  double min = -std::numeric_limits<double>::infinity();
  double max = std::numeric_limits<double>::infinity();
  int decimals = 3;  // at most; trailing zeros are not shown
  bool truncate = false;  // a dragged value is cut to `decimals` toward zero rather than rounded
  std::string_view suffix = {};  // shown after the number (" mm"); typed back with it or without
  // Typed as a text rather than read as a number: on Enter, or when the focus leaves after an edit, the text
  // comes back in `typed` and the value is left for the caller to set. Tab asks `complete`, as in a text field.
  bool typed_text = false;
  std::function<std::string(std::string_view)> complete = {};
};

struct DragFieldResponse : FieldResponse {
  bool drag_started = false;  // the first frame of a drag that moves the value
  bool dragging = false;      // a drag goes on after this frame
  bool drag_ended = false;    // the drag was released this frame
  bool editing = false;       // open for typing after this frame
  // Text mode: the text being typed, while open; the text read this frame, on Enter or when the focus left.
  std::string typing;
  std::optional<std::string> typed;
};

// The value a drag of `points` from `start` gives: rounded to `decimals`, clamped to [min, max]; `start`
// itself for a value or a drag that is not finite.
double dragged_value(double start, float points, const DragFieldOptions& options);

// `changed` on every frame the value moves, a drag's frames included; `committed` once, when a drag
// that changed the value is released or a typed value is read (in text mode: a text is read).
DragFieldResponse drag_field(Ui& ui, std::string_view id, double& value, float width,
                             const DragFieldOptions& options = {});

}  // namespace vx::widgets
