/*
 * Lengthens an arc along its own circle until it meets the next curve. Crossings of the whole
 * circle with the other geometry are gathered first, then measured as angles travelled from the
 * end nearer the pick, and the smallest one inside the gap wins. That end moves there and gets a
 * fresh point, bound to the arc and to the curve it reached. The work runs on a copy, so a failed
 * attempt leaves the caller's sketch as it was.
 */
#include "sketch/edit/arc_extend.hpp"

#include <cmath>
#include <numbers>

#include "sketch/geometry/circle_line.hpp"
#include "sketch/geometry/conic_ellipse_intersect.hpp"
#include "sketch/edit/crossings.hpp"
#include "sketch/geometry/cut_points.hpp"
#include "sketch/model/deletion.hpp"
#include "sketch/edit/edit_primitives.hpp"
#include "sketch/geometry/plane_geometry.hpp"

namespace vx::sketch {

namespace {

using plane::pos;
using plane::turn;
using plane::kTwoPi;

// Works on the full circle, since the arc does not yet cover the gap it will grow into. The two
// axis lines and the arc itself are left out, and another arc counts just where the point lies
// within its own sweep.
std::vector<Crossing> circle_candidates(const Sketch& s, ArcId self, DVec2 c, double r) {
  std::vector<Crossing> out;
  for (std::size_t i = 0; i < s.lines.size(); ++i) {
    if (i == s.axes.first.index || i == s.axes.second.index) continue;
    const DVec2 a = pos(s, s.lines[i].a), b = pos(s, s.lines[i].b), d{b.x - a.x, b.y - a.y};
    for (double t : segment_circle_roots(a, d, c, r))
      if (t >= -1e-9 && t <= 1.000000001) out.push_back({{a.x + t * d.x, a.y + t * d.y}, CutKind::Line, i});
  }
  for (std::size_t i = 0; i < s.circles.size(); ++i)
    for (DVec2 p : circle_circle_points(c, r, pos(s, s.circles[i].center), s.circles[i].radius))
      out.push_back({p, CutKind::Circle, i});
  for (std::size_t i = 0; i < s.arcs.size(); ++i) {
    if (i == self.index) continue;
    const Arc& o = s.arcs[i];
    const DVec2 oc = pos(s, o.center);
    for (DVec2 p : circle_circle_points(c, r, oc, o.radius))
      if (on_arc_angle(oc, o.start, o.end, p)) out.push_back({p, CutKind::Arc, i});
  }
  for (std::size_t i = 0; i < s.ellipses.size(); ++i)
    for (DVec2 p : ellipse_circle_intersections(s, EllipseId{i}, c, r)) out.push_back({p, CutKind::Ellipse, i});
  for (std::size_t i = 0; i < s.conics.size(); ++i)
    for (DVec2 p : conic_circle_intersections(s, ConicId{i}, c, r)) out.push_back({p, CutKind::Conic, i});
  const CurveGeometry full = ArcCurve{r, 0.0, kTwoPi, c};
  for (const TrimCut& k : spline_cuts(s, full)) out.push_back({curve_point(full, k.param), CutKind::Spline, k.index});
  return out;
}

bool extend_in_place(Sketch& s, ArcId id, double x, double y) {
  const Arc arc = s.arcs[id.index];
  const DVec2 c = pos(s, arc.center);
  const double r = arc.radius;
  const std::vector<Crossing> candidates = circle_candidates(s, id, c, r);
  const DVec2 pe{c.x + r * std::cos(arc.end), c.y + r * std::sin(arc.end)};
  const DVec2 ps{c.x + r * std::cos(arc.start), c.y + r * std::sin(arc.start)};
  const bool moves_end = std::hypot(x - pe.x, y - pe.y) <= std::hypot(x - ps.x, y - ps.y);
  const double gap = (arc.start - arc.end) + kTwoPi;
  const Crossing* best = nullptr;
  double best_w = 0.0;
  for (const Crossing& q : candidates) {
    const double theta = std::atan2(q.point.y - c.y, q.point.x - c.x);
    // Angle travelled from the moving end into the gap, forwards for the end and backwards for the
    // start. For an arc from 0 to 90 degrees the gap is 270, and a crossing at 180 is 90 away from
    // the end but 180 away from the start.
    const double w = turn(moves_end ? theta - arc.end : arc.start - theta);
    // The margins reject a curve that already touches the moving end or the opposite one, so the
    // arc cannot close into a full circle.
    if (!(1e-7 < w && w < gap - 1e-7)) continue;
    if (!best || w < best_w) {
      best = &q;
      best_w = w;
    }
  }
  if (!best) return false;
  const ArcEnd end = moves_end ? ArcEnd::End : ArcEnd::Start;
  if (moves_end)
    s.arcs[id.index].end += best_w;
  else
    s.arcs[id.index].start -= best_w;
  const double phi = moves_end ? s.arcs[id.index].end : s.arcs[id.index].start;
  s.points.push_back(Point{{c.x + r * std::cos(phi), c.y + r * std::sin(phi)}, false, std::nullopt});
  const PointId fresh{s.points.size() - 1};
  std::optional<PointId> old;
  for (const Constraint& k : s.constraints)
    if (const auto* a = std::get_if<kind::ArcEndpoint>(&k); a && a->a == id && a->end == end) old = a->p;
  const Crossing win = *best;
  if (old) {
    // The binding moves to the fresh point before the old point is deleted, so the deletion does
    // not find it attached to the old one.
    for (Constraint& k : s.constraints)
      if (auto* a = std::get_if<kind::ArcEndpoint>(&k); a && a->p == *old && a->a == id && a->end == end) a->p = fresh;
    constrain_point_to_curve(s, fresh, win.kind, win.index);
    delete_with_constraint_map(s, {old->index});
  } else {
    s.constraints.push_back(kind::ArcEndpoint{fresh, id, end});
    constrain_point_to_curve(s, fresh, win.kind, win.index);
  }
  return true;
}

}  // namespace

bool extend_arc(Sketch& s, ArcId arc, double x, double y) {
  if (arc.index >= s.arcs.size() || s.arcs[arc.index].center.index >= s.points.size()) return false;
  return edit_on_copy(s, [&](Sketch& w) { return extend_in_place(w, arc, x, y); });
}

}  // namespace vx::sketch
