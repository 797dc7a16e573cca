/*
 * Both tools describe a line as a start point plus a direction, so that every meeting with another
 * curve becomes one parameter t. Extending takes the smallest t beyond the end nearer the pick;
 * trimming sorts the values of t inside the line and removes the interval holding the pick. New
 * ends are then tied to what was hit. The public functions reject unusable lines and run the edit
 * on a copy, so the in-place versions can give up midway.
 */
#include "sketch/edit/line_edit.hpp"

#include <algorithm>
#include <cmath>
#include <compare>

#include "sketch/geometry/circle_line.hpp"
#include "sketch/edit/crossings.hpp"
#include "sketch/model/deletion.hpp"
#include "sketch/edit/edit_primitives.hpp"
#include "sketch/edit/trim_queries.hpp"
#include "sketch/model/model.hpp"
#include "sketch/geometry/plane_geometry.hpp"

namespace vx::sketch {

namespace {

using plane::pos;
using plane::is_axis;

// Compared with squared lengths, so lines shorter than about 1.5e-8 are refused before anything is
// divided by their length.
constexpr double kEps = 2.220446049250313e-16;

bool valid_line(const Sketch& s, LineId l) {
  return l.index < s.lines.size() && !is_axis(s, l.index) && s.lines[l.index].a.index < s.points.size() &&
         s.lines[l.index].b.index < s.points.size();
}

// A hit along the line being trimmed: its parameter and what made it.
struct Hit {
  double t;
  CurveTarget target;
};

// The line runs from the fixed end f (t = 0) to the moving end m (t = 1). The end nearer the pick
// moves; at equal distance it is the second.
bool extend_in_place(Sketch& s, LineId id, double x, double y) {
  const Line me = s.lines[id.index];
  const DVec2 a = pos(s, me.a), b = pos(s, me.b);
  if ((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) <= kEps) return false;
  const bool moves_b = std::hypot(x - a.x, y - a.y) >= std::hypot(x - b.x, y - b.y);
  const PointId moving = moves_b ? me.b : me.a;
  const DVec2 f = moves_b ? a : b, m = moves_b ? b : a;
  const DVec2 d{m.x - f.x, m.y - f.y};
  const double dd = d.x * d.x + d.y * d.y;
  std::optional<double> best;
  CurveTarget target;
  auto offer = [&](double t, CutKind kind, std::uint64_t index) {
    // Something the end already touches has t of about 1 and is passed over, so extending again
    // goes on to the next curve. At equal t the first offer stays.
    if (t > 1.000000001 && (!best || t < *best)) {
      best = t;
      target = {kind, index};
    }
  };
  line_meets_curves(s, id.index, f, d, {-1e-7, 1.0000001}, segment_circle_roots, offer);
  if (!s.splines.empty()) {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (std::size_t i = 0; i < s.points.size(); ++i) {
      const DVec2 p = s.points[i].pos;
      if (i == 0 || p.x < x0) x0 = p.x;
      if (i == 0 || p.x > x1) x1 = p.x;
      if (i == 0 || p.y < y0) y0 = p.y;
      if (i == 0 || p.y > y1) y1 = p.y;
    }
    const double len = std::sqrt(dd);
    // The spline search uses a finite piece starting at m, at least four times as long as the
    // diagonal of the box around all points. For a line of length 2 and a diagonal of 10, n is 20
    // and the piece is 40 long; a cut at parameter 0.1 then means t = 1 + 20 * 0.1 = 3.
    const double h = std::max(std::hypot(x1 - x0, y1 - y0), 1.0);
    const double n = std::max(h, len) * 4 / len;
    for (const TrimCut& c : spline_cuts(s, LineCurve{m, {n * d.x, n * d.y}}))
      if (c.param > 1e-9) offer(1 + n * c.param, CutKind::Spline, c.index);
  }
  if (!best) return false;
  const DVec2 q{f.x + *best * d.x, f.y + *best * d.y};
  std::optional<PointId> end;
  for (std::size_t i = 0; i < s.points.size() && !end; ++i) {
    if (i == moving.index || is_axis_end(s, i)) continue;
    if (std::hypot(s.points[i].pos.x - q.x, s.points[i].pos.y - q.y) < 1e-7) end = PointId{i};
  }
  if (!end) {
    // A point that something else uses stays put, and the line gets a new one. Unlike
    // end_point_at, this does not ask about constraints on the point.
    if (point_is_used(s, moving, id)) {
      end = add_point(s, q.x, q.y);
    } else {
      s.points[moving.index].pos = q;
      end = moving;
    }
  }
  (moves_b ? s.lines[id.index].b : s.lines[id.index].a) = *end;
  attach_point_to_curve(s, *end, target);
  return true;
}

// Finds the pieces between neighbouring hits, picks one, then either shortens the line at one end
// or splits it. `me` remains the line as it was before the edit.
bool trim_in_place(Sketch& s, LineId id, double x, double y) {
  const Line me = s.lines[id.index];
  const DVec2 a = pos(s, me.a), bpos = pos(s, me.b);
  const DVec2 d{bpos.x - a.x, bpos.y - a.y};
  const double dd = d.x * d.x + d.y * d.y;
  if (dd <= kEps) return false;
  // The pick is projected onto the line and limited to it, so a pick beyond an end selects the
  // piece at that end.
  const double tp = std::clamp(((x - a.x) * d.x + (y - a.y) * d.y) / dd, 0.0, 1.0);
  std::vector<Hit> hits;
  // Hits at the line's own ends would bound an empty piece.
  auto inside = [](double u) { return u > 1e-7 && u < 0.9999999; };
  auto add = [&](double u, CutKind kind, std::uint64_t index) {
    if (inside(u)) hits.push_back({u, {kind, index}});
  };
  line_meets_curves(s, id.index, a, d, {-1e-7, 1.0000001}, line_circle_params, add);
  for (const TrimCut& c : spline_cuts(s, LineCurve{a, d})) add(c.param, CutKind::Spline, c.index);
  // A distance that grows with the line: 1e-4 at length 100, and 1e-6 at length 1 or less.
  const double on_line = std::max(std::sqrt(dd), 1.0) * 1e-6;
  for (PointId p : curve_end_points(s)) {
    if (p == me.a || p == me.b) continue;
    const DVec2 q = pos(s, p);
    const double u = ((q.x - a.x) * d.x + (q.y - a.y) * d.y) / dd;
    if (inside(u) && std::hypot(a.x + u * d.x - q.x, a.y + u * d.y - q.y) <= on_line)
      hits.push_back({u, {CutKind::Point, p.index}});
  }
  if (hits.empty()) return false;
  std::stable_sort(hits.begin(), hits.end(), [](const Hit& l, const Hit& r) { return std::strong_order(l.t, r.t) < 0; });
  std::vector<Hit> kept;
  for (const Hit& h : hits) {
    if (!kept.empty() && std::abs(h.t - kept.back().t) <= 1e-6) {
      // Among hits closer than 1e-6 a point replaces a curve, so the new end is tied to the point;
      // otherwise the first one stays.
      if (h.target.kind == CutKind::Point && kept.back().target.kind != CutKind::Point) kept.back() = h;
      continue;
    }
    kept.push_back(h);
  }
  // Piece k lies between cuts[k] and cuts[k + 1], so its bounds come from kept[k - 1] and kept[k].
  // Hits at 0.3 and 0.7 give 0, 0.3, 0.7, 1; a pick at 0.5 gives m = 1, bounded by kept[0] and
  // kept[1]. A pick right on a cut takes the lower piece.
  std::vector<double> cuts{0.0};
  for (const Hit& h : kept) cuts.push_back(h.t);
  cuts.push_back(1.0);
  const std::size_t n = kept.size();
  std::size_t m = 0;
  for (std::size_t k = 0; k <= n; ++k)
    if (cuts[k] - 1e-9 <= tp && tp <= cuts[k + 1] + 1e-9) {
      m = k;
      break;
    }
  const double qv = cuts[m], rv = cuts[m + 1];
  const CurveTarget tq = m == 0 ? CurveTarget{} : kept[m - 1].target;
  const CurveTarget tr = m == n ? CurveTarget{} : kept[m].target;
  const DVec2 pq{a.x + qv * d.x, a.y + qv * d.y}, pr{a.x + rv * d.x, a.y + rv * d.y};
  // Tells whether the piece must live on as a construction line, because constraints depend on its
  // old end or lie on its stretch.
  auto stays = [&](PointId end, double lo, double hi) {
    return dangling_constraint_point(s, end, id) ||
           !constraints_on_line_stretch(s, id, a, d, lo, hi).empty();
  };
  if (m == 0 || m == n) {
    const bool first = m == 0;
    const PointId old = first ? me.a : me.b;
    const DVec2 at = first ? pr : pq;
    const CurveTarget t = first ? tr : tq;
    const double lo = first ? 0.0 : qv, hi = first ? rv : 1.0;
    if (stays(old, lo, hi)) {
      const PointId e = add_point(s, at.x, at.y);
      (first ? s.lines[id.index].a : s.lines[id.index].b) = e;
      // Done while a PointOnLine of the hit point still names this line, since attach_end_to_hit
      // searches by line.
      attach_end_to_hit(s, e, t, id);
      const LineId aside = first ? add_line(s, old, e) : add_line(s, e, old);
      s.lines[aside.index].construction = true;
      move_stretch_constraints(s, id, aside, a, d, lo, hi);
    } else {
      // At a point hit a separate point is added: reusing the hit point would leave nothing for a
      // Coincident to join.
      const PointId e = t.kind == CutKind::Point ? add_point(s, at.x, at.y) : end_point_at(s, old, at.x, at.y, id);
      (first ? s.lines[id.index].a : s.lines[id.index].b) = e;
      attach_end_to_hit(s, e, t, id);
    }
  } else {
    // The pick lies between two hits: this line keeps its start up to e1, and `far` runs from e2
    // to the old second end.
    const PointId e1 = tq.kind == CutKind::Point ? add_point(s, pq.x, pq.y) : find_or_add_point(s, pq.x, pq.y);
    s.lines[id.index].b = e1;
    const PointId e2 = tr.kind == CutKind::Point ? add_point(s, pr.x, pr.y) : find_or_add_point(s, pr.x, pr.y);
    const LineId far = add_line(s, e2, me.b);
    // The gap gets a construction line only if constraints lie on it; those past rv go to `far` in
    // either case.
    const bool touched = !constraints_on_line_stretch(s, id, a, d, qv, rv).empty();
    move_stretch_constraints(s, id, far, a, d, rv, HUGE_VAL);
    if (touched) {
      const LineId gap = add_line(s, e1, e2);
      s.lines[gap.index].construction = true;
      move_stretch_constraints(s, id, gap, a, d, qv, rv);
    }
    attach_end_to_hit(s, e1, tq, id);
    attach_end_to_hit(s, e2, tr, id);
  }
  // These are the ends from before the edit. After a split both are still in use, one by this line
  // and one by `far`.
  delete_with_constraint_map(s, {me.a.index, me.b.index});
  return true;
}

}  // namespace

bool extend_line(Sketch& s, LineId line, double x, double y) {
  if (!valid_line(s, line)) return false;
  return edit_on_copy(s, [&](Sketch& w) { return extend_in_place(w, line, x, y); });
}

bool trim_line(Sketch& s, LineId line, double x, double y) {
  if (!valid_line(s, line)) return false;
  return edit_on_copy(s, [&](Sketch& w) { return trim_in_place(w, line, x, y); });
}

}  // namespace vx::sketch
