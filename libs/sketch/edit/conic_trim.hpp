#pragma once
// The Trim tool on a conic: removes the piece between the two cuts around the picked point.
#include <optional>

#include "sketch/records/sketch_records.hpp"

namespace vx::sketch {

// The old-to-new map of the constraints list as it stood just before the dropped point-on-conic
// constraints were taken out (so it covers the constraints the trim appended); none, with the sketch
// unchanged, when nothing cuts the conic strictly inside or the conic (or one of its points) is out of
// range.
std::optional<ConstraintMap> trim_conic(Sketch& s, ConicId conic, double x, double y);
bool try_trim_conic(Sketch& s, ConicId conic, double x, double y);

}  // namespace vx::sketch
