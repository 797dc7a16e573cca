/*
 * Turns a circle into the arc that is left after removing the piece under the pick. Everything
 * that meets the circle becomes a hit with an angle and a target; the hits are sorted, merged and
 * searched for the interval holding the pick. The rest of the circle becomes a new arc whose ends
 * are tied to the two neighbouring targets. Constraints on the circle are rewritten for the arc
 * before the circle is deleted, and the result reports both the index map and the constraints
 * flagged during rewriting.
 */
#include "sketch/edit/circle_trim.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <numbers>

#include "sketch/geometry/circle_line.hpp"
#include "sketch/geometry/conic_ellipse_intersect.hpp"
#include "sketch/edit/crossings.hpp"
#include "sketch/model/deletion.hpp"
#include "sketch/edit/edit_primitives.hpp"
#include "sketch/model/model.hpp"
#include "sketch/geometry/plane_geometry.hpp"
#include "sketch/edit/trim_queries.hpp"

namespace vx::sketch {

namespace {

using plane::pos;
using plane::turn;
using plane::kTwoPi;

// A place where the circle can be cut: the angle about its centre, and the curve or point that the
// new arc end will be tied to.
struct Hit {
  double angle;
  CurveTarget target;
};

std::optional<CircleTrimResult> trim_in_place(Sketch& s, CircleId id, double x, double y) {
  const Circle circle = s.circles[id.index];
  const DVec2 m = pos(s, circle.center);
  const double r = circle.radius;
  if (r <= 2.220446049250313e-16) return std::nullopt;
  const double e = std::max(r, 1.0) * 1e-6;
  auto angle = [&](DVec2 p) { return std::atan2(p.y - m.y, p.x - m.x); };
  auto on_circle = [&](DVec2 p) { return std::abs(std::hypot(p.x - m.x, p.y - m.y) - r) <= e; };
  std::vector<Hit> hits;
  for (std::size_t i = 0; i < s.lines.size(); ++i) {
    if (i == s.axes.first.index || i == s.axes.second.index) continue;
    const Line& l = s.lines[i];
    const DVec2 a = pos(s, l.a), b = pos(s, l.b), j{b.x - a.x, b.y - a.y};
    // Turns a distance of 1e-9 into a line parameter: on a line of length 10 the slack is 1e-10.
    // The lower limit on the length avoids dividing by zero.
    const double slack = 1e-9 / std::max(std::hypot(j.x, j.y), 1e-12);
    for (double t : segment_circle_roots(a, j, m, r)) {
      if (!(t >= -slack && t <= 1 + slack)) continue;
      const DVec2 p{a.x + t * j.x, a.y + t * j.y};
      CurveTarget target{CutKind::Line, i};
      // A crossing at a line's end is credited to the end point rather than the line. With a
      // radius of 20 the tolerance is 2e-5.
      if (std::hypot(p.x - a.x, p.y - a.y) <= e)
        target = {CutKind::Point, l.a.index};
      else if (std::hypot(p.x - b.x, p.y - b.y) <= e)
        target = {CutKind::Point, l.b.index};
      hits.push_back({angle(p), target});
    }
    // Catches ends that stop just short of the circle, where the root falls outside the segment.
    // Repeated hits are merged further down.
    for (PointId p : {l.a, l.b})
      if (on_circle(pos(s, p))) hits.push_back({angle(pos(s, p)), {CutKind::Point, p.index}});
  }
  for (PointId p : curve_end_points(s))
    if (on_circle(pos(s, p))) hits.push_back({angle(pos(s, p)), {CutKind::Point, p.index}});
  for (std::size_t i = 0; i < s.circles.size(); ++i) {
    if (i == id.index) continue;
    for (DVec2 p : circle_circle_points(m, r, pos(s, s.circles[i].center), s.circles[i].radius))
      hits.push_back({angle(p), {CutKind::Circle, i}});
  }
  for (std::size_t i = 0; i < s.arcs.size(); ++i) {
    const Arc& a = s.arcs[i];
    const DVec2 c = pos(s, a.center);
    for (DVec2 p : circle_circle_points(m, r, c, a.radius))
      if (on_arc_angle(c, a.start, a.end, p)) hits.push_back({angle(p), {CutKind::Arc, i}});
  }
  for (std::size_t i = 0; i < s.ellipses.size(); ++i)
    for (DVec2 p : ellipse_circle_intersections(s, EllipseId{i}, m, r)) hits.push_back({angle(p), {CutKind::Ellipse, i}});
  for (std::size_t i = 0; i < s.conics.size(); ++i)
    for (DVec2 p : conic_circle_intersections(s, ConicId{i}, m, r)) hits.push_back({angle(p), {CutKind::Conic, i}});
  for (const TrimCut& c : spline_cuts(s, ArcCurve{r, 0.0, kTwoPi, m})) hits.push_back({c.param, {CutKind::Spline, c.index}});

  for (Hit& h : hits) h.angle = turn(h.angle);
  std::stable_sort(hits.begin(), hits.end(),
                   [](const Hit& a, const Hit& b) { return std::strong_order(a.angle, b.angle) < 0; });
  std::vector<Hit> h;
  for (const Hit& k : hits)
    if (h.empty() || !(std::abs(k.angle - h.back().angle) < 1e-7)) h.push_back(k);
  // Angles just above 0 and just below a full turn are the same place, which the sorted pass
  // cannot see. The last hit is dropped, but its target is kept if it is a point and the first
  // one's is not.
  if (h.size() >= 2 && h.front().angle + kTwoPi - h.back().angle < 1e-7) {
    const Hit dropped = h.back();
    h.pop_back();
    if (dropped.target.kind == CutKind::Point && h.front().target.kind != CutKind::Point)
      h.front().target = dropped.target;
  }
  if (h.size() < 2) return std::nullopt;
  const double p = turn(angle({x, y}));
  const std::size_t n = h.size();
  std::size_t removed = n - 1;
  for (std::size_t k = 0; k < n; ++k) {
    // The last interval runs over the zero angle to the first hit. With hits at 1 and 4 and a pick
    // at 0.5, the pick is read as about 6.78 and lies between 4 and 7.28, so the second interval
    // is removed.
    const double next = k + 1 < n ? h[k + 1].angle : h[0].angle + kTwoPi;
    const double pp = p < h[k].angle ? p + kTwoPi : p;
    if (h[k].angle <= pp && pp < next) {
      removed = k;
      break;
    }
  }
  // The kept arc starts where the removed piece ends and runs round to where that piece begins. In
  // the example above it goes from 1 to 4.
  const Hit& at_start = h[(removed + 1) % n];
  const Hit& at_end = h[removed];
  const double start = at_start.angle;
  double end = at_end.angle;
  if (!(end > start)) end += kTwoPi;
  const auto [arc, ps, pe] = add_arc(s, circle.center, r, start, end);

  auto held = [&](const auto& pred) {
    return std::any_of(s.constraints.begin(), s.constraints.end(), pred) ||
           std::any_of(s.driven.begin(), s.driven.end(), pred);
  };
  CircleToArc ctx{id, arc, circle.center, {}};
  std::vector<std::pair<ArcEnd, LineId>> tangents;
  for (const auto& [hit, point, which] : {std::tuple{at_start, ps, ArcEnd::Start}, std::tuple{at_end, pe, ArcEnd::End}}) {
    const CurveTarget& t = hit.target;
    if (t.kind == CutKind::Point) {
      const PointId x_id{t.index};
      ctx.ends.push_back({x_id, point, which});
      const bool on = held([&](const Constraint& c) {
        const auto* k = std::get_if<kind::PointOnCircle>(&c);
        return k && k->p == x_id && k->c == id;
      });
      // If a PointOnCircle constraint already holds the point, none is added here; the pair
      // recorded in ctx.ends is there for its conversion below.
      if (!on) attach_point_to_curve(s, point, t);
      continue;
    }
    // A line tangent to the circle gives an end tangency on the arc in place of a point-on-line
    // tie.
    if (t.kind == CutKind::Line && held([&](const Constraint& c) {
          const auto* k = std::get_if<kind::Tangent>(&c);
          return k && k->c == id && k->l.index == t.index;
        })) {
      tangents.emplace_back(which, LineId{t.index});
      continue;
    }
    attach_point_to_curve(s, point, t);
  }
  for (const auto& [which, line] : tangents) s.constraints.push_back(kind::ArcTangent{arc, which, line});
  std::vector<std::uint64_t> halved;
  for (std::size_t i = 0; i < s.constraints.size(); ++i)
    if (auto c = circle_constraint_to_arc(s, s.constraints[i], ctx)) {
      // Rewritten in place, so the indices in halved still fit the list that the deletion map
      // describes.
      s.constraints[i] = std::move(c->first);
      if (c->second) halved.push_back(i);
    }
  for (Constraint& k : s.driven)
    if (auto c = circle_constraint_to_arc(s, k, ctx)) k = std::move(c->first);
  CircleTrimResult out;
  out.map = delete_items(s, {}, {}, {id.index}, {}, {});
  // Deleting the circle can shift or remove constraints, so the flagged indices are translated
  // through the map and removed ones are left out.
  for (std::uint64_t i : halved)
    if (out.map[i]) out.changed.push_back(*out.map[i]);
  return out;
}

}  // namespace

std::optional<CircleTrimResult> trim_circle_with_map(Sketch& s, CircleId circle, double x, double y) {
  if (circle.index >= s.circles.size() || s.circles[circle.index].center.index >= s.points.size()) return std::nullopt;
  return edit_on_copy(s, [&](Sketch& w) { return trim_in_place(w, circle, x, y); });
}

bool trim_circle(Sketch& s, CircleId circle, double x, double y) {
  return trim_circle_with_map(s, circle, x, y).has_value();
}

}  // namespace vx::sketch
