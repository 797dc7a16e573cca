/*
 * Derives connectivity, normals and borders from the corner lists of a cage's faces, and edits
 * whole cages by turning, joining and compacting them. build_cage_topology is the base of the
 * connectivity queries: it numbers edges in the order the faces first use them. Its result is a
 * snapshot, so a change to the faces or the vertex numbering calls for a new one, as in
 * compact_cage. Corner indices are used unchecked and must be below the vertex count.
 */
#include "freeform/cage.hpp"

#include <algorithm>
#include <limits>
#include <map>

#include "freeform/vec3.hpp"

namespace vx::freeform {

CageTopology build_cage_topology(const Cage& cage) {
  CageTopology t;
  t.vertex_faces.resize(cage.vertices.size());
  t.vertex_edges.resize(cage.vertices.size());
  std::size_t corners = 0;
  for (const auto& f : cage.faces) corners += f.size();
  // A face has as many sides as corners, so the corner count is an upper bound for the edges: two
  // triangles sharing a side have 6 corners but 5 edges.
  t.edge_index.reserve(corners);
  for (std::uint32_t fi = 0; fi < cage.faces.size(); ++fi) {
    const auto& f = cage.faces[fi];
    const std::size_t n = f.size();
    for (std::size_t k = 0; k < n; ++k) {
      const std::uint32_t v = f[k], w = f[(k + 1) % n];
      t.vertex_faces[v].push_back(fi);
      const EdgeKey key = EdgeKey::of(v, w);
      // The offered value is the next free edge index, and it is stored just when the key is new.
      // EdgeKey ignores direction, so a neighbour running the side the other way finds the same
      // entry.
      auto [it, fresh] = t.edge_index.try_emplace(key, t.edges.size());
      if (fresh) {
        t.edges.push_back(key);
        t.edge_faces.emplace_back();
        t.vertex_edges[key.lo].push_back(it->second);
        t.vertex_edges[key.hi].push_back(it->second);
      }
      t.edge_faces[it->second].push_back(fi);
    }
  }
  return t;
}

// Sums the cross products of successive corners, which also works for concave or slightly bent
// faces. The sum is twice the area long: a unit square in the xy plane gives (0, 0, 2), then the
// normal (0, 0, 1).
std::optional<Vec3> cage_face_normal(const Cage& cage, std::size_t face) {
  const auto& f = cage.faces[face];
  Vec3 s{0.0, 0.0, 0.0};
  for (std::size_t k = 0; k < f.size(); ++k) {
    const Vec3& a = cage.vertices[f[k]];
    const Vec3& b = cage.vertices[f[(k + 1) % f.size()]];
    s[0] += a[1] * b[2] - a[2] * b[1];
    s[1] += a[2] * b[0] - a[0] * b[2];
    s[2] += a[0] * b[1] - a[1] * b[0];
  }
  const double inv = 1.0 / length(s);
  // Zero area makes the reciprocal infinite, so such a face has no normal.
  if (!std::isfinite(inv) || !(inv > 0.0)) return std::nullopt;
  return s * inv;
}

std::vector<Vec3> cage_vertex_normals(const Cage& cage, const CageTopology& topology) {
  std::vector<std::optional<Vec3>> face_normals(cage.faces.size());
  for (std::size_t f = 0; f < cage.faces.size(); ++f) face_normals[f] = cage_face_normal(cage, f);
  std::vector<Vec3> out(cage.vertices.size(), Vec3{0.0, 0.0, 0.0});
  for (std::size_t v = 0; v < cage.vertices.size() && v < topology.vertex_faces.size(); ++v) {
    Vec3 sum{0.0, 0.0, 0.0};
    // Unit normals are added, so a large face weighs no more than a small one, and faces without a
    // normal are passed over.
    for (std::uint32_t f : topology.vertex_faces[v])
      if (face_normals[f]) sum += *face_normals[f];
    out[v] = normalise_or_zero(sum);
  }
  return out;
}

// Turns all faces or none, so they must already agree in winding. The test sums how far the
// normals point away from the mean vertex: a cube of side 2 wound outward gives 6 times 1, and one
// wound inward gives -6 and is reversed.
void orient_cage_outward(Cage& cage) {
  Vec3 c{0.0, 0.0, 0.0};
  for (const Vec3& p : cage.vertices) c += p;
  c = c / static_cast<double>(std::max<std::size_t>(cage.vertices.size(), 1));
  // Minus zero is the neutral start of a floating-point sum and does not compare below zero, so an
  // empty cage is left as it is.
  double s = -0.0;
  for (std::size_t fi = 0; fi < cage.faces.size(); ++fi) {
    const auto& f = cage.faces[fi];
    Vec3 centroid{0.0, 0.0, 0.0};
    for (std::uint32_t v : f) centroid += cage.vertices[v];
    centroid = centroid / static_cast<double>(std::max<std::size_t>(f.size(), 1));
    const Vec3 n = cage_face_normal(cage, fi).value_or(Vec3{0.0, 0.0, 0.0});
    s += dot(n, centroid - c);
  }
  if (s < 0.0)
    for (auto& f : cage.faces)
      if (f.size() >= 2) std::reverse(f.begin(), f.end());
}

bool cage_is_closed(const Cage& cage) {
  if (cage.faces.empty()) return false;
  const CageTopology t = build_cage_topology(cage);
  return std::all_of(t.edge_faces.begin(), t.edge_faces.end(), [](const auto& l) { return l.size() == 2; });
}

// Gives the border edge in the direction its one face runs it, which may be b to a. A new face
// attached there must run it the opposite way to keep the winding consistent.
std::optional<VertexPair> boundary_edge_direction(const Cage& cage, const CageTopology& topology, std::uint32_t a,
                                                  std::uint32_t b) {
  const auto e = topology.find_edge(a, b);
  if (!e || topology.edge_faces[*e].size() != 1) return std::nullopt;
  const auto& f = cage.faces[topology.edge_faces[*e][0]];
  for (std::size_t k = 0; k < f.size(); ++k) {
    const std::uint32_t v = f[k], w = f[(k + 1) % f.size()];
    if ((v == a && w == b) || (v == b && w == a)) return VertexPair{v, w};
  }
  return std::nullopt;
}

// Walks from the smallest vertex with one neighbour: pairs (5,3), (3,8), (8,1) give 1, 8, 3, 5.
// Without such an end it starts at the first pair's first vertex.
VertexChain chain_edges(std::span<const VertexPair> pairs) {
  VertexChain out;
  if (pairs.empty()) return out;
  // An ordered map: the start vertex is the smallest with one neighbour.
  std::map<std::uint32_t, std::vector<std::uint32_t>> next;
  for (const auto& [a, b] : pairs) {
    next[a].push_back(b);
    next[b].push_back(a);
  }
  std::uint32_t start = pairs.front().first;
  for (const auto& [v, list] : next)
    if (list.size() == 1) {
      start = v;
      break;
    }
  out.vertices.push_back(start);
  std::vector<std::uint32_t> seen{start};
  std::optional<std::uint32_t> previous;
  std::uint32_t current = start;
  for (;;) {
    std::optional<std::uint32_t> step;
    for (std::uint32_t w : next[current])
      if (w != previous && std::find(seen.begin(), seen.end(), w) == seen.end()) {
        step = w;
        break;
      }
    if (!step) break;
    out.vertices.push_back(*step);
    seen.push_back(*step);
    previous = current;
    current = *step;
  }
  // The first vertex is not repeated at the end of a closed chain; the flag alone tells it. Pairs
  // (1,2), (2,3), (3,1) give 1, 2, 3 and closed.
  out.closed = out.vertices.size() > 2 &&
               std::all_of(next.begin(), next.end(), [](const auto& kv) { return kv.second.size() == 2; });
  return out;
}

void append_cage(Cage& cage, const Cage& other) {
  // The offset has to be read before the insertion: joined to a cage of 8 vertices, face 0 1 2
  // becomes 8 9 10.
  const auto n = static_cast<std::uint32_t>(cage.vertices.size());
  cage.vertices.insert(cage.vertices.end(), other.vertices.begin(), other.vertices.end());
  for (auto f : other.faces) {
    for (auto& v : f) v += n;
    cage.faces.push_back(std::move(f));
  }
  for (const auto& c : other.creases) cage.creases.push_back({c[0] + n, c[1] + n});
  for (std::uint32_t v : other.frozen) cage.frozen.push_back(v + n);
}

void compact_cage(Cage& cage) {
  constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();
  std::vector<std::uint32_t> map(cage.vertices.size(), none);
  // The first pass marks used vertices with 0 and the second replaces the marks by new indices.
  // Five vertices of which the faces use 0, 2 and 4 give the map 0, none, 1, none, 2.
  for (const auto& f : cage.faces)
    for (std::uint32_t v : f) map[v] = 0;
  std::vector<Vec3> kept;
  for (std::size_t v = 0; v < map.size(); ++v)
    if (map[v] != none) {
      map[v] = static_cast<std::uint32_t>(kept.size());
      kept.push_back(cage.vertices[v]);
    }
  cage.vertices = std::move(kept);
  for (auto& f : cage.faces)
    for (auto& v : f) v = map[v];
  // Creases and vertex lists may hold indices past the vertices, which count as removed.
  const auto mapped = [&](std::uint32_t v) { return v < map.size() ? map[v] : none; };
  // Built after the faces are renumbered, because the creases are looked up under their new
  // indices.
  const CageTopology t = build_cage_topology(cage);
  std::vector<EdgeKey> creases;
  for (const auto& c : cage.creases) {
    const std::uint32_t a = mapped(c[0]), b = mapped(c[1]);
    if (a == none || b == none) continue;
    const EdgeKey key = EdgeKey::of(a, b);
    // Two surviving vertices are not enough: the crease must still be an edge of a face.
    if (t.edge_index.contains(key)) creases.push_back(key);
  }
  std::sort(creases.begin(), creases.end());
  creases.erase(std::unique(creases.begin(), creases.end()), creases.end());
  cage.creases.clear();
  for (const EdgeKey& k : creases) cage.creases.push_back({k.lo, k.hi});
  const auto remap = [&](std::vector<std::uint32_t>& list) {
    std::vector<std::uint32_t> out;
    for (std::uint32_t v : list)
      if (mapped(v) != none) out.push_back(mapped(v));
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    list = std::move(out);
  };
  remap(cage.frozen);
  remap(cage.isolated);
}

// Makes a single face that takes the points in their given order, its last side running back to
// the first point.
Cage cage_from_polygon(std::span<const Vec3> points) {
  Cage cage;
  cage.vertices.assign(points.begin(), points.end());
  std::vector<std::uint32_t> face(points.size());
  for (std::uint32_t i = 0; i < face.size(); ++i) face[i] = i;
  cage.faces.push_back(std::move(face));
  return cage;
}

}  // namespace vx::freeform
