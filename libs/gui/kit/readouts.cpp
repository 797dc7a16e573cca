/*
 * Adds the status readouts one after another to a right-to-left group, so the first one added
 * stands furthest right.
 */
#include "gui/kit/readouts.hpp"

#include <string>

#include "gui/kit/text_styles.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/zoom.hpp"

namespace vx::kit {

void status_readouts(pennox::Ui& ui, float& zoom, std::optional<std::string_view> frame_rate, std::string_view kernel) {
  const theme::Palette& p = theme::active_palette();
  const pennox::FontId mono = widgets::font(ui, theme::GEIST_MONO_MEDIUM, 11.0f);
  const float h = ui.available_size().y;
  // The zoom control's room is reserved from the group at a fixed 84 points, and the control is
  // drawn in a child over it, so the readouts that follow start at the same place whatever it
  // holds.
  const pennox::Rect box = ui.allocate({84.0f, h});
  {
    pennox::Ui zoom_row = ui.child(box, pennox::Layout::row(pennox::Align::Center));
    (void)widgets::interface_zoom_control(zoom_row, zoom);
  }
  ui.add_space(10.0f);
  // Without a frame rate its gap is left out too, so the kernel label moves right.
  if (frame_rate) {
    ui.label(*frame_rate, mono, p.text_secondary());
    ui.add_space(10.0f);
  }
  const pennox::Response k = styled_label(ui, mono_text(kernel, p.text_muted()));
  widgets::register_widget(ui, "label", kernel, k);
  ui.add_space(10.0f);
  const std::string_view units = i18n::ui("mm · Z haut", "mm · Z up");
  const pennox::Response u = styled_label(ui, mono_text(units, p.text_muted()));
  // Registered under the displayed text, so the name follows the interface language.
  widgets::register_widget(ui, "label", units, u);
}

}  // namespace vx::kit
