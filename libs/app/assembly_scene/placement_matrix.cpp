/*
 * Turns a placement's quaternion and translation into a row-major matrix, applies such a matrix to
 * a point, and inverts a placement. Both conversions go through the normalising step first,
 * because the rotation formula holds only for a quaternion of length 1.
 */
#include "app/assembly_scene/placement_matrix.hpp"

#include <cmath>

namespace vx::app {

Quaternion unit_quaternion(const Quaternion& q) {
  const double n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  return {q[0] / n, q[1] / n, q[2] / n, q[3] / n};
}

// The rows act on column vectors: a quarter turn about Z, (0, 0, √½, √½), gives the first two rows
// (0, -1, 0) and (1, 0, 0), so +X goes to +Y.
RotationMatrix rotation_matrix(const Quaternion& unit) {
  const auto [x, y, z, w] = unit;
  return {{{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
           {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
           {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}}};
}

PlacementMatrix placement_matrix(const doc::Transform& placement) {
  const auto r = rotation_matrix(unit_quaternion(placement.rotation));
  PlacementMatrix m{};
  for (int i = 0; i < 3; ++i) m[i] = {r[i][0], r[i][1], r[i][2], placement.translation[i]};
  return m;
}

std::array<double, 3> apply_placement(const PlacementMatrix& m, const std::array<double, 3>& p) {
  std::array<double, 3> out{};
  for (int i = 0; i < 3; ++i) out[i] = m[i][0] * p[0] + m[i][1] * p[1] + m[i][2] * p[2] + m[i][3];
  return out;
}

doc::Transform inverse_placement(const doc::Transform& placement) {
  const Quaternion& q = placement.rotation;
  const Quaternion inverse = unit_quaternion({-q[0], -q[1], -q[2], q[3]});
  const RotationMatrix r = rotation_matrix(inverse);
  const auto& t = placement.translation;
  doc::Transform out;
  out.rotation = inverse;
  // The translation was added after the turn, so it has to be turned back before its sign flips.
  for (int i = 0; i < 3; ++i) out.translation[i] = -(r[i][0] * t[0] + r[i][1] * t[1] + r[i][2] * t[2]);
  return out;
}

}  // namespace vx::app
