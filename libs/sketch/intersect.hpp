#pragma once
// Numeric crossings of two resolved curves of any kinds.
#include <utility>
#include <vector>

#include "sketch/curve_model.hpp"

namespace vx::sketch {

// Pairs (parameter on a, parameter on b) in discovery order: crossings of the sampled polylines,
// refined by Newton steps on the true curves. Tangent contacts without a polyline crossing and
// overlapping collinear pieces may give nothing.
std::vector<std::pair<double, double>> intersect_curves(const CurveGeometry& a, const CurveGeometry& b);

}  // namespace vx::sketch
