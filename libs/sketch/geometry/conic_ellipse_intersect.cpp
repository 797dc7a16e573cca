/*
 * Finds where a conic or an ellipse crosses another curve. Lines are solved as quadratics, while
 * circles and the implicit equations of other conics and ellipses are handled by scanning a
 * function along this curve for zeros. Bounding boxes are compared first to avoid needless scans,
 * and crossings_with then picks the method from the other curve's kind. Hits on the full
 * underlying curve are filtered down to the part that exists, such as an arc's sweep or a conic's
 * control triangle.
 */
#include "sketch/geometry/conic_ellipse_intersect.hpp"

#include <algorithm>
#include <cmath>

#include "sketch/geometry/conic.hpp"
#include "sketch/geometry/curve_resolve.hpp"
#include "sketch/geometry/ellipse.hpp"
#include "sketch/geometry/intersect.hpp"
#include "sketch/geometry/plane_geometry.hpp"
#include "sketch/model/splines.hpp"

namespace vx::sketch {
namespace {

using plane::kTwoPi;
using plane::turn;

// An ellipse without an arc range is complete and is scanned over one full turn.
std::pair<double, double> scan_range(const Sketch& s, EllipseId e) {
  const auto r = ellipse_arc_range(s, e);
  return r ? *r : std::pair{0.0, kTwoPi};
}

// The conic's end at t = 1 is a point of its own, so a zero exactly there has to be reported.
std::vector<double> along_conic(const std::function<double(double)>& f) {
  return scan_roots(f, 0.0, 1.0 / 256, 256, true);
}

// On a full ellipse the last sample is the first point again, so a zero there is not reported a
// second time.
std::vector<double> along_ellipse(const Sketch& s, EllipseId e, const std::function<double(double)>& f) {
  const auto [lo, hi] = scan_range(s, e);
  return scan_roots(f, lo, (hi - lo) / 720, 720, false);
}

bool on_ellipse_range(const Sketch& s, EllipseId e, DVec2 p) {
  const auto r = ellipse_arc_range(s, e);
  return !r || angle_in_range(ellipse_param(s, e, p.x, p.y), r->first, r->second);
}

DVec2 centre_of(const Sketch& s, PointId p) { return s.points[p.index].pos; }

// Curves whose hull boxes lie apart cannot meet; this spares sampling them against each other.
bool apart(const Sketch& s, const CurveGeometry& self, const PathCurve& other) {
  // A curve without geometry counts as not apart, so the crossing search still runs.
  const auto g = curve_geometry(s, other);
  return g && hull_boxes_apart(self, *g);
}

}  // namespace

// Samples f at n + 1 points and reports sign changes between neighbours and samples that are
// exactly zero. A zero sample is reported once, by the step that starts from it: for x - 0.5 with
// a = 0 and h = 0.25, the step ending at 0.5 has product 0 and the next one records 0.5.
std::vector<double> scan_roots(const std::function<double(double)>& f, double a, double h, std::size_t n,
                               bool final_zero) {
  std::vector<double> out;
  double prev = a, fprev = f(a), fx = fprev;
  for (std::size_t i = 1; i <= n; ++i) {
    const double x = a + static_cast<double>(i) * h;
    fx = f(x);
    if (fprev != 0.0) {  // NaN is not zero and never changes sign
      if (fprev * fx < 0) {
        double lo = prev, hi = x;
        for (int k = 0; k < 60; ++k) {
          // lo stays on the side that has the sign of fprev, so the root remains between lo and
          // hi.
          const double mid = (lo + hi) / 2;
          if (f(mid) * fprev > 0)
            lo = mid;
          else
            hi = mid;
        }
        out.push_back((lo + hi) / 2);
      }
    } else {
      out.push_back(prev);
    }
    prev = x;
    fprev = fx;
  }
  // No step starts from the last sample, so a zero there needs this extra test.
  if (final_zero && n > 0 && fx == 0.0) out.push_back(prev);
  return out;
}

// Returns pairs of the parameter along l + c * d and the conic parameter t. The pairs are not
// sorted, and a tangent line can give the same pair twice.
std::vector<std::pair<double, double>> conic_line_intersections(const Sketch& s, ConicId conic, DVec2 l, DVec2 d) {
  const double dd = d.x * d.x + d.y * d.y;
  if (dd < 1e-24) return {};
  const ConicCurve k = conic_geometry(s, conic);
  // Signed offset from the line, scaled by the length of d and zero on the line.
  auto sigma = [&](DVec2 p) { return d.x * (p.y - l.y) - d.y * (p.x - l.x); };
  const double s0 = sigma(k.p0), s1 = sigma(k.p1), s2 = sigma(k.p2), w = k.weight;
  // The offsets of the control points blend like the curve's numerator, so its zeros are those of
  // alpha t^2 + beta t + gamma. Offsets -0.5, 1.5, -0.5 with w = 1 give -4, 4, -0.5 and the roots
  // 0.854 and 0.146.
  const double alpha = s0 - 2 * w * s1 + s2, beta = 2 * (w * s1 - s0), gamma = s0;
  // The coefficients grow with the length of d, so tolerances are relative to the largest one. A
  // conic lying along the line makes all three zero and yields no roots.
  const double scale = std::max({std::abs(alpha), std::abs(beta), std::abs(gamma), 2.2250738585072014e-308});
  const double tol = 1e-12 * scale;
  std::vector<double> roots;
  if (std::abs(alpha) <= tol) {
    if (std::abs(beta) > tol) roots.push_back(-gamma / beta);
  } else {
    const double disc = beta * beta - 4 * alpha * gamma;
    if (disc >= -1e-12 * scale * scale) {
      const double sq = std::sqrt(std::max(disc, 0.0));
      roots.push_back((-beta - sq) / (2 * alpha));
      roots.push_back((-beta + sq) / (2 * alpha));
    }
  }
  std::vector<std::pair<double, double>> out;
  for (double t : roots) {
    // Written as a negated range test so that a NaN root is dropped too. Roots just outside the
    // ends are clamped onto them.
    if (!(t >= -1e-9 && t <= 1.000000001)) continue;
    t = std::clamp(t, 0.0, 1.0);
    const DVec2 p = conic_point(k, t);
    out.emplace_back(((p.x - l.x) * d.x + (p.y - l.y) * d.y) / dd, t);
  }
  return out;
}

std::vector<DVec2> conic_circle_intersections(const Sketch& s, ConicId conic, DVec2 centre, double radius) {
  const ConicCurve k = conic_geometry(s, conic);
  std::vector<DVec2> out;
  // The circle is passed as a full-turn arc so that it can use the same box test.
  if (hull_boxes_apart(k, ArcCurve{radius, 0.0, kTwoPi, centre})) return out;
  for (double t : along_conic([&](double t) {
         const DVec2 p = conic_point(k, t);
         return std::hypot(p.x - centre.x, p.y - centre.y) - radius;
       }))
    out.push_back(conic_point(k, t));
  return out;
}

// Returns parameters along l + c * d, the smaller first.
std::vector<double> ellipse_line_intersections(const Sketch& s, EllipseId ellipse, DVec2 l, DVec2 d) {
  const EllipseFrame f = ellipse_frame(s, ellipse);
  const DVec2 g{l.x - f.c.x, l.y - f.c.y};
  // Dividing by the half axes turns the ellipse into a unit circle and leaves line parameters
  // unchanged. For half axes 2 and 1 at the origin, l = (-4, 0) and d = (1, 0) give a = 0.25, b =
  // -2, k = 3, hence c = 2 and c = 6, the points x = -2 and x = 2.
  const DVec2 p{(g.x * f.u.x + g.y * f.u.y) / f.a, (g.x * f.v.x + g.y * f.v.y) / f.b};
  const DVec2 dd{(d.x * f.u.x + d.y * f.u.y) / f.a, (d.x * f.v.x + d.y * f.v.y) / f.b};
  const double a = dd.x * dd.x + dd.y * dd.y;
  if (a < 1e-18) return {};
  const double b = 2 * (p.x * dd.x + p.y * dd.y), k = p.x * p.x + p.y * p.y - 1;
  const double disc = b * b - 4 * a * k;
  if (disc < -1e-9 * std::max(b * b + std::abs(4 * a * k), 1e-30)) return {};
  const double sq = std::sqrt(std::max(disc, 0.0));
  const auto range = ellipse_arc_range(s, ellipse);
  std::vector<double> out;
  for (double c : {(-b - sq) / (2 * a), (-b + sq) / (2 * a)}) {
    const DVec2 q{l.x + c * d.x, l.y + c * d.y};
    // The quadratic knows the whole ellipse, so hits outside an elliptical arc's range are dropped
    // here.
    if (!range || angle_in_range(ellipse_param(f, q.x, q.y), range->first, range->second)) out.push_back(c);
  }
  return out;
}

std::vector<DVec2> ellipse_circle_intersections(const Sketch& s, EllipseId ellipse, DVec2 centre, double radius) {
  const EllipseFrame f = ellipse_frame(s, ellipse);
  std::vector<DVec2> out;
  if (const auto self = curve_geometry(s, path_curve::Ellipse{ellipse});
      self && hull_boxes_apart(*self, ArcCurve{radius, 0.0, kTwoPi, centre}))
    return out;
  for (double t : along_ellipse(s, ellipse, [&](double t) {
         const DVec2 p = ellipse_point(f, t);
         return std::hypot(p.x - centre.x, p.y - centre.y) - radius;
       }))
    out.push_back(ellipse_point(f, t));
  return out;
}

// Tests the angle alone, so p must already be on the arc's circle. Sweep and point are both taken
// as offsets from arc.start, and the 1e-9 admits a point at the end angle.
bool point_on_arc_angle(const Arc& arc, DVec2 centre, DVec2 p) {
  const double phi = std::atan2(p.y - centre.y, p.x - centre.x);
  return turn(arc.end - arc.start) + 1e-9 >= turn(phi - arc.start);
}

namespace {

// The crossings of a conic or an ellipse with another curve. `at` evaluates this curve, `roots` finds the
// parameters along it where a function of the parameter vanishes, `circle_hits` gives its closed-form
// crossings with a circle, and `segment_hits` appends those with a segment q + s d, 0 <= s < 1.
template <class At, class Roots, class CircleHits, class SegmentHits>
std::vector<DVec2> crossings_with(const Sketch& s, const PathCurve& other, At at, Roots roots,
                                  CircleHits circle_hits, SegmentHits segment_hits) {
  // A kind of curve that none of the tests below matches leaves this empty.
  std::vector<DVec2> out;
  // Scans the other curve's equation along this one, then lets keep reject zeros that belong to
  // the equation but not to the drawn curve.
  const auto implicit_hits = [&](auto implicit, auto keep) {
    for (double t : roots([&](double t) { return implicit(at(t)); })) {
      const DVec2 p = at(t);
      if (keep(p)) out.push_back(p);
    }
  };
  if (const auto* c = std::get_if<path_curve::Circle>(&other)) {
    const Circle& ci = s.circles[c->value.index];
    return circle_hits(centre_of(s, ci.center), ci.radius);
  }
  if (const auto* a = std::get_if<path_curve::Arc>(&other)) {
    const Arc& arc = s.arcs[a->value.index];
    const DVec2 c = centre_of(s, arc.center);
    for (DVec2 p : circle_hits(c, arc.radius))
      if (point_on_arc_angle(arc, c, p)) out.push_back(p);
    return out;
  }
  if (const auto* e = std::get_if<path_curve::Ellipse>(&other)) {
    const EllipseFrame g = ellipse_frame(s, e->value);
    implicit_hits([&](DVec2 p) { return ellipse_implicit(g, p.x, p.y); },
                  [&](DVec2 p) { return on_ellipse_range(s, e->value, p); });
    return out;
  }
  if (const auto* o = std::get_if<path_curve::Conic>(&other)) {
    const ConicCurve g = conic_geometry(s, o->value);
    // A flat control triangle makes conic_implicit NaN, which scan_roots does not take for a root,
    // so such a conic gives no hits.
    implicit_hits([&](DVec2 p) { return conic_implicit(g, p.x, p.y); },
                  [&](DVec2 p) { return inside_conic_triangle(g, p.x, p.y); });
    return out;
  }
  if (const auto* sp = std::get_if<path_curve::Spline>(&other)) {
    // The spline is replaced by a polyline, so hits are as exact as that sampling. Segments
    // exclude their far end, which keeps a crossing at a shared vertex from being counted twice.
    const std::vector<DVec2> poly = spline_curve(s, sp->value, 32);
    for (std::size_t i = 0; i + 1 < poly.size(); ++i)
      segment_hits(poly[i], DVec2{poly[i + 1].x - poly[i].x, poly[i + 1].y - poly[i].y}, out);
  }
  return out;
}

}  // namespace

std::vector<DVec2> conic_curve_points(const Sketch& s, ConicId conic, const PathCurve& other) {
  const ConicCurve k = conic_geometry(s, conic);
  if (apart(s, k, other)) return {};
  return crossings_with(
      s, other, [&](double t) { return conic_point(k, t); },
      [](const std::function<double(double)>& f) { return along_conic(f); },
      [&](DVec2 c, double r) { return conic_circle_intersections(s, conic, c, r); },
      [&](DVec2 q, DVec2 d, std::vector<DVec2>& out) {
        // sv runs along the polyline segment; the point itself is taken from the conic, so it lies
        // on this curve.
        for (const auto& [sv, t] : conic_line_intersections(s, conic, q, d))
          if (sv >= 0.0 && sv < 1.0) out.push_back(conic_point(k, t));
      });
}

std::vector<DVec2> ellipse_curve_points(const Sketch& s, EllipseId ellipse, const PathCurve& other) {
  const EllipseFrame f = ellipse_frame(s, ellipse);
  // Without resolved geometry the box test is skipped and the full search runs.
  if (const auto self = curve_geometry(s, path_curve::Ellipse{ellipse}); self && apart(s, *self, other)) return {};
  return crossings_with(
      s, other, [&](double t) { return ellipse_point(f, t); },
      [&](const std::function<double(double)>& g) { return along_ellipse(s, ellipse, g); },
      [&](DVec2 c, double r) { return ellipse_circle_intersections(s, ellipse, c, r); },
      [&](DVec2 q, DVec2 d, std::vector<DVec2>& out) {
        for (double sv : ellipse_line_intersections(s, ellipse, q, d))
          if (sv >= 0.0 && sv < 1.0) out.push_back({q.x + sv * d.x, q.y + sv * d.y});
      });
}

}  // namespace vx::sketch
