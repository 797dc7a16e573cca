/*
 * Makes text styles from a font family and size, and draws labels with the font looked up through
 * the frame's context at that moment.
 */
#include "gui/kit/text_styles.hpp"

#include "pennox/theme/fonts.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/widgets/labels.hpp"

namespace vx::kit {

// The text is copied, so the style may outlive the view passed in.
StyledText mono_text(std::string_view text, pennox::Color colour) {
  return StyledText{std::string(text), theme::GEIST_MONO_MEDIUM, 11.0f, colour};
}

pennox::FontId font_of(const pennox::Ui& ui, const StyledText& styled) {
  return theme::font(ui.ctx(), styled.family, styled.size);
}

pennox::Response styled_label(pennox::Ui& ui, const StyledText& styled) {
  return ui.label(styled.text, font_of(ui, styled), styled.colour);
}

pennox::Response muted_label(pennox::Ui& ui, std::string_view text) {
  return widgets::wrapped_label(ui, text, theme::active_palette().text_muted());
}

}  // namespace vx::kit
