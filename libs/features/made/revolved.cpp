/*
 * Makes named solids of revolution by drawing a polygon as straight profile curves on a frame
 * whose second axis is the turning axis, then revolving that profile and naming the faces from its
 * curves.
 */
#include "features/made/revolved.hpp"

#include <numbers>

#include <fmt/format.h>

#include "features/profile_chains.hpp"
#include "kernel/adapter/profile_ops.hpp"

namespace vx::features {

std::vector<NamedCurve> named_polygon_segments(const std::vector<Point2>& polygon, std::string_view prefix) {
  return polygon_profile_lines(polygon, prefix);
}

Outcome<BodyData> revolve_polygon(doc::FeatureId feature, const std::vector<Point2>& polygon, std::string_view prefix,
                                  Point3 origin, Point3 radial, Point3 axis) {
  const std::vector<NamedCurve> sides = named_polygon_segments(polygon, prefix);
  SketchRegions regions;
  regions.frame = SketchFrame{origin, radial, axis};
  regions.regions.push_back(ProfileRegion{sides, {}});
  // The axis runs from (0, 0) to (0, 1) in frame coordinates, so a polygon point (r, t) keeps its
  // distance r from it.
  auto turned = kernel::adapter::revolve(profile_input(regions), Point2{0, 0}, Point2{0, 1}, 2.0 * std::numbers::pi);
  if (!turned) return failure(turned.error());
  const std::vector<std::string> names = profile_curve_names(regions);
  return make_named_body(feature, std::move(*turned), naming::Swept{names});
}

}  // namespace vx::features
