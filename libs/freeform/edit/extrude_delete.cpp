// Extrusion of faces and boundary edges; deletion, dissolving and erase-and-fill.
#include <algorithm>
#include <map>
#include <set>

#include "freeform/edit.hpp"
#include "freeform/symmetry.hpp"
#include "freeform/vec3.hpp"

namespace vx::freeform {

// Returns the extruded faces, which keep their indices, followed by the new walls. An empty region
// comes back with the cage unchanged. Vertices are only appended, so old vertex indices stay
// valid. In a cage of 8 vertices with the one face 4, 5, 6, 7 in the region, the copies are 8 to
// 11 and the first wall is 4, 5, 9, 8.
std::vector<std::uint32_t> extrude_cage_faces(Cage& cage, std::span<const std::uint32_t> faces, double distance) {
  std::vector<std::uint32_t> region = faces_with_symmetric(cage, faces);
  // A face listed twice would be moved twice; it is extruded once.
  {
    std::vector<std::uint32_t> unique;
    for (std::uint32_t f : region)
      if (std::find(unique.begin(), unique.end(), f) == unique.end()) unique.push_back(f);
    region = std::move(unique);
  }
  if (region.empty()) return region;
  // A snapshot of the cage before any change. The walls are found by looking up edges of the old
  // loops in it, so the loops must not be rewritten before the walls are collected.
  const CageTopology t = build_cage_topology(cage);
  // Pieces of the region joined through shared edges. Each piece gets copies of its own: pieces that
  // meet at a single vertex (a face and its image around a pole, say) would otherwise share the copy
  // of that vertex and their walls would meet on one edge more than twice.
  std::map<std::uint32_t, std::size_t> piece;  // extruded face -> its piece
  std::size_t pieces = 0;
  for (std::uint32_t start : region) {
    if (piece.contains(start)) continue;
    const std::size_t id = pieces++;
    piece[start] = id;
    std::vector<std::uint32_t> stack{start};
    while (!stack.empty()) {
      const std::uint32_t f = stack.back();
      stack.pop_back();
      const auto& loop = cage.faces[f];
      for (std::size_t k = 0; k < loop.size(); ++k)
        for (std::uint32_t g : t.edge_faces[*t.find_edge(loop[k], loop[(k + 1) % loop.size()])])
          if (!piece.contains(g) && std::find(region.begin(), region.end(), g) != region.end()) {
            piece[g] = id;
            stack.push_back(g);
          }
    }
  }
  using Key = std::pair<std::uint32_t, std::size_t>;  // (vertex, piece), ordered: copies follow the vertices
  // A copy moves along the normalised sum of the normals of its own piece's faces at that vertex.
  // A face without a normal adds nothing.
  std::map<Key, Vec3> sums;
  for (std::uint32_t f : region) {
    const Vec3 n = cage_face_normal(cage, f).value_or(Vec3{0.0, 0.0, 0.0});
    for (std::uint32_t v : cage.faces[f]) sums[{v, piece[f]}] += n;
  }
  std::map<Key, std::uint32_t> copy;
  for (const auto& [key, sum] : sums) {
    copy[key] = static_cast<std::uint32_t>(cage.vertices.size());
    cage.vertices.push_back(cage.vertices[key.first] + distance * normalise_or_zero(sum));
  }
  std::vector<std::vector<std::uint32_t>> walls;
  for (std::uint32_t f : region) {
    const std::size_t p = piece[f];
    const auto& loop = cage.faces[f];
    for (std::size_t k = 0; k < loop.size(); ++k) {
      const std::uint32_t v = loop[k], u = loop[(k + 1) % loop.size()];
      const auto& around = t.edge_faces[*t.find_edge(v, u)];
      // An edge with exactly one extruded face is on the rim of a piece, whether an unextruded
      // face or nothing lies across it. The wall runs v to u like the old face, then back along
      // the copies against the lifted face, so neighbouring windings agree.
      if (std::count_if(around.begin(), around.end(), [&](std::uint32_t g) { return piece.contains(g); }) == 1)
        walls.push_back({v, u, copy[{u, p}], copy[{v, p}]});
    }
  }
  for (std::uint32_t f : region)
    for (auto& v : cage.faces[f]) v = copy[{v, piece[f]}];
  const auto first_wall = static_cast<std::uint32_t>(cage.faces.size());
  for (auto& w : walls) cage.faces.push_back(std::move(w));
  // The count is fixed first because the loop appends to the same list. A crease with both ends in
  // a piece is duplicated and the original stays.
  const std::size_t stored = cage.creases.size();
  for (std::size_t p = 0; p < pieces; ++p)
    for (std::size_t i = 0; i < stored; ++i) {
      // Taken by value, since the push_back below may reallocate the list.
      const auto [a, b] = cage.creases[i];
      const auto ca = copy.find({a, p}), cb = copy.find({b, p});
      if (ca != copy.end() && cb != copy.end())
        cage.creases.push_back({std::min(ca->second, cb->second), std::max(ca->second, cb->second)});
    }
  for (auto f = first_wall; f < cage.faces.size(); ++f) region.push_back(f);
  return region;
}

// Grows one quad from each accepted edge and returns the far edge of each quad in the same order.
// Pairs for which boundary_edge_direction gives nothing are dropped.
std::vector<EdgeKey> extrude_cage_edges(Cage& cage, std::span<const VertexPair> edges, const Vec3& offset) {
  const CageTopology t = build_cage_topology(cage);
  std::vector<VertexPair> kept;
  for (const auto& [a, b] : edges)
    if (const auto d = boundary_edge_direction(cage, t, a, b)) kept.push_back(*d);
  // One copy per vertex, shared by the edges that meet there, so neighbouring quads join instead
  // of leaving a gap.
  std::map<std::uint32_t, std::uint32_t> copy;
  for (const auto& [b, d] : kept)
    for (std::uint32_t v : {b, d})
      if (!copy.contains(v)) {
        copy[v] = static_cast<std::uint32_t>(cage.vertices.size());
        cage.vertices.push_back(cage.vertices[v] + offset);
      }
  std::vector<EdgeKey> out;
  for (const auto& [b, d] : kept) {
    // Runs d to b, against the direction of the kept pair.
    cage.faces.push_back({d, b, copy[b], copy[d]});
    out.push_back(EdgeKey::of(copy[b], copy[d]));
  }
  return out;
}

// Repeated indices collapse in the set and indices past the end match nothing. Later faces move
// down: after removing 1 from 0 to 3, old face 2 is at 1.
void delete_cage_faces(Cage& cage, std::span<const std::uint32_t> faces) {
  const std::set<std::uint32_t> gone(faces.begin(), faces.end());
  std::vector<std::vector<std::uint32_t>> kept;
  for (std::uint32_t f = 0; f < cage.faces.size(); ++f)
    if (!gone.contains(f)) kept.push_back(std::move(cage.faces[f]));
  cage.faces = std::move(kept);
  compact_cage(cage);
}

// Removes each face that touches a listed vertex; the vertices themselves are left to
// compact_cage.
void delete_cage_vertices(Cage& cage, std::span<const std::uint32_t> vertices) {
  const std::set<std::uint32_t> gone(vertices.begin(), vertices.end());
  std::erase_if(cage.faces, [&](const auto& f) {
    return std::any_of(f.begin(), f.end(), [&](std::uint32_t v) { return gone.contains(v); });
  });
  compact_cage(cage);
}

void dissolve_cage_edges(Cage& cage, std::span<const VertexPair> edges) {
  for (const auto& [a, b] : edges) {
    // Rebuilt for each edge, because the previous merge changed a loop and shifted the face
    // indices.
    const CageTopology t = build_cage_topology(cage);
    const auto e = t.find_edge(a, b);
    if (!e) continue;
    const auto& around = t.edge_faces[*e];
    // Only an edge between two different faces can be dissolved; border edges and edges with three
    // or more faces are passed over.
    if (around.size() != 2 || around[0] == around[1]) continue;
    const std::uint32_t f1 = around[0], f2 = around[1];
    const auto& l1 = cage.faces[f1];
    const auto& l2 = cage.faces[f2];
    const std::size_t p = l1.size(), q = l2.size();
    std::optional<std::size_t> k;
    for (std::size_t i = 0; i < p && !k; ++i)
      if (EdgeKey::of(l1[i], l1[(i + 1) % p]) == t.edges[*e]) k = i;
    if (!k) continue;
    const std::uint32_t l = l1[*k];
    std::vector<std::uint32_t> joined;
    // Starts at the far end of the edge and goes once round f1, ending at l. With f1 = 0, 1, 2, 3,
    // f2 = 2, 1, 4, 5 and edge 1-2, this gives 2, 3, 0, 1.
    for (std::size_t i = 1; i <= p; ++i) joined.push_back(l1[(*k + i) % p]);
    std::optional<std::size_t> j;
    for (std::size_t i = 0; i < q && !j; ++i)
      if (l2[i] == l) j = i;
    // Adds what follows l in f2, leaving out both ends of the edge, which are already present. In
    // the example 4 and 5 follow, making six corners.
    if (j)
      for (std::size_t i = 1; i + 1 < q; ++i) joined.push_back(l2[(*j + i) % q]);
    cage.faces[f1] = std::move(joined);
    cage.faces.erase(cage.faces.begin() + f2);
    const EdgeKey key = t.edges[*e];
    std::erase_if(cage.creases, [&](const auto& c) { return c[0] == key.lo && c[1] == key.hi; });
  }
  // Runs after the loop, so the vertex indices in the remaining pairs still hold while edges are
  // being dissolved.
  compact_cage(cage);
}

// Replaces each erased patch by a single face over its rim. Listed indices must be in range, since
// their loops are read before the faces go.
void erase_and_fill_cage_faces(Cage& cage, std::span<const std::uint32_t> faces) {
  std::set<EdgeKey> removed;
  for (std::uint32_t f : faces) {
    const auto& loop = cage.faces[f];
    for (std::size_t k = 0; k < loop.size(); ++k) removed.insert(EdgeKey::of(loop[k], loop[(k + 1) % loop.size()]));
  }
  const std::set<std::uint32_t> gone(faces.begin(), faces.end());
  std::vector<std::vector<std::uint32_t>> kept;
  for (std::uint32_t f = 0; f < cage.faces.size(); ++f)
    if (!gone.contains(f)) kept.push_back(std::move(cage.faces[f]));
  cage.faces = std::move(kept);
  for (const auto& loop : cage_boundary_loops(cage)) {
    bool inside = true;
    // A hole is filled only if its whole rim came from erased faces, so openings that existed
    // before stay open. Two adjoining inner quads leave a rim of six edges and become one
    // six-sided face.
    for (std::size_t k = 0; k < loop.size() && inside; ++k)
      inside = removed.contains(EdgeKey::of(loop[k], loop[(k + 1) % loop.size()]));
    if (inside) cage.faces.emplace_back(loop.rbegin(), loop.rend());
  }
  compact_cage(cage);
}

}  // namespace vx::freeform
