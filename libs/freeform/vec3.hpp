#pragma once
// Small vector arithmetic on the cage's 64-bit points, shared by the freeform sources.
#include <cmath>

#include "doc-model/records/reference_records.hpp"

namespace vx::freeform {

using Vec3 = doc::Vec3;

inline Vec3 operator+(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline Vec3 operator-(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline Vec3 operator*(const Vec3& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
inline Vec3 operator*(double s, const Vec3& a) { return a * s; }
inline Vec3 operator/(const Vec3& a, double s) { return {a[0] / s, a[1] / s, a[2] / s}; }
inline Vec3& operator+=(Vec3& a, const Vec3& b) {
  a[0] += b[0], a[1] += b[1], a[2] += b[2];
  return a;
}
inline double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline double length(const Vec3& a) { return std::sqrt(dot(a, a)); }
inline double distance(const Vec3& a, const Vec3& b) { return length(a - b); }

// v / |v| when the reciprocal of the length is finite and positive, else the zero vector.
inline Vec3 normalise_or_zero(const Vec3& v) {
  const double inv = 1.0 / std::sqrt(dot(v, v));
  if (!std::isfinite(inv) || !(inv > 0.0)) return {0.0, 0.0, 0.0};
  return v * inv;
}

}  // namespace vx::freeform
