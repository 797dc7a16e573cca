#pragma once
// Small operations shared by the line and circle edit tools: the point that becomes a line's new end,
// re-attaching an end to what cut it, and the constraints on a stretch of a line.
#include <cstdint>
#include <utility>
#include <vector>

#include "sketch/geometry/cut_points.hpp"
#include "sketch/records/sketch_records.hpp"
#include "sketch/edit/trim_queries.hpp"

namespace vx::sketch {

// Runs the edit on a copy and keeps the copy only when the edit's result says it succeeded (true or
// engaged), so that a refused edit leaves the sketch as it was; returns that result.
template <class Edit>
auto edit_on_copy(Sketch& s, Edit&& edit) {
  Sketch work = s;
  auto result = std::forward<Edit>(edit)(work);
  if (result) s = std::move(work);
  return result;
}

// What a new or moved point is attached to; kind Bound is no target.
struct CurveTarget {
  CutKind kind = CutKind::Bound;
  std::uint64_t index = 0;
  bool operator==(const CurveTarget&) const = default;
};

// The point to become the line's end at (x, y) in place of `point`: an existing point there (not
// `point`, not an axis end), else `point` moved there when nothing but the line holds it, else a new
// free point.
PointId end_point_at(Sketch& s, PointId point, double x, double y, LineId line);

void attach_point_to_curve(Sketch& s, PointId point, const CurveTarget& target);

// At a cut on a point hit, a PointOnLine of the hit point on the line becomes the Coincident;
// otherwise the point is attached to the target.
void attach_end_to_hit(Sketch& s, PointId point, const CurveTarget& target, LineId line);

std::vector<ConstraintRef> constraints_on_line_stretch(const Sketch& s, LineId line, DVec2 origin, DVec2 direction,
                                                       double low, double high);
// The constraints of that stretch name `to` instead of `from`.
void move_stretch_constraints(Sketch& s, LineId from, LineId to, DVec2 origin, DVec2 direction, double low,
                              double high);

}  // namespace vx::sketch
