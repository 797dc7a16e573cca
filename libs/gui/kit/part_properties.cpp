/*
 * Lays out label and field pairs in two passes: the first measures the labels to find the column's
 * width, the second draws the rows with that width. Both passes stop at the first row whose text
 * pointer is null, so rows after it neither show nor widen the column. The fields edit the
 * caller's strings through those pointers, which must stay valid during the call.
 */
#include "gui/kit/part_properties.hpp"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "pennox/theme/fonts.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/fields.hpp"

namespace vx::kit {

bool part_properties_rows(pennox::Ui& ui, std::span<const PropertyText> rows) {
  const pennox::FontId font = widgets::font(ui, theme::PROPORTIONAL, 12.0f);
  float column = 0.0f;
  for (const PropertyText& row : rows) {
    if (!row.text) break;
    column = std::max(column, ui.text_size(font, row.label).x);
  }
  // The fields' ids, written out for the rows a panel has rather than formatted every frame.
  static constexpr std::string_view kIds[] = {"part-properties/0", "part-properties/1", "part-properties/2",
                                              "part-properties/3", "part-properties/4", "part-properties/5"};
  bool changed = false;
  for (std::size_t i = 0; i < rows.size() && rows[i].text; ++i) {
    if (i > 0) ui.add_space(4.0f);
    const pennox::Rect a = ui.available_rect();
    pennox::Ui line = ui.child(pennox::Rect{a.x0, a.y0, a.x1, std::min(a.y1, a.y0 + 26.0f)}, pennox::Layout::row());
    // Each label takes the full column's width, whatever its own, so that the fields line up.
    const pennox::Rect label = line.allocate({column, 26.0f});
    const pennox::Vec2 size = line.text_size(font, rows[i].label);
    // Centres the label vertically: text 14 high starts 6 points below the row's top.
    const pennox::Vec2 at{label.x0, label.y0 + (26.0f - size.y) / 2};
    line.paint_text({at.x, at.y, at.x + size.x, at.y + size.y}, rows[i].label, font,
                    theme::active_palette().text_secondary());
    line.add_space(8.0f);
    // The string is held in its own variable because the id only views it and must last until the
    // field is drawn. Row 5 uses the table; row 6 is formatted as "part-properties/6".
    const std::string formatted = i < std::size(kIds) ? std::string() : fmt::format("part-properties/{}", i);
    const std::string_view id = i < std::size(kIds) ? kIds[i] : std::string_view(formatted);
    // 150 wide where the pane leaves room; a long label (English) leaves less, and the field ends at the edge.
    const float width = std::clamp(line.available_size().x, 0.0f, 150.0f);
    if (widgets::text_field(line, id, *rows[i].text, width).changed) changed = true;
    ui.take(line);
  }
  return changed;
}

}  // namespace vx::kit
