#include "quorlax/mesher/volume_kernels.hpp"

#include "quorlax/mesher/geometry.hpp"

namespace vx::quorlax {

std::vector<Point> triangle_normals(std::span<const Triangle> triangles) {
  std::vector<Point> out;
  out.reserve(triangles.size());
  for (const Triangle& t : triangles) {
    const Point n = geo::cross(geo::sub(t[1], t[0]), geo::sub(t[2], t[0]));
    const double l2 = geo::dot(n, n);
    out.push_back(l2 > 0 ? geo::scale(n, 1 / std::sqrt(l2)) : n);
  }
  return out;
}

std::vector<Triangle> triangle_points(std::span<const std::array<std::uint32_t, 3>> triangles,
                                      std::span<const Point> points) {
  std::vector<Triangle> out;
  out.reserve(triangles.size());
  for (const auto& t : triangles) out.push_back({points[t[0]], points[t[1]], points[t[2]]});
  return out;
}

Point triangle_centroid(const Point& a, const Point& b, const Point& c) {
  return {(a[0] + b[0] + c[0]) / 3, (a[1] + b[1] + c[1]) / 3, (a[2] + b[2] + c[2]) / 3};
}

}  // namespace vx::quorlax
