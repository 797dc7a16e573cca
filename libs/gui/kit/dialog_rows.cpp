#include "gui/kit/dialog_rows.hpp"

#include <algorithm>

#include "pennox/theme/fonts.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/fields.hpp"

namespace vx::kit {

using pennox::Ui;

void labelled_row(Ui& ui, std::string_view label, const std::function<void(Ui&)>& editor) {
  const pennox::Rect a = ui.available_rect();
  Ui row = ui.child(pennox::Rect{a.x0, a.y0, a.x1, std::min(a.y1, a.y0 + kDialogRowHeight)}, pennox::Layout::row());
  (void)row.label(label, widgets::font(row, theme::PROPORTIONAL, 12.0f), theme::active_palette().text_secondary());
  Ui right = row.child(row.available_rect(), pennox::Layout::rtl());
  editor(right);
  row.take(right);
  ui.take(row);
}

bool number_row(Ui& ui, std::string_view key, std::string_view label, double& value, double min, int decimals) {
  bool changed = false;
  labelled_row(ui, label, [&](Ui& right) {
    widgets::NumberFieldOptions options;
    options.min = min;
    options.decimals = decimals;
    changed = widgets::number_field(right, key, value, kDialogFieldWidth, options).changed;
  });
  return changed;
}

}  // namespace vx::kit
