#pragma once
// Small pure kernels shared by the size field, the surface stage and the volume stage.
#include <array>
#include <optional>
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

// An element list with a live byte per element, as an optimisation pass keeps it.
struct OptimizationMesh {
  std::vector<std::array<std::uint32_t, 4>> elements;
  std::vector<std::uint8_t> live;
  std::vector<Point> points;
};

struct BadElement {
  double quality = 0;
  std::uint32_t element = 0;
  bool operator==(const BadElement&) const = default;
};

// Inline: the optimisation's inner loops measure tetrahedra through it.
inline std::array<Point, 4> tet_points(const std::array<std::uint32_t, 4>& v, std::span<const Point> points) {
  return {points[v[0]], points[v[1]], points[v[2]], points[v[3]]};
}
// Live elements of [first, end) whose quality is below 0.4, in id order.
std::vector<BadElement> bad_elements(const OptimizationMesh& mesh, std::uint32_t first, std::uint32_t end);
// The vertices of the listed elements other than a and b, repeats kept.
std::vector<std::uint32_t> edge_link_vertices(const OptimizationMesh& mesh, std::span<const std::uint32_t> elements,
                                              std::uint32_t a, std::uint32_t b);
// The first live listed element holding every given vertex.
std::optional<std::uint32_t> find_element_with_vertices(const OptimizationMesh& mesh,
                                                        std::span<const std::uint32_t> elements,
                                                        std::span<const std::uint32_t> vertices);
// Live slots of [first, end) whose flag is set.
std::vector<std::uint32_t> flagged_live_tets(std::span<const std::uint8_t> alive, std::uint32_t first, std::uint32_t end,
                                             std::span<const std::uint8_t> flags);
// (alpha a + beta b + gamma c) / d per axis.
Point weighted_vector_sum(double alpha, const Point& a, double beta, const Point& b, double gamma, const Point& c,
                          double d);
inline Point point_difference(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline Point vector_sum(const Point& a, const Point& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
std::vector<std::vector<Point>> loop_points(std::span<const std::vector<std::uint32_t>> loops, std::span<const Point> points);

}  // namespace vx::quorlax
