#include "gui/kit/readouts.hpp"

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "gui/kit/text_styles.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/draw.hpp"

namespace vx::kit {

ReadoutAnswer status_readouts(pennox::Ui& ui, float zoom, std::optional<std::string_view> frame_rate,
                              std::string_view kernel) {
  const theme::Palette& p = theme::active_palette();
  const pennox::FontId mono = widgets::font(ui, theme::GEIST_MONO_MEDIUM, 11.0f);
  ReadoutAnswer answer;
  const float h = ui.available_size().y;
  const pennox::Rect box = ui.allocate({84.0f, h});
  {
    pennox::Ui zoom_row = ui.child(box, pennox::Layout::row());
    zoom_row.set_spacing({2.0f, zoom_row.spacing().y});
    answer.zoom_out = widgets::small_icon_button(zoom_row, "minus", p.text_secondary()).clicked;
    const std::string percent = fmt::format("{}%", std::lround(zoom * 100.0f));
    answer.zoom_reset = zoom_row.label(percent, mono, p.text_secondary(), 0.0f, pennox::Sense::Click).clicked;
    answer.zoom_in = widgets::small_icon_button(zoom_row, "plus", p.text_secondary()).clicked;
  }
  ui.add_space(10.0f);
  if (frame_rate) {
    ui.label(*frame_rate, mono, p.text_secondary());
    ui.add_space(10.0f);
  }
  const pennox::Response k = styled_label(ui, mono_text(kernel, p.text_muted()));
  widgets::register_widget(ui, "label", kernel, k);
  ui.add_space(10.0f);
  const std::string_view units = i18n::ui("mm · Z haut", "mm · Z up");
  const pennox::Response u = styled_label(ui, mono_text(units, p.text_muted()));
  widgets::register_widget(ui, "label", units, u);
  return answer;
}

}  // namespace vx::kit
