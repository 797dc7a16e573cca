#pragma once
// The Trim tool on an ellipse or elliptical arc: removes the piece between the two cuts around the
// picked point.
#include "sketch/records/sketch_records.hpp"

namespace vx::sketch {

// True when the sketch changed; false, with the sketch unchanged, when nothing cuts the ellipse in a
// usable way or the ellipse (or one of its points) is out of range.
bool trim_ellipse(Sketch& s, EllipseId ellipse, double x, double y);

}  // namespace vx::sketch
