/*
 * Trimming works on the ellipse parameter: crossings with the other curves become angles, the pick
 * chooses the interval between two neighbouring angles, and that interval is removed. A full
 * ellipse turns into an arc by gaining end points. An arc loses an end piece, or is split in two
 * when the pick lies between two cuts. trim_ellipse checks the indices and runs this on a copy, so
 * trim_in_place may return false at any step.
 */
#include "sketch/edit/ellipse_trim.hpp"

#include <algorithm>
#include <cmath>
#include <compare>

#include "sketch/model/constraint_info.hpp"
#include "sketch/geometry/conic_ellipse_intersect.hpp"
#include "sketch/geometry/cut_points.hpp"
#include "sketch/model/deletion.hpp"
#include "sketch/edit/edit_primitives.hpp"
#include "sketch/geometry/ellipse.hpp"
#include "sketch/model/model.hpp"
#include "sketch/geometry/plane_geometry.hpp"

namespace vx::sketch {
namespace {

using plane::kTwoPi;
using plane::turn;

using plane::distance;

// True for another piece of the same ellipse, such as the twin a split creates: it shares the
// centre and major points and has the same minor. Such pieces lie on top of this one, so they give
// no separate crossings and are not used as cuts.
bool sibling(const Sketch& s, EllipseId self, std::size_t other) {
  if (other == self.index) return false;
  const Ellipse& a = s.ellipses[self.index];
  const Ellipse& b = s.ellipses[other];
  return a.center == b.center && a.major == b.major && std::abs(a.minor - b.minor) < 1e-9;
}

// A place where something meets the ellipse. `angle` is the ellipse parameter, filled in at the
// end of ellipse_cuts; Bound entries carry only an angle, for the ends of the arc being trimmed.
struct Cut {
  DVec2 at;
  CutKind kind;
  std::uint64_t index;
  double angle = 0.0;
};

// Collects the meetings unsorted and possibly repeated, for example a line end found both as a
// crossing and as a point on the curve; sort_and_merge removes the repeats.
std::vector<Cut> ellipse_cuts(const Sketch& s, EllipseId id) {
  const EllipseFrame f = ellipse_frame(s, id);
  // A length tolerance that grows with the ellipse: 5e-5 for f.a = 50, and never less than 1e-6.
  const double tol = 1e-6 * std::max(1.0, f.a);
  const auto range = ellipse_arc_range(s, id);
  // Multiplying the implicit value by f.a makes it comparable with the length tolerance. On an arc
  // the point must also lie within the arc's range.
  auto on_ellipse = [&](DVec2 p) {
    return std::abs(ellipse_implicit(f, p.x, p.y)) * f.a <= tol &&
           (!range || angle_in_range(ellipse_param(f, p.x, p.y), range->first, range->second));
  };
  std::vector<Cut> cuts;
  for (std::size_t i = 0; i < s.lines.size(); ++i) {
    if (i == s.axes.first.index || i == s.axes.second.index) continue;
    const Line& l = s.lines[i];
    const DVec2 q = s.points[l.a.index].pos, r = s.points[l.b.index].pos;
    // Turns a distance of 1e-9 into a line parameter: a line of length 10 gets 1e-10. The lower
    // bound avoids dividing by zero when both ends coincide.
    const double eps = 1e-9 / std::max(distance(r, q), 1e-12);
    for (double sv : ellipse_line_intersections(s, id, q, {r.x - q.x, r.y - q.y})) {
      if (!(sv >= -eps && sv <= 1 + eps)) continue;
      const DVec2 w{q.x + sv * (r.x - q.x), q.y + sv * (r.y - q.y)};
      // A crossing at a line's end is recorded as that point, so the new arc end is later tied to
      // the point instead of to the line.
      if (distance(q, w) <= tol)
        cuts.push_back({w, CutKind::Point, l.a.index});
      else if (distance(r, w) <= tol)
        cuts.push_back({w, CutKind::Point, l.b.index});
      else
        cuts.push_back({w, CutKind::Line, i});
    }
    // Catches ends that only touch the ellipse within tolerance, where the intersection may yield
    // no parameter inside the segment.
    for (PointId p : {l.a, l.b})
      if (on_ellipse(s.points[p.index].pos)) cuts.push_back({s.points[p.index].pos, CutKind::Point, p.index});
  }
  auto add_all = [&](CutKind kind, std::size_t count, auto&& curve, auto&& skip) {
    for (std::size_t i = 0; i < count; ++i) {
      if (skip(i)) continue;
      for (DVec2 p : ellipse_curve_points(s, id, curve(i))) cuts.push_back({p, kind, i});
    }
  };
  auto none = [](std::size_t) { return false; };
  add_all(CutKind::Circle, s.circles.size(), [](std::size_t i) { return PathCurve{path_curve::Circle{CircleId{i}}}; }, none);
  add_all(CutKind::Arc, s.arcs.size(), [](std::size_t i) { return PathCurve{path_curve::Arc{ArcId{i}}}; }, none);
  add_all(CutKind::Ellipse, s.ellipses.size(),
          [](std::size_t i) { return PathCurve{path_curve::Ellipse{EllipseId{i}}}; },
          [&](std::size_t i) { return i == id.index || sibling(s, id, i); });
  add_all(CutKind::Conic, s.conics.size(), [](std::size_t i) { return PathCurve{path_curve::Conic{ConicId{i}}}; }, none);
  add_all(CutKind::Spline, s.splines.size(), [](std::size_t i) { return PathCurve{path_curve::Spline{SplineId{i}}}; }, none);
  for (std::size_t i = 0; i < s.ellipses.size(); ++i) {
    if (i == id.index || sibling(s, id, i) || !s.ellipses[i].ends) continue;
    for (PointId p : {s.ellipses[i].ends->first, s.ellipses[i].ends->second})
      if (on_ellipse(s.points[p.index].pos)) cuts.push_back({s.points[p.index].pos, CutKind::Point, p.index});
  }
  for (Cut& c : cuts) c.angle = ellipse_param(f, c.at.x, c.at.y);
  return cuts;
}

// Leaves the cuts in ascending order, with each more than 1e-7 from the one before it. At exactly
// equal angles a Point sorts first and so survives; otherwise the smaller angle is kept.
// strong_order gives the sort a consistent order for every double value.
void sort_and_merge(std::vector<Cut>& cuts) {
  std::stable_sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) {
    const auto o = std::strong_order(a.angle, b.angle);
    if (o != 0) return o < 0;
    return a.kind == CutKind::Point && b.kind != CutKind::Point;
  });
  std::vector<Cut> kept;
  for (const Cut& c : cuts)
    if (kept.empty() || !(std::abs(c.angle - kept.back().angle) <= 1e-7)) kept.push_back(c);
  cuts = std::move(kept);
}

// A new end point at the angle, held on this ellipse and on what cut it there.
PointId end_point(Sketch& s, EllipseId id, double angle, CutKind kind, std::uint64_t index) {
  const DVec2 p = ellipse_point(s, id, angle);
  const PointId n = find_or_add_point(s, p.x, p.y);
  s.constraints.push_back(kind::PointOnEllipse{n, id});
  constrain_point_to_curve(s, n, kind, index);
  return n;
}

// True when a constraint other than the point's own PointOnEllipse on this ellipse names it, in
// either list.
bool needed(const Sketch& s, PointId f, EllipseId id) {
  const Constraint own = kind::PointOnEllipse{f, id};
  auto names = [&](const std::vector<Constraint>& list) {
    return std::any_of(list.begin(), list.end(), [&](const Constraint& c) {
      const auto e = constraint_entities(c);
      return std::find(e.points.begin(), e.points.end(), f.index) != e.points.end() && !same_constraint(c, own);
    });
  };
  return names(s.constraints) || names(s.driven);
}

// Angles are made comparable first: within one turn from 0 for a full ellipse, from the arc's
// start for an arc. Only then are they sorted and searched for the pick.
bool trim_in_place(Sketch& s, EllipseId id, double x, double y) {
  std::vector<Cut> cuts = ellipse_cuts(s, id);
  const double pick = ellipse_param(s, id, x, y);
  const auto range = ellipse_arc_range(s, id);
  if (!range) {
    for (Cut& c : cuts) c.angle = turn(c.angle);
    // One cut cannot bound a piece of a closed curve. The count is tested again below because
    // merging may leave a single cut.
    if (cuts.size() < 2) return false;
    sort_and_merge(cuts);
    if (cuts.size() < 2) return false;
    // The first and last cut may be the same place seen from both sides of angle 0. With 1e-8, 2
    // and 6.28318530 the gap is about 1.7e-8, so the last is dropped; with only two cuts, just one
    // place remains and the trim is refused.
    if (cuts.front().angle + kTwoPi - cuts.back().angle < 1e-7) {
      if (cuts.size() == 2) return false;
      cuts.pop_back();
    }
    const double p = turn(pick);
    const std::size_t n = cuts.size();
    std::size_t i = n - 1;
    for (std::size_t k = 0; k < n; ++k) {
      // The last interval runs on past a full turn to the first cut. With cuts 1, 3, 5 and a pick
      // at 0.5, the pick counts as 6.78 and falls between 5 and 7.28, so i = 2.
      const double next = k + 1 < n ? cuts[k + 1].angle : cuts[0].angle + kTwoPi;
      const double pp = p < cuts[k].angle ? p + kTwoPi : p;
      if (cuts[k].angle <= pp && pp < next) {
        i = k;
        break;
      }
    }
    // The kept arc starts where the removed piece ends. In the example above, the piece from 5
    // round to 1 goes and the arc runs from 1 to 5.
    const Cut cj = cuts[(i + 1) % n], ci = cuts[i];
    const PointId a = end_point(s, id, cj.angle, cj.kind, cj.index);
    const PointId b = end_point(s, id, ci.angle, ci.kind, ci.index);
    s.ellipses[id.index].ends = std::pair{a, b};
    return true;
  }
  const auto [start, end] = *range;
  for (Cut& c : cuts) c.angle = start + turn(c.angle - start);
  // Cuts at the arc's own ends would bound an empty piece, so they are dropped.
  std::erase_if(cuts, [&](const Cut& c) { return !(start + 1e-7 < c.angle && c.angle < end - 1e-7); });
  sort_and_merge(cuts);
  if (cuts.empty()) return false;
  std::vector<Cut> b;
  b.push_back({{}, CutKind::Bound, 0, start});
  b.insert(b.end(), cuts.begin(), cuts.end());
  b.push_back({{}, CutKind::Bound, 0, end});
  const std::size_t m = b.size() - 1;
  // A pick outside the arc is limited to its end and so selects the last piece: on an arc from 1
  // to 4, picks at 5 and at 0.5 both become 4.
  const double t = std::min(start + turn(pick - start), end);
  std::size_t h = 0;
  for (std::size_t k = 0; k < m; ++k)
    if (b[k].angle - 1e-9 <= t && t <= b[k + 1].angle + 1e-9) {
      h = k;
      break;
    }
  // Copied by value, because the push_back calls below can reallocate s.ellipses.
  const Ellipse old = s.ellipses[id.index];
  const auto [first, second] = *old.ends;
  // The pick lies between two cuts: this ellipse keeps the part before the gap and a twin takes
  // the part after it. The twin must exist before its first end is made, since the PointOnEllipse
  // names it. Both share centre and major points, and MinorEqual keeps their minors equal.
  if (h != 0 && h + 1 != m) {
    const PointId n1 = end_point(s, id, b[h].angle, b[h].kind, b[h].index);
    s.ellipses[id.index].ends = std::pair{first, n1};
    s.ellipses.push_back(Ellipse{old.center, old.major, old.minor, old.construction, std::nullopt});
    const EllipseId twin{s.ellipses.size() - 1};
    const PointId n2 = end_point(s, twin, b[h + 1].angle, b[h + 1].kind, b[h + 1].index);
    s.ellipses[twin.index].ends = std::pair{n2, second};
    s.constraints.push_back(kind::MinorEqual{id, twin});
    return true;
  }
  PointId freed, n;
  std::pair<PointId, PointId> aside;
  if (h == 0) {
    n = end_point(s, id, b[1].angle, b[1].kind, b[1].index);
    s.ellipses[id.index].ends = std::pair{n, second};
    freed = first;
    aside = {first, n};
  } else {
    n = end_point(s, id, b[h].angle, b[h].kind, b[h].index);
    s.ellipses[id.index].ends = std::pair{first, n};
    freed = second;
    aside = {n, second};
  }
  // Looks for the old end point in the role of centre, major point or arc end of another ellipse.
  const bool other_uses = std::any_of(s.ellipses.begin(), s.ellipses.end(), [&](const Ellipse& e) {
    if (&e == &s.ellipses[id.index]) return false;
    return e.center == freed || e.major == freed || (e.ends && (e.ends->first == freed || e.ends->second == freed));
  });
  // When other constraints still need the old end, the removed piece stays as a construction arc
  // from that end to the new one, tied by MinorEqual, so the point remains an arc end.
  if (needed(s, freed, id) && !other_uses) {
    s.ellipses.push_back(Ellipse{old.center, old.major, old.minor, true, aside});
    s.constraints.push_back(kind::MinorEqual{id, EllipseId{s.ellipses.size() - 1}});
    return true;
  }
  delete_with_constraint_map(s, {freed.index});
  return true;
}

}  // namespace

// The indices are checked here because the steps below use them unchecked; the copy has the same
// indices.
bool trim_ellipse(Sketch& s, EllipseId ellipse, double x, double y) {
  if (ellipse.index >= s.ellipses.size()) return false;
  const Ellipse& e = s.ellipses[ellipse.index];
  const std::size_t n = s.points.size();
  if (e.center.index >= n || e.major.index >= n || (e.ends && (e.ends->first.index >= n || e.ends->second.index >= n)))
    return false;
  return edit_on_copy(s, [&](Sketch& w) { return trim_in_place(w, ellipse, x, y); });
}

}  // namespace vx::sketch
