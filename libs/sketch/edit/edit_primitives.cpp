/*
 * These helpers decide which point ends an edited line, how that point is held, and what happens
 * to constraints on the part cut away. An edit first gets its end from end_point_at, then ties it
 * to the hit, and moves a stretch's constraints to another line where needed. They all change the
 * sketch they are given directly, so undoing a refused edit is left to the caller.
 */
#include "sketch/edit/edit_primitives.hpp"

#include <cmath>

#include "sketch/model/model.hpp"

namespace vx::sketch {

PointId end_point_at(Sketch& s, PointId point, double x, double y, LineId line) {
  for (std::size_t i = 0; i < s.points.size(); ++i) {
    // Skipping `point` itself lets it reach the move below, even when it already lies at (x, y).
    if (i == point.index || is_axis_end(s, i)) continue;
    const DVec2 p = s.points[i].pos;
    if (std::hypot(p.x - x, p.y - y) < 1e-7) return PointId{i};
  }
  // Moving keeps the point's index, so whatever else refers to it would be dragged along; hence
  // both tests.
  if (!point_is_used(s, point, line) && !point_has_constraints(s, point)) {
    s.points[point.index].pos = {x, y};
    return point;
  }
  return add_point(s, x, y);
}

void attach_point_to_curve(Sketch& s, PointId point, const CurveTarget& target) {
  constrain_point_to_curve(s, point, target.kind, target.index);
}

void attach_end_to_hit(Sketch& s, PointId point, const CurveTarget& target, LineId line) {
  if (target.kind == CutKind::Point && target.index != point.index) {
    for (auto* list : {&s.constraints, &s.driven})
      for (Constraint& c : *list)
        if (const auto* k = std::get_if<kind::PointOnLine>(&c); k && k->p.index == target.index && k->l == line) {
          // Overwritten in place, so the constraint keeps its position and stays in its own list,
          // driven or not. Only the first match is converted.
          c = kind::Coincident{point, PointId{target.index}};
          return;
        }
  }
  attach_point_to_curve(s, point, target);
}

std::vector<ConstraintRef> constraints_on_line_stretch(const Sketch& s, LineId line, DVec2 origin, DVec2 direction,
                                                       double low, double high) {
  return constraints_inside_segment(s, line, origin, direction, low, high);
}

void move_stretch_constraints(Sketch& s, LineId from, LineId to, DVec2 origin, DVec2 direction, double low,
                              double high) {
  // The references are collected once before the loop; they stay valid because the body only
  // changes a line id and never adds or erases.
  for (const ConstraintRef& r : constraints_on_line_stretch(s, from, origin, direction, low, high)) {
    Constraint& c = r.driven ? s.driven[r.index] : s.constraints[r.index];
    std::visit(
        [&](auto& k) {
          using K = std::decay_t<decltype(k)>;
          // Constraints of other kinds found on the stretch keep naming `from`.
          if constexpr (std::is_same_v<K, kind::PointOnLine> || std::is_same_v<K, kind::Tangent> ||
                        std::is_same_v<K, kind::ArcTangent> || std::is_same_v<K, kind::SplineTangent> ||
                        std::is_same_v<K, kind::TangentRoundLine>)
            k.l = to;
        },
        c);
  }
}

}  // namespace vx::sketch
