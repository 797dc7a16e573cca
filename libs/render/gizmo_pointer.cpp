/*
 * Converts pointer positions into drag values for moving along or turning about a coordinate axis.
 * gizmo_axis_param_at and gizmo_angle_at each measure one pointer position; gizmo_translation and
 * gizmo_rotation combine the measurement from the start of the drag with the current one. Nothing
 * is stored here, and a failed measurement travels as an empty optional that yields the start
 * value.
 */
#include "render/gizmo_pointer.hpp"

#include <algorithm>
#include <cmath>

namespace vx::render {

namespace {

double dot(const Vec3d& a, const Vec3d& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3d unit_axis(int k) {
  Vec3d e{};
  e[static_cast<std::size_t>(k)] = 1.0;
  return e;
}

double snapped(double value, double step) { return std::round(value / step) * step; }

}  // namespace

std::optional<double> gizmo_axis_param_at(const OrbitCamera& camera, const ScreenRect& rect, Point2f pointer,
                                          const Vec3d& origin, int axis) {
  if (axis < 0 || axis > 2) return std::nullopt;
  const auto ray = pointer_ray(camera, rect, pointer);
  if (!ray) return std::nullopt;
  const Vec3d a = unit_axis(axis), &d = ray->direction;
  const Vec3d r{ray->start[0] - origin[0], ray->start[1] - origin[1], ray->start[2] - origin[2]};
  const double A = dot(a, a) * dot(d, d), B = dot(a, d) * dot(a, d);
  // A - B is |d|² times the squared sine of the angle between ray and axis, so the limit is
  // relative to the ray's length. A zero direction is rejected too.
  if (std::abs(A - B) < std::max(A, 1e-30) * 1e-12) return std::nullopt;
  const double t = (dot(a, r) * dot(d, d) - dot(a, d) * dot(d, r)) / (A - B);
  return std::isfinite(t) ? std::optional<double>(t) : std::nullopt;
}

std::optional<double> gizmo_angle_at(const OrbitCamera& camera, const ScreenRect& rect, Point2f pointer, int axis,
                                     const Vec3d& centre, const Vec3d& u, const Vec3d& v) {
  if (axis < 0 || axis > 2) return std::nullopt;
  const auto ray = pointer_ray(camera, rect, pointer);
  if (!ray) return std::nullopt;
  const Vec3d a = unit_axis(axis), &d = ray->direction, &p = ray->start;
  const double D = dot(d, a);
  if (std::abs(D) < 1e-6) return std::nullopt;
  const double s = dot(a, {centre[0] - p[0], centre[1] - p[1], centre[2] - p[2]}) / D;
  const Vec3d r{p[0] + s * d[0] - centre[0], p[1] + s * d[1] - centre[1], p[2] + s * d[2] - centre[2]};
  // The angle is 0 along v and 90 along u.
  const double angle = std::atan2(dot(r, u), dot(r, v)) * 57.29577951308232;
  return std::isfinite(angle) ? std::optional<double>(angle) : std::nullopt;
}

RingBasis gizmo_ring_basis(int axis) {
  const int k = std::clamp(axis, 0, 2);
  // For axis 2, v is X and u is Z × X = Y, giving the usual counterclockwise angle in the XY
  // plane.
  const Vec3d e = unit_axis(k), v = unit_axis((k + 1) % 3);
  return {{e[1] * v[2] - e[2] * v[1], e[2] * v[0] - e[0] * v[2], e[0] * v[1] - e[1] * v[0]}, v};
}

double gizmo_translation(std::optional<double> now, std::optional<double> at_start, double start_value) {
  if (!now || !at_start) return start_value;
  // The final value is snapped, not the movement: from 1.234, a drag of 0.5 gives 1.73.
  return snapped(*now - *at_start + start_value, 0.01);
}

// Dragging from 170 to -175 gives a raw change of -345, which becomes 15; a start value of 10 then
// ends at 25.
double gizmo_rotation(std::optional<double> now, std::optional<double> at_start, double start_value) {
  if (!now || !at_start) return start_value;
  double change = *now - *at_start;
  // atan2 jumps by a full turn where it crosses ±180: one wrap undoes it.
  if (change > 180.0) change -= 360.0;
  else if (change < -180.0) change += 360.0;
  return snapped(change + start_value, 0.5);
}

}  // namespace vx::render
