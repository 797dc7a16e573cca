#pragma once
// A component placement as a 3 x 4 matrix: three rows of rotation, each followed by its translation.
// Every quaternion is normalised before use, so a stored one need not have length 1.
#include <array>

#include "doc-model/records/assembly_records.hpp"

namespace vx::app {

using Quaternion = std::array<double, 4>;  // x, y, z, w
using RotationMatrix = std::array<std::array<double, 3>, 3>;
// p maps to R p + t.
using PlacementMatrix = std::array<std::array<double, 4>, 3>;

Quaternion unit_quaternion(const Quaternion& q);
RotationMatrix rotation_matrix(const Quaternion& unit);

PlacementMatrix placement_matrix(const doc::Transform& placement);
std::array<double, 3> apply_placement(const PlacementMatrix& m, const std::array<double, 3>& p);

// The placement that undoes `placement`: quaternion (-x, -y, -z, w) normalised, translation -R^-1 t.
doc::Transform inverse_placement(const doc::Transform& placement);

}  // namespace vx::app
