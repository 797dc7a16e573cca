/*
 * Hit-tests the pointer against one origin axis in screen space: the axis is projected, the
 * pointer is dropped onto that 2D segment and the remaining gap is compared with the threshold.
 */
#include "app/view/axis_hover.hpp"

#include <algorithm>
#include <cmath>

namespace vx::app {

std::optional<std::pair<int, float>> axis_hover_hit(int axis, const render::Camera& camera,
                                                    const render::ScreenRect& rect, render::Point2f pointer,
                                                    float threshold) {
  const int which = axis == 0 || axis == 1 ? axis : 2;
  render::Point3f end{0.0f, 0.0f, 0.0f};
  end[static_cast<std::size_t>(which)] = 18.0f;
  const auto projected = render::project_segment(camera, rect, {0.0f, 0.0f, 0.0f}, end);
  if (!projected) return std::nullopt;
  const auto [s, e] = *projected;
  const float dx = e[0] - s[0], dy = e[1] - s[1];
  // The floor on the squared length avoids a division by zero for an axis seen end-on; t is then 0
  // and the distance is taken from the origin's point.
  const float t = std::clamp(((pointer[0] - s[0]) * dx + (pointer[1] - s[1]) * dy) / std::max(dx * dx + dy * dy, 1e-6f),
                             0.0f, 1.0f);
  const float distance = std::hypot(s[0] + t * dx - pointer[0], s[1] + t * dy - pointer[1]);
  // Written as a negated test so that a NaN distance misses as well.
  if (!(distance <= threshold)) return std::nullopt;
  return std::pair{which, distance};
}

}  // namespace vx::app
