/*
 * Answers the questions a trim asks about constraints: what a circle's constraint becomes once an
 * arc replaces the circle, and which constraints sit on a given stretch of a line. The functions
 * read the sketch without changing it, so a caller applies the answers itself. Constraint kinds
 * are told apart with std::visit, and a kind that has no branch falls through to an empty result.
 * constraints_inside_segment builds on constraint_point_on_line, while the remaining queries scan
 * lines or points by index.
 */
#include "sketch/edit/trim_queries.hpp"

#include <algorithm>
#include <cmath>

#include "sketch/model/constraint_info.hpp"
#include "sketch/model/model.hpp"
#include "sketch/geometry/plane_geometry.hpp"

namespace vx::sketch {

namespace {

using plane::pos;
using plane::is_axis;

// Centre of either kind of round; a Round that is not a circle is taken to be an arc, and std::get
// throws otherwise.
DVec2 round_center(const Sketch& s, const Round& r) {
  if (const auto* c = std::get_if<round_ref::Circle>(&r)) return pos(s, s.circles[c->value.index].center);
  return pos(s, s.arcs[std::get<round_ref::Arc>(r).value.index].center);
}

}  // namespace

// The circle must still be in the sketch with its old centre and radius, since the tangency branch
// measures them. Constraints that name two circles are tested on both sides, and the arc takes the
// same side the circle had.
std::optional<std::pair<Constraint, bool>> circle_constraint_to_arc(const Sketch& s, const Constraint& c,
                                                                     const CircleToArc& x) {
  using namespace kind;
  using R = std::optional<std::pair<Constraint, bool>>;
  const CircleId X = x.circle;
  const Round arc = round_ref::Arc{x.arc};
  auto keep = [](Constraint k, bool halved = false) -> R { return std::pair{std::move(k), halved}; };
  // Tells inner from outer tangency by which ideal centre distance is nearer: the sum of the radii
  // or their difference. Radii 3 and 1 with centres 2 apart miss the sum by 2 and the difference
  // by 0, so the result is true; 4 apart gives false.
  auto inner = [&](CircleId other) {
    const Circle& a = s.circles[X.index];
    const Circle& b = s.circles[other.index];
    const DVec2 ca = pos(s, a.center), cb = pos(s, b.center);
    const double d = std::hypot(ca.x - cb.x, ca.y - cb.y);
    return std::abs(d - (a.radius + b.radius)) > std::abs(d - std::abs(a.radius - b.radius));
  };
  return std::visit(
      [&](const auto& k) -> R {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, Radius>) {
          if (k.c == X) return keep(ArcRadius{x.arc, k.v});
        } else if constexpr (std::is_same_v<K, Diameter>) {
          // An arc is dimensioned by radius, so a diameter of 10 becomes 5, and the flag tells the
          // caller that the number changed.
          if (k.c == X) return keep(ArcRadius{x.arc, k.v / 2}, true);
        } else if constexpr (std::is_same_v<K, EqualRadius>) {
          if (k.c1 == X) return keep(EqualRounds{arc, round_ref::Circle{k.c2}});
          if (k.c2 == X) return keep(EqualRounds{round_ref::Circle{k.c1}, arc});
        } else if constexpr (std::is_same_v<K, ConcentricCircles>) {
          if (k.c1 == X) return keep(ConcentricRounds{arc, round_ref::Circle{k.c2}});
          if (k.c2 == X) return keep(ConcentricRounds{round_ref::Circle{k.c1}, arc});
        } else if constexpr (std::is_same_v<K, PointOnCircle>) {
          if (k.c == X) {
            // A point that served as a cut sits at an arc end, so it is tied to that end point
            // instead of being left free to slide along the arc.
            for (const ArcEndEntry& e : x.ends)
              if (e.cut == k.p) return keep(Coincident{e.end, k.p});
            return keep(PointOnArc{k.p, x.arc});
          }
        } else if constexpr (std::is_same_v<K, ConcentricPointCircle>) {
          // Concentricity of a point needs no arc form: it is coincidence with the arc's centre
          // point.
          if (k.c == X) return keep(Coincident{k.p, x.center});
        } else if constexpr (std::is_same_v<K, Tangent>) {
          if (k.c == X) {
            const Line& l = s.lines[k.l.index];
            // A line that ends at a cut meets the arc at its end, so the tangency is pinned to
            // that end. Otherwise the contact may lie anywhere on the arc and the general round
            // form is used.
            for (const ArcEndEntry& e : x.ends)
              if (e.cut == l.a || e.cut == l.b) return keep(ArcTangent{x.arc, e.which, k.l});
            return keep(TangentRoundLine{arc, k.l});
          }
        } else if constexpr (std::is_same_v<K, TangentCircles>) {
          if (k.c1 == X) return keep(TangentRounds{arc, round_ref::Circle{k.c2}, inner(k.c2)});
          if (k.c2 == X) return keep(TangentRounds{round_ref::Circle{k.c1}, arc, inner(k.c1)});
        }
        return std::nullopt;
      },
      c);
}

// The result need not lie on the line. For a tangent circle or round it is the centre, whose
// perpendicular foot on the line is the contact point, so callers have to project it as
// constraints_inside_segment does.
std::optional<DVec2> constraint_point_on_line(const Sketch& s, LineId line, const Constraint& c) {
  using namespace kind;
  return std::visit(
      [&](const auto& k) -> std::optional<DVec2> {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, PointOnLine>) {
          if (k.l == line) return pos(s, k.p);
        } else if constexpr (std::is_same_v<K, Tangent>) {
          if (k.l == line) return pos(s, s.circles[k.c.index].center);
        } else if constexpr (std::is_same_v<K, ArcTangent>) {
          if (k.l == line) {
            const Arc& a = s.arcs[k.a.index];
            const DVec2 c0 = pos(s, a.center);
            // Arc ends are stored as angles, so the contact point is computed from centre, radius
            // and the chosen angle.
            const double t = k.end == ArcEnd::Start ? a.start : a.end;
            return DVec2{c0.x + a.radius * std::cos(t), c0.y + a.radius * std::sin(t)};
          }
        } else if constexpr (std::is_same_v<K, TangentRoundLine>) {
          if (k.l == line) return round_center(s, k.r);
        } else if constexpr (std::is_same_v<K, SplineTangent>) {
          if (k.l == line) {
            const auto& pts = s.splines[k.s.index].points;
            // front and back are undefined on an empty vector, so a spline without points ties
            // nothing to the line.
            if (pts.empty()) return std::nullopt;
            return pos(s, k.end == ArcEnd::Start ? pts.front() : pts.back());
          }
        }
        return std::nullopt;
      },
      c);
}

std::vector<ConstraintRef> constraints_inside_segment(const Sketch& s, LineId line, DVec2 base, DVec2 d, double lo,
                                                      double hi) {
  std::vector<ConstraintRef> out;
  const double dd = d.x * d.x + d.y * d.y;
  auto scan = [&](const std::vector<Constraint>& list, bool driven) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      const auto p = constraint_point_on_line(s, line, list[i]);
      if (!p) continue;
      // Projection onto the line in units of d: base (0, 0), d (10, 0) and a point (4, 3) give t =
      // 40 / 100 = 0.4. A zero d gives 0 / 0, a NaN that fails both comparisons below, so nothing
      // is collected.
      const double t = ((p->x - base.x) * d.x + (p->y - base.y) * d.y) / dd;
      // The margin is in t, not in length, and keeps constraints sitting on a cut out of the
      // result.
      if (lo + 1e-7 < t && t < hi - 1e-7) out.push_back({driven, i});
    }
  };
  // Both lists are indexed from zero, so the driven flag is needed to tell equal indices apart.
  scan(s.constraints, false);
  scan(s.driven, true);
  return out;
}

bool dangling_constraint_point(const Sketch& s, PointId p, LineId ignored) {
  return point_has_constraints(s, p) && !point_is_used(s, p, ignored);
}

std::vector<LineId> lines_touching_point(const Sketch& s, PointId p) {
  std::vector<LineId> out;
  for (std::size_t i = 0; i < s.lines.size(); ++i)
    if (!is_axis(s, i) && (s.lines[i].a == p || s.lines[i].b == p)) out.push_back(LineId{i});
  return out;
}

std::vector<LineId> sketch_centerlines(const Sketch& s) {
  std::vector<LineId> out;
  for (std::size_t i = 0; i < s.lines.size(); ++i)
    if (!is_axis(s, i) && s.lines[i].centerline) out.push_back(LineId{i});
  return out;
}

std::vector<DVec2> loose_point_positions(const Sketch& s, const std::vector<bool>& used) {
  std::vector<DVec2> out;
  for (std::size_t i = 0; i < s.points.size(); ++i) {
    if (i == s.origin.index || is_axis_end(s, i)) continue;
    // The flags may be fewer than the points, so the size is tested before the lookup.
    if (i < used.size() && used[i]) continue;
    out.push_back(s.points[i].pos);
  }
  return out;
}

}  // namespace vx::sketch
