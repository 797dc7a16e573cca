/*
 * Evaluates, inverts, splits and stores conics given by three control points and a weight. Point
 * tests go through the coordinates of the control triangle, which yield both the inside test and
 * an implicit equation that other curves can be solved against. conic_head and conic_tail return
 * pieces as plain geometry with an unclamped rho, and set_conic writes such geometry into the
 * sketch, clamping rho and sparing an apex point that something else uses.
 */
#include "sketch/geometry/conic.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "sketch/model/model.hpp"

namespace vx::sketch {
namespace {

// Floor for the divisors in conic_head and conic_tail, which keeps them above zero.
constexpr double kEps = 2.220446049250313e-16;

DVec2 lerp_w(DVec2 a, double wa, DVec2 b, double wb, double den) {
  return {(wa * a.x + wb * b.x) / den, (wa * a.y + wb * b.y) / den};
}

double dist2(DVec2 a, double x, double y) { return (a.x - x) * (a.x - x) + (a.y - y) * (a.y - y); }

// Coordinates of a point as r * p0 + s * p1 + u * p2 with r + s + u = 1. The flag starts true, so
// a default value means there is no usable triangle.
struct TriangleCoords {
  bool degenerate = true;
  double s = 0.0, u = 0.0, r = 0.0;
};

TriangleCoords triangle_coords(const ConicCurve& k, double x, double y) {
  const DVec2 e1{k.p1.x - k.p0.x, k.p1.y - k.p0.y}, e2{k.p2.x - k.p0.x, k.p2.y - k.p0.y};
  const double den = e1.x * e2.y - e1.y * e2.x;
  if (std::abs(den) < 1e-18) return {};
  const DVec2 d{x - k.p0.x, y - k.p0.y};
  TriangleCoords c;
  c.degenerate = false;
  c.s = (d.x * e2.y - d.y * e2.x) / den;
  c.u = (e1.x * d.y - e1.y * d.x) / den;
  c.r = 1.0 - c.s - c.u;
  return c;
}

}  // namespace

double clamp_rho(double rho) { return std::clamp(rho, 0.01, 0.99); }
// Maps rho 0.5 to weight 1 and 0.75 to 3; the clamp keeps the divisor at 0.01 or more.
double rho_weight(double rho) {
  const double r = clamp_rho(rho);
  return r / (1.0 - r);
}

ConicCurve conic_geometry(const Sketch& s, ConicId conic) {
  const Conic& c = s.conics[conic.index];
  return ConicCurve{rho_weight(c.rho), s.points[c.start.index].pos, s.points[c.apex.index].pos,
                    s.points[c.end.index].pos};
}

DVec2 conic_point(DVec2 p0, DVec2 p1, DVec2 p2, double w, double t) {
  const double a = (1 - t) * (1 - t), b = 2 * t * (1 - t) * w, c = t * t;
  const double d = a + b + c;
  return {(a * p0.x + b * p1.x + c * p2.x) / d, (a * p0.y + b * p1.y + c * p2.y) / d};
}

// The distance can have several local minima along the curve, so 257 samples choose the
// neighbourhood first. The strict comparison gives ties to the smaller parameter.
double conic_param(const ConicCurve& k, double x, double y) {
  auto dist = [&](double t) { return dist2(conic_point(k, t), x, y); };
  double best = 0.0, dmin = dist(0.0);
  for (int i = 1; i <= 256; ++i) {
    const double t = i / 256.0, d = dist(t);
    if (d < dmin) {
      best = t;
      dmin = d;
    }
  }
  double lo = std::max(best - 1.0 / 256, 0.0), hi = std::min(best + 1.0 / 256, 1.0);
  // Each round keeps two thirds of the interval, so 60 rounds shrink it by about 3e-11. The
  // midpoint is returned, so a nearest point at the start can come back as a tiny positive value
  // instead of exactly 0.
  for (int i = 0; i < 60; ++i) {
    const double third = (hi - lo) / 3, a = lo + third, b = hi - third;
    if (dist(b) > dist(a))
      hi = b;
    else
      lo = a;
  }
  return (lo + hi) / 2;
}

double conic_param(const Sketch& s, ConicId conic, double x, double y) {
  return conic_param(conic_geometry(s, conic), x, y);
}

bool inside_conic_triangle(const ConicCurve& k, double x, double y) {
  const TriangleCoords c = triangle_coords(k, x, y);
  return !c.degenerate && c.s >= -1e-9 && c.u >= -1e-9 && c.r >= -1e-9;
}

bool inside_conic_triangle(const Sketch& s, ConicId conic, double x, double y) {
  return inside_conic_triangle(conic_geometry(s, conic), x, y);
}

// On the curve s^2 equals 4 w^2 r u: with w = 1 and t = 0.5, s is 0.5 and r and u are 0.25, so the
// value is 0. It is positive at the apex and negative at the middle of the chord, and that sign
// change is what root scans look for.
double conic_implicit(const ConicCurve& k, double x, double y) {
  const TriangleCoords c = triangle_coords(k, x, y);
  if (c.degenerate) return std::numeric_limits<double>::quiet_NaN();
  return c.s * c.s - 4.0 * k.weight * k.weight * c.r * c.u;
}

// De Casteljau subdivision in weighted coordinates: the new apex lies on the side from p0 to p1,
// and the new end is the curve point at t.
ConicPiece conic_head(const ConicCurve& k, double t) {
  const double w = k.weight;
  const double d = (1 - t) * (1 - t) + 2 * t * (1 - t) * w + t * t;
  ConicPiece p;
  p.p0 = k.p0;
  p.p1 = lerp_w(k.p0, 1 - t, k.p1, t * w, std::max((1 - t) + t * w, kEps));
  p.p2 = conic_point(k, t);
  // The piece's end weights are 1 and d, so the middle weight is divided by sqrt(d) to bring both
  // ends back to 1. Weight 3 split at t = 0.5 has middle weight 2 and d = 2, which gives about
  // 1.414 and rho about 0.586.
  const double w2 = std::max(((1 - t) + t * w) / std::sqrt(std::max(d, kEps)), 1e-6);
  p.rho = w2 / (1 + w2);
  return p;
}

// Mirror image of conic_head: the new apex lies on the side from p1 to p2, and the start is the
// curve point at t.
ConicPiece conic_tail(const ConicCurve& k, double t) {
  const double w = k.weight;
  const double d = (1 - t) * (1 - t) + 2 * t * (1 - t) * w + t * t;
  ConicPiece p;
  p.p0 = conic_point(k, t);
  p.p1 = lerp_w(k.p1, (1 - t) * w, k.p2, t, std::max((1 - t) * w + t, kEps));
  p.p2 = k.p2;
  const double w2 = std::max(((1 - t) * w + t) / std::sqrt(std::max(d, kEps)), 1e-6);
  p.rho = w2 / (1 + w2);
  return p;
}

namespace {

// True when moving the apex point would disturb something besides this conic; the origin and fixed
// points count as well. An entity kind that refers to points has to be tested here, or set_conic
// would move its geometry along with the apex.
bool apex_shared(const Sketch& s, ConicId conic, PointId apex) {
  const std::uint64_t p = apex.index;
  if (p == s.origin.index || s.points[p].fixed) return true;
  for (const Line& l : s.lines)
    if (l.a.index == p || l.b.index == p) return true;
  for (const Circle& c : s.circles)
    if (c.center.index == p) return true;
  for (const Arc& a : s.arcs)
    if (a.center.index == p) return true;
  for (const Spline& sp : s.splines) {
    for (PointId q : sp.points)
      if (q.index == p) return true;
    if ((sp.handles.first && sp.handles.first->index == p) || (sp.handles.second && sp.handles.second->index == p))
      return true;
    for (const auto& [a, b] : sp.inner)
      if (a.index == p || b.index == p) return true;
  }
  for (const Ellipse& e : s.ellipses) {
    if (e.center.index == p || e.major.index == p) return true;
    if (e.ends && (e.ends->first.index == p || e.ends->second.index == p)) return true;
  }
  for (std::size_t i = 0; i < s.conics.size(); ++i) {
    // The conic itself names this point as its apex, which must not count as sharing.
    if (i == conic.index) continue;
    const Conic& k = s.conics[i];
    if (k.start.index == p || k.end.index == p || k.apex.index == p) return true;
  }
  for (const Text& t : s.texts)
    if (t.anchor.index == p) return true;
  return point_has_constraints(s, apex);
}

PointId append_free_point(Sketch& s, DVec2 pos) {
  s.points.push_back(Point{pos, false, std::nullopt});
  return PointId{s.points.size() - 1};
}

}  // namespace

// start and end are read just when their flag is set; without it the conic keeps that end point at
// its present position.
void set_conic(Sketch& s, ConicId conic, DVec2 start, DVec2 apex, DVec2 end, double rho, bool new_start,
               bool new_end) {
  const PointId old_apex = s.conics[conic.index].apex;
  PointId apex_id = old_apex;
  // Sharing is tested while the conic still refers to the old apex, and the answer decides between
  // moving that point and appending a new one.
  if (apex_shared(s, conic, old_apex))
    apex_id = append_free_point(s, apex);
  else
    s.points[old_apex.index].pos = apex;
  Conic& c = s.conics[conic.index];
  c.apex = apex_id;
  if (new_start) c.start = append_free_point(s, start);
  Conic& c2 = s.conics[conic.index];
  if (new_end) c2.end = append_free_point(s, end);
  s.conics[conic.index].rho = clamp_rho(rho);
}

}  // namespace vx::sketch
