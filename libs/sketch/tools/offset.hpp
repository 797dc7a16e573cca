#pragma once
// The Offset tool: circles become concentric circles, splines, ellipses and conics become offset
// splines, and the selected lines and arcs, taken as one chain, become an offset chain whose pieces
// meet at shared corner points. Each new curve is tied to its source by constraints.
#include <optional>

#include "sketch/records/sketch_records.hpp"

namespace vx::sketch {

// Positive distances move a closed chain or a circle outward and an open chain to its left. The tool
// works on a copy and changes the sketch only when it succeeds; none when an offset radius would be
// <= 1e-9, a spline offset fails, an arc lacks an end point, or the lines and arcs do not form one
// unbranched chain. The result lists the new corner points, lines, circles, arcs and splines.
std::optional<SketchSelection> offset_curves(Sketch& s, const SketchSelection& selection, double distance);

// An interpolated cubic through points at the distance along the curve's normal (left of increasing
// parameter; outward for a counter-clockwise closed curve), with end handles parallel to the curve's
// end tangents when it is open. None, changing nothing, without geometry or with fewer than two points.
std::optional<SplineId> offset_curve_as_spline(Sketch& s, const PathCurve& curve, double distance);

}  // namespace vx::sketch
