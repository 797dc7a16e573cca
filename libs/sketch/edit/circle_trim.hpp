#pragma once
// The Trim tool on a full circle: the rest of the circle becomes an arc that takes over the circle's
// constraints where they have an arc form.
#include <optional>
#include <vector>

#include "sketch/records/sketch_records.hpp"

namespace vx::sketch {

struct CircleTrimResult {
  ConstraintMap map;                     // of the circle's deletion, over the list before it
  std::vector<std::uint64_t> changed;    // new indices of diameters that became radii
  bool operator==(const CircleTrimResult&) const = default;
};

// None, with the sketch unchanged, when fewer than two cuts remain, the radius is not positive or the
// id (or its centre) is out of range.
std::optional<CircleTrimResult> trim_circle_with_map(Sketch& s, CircleId circle, double x, double y);
bool trim_circle(Sketch& s, CircleId circle, double x, double y);

}  // namespace vx::sketch
