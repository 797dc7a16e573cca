/*
 * Builds the starting options and pulls an edited set back into range. The defaults already lie
 * inside the limits applied below, so clamping a fresh set changes nothing; fields that are not
 * listed there, such as the offset distance, pass through as entered.
 */
#include "app/sketch/tool_options.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vx::app {

SketchToolOptions sketch_tool_options_default() {
  SketchToolOptions o;
  o.text_content = "Text";
  o.text_font = "Geist";
  o.text_height = 5.0;
  o.text_line_spacing = 1.6;
  o.conic_rho = 0.5;
  o.ellipse_radii[0] = 20.0;
  o.ellipse_radii[1] = 10.0;
  o.chamfer_distance2 = 3.0;
  o.chamfer_angle = 45.0;
  o.offset_distance = 2.0;
  o.scale_factor = 2.0;
  o.circular_count = 6;
  o.circular_angle = 360.0;
  o.grid_count_x = 3;
  o.grid_count_y = 1;
  o.grid_extent_x = 40.0;
  o.grid_extent_y = 20.0;
  o.spline_degree = 3;
  o.polygon_sides = 6;
  o.corner_size = 5.0;
  return o;
}

// Works in place and field by field, so one bad entry does not disturb the others: 2 sides become
// 3, 500 become 64.
void clamp_tool_options(SketchToolOptions& o) {
  // A NaN typed into a field falls to the lower bound.
  const auto keep = [](double& v, double lo, double hi) { v = std::isnan(v) ? lo : std::clamp(v, lo, hi); };
  o.polygon_sides = std::clamp<std::uint32_t>(o.polygon_sides, 3, 64);
  keep(o.ellipse_radii[0], 0.001, 1e6);
  keep(o.ellipse_radii[1], 0.001, 1e6);
  keep(o.conic_rho, 0.01, 0.99);
  keep(o.text_line_spacing, 0.5, 10.0);
  keep(o.text_height, 0.01, 1e4);
  o.circular_count = std::clamp<std::uint32_t>(o.circular_count, 2, 360);
  keep(o.circular_angle, 1.0, 360.0);
  keep(o.scale_factor, 0.001, 1000.0);
  // With an infinite upper bound just the floor acts: 0 becomes 0.01, 5000 stays.
  keep(o.corner_size, 0.01, std::numeric_limits<double>::infinity());
  o.grid_count_x = std::clamp<std::uint32_t>(o.grid_count_x, 1, 100);
  o.grid_count_y = std::clamp<std::uint32_t>(o.grid_count_y, 1, 100);
}

}  // namespace vx::app
