/*
 * Small rows and fields the panels build from the toolkit's labels and drag fields. They hold no
 * state: each field edits the caller's number in place and returns whether it changed this frame.
 */
#include "gui/kit/value_rows.hpp"

#include <algorithm>

#include "pennox/theme/fonts.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/widgets/drag_field.hpp"
#include "pennox/widgets/draw.hpp"

namespace vx::kit {

pennox::Response value_label(pennox::Ui& ui, std::string_view value) {
  return ui.label(value, widgets::font(ui, theme::PROPORTIONAL, 12.0f), theme::active_palette().text());
}

void caption_value_row(pennox::Ui& ui, std::string_view caption, std::string_view value, float height) {
  const pennox::Rect a = ui.available_rect();
  // The row is at most `height` high and never reaches below the room left in `ui`.
  pennox::Ui row = ui.child(pennox::Rect{a.x0, a.y0, a.x1, std::min(a.y1, a.y0 + height)}, pennox::Layout::row());
  (void)row.label(caption, widgets::font(row, theme::PROPORTIONAL, 12.0f), theme::active_palette().text_secondary());
  pennox::Ui right = row.child(row.available_rect(), pennox::Layout::rtl());
  (void)value_label(right, value);
  // Innermost first: the row takes in the value's part before `ui` takes in the row.
  row.take(right);
  ui.take(row);
}

bool probe_value_field(pennox::Ui& ui, std::string_view id, double& value, double speed, float width, bool& editing) {
  const widgets::DragFieldResponse r = widgets::drag_field(ui, id, value, width, {.speed = speed, .decimals = 3});
  // `editing` is left as the caller had it when nothing changed, so it means something only after
  // a true result.
  if (!r.changed) return false;
  // The first frame of a drag gives false, which starts a new edit, and its later frames give
  // true, so one drag merges into one edit. Without a drag, the keyboard focus decides.
  editing = r.dragging ? !r.drag_started : r.active;
  return true;
}

bool section_offset_field(pennox::Ui& ui, double& offset, double range_width) {
  // A range of 200 mm gives 0.5 mm per point.
  return widgets::drag_field(ui, "section-offset", offset, 110.0f, {.speed = range_width / 400.0, .decimals = 3, .suffix = " mm"})
      .changed;
}

bool tolerance_row(pennox::Ui& ui, std::string_view id, double& value) {
  const pennox::Rect a = ui.available_rect();
  pennox::Ui row = ui.child(pennox::Rect{a.x0, a.y0, a.x1, std::min(a.y1, a.y0 + 26.0f)}, pennox::Layout::row());
  (void)row.label("Tolerance (mm)", widgets::font(row, theme::PROPORTIONAL, 12.0f),
                  theme::active_palette().text_secondary());
  row.add_space(8.0f);
  // Nine decimals, not eight: the smallest tolerance, 1e-9 mm, then reads as itself rather than as 0.
  const widgets::DragFieldResponse r =
      widgets::drag_field(row, id, value, 110.0f, {.speed = 1e-6, .min = 1e-9, .max = 1.0, .decimals = 9});
  ui.take(row);
  return r.changed;
}

}  // namespace vx::kit
