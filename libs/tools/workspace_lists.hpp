#pragma once
// Small list builders of the workspaces: the ribbon's saved button order and the running sum of a Form selection's points.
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

struct PointSum {
  std::array<double, 3> sum{};
  std::size_t count = 0;
  bool operator==(const PointSum&) const = default;
};
PointSum sum_points(std::span<const std::vector<std::array<double, 3>>> lists, PointSum start);

}  // namespace vx::tools
