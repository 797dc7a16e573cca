#pragma once
// Small pure kernels shared by the size field, the surface stage and the volume stage.
#include <array>
#include <span>
#include <vector>

#include "quorlax/mesher/bvh.hpp"

namespace vx::quorlax {

// Unit normals (b - a) x (c - a); the zero vector for a degenerate triangle.
std::vector<Point> triangle_normals(std::span<const Triangle> triangles);

// The triangles as three points each, in input order.
std::vector<Triangle> triangle_points(std::span<const std::array<std::uint32_t, 3>> triangles,
                                      std::span<const Point> points);

Point triangle_centroid(const Point& a, const Point& b, const Point& c);

}  // namespace vx::quorlax
