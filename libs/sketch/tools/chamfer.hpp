#pragma once
// Chamfers that keep the old corner point as a virtual sharp corner held on both curves: between two
// lines by two distances or by a distance and an angle, and between the ends of any two curves.
#include <expected>
#include <optional>
#include <utility>

#include "sketch/edit/corner_error.hpp"
#include "sketch/geometry/curve_model.hpp"
#include "sketch/records/sketch_records.hpp"

namespace vx::sketch {

// d1 along the first corner line, d2 along the second; both strictly inside the lines.
std::expected<LineId, CornerError> chamfer_two_distances(Sketch& s, PointId corner, double d1, double d2);
// The chamfer makes `angle` (radians) with the first line inside the cut-off triangle; it is held by
// the distance d and an Angle dimension.
std::expected<LineId, CornerError> chamfer_distance_angle(Sketch& s, PointId corner, double d, double angle);

struct CurveChamfer {
  LineId line;
  ConstraintMap constraints;  // old constraint index -> new, none for a removed one
};
// Any two curve ends meeting at the point; each curve is cut back to the point at straight-line
// distance d1 (first curve found) or d2 (second) from the corner. The sketch is unchanged on an error.
std::expected<CurveChamfer, CornerError> chamfer_curves(Sketch& s, PointId corner, double d1, double d2);

// The parameter of the curve point at straight-line distance d from the curve's start or end.
std::optional<double> param_at_chord_distance(const CurveGeometry& geometry, bool from_end, double d);

struct CutBack {
  PointId end;                                // the curve's new end point
  std::vector<std::uint64_t> removals;        // constraint indices to remove
  std::vector<std::uint64_t> leftover_points;  // a cut spline's former points, to delete when unused
};
// Moves the curve's end at the corner back to parameter t; the corner point stays held on the curve.
CutBack cut_back_curve_end(Sketch& s, const PathCurve& curve, PointId corner, bool at_end,
                           const CurveGeometry& geometry, double t);

}  // namespace vx::sketch
