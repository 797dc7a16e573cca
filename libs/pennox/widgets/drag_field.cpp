/*
 * Runs a number field that is either closed, where it is painted and dragged, or open, where
 * text_field or number_field takes its place for the frame. A DragState in the context's memory,
 * keyed by the parent's id and the field's, carries the press, the drag and the typing from frame
 * to frame. A press that never travels far enough, a Tab into the field or ImGui's own input
 * activation sets `editing`, and the typing branch takes over on the next call. When typing ends
 * the whole state is reset, which closes the field.
 */
#include "pennox/widgets/drag_field.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>

#include "pennox/core/context.hpp"
#include "pennox/theme/palette.hpp"

namespace vx::widgets {
namespace {

constexpr float kHeight = 24.0f;
// Below this sideways travel a press and release is a click, which opens the field for typing.
constexpr float kClickTravel = 3.0f;

struct DragState {
  bool pressed = false;
  bool moved = false;
  bool started = false;  // the drag has moved the value
  float press_x = 0.0f;
  double start = 0.0;
  bool editing = false;
  bool focus = false;       // the typing field takes the focus on its next frame
  bool took_focus = false;  // it had the focus once since it opened
  std::string text;         // text mode: what is typed
};

}  // namespace

// With start 1, 3 points and speed 0.25 the raw value is 1.75; at one decimal it becomes 17.5,
// then 1.8 rounded or 1.7 truncated.
double dragged_value(double start, float points, const DragFieldOptions& options) {
  if (!std::isfinite(start) || !std::isfinite(points)) return start;
  double v = start + static_cast<double>(points) * options.speed;
  if (!std::isfinite(v)) return start;
  const double scale = std::pow(10.0, std::clamp(options.decimals, 0, 12));
  v = (options.truncate ? std::trunc(v * scale) : std::round(v * scale)) / scale;
  // Clamping comes after rounding, so a limit finer than `decimals` is still met exactly: 1.8 with
  // a maximum of 1.75 gives 1.75.
  return std::clamp(v, options.min, options.max);
}

DragFieldResponse drag_field(Ui& ui, std::string_view id, double& value, float width, const DragFieldOptions& options) {
  const pennox::Id key = pennox::hash_id(ui.id(), id);
  DragState& s = ui.ctx().memory().get<DragState>(key, DragState{});
  DragFieldResponse out;
  if (s.editing && options.typed_text) {
    TextFieldOptions typed;
    typed.select_all = true;
    typed.focus_request = &s.focus;
    typed.complete = options.complete;
    typed.tab_moves_on = true;
    const FieldResponse f = text_field(ui, id, s.text, width, typed);
    static_cast<FieldResponse&>(out) = f;
    out.changed = false;
    // Both texts are copied out before the reset below, which empties `s.text`.
    out.typing = s.text;
    if (f.committed || f.entered) out.typed = s.text;
    out.committed = out.typed.has_value();
    if (f.active) s.took_focus = true;
    // The field is not active until the focus arrives, so losing it counts as an end only once it
    // has been held; otherwise the field would close on the frame it opened.
    if (f.committed || f.entered || f.cancelled || (s.took_focus && !f.active)) s = DragState{};
    out.editing = s.editing;
    register_widget(ui, "drag-field", id, out, true);
    return out;
  }
  if (s.editing) {
    NumberFieldOptions typed;
    typed.min = options.min;
    typed.max = options.max;
    // Typing shows at least six decimals, so an edit starts from more than the closed field
    // displays: 1.23456 at three decimals reads 1.235 closed and 1.23456 open.
    typed.decimals = std::max(options.decimals, 6);
    typed.focus_request = &s.focus;
    const FieldResponse f = number_field(ui, id, value, width, typed, options.suffix);
    static_cast<FieldResponse&>(out) = f;
    if (f.active) s.took_focus = true;
    if (f.committed || f.entered || f.cancelled || (s.took_focus && !f.active)) s = DragState{};
    out.editing = s.editing;
    register_widget(ui, "drag-field", id, out, true);
    return out;
  }

  const Rect r = ui.allocate({width, kHeight});
  // A stop for ImGui's tabbing, as its own fields are: Tab from the field before opens this one for typing.
  ImGui::PushItemFlag(ImGuiItemFlags_Inputable, true);
  const Response resp = ui.interact(r, key, pennox::Sense::Drag);
  ImGui::PopItemFlag();
  static_cast<Response&>(out) = resp;
  if (resp.enabled && !s.pressed &&
      (GImGui->NavActivateInputId == key ||
       (GImGui->LastItemData.ID == key && (GImGui->LastItemData.StatusFlags & ImGuiItemStatusFlags_FocusedByTabbing)))) {
    s.editing = true;
    s.focus = true;
    // Only text mode reads this; number_field keeps its own text.
    s.text = trimmed_number(value, options.decimals);
    // Keys typed at once after the Tab wait for the field.
    ui.ctx().hold_keys();
  }
  const float x = ImGui::GetIO().MousePos.x;
  if (resp.enabled && resp.held) {
    if (!s.pressed) {
      s.pressed = true;
      s.moved = false;
      s.started = false;
      s.press_x = x;
      s.start = value;
    }
    const float travel = x - s.press_x;
    // Once set, this holds until release: coming back within 3 points is still a drag, not a
    // click.
    if (!s.moved && std::abs(travel) >= kClickTravel) s.moved = true;
    if (s.moved) {
      // Worked out from the value at the press, not the current one, so rounding does not build up
      // and steps smaller than the last decimal still add up.
      const double next = dragged_value(s.start, travel, options);
      if (next != value) {
        // True only on the first change of a drag; by the time the caller sees it, `value` already
        // holds the new number.
        out.drag_started = !s.started;
        s.started = true;
        value = next;
        out.changed = true;
      }
    }
    out.dragging = s.moved;
  } else if (s.pressed) {
    // Released (or the field was disabled under the press).
    if (s.moved) {
      out.drag_ended = true;
      // A drag brought back to its starting value commits nothing, though `changed` was reported
      // along the way.
      out.committed = value != s.start;
    } else if (resp.enabled) {
      s.editing = true;
      s.focus = true;
      s.text = trimmed_number(value, options.decimals);
    }
    // Only the press is cleared, since `editing`, `focus` and `text` may just have been set for
    // the next frame.
    s.pressed = false;
    s.moved = false;
  }
  if (resp.enabled && (resp.hovered || s.pressed)) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);

  const theme::Palette& p = theme::active_palette();
  const bool lit = resp.enabled && (resp.hovered || resp.held);
  ui.paint(pennox::Shape::filled(r, p.field(), 4.0f));
  ui.paint(pennox::Shape::stroked(r, resp.held && s.moved ? p.accent() : lit ? p.border_hover() : p.border(), 1.0f,
                                  4.0f));
  const pennox::FontId font = ui.style().font("Body");
  {
    Ui inside = ui.child({r.x0 + 8.0f, r.y0, r.x1 - 6.0f, r.y1}, pennox::Layout::row());
    // A number too long for the box is cut at its inner edge, and never painted outside the
    // parent's clip.
    inside.set_clip(inside.max_rect().intersect(ui.clip()));
    (void)inside.label(trimmed_number(value, options.decimals) + std::string(options.suffix), font,
                       resp.enabled ? p.text() : p.text_disabled());
  }
  out.editing = s.editing;
  register_widget(ui, "drag-field", id, out, out.dragging);
  return out;
}

}  // namespace vx::widgets
