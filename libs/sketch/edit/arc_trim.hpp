#pragma once
// The Trim tool on an arc: removes the piece between the two cuts around the picked point.
#include <optional>

#include "sketch/records/sketch_records.hpp"

namespace vx::sketch {

// One entry per constraint that existed when the call began: its new index, or none when removed.
// None, with the sketch unchanged, when no cut lies strictly inside the arc or the arc id (or its
// centre) is out of range.
std::optional<ConstraintMap> trim_arc(Sketch& s, ArcId arc, double x, double y);
bool try_trim_arc(Sketch& s, ArcId arc, double x, double y);

}  // namespace vx::sketch
