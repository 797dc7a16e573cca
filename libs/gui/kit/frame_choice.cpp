/*
 * Draws a caption and a drop-down in one row at most 26 points high, handing the caller's index to
 * the drop-down.
 */
#include "gui/kit/frame_choice.hpp"

#include <algorithm>

#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/fields.hpp"

namespace vx::kit {

bool frame_choice_row(pennox::Ui& ui, std::string_view id, std::size_t& index, std::span<const std::string> labels) {
  constexpr float kRowHeight = 26.0f;
  const pennox::Rect a = ui.available_rect();
  pennox::Ui row = ui.child(pennox::Rect{a.x0, a.y0, a.x1, std::min(a.y1, a.y0 + kRowHeight)}, pennox::Layout::row());
  (void)row.label(i18n::ui("Repere", "Frame"), widgets::font(row, theme::PROPORTIONAL, 12.0f),
                  theme::active_palette().text_secondary());
  row.add_space(8.0f);
  // An index past the labels is a valid state here: with three labels, index 3 leaves no entry
  // chosen and the closed box reads "Origin". An empty list ends up there too.
  const std::string_view closed = index < labels.size() ? std::string_view(labels[index]) : i18n::ui("Origine", "Origin");
  const bool chosen = widgets::drop_down(row, id, index, labels, 170.0f, closed);
  ui.take(row);
  return chosen;
}

}  // namespace vx::kit
