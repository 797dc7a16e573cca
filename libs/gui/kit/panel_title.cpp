/*
 * Lays a panel's title row from both ends: icon and title from the left, then the two buttons from
 * the right in what is left over. The button group is folded into the row and the row into the
 * panel, and the two clicks become a single number.
 */
#include "gui/kit/panel_title.hpp"

#include <algorithm>

#include "gui/kit/paint_icon.hpp"
#include "gui/kit/tooltip.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/draw.hpp"

namespace vx::kit {

std::uint8_t panel_title(pennox::Ui& ui, std::string_view title, const TitleButtonNames& names, pennox::Rect* handle,
                         std::string_view icon) {
  const theme::Palette& p = theme::active_palette();
  const pennox::Rect a = ui.available_rect();
  // The row takes 28 points of height, or less when the panel has less left.
  pennox::Ui row = ui.child(pennox::Rect{a.x0, a.y0, a.x1, std::min(a.y1, a.y0 + 28.0f)}, pennox::Layout::row());
  // The application's own icons as the framework's: a feature kind's picture may be either.
  if (!icon.empty()) (void)paint_icon(row, row.allocate({16.0f, 16.0f}), icon, {}, p.accent(), p.accent());
  (void)row.label(title, widgets::font(row, theme::GEIST_SEMIBOLD, 14.0f), p.text());
  pennox::Ui buttons = row.child(row.available_rect(), pennox::Layout::rtl());
  // Laid out right to left: the discard button is the rightmost.
  const pennox::Response discard = widgets::image_button(buttons, "x", 16.0f, p.danger(), 24.0f);
  widgets::register_widget(buttons, "button", names.discard, discard);
  tooltip(buttons, discard, i18n::ui("Annuler les modifications de la fonction", "Discard the changes to the feature"));
  const pennox::Response ok = widgets::image_button(buttons, "check", 18.0f, p.success(), 24.0f);
  widgets::register_widget(buttons, "button", names.confirm, ok);
  tooltip(buttons, ok, i18n::ui("Valider", "OK"));
  row.take(buttons);
  // Worked out after the buttons are laid, since their left edge bounds it: with the buttons
  // starting at x 252, the handle ends at 248. The max keeps its right edge from falling left of
  // its start in a very narrow row.
  if (handle) {
    const pennox::Rect r = row.max_rect();
    *handle = {r.x0, r.y0, std::max(r.x0, buttons.min_rect().x0 - 4.0f), r.y1};
  }
  ui.take(row);
  std::uint8_t answer = 2;
  if (ok.clicked) answer = 1;
  if (discard.clicked) answer = 0;  // tested last: both in one frame discard
  return answer;
}

}  // namespace vx::kit
