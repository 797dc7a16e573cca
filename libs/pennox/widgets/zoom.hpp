#pragma once
// The interface zoom control: zoom out, the scale as a percentage (a click gives 100 %), zoom in, side by
// side in the caller's row.
#include <string>

#include "pennox/widgets/draw.hpp"

namespace vx::widgets {

// True when a click of this frame moved the scale (kept in the caller's settings) by more than 0.001;
// the caller applies and saves it then.
bool interface_zoom_control(Ui& ui, float& scale);

// "125 %" with a no-break space in French, "125%" in English.
std::string zoom_percent_text(float scale);

}  // namespace vx::widgets
