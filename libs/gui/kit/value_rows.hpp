#pragma once
// A value as the panels show it, and the caption-and-value row: the caption at the left in the
// secondary text colour, the value against the row's right end.
#include <string_view>

#include "pennox/core/ui.hpp"

namespace vx::kit {

// The value at size 12 in the palette's text colour.
pennox::Response value_label(pennox::Ui& ui, std::string_view value);
// One row of `height` points laid out in `ui` (a column).
void caption_value_row(pennox::Ui& ui, std::string_view caption, std::string_view value, float height = 20.0f);

}  // namespace vx::kit
