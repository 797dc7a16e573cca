#pragma once
// Two overlays of the part view: the threads drawn but not modelled, outlined by a circle of the thread's
// radius around each end of its axis; and the origin axis under the pointer that an open coordinate-system
// dialog would take.
#include <array>
#include <cstdint>
#include <vector>

#include "app/interaction/hover_targets.hpp"

namespace vx::app {

struct AppState;

using CirclePoint = std::array<double, 3>;
// 73 points, the last one the first again: 72 segments.
using ThreadCircle = std::array<CirclePoint, 73>;

// The circle of `radius` about `centre` across `axis`; its in-plane directions are built from the X axis,
// or from the Y axis when the thread runs nearly along X.
ThreadCircle thread_circle(const CirclePoint& centre, const CirclePoint& axis, double radius);

// The start circle then the end circle of each thread of the shown model whose feature is shown, in
// thread order; none without an evaluation.
std::vector<ThreadCircle> cosmetic_thread_circles(const AppState& app);

// The origin axis (0 X, 1 Y, 2 Z) to light under the pointer: only while the selected feature's dialog takes
// picks and that feature is a coordinate system, and the axes are shown; kNoOriginAxis otherwise.
std::uint8_t highlighted_origin_axis(const AppState& app, const render::ScreenRect& rect, ScreenPoint pointer,
                                     bool axes_shown);

}  // namespace vx::app
