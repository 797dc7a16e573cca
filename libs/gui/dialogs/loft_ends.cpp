/*
 * Draws one end of a loft, a title with a Free or Tangent switch and a weight field while tangent,
 * writing straight into the given end and returning the stronger of the changes seen this frame.
 */
#include "gui/dialogs/loft_ends.hpp"

#include <algorithm>
#include <string>

#include "gui/dialogs/feature_rows.hpp"
#include "gui/kit/tooltip.hpp"
#include "gui/kit/touch_widgets.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/drag_field.hpp"

namespace vx::gui::dialogs {

EndChange tangency_choice(pennox::Ui& ui, std::string_view key, std::string_view title, doc::LoftEnd& end,
                          bool* drag_goes_on) {
  EndChange change = EndChange::None;
  ui.add_space(18.0f);
  kit::palette_label(ui, title);
  if (choice_of<bool>(ui, end.tangent, {{false, i18n::ui("Libre", "Free")}, {true, "Tangent"}})) change = EndChange::Mode;
  // The weight stays as it was while the end is free, for a later switch back.
  if (!end.tangent) return change;
  const pennox::Rect a = ui.available_rect();
  pennox::Ui row = ui.child(pennox::Rect{a.x0, a.y0, a.x1, std::min(a.y1, a.y0 + 26.0f)}, pennox::Layout::row());
  const widgets::DragFieldResponse weight =
      widgets::drag_field(row, key, end.weight, 110.0f, {.speed = 0.02, .min = 0.0, .max = 10.0, .decimals = 3});
  kit::tooltip(row, weight, i18n::ui("Coefficient de tangence", "Tangency weight"));
  ui.take(row);
  if (weight.changed) {
    change = stronger(change, EndChange::Weight);
    // False on a drag's first move and true on the moves after it. It is written only when the
    // weight changed, so the caller must give it a value beforehand.
    if (drag_goes_on) *drag_goes_on = weight.dragging && !weight.drag_started;
  }
  return change;
}

}  // namespace vx::gui::dialogs
