#pragma once
// A coordinate frame drawn over the 3D view as a small triad: the three axes from the origin in red, green
// and the accent colour with their letters, a dot on the origin and the frame's name beside it. Its axes
// are as long in the model as a tenth or so of the model, so that it reads at any zoom of a typical part.
#include <array>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "pennox/core/shapes.hpp"
#include "pennox/core/ui.hpp"
#include "render/viewport.hpp"

namespace vx::kit {

// Millimetres, model coordinates; the axes unit vectors.
struct FramePose {
  std::array<double, 3> origin{};
  std::array<double, 3> x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
};

using MarkerTextSize = std::function<pennox::Vec2(pennox::FontId, std::string_view)>;

// The marker's shapes in screen points of `view`, seen through `camera`: three axis lines and their
// letters, the origin dot (fill, then outline) and the name, whose top-right corner is 7 points left of and
// below the origin. `font` is the 11-point text of the letters and the name. Axes are cut at the eye's
// near plane; what lies behind the eye (an axis, its letter, the dot and name) is left out.
std::vector<pennox::Shape> frame_marker_shapes(const render::OrbitCamera& camera, const render::ScreenRect& view,
                                               const FramePose& pose, double axis_length, std::string_view name,
                                               bool highlighted, pennox::FontId font, const MarkerTextSize& text_size);

// Paints the marker into `ui`, its axes `axis_length` long.
void draw_frame_marker(pennox::Ui& ui, const render::ScreenRect& view, const render::OrbitCamera& camera,
                       double axis_length, const FramePose& pose, std::string_view name,
                       bool highlighted);

}  // namespace vx::kit
