#pragma once
// The part's mass properties from its bodies' ones: total volume, centre, inertia about the centre by
// the parallel-axis rule, and the principal moments and axes of that inertia.
#include <array>
#include <optional>
#include <span>

#include "kernel/traits/curves.hpp"

namespace vx::app {

using kernel::traits::Point3;
using Matrix3 = std::array<std::array<double, 3>, 3>;  // row by row

struct Box3 {
  Point3 min;
  Point3 max;
  bool operator==(const Box3&) const = default;
};

// One body as the kernel measured it (volume or area at unit density).
struct BodyMass {
  double mass = 0.0;
  double precision = 0.0;
  Point3 centre;
  Matrix3 inertia{};  // about the centre
  std::optional<Box3> bounds;
  bool operator==(const BodyMass&) const = default;
};

struct PrincipalAxes {
  std::array<double, 3> moments{};  // ascending
  Matrix3 axes{};                   // column k is the axis of moment k
  bool operator==(const PrincipalAxes&) const = default;
};

// Cyclic Jacobi rotations of a symmetric matrix, pairs (0,1), (0,2), (1,2) per sweep, at most 50
// sweeps; moments ordered ascending by the total order of doubles, axes following.
PrincipalAxes principal_axes(const Matrix3& inertia);

struct MassTotals {
  double mass = 0.0;
  double precision = 0.0;
  Point3 centre;
  Matrix3 inertia{};
  std::optional<PrincipalAxes> principal;  // absent when only a volume and centre are known
  std::optional<Box3> bounds;
  bool operator==(const MassTotals&) const = default;
};

// Totals over the solids; the precision and bounds also take in the surface bodies.
MassTotals combine_body_masses(std::span<const BodyMass> solids, std::span<const BodyMass> surfaces);

}  // namespace vx::app
