#pragma once
// The 2D sketcher's tool options with their starting values, and the nearest-segment order the
// sketcher uses to put text along a curve.
#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "app/base/payloads.hpp"
#include "sketch/records/sketch_records.hpp"

namespace vx::app {

enum class ChamferMode : std::uint8_t { Equal, TwoDistances, DistanceAngle };
enum class FilletContinuity : std::uint8_t { Tangent, Curvature };
enum class LineOrientation : std::uint8_t { Aligned, Horizontal, Vertical };

struct SketchToolOptions {
  std::string text_content;
  std::string text_font;
  double text_height = 0.0;
  double text_line_spacing = 0.0;
  bool text_bold = false;
  bool text_italic = false;
  bool text_on_curve = false;
  sketch::TextAlign text_align = sketch::TextAlign::Left;
  double conic_rho = 0.0;
  std::array<double, 2> ellipse_radii{};         // major, minor
  std::array<bool, 2> ellipse_radius_fixed{};    // the click gives only the direction (major) or the side (minor)
  ChamferMode chamfer_mode = ChamferMode::Equal;
  double chamfer_distance2 = 0.0;
  double chamfer_angle = 0.0;
  double offset_distance = 0.0;
  double scale_factor = 0.0;
  double move_dx = 0.0;
  double move_dy = 0.0;
  double move_rotation = 0.0;
  std::uint32_t circular_count = 0;
  double circular_angle = 0.0;
  bool circular_symmetric = false;
  std::uint32_t grid_count_x = 0;
  std::uint32_t grid_count_y = 0;
  double grid_extent_x = 0.0;
  double grid_extent_y = 0.0;
  bool grid_symmetric = false;
  FilletContinuity fillet_continuity = FilletContinuity::Tangent;  // also the blend curve's
  PolygonKind polygon_kind = PolygonKind::Circumscribed;
  SlotKind slot_kind = SlotKind::CenterToCenter;
  LineOrientation dimension_orientation = LineOrientation::Aligned;
  std::uint32_t spline_degree = 0;  // of new splines
  std::uint32_t polygon_sides = 0;
  double corner_size = 0.0;  // fillet radius and first chamfer distance
  bool move_copy = false;
  bool mirror_line_stage = false;  // the Mirror tool waits for the mirror line
  std::optional<sketch::DVec2> scale_base;
  bool operator==(const SketchToolOptions&) const = default;
};

// "Text" in "Geist" 5.0 high, line spacing 1.6, rho 0.5, ellipse 20 × 10, chamfer 3.0 / 45°, offset
// and scale 2.0, circular pattern 6 over 360°, rectangular pattern 3 × 1 over 40 × 20, degree 3, 6 polygon sides, corner size 5.0.
SketchToolOptions sketch_tool_options_default();

// The panel's ranges: polygon sides 3..64, ellipse radii 0.001..1e6, rho 0.01..0.99, line spacing 0.5..10,
// text height 0.01..1e4, circular pattern 2..360 copies over 1..360 degrees, scale 0.001..1000, corner size
// at least 0.01, rectangular pattern 1..100 each way.
void clamp_tool_options(SketchToolOptions& options);

}  // namespace vx::app
