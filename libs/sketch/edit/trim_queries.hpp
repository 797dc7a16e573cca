#pragma once
// How the constraints on a trimmed curve carry over to its pieces, and the small entity queries of
// the trim tools and the workspace.
#include <optional>
#include <utility>
#include <vector>

#include "sketch/records/sketch_records.hpp"

namespace vx::sketch {

// One end of the arc that replaces a trimmed circle: the point the cut was made at, the arc's point
// at that end, and which end it is.
struct ArcEndEntry {
  PointId cut;
  PointId end;
  ArcEnd which = ArcEnd::Start;
  bool operator==(const ArcEndEntry&) const = default;
};

struct CircleToArc {
  CircleId circle;
  ArcId arc;
  PointId center;
  std::vector<ArcEndEntry> ends;
};

// The constraint rewritten for the arc, with whether its value was halved (a diameter); none when the
// constraint does not name the circle in a position that carries over.
std::optional<std::pair<Constraint, bool>> circle_constraint_to_arc(const Sketch& s, const Constraint& c,
                                                                     const CircleToArc& context);

// The position a constraint ties to the line, or none.
std::optional<DVec2> constraint_point_on_line(const Sketch& s, LineId line, const Constraint& c);

struct ConstraintRef {
  bool driven = false;
  std::uint64_t index = 0;
  bool operator==(const ConstraintRef&) const = default;
};

// Constraints (then driven ones) whose point on the line projects strictly inside (lo, hi), with a
// margin of 1e-7, along base + t * direction.
std::vector<ConstraintRef> constraints_inside_segment(const Sketch& s, LineId line, DVec2 base, DVec2 direction,
                                                      double lo, double hi);

// Some constraint names the point, and nothing but constraints (the ignored line aside) keeps it.
bool dangling_constraint_point(const Sketch& s, PointId p, LineId ignored);

// Ascending, the axes left out.
std::vector<LineId> lines_touching_point(const Sketch& s, PointId p);
std::vector<LineId> sketch_centerlines(const Sketch& s);

// Positions of the points whose flag is false (a missing flag counts as false), in point order, the
// origin and the axis ends left out.
std::vector<DVec2> loose_point_positions(const Sketch& s, const std::vector<bool>& used);

}  // namespace vx::sketch
