// Operations that move existing vertices: relaxation, curve fitting, move, scale, rotate, flatten and
// sliding. Every one hands its targets to enforce_cage_symmetry.
#include <algorithm>
#include <cmath>
#include <set>

#include "freeform/edit.hpp"
#include "freeform/limits.hpp"
#include "freeform/primitives.hpp"
#include "freeform/subdivide.hpp"
#include "freeform/symmetry.hpp"
#include "freeform/vec3.hpp"

namespace vx::freeform {
namespace {

// Zero iterations still give one pass.
std::uint32_t passes(std::uint32_t iterations) {
  return std::clamp<std::uint32_t>(iterations, 1, max_relax_iterations);
}

// The unit quaternion (a sin(angle / 2), cos(angle / 2)) applied to v.
Vec3 rotate_vector(const Vec3& axis, double angle, const Vec3& v) {
  // With a unit axis, w * w + dot(u, u) is 1 and length is kept. A zero axis would leave only the
  // factor w * w. For a quarter turn of (1, 0, 0) about z, the first two terms vanish and the
  // cross product gives (0, 1, 0).
  const Vec3 u = normalise_or_zero(axis) * std::sin(angle / 2.0);
  const double w = std::cos(angle / 2.0);
  return (w * w - dot(u, u)) * v + 2.0 * dot(u, v) * u + 2.0 * w * cross(u, v);
}

}  // namespace

// Adjusts the listed cage vertices so that their subdivided positions approach where the vertices
// stood at the start. The targets are recorded once, before the first pass, and do not follow the
// moving cage.
void smooth_cage(Cage& cage, std::span<const std::uint32_t> vertices, std::uint32_t iterations) {
  std::vector<VertexTarget> targets;
  for (std::uint32_t v : vertices)
    if (v < cage.vertices.size()) targets.emplace_back(v, cage.vertices[v]);
  for (std::uint32_t pass = passes(iterations); pass > 0; --pass) {
    const std::vector<Vec3> limit = subdivide_cage_once(cage);
    std::vector<VertexTarget> moves;
    // Shifts the vertex by the remaining error: with a target at 1.0 and a subdivided position of
    // 0.8, it moves by 0.2. This needs limit to hold cage vertex v at index v.
    for (const auto& [v, target] : targets) moves.emplace_back(v, cage.vertices[v] + (target - limit[v]));
    enforce_cage_symmetry(cage, moves);
  }
}

// Evens out spacing by moving each free vertex towards the mean of its edge neighbours. All
// targets in a pass come from the positions at its start, so vertex order has no effect on them.
void make_cage_uniform(Cage& cage, std::uint32_t iterations) {
  for (std::uint32_t pass = passes(iterations); pass > 0; --pass) {
    const CageTopology t = build_cage_topology(cage);
    std::set<EdgeKey> creased;
    for (const auto& c : cage.creases) creased.insert(EdgeKey{c[0], c[1]});
    std::vector<VertexTarget> moves;
    for (std::uint32_t v = 0; v < cage.vertices.size(); ++v) {
      const auto& edges = t.vertex_edges[v];
      if (edges.empty()) continue;
      // One border or creased edge is enough to hold a vertex, which keeps outlines and creases in
      // shape.
      const bool pinned = std::any_of(edges.begin(), edges.end(), [&](std::uint64_t e) {
        return t.edge_faces[e].size() == 1 || creased.contains(t.edges[e]);
      });
      if (pinned) continue;
      Vec3 c{0.0, 0.0, 0.0};
      for (std::uint64_t e : edges) c += cage.vertices[t.far_end(e, v)];
      c = c / static_cast<double>(edges.size());
      Vec3 sum{0.0, 0.0, 0.0};
      for (std::uint32_t f : t.vertex_faces[v]) sum += cage_face_normal(cage, f).value_or(Vec3{0.0, 0.0, 0.0});
      const Vec3 n = normalise_or_zero(sum);
      const Vec3 d = c - cage.vertices[v];
      // Drops the part of the offset along the normal, so the vertex slides over the surface
      // rather than sinking into it, and takes half of the rest. Offset (2, 0, 1) with normal (0,
      // 0, 1) gives a step of (1, 0, 0).
      moves.emplace_back(v, cage.vertices[v] + 0.5 * (d - dot(d, n) * n));
    }
    enforce_cage_symmetry(cage, moves);
  }
}

// Resamples the curve to one point per chain vertex and pairs them in order. Chain vertices must
// be valid indices, as they are not checked here.
void match_cage_to_curve(Cage& cage, std::span<const VertexPair> edges, std::span<const Vec3> target) {
  const VertexChain chain = chain_edges(edges);
  const std::size_t m = chain.vertices.size();
  if (m <= 1 || target.size() < 2) return;
  std::vector<Vec3> r = resample_polyline(target, static_cast<std::uint32_t>(m), chain.closed);
  const Vec3& first = cage.vertices[chain.vertices.front()];
  const Vec3& last = cage.vertices[chain.vertices.back()];
  // Compares the end-to-end distances for both directions, so a curve drawn the other way round
  // does not turn the chain over. A tie keeps the given direction.
  const double same = distance(r.front(), first) + distance(r.back(), last);
  const double reverse = distance(r.front(), last) + distance(r.back(), first);
  if (same > reverse) std::reverse(r.begin(), r.end());
  std::vector<VertexTarget> moves;
  for (std::size_t i = 0; i < std::min(m, r.size()); ++i) moves.emplace_back(chain.vertices[i], r[i]);
  enforce_cage_symmetry(cage, moves);
}

void move_cage_elements(Cage& cage, std::span<const std::uint32_t> vertices, const Vec3& delta) {
  std::vector<VertexTarget> moves;
  for (std::uint32_t v : vertices)
    if (v < cage.vertices.size()) moves.emplace_back(v, cage.vertices[v] + delta);
  enforce_cage_symmetry(cage, moves);
}

// Each axis scales on its own about center: with center 1 and factor 2, coordinate 3 goes to 5.
// Factor 0 flattens that axis and a negative one mirrors it.
void scale_cage_elements(Cage& cage, std::span<const std::uint32_t> vertices, const Vec3& center, const Vec3& factor) {
  std::vector<VertexTarget> moves;
  for (std::uint32_t v : vertices) {
    if (v >= cage.vertices.size()) continue;
    const Vec3& p = cage.vertices[v];
    moves.emplace_back(v, Vec3{center[0] + factor[0] * (p[0] - center[0]), center[1] + factor[1] * (p[1] - center[1]),
                               center[2] + factor[2] * (p[2] - center[2])});
  }
  enforce_cage_symmetry(cage, moves);
}

// The angle is in radians.
void rotate_cage_elements(Cage& cage, std::span<const std::uint32_t> vertices, const Vec3& center, const Vec3& axis,
                          double angle) {
  // An axis without direction leaves the vertices in place rather than scaling them towards the centre.
  if (normalise_or_zero(axis) == Vec3{0.0, 0.0, 0.0}) return;
  std::vector<VertexTarget> moves;
  for (std::uint32_t v : vertices)
    if (v < cage.vertices.size()) moves.emplace_back(v, center + rotate_vector(axis, angle, cage.vertices[v] - center));
  enforce_cage_symmetry(cage, moves);
}

// The plane passes through the mean of the points, and its normal is the direction in which they
// spread least. That is the eigenvector of the smallest eigenvalue of their 3 by 3 scatter matrix,
// found by Jacobi rotations.
Plane best_fit_plane(std::span<const Vec3> points) {
  Vec3 c{0.0, 0.0, 0.0};
  for (const Vec3& p : points) c += p;
  if (!points.empty()) c = c / static_cast<double>(points.size());
  double a[3][3] = {};
  for (const Vec3& p : points)
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) a[i][j] += (p[i] - c[i]) * (p[j] - c[j]);
  double v[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int rotation = 0; rotation < 50; ++rotation) {
    int p = 0, q = 1;
    double largest = std::abs(a[0][1]);
    if (std::abs(a[0][2]) > largest) p = 0, q = 2, largest = std::abs(a[0][2]);
    if (std::abs(a[1][2]) > largest) p = 1, q = 2, largest = std::abs(a[1][2]);
    // Stops once the matrix is practically diagonal, which also keeps the division by a[p][q]
    // below away from zero.
    if (largest < 1e-15) break;
    // Picks the smaller rotation that clears a[p][q]. With both diagonal entries 2 and a[p][q] =
    // 1, theta is 0 and t is 1, a 45 degree turn that leaves 1 and 3 on the diagonal.
    const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
    const double t =
        theta == 0.0 ? 1.0 : std::copysign(1.0, theta) / (std::abs(theta) + std::sqrt(theta * theta + 1.0));
    const double cs = 1.0 / std::sqrt(t * t + 1.0), sn = t * cs;
    for (int k = 0; k < 3; ++k) {  // columns of A
      const double ap = a[k][p], aq = a[k][q];
      a[k][p] = cs * ap - sn * aq;
      a[k][q] = sn * ap + cs * aq;
    }
    // Must follow the column step, whose results it reads; together they keep the matrix
    // symmetric.
    for (int k = 0; k < 3; ++k) {  // rows of A
      const double ap = a[p][k], aq = a[q][k];
      a[p][k] = cs * ap - sn * aq;
      a[q][k] = sn * ap + cs * aq;
    }
    for (int k = 0; k < 3; ++k) {  // columns of V
      const double vp = v[k][p], vq = v[k][q];
      v[k][p] = cs * vp - sn * vq;
      v[k][q] = sn * vp + cs * vq;
    }
  }
  // Column k of v belongs to a[k][k]. Ties keep the lower index, so no points, or points that all
  // coincide, give the x axis, and points along x give the y axis.
  int k = 0;
  if (a[1][1] < a[0][0]) k = 1;
  if (a[2][2] < a[k][k]) k = 2;
  return Plane{c, normalise_or_zero(Vec3{v[0][k], v[1][k], v[2][k]})};
}

// Drops each listed vertex perpendicularly onto the given plane, or onto the best fit of the
// listed vertices. The normal may have any length; a zero one moves nothing.
void flatten_cage_elements(Cage& cage, std::span<const std::uint32_t> vertices, const std::optional<Plane>& plane) {
  std::vector<std::uint32_t> listed;
  std::vector<Vec3> points;
  for (std::uint32_t v : vertices)
    if (v < cage.vertices.size()) listed.push_back(v), points.push_back(cage.vertices[v]);
  const Plane pl = plane ? *plane : best_fit_plane(points);
  const Vec3 n = normalise_or_zero(pl.normal);
  std::vector<VertexTarget> moves;
  for (std::size_t i = 0; i < listed.size(); ++i)
    moves.emplace_back(listed[i], points[i] - dot(points[i] - pl.origin, n) * n);
  enforce_cage_symmetry(cage, moves);
}

void slide_cage_edges(Cage& cage, std::span<const VertexPair> edges, double amount) {
  const CageTopology t = build_cage_topology(cage);
  std::set<EdgeKey> selected;
  for (const auto& [a, b] : edges) selected.insert(EdgeKey::of(a, b));
  const VertexChain chain = chain_edges(edges);
  const double sign = amount >= 0.0 ? 1.0 : -1.0;
  // Capped so that a vertex stops short of the far end of the edge it slides along and the two do
  // not coincide.
  const double f = std::min(std::abs(amount), 0.95);
  std::optional<Vec3> reference;
  std::vector<VertexTarget> moves;
  for (std::uint32_t g : chain.vertices) {
    if (g >= cage.vertices.size()) continue;
    const Vec3 p = cage.vertices[g];
    std::vector<Vec3> candidates;
    for (std::uint64_t e : t.vertex_edges[g])
      if (!selected.contains(t.edges[e])) candidates.push_back(cage.vertices[t.far_end(e, g)] - p);
    if (candidates.empty()) continue;
    // Set once, by the first chain vertex with an unselected edge, and kept for the rest so that
    // the whole chain slides to the same side.
    if (!reference) reference = normalise_or_zero(candidates.front());
    std::size_t best = 0;
    double best_score = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      // A positive amount favours the edge most aligned with the reference, a negative one the
      // most opposed. For -0.3 with edges along +x and -x and reference +x, the scores are -1 and
      // 1, so the vertex goes 0.3 of the way along -x.
      const double score = sign * dot(normalise_or_zero(candidates[i]), *reference);
      if (score >= best_score) best = i, best_score = score;
    }
    moves.emplace_back(g, p + f * candidates[best]);
  }
  enforce_cage_symmetry(cage, moves);
}

}  // namespace vx::freeform
