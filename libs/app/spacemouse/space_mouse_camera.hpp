#pragma once
// One frame of 3D mouse motion on an orbit camera, and the buttons newly pressed.
#include <chrono>
#include <cstdint>
#include <vector>

#include "render/viewport.hpp"

namespace vx::persist {
struct SpaceMouseAxes;
}

namespace vx::app {

struct SpaceMouseReader;

// Nominal heights passed with the pan: a workspace view, the settings window's preview.
inline constexpr float kSpaceMouseViewHeight = 1000.0f;
inline constexpr float kSpaceMousePreviewHeight = 220.0f;

// 0 = button 1, 1 = button 2; the other buttons give no event.
using SpaceMouseButton = std::uint8_t;

// Moves `camera` (none: the motion is consumed without effect) by the motion since the last active
// frame, at most 0.05 s of it; the first active frame after a pause only starts the clock. Answers the
// buttons pressed since the previous call, button 1 first.
std::vector<SpaceMouseButton> apply_space_mouse(SpaceMouseReader& reader, render::Camera* camera,
                                                float view_height, const persist::SpaceMouseAxes& axes,
                                                std::chrono::steady_clock::time_point now);

}  // namespace vx::app
