/*
 * Builds a spline between two curve ends, placing its inner points from each end's direction and,
 * for the curvature grade, its curvature. The spline is then tied to both curves by constraints
 * that refer to its id. Every check precedes the first change to the sketch.
 */
#include "sketch/tools/blend.hpp"

#include <cmath>

#include "sketch/geometry/curve_resolve.hpp"
#include "sketch/model/model.hpp"

namespace vx::sketch {
namespace {

// The constraint that keeps the blend's end tangent to the curve, by the curve's kind.
Constraint tangent_to(SplineId spline, ArcEnd end, const PathCurve& curve) {
  if (const auto* l = std::get_if<path_curve::Line>(&curve)) return kind::SplineTangent{spline, end, l->value};
  if (const auto* a = std::get_if<path_curve::Arc>(&curve))
    return kind::SplineTangentRound{spline, end, round_ref::Arc(a->value)};
  // The last argument is the curvature flag: false here, true in the curvature grade below.
  return kind::SplineJoin{spline, end, curve, false};
}

}  // namespace

std::array<PointId, 4> add_four_points(const std::array<DVec2, 4>& positions, Sketch& s) {
  std::array<PointId, 4> ids;
  for (std::size_t i = 0; i < 4; ++i) ids[i] = add_point(s, positions[i].x, positions[i].y);
  return ids;
}

std::optional<SplineId> blend_curve_ends(Sketch& s, PointId p, PointId q, bool curvature_continuous) {
  const auto a = curve_end_direction(s, p), b = curve_end_direction(s, q);
  if (!a || !b || p == q) return std::nullopt;
  // Positions are copied because adding points below may reallocate s.points.
  const DVec2 pp = s.points[p.index].pos, qq = s.points[q.index].pos;
  const double dist = std::hypot(qq.x - pp.x, qq.y - pp.y);
  if (dist < 1e-9) return std::nullopt;
  const DVec2 d = a->direction, e = b->direction;
  // Goes `along` the direction and `side` to the left of perp_of.
  auto at = [](DVec2 from, DVec2 dir, double along, double side, DVec2 perp_of) {
    return DVec2{from.x + along * dir.x - side * perp_of.y, from.y + along * dir.y + side * perp_of.x};
  };
  Spline spline;
  spline.closed = false;
  spline.construction = false;
  // The id is the index the spline will get, so no other spline may be added before the push_back.
  const SplineId id(s.splines.size());
  if (curvature_continuous) {
    const double step = 0.2 * dist;
    // At the end of a quintic Bezier curve the curvature is 4/5 * h / step², where h is the second
    // control point's offset from the tangent; hence h = 1.25 * curvature * step². With dist 10
    // and curvature 0.1, step is 2 and h is 0.5.
    const auto inner = add_four_points({at(pp, d, step, 0, d), at(pp, d, 2 * step, 1.25 * a->curvature * step * step, d),
                                        at(qq, e, 2 * step, 1.25 * b->curvature * step * step, e), at(qq, e, step, 0, e)},
                                       s);
    spline.points = {p, inner[0], inner[1], inner[2], inner[3], q};
    spline.degree = 5;
    spline.control = true;
    s.splines.push_back(std::move(spline));
    s.constraints.push_back(kind::SplineJoin{id, ArcEnd::Start, a->curve, true});
    s.constraints.push_back(kind::SplineJoin{id, ArcEnd::End, b->curve, true});
  } else {
    const double step = dist / 3;
    const DVec2 p1 = at(pp, d, step, 0, d), p2 = at(qq, e, step, 0, e);
    // Braced initialisers run left to right, so the new points are added in curve order.
    spline.points = {p, add_point(s, p1.x, p1.y), add_point(s, p2.x, p2.y), q};
    spline.degree = 3;
    spline.control = false;
    s.splines.push_back(std::move(spline));
    s.constraints.push_back(tangent_to(id, ArcEnd::Start, a->curve));
    s.constraints.push_back(tangent_to(id, ArcEnd::End, b->curve));
  }
  return id;
}

}  // namespace vx::sketch
