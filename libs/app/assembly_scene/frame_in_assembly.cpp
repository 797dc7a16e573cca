/*
 * Carries a reference frame from a component's own coordinates into the assembly's. The variant is
 * first reduced to an origin with three axes; the placement's normalised rotation then turns all
 * four vectors, and its translation shifts the origin alone, since axes are directions.
 */
#include "app/assembly_scene/frame_in_assembly.hpp"

#include "app/assembly_scene/placement_matrix.hpp"

namespace vx::app {
namespace {

using Vec3 = doc::Vec3;

// Computes (w² - |u|²)v + 2(u·v)u + 2w(u×v), which keeps lengths only for a unit quaternion: one
// of length 2 would scale v by 4.
Vec3 rotate(const Quaternion& q, const Vec3& v) {
  const Vec3 u{q[0], q[1], q[2]};
  const double w = q[3];
  const double uu = u[0] * u[0] + u[1] * u[1] + u[2] * u[2];
  const double uv = u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
  const Vec3 cross{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  Vec3 out{};
  for (int i = 0; i < 3; ++i) out[i] = (w * w - uu) * v[i] + 2 * uv * u[i] + 2 * w * cross[i];
  return out;
}

Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

}  // namespace

reference_frame::ThreeAxes frame_in_assembly(const ReferenceFrame& frame, const doc::Transform& placement) {
  // World and Origin carry no data and keep this identity frame, so they come out as the
  // placement's own origin and axes.
  reference_frame::ThreeAxes local{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // The third axis is first × second, so it has length 1 only when those two are perpendicular
  // unit vectors.
  if (const auto* two = std::get_if<reference_frame::TwoAxes>(&frame))
    local = {two->origin, two->first, two->second, cross(two->first, two->second)};
  else if (const auto* three = std::get_if<reference_frame::ThreeAxes>(&frame)) local = *three;
  const Quaternion q = unit_quaternion(placement.rotation);
  Vec3 origin = rotate(q, local.origin);
  for (int i = 0; i < 3; ++i) origin[i] += placement.translation[i];
  return {origin, rotate(q, local.x), rotate(q, local.y), rotate(q, local.z)};
}

}  // namespace vx::app
