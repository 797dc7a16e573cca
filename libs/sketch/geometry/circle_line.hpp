#pragma once
// Small intersection and projection helpers of the trim, extend and residual code.
#include <utility>
#include <vector>

#include "sketch/records/sketch_records.hpp"

namespace vx::sketch {

// None when concentric, apart or nested (1e-9); otherwise two points, the same twice when tangent.
std::vector<DVec2> circle_circle_points(DVec2 c1, double r1, DVec2 c2, double r2);

// Parameters t of p + t d on the circle, smaller first; a tangent gives two equal values, a near miss
// within 1e-6 of the radius the one nearest parameter.
std::vector<double> line_circle_params(DVec2 p, DVec2 d, DVec2 c, double r);

}  // namespace vx::sketch
