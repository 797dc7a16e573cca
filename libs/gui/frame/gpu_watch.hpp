#pragma once
// What the window's GL context told since the last frame, handed to the graphics device's handlers: the
// first driver error to the uncaptured-error handler, a reset of the context to the lost callback as a
// loss the program did not cause. Either ends the program; with nothing to tell this returns.
#include <optional>
#include <string>
#include <vector>

#include "render-gl/gpu_health.hpp"

namespace vx::gui {

void report_gpu_health(const std::vector<std::string>& errors, std::optional<render_gl::GpuReset> reset);

// The same, read from the window's context after a frame.
inline void check_gpu_health(render_gl::GpuHealth& health) { report_gpu_health(health.take_errors(), health.reset()); }

}  // namespace vx::gui
