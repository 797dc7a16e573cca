#pragma once
// Closed polygons of a half-plane through an axis, turned a full revolution into named tool solids: the
// cross-sections of holes, the crest rings and entry chamfers of threads.
#include <string>
#include <string_view>
#include <vector>

#include "features/naming.hpp"
#include "features/profile_curves.hpp"
#include "features/vec.hpp"

namespace vx::features {

// One straight curve per edge i -> i + 1 (the last back to the first), named prefix then i; edges not
// longer than 1e-9 are left out with their number.
std::vector<NamedCurve> named_polygon_segments(const std::vector<Point2>& polygon, std::string_view prefix);

// The radial direction of the half-plane through an axis: unit(axis × X), or unit(axis × Y) when the
// axis is near X.
inline Point3 half_plane_radial(Point3 axis) { return perpendicular_unit(axis); }

// The polygon's (r, t) points drawn in the half-plane through `origin` with r along `radial` and t along
// `axis`, turned a full turn about the axis; faces named after their segments.
Outcome<BodyData> revolve_polygon(doc::FeatureId feature, const std::vector<Point2>& polygon, std::string_view prefix,
                                  Point3 origin, Point3 radial, Point3 axis);

}  // namespace vx::features
