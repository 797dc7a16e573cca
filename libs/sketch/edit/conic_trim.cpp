/*
 * Finds where the sketch meets a conic, as parameters from 0 to 1 along it, and removes the
 * stretch around the picked point. conic_cuts yields sorted, merged cuts; trim_in_place picks the
 * interval and either shortens the conic at one end or splits it into two conics. Point-on-conic
 * constraints are measured against the original shape first, then dropped or moved to the piece
 * that still carries their point. The public function checks the indices before the rest of the
 * code uses them unchecked, and runs the edit through edit_on_copy.
 */
#include "sketch/edit/conic_trim.hpp"

#include <algorithm>
#include <cmath>
#include <compare>

#include "sketch/geometry/conic.hpp"
#include "sketch/geometry/conic_ellipse_intersect.hpp"
#include "sketch/geometry/curve_eval.hpp"
#include "sketch/geometry/cut_points.hpp"
#include "sketch/model/deletion.hpp"
#include "sketch/edit/edit_primitives.hpp"
#include "sketch/geometry/intersect.hpp"
#include "sketch/geometry/plane_geometry.hpp"

namespace vx::sketch {
namespace {

using plane::distance;

// The result is in ascending order, strictly inside the conic, with neighbours more than 1e-7
// apart. trim_in_place relies on this to treat the gaps between cuts as pieces of real length.
std::vector<TrimCut> conic_cuts(const Sketch& s, ConicId id) {
  const ConicCurve k = conic_geometry(s, id);
  // The tolerance follows the longer leg of the control polygon: legs of 3 and 250 give 2.5e-4,
  // and a tiny conic still gets 1e-6.
  const double tol = 1e-6 * std::max({1.0, distance(k.p1, k.p0), distance(k.p2, k.p1)});
  std::vector<TrimCut> cuts;
  auto param = [&](DVec2 p) { return conic_param(k, p.x, p.y); };
  for (std::size_t i = 0; i < s.lines.size(); ++i) {
    if (i == s.axes.first.index || i == s.axes.second.index) continue;
    const Line& l = s.lines[i];
    const DVec2 q = s.points[l.a.index].pos, r = s.points[l.b.index].pos;
    const double eps = 1e-9 / std::max(distance(r, q), 1e-12);
    for (const auto& [sv, t] : conic_line_intersections(s, id, q, {r.x - q.x, r.y - q.y})) {
      if (!(sv >= -eps && sv <= 1 + eps)) continue;
      const DVec2 w{q.x + sv * (r.x - q.x), q.y + sv * (r.y - q.y)};
      // A hit at a line's end is recorded as that point, so the trimmed conic is later constrained
      // against the point instead of the line.
      if (distance(q, w) <= tol)
        cuts.push_back({t, CutKind::Point, l.a.index});
      else if (distance(r, w) <= tol)
        cuts.push_back({t, CutKind::Point, l.b.index});
      else
        cuts.push_back({t, CutKind::Line, i});
    }
  }
  auto add_all = [&](CutKind kind, std::size_t count, auto&& other) {
    for (std::size_t i = 0; i < count; ++i)
      for (DVec2 p : conic_curve_points(s, id, other(i))) cuts.push_back({param(p), kind, i});
  };
  add_all(CutKind::Circle, s.circles.size(), [](std::size_t i) { return PathCurve{path_curve::Circle{CircleId{i}}}; });
  add_all(CutKind::Arc, s.arcs.size(), [](std::size_t i) { return PathCurve{path_curve::Arc{ArcId{i}}}; });
  add_all(CutKind::Ellipse, s.ellipses.size(), [](std::size_t i) { return PathCurve{path_curve::Ellipse{EllipseId{i}}}; });
  // Conics are looped by hand because the conic must not be intersected with itself.
  for (std::size_t i = 0; i < s.conics.size(); ++i)
    if (i != id.index)
      for (DVec2 p : conic_curve_points(s, id, path_curve::Conic{ConicId{i}})) cuts.push_back({param(p), CutKind::Conic, i});
  add_all(CutKind::Spline, s.splines.size(), [](std::size_t i) { return PathCurve{path_curve::Spline{SplineId{i}}}; });
  const Conic& c = s.conics[id.index];
  const PathCurve self = path_curve::Conic{id};
  const auto box = curve_hull_box(k);
  for (PointId p : curve_end_points(s)) {
    // The conic's own ends are already the bounds of the trim and cannot divide it.
    if (p == c.start || p == c.end) continue;
    const DVec2 pos = s.points[p.index].pos;
    auto tied = [&](const std::vector<Constraint>& list) {
      return std::any_of(list.begin(), list.end(), [&](const Constraint& x) { return is_point_on_constraint(self, p, x); });
    };
    // A point that a driving or driven constraint holds on this conic counts as a cut even when
    // its position is off by more than tol, so it also skips the box test.
    const bool held = tied(s.constraints) || tied(s.driven);
    // Farther than tol from the control triangle's box, the point cannot lie on the conic.
    if (!held && box && (pos.x < box->x0 - tol || pos.x > box->x1 + tol || pos.y < box->y0 - tol || pos.y > box->y1 + tol))
      continue;
    const double t = param(pos);
    if (distance(conic_point(k, t), pos) <= tol || held) cuts.push_back({t, CutKind::Point, p.index});
  }
  // Cuts this close to an end would leave a sliver. The negated form also drops a NaN parameter.
  std::erase_if(cuts, [](const TrimCut& t) { return !(t.param > 1e-7 && t.param < 0.9999999); });
  // At exactly equal parameters a point sorts first, so the merge below keeps the point and
  // discards the curve through it. strong_order keeps the ordering total.
  std::stable_sort(cuts.begin(), cuts.end(), [](const TrimCut& a, const TrimCut& b) {
    const auto o = std::strong_order(a.param, b.param);
    if (o != 0) return o < 0;
    return a.kind == CutKind::Point && b.kind != CutKind::Point;
  });
  std::vector<TrimCut> kept;
  // Each cut is compared with the last one kept, not with its neighbour: of 0.5, 0.50000008 and
  // 0.50000016 the first and the third stay.
  for (const TrimCut& t : cuts)
    if (kept.empty() || !(std::abs(t.param - kept.back().param) <= 1e-7)) kept.push_back(t);
  return kept;
}

// Indices in `removed` must be distinct, since the single cursor r would stall on a repeat and
// keep the later ones. Removing 1 from three constraints maps 0 to 0 and 2 to 1, while entry 1 is
// never assigned.
ConstraintMap remove_constraints(Sketch& s, std::vector<std::size_t> removed) {
  std::sort(removed.begin(), removed.end());
  ConstraintMap map(s.constraints.size());
  std::vector<Constraint> kept;
  std::size_t r = 0;
  for (std::size_t i = 0; i < s.constraints.size(); ++i) {
    if (r < removed.size() && removed[r] == i) {
      ++r;
      continue;
    }
    map[i] = kept.size();
    kept.push_back(std::move(s.constraints[i]));
  }
  s.constraints = std::move(kept);
  return map;
}

std::optional<ConstraintMap> trim_in_place(Sketch& s, ConicId id, double x, double y) {
  const std::vector<TrimCut> cuts = conic_cuts(s, id);
  if (cuts.empty()) return std::nullopt;
  std::vector<TrimCut> b;
  b.push_back({0.0, CutKind::Bound, 0});
  b.insert(b.end(), cuts.begin(), cuts.end());
  b.push_back({1.0, CutKind::Bound, 0});
  // m is the number of pieces. Cuts at 0.3 and 0.7 give bounds 0, 0.3, 0.7, 1 and m = 3; a pick at
  // 0.5 then selects e = 1, the middle piece.
  const std::size_t m = b.size() - 1;
  const ConicCurve k = conic_geometry(s, id);
  const double tp = conic_param(k, x, y);
  std::size_t e = 0;
  // A pick exactly on a cut takes the piece before it. If no piece contains the parameter, e stays
  // 0 and the first piece is removed.
  for (std::size_t i = 0; i < m; ++i)
    if (b[i].param - 1e-9 <= tp && tp <= b[i + 1].param + 1e-9) {
      e = i;
      break;
    }
  // Point-on-conic constraints of this conic with their parameters, before any change.
  std::vector<std::pair<std::size_t, double>> on;
  for (std::size_t i = 0; i < s.constraints.size(); ++i)
    if (const auto* c = std::get_if<kind::PointOnConic>(&s.constraints[i]); c && c->k == id) {
      const DVec2 p = s.points[c->p.index].pos;
      on.emplace_back(i, conic_param(k, p.x, p.y));
    }
  std::vector<std::size_t> removed;
  // Points within 1e-7 of a cut keep their constraint, because they sit at the end of a piece that
  // remains.
  for (const auto& [i, t] : on)
    if (t > b[e].param + 1e-7 && t < b[e + 1].param - 1e-7) removed.push_back(i);

  // A copy, because the record is rewritten below and s.conics may reallocate, while the old end
  // points and the construction flag are still needed.
  const Conic old = s.conics[id.index];
  if (e == 0 || e + 1 == m) {
    const bool head_cut = e == 0;
    const TrimCut& bound = head_cut ? b[1] : b[e];
    const ConicPiece piece = head_cut ? conic_tail(k, bound.param) : conic_head(k, bound.param);
    set_conic(s, id, piece.p0, piece.p1, piece.p2, piece.rho, head_cut, !head_cut);
    const PointId fresh = head_cut ? s.conics[id.index].start : s.conics[id.index].end;
    constrain_point_to_curve(s, fresh, bound.kind, bound.index);
    // The indices in `removed` refer to the list as it was, and they still hold after the append
    // above. They must be used before the point deletion renumbers the list; compose then chains
    // the two maps.
    const ConstraintMap map1 = remove_constraints(s, removed);
    const ConstraintMap map2 = delete_with_constraint_map(s, {head_cut ? old.start.index : old.end.index});
    return compose(map1, map2);
  }
  const double t1 = b[e].param, t2 = b[e + 1].param;
  const ConicPiece head = conic_head(k, t1), tail = conic_tail(k, t2);
  // The existing id keeps the head. The tail becomes a new conic with its own start and apex, and
  // it takes over the old end point.
  set_conic(s, id, head.p0, head.p1, head.p2, head.rho, false, true);
  s.points.push_back(Point{conic_point(k, t2), false, std::nullopt});
  const PointId start2{s.points.size() - 1};
  s.points.push_back(Point{tail.p1, false, std::nullopt});
  const PointId apex2{s.points.size() - 1};
  s.conics.push_back(Conic{start2, old.end, apex2, clamp_rho(tail.rho), old.construction});
  const ConicId second{s.conics.size() - 1};
  // Complements the removal test at the same limit, so no constraint is both dropped and moved.
  // With cuts at 0.3 and 0.7, a point at 0.8 moves to the second conic and one at 0.1 stays.
  for (const auto& [i, t] : on)
    if (t >= t2 - 1e-7) std::get<kind::PointOnConic>(s.constraints[i]).k = second;
  constrain_point_to_curve(s, s.conics[id.index].end, b[e].kind, b[e].index);
  constrain_point_to_curve(s, start2, b[e + 1].kind, b[e + 1].index);
  return remove_constraints(s, removed);
}

}  // namespace

std::optional<ConstraintMap> trim_conic(Sketch& s, ConicId conic, double x, double y) {
  if (conic.index >= s.conics.size()) return std::nullopt;
  const Conic& k = s.conics[conic.index];
  if (k.start.index >= s.points.size() || k.end.index >= s.points.size() || k.apex.index >= s.points.size())
    return std::nullopt;
  return edit_on_copy(s, [&](Sketch& w) { return trim_in_place(w, conic, x, y); });
}

bool try_trim_conic(Sketch& s, ConicId conic, double x, double y) { return trim_conic(s, conic, x, y).has_value(); }

}  // namespace vx::sketch
