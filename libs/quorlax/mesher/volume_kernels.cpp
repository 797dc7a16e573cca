/*
 * Turns index lists over shared point arrays into coordinates, normals and filtered element lists,
 * each returned as a new value with the inputs left unchanged. The functions keep no state and
 * need no call order; the triangles gathered by triangle_points have the form triangle_normals
 * takes. Indices and ranges are used unchecked, so callers must keep them within the arrays they
 * pass.
 */
#include "quorlax/mesher/volume_kernels.hpp"

#include <algorithm>

#include "quorlax/mesher/geometry.hpp"
#include "quorlax/mesher/quality.hpp"

namespace vx::quorlax {

std::vector<Point> triangle_normals(std::span<const Triangle> triangles) {
  std::vector<Point> out;
  out.reserve(triangles.size());
  for (const Triangle& t : triangles) {
    const Point n = geo::cross(geo::sub(t[1], t[0]), geo::sub(t[2], t[0]));
    const double l2 = geo::dot(n, n);
    // The guard avoids dividing by zero and still pushes an entry, so normal i belongs to triangle
    // i. For (0,0,0), (2,0,0), (0,3,0), n is (0,0,6), l2 is 36, and scaling by 1/6 gives (0,0,1).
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

std::vector<BadElement> bad_elements(const OptimizationMesh& mesh, std::uint32_t first, std::uint32_t end) {
  std::vector<BadElement> out;
  for (std::uint32_t i = first; i < end; ++i) {
    if (mesh.live[i] != 1) continue;
    const auto p = tet_points(mesh.elements[i], mesh.points);
    const double q = tet_quality(p[0], p[1], p[2], p[3]);
    // The bound is strict: an element of quality exactly 0.4 is not listed.
    if (q < 0.4) out.push_back({q, i});
  }
  return out;
}

std::vector<std::uint32_t> edge_link_vertices(const OptimizationMesh& mesh, std::span<const std::uint32_t> elements,
                                              std::uint32_t a, std::uint32_t b) {
  std::vector<std::uint32_t> out;
  for (std::uint32_t e : elements) {
    for (std::uint32_t v : mesh.elements[e]) {
      // Around an edge enclosed by five tetrahedra, each adds its two other vertices, giving ten
      // entries for five distinct vertices. The live byte is not consulted here.
      if (v != a && v != b) out.push_back(v);
    }
  }
  return out;
}

std::optional<std::uint32_t> find_element_with_vertices(const OptimizationMesh& mesh,
                                                        std::span<const std::uint32_t> elements,
                                                        std::span<const std::uint32_t> vertices) {
  for (std::uint32_t e : elements) {
    if (mesh.live[e] != 1) continue;
    const auto& v = mesh.elements[e];
    // Vertex order does not matter, and an empty vertex list matches the first live element. When
    // two live elements share a queried face, the order of the list decides.
    if (std::all_of(vertices.begin(), vertices.end(), [&](std::uint32_t x) { return std::find(v.begin(), v.end(), x) != v.end(); })) {
      return e;
    }
  }
  return std::nullopt;
}

std::vector<std::uint32_t> flagged_live_tets(std::span<const std::uint8_t> alive, std::uint32_t first, std::uint32_t end,
                                             std::span<const std::uint8_t> flags) {
  std::vector<std::uint32_t> out;
  for (std::uint32_t i = first; i < end; ++i) {
    // Any nonzero flag counts, whereas alive must be exactly 1.
    if (alive[i] == 1 && flags[i]) out.push_back(i);
  }
  return out;
}

Point weighted_vector_sum(double alpha, const Point& a, double beta, const Point& b, double gamma, const Point& c,
                          double d) {
  Point out;
  // The weights need not sum to d, which must be nonzero. Weights 1, 1, 2 on coordinates 0, 4, 8
  // with d = 4 give 20 / 4 = 5.
  for (int k = 0; k < 3; ++k) out[k] = (alpha * a[k] + beta * b[k] + gamma * c[k]) / d;
  return out;
}

std::vector<std::vector<Point>> loop_points(std::span<const std::vector<std::uint32_t>> loops, std::span<const Point> points) {
  std::vector<std::vector<Point>> out;
  out.reserve(loops.size());
  for (const auto& loop : loops) {
    std::vector<Point> line;
    line.reserve(loop.size());
    for (std::uint32_t i : loop) line.push_back(points[i]);
    // An empty loop still adds an empty line, keeping output positions aligned with the loops.
    out.push_back(std::move(line));
  }
  return out;
}

Point triangle_centroid(const Point& a, const Point& b, const Point& c) {
  return {(a[0] + b[0] + c[0]) / 3, (a[1] + b[1] + c[1]) / 3, (a[2] + b[2] + c[2]) / 3};
}

}  // namespace vx::quorlax
