#pragma once
// The two small text styles the chrome repeats: monospaced figures (log rows, timings, readouts) and muted
// running text.
#include <string>
#include <string_view>

#include "pennox/core/ui.hpp"

namespace vx::kit {

// A text with the look it is drawn in; the font is resolved only when drawn, so the style can be made
// without a frame.
struct StyledText {
  std::string text;
  std::string_view family;
  float size = 13.0f;
  pennox::Color colour;
};

// GeistMono-Medium at 11 points in the colour.
StyledText mono_text(std::string_view text, pennox::Color colour);
pennox::FontId font_of(const pennox::Ui& ui, const StyledText& styled);
pennox::Response styled_label(pennox::Ui& ui, const StyledText& styled);

// A label in the palette's muted text colour, at the body size, wrapped to the space left.
pennox::Response muted_label(pennox::Ui& ui, std::string_view text);

}  // namespace vx::kit
