/*
 * Draws a titled slot for a picked reference, and a title with a count. The card takes one of two
 * paths, a placeholder while there is no value, or the value with a clear button, and it changes
 * nothing itself: a click on the button is only reported. Rows with something at the right end
 * share one pattern, a right-to-left group opened in the room the left label leaves, then folded
 * into the row, and the row into the parent.
 */
#include "gui/kit/reference_card.hpp"

#include <algorithm>
#include <string>

#include "gui/kit/tooltip.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/draw.hpp"

namespace vx::kit {

bool reference_card(pennox::Ui& ui, const ReferenceCard& card) {
  const theme::Palette& p = theme::active_palette();
  (void)ui.label(card.title, widgets::font(ui, theme::GEIST_SEMIBOLD, 13.0f), p.text_secondary());
  if (!card.value) {
    // Only the card whose target is the current one is shown as waiting for a pick, in the accent
    // colour; the flag is registered with the placeholder as well.
    const bool waiting = card.current_target == card.target;
    const pennox::Response placeholder = ui.label(card.placeholder, widgets::font(ui, theme::PROPORTIONAL, 13.0f),
                                                  waiting ? p.accent() : p.text_muted());
    widgets::register_widget(ui, "reference-placeholder", std::to_string(card.target), placeholder, waiting);
    // An empty card has no clear button, so it can never report a click.
    return false;
  }
  const pennox::Rect a = ui.available_rect();
  pennox::Ui row = ui.child(pennox::Rect{a.x0, a.y0, a.x1, std::min(a.y1, a.y0 + 36.0f)}, pennox::Layout::row());
  const pennox::Response value = row.label(*card.value, widgets::font(row, theme::GEIST_MEDIUM, 14.0f), p.text());
  // Registered under the target's number and not the value's text, so the name stays the same when
  // another reference is picked.
  widgets::register_widget(row, "reference-value", std::to_string(card.target), value);
  pennox::Ui right = row.child(row.available_rect(), pennox::Layout::rtl());
  widgets::ButtonOptions clear;
  clear.icon = "x";
  clear.icon_size = 16.0f;
  clear.icon_tint = p.text_muted();
  clear.min_size = {36.0f, 36.0f};
  clear.role = "reference-clear";  // registered under its icon's name
  const pennox::Response tapped = widgets::button(right, clear);
  kit::tooltip(right, tapped, i18n::ui("Choisir une autre reference", "Pick another reference"));
  // The inner group goes first, so that the row already includes the button when the parent takes
  // it.
  row.take(right);
  ui.take(row);
  return tapped.clicked;
}

// The badge is registered under the title, which tells several counted titles apart only while
// their titles differ. A count of zero is shown as "0".
void counted_title(pennox::Ui& ui, std::string_view title, std::size_t count) {
  const theme::Palette& p = theme::active_palette();
  const pennox::Rect a = ui.available_rect();
  pennox::Ui row = ui.child(pennox::Rect{a.x0, a.y0, a.x1, std::min(a.y1, a.y0 + 20.0f)}, pennox::Layout::row());
  (void)row.label(title, widgets::font(row, theme::GEIST_SEMIBOLD, 13.0f), p.text_secondary());
  pennox::Ui right = row.child(row.available_rect(), pennox::Layout::rtl());
  const pennox::Response badge = right.label(std::to_string(count), widgets::font(right, theme::PROPORTIONAL, 12.0f), p.accent());
  widgets::register_widget(right, "count-badge", title, badge);
  row.take(right);
  ui.take(row);
}

}  // namespace vx::kit
