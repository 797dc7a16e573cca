#pragma once
// Clearance and counterbore sizes of metric screws, and the hole dimensions a hole standard fixes.
#include "doc-model/records/feature_records_solid.hpp"

namespace vx::doc {

struct MetricHoleRow {
  double nominal = 0.0;
  double clearance = 0.0;
  double counterbore_diameter = 0.0;
  double counterbore_depth = 0.0;
  bool operator==(const MetricHoleRow&) const = default;
};

// The row of the nearest of the 13 table sizes; a tie goes to the smaller size.
MetricHoleRow metric_hole_row(double diameter);

// A copy of `hole` with the diameter and head sizes its standard fixes; unchanged without a standard.
HoleFeature resolve_hole_dimensions(const HoleFeature& hole);

}  // namespace vx::doc
