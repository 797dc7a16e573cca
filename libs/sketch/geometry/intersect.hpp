#pragma once
// Numeric crossings of two resolved curves of any kinds.
#include <optional>
#include <utility>
#include <vector>

#include "sketch/geometry/curve_model.hpp"

namespace vx::sketch {

// Pairs (parameter on a, parameter on b) in discovery order: crossings of the sampled polylines,
// refined by Newton steps on the true curves. Tangent contacts without a polyline crossing and
// overlapping collinear pieces may give nothing.
std::vector<std::pair<double, double>> intersect_curves(const CurveGeometry& a, const CurveGeometry& b);

// A box that holds the whole curve (the full circle or ellipse of an arc, a conic's or spline's
// control points), found without sampling; none when the form gives no such bound.
struct CurveBox {
  double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
  bool operator==(const CurveBox&) const = default;
};
std::optional<CurveBox> curve_hull_box(const CurveGeometry& g);
// True when both boxes exist and lie apart by more than 1e-8 of the larger diagonal: then the curves
// cannot meet.
bool hull_boxes_apart(const CurveGeometry& a, const CurveGeometry& b);

}  // namespace vx::sketch
