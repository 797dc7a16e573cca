#pragma once
// The Trim tool on a spline: removes the piece between the two cuts around the picked point and keeps
// the rest as one or two splines.
#include <optional>

#include "sketch/records/sketch_records.hpp"

namespace vx::sketch {

// One entry per constraint before the trim: its new index or none. None, with the sketch unchanged,
// when the spline has no usable cut, no geometry or no points, or the id is out of range.
std::optional<ConstraintMap> trim_spline(Sketch& s, SplineId spline, double x, double y);
bool try_trim_spline(Sketch& s, SplineId spline, double x, double y);

}  // namespace vx::sketch
