#pragma once
// The Break tool: splits a sketch curve at every place other geometry cuts it.
#include <cstdint>
#include <optional>

#include "sketch/geometry/cut_points.hpp"
#include "sketch/records/sketch_records.hpp"

namespace vx::sketch {

// The map of the constraints list over the final clean-up of point-on-curve constraints made
// redundant by the split; none, with the sketch unchanged, when nothing was broken (also for a curve
// index out of range).
std::optional<ConstraintMap> break_curve(Sketch& s, const PathCurve& curve);

// Splits a line, circle or arc at its crossings into consecutive pieces tied to the cutting curves. False,
// with the sketch unchanged, when there is nothing to break.
bool break_line_circle_arc(Sketch& s, CutKind kind, std::uint64_t index);

// Each true when the curve was broken; false leaves the sketch unchanged.
bool break_spline(Sketch& s, SplineId spline);
bool break_ellipse(Sketch& s, EllipseId ellipse);
bool break_conic(Sketch& s, ConicId conic);

// A point-on-curve constraint whose point is already an end or defining point of that curve.
bool is_redundant_point_on_curve(const Sketch& s, const Constraint& c);

}  // namespace vx::sketch
