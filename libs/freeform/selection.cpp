/*
 * Answers selection queries on a cage without changing it: flood fills, inversions, boundary and
 * non-manifold edges, one-step growth and distance falloff. Queries that need adjacency build a
 * topology from the cage on each call, so nothing is cached between edits. Edge pairs are turned
 * into EdgeKeys first, so the order in which a caller names the two ends does not matter. Face and
 * vertex results come out in ascending order, while the growing functions keep the given edges in
 * front and append the new ones.
 */
#include "freeform/selection.hpp"

#include <algorithm>
#include <map>
#include <queue>
#include <set>
#include <tuple>

#include "freeform/adjacency.hpp"
#include "freeform/vec3.hpp"

namespace vx::freeform {
namespace {

// A linear search instead of a set, because the order of out has to be kept.
void append_new(std::vector<EdgeKey>& out, EdgeKey k) {
  if (std::find(out.begin(), out.end(), k) == out.end()) out.push_back(k);
}

}  // namespace

std::vector<std::uint32_t> connected_cage_faces(const Cage& cage, std::uint32_t face) {
  if (face >= cage.faces.size()) return {};
  const CageTopology t = build_cage_topology(cage);
  // Inserting into visited also decides whether a face is pushed, so each face is expanded once
  // even when several neighbours reach it.
  std::set<std::uint32_t> visited{face};
  std::vector<std::uint32_t> stack{face};
  while (!stack.empty()) {
    const std::uint32_t f = stack.back();
    stack.pop_back();
    const auto& loop = cage.faces[f];
    for (std::size_t k = 0; k < loop.size(); ++k)
      for (std::uint32_t g : t.edge_faces[*t.find_edge(loop[k], loop[(k + 1) % loop.size()])])
        if (visited.insert(g).second) stack.push_back(g);
  }
  return {visited.begin(), visited.end()};
}

std::vector<std::uint32_t> invert_vertex_selection(const Cage& cage, std::span<const std::uint32_t> vertices) {
  // Starts from the vertices that faces use, so a loose vertex is not selected by the inversion.
  std::set<std::uint32_t> used;
  for (const auto& f : cage.faces) used.insert(f.begin(), f.end());
  for (std::uint32_t v : vertices) used.erase(v);
  return {used.begin(), used.end()};
}

std::vector<EdgeKey> invert_edge_selection(const Cage& cage, std::span<const VertexPair> edges) {
  std::set<EdgeKey> given;
  for (const auto& [a, b] : edges) given.insert(EdgeKey::of(a, b));
  std::vector<EdgeKey> out;
  for (const EdgeKey& k : build_cage_topology(cage).edges)
    if (!given.contains(k)) out.push_back(k);
  return out;
}

std::vector<std::uint32_t> invert_face_selection(const Cage& cage, std::span<const std::uint32_t> faces) {
  const std::set<std::uint32_t> given(faces.begin(), faces.end());
  std::vector<std::uint32_t> out;
  for (std::uint32_t f = 0; f < cage.faces.size(); ++f)
    if (!given.contains(f)) out.push_back(f);
  return out;
}

// An edge with exactly one face lies on an open border; an edge inside a regular surface has two.
std::vector<EdgeKey> select_boundary_edges(const Cage& cage) {
  const CageTopology t = build_cage_topology(cage);
  std::vector<EdgeKey> out;
  for (std::size_t e = 0; e < t.edges.size(); ++e)
    if (t.edge_faces[e].size() == 1) out.push_back(t.edges[e]);
  return out;
}

std::vector<EdgeKey> select_non_manifold_edges(const Cage& cage) {
  const CageTopology t = build_cage_topology(cage);
  std::vector<EdgeKey> out;
  for (std::size_t e = 0; e < t.edges.size(); ++e)
    if (t.edge_faces[e].size() > 2) out.push_back(t.edges[e]);
  return out;
}

std::vector<EdgeKey> grow_edge_loops(const Cage& cage, std::span<const VertexPair> edges) {
  const CageTopology t = build_cage_topology(cage);
  std::vector<EdgeKey> out;
  for (const auto& [a, b] : edges) out.push_back(EdgeKey::of(a, b));
  // Walks the given edges and not the growing list, so one call adds at most one edge beyond each
  // end of each given edge.
  for (const auto& [a, b] : edges)
    for (const auto& [u, v] : {VertexPair{a, b}, VertexPair{b, a}})
      if (const auto e = edge_loop_step(t, u, v)) append_new(out, t.edges[*e]);
  return out;
}

std::vector<EdgeKey> grow_edge_rings(const Cage& cage, std::span<const VertexPair> edges) {
  const CageTopology t = build_cage_topology(cage);
  std::vector<EdgeKey> out;
  for (const auto& [a, b] : edges) out.push_back(EdgeKey::of(a, b));
  for (const auto& [a, b] : edges) {
    const auto e = t.find_edge(a, b);
    if (!e) continue;
    for (std::uint32_t f : t.edge_faces[*e]) {
      const auto& w = cage.faces[f];
      // A ring passes only through quads, where an edge has a clear opposite; it ends at other
      // faces.
      if (w.size() != 4) continue;
      for (std::size_t k = 0; k < 4; ++k)
        if (EdgeKey::of(w[k], w[(k + 1) % 4]) == t.edges[*e]) {
          // In {0, 1, 2, 3} the edge 1-2 matches at k = 1, and the opposite edge is 3-0.
          append_new(out, EdgeKey::of(w[(k + 2) % 4], w[(k + 3) % 4]));
          break;
        }
    }
  }
  return out;
}

// Runs a shortest-path search from all selected vertices at once, measuring along edges and not
// straight through space. With vertices 1 apart in a row, a radius of 2.5 from the first reaches
// the next two, at 1 and 2. The negated radius test also rejects NaN.
std::vector<FalloffVertex> falloff_vertices(const Cage& cage, std::span<const std::uint32_t> vertices, double radius) {
  if (vertices.empty() || !(radius > 0.0)) return {};
  const CageTopology t = build_cage_topology(cage);
  std::map<std::uint32_t, std::pair<double, std::uint32_t>> best;
  using Item = std::tuple<double, std::uint32_t, std::uint32_t>;  // distance, vertex, seed
  std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
  for (std::uint32_t s : vertices)
    if (s < cage.vertices.size()) {
      best[s] = {0.0, s};
      queue.emplace(0.0, s, s);
    }
  while (!queue.empty()) {
    const auto [d, v, s] = queue.top();
    queue.pop();
    // A vertex is queued again when a shorter route turns up, so an older, longer entry is skipped
    // here.
    if (best[v].first < d) continue;
    for (std::uint64_t e : t.vertex_edges[v]) {
      const std::uint32_t w = t.far_end(e, v);
      const double d2 = d + distance(cage.vertices[w], cage.vertices[v]);
      // The limit is strict: a vertex exactly at the radius is left out.
      if (!(d2 < radius)) continue;
      if (const auto it = best.find(w); it != best.end() && it->second.first <= d2) continue;
      best[w] = {d2, s};
      queue.emplace(d2, w, s);
    }
  }
  // Selected vertices act as sources in the search and are filtered out at the end. Each remaining
  // vertex is returned with its nearest seed and the distance to it.
  const std::set<std::uint32_t> selected(vertices.begin(), vertices.end());
  std::vector<FalloffVertex> out;
  for (const auto& [v, entry] : best)
    if (!selected.contains(v)) out.push_back({v, entry.second, entry.first});
  return out;
}

}  // namespace vx::freeform
