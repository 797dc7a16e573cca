#pragma once
// Closed regions of a sketch: loops of its non-construction curves nested by an even-odd test, outer
// loops counter-clockwise with their holes clockwise, and the regions holding picked points.
#include <vector>

#include "features/profile_chains.hpp"

namespace vx::features {

// With `allow_open`, open and branching groups of curves and zero-area loops are left out instead of
// failing.
Profiled<SketchRegions> closed_regions(const sketch::Sketch& s, const SketchFrame& frame, bool allow_open);
Profiled<SketchRegions> regions_at_points(const sketch::Sketch& s, const SketchFrame& frame,
                                          const std::vector<Point2>& points);
bool region_contains_any(const ProfileRegion& region, const std::vector<Point2>& points);

// The profiles a feature chose by points picked in them (all regions when none was picked).
Profiled<SketchRegions> choose_profiles(const sketch::Sketch& s, const SketchFrame& frame,
                                        const std::vector<doc::Vec2>& picks);

// The coarse polygon of a loop and its signed area.
std::vector<Point2> loop_polygon(const std::vector<NamedCurve>& loop);
double polygon_area(const std::vector<Point2>& polygon);
bool polygon_contains(const std::vector<Point2>& polygon, Point2 p);

}  // namespace vx::features
