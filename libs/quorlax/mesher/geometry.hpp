#pragma once
// Small vector helpers on the mesher's points, and the saturating grid coordinates that the welding
// grid and the size field's thinning share.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "quorlax/core/fem_mesh.hpp"

namespace vx::quorlax::geo {

inline Point sub(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline Point add(const Point& a, const Point& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline Point scale(const Point& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
inline double dot(const Point& a, const Point& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline Point cross(const Point& a, const Point& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline double norm(const Point& a) { return std::sqrt(dot(a, a)); }
inline double dist2(const Point& a, const Point& b) {
  const Point d = sub(a, b);
  return dot(d, d);
}
inline double dist(const Point& a, const Point& b) { return std::sqrt(dist2(a, b)); }
inline Point lerp(const Point& a, const Point& b, double t) { return add(a, scale(sub(b, a), t)); }
inline Point midpoint(const Point& a, const Point& b) {
  return {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
}

// floor(v) as a signed 64-bit integer: NaN counts as 0, values beyond the range saturate.
inline std::int64_t floor_i64(double v) {
  if (std::isnan(v)) return 0;
  const double f = std::floor(v);
  if (f >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  if (f <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(f);
}

// The IEEE-754 total order key of a double: -0 before +0, NaN after +infinity (positive NaNs).
inline std::int64_t total_order_key(double v) {
  std::int64_t bits;
  static_assert(sizeof bits == sizeof v);
  __builtin_memcpy(&bits, &v, sizeof bits);
  return bits ^ static_cast<std::int64_t>(static_cast<std::uint64_t>(bits >> 63) >> 1);
}
inline bool total_less(double a, double b) { return total_order_key(a) < total_order_key(b); }

// Axis-aligned box; min and max of coordinates ignore NaN operands.
struct Box {
  Point min{INFINITY, INFINITY, INFINITY};
  Point max{-INFINITY, -INFINITY, -INFINITY};
  void add(const Point& p) {
    for (int a = 0; a < 3; ++a) {
      if (std::isnan(p[a])) continue;
      min[a] = std::min(min[a], p[a]);
      max[a] = std::max(max[a], p[a]);
    }
  }
  void add(const Box& b) {
    add(b.min);
    add(b.max);
  }
  bool empty() const { return !(min[0] <= max[0]); }
  // Square root of the summed squared extents, each clamped at 0; 0 for an empty box.
  double diagonal() const {
    double s = 0;
    for (int a = 0; a < 3; ++a) {
      const double e = std::max(max[a] - min[a], 0.0);
      if (std::isfinite(e)) s += e * e;
    }
    return std::sqrt(s);
  }
  double distance2(const Point& p) const {
    double s = 0;
    for (int a = 0; a < 3; ++a) {
      const double d = std::max({min[a] - p[a], 0.0, p[a] - max[a]});
      s += d * d;
    }
    return s;
  }
};

}  // namespace vx::quorlax::geo
