#include "pennox/widgets/choice.hpp"

#include <algorithm>

#include "pennox/theme/fonts.hpp"
#include "pennox/widgets/buttons.hpp"

namespace vx::widgets {

bool segmented_options(Ui& ui, std::size_t count, pennox::FunctionRef<std::string_view(std::size_t)> label,
                       pennox::FunctionRef<bool(std::size_t)> selected, pennox::FunctionRef<bool(std::size_t)> choose,
                       Color unselected) {
  const theme::Palette& p = theme::active_palette();
  Frame box;
  box.stroke_width = 1.0f;
  box.stroke = p.border();
  box.radius = 4.0f;
  box.margin = pennox::Margin::same(2.0f);
  bool changed = false;
  const bool rtl = ui.prefers_right_to_left();
  box.show(ui, pennox::Layout::column(), [&](Ui& body) {
    const Rect avail = body.available_rect();
    const float h = body.style().spacing.interact_size.y;
    Ui row = body.child({avail.x0, avail.y0, avail.x1, avail.y0 + h}, rtl ? pennox::Layout::rtl() : pennox::Layout::row());
    row.set_spacing({2.0f, row.spacing().y});
    // Options wider together than the room give up some of their padding rather than run past the box.
    const pennox::FontId option_font = font(row, theme::GEIST_MONO_MEDIUM, 12.5f);
    std::optional<float> padding;
    if (count > 0) {
      float texts = 0.0f;
      for (std::size_t i = 0; i < count; ++i) texts += row.text_size(option_font, label(i)).x;
      const float gaps = 2.0f * static_cast<float>(count - 1);
      const float pad = row.style().spacing.button_padding.x, sides = 2.0f * static_cast<float>(count);
      if (texts + gaps + sides * pad > avail.width())
        padding = std::max(2.0f, (avail.width() - texts - gaps) / sides);
    }
    for (std::size_t i = 0; i < count; ++i) {
      const bool on = selected(i);
      ButtonOptions s;
      s.text = label(i);
      s.text_color = on ? p.text() : unselected;
      s.font = option_font;
      s.padding_x = padding;
      s.fill = on ? p.accent_soft() : pennox::kTransparent;
      s.no_stroke = true;
      s.radius = 4.0f;
      s.frame = true;
      s.min_size = {0.0f, 24.0f};
      s.role = "segment";
      s.selected = on;
      if (button(row, s).clicked && choose(i)) changed = true;
    }
    row.expand_min({0.0f, h});
    body.take(row);
  });
  return changed;
}

}  // namespace vx::widgets
