#pragma once
// The framework's dialog: a header (icon, title, close button) over the caller's content, as a modal box
// over a dimmed screen or as a floating window. The caller decides when it is open; the dialog answers
// whether its content was shown and whether the user asked to close (Escape, whatever has the focus, or
// the close button).
#include <functional>
#include <optional>
#include <string_view>

#include "pennox/widgets/draw.hpp"

namespace vx::widgets {

struct DialogOptions {
  std::string_view title;
  std::string_view icon;
  std::optional<Color> accent;
  std::optional<pennox::Id> id;  // made from "pennox_dialog" and the title when absent
  std::optional<Vec2> size;
  float width = 0.0f;  // the body's fixed width; 0 or less leaves it free
  bool resizable = false;
  bool modal = false;
  bool centered = false;
};

struct DialogAnswer {
  bool shown = false;
  bool close_requested = false;
};

// The modal backdrop: red 5, green 6, blue 10, alpha 115, premultiplied.
inline constexpr Color DIALOG_BACKDROP{5, 6, 10, 115};

pennox::Id dialog_id(const DialogOptions& options);

// The room a floating dialog keeps to, below the window's own chrome (its tabs, bars and ribbon), as the
// frame last laid it out. A window-form dialog that is not centred first opens inside it, a little below
// and right of the one opened before, and is never left with its top above it: what it would cover takes
// its clicks. Without a room (none set yet) the toolkit's placement stands.
void set_dialog_room(pennox::Context& ctx, Rect room);
DialogAnswer dialog(pennox::Context& ctx, const DialogOptions& options, pennox::FunctionRef<void(Ui&)> content);

// The dialog's header row; true when its close button was clicked in this frame.
bool icon_label_button(Ui& ui, std::string_view icon, Color accent, std::string_view title);

}  // namespace vx::widgets
