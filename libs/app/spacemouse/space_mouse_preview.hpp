#pragma once
// The 3D mouse settings window's preview: a shaded box with its three axis lines, seen through the
// window's own camera, as flat polygons in screen points for the window's painter.
#include <array>
#include <cstdint>
#include <vector>

#include "render/viewport.hpp"

namespace vx::app {

struct PreviewFace {
  std::array<std::array<float, 2>, 4> corners{};
  bool top = false;    // the +Z face, in the accent colour; the others in the muted text colour
  float shade = 1.0f;  // 0.55 to 1, times the face colour's red, green and blue
};

struct PreviewAxis {
  std::array<float, 2> from{};
  std::array<float, 2> to{};
};

struct PreviewBox {
  std::vector<PreviewFace> faces;  // the visible ones, farthest first
  std::array<PreviewAxis, 3> axes{};  // X, Y, Z from the box's (-, -, -) corner
};

// `rect`: min x, min y, max x, max y.
PreviewBox space_mouse_preview_box(std::array<float, 4> rect, const render::Camera& camera);

}  // namespace vx::app
