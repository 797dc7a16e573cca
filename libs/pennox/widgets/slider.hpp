#pragma once
// A horizontal slider without text, registered under its id as a "slider": pressing on the track or
// dragging the knob sets the value under the pointer.
#include <string_view>

#include "pennox/widgets/draw.hpp"

namespace vx::widgets {

// The value at `x` along a track from x0 to x1 over [lo, hi]: clamped to the ends, lo on a track or range
// of no length, and never a value that is not finite.
double slider_value_at(float x, float x0, float x1, double lo, double hi);

// `width` points wide over [lo, hi] (ends given the other way round are swapped). A value outside the
// range shows its knob at the nearer end and stays as it is until the slider is pressed; a range that is
// not finite leaves the value alone. True when the value changed.
bool slider(Ui& ui, std::string_view id, double& value, double lo, double hi, float width);

}  // namespace vx::widgets
