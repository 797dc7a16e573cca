#pragma once
// How large construction planes and axes are drawn: from the model box, or a plane's stored size once
// the user resized it. The part view and the sketch editor draw them alike.
#include <array>
#include <cstdint>
#include <optional>

#include "app/state/app_state.hpp"

namespace vx::app {

using Vec3d = std::array<double, 3>;

struct PlaneFrame {
  double u = 0.0, v = 0.0;  // the centre, in the plane's own coordinates
  double half_width = 0.0, half_height = 0.0;
  std::uint32_t id = 0;  // 0 for a base plane
  bool operator==(const PlaneFrame&) const = default;
};

struct PlanePlacement {
  Vec3d origin{};
  Vec3d x_axis{1, 0, 0};
  Vec3d y_axis{0, 1, 0};
};

struct AxisSegment {
  Vec3d start{};
  Vec3d end{};
  bool operator==(const AxisSegment&) const = default;
};

// The stored frame of a resized plane, else a square of 0.35 × the model size around the projection of
// the model centre (21 without a model box).
PlaneFrame plane_frame(const AppState& app, std::optional<std::uint32_t> id, const PlanePlacement& placement);
// 0.6 × the model size to each side of the foot of the model centre on the axis (36 without a box).
AxisSegment axis_segment(const AppState& app, const Vec3d& origin, const Vec3d& direction);
// A coordinate frame's axes are drawn this long: 0.12 × max(the model box's diagonal, 20), 7.2 without a
// box.
double frame_axis_length(const AppState& app);

}  // namespace vx::app
