/*
 * Answers selection and walking queries on a cage. Growing and shrinking go through the faces or
 * edges around a vertex, the edge loop repeats edge_loop_step in both directions, and the edge
 * ring crosses from quad to quad. Edge indices belong to the topology built for one call, so the
 * loop and ring results name edges by their vertices. Face and vertex indices in a selection are
 * used unchecked and must lie inside the cage.
 */
#include "freeform/adjacency.hpp"

#include <algorithm>
#include <set>

namespace vx::freeform {

// Faces that touch by a single corner join as well: one face inside a regular quad grid grows to a
// block of nine. The set makes the result ascending and free of duplicates.
std::vector<std::uint32_t> grow_face_selection(const Cage& cage, std::span<const std::uint32_t> faces) {
  const CageTopology t = build_cage_topology(cage);
  std::set<std::uint32_t> out(faces.begin(), faces.end());
  for (std::uint32_t f : faces)
    for (std::uint32_t v : cage.faces[f]) out.insert(t.vertex_faces[v].begin(), t.vertex_faces[v].end());
  return {out.begin(), out.end()};
}

// Keeps a face when all faces around all its corners are selected, so a block of nine inside a
// larger grid shrinks to its centre. The order of the input is kept.
std::vector<std::uint32_t> shrink_face_selection(const Cage& cage, std::span<const std::uint32_t> faces) {
  const CageTopology t = build_cage_topology(cage);
  const std::set<std::uint32_t> in(faces.begin(), faces.end());
  std::vector<std::uint32_t> out;
  for (std::uint32_t f : faces) {
    const bool inner = std::all_of(cage.faces[f].begin(), cage.faces[f].end(), [&](std::uint32_t v) {
      return std::all_of(t.vertex_faces[v].begin(), t.vertex_faces[v].end(),
                         [&](std::uint32_t g) { return in.contains(g); });
    });
    if (inner) out.push_back(f);
  }
  return out;
}

std::vector<std::uint32_t> grow_vertex_selection(const Cage& cage, std::span<const std::uint32_t> vertices) {
  const CageTopology t = build_cage_topology(cage);
  std::set<std::uint32_t> out(vertices.begin(), vertices.end());
  for (std::uint32_t v : vertices)
    for (std::uint64_t e : t.vertex_edges[v]) out.insert(t.far_end(e, v));
  return {out.begin(), out.end()};
}

std::optional<std::size_t> edge_loop_step(const CageTopology& topology, std::uint32_t u, std::uint32_t t) {
  // With four edges at a vertex of a quad grid, exactly one lies straight ahead; other counts have
  // no clear continuation and end the loop.
  if (t >= topology.vertex_edges.size() || topology.vertex_edges[t].size() != 4) return std::nullopt;
  const auto incoming = topology.find_edge(u, t);
  if (!incoming) return std::nullopt;
  const auto& faces = topology.edge_faces[*incoming];
  // The two sideways edges each share a face with the incoming one, so the edge that shares none
  // is the one ahead.
  for (std::uint64_t e : topology.vertex_edges[t]) {
    if (e == *incoming) continue;
    const auto& other = topology.edge_faces[e];
    const bool shares = std::any_of(other.begin(), other.end(), [&](std::uint32_t f) {
      return std::find(faces.begin(), faces.end(), f) != faces.end();
    });
    if (!shares) return e;
  }
  return std::nullopt;
}

std::vector<EdgeKey> edge_loop_edges(const Cage& cage, std::uint32_t a, std::uint32_t b) {
  const CageTopology t = build_cage_topology(cage);
  const auto first = t.find_edge(a, b);
  if (!first) return {};
  std::vector<EdgeKey> out{t.edges[*first]};
  std::set<std::size_t> seen{*first};
  for (const auto& [from, at] : {VertexPair{a, b}, VertexPair{b, a}}) {
    std::uint32_t u = from, v = at;
    while (const auto next = edge_loop_step(t, u, v)) {
      // A closed loop comes back to a seen edge and stops; the second direction then adds nothing.
      if (!seen.insert(*next).second) break;
      out.push_back(t.edges[*next]);
      u = v;
      v = t.far_end(*next, v);
    }
  }
  return out;
}

std::vector<EdgeRingStep> walk_edge_ring(const Cage& cage, std::uint32_t a, std::uint32_t b) {
  const CageTopology t = build_cage_topology(cage);
  const auto first = t.find_edge(a, b);
  if (!first) return {};
  std::vector<EdgeRingStep> out{EdgeRingStep{EdgeRingStep::Kind::Start, 0, {a, b}, {a, b}}};
  std::set<std::uint32_t> visited;
  for (std::uint32_t start : t.edge_faces[*first]) {
    std::uint32_t face = start;
    std::uint32_t d = a, c = b;
    for (;;) {
      // Both directions share the visited faces, so a closed ring is not walked twice.
      if (!visited.insert(face).second) break;
      const auto& q = cage.faces[face];
      if (q.size() != 4) break;
      std::optional<std::size_t> j;
      for (std::size_t k = 0; k < 4 && !j; ++k)
        if ((q[k] == d && q[(k + 1) % 4] == c) || (q[k] == c && q[(k + 1) % 4] == d)) j = k;
      if (!j) break;
      std::uint32_t m = 0, l = 0;
      // m is the neighbour of d and l the neighbour of c on the far side. In face 4 7 9 2 entered
      // with d = 7 and c = 9, j is 1, m is 4 and l is 2.
      if (q[*j] == d) m = q[(*j + 3) % 4], l = q[(*j + 2) % 4];
      else m = q[(*j + 2) % 4], l = q[(*j + 3) % 4];
      out.push_back(EdgeRingStep{EdgeRingStep::Kind::Across, face, {d, c}, {m, l}});
      const auto next_edge = t.find_edge(m, l);
      if (!next_edge) break;
      std::optional<std::uint32_t> next;
      for (std::uint32_t g : t.edge_faces[*next_edge])
        if (g != face) {
          next = g;
          break;
        }
      if (!next) break;
      face = *next;
      d = m, c = l;
    }
  }
  return out;
}

std::vector<EdgeKey> edge_ring_edges(const Cage& cage, std::uint32_t a, std::uint32_t b) {
  std::vector<EdgeKey> out;
  // The start step exits through ab itself, so the given edge is included; a closed ring reaches
  // it again, which the removal of duplicates below absorbs.
  for (const EdgeRingStep& s : walk_edge_ring(cage, a, b)) out.push_back(EdgeKey::of(s.exit.first, s.exit.second));
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace vx::freeform
