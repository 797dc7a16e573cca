/*
 * Scores a tetrahedron by three times its inradius over its circumradius: 1 when regular, 0 when
 * flat, negative when its orientation is negative.
 */
#include "quorlax/mesher/quality.hpp"

#include <algorithm>
#include <cmath>

namespace vx::quorlax {

namespace {

struct V3 {
  double x, y, z;
};
V3 sub(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double norm(V3 a) { return std::sqrt(dot(a, a)); }

}  // namespace

double tet_quality(const Point& p0, const Point& p1, const Point& p2, const Point& p3) {
  const V3 a = sub(p1, p0), b = sub(p2, p0), c = sub(p3, p0);
  const V3 bc = cross(b, c), ca = cross(c, a), ab = cross(a, b);
  // The face opposite p0 has edges b - a and c - a: its doubled normal is ab + bc + ca.
  const V3 opposite{ab.x + bc.x + ca.x, ab.y + bc.y + ca.y, ab.z + bc.z + ca.z};
  const double area = 0.5 * (norm(ab) + norm(bc) + norm(ca) + norm(opposite));
  if (!(area > 0)) return 0;
  // Signed, and the sign carries through to q.
  const double volume = dot(a, bc) / 6;
  if (volume == 0) return 0;
  const double aa = dot(a, a), bb = dot(b, b), cc = dot(c, c);
  const V3 n{aa * bc.x + bb * ca.x + cc * ab.x, aa * bc.y + bb * ca.y + cc * ab.y, aa * bc.z + bb * ca.z + cc * ab.z};
  // The inradius is 3 * volume / area; the divisor is the circumradius. Three unit legs at right
  // angles give 3 * 0.211 / 0.866, about 0.73.
  const double q = (3 * volume / area * 3) / (norm(n) / (12 * std::abs(volume)));
  if (!std::isfinite(q)) return 0;
  // Rounding can push a regular element just above 1.
  return std::min(q, 1.0);
}

}  // namespace vx::quorlax
