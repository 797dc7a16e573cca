/*
 * Lays text buttons out in an outlined box, deciding first whether they all fit one row at the
 * least padding. If they do, that row keeps the style's padding or shrinks it just enough; if not,
 * rows are filled one after another at the style's padding. The value stays with the caller and is
 * reached only through the callbacks, which run during the call.
 */
#include "pennox/widgets/choice.hpp"

#include <algorithm>
#include <optional>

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
    const pennox::FontId option_font = font(body, theme::GEIST_MONO_MEDIUM, 12.5f);
    const float pad = body.style().spacing.button_padding.x;
    constexpr float kGap = 2.0f, kLeastPadding = 2.0f;
    const auto text_width = [&](std::size_t i) { return body.text_size(option_font, label(i)).x; };
    // The options from `first` that share a row at `padding`, at least one.
    const auto row_end = [&](std::size_t first, float padding) {
      // With 100 points of room, texts of 30 and a padding of 2, the first option uses 34, the
      // second brings it to 70 and the third to 106, so the row ends after two.
      float used = text_width(first) + 2.0f * padding;
      std::size_t end = first + 1;
      for (; end < count; ++end) {
        used += kGap + text_width(end) + 2.0f * padding;
        if (used > avail.width()) break;
      }
      return end;
    };
    // Options wider together than the room give up some of their padding rather than run past the box;
    // still too wide, they go on as many rows as they need, each option still one click.
    const bool one_row = count == 0 || row_end(0, kLeastPadding) == count;
    float y = avail.y0;
    std::size_t first = 0;
    do {
      // With no options one_row is true, so no label is asked for and the single pass lays out an
      // empty row.
      const std::size_t end = one_row ? count : row_end(first, pad);
      std::optional<float> padding;
      float texts = 0.0f;
      for (std::size_t i = first; i < end; ++i) texts += text_width(i);
      const float gaps = kGap * static_cast<float>(end > first ? end - first - 1 : 0);
      const float sides = 2.0f * static_cast<float>(end - first);
      // Three texts of 150 together, gaps of 4 and a padding of 8 need 150 + 4 + 6 * 8 = 202. In a
      // room of 200 the padding becomes (200 - 154) / 6, about 7.7. Left empty, the style's
      // padding applies.
      if (end > first && texts + gaps + sides * pad > avail.width())
        padding = std::max(kLeastPadding, (avail.width() - texts - gaps) / sides);
      if (first > 0) y += kGap;
      Ui row = body.child({avail.x0, y, avail.x1, y + h}, rtl ? pennox::Layout::rtl() : pennox::Layout::row());
      row.set_spacing({kGap, row.spacing().y});
      for (std::size_t i = first; i < end; ++i) {
        // Read before this option's click is known, so a newly chosen option gets its highlight in
        // the next frame.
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
        // choose runs only for a clicked option, and a click on the one already chosen can answer
        // false and leave `changed` alone.
        if (button(row, s).clicked && choose(i)) changed = true;
      }
      row.expand_min({0.0f, h});
      body.take(row);
      // The next row starts at the real bottom of this one, as buttons of at least 24 points can
      // be taller than h.
      y = row.min_rect().y1;
      first = end;
    } while (first < count);
  });
  return changed;
}

}  // namespace vx::widgets
