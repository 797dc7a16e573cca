#pragma once
// Arithmetic on the records' three-component vectors (doc::Vec3, a plain array), for the code that builds
// and measures 3D sketch geometry. Brought in by using-declarations, so that a file's own helpers of
// the same name are never hidden.
#include <array>
#include <cmath>

namespace vx::doc::vec3 {

using V = std::array<double, 3>;

inline V sub(const V& a, const V& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline V add(const V& a, const V& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline V scale(const V& a, double k) { return {a[0] * k, a[1] * k, a[2] * k}; }
inline V mid(const V& a, const V& b) { return scale(add(a, b), 0.5); }
inline double dot(const V& a, const V& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline V cross(const V& a, const V& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline double length(const V& a) { return std::sqrt(dot(a, a)); }
inline bool finite(const V& a) { return std::isfinite(a[0]) && std::isfinite(a[1]) && std::isfinite(a[2]); }

// From p to the whole line through a and b; a = b gives the distance to a.
inline double distance_to_line(const V& p, const V& a, const V& b) {
  const V d = sub(b, a);
  const double inverse = 1.0 / length(d);
  const V u = std::isfinite(inverse) && inverse > 0.0 ? scale(d, inverse) : V{};
  const V ap = sub(p, a);
  return length(sub(ap, scale(u, dot(ap, u))));
}

}  // namespace vx::doc::vec3
