#pragma once
// The Extend tool on an arc: the end nearer the pick travels along the arc's circle, through the gap
// the arc leaves, to the first crossing with another curve.
#include "sketch/records/sketch_records.hpp"

namespace vx::sketch {

// True when the arc was extended; false, with the sketch unchanged, when no curve crosses the gap or
// the arc id (or its centre) is out of range.
bool extend_arc(Sketch& s, ArcId arc, double x, double y);

}  // namespace vx::sketch
