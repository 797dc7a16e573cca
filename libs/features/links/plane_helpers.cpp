/*
 * Each function works from its arguments alone and returns an empty optional or list where the
 * geometry gives no answer, so a caller tests the result. The plane functions derive a unit normal
 * from the frame's two axes. The frame functions first bring the four kinds of construction
 * geometry to one origin and three axes.
 */
#include "features/links/plane_helpers.hpp"

#include <cmath>
#include <numbers>

namespace vx::features {

namespace {

Point3 normal_of(const PlaneFrame& f) { return normalize_or_zero(cross(f.x_axis, f.y_axis)); }

struct Axes {
  Point3 origin, x, y, z;
};
// An axis or a point is read with the model's X, Y and Z at its own origin; a plane's third axis
// is x × y.
Axes axes_of(const ConstructionGeometry& g) {
  constexpr Point3 X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};
  if (const auto* p = std::get_if<construction_value::Plane>(&g))
    return {p->origin, p->x_dir, p->y_dir, cross(p->x_dir, p->y_dir)};
  if (const auto* f = std::get_if<construction_value::Frame>(&g)) return {f->origin, f->x_dir, f->y_dir, f->z_dir};
  if (const auto* a = std::get_if<construction_value::Axis>(&g)) return {a->origin, X, Y, Z};
  return {std::get<construction_value::Point>(g).position, X, Y, Z};
}

double reduced(double a) {
  constexpr double two_pi = 2 * std::numbers::pi;
  double r = std::fmod(a, two_pi);
  if (r < 0) r += two_pi;
  return r;
}

}  // namespace

Point2 to_sketch_coords(const PlaneFrame& f, Point3 p) { return {dot(p - f.origin, f.x_axis), dot(p - f.origin, f.y_axis)}; }

std::optional<Point3> line_plane_crossing(const PlaneFrame& plane, Point3 a, Point3 b) {
  const Point3 n = normal_of(plane);
  const Point3 d = b - a;
  const double den = dot(n, d);
  // The limit grows with the length of d but stays at least 1e-12; coincident a and b, or a zero
  // normal, give den = 0 and end here before the division.
  if (std::abs(den) < std::max(length(d), 1.0) * 1e-12) return std::nullopt;
  return a + d * (dot(n, plane.origin - a) / den);
}

std::optional<std::pair<Point3, Point3>> plane_intersection_line(const PlaneFrame& a, const PlaneFrame& b,
                                                                 double half_length) {
  const Point3 na = normal_of(a), nb = normal_of(b);
  Point3 d = cross(na, nb);
  if (!(length(d) >= 1e-9)) return std::nullopt;
  d = d * (1.0 / length(d));
  const double c = dot(na, nb), ha = dot(na, a.origin), hb = dot(nb, b.origin);
  // Solves n_a·p0 = ha and n_b·p0 = hb for p0 = α·n_b + β·n_a. With n_a = Z, ha = 0, n_b = X, hb =
  // 5: α = 5, β = 0, p0 = (5, 0, 0).
  const double alpha = (hb - ha * c) / (1 - c * c), beta = (ha - hb * c) / (1 - c * c);
  const Point3 p0 = nb * alpha + na * beta;
  const Point3 p = p0 + d * dot(a.origin - p0, d);
  return std::pair{p - d * half_length, p + d * half_length};
}

std::vector<Point3> edge_plane_crossings(const PlaneFrame& plane, const TopologyEdge& edge) {
  const Point3 n = normal_of(plane);
  const auto s = [&](Point3 q) { return dot(q - plane.origin, n); };
  std::vector<Point3> out;
  const auto collect = [&](Point3 q) {
    for (const Point3& seen : out)
      if (distance(seen, q) <= 1e-7) return;
    out.push_back(q);
  };
  const auto& pts = edge.points;
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    const double si = s(pts[i]), sj = s(pts[i + 1]);
    // A vertex on the plane counts as the start of its segment, so the last vertex needs its own
    // test after the loop. Opposite signs interpolate: si = 1, sj = −3 gives a quarter of the way.
    if (si == 0) {
      collect(pts[i]);
    } else if (sj != 0 && ((si < 0) != (sj < 0))) {
      collect(pts[i] + (pts[i + 1] - pts[i]) * (si / (si - sj)));
    }
  }
  if (!pts.empty() && s(pts.back()) == 0) collect(pts.back());
  // Polyline crossings lie on chords, so on a circular edge each is moved to the nearer of the two
  // exact points where circle and plane meet. With t the offset from the centre along k, radius 5
  // and t = 3 give w = 4. No crossing is added.
  if (edge.circle) {
    const Point3 a = normalize_or_zero(edge.circle->axis);
    Point3 h = cross(n, a);
    if (length(h) >= 1e-12) {
      h = h * (1.0 / length(h));
      const Point3 k = cross(a, h);
      const double kn = dot(k, n);
      if (std::abs(kn) >= 1e-12) {
        const Point3 centre = edge.circle->centre;
        const double t = dot(plane.origin - centre, n) / kn, r = edge.circle->radius;
        if (std::abs(t) <= r) {
          const double w = std::sqrt(r * r - t * t);
          const Point3 plus = centre + k * t + h * w, minus = centre + k * t - h * w;
          for (Point3& q : out) q = distance(q, plus) <= distance(q, minus) ? plus : minus;
        }
      }
    }
  }
  return out;
}

std::optional<Point2> nearest_point_2d(std::vector<Point2> points, Point2 reference) {
  if (points.empty()) return std::nullopt;
  Point2 best = points[0];
  for (const Point2& p : points)
    if (distance(p, reference) < distance(best, reference)) best = p;
  return best;
}

std::optional<ArcThroughPoints> arc_through_points(Point2 p1, Point2 p2, Point2 p3) {
  const double g = 2 * (p1.x * (p2.y - p3.y) + p2.x * (p3.y - p1.y) + p3.x * (p1.y - p2.y));
  if (std::abs(g) < 1e-12) return std::nullopt;
  const double s1 = dot(p1, p1), s2 = dot(p2, p2), s3 = dot(p3, p3);
  const Point2 c{(s1 * (p2.y - p3.y) + s2 * (p3.y - p1.y) + s3 * (p1.y - p2.y)) / g,
                 (s1 * (p3.x - p2.x) + s2 * (p1.x - p3.x) + s3 * (p2.x - p1.x)) / g};
  const double r = distance(p1, c);
  const double t1 = std::atan2(p1.y - c.y, p1.x - c.x), t2 = std::atan2(p2.y - c.y, p2.x - c.x),
               t3 = std::atan2(p3.y - c.y, p3.x - c.x);
  // Counter-clockwise sweeps from p1 to p2 and to p3. If p3 comes first, p2 is off that arc and
  // the ends swap: (1,0), (0,−1), (−1,0) give m = 3π/2, e = π, hence an arc from π to 2π.
  const double m = reduced(t2 - t1), e = reduced(t3 - t1);
  if (e > m) return ArcThroughPoints{c, r, p1, p3, t1, t1 + e};
  return ArcThroughPoints{c, r, p3, p1, t3, t3 + reduced(t1 - t3)};
}

Point3 vector_in_frame(const ConstructionGeometry& frame, Point3 v) {
  const Axes a = axes_of(frame);
  return {dot(v, a.x), dot(v, a.y), dot(v, a.z)};
}

Point3 point_in_frame(const ConstructionGeometry& frame, Point3 p) {
  const Axes a = axes_of(frame);
  return vector_in_frame(frame, p - a.origin);
}

// Undoes point_in_frame as long as the three axes are orthonormal.
Point3 point_from_frame(const ConstructionGeometry& frame, Point3 c) {
  const Axes a = axes_of(frame);
  return a.origin + a.x * c.x + a.y * c.y + a.z * c.z;
}

}  // namespace vx::features
