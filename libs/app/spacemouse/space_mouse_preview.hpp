#pragma once
// The 3D mouse settings window's preview: a shaded box with its three axis lines, seen through the
// window's own camera, as flat polygons in screen points for the window's painter.
#include <array>
#include <cstdint>
#include <span>
#include <utility>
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

// One face of a box centred at the origin: its outward unit normal and its four corners, each three sign
// bits (bit 0: +x, bit 1: +y, bit 2: +z).
struct CubeFace {
  std::array<double, 3> normal{};
  std::array<std::uint8_t, 4> corners{};
};
// (distance from the eye to the face's centre, face index) for each face turned towards the eye, in face
// order.
std::vector<std::pair<float, std::size_t>> facing_cube_faces(std::span<const CubeFace> faces,
                                                             std::array<double, 3> half_extents,
                                                             std::array<double, 3> eye);

// `rect`: min x, min y, max x, max y.
PreviewBox space_mouse_preview_box(std::array<float, 4> rect, const render::Camera& camera);

}  // namespace vx::app
