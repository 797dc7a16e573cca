#pragma once
// The Extend and Trim tools on a straight line.
#include "sketch/records/sketch_records.hpp"

namespace vx::sketch {

// Prolongs the end nearer the pick to the first curve the prolongation meets and attaches it there.
// False, with the sketch unchanged, for an axis, a zero-length line, an id out of range or no hit.
bool extend_line(Sketch& s, LineId line, double x, double y);

// Removes the piece between the two cuts around the pick; a removed piece that constraints still
// hold stays as a construction line. False, with the sketch unchanged, when nothing cuts the line.
bool trim_line(Sketch& s, LineId line, double x, double y);

}  // namespace vx::sketch
