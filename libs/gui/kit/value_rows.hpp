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

// A coordinate of the assembly probe's frame: a drag field on the value (`speed` per point, at most 3
// decimals), `width` wide, registered as a "drag-field" under `id`. True when the value changed this frame;
// then `editing` tells the caller to merge the change into its last edit: a drag that began on an earlier
// frame goes on, or the field keeps the keyboard.
bool probe_value_field(pennox::Ui& ui, std::string_view id, double& value, double speed, float width, bool& editing);

// The section analysis's offset: a drag field with the suffix " mm", registered as a "drag-field" under
// "section-offset", `range_width` / 400 per point so that 400 points span the offset's range; not clamped.
// True when the value changed this frame.
bool section_offset_field(pennox::Ui& ui, double& offset, double range_width);

// The export's "Tolerance (mm)" row: the caption, then a drag field (1e-6 mm per point, 1e-9 to 1 mm)
// registered as a "drag-field" under `id`. True when the value changed this frame.
bool tolerance_row(pennox::Ui& ui, std::string_view id, double& value);

}  // namespace vx::kit
