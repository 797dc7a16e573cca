/*
 * Finds the parameters at which a curve is cut by the other curves of the sketch and by end points
 * lying on it, and turns a chosen cut into a constrained sketch point. Each cut carries a
 * parameter on the curve being cut plus the kind and index of what cuts it. That pair is what
 * later selects the constraint for the new point. Finding cuts only reads the sketch, while making
 * a point appends to its points and constraints, so indices already held stay valid.
 */
#include "sketch/geometry/cut_points.hpp"

#include <algorithm>
#include <cmath>
#include <compare>

#include "sketch/geometry/curve_eval.hpp"
#include "sketch/geometry/curve_resolve.hpp"
#include "sketch/geometry/intersect.hpp"
#include "sketch/model/model.hpp"

namespace vx::sketch {

CutKind cut_kind_of(const PathCurve& curve) {
  // Indexed by the position of the active alternative, so this order must follow the order of the
  // types in PathCurve.
  static constexpr CutKind kinds[] = {CutKind::Line,   CutKind::Circle,  CutKind::Arc,
                                      CutKind::Spline, CutKind::Ellipse, CutKind::Conic};
  return kinds[curve.index()];
}

std::uint64_t curve_index(const PathCurve& curve) {
  return std::visit([](const auto& c) { return c.value.index; }, curve);
}

std::vector<PointId> curve_end_points(const Sketch& s) {
  std::vector<std::uint64_t> ids;
  for (std::size_t i = 0; i < s.lines.size(); ++i) {
    if (i == s.axes.first.index || i == s.axes.second.index) continue;
    ids.push_back(s.lines[i].a.index);
    ids.push_back(s.lines[i].b.index);
  }
  // An arc end bound twice (left over by an edit) counts once, by its last binding, as everywhere else.
  for (std::size_t i = 0; i < s.arcs.size(); ++i)
    for (ArcEnd end : {ArcEnd::Start, ArcEnd::End})
      if (auto p = arc_end_point(s, ArcId{i}, end)) ids.push_back(p->index);
  for (const Ellipse& e : s.ellipses)
    if (e.ends) {
      ids.push_back(e.ends->first.index);
      ids.push_back(e.ends->second.index);
    }
  for (const Spline& sp : s.splines)
    if (!sp.closed && !sp.points.empty()) {
      ids.push_back(sp.points.front().index);
      ids.push_back(sp.points.back().index);
    }
  for (const Conic& k : s.conics) {
    ids.push_back(k.start.index);
    ids.push_back(k.end.index);
  }
  // Curves that share a corner add the same index several times; sorting brings the copies
  // together so that unique can remove them. The result is in ascending index order.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  std::vector<PointId> out;
  out.reserve(ids.size());
  for (std::uint64_t i : ids) out.push_back(PointId{i});
  return out;
}

// Adds the constraint only where the point is not already tied to the curve by defining it, since
// a second tie would be redundant. A circle has no points on its rim to check, so it always gets
// one. The index is not checked and must name an existing record of that kind.
void constrain_point_to_curve(Sketch& s, PointId p, CutKind kind, std::uint64_t index) {
  using namespace kind;
  switch (kind) {
    case CutKind::Line: {
      const Line& l = s.lines[index];
      if (l.a != p && l.b != p) s.constraints.push_back(PointOnLine{p, LineId{index}});
      return;
    }
    case CutKind::Circle:
      s.constraints.push_back(PointOnCircle{p, CircleId{index}});
      return;
    case CutKind::Arc: {
      // Arc ends are bound by ArcEndpoint constraints, not by fields of the arc, so the constraint
      // list has to be searched.
      const bool tied = std::any_of(s.constraints.begin(), s.constraints.end(), [&](const Constraint& c) {
        const auto* e = std::get_if<ArcEndpoint>(&c);
        return e && e->a.index == index && e->p == p;
      });
      if (!tied) s.constraints.push_back(PointOnArc{p, ArcId{index}});
      return;
    }
    case CutKind::Point:
      if (p.index != index) s.constraints.push_back(Coincident{p, PointId{index}});
      return;
    case CutKind::Ellipse: {
      const auto& ends = s.ellipses[index].ends;
      if (!(ends && (ends->first == p || ends->second == p))) s.constraints.push_back(PointOnEllipse{p, EllipseId{index}});
      return;
    }
    case CutKind::Spline: {
      const auto& pts = s.splines[index].points;
      if (std::find(pts.begin(), pts.end(), p) == pts.end()) s.constraints.push_back(PointOnSpline{p, SplineId{index}});
      return;
    }
    case CutKind::Conic: {
      const Conic& k = s.conics[index];
      if (k.start != p && k.end != p) s.constraints.push_back(PointOnConic{p, ConicId{index}});
      return;
    }
    case CutKind::Bound:
      return;
  }
}

namespace {

// Diagonal of the box around the samples, used as a measure of the curve's size for scaling
// tolerances.
double sample_diagonal(const CurveGeometry& g) {
  const auto samples = sample_curve_params(g);
  if (samples.empty()) return 0.0;
  double x0 = samples[0].point.x, x1 = x0, y0 = samples[0].point.y, y1 = y0;
  for (const CurveSample& c : samples) {
    x0 = std::min(x0, c.point.x);
    x1 = std::max(x1, c.point.x);
    y0 = std::min(y0, c.point.y);
    y1 = std::max(y1, c.point.y);
  }
  return std::hypot(x1 - x0, y1 - y0);
}

// Two arcs of one ellipse share centre, major point and minor radius. They lie on the same
// outline, so they have no separate crossings to look for. Both indices must be valid.
bool same_broken_ellipse(const Sketch& s, const PathCurve& a, const PathCurve& b) {
  const auto* ea = std::get_if<path_curve::Ellipse>(&a);
  const auto* eb = std::get_if<path_curve::Ellipse>(&b);
  if (!ea || !eb) return false;
  const Ellipse& x = s.ellipses[ea->value.index];
  const Ellipse& y = s.ellipses[eb->value.index];
  return x.center == y.center && x.major == y.major && std::abs(x.minor - y.minor) <= 1e-9;
}

}  // namespace

std::vector<TrimCut> curve_cut_points(const Sketch& s, const PathCurve& curve, const CurveGeometry& geometry) {
  const auto [lo, hi] = curve_param_range(geometry);
  const double span = std::abs(hi - lo);
  // A curve that does not resolve has no cuts. This also rejects an index out of range before
  // same_broken_ellipse uses it.
  if (!curve_geometry(s, curve)) return {};
  std::vector<TrimCut> cuts;
  for (const PathCurve& k : sketch_curves(s)) {
    if (k == curve || same_broken_ellipse(s, curve, k)) continue;
    const auto gk = curve_geometry(s, k);
    if (!gk) continue;
    // ta is the parameter on the curve being cut and the one recorded; tb belongs to the other
    // curve and is not needed.
    for (const auto& [ta, tb] : intersect_curves(geometry, *gk)) cuts.push_back({ta, cut_kind_of(k), curve_index(k)});
  }
  const std::vector<PointId> own = curve_own_points(s, curve);
  // The tolerance grows with the curve: a diagonal of 250 allows 2.5e-4, and a size below 1 still
  // allows 1e-6.
  const double on_curve = std::max(sample_diagonal(geometry), 1.0) * 1e-6;
  const auto box = curve_hull_box(geometry);
  for (PointId p : curve_end_points(s)) {
    if (std::find(own.begin(), own.end(), p) != own.end()) continue;
    const DVec2 pos = s.points[p.index].pos;
    auto tied = [&](const std::vector<Constraint>& list) {
      return std::any_of(list.begin(), list.end(), [&](const Constraint& c) { return is_point_on_constraint(curve, p, c); });
    };
    // A point constrained to the curve counts as a cut even if its present position is off the
    // curve, so it must also get past the box test. That test comes first because the
    // nearest-parameter search samples the whole curve.
    const bool held = tied(s.constraints) || tied(s.driven);
    // A point farther than the tolerance from the curve's hull box cannot lie on the curve.
    if (!held && box &&
        (pos.x < box->x0 - on_curve || pos.x > box->x1 + on_curve || pos.y < box->y0 - on_curve || pos.y > box->y1 + on_curve))
      continue;
    const double t = closest_curve_param(geometry, pos.x, pos.y);
    const DVec2 q = curve_point(geometry, t);
    if (std::hypot(q.x - pos.x, q.y - pos.y) <= on_curve || held) cuts.push_back({t, CutKind::Point, p.index});
  }
  const bool periodic = is_periodic(geometry);
  if (!periodic)
    std::erase_if(cuts, [&](const TrimCut& c) { return !(lo + span * 1e-7 < c.param && c.param < hi - span * 1e-7); });
  std::stable_sort(cuts.begin(), cuts.end(), [](const TrimCut& a, const TrimCut& b) {
    const auto o = std::strong_order(a.param, b.param);
    if (o != 0) return o < 0;
    // At exactly equal parameters a point goes before a curve, so the merge below keeps the point
    // and the new cut is tied to it.
    return a.kind == CutKind::Point && b.kind != CutKind::Point;
  });
  std::vector<TrimCut> kept;
  const double merge = std::max(span, 1.0) * 1e-7;
  for (const TrimCut& c : cuts)
    if (kept.empty() || !(std::abs(c.param - kept.back().param) < merge)) kept.push_back(c);
  // First and last may be the same place across the seam. On a circle, cuts at 0 and 2 pi - 1e-8
  // are 1e-8 apart, within the limit of about 6.3e-7, so the last is dropped.
  if (periodic && kept.size() >= 2 && span * 1e-7 > kept.front().param + span - kept.back().param) kept.pop_back();
  return kept;
}

// Gives the raw crossings in spline order: neither sorted nor merged, with crossings at the ends
// left in.
std::vector<TrimCut> spline_cuts(const Sketch& s, const CurveGeometry& geometry) {
  std::vector<TrimCut> out;
  for (std::size_t i = 0; i < s.splines.size(); ++i) {
    const auto gi = curve_geometry(s, path_curve::Spline{SplineId{i}});
    if (!gi) continue;
    for (const auto& [ta, tb] : intersect_curves(geometry, *gi)) out.push_back({ta, CutKind::Spline, i});
  }
  return out;
}

PointId make_cut_point(Sketch& s, const CurveGeometry& geometry, double param, CutKind kind, std::uint64_t index) {
  if (kind == CutKind::Point) {
    // The position is copied before push_back, which may move the list's storage. The cut gets its
    // own point, held to the existing one by a coincidence, and param is not used.
    const DVec2 pos = s.points[index].pos;
    s.points.push_back(Point{pos, false, std::nullopt});
    const PointId p{s.points.size() - 1};
    s.constraints.push_back(kind::Coincident{p, PointId{index}});
    return p;
  }
  const DVec2 q = curve_point(geometry, param);
  // The point returned may be one that already defines the cutting curve, a case in which
  // constrain_point_to_curve adds nothing.
  const PointId p = find_or_add_point(s, q.x, q.y);
  constrain_point_to_curve(s, p, kind, index);
  return p;
}

}  // namespace vx::sketch
