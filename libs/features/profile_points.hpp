#pragma once
// Fine polylines of profile curves under a sampling tolerance, without the curve's end point, so that
// the curves of a chain append without repeating their joints; and the placed chains of a sketch.
#include <optional>
#include <vector>

#include "features/profile_curves.hpp"
#include "kernel/traits/fine_sampling.hpp"

namespace vx::features {

using kernel::traits::FixedTolerance;

std::vector<Point2> profile_curve_points(const ProfileCurve& curve, const FixedTolerance& policy);

// One chain of curves placed on the sketch plane as one item (its points end to end, closed back to
// its first point when its last curve has no end point); none for a chain of fewer than two points.
std::optional<PlacedCurve> place_chain(const std::vector<NamedCurve>& chain, const SketchFrame& frame,
                                       Point3 normal, const FixedTolerance& policy);

// The chains of all curves of a sketch, construction curves included, placed.
std::vector<PlacedCurve> sketch_chain_items(const sketch::Sketch& s, const SketchFrame& frame,
                                            const FixedTolerance& policy);

}  // namespace vx::features
