/*
 * Gives sketch curves a form that runs past their ends, then converts between parameters and
 * points on it. A line becomes endless, an arc its whole circle, and a spline a sampled polyline,
 * which alone keeps its ends. The quick parameter search and the closest-point search share the
 * same parameter, so either result can go back into the point evaluation. They differ only for
 * ellipses, where the closest-point search refines further.
 */
#include "sketch/geometry/join_curve.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sketch/model/splines.hpp"

namespace vx::sketch {
namespace {

double dist2(DVec2 a, DVec2 b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

// Strictly nearer in the IEEE total order, so a NaN distance never wins over a number.
bool nearer(double a, double b) { return std::strong_order(a, b) < 0; }

// The second axis is the first turned a quarter counter-clockwise, (-axis.y, axis.x).
DVec2 ellipse_at(const join::Ellipse& e, double t) {
  const double ca = e.semi_major * std::cos(t), sb = e.semi_minor * std::sin(t);
  return {e.center.x + ca * e.axis.x - sb * e.axis.y, e.center.y + ca * e.axis.y + sb * e.axis.x};
}

}  // namespace

// Only the entity's own index is checked; the point ids it holds must be valid.
std::optional<JoinCurve> join_curve(const Sketch& s, const PathCurve& curve) {
  auto pos = [&](PointId p) { return s.points[p.index].pos; };
  if (const auto* l = std::get_if<path_curve::Line>(&curve)) {
    if (l->value.index >= s.lines.size()) return std::nullopt;
    const DVec2 a = pos(s.lines[l->value.index].a), b = pos(s.lines[l->value.index].b);
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    // Written as a negation so a NaN length is refused too.
    if (!(len > 0)) return std::nullopt;
    return join::Line{a, {(b.x - a.x) / len, (b.y - a.y) / len}};
  }
  if (const auto* c = std::get_if<path_curve::Circle>(&curve)) {
    if (c->value.index >= s.circles.size()) return std::nullopt;
    const Circle& k = s.circles[c->value.index];
    return join::Ellipse{k.radius, k.radius, pos(k.center), {1, 0}};
  }
  if (const auto* a = std::get_if<path_curve::Arc>(&curve)) {
    if (a->value.index >= s.arcs.size()) return std::nullopt;
    const Arc& k = s.arcs[a->value.index];
    return join::Ellipse{k.radius, k.radius, pos(k.center), {1, 0}};
  }
  if (const auto* e = std::get_if<path_curve::Ellipse>(&curve)) {
    if (e->value.index >= s.ellipses.size()) return std::nullopt;
    const Ellipse& k = s.ellipses[e->value.index];
    const DVec2 c = pos(k.center), m = pos(k.major);
    const double len = std::hypot(m.x - c.x, m.y - c.y);
    if (!(len > 0)) return std::nullopt;
    return join::Ellipse{len, std::abs(k.minor), c, {(m.x - c.x) / len, (m.y - c.y) / len}};
  }
  if (const auto* sp = std::get_if<path_curve::Spline>(&curve)) {
    if (sp->value.index >= s.splines.size()) return std::nullopt;
    std::vector<DVec2> pts = spline_curve(s, sp->value, 32);
    if (pts.size() < 2) return std::nullopt;
    return join::Polyline{std::move(pts)};
  }
  return std::nullopt;
}

// Lines and ellipses take any t. A polyline clamps: negative t gives its first point, t past its
// length the last. Along (0,0), (3,0), (3,4), t = 5 uses up 3 on the first piece and lands at
// (3,2).
DVec2 join_curve_point(const JoinCurve& c, double t) {
  if (const auto* l = std::get_if<join::Line>(&c)) return {l->origin.x + t * l->direction.x, l->origin.y + t * l->direction.y};
  if (const auto* e = std::get_if<join::Ellipse>(&c)) return ellipse_at(*e, t);
  const auto& pts = std::get<join::Polyline>(c).points;
  if (pts.empty()) return {0, 0};
  double s = std::max(t, 0.0);
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    const DVec2 a = pts[i], v{pts[i + 1].x - a.x, pts[i + 1].y - a.y};
    const double sq = v.x * v.x + v.y * v.y;
    const double len = sq > 0 ? std::sqrt(sq) : 0.0;
    if (s <= len) return len > 0 ? DVec2{a.x + s / len * v.x, a.y + s / len * v.y} : a;
    s -= len;
  }
  return pts.back();
}

double join_curve_param(const JoinCurve& c, double x, double y) {
  const DVec2 p{x, y};
  if (const auto* l = std::get_if<join::Line>(&c))
    return (p.x - l->origin.x) * l->direction.x + (p.y - l->origin.y) * l->direction.y;
  if (const auto* e = std::get_if<join::Ellipse>(&c)) {
    double best = 0.0, best_d = dist2(ellipse_at(*e, 0.0), p);
    for (int k = 1; k < 360; ++k) {
      const double t = k * std::numbers::pi / 180, d = dist2(ellipse_at(*e, t), p);
      // Strict comparison keeps the lower angle on a tie, so the centre of a circle tends to give
      // 0.
      if (nearer(d, best_d)) {
        best = t;
        best_d = d;
      }
    }
    return best;
  }
  const auto& pts = std::get<join::Polyline>(c).points;
  if (pts.size() < 2) return 0.0;
  double along = 0.0, best = 0.0, best_d = 0.0;
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    const DVec2 h = pts[i], l{pts[i + 1].x - h.x, pts[i + 1].y - h.y};
    const double ll = l.x * l.x + l.y * l.y;
    // The floor on ll turns a zero-length piece into r = 0 instead of 0/0.
    const double r = std::clamp(((p.x - h.x) * l.x + (p.y - h.y) * l.y) / std::max(ll, 1e-300), 0.0, 1.0);
    const double d = dist2({h.x + r * l.x, h.y + r * l.y}, p);
    const double len = std::sqrt(ll);
    if (i == 0 || d < best_d) {
      best_d = d;
      // Whole pieces passed plus the part of this one: on (0,0), (3,0), (3,4), the point (5,1) is
      // nearest to (3,1), giving 3 + 0.25 * 4 = 4.
      best = along + r * len;
    }
    along += len;
  }
  return best;
}

JoinClosest closest_on_join_curve(const JoinCurve& c, double x, double y) {
  double t = 0.0;
  if (const auto* e = std::get_if<join::Ellipse>(&c)) {
    const DVec2 p{x, y};
    // Equal semi-axes allow a direct angle, measured from the axis; at the centre atan2 gives 0.
    if (std::abs(e->semi_major - e->semi_minor) <= std::max(e->semi_major, 1.0) * 1e-12) {
      const DVec2 d{p.x - e->center.x, p.y - e->center.y};
      t = std::atan2(d.y * e->axis.x - d.x * e->axis.y, d.x * e->axis.x + d.y * e->axis.y);
    } else {
      double best_d = dist2(ellipse_at(*e, 0.0), p);
      // An ellipse can have two local nearest points, so a coarse scan of the whole turn picks the
      // start for the local search.
      for (int k = 1; k < 64; ++k) {
        const double a = k * 2 * std::numbers::pi / 64, d = dist2(ellipse_at(*e, a), p);
        if (nearer(d, best_d)) {
          t = a;
          best_d = d;
        }
      }
      // Starts at the scan spacing, 2 pi / 64. Each round either moves t by the step or halves it,
      // so the distance never grows; t may end slightly below 0.
      double step = 0.09817477042468103;
      for (int i = 0; i < 40; ++i) {
        const double here = dist2(ellipse_at(*e, t), p);
        if (nearer(dist2(ellipse_at(*e, t - step), p), here))
          t -= step;
        else if (nearer(dist2(ellipse_at(*e, t + step), p), here))
          t += step;
        else
          step /= 2;
      }
    }
  } else {
    t = join_curve_param(c, x, y);
  }
  // The point is evaluated from t itself, so the two agree.
  return {t, join_curve_point(c, t)};
}

}  // namespace vx::sketch
