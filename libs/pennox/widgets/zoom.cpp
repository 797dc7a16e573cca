/*
 * Draws two step buttons with the percentage between them and turns a click into a new value of
 * the caller's scale. interface_zoom_control works from left to right and applies a click at once,
 * so the parts drawn after it in the same frame see the new scale. The step values come from the
 * theme's zoom_out and zoom_in; the code here decides when a button is enabled and whether a move
 * counts as a change.
 */
#include "pennox/widgets/zoom.hpp"

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

#include <imgui.h>

#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/buttons.hpp"

namespace vx::widgets {
namespace {

constexpr float kTolerance = 0.001f;

void hover_text(const Response& r, std::string_view text) {
  if (!r.hovered) return;
  ImGui::BeginTooltip();
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::EndTooltip();
}

// A button drawn disabled takes no input.
Response maybe_disabled(Ui& ui, bool enabled, const std::function<Response(Ui&)>& draw) {
  const bool was = ui.enabled();
  // A row that is already disabled stays so whatever `enabled` says; the flag is put back after
  // the drawing for the widgets that follow.
  ui.set_enabled(was && enabled);
  const Response r = draw(ui);
  ui.set_enabled(was);
  return r;
}

// small_icon_button's face held to its 20-point minimum, so that the three buttons fit the 84 points the
// status bar gives the control (the style's 9-point padding would make each 31 wide).
Response step_button(Ui& ui, std::string_view icon, pennox::Color colour) {
  ButtonOptions s;
  s.icon = icon;
  s.icon_size = 13.0f;
  s.icon_tint = colour;
  s.frame = false;
  s.min_size = {20.0f, 20.0f};
  // 13 points of icon and 3.5 on each side make exactly 20.
  s.padding_x = 3.5f;
  return button(ui, s);
}

}  // namespace

std::string zoom_percent_text(float scale) {
  const double percent = std::round(static_cast<double>(scale) * 100.0);
  // NaN is tested first, as it fails both comparisons and would reach the cast, which is undefined
  // for it. Large values stop at the 32-bit limits.
  const long long n = std::isnan(percent) ? 0
                      : percent >= static_cast<double>(std::numeric_limits<std::int32_t>::max())
                          ? std::numeric_limits<std::int32_t>::max()
                      : percent <= static_cast<double>(std::numeric_limits<std::int32_t>::min())
                          ? std::numeric_limits<std::int32_t>::min()
                          : static_cast<long long>(percent);
  return std::to_string(n) + (i18n::ui_english() ? "%" : "\u00a0%");
}

bool interface_zoom_control(Ui& ui, float& scale) {
  const theme::Palette& p = theme::active_palette();
  const Vec2 spacing = ui.spacing();
  // With no gaps, 20 + 44 + 20 fills the 84 points exactly.
  ui.set_spacing({0.0f, spacing.y});
  bool changed = false;
  const auto apply = [&](float next) {
    if (std::fabs(next - scale) > kTolerance) changed = true;
    // Set even when the move is too small to report: a reset from 1.0005 gives 1.0 and still
    // returns false.
    scale = next;
  };

  const Response out = maybe_disabled(ui, scale > 0.5f + kTolerance,
                                      [&](Ui& u) { return step_button(u, "zoom-out", p.text_muted()); });
  register_widget(ui, "button", "zoom-out", out);
  hover_text(out, i18n::ui("Réduire l'interface (Ctrl \u2212)", "Zoom out (Ctrl \u2212)"));
  if (out.clicked && out.enabled) apply(theme::zoom_out(scale));

  // Built after the zoom-out click is applied, so the label already shows that new scale; a
  // zoom-in click, handled below, shows in the next frame.
  const std::string shown = zoom_percent_text(scale);
  ButtonOptions percent;
  percent.text = shown;
  percent.text_color = p.text_secondary();
  percent.font = font(ui, theme::GEIST_MONO_MEDIUM, 11.0f);
  percent.frame = false;
  percent.min_size = {44.0f, 20.0f};
  const Response reset = button(ui, percent);
  register_widget(ui, "button", "zoom-reset", reset);
  hover_text(reset, i18n::ui("Taille réelle (Ctrl 0)", "Actual size (Ctrl 0)"));
  if (reset.clicked) apply(1.0f);

  const Response in = maybe_disabled(ui, scale < 2.0f - kTolerance,
                                     [&](Ui& u) { return step_button(u, "zoom-in", p.text_muted()); });
  register_widget(ui, "button", "zoom-in", in);
  hover_text(in, i18n::ui("Agrandir l'interface (Ctrl +)", "Zoom in (Ctrl +)"));
  if (in.clicked && in.enabled) apply(theme::zoom_in(scale));

  ui.set_spacing(spacing);
  return changed;
}

}  // namespace vx::widgets
