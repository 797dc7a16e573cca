#pragma once
// What the part view may hover and what lies under the pointer besides the model: the rule that lets the
// view hover the model's edges and faces, and the base planes XY, XZ and YZ drawn as squares about the
// part origin that look 110 points wide there.
#include <array>
#include <cstdint>

#include "render/viewport.hpp"

namespace vx::app {

struct AppState;

using ScreenPoint = std::array<float, 2>;

struct HoverPermissions {
  bool edges = true;
  bool faces = true;
  bool operator==(const HoverPermissions&) const = default;
};

// Nothing while a plane is awaited; faces only while a point-on-face dialog is open; with the measure
// tool open its filter decides (vertices: neither).
HoverPermissions hover_permissions(const AppState& app);

// Whether `p` lies inside the quadrilateral of `corners` given in order around it: on the same side of
// every edge that has length; false when every edge is degenerate.
bool inside_quadrilateral(const std::array<ScreenPoint, 4>& corners, ScreenPoint p);

inline constexpr std::uint8_t kNoBasePlane = 255;
// The first of XY, XZ, YZ whose square holds the pointer, or kNoBasePlane. A square with a corner behind
// the eye is not picked.
std::uint8_t pick_base_plane_at(const AppState& app, const render::ScreenRect& rect, ScreenPoint pointer);

}  // namespace vx::app
