#pragma once
// The one number that judges a tetrahedron in the mesher: three times the inradius over the
// circumradius, signed like the volume. 1 for the regular tetrahedron, near 0 for a sliver, 0 for a
// flat one and negative for an inverted one.
#include "quorlax/core/fem_mesh.hpp"

namespace vx::quorlax {

// At most 1; 0 for a degenerate or non-finite case. Allocates nothing. The corners by reference: the
// optimiser asks it some twenty times a tetrahedron, and four copies of a point cost as much as its sums.
double tet_quality(const Point& p0, const Point& p1, const Point& p2, const Point& p3);

}  // namespace vx::quorlax
