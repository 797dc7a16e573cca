/*
 * Cuts an arc at its crossings and at curve ends lying on it, then removes the piece under the
 * pick. The cut angles, framed by the arc's own two ends, form a sorted list of bounds, and the
 * pick selects one interval. A middle interval splits the arc in two, while an outer one shortens
 * it and may leave the removed piece behind as a construction arc. Existing constraints keep their
 * indices until a final deletion, which makes the returned map simple to build.
 */
#include "sketch/edit/arc_trim.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <numbers>

#include "sketch/model/constraint_info.hpp"
#include "sketch/edit/crossings.hpp"
#include "sketch/geometry/cut_points.hpp"
#include "sketch/model/deletion.hpp"
#include "sketch/edit/edit_primitives.hpp"
#include "sketch/model/model.hpp"
#include "sketch/geometry/plane_geometry.hpp"

namespace vx::sketch {

namespace {

using plane::turn;
using plane::kTwoPi;

// Whether a curve or a text uses the point (constraints aside).
bool point_in_geometry(const Sketch& s, PointId p) {
  for (const Line& l : s.lines)
    if (l.a == p || l.b == p) return true;
  for (const Circle& c : s.circles)
    if (c.center == p) return true;
  // An arc stores angles rather than end points; those are bound through ArcEndpoint constraints,
  // so the centre is the one point to compare.
  for (const Arc& a : s.arcs)
    if (a.center == p) return true;
  for (const Spline& sp : s.splines) {
    if (std::find(sp.points.begin(), sp.points.end(), p) != sp.points.end()) return true;
    if (sp.handles.first == p || sp.handles.second == p) return true;
    for (const auto& [q, h] : sp.inner)
      if (q == p || h == p) return true;
  }
  for (const Ellipse& e : s.ellipses)
    if (e.center == p || e.major == p || (e.ends && (e.ends->first == p || e.ends->second == p))) return true;
  for (const Conic& k : s.conics)
    if (k.start == p || k.end == p || k.apex == p) return true;
  for (const Text& t : s.texts)
    if (t.anchor == p) return true;
  return false;
}

// Hands the bindings of one arc end, and its tangencies if asked, to the same end of another arc,
// in both constraint lists. Call it before adding a new binding for that end of the old arc, or
// the new one moves as well.
void retarget_end(Sketch& s, ArcId from, ArcEnd end, ArcId to, bool tangents) {
  for (auto* list : {&s.constraints, &s.driven})
    for (Constraint& c : *list) {
      if (auto* k = std::get_if<kind::ArcEndpoint>(&c); k && k->a == from && k->end == end) k->a = to;
      if (auto* k = std::get_if<kind::ArcTangent>(&c); tangents && k && k->a == from && k->end == end) k->a = to;
    }
}

bool has(const Sketch& s, const auto& pred) {
  return std::any_of(s.constraints.begin(), s.constraints.end(), pred) ||
         std::any_of(s.driven.begin(), s.driven.end(), pred);
}

PointId append_point(Sketch& s, DVec2 c, double r, double t) {
  s.points.push_back(Point{{c.x + r * std::cos(t), c.y + r * std::sin(t)}, false, std::nullopt});
  return PointId{s.points.size() - 1};
}

std::optional<ConstraintMap> trim_in_place(Sketch& s, ArcId id, double x, double y) {
  const Arc arc = s.arcs[id.index];
  const DVec2 c = s.points[arc.center.index].pos;
  const double r = arc.radius;
  // Measures angles onwards from the arc's start so that they compare directly with its range. On
  // an arc from 270 to 450 degrees, a point at 0 degrees becomes 360 and falls inside.
  auto angle = [&](DVec2 q) { return arc.start + turn(std::atan2(q.y - c.y, q.x - c.x) - arc.start); };
  std::vector<TrimCut> cuts;
  for (const Crossing& k : line_circle_arc_crossings(s, CutKind::Arc, id.index))
    cuts.push_back({angle(k.point), k.kind, k.index});
  const auto own_start = arc_end_point(s, id, ArcEnd::Start), own_end = arc_end_point(s, id, ArcEnd::End);
  for (PointId p : curve_end_points(s)) {
    if (p == own_start || p == own_end) continue;
    const DVec2 q = s.points[p.index].pos;
    if (std::abs(std::hypot(q.x - c.x, q.y - c.y) - r) <= std::max(r, 1.0) * 1e-6)
      cuts.push_back({angle(q), CutKind::Point, p.index});
  }
  // A cut at either end of the arc would bound a piece of no length.
  std::erase_if(cuts, [&](const TrimCut& k) { return !(arc.start + 1e-7 < k.param && k.param < arc.end - 1e-7); });
  if (cuts.empty()) return std::nullopt;
  std::stable_sort(cuts.begin(), cuts.end(),
                   [](const TrimCut& a, const TrimCut& b) { return std::strong_order(a.param, b.param) < 0; });
  std::vector<TrimCut> b{{arc.start, CutKind::Bound, 0}};
  for (const TrimCut& k : cuts) {
    // Cuts at the same angle merge, and a point replaces a curve there, so the new end is tied to
    // the existing point. The size test keeps the leading bound from being merged away.
    if (b.size() > 1 && std::abs(k.param - b.back().param) < 1e-7) {
      if (k.kind == CutKind::Point && b.back().kind != CutKind::Point) b.back() = {b.back().param, k.kind, k.index};
      continue;
    }
    b.push_back(k);
  }
  b.push_back({arc.end, CutKind::Bound, 0});
  const std::size_t m = b.size() - 1;  // pieces
  // A pick beyond the arc's end, in its gap, is pulled back to the end and so selects the last
  // piece.
  const double p = std::min(angle({x, y}), arc.end);
  std::size_t e = 0;
  for (std::size_t k = 0; k < m; ++k)
    if (b[k].param - 1e-9 <= p && p <= b[k + 1].param + 1e-9) {
      e = k;
      break;
    }
  // Taken before constraints are added. Additions go to the end of the list, so the old entries
  // keep their indices.
  const ConstraintMap identity = identity_constraint_map(s.constraints.size());

  auto tie = [&](PointId point, ArcId on, ArcEnd end, const TrimCut& cut) {
    // Where the cutting line was tangent to this arc, the new end gets an end tangency instead of
    // a plain point-on-curve constraint.
    const bool tangent = cut.kind == CutKind::Line && has(s, [&](const Constraint& k) {
      const auto* t = std::get_if<kind::TangentRoundLine>(&k);
      return t && t->r == Round{round_ref::Arc{id}} && t->l.index == cut.index;
    });
    if (tangent)
      s.constraints.push_back(kind::ArcTangent{on, end, LineId{cut.index}});
    else
      constrain_point_to_curve(s, point, cut.kind, cut.index);
  };

  // A middle piece goes: with an arc from 0 to 3, cuts at 1 and 2 and a pick at 1.5, this arc
  // keeps 0 to 1 and a new one takes 2 to 3. The old end's constraints follow the second arc, and
  // EqualRounds ties the two radii together.
  if (e > 0 && e + 1 < m) {
    const double t1 = b[e].param, t2 = b[e + 1].param;
    s.arcs.push_back(Arc{arc.center, r, t2, arc.end, arc.construction});
    const ArcId second{s.arcs.size() - 1};
    retarget_end(s, id, ArcEnd::End, second, true);
    s.arcs[id.index].end = t1;
    const PointId h = append_point(s, c, r, t1);
    s.constraints.push_back(kind::ArcEndpoint{h, id, ArcEnd::End});
    tie(h, id, ArcEnd::End, b[e]);
    const PointId g = append_point(s, c, r, t2);
    s.constraints.push_back(kind::ArcEndpoint{g, second, ArcEnd::Start});
    tie(g, second, ArcEnd::Start, b[e + 1]);
    s.constraints.push_back(kind::EqualRounds{round_ref::Arc{id}, round_ref::Arc{second}});
    return identity;
  }

  const ArcEnd end = e == 0 ? ArcEnd::Start : ArcEnd::End;
  const ArcEnd other = e == 0 ? ArcEnd::End : ArcEnd::Start;
  const TrimCut& cut = e == 0 ? b[1] : b[m - 1];
  const double t = cut.param;
  const auto o = end == ArcEnd::Start ? own_start : own_end;
  // The removed piece is kept as construction geometry if something still depends on its outer
  // end: a tangency there, or another constraint on an end point that is not the origin, fixed,
  // used by geometry or bound to another arc end.
  bool keep = has(s, [&](const Constraint& k) {
    const auto* a = std::get_if<kind::ArcTangent>(&k);
    return a && a->a == id && a->end == end;
  });
  if (!keep && o) {
    const Constraint self = kind::ArcEndpoint{*o, id, end};
    const bool referred = has(s, [&](const Constraint& k) {
      const auto ents = constraint_entities(k);
      return std::find(ents.points.begin(), ents.points.end(), o->index) != ents.points.end() &&
             !same_constraint(k, self);
    });
    const bool other_binding = std::any_of(s.constraints.begin(), s.constraints.end(), [&](const Constraint& k) {
      const auto* a = std::get_if<kind::ArcEndpoint>(&k);
      return a && a->p == *o && !same_constraint(k, self);
    });
    const bool free = *o != s.origin && !s.points[o->index].fixed && !point_in_geometry(s, *o) && !other_binding;
    keep = referred && free;
  }
  auto set_end = [&](double v) { (end == ArcEnd::Start ? s.arcs[id.index].start : s.arcs[id.index].end) = v; };
  if (keep) {
    s.arcs.push_back(end == ArcEnd::Start ? Arc{arc.center, r, arc.start, t, true} : Arc{arc.center, r, t, arc.end, true});
    const ArcId aside{s.arcs.size() - 1};
    // The old end's constraints go with the piece set aside. The point added below then joins the
    // two arcs at the cut.
    retarget_end(s, id, end, aside, true);
    set_end(t);
    const PointId n = append_point(s, c, r, t);
    s.constraints.push_back(kind::ArcEndpoint{n, id, end});
    s.constraints.push_back(kind::ArcEndpoint{n, aside, other});
    tie(n, id, end, cut);
    return identity;
  }
  set_end(t);
  const PointId sp = append_point(s, c, r, t);
  bool bound = false;
  for (auto* list : {&s.constraints, &s.driven})
    for (Constraint& k : *list)
      if (auto* a = std::get_if<kind::ArcEndpoint>(&k); a && a->a == id && a->end == end) {
        a->p = sp;
        bound = true;
      }
  if (!bound) s.constraints.push_back(kind::ArcEndpoint{sp, id, end});
  tie(sp, id, end, cut);
  if (!o) return identity;
  // The old end point goes last, once its binding has been moved to the new point. Composing with
  // the identity map limits the result to constraints that existed at the start.
  return compose(identity, delete_with_constraint_map(s, {o->index}));
}

}  // namespace

std::optional<ConstraintMap> trim_arc(Sketch& s, ArcId arc, double x, double y) {
  if (arc.index >= s.arcs.size() || s.arcs[arc.index].center.index >= s.points.size()) return std::nullopt;
  return edit_on_copy(s, [&](Sketch& w) { return trim_in_place(w, arc, x, y); });
}

bool try_trim_arc(Sketch& s, ArcId arc, double x, double y) { return trim_arc(s, arc, x, y).has_value(); }

}  // namespace vx::sketch
