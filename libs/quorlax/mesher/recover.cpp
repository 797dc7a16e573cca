/*
 * Brings back a triangle absent from the mesh by changing connectivity alone. recover_face looks
 * for a mesh edge crossing the triangle, hands it to remove_edge and starts over on the changed
 * mesh. remove_edge orders the points around that edge, picks the best triangulation of their ring
 * by dynamic programming and swaps the old tetrahedra for two per ring triangle. ring_pair builds
 * and grades those two, in the search and again for the final list.
 */
#include "quorlax/mesher/recover.hpp"

#include <cmath>
#include <limits>

#include "quorlax/mesher/predicates.hpp"
#include "quorlax/mesher/quality.hpp"

namespace vx::quorlax {

void retain_tets_with(std::vector<std::uint32_t>& tets, const DelaunayMesh& mesh, std::uint32_t v) {
  std::erase_if(tets, [&](std::uint32_t t) {
    const auto& x = mesh.tets[t].vertices;
    return x[0] != v && x[1] != v && x[2] != v && x[3] != v;
  });
}

// Joins ring triangle t to a on one side and to b on the other. Invalid when either point lies in
// its plane or both lie on one side. Two corners swap where orient3d is negative, so both results
// are positively oriented.
RingPair ring_pair(const std::vector<Point>& points, std::array<std::uint32_t, 3> t, std::uint32_t a,
                   std::uint32_t b) {
  const Point& t0 = points[t[0]];
  const Point& t1 = points[t[1]];
  const Point& t2 = points[t[2]];
  const double oa = orient3d(t0, t1, t2, points[a]);
  const double ob = orient3d(t0, t1, t2, points[b]);
  if (oa == 0 || ob == 0 || (oa > 0) == (ob > 0)) return {};
  RingPair r;
  r.valid = true;
  r.tet_a = oa > 0 ? std::array{t[0], t[1], t[2], a} : std::array{t[0], t[2], t[1], a};
  r.tet_b = ob > 0 ? std::array{t[0], t[1], t[2], b} : std::array{t[0], t[2], t[1], b};
  auto q = [&](const std::array<std::uint32_t, 4>& v) {
    return tet_quality(points[v[0]], points[v[1]], points[v[2]], points[v[3]]);
  };
  r.quality = std::min(q(r.tet_a), q(r.tet_b));
  return r;
}

bool remove_edge(DelaunayMesh& mesh, std::uint32_t a, std::uint32_t b, const FaceKeySet& protect) {
  std::vector<std::uint32_t> shell = mesh.tets_around_vertex(a);
  retain_tets_with(shell, mesh, b);
  const std::size_t n = shell.size();
  if (n < 3 || n > 24) return false;
  const auto links = mesh.edge_ring_pairs(shell, a, b);
  // Links come in no set order or direction; chaining them end to end gives the order around the
  // edge.
  std::vector<std::uint32_t> ring{links[0][0], links[0][1]};
  std::vector<bool> used(n, false);
  used[0] = true;
  while (ring.size() < n) {
    bool found = false;
    for (std::size_t i = 0; i < n && !found; ++i) {
      if (used[i]) continue;
      if (links[i][0] == ring.back()) {
        ring.push_back(links[i][1]);
      } else if (links[i][1] == ring.back()) {
        ring.push_back(links[i][0]);
      } else {
        continue;
      }
      used[i] = true;
      found = true;
    }
    if (!found) return false;
  }
  // These faces contain the edge and would vanish with it.
  for (std::uint32_t r : ring) {
    if (protect.contains(FaceKey(a, b, r))) return false;
  }
  const std::size_t m = n;
  // q[i * m + j] holds the best worst quality for the ring polygon i..j. Neighbours span no
  // triangle, so their infinity never limits the minimum. A ring of 5 gives 3 triangles, hence 6
  // tetrahedra.
  std::vector<double> q(m * m, std::numeric_limits<double>::infinity());
  std::vector<std::uint32_t> split(m * m, kNone);
  for (std::size_t gap = 2; gap < m; ++gap) {
    for (std::size_t i = 0; i + gap < m; ++i) {
      const std::size_t j = i + gap;
      double& best = q[i * m + j];
      best = -std::numeric_limits<double>::infinity();
      for (std::size_t k = i + 1; k < j; ++k) {
        const RingPair pair = ring_pair(mesh.points, {ring[i], ring[k], ring[j]}, a, b);
        if (!pair.valid) continue;
        const double v = std::min({pair.quality, q[i * m + k], q[k * m + j]});
        if (v > best) {
          best = v;
          split[i * m + j] = static_cast<std::uint32_t>(k);
        }
      }
    }
  }
  // Minus infinity, meaning no valid triangulation, is refused here too.
  if (!(q[m - 1] > 0)) return false;
  std::vector<std::array<std::uint32_t, 4>> fresh;
  std::vector<std::pair<std::size_t, std::size_t>> stack{{0, m - 1}};
  while (!stack.empty()) {
    const auto [i, j] = stack.back();
    stack.pop_back();
    if (j <= i + 1) continue;
    const std::uint32_t k = split[i * m + j];
    if (k == kNone) return false;
    const RingPair pair = ring_pair(mesh.points, {ring[i], ring[k], ring[j]}, a, b);
    if (!pair.valid) return false;
    fresh.push_back(pair.tet_a);
    fresh.push_back(pair.tet_b);
    stack.emplace_back(i, k);
    stack.emplace_back(k, j);
  }
  return mesh.replace_tets(shell, fresh);
}

bool recover_face(DelaunayMesh& mesh, std::array<std::uint32_t, 3> tri, const FaceKeySet& protect) {
  const auto [a, b, c] = tri;
  // Removals of earlier attempts stay in the mesh even when a later one fails.
  for (int attempts = 0; attempts < 32; ++attempts) {
    if (mesh.has_triangle(a, b, c)) return true;
    const Point A = mesh.points[a], B = mesh.points[b], C = mesh.points[c];
    bool tried = false;
    const std::uint32_t edges[3][2] = {{a, b}, {b, c}, {c, a}};
    for (const auto& e : edges) {
      std::vector<std::uint32_t> shell = mesh.tets_around_vertex(e[0]);
      retain_tets_with(shell, mesh, e[1]);
      for (const auto& pq : mesh.edge_ring_pairs(shell, e[0], e[1])) {
        const Point& P = mesh.points[pq[0]];
        const Point& Q = mesh.points[pq[1]];
        const double op = orient3d(A, B, C, P), oq = orient3d(A, B, C, Q);
        if (op == 0 || oq == 0 || (op > 0) == (oq > 0)) continue;
        const double s1 = orient3d(P, Q, A, B), s2 = orient3d(P, Q, B, C), s3 = orient3d(P, Q, C, A);
        // P and Q lie on opposite sides of the plane; three equal strict signs put the crossing
        // inside the triangle. Touching a side or corner does not count.
        if (!((s1 > 0 && s2 > 0 && s3 > 0) || (s1 < 0 && s2 < 0 && s3 < 0))) continue;
        if (!remove_edge(mesh, pq[0], pq[1], protect)) return false;
        tried = true;
        break;
      }
      if (tried) break;
    }
    if (!tried) return false;
  }
  return mesh.has_triangle(a, b, c);
}

}  // namespace vx::quorlax
