#pragma once
// The two exact predicates behind every topological decision of the volume stage. A floating-point
// evaluation is kept when its forward error bound proves the sign; otherwise the determinant is
// recomputed exactly in multi-component arithmetic. Only the sign of a result means anything.
#include "quorlax/core/fem_mesh.hpp"

namespace vx::quorlax {

// Positive when d lies on the side of plane abc from which a, b, c turn counter-clockwise (six
// times the signed volume of abcd); zero exactly when the four points are coplanar.
double orient3d(const Point& a, const Point& b, const Point& c, const Point& d);

// For orient3d(a, b, c, d) > 0: positive when e is strictly inside the sphere through a, b, c, d,
// negative outside, zero on it. Every sign turns for a negatively oriented abcd.
double insphere(const Point& a, const Point& b, const Point& c, const Point& d, const Point& e);

}  // namespace vx::quorlax
