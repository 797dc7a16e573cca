#pragma once
// Small list builders of the workspaces: the ribbon's saved button order, the view cube's points on screen
// and the running sum of a Form selection's points.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vx::tools {

// The buttons named in `saved` trade places among themselves in that order (a name listed twice counts
// at its first place); the others keep theirs.
std::vector<std::string> reorder_by_saved_order(std::span<const std::string> buttons,
                                                std::span<const std::string> saved);

using Vec3f = std::array<float, 3>;
// x = cx + s (p . right), y = cy - s (p . up) for each point.
std::vector<std::array<float, 2>> project_cube_points(std::span<const Vec3f> points, std::array<float, 2> centre,
                                                      float scale, const Vec3f& right, const Vec3f& up);

struct PointSum {
  std::array<double, 3> sum{};
  std::size_t count = 0;
  bool operator==(const PointSum&) const = default;
};
PointSum sum_points(std::span<const std::vector<std::array<double, 3>>> lists, PointSum start);

}  // namespace vx::tools
