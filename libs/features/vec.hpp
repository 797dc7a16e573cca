#pragma once
// Small vector arithmetic on the kernel-neutral points, for the geometry of this module.
#include <cmath>
#include <limits>

#include "kernel/traits/curves.hpp"

namespace vx::features {

using kernel::traits::Point2;
using kernel::traits::Point3;

inline Point3 operator+(Point3 a, Point3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Point3 operator-(Point3 a, Point3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Point3 operator-(Point3 a) { return {-a.x, -a.y, -a.z}; }
inline Point3 operator*(Point3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline Point3 operator*(double s, Point3 a) { return a * s; }
inline double dot(Point3 a, Point3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Point3 cross(Point3 a, Point3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(Point3 a) { return std::sqrt(dot(a, a)); }
inline double distance(Point3 a, Point3 b) { return length(a - b); }

// Scaled by the reciprocal of its length when that is a finite positive number, else zero.
inline Point3 normalize_or_zero(Point3 a) {
  const double inv = 1.0 / length(a);
  if (!(inv > 0.0) || !std::isfinite(inv)) return {0, 0, 0};
  return a * inv;
}
inline bool is_zero(Point3 a) { return a.x == 0.0 && a.y == 0.0 && a.z == 0.0; }

inline Point2 operator+(Point2 a, Point2 b) { return {a.x + b.x, a.y + b.y}; }
inline Point2 operator-(Point2 a, Point2 b) { return {a.x - b.x, a.y - b.y}; }
inline Point2 operator*(Point2 a, double s) { return {a.x * s, a.y * s}; }
inline double dot(Point2 a, Point2 b) { return a.x * b.x + a.y * b.y; }
inline double length(Point2 a) { return std::hypot(a.x, a.y); }
inline double distance(Point2 a, Point2 b) { return length(a - b); }

}  // namespace vx::features

namespace vx::features {

// A unit vector perpendicular to the unit n: n × X, or n × Y when n is near X.
inline Point3 perpendicular_unit(Point3 n) {
  return normalize_or_zero(cross(n, std::abs(n.x) < 0.9 ? Point3{1, 0, 0} : Point3{0, 1, 0}));
}
// A unit vector perpendicular to the unit v: X, or Y when v is near X, less its part along v.
inline Point3 perpendicular_unit_projected(Point3 v) {
  const Point3 c = std::abs(v.x) < 0.9 ? Point3{1, 0, 0} : Point3{0, 1, 0};
  return normalize_or_zero(c - v * dot(c, v));
}

}  // namespace vx::features
