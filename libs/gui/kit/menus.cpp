/*
 * Draws menu contents and reports what was clicked, without changing the checked row or the scale
 * itself; the caller applies the answer.
 */
#include "gui/kit/menus.hpp"

#include <cmath>

#include <fmt/format.h>

#include "pennox/theme/fonts.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/rows.hpp"

namespace vx::kit {

std::optional<std::size_t> check_menu(pennox::Ui& ui, std::span<const CheckRow> rows) {
  std::optional<std::size_t> chosen;
  // The loop runs on after a click, because stopping would leave the remaining rows undrawn for
  // that frame.
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (widgets::menu_check(ui, rows[i].icon, rows[i].text, rows[i].checked).clicked) chosen = i;
  return chosen;
}

std::optional<float> size_buttons(pennox::Ui& ui, float scale) {
  const theme::Palette& p = theme::active_palette();
  pennox::Ui row = ui.child(pennox::Layout::row());
  row.set_spacing({6.0f, row.spacing().y});
  std::optional<float> requested;
  // One click moves the scale by an eighth: from 1.0, minus asks for 0.875, which would then read
  // "88%" since the percentage is rounded.
  if (widgets::small_icon_button(row, "minus", p.text_secondary()).clicked) requested = scale - 0.125f;
  row.label(fmt::format("{}%", std::lround(scale * 100.0f)), widgets::font(row, theme::GEIST_MONO_MEDIUM, 11.0f),
            p.text_secondary());
  if (widgets::small_icon_button(row, "plus", p.text_secondary()).clicked) requested = scale + 0.125f;
  ui.take(row);
  return requested;
}

}  // namespace vx::kit
