#pragma once
// The move gizmo under the pointer: where the pointer's ray passes closest to an arrow's line, the angle
// of the pointer about a ring's axis, and how a drag turns them into the moved body's values (lengths
// snapped to 0.01, angles to half a degree). Axis index k is 0, 1 or 2 for X, Y, Z.
#include <array>
#include <optional>

#include "render/projection.hpp"

namespace vx::render {

using Vec3d = std::array<double, 3>;

// The parameter t of the point of the line o + t·e_k closest to the pointer's ray; none when the ray runs
// along the line, the view cannot be inverted or k is not an axis.
std::optional<double> gizmo_axis_param_at(const OrbitCamera& camera, const ScreenRect& rect, Point2f pointer,
                                          const Vec3d& origin, int axis);

// The angle in degrees, atan2(r·u, r·v), of the point where the pointer's ray meets the plane through
// `centre` normal to e_k, r taken from the centre; none when the ray runs along that plane, the view
// cannot be inverted or k is not an axis.
std::optional<double> gizmo_angle_at(const OrbitCamera& camera, const ScreenRect& rect, Point2f pointer, int axis,
                                     const Vec3d& centre, const Vec3d& u, const Vec3d& v);

// A ring's reference vectors: v = e_(k+1 mod 3), u = e_k × v, so angles run from the next axis toward the
// one after it.
struct RingBasis {
  Vec3d u{}, v{};
};
RingBasis gizmo_ring_basis(int axis);

// The translation after a drag from `at_start` to `now` (parameters along the axis): the start value
// moved by their difference, to the nearest 0.01 (halves away from zero); the start value when either
// is none.
double gizmo_translation(std::optional<double> now, std::optional<double> at_start, double start_value);
// The rotation after a drag: the angle's change brought once into −180 ... 180, added to the start value,
// to the nearest 0.5 degree (halves away from zero); the start value when either angle is none.
double gizmo_rotation(std::optional<double> now, std::optional<double> at_start, double start_value);

}  // namespace vx::render
