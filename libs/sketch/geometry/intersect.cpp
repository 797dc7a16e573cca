/*
 * Finds where two curves cross by sampling both, intersecting the chords, and refining each hit on
 * the true curves. Hull boxes come first and can end the search before any sampling; chord boxes
 * then prune the pairs. A refined pair is kept only if both parameters lie on their curves, the
 * two points agree and the position is new. The tolerances follow the size of the sampled curves,
 * so the same steps serve small and large sketches.
 */
#include "sketch/geometry/intersect.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "sketch/geometry/curve_eval.hpp"
#include "sketch/geometry/plane_geometry.hpp"

namespace vx::sketch {
namespace {

struct Box {
  double x0, y0, x1, y1;
};

// Box i belongs to the chord from sample i to i + 1, so one index serves boxes and samples alike.
// Fewer than two samples give no boxes and therefore no crossings.
std::vector<Box> segment_boxes(const std::vector<CurveSample>& s) {
  std::vector<Box> out;
  if (s.size() < 2) return out;
  out.reserve(s.size() - 1);
  for (std::size_t i = 0; i + 1 < s.size(); ++i) {
    const DVec2 p = s[i].point, q = s[i + 1].point;
    out.push_back({std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)});
  }
  return out;
}

// The floor keeps the tolerances built from this above zero when the samples coincide.
double diagonal(const std::vector<CurveSample>& s) {
  if (s.empty()) return 1e-9;
  double x0 = s[0].point.x, x1 = x0, y0 = s[0].point.y, y1 = y0;
  for (const CurveSample& c : s) {
    x0 = std::min(x0, c.point.x);
    x1 = std::max(x1, c.point.x);
    y0 = std::min(y0, c.point.y);
    y1 = std::max(y1, c.point.y);
  }
  return std::max(std::hypot(x1 - x0, y1 - y0), 1e-9);
}

using plane::distance;

}  // namespace

// Sampled chords lie inside the hull boxes, so apart boxes give nothing without sampling.
std::optional<CurveBox> curve_hull_box(const CurveGeometry& g) {
  auto of_points = [](const auto& pts) -> std::optional<CurveBox> {
    if (pts.empty()) return std::nullopt;
    CurveBox b{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
    for (const DVec2& p : pts)
      b = {std::min(b.x0, p.x), std::min(b.y0, p.y), std::max(b.x1, p.x), std::max(b.y1, p.y)};
    return b;
  };
  std::optional<CurveBox> out;
  if (const auto* l = std::get_if<LineCurve>(&g)) {
    out = of_points(std::vector<DVec2>{l->base, {l->base.x + l->delta.x, l->base.y + l->delta.y}});
  } else if (const auto* a = std::get_if<ArcCurve>(&g)) {
    const double r = std::abs(a->radius);
    out = CurveBox{a->center.x - r, a->center.y - r, a->center.x + r, a->center.y + r};
  } else if (const auto* e = std::get_if<EllipseCurve>(&g)) {
    const double ma = std::abs(e->major_radius), mi = std::abs(e->minor_radius);
    const DVec2 u = e->major_axis;
    // Half extents of a turned ellipse, exact for a unit axis: radii 2 and 1 along (0.6, 0.8) give
    // hx = hypot(1.2, 0.8) = 1.442.
    const double hx = std::hypot(ma * u.x, mi * u.y), hy = std::hypot(ma * u.y, mi * u.x);
    out = CurveBox{e->center.x - hx, e->center.y - hy, e->center.x + hx, e->center.y + hy};
  } else if (const auto* k = std::get_if<ConicCurve>(&g)) {
    // Only positive weights keep the curve inside the triangle of its control points, so other
    // weights get no box.
    if (k->weight > 0) out = of_points(std::vector<DVec2>{k->p0, k->p1, k->p2});
  } else if (const auto* sp = std::get_if<SplineCurve>(&g)) {
    out = of_points(sp->control_points);
  }
  if (out && !(std::isfinite(out->x0) && std::isfinite(out->y0) && std::isfinite(out->x1) && std::isfinite(out->y1)))
    return std::nullopt;
  return out;
}

bool hull_boxes_apart(const CurveGeometry& a, const CurveGeometry& b) {
  const auto ha = curve_hull_box(a), hb = curve_hull_box(b);
  // An unknown box must not rule out a crossing, so the full search runs.
  if (!ha || !hb) return false;
  const double grow = 1e-8 * std::max({std::hypot(ha->x1 - ha->x0, ha->y1 - ha->y0),
                                       std::hypot(hb->x1 - hb->x0, hb->y1 - hb->y0), 1e-9});
  return ha->x1 + grow < hb->x0 || hb->x1 + grow < ha->x0 || ha->y1 + grow < hb->y0 || hb->y1 + grow < ha->y0;
}

std::vector<std::pair<double, double>> intersect_curves(const CurveGeometry& a, const CurveGeometry& b) {
  if (hull_boxes_apart(a, b)) return {};
  const std::vector<CurveSample> sa = sample_curve_params(a), sb = sample_curve_params(b);
  const std::vector<Box> ba = segment_boxes(sa), bb = segment_boxes(sb);
  const double scale = std::max(diagonal(sa), diagonal(sb));
  const double box_tol = scale * 1e-9, converge = scale * 1e-12, singular = scale * scale * 1e-18;
  // Unlike the other tolerances this one stops shrinking below scale 1: scale 100 accepts a gap of
  // 1e-5, scale 0.01 still 1e-7.
  const double accept = std::max(scale, 1.0) * 1e-7;
  const auto [alo, ahi] = curve_param_range(a);
  const auto [blo, bhi] = curve_param_range(b);
  const double tol_a = std::abs(ahi - alo) * 1e-9, tol_b = std::abs(bhi - blo) * 1e-9;
  const bool per_a = is_periodic(a), per_b = is_periodic(b);

  std::vector<std::pair<double, double>> out;
  std::vector<DVec2> found;  // positions on a of the pairs kept
  for (std::size_t k = 0; k < ba.size(); ++k) {
    const Box& A = ba[k];
    for (std::size_t i = 0; i < bb.size(); ++i) {
      const Box& B = bb[i];
      if (A.x1 + box_tol < B.x0 || B.x1 + box_tol < A.x0 || A.y1 + box_tol < B.y0 || B.y1 + box_tol < A.y0)
        continue;
      const DVec2 p0 = sa[k].point, q0 = sb[i].point;
      const DVec2 dp{sa[k + 1].point.x - p0.x, sa[k + 1].point.y - p0.y};
      const DVec2 dq{sb[i + 1].point.x - q0.x, sb[i + 1].point.y - q0.y};
      const double cross = dp.x * dq.y - dq.x * dp.y;
      if (std::abs(cross) < 1e-24) continue;
      // Solves p0 + s dp = q0 + u dq for the chord fractions s and u.
      const double s = ((q0.x - p0.x) * dq.y - dq.x * (q0.y - p0.y)) / cross;
      const double u = ((q0.x - p0.x) * dp.y - dp.x * (q0.y - p0.y)) / cross;
      // The slack keeps a crossing at a shared sample from slipping between two chords; a double
      // hit is dropped below. The negated form also skips NaN.
      if (!(s >= -1e-6 && s <= 1.000001 && u >= -1e-6 && u <= 1.000001)) continue;
      double ta = sa[k].param + s * (sa[k + 1].param - sa[k].param);
      double tb = sb[i].param + u * (sb[i + 1].param - sb[i].param);
      // Newton on a(ta) - b(tb) = 0, started from the chord crossing. It stops early at nearly
      // parallel tangents, where the step would blow up; whatever it reached still has to pass the
      // tests below.
      for (int it = 0; it < 40; ++it) {
        const DVec2 pa = curve_point(a, ta), pb = curve_point(b, tb);
        const DVec2 f{pa.x - pb.x, pa.y - pb.y};
        if (std::hypot(f.x, f.y) <= converge) break;
        const DVec2 ja = curve_tangent(a, ta), jb = curve_tangent(b, tb);
        const double det = ja.y * jb.x - ja.x * jb.y;
        if (std::abs(det) < singular) break;
        ta += (jb.y * f.x - jb.x * f.y) / det;
        tb += (ja.y * f.x - ja.x * f.y) / det;
        // Periodic parameters are brought back after each step, so a long step cannot leave them
        // turns away.
        if (per_a) ta = normalize_curve_param(a, ta);
        if (per_b) tb = normalize_curve_param(b, tb);
      }
      const auto ta2 = param_on_curve(a, ta, tol_a);
      if (!ta2) continue;
      const auto tb2 = param_on_curve(b, tb, tol_b);
      if (!tb2) continue;
      const DVec2 pa = curve_point(a, *ta2);
      if (distance(pa, curve_point(b, *tb2)) > accept) continue;
      // Compared by position, not parameter, so a crossing hit from neighbouring chords or at the
      // seam of a closed curve counts once. The first pair found stays.
      if (std::any_of(found.begin(), found.end(), [&](DVec2 q) { return distance(q, pa) <= accept; })) continue;
      found.push_back(pa);
      out.emplace_back(*ta2, *tb2);
    }
  }
  return out;
}

}  // namespace vx::sketch
