/*
 * Turns a hole's metric standard into concrete drill and head sizes. A nominal diameter selects
 * the nearest table row, and the resolver combines that row with the thread pitch, the fit and the
 * kind of head. It works on a copy, so the stored hole keeps its own values.
 */
#include "doc-model/tables/hole_sizes.hpp"

#include <algorithm>
#include <cmath>

namespace vx::doc {
namespace {

// Columns follow MetricHoleRow: nominal, clearance, counterbore diameter, counterbore depth.
// Ascending order is what sends a tie to the smaller size.
constexpr MetricHoleRow hole_rows[] = {
    {1.6, 1.8, 3.7, 2.1}, {2, 2.4, 4.5, 2.6}, {2.5, 2.9, 5.5, 3.2}, {3, 3.4, 6.5, 3.4}, {4, 4.5, 8, 4.4},
    {5, 5.5, 10, 5.4},    {6, 6.6, 11, 6.5},  {8, 9, 15, 8.6},      {10, 11, 18, 10.8}, {12, 13.5, 20, 12.6},
    {16, 17.5, 26, 16.6}, {20, 22, 33, 20.6}, {24, 26, 40, 24.6},
};

}  // namespace

MetricHoleRow metric_hole_row(double diameter) {
  const MetricHoleRow* best = &hole_rows[0];
  for (const auto& r : hole_rows)
    if (std::abs(r.nominal - diameter) < std::abs(best->nominal - diameter)) best = &r;
  return *best;
}

HoleFeature resolve_hole_dimensions(const HoleFeature& hole) {
  HoleFeature out = hole;
  if (!hole.standard) return out;
  const double d = hole.standard->diameter;
  const double p = hole.standard->pitch;
  // No distance limit applies: a diameter of 100 still gets the 24 row.
  const MetricHoleRow row = metric_hole_row(d);
  // Tap drill: the thread's minor diameter, D - 5/8 of the fundamental triangle height.
  out.diameter = hole.standard->fit == HoleFit::Tapped ? d - p * 1.7320508075688772 * 0.5 * 1.25 : row.clearance;
  switch (hole.kind) {
    case HoleKind::Counterbore:
      // The floor of 1.2 times the bore matters for holes beyond the table: tapped 48 x 5 gives a
      // bore near 42.59, so the head becomes about 51.1 instead of the row's 40.
      out.head_diameter = std::max(row.counterbore_diameter, 1.2 * out.diameter);
      out.head_depth = row.counterbore_depth;
      break;
    case HoleKind::Countersink:
      out.head_diameter = std::max(2.0 * d, 1.2 * out.diameter);
      out.head_angle = 90.0;
      break;
    case HoleKind::Simple: break;
  }
  return out;
}

}  // namespace vx::doc
