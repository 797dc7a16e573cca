#pragma once
// The status bar's right end, laid right to left: the interface zoom box, the frame rate when shown, the
// geometry kernel's name and version, and the model's unit and axis convention.
#include <optional>
#include <string_view>

#include "pennox/core/ui.hpp"

namespace vx::kit {

// `ui` is a right-to-left group; `kernel` the kernel's label ("OpenCASCADE 7.6.3"); `zoom` the interface
// scale, which the zoom box's buttons change in place.
void status_readouts(pennox::Ui& ui, float& zoom, std::optional<std::string_view> frame_rate, std::string_view kernel);

}  // namespace vx::kit
