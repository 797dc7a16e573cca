#pragma once
// The polygon of a chain of profile curves: what the Form workspace draws of a reference sketch, and what
// the control tools answer for a chain.
#include <span>
#include <vector>

#include "features/profile_curves.hpp"

namespace vx::features {

struct ChainPolygon {
  std::vector<Point2> points;
  bool closed = false;
};

// The curves' sample points in turn, closed when the chain comes back within 1e-6 of its start; an open
// chain ends on its last curve's end point, which the samples leave out.
ChainPolygon chain_polygon(std::span<const ProfileCurve> curves);

}  // namespace vx::features
