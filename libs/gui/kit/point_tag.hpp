#pragma once
// The coordinates of a point written beside it over a 3D view: the part view's circle centres and the
// assembly view's probe point.
#include <array>
#include <functional>
#include <string_view>
#include <vector>

#include "pennox/core/shapes.hpp"

namespace vx::kit {

using TagTextSize = std::function<pennox::Vec2(pennox::FontId, std::string_view)>;

// A dot at `at`, a short leader up and right, and a framed "X x  Y y  Z z" (three decimals) in `font`;
// nothing when `at` is not finite.
std::vector<pennox::Shape> point_tag(pennox::Vec2 at, const std::array<double, 3>& point, pennox::FontId font,
                                     const TagTextSize& measure);

}  // namespace vx::kit
