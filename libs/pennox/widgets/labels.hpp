#pragma once
// Separators, headings and small labels: the typographic rhythm panels, dialogs, ribbons and the file
// dialog share.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pennox/widgets/draw.hpp"

namespace vx::widgets {

// Full Unicode upper-casing ("é" gives "É").
std::string upper_case(std::string_view text);

void vertical_separator(Ui& ui);
void separator_line(Ui& ui);
void section_heading(Ui& ui, std::string_view text);
void small_caption(Ui& ui, std::string_view text);
// A picture is a texture (0: none), painted 19 × 19 with rounded corners.
void panel_header(Ui& ui, std::optional<std::uintptr_t> picture, std::string_view title, std::string_view subtitle);
// A key on the left and its value against the right edge, on one line (a row of 22 points in a column).
void property_row(Ui& ui, std::string_view key, std::string_view value);
// A text in the body font broken at spaces into lines no wider than the space left in the region (a word
// wider than that stands alone on its line); the lines are laid out top-down.
Response wrapped_label(Ui& ui, std::string_view text, Color color);
Response wrapped_label(Ui& ui, std::string_view text, Color color, pennox::FontId font);
// The lines `wrapped_label` would draw for that width.
std::vector<std::string> wrap_lines(const Ui& ui, pennox::FontId font, std::string_view text, float width);
// The same kept to `most` lines: when text is left over, the last kept line goes on with it and is cut
// by `fitted_text`, so that it ends with "…" within the width.
std::vector<std::string> wrap_lines(const Ui& ui, pennox::FontId font, std::string_view text, float width,
                                    std::size_t most);
// The text whole when it fits `width`, else cut at a character boundary with "…" after it so that both fit
// ("…" alone when nothing else does): the one way chrome labels too long for their box end.
std::string fitted_text(const Ui& ui, pennox::FontId font, std::string_view text, float width);
// The product's name and version beside an optional picture.
void brand_label(Ui& ui, std::optional<std::uintptr_t> picture, std::string_view product, std::string_view version);

}  // namespace vx::widgets
