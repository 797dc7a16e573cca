#pragma once
// Coils about an axis and flat spirals in the plane across it, of a standard section.
#include <vector>

#include "doc-model/records/feature_records.hpp"
#include "features/profile_chains.hpp"
#include "features/topology.hpp"

namespace vx::features {

// Samples first … last (both included) of a planar spiral of `samples` steps over `turns` turns: at
// t = i turns / samples, angle 2π t and radius start + growth t, the point (r cos, hand r sin); hand +1
// turns counter-clockwise, -1 clockwise.
std::vector<Point2> spiral_points(double start_radius, double growth_per_turn, double turns, std::size_t samples,
                                  double hand, std::size_t first, std::size_t last);

// The spiral's path: one polyline "s0" on the plane through the start point across the axis, 48
// segments a turn (at least 8), opening by one pitch a turn; or the check that refused the values.
Outcome<ProfileChain> spiral_path(const doc::CoilFeature& coil, Point3 start, Point3 axis);

// The spiral solid, its sides named c0 … c5 and its caps start and end.
Outcome<BodyData> build_spiral(doc::FeatureId feature, const doc::CoilFeature& coil, Point3 start, Point3 axis);

}  // namespace vx::features
