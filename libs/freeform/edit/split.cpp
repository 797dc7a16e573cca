// Operations that put new vertices on existing edges: edge loops and points, face subdivision and the
// bevel, all finished by splicing the new vertices into the neighbouring faces.
#include <algorithm>
#include <set>

#include "freeform/adjacency.hpp"
#include "freeform/edit.hpp"
#include "freeform/symmetry.hpp"
#include "freeform/vec3.hpp"

namespace vx::freeform {

// Inserts the new vertices of each split edge into the loops that use it and divides its creases
// to match. Each list in splits must run from the lower to the higher end of its key. Faces in
// skip are left alone, but creases are handled for all split edges.
void apply_edge_splits(Cage& cage, const EdgeSplits& splits, const FaceSet& skip) {
  if (!splits.empty())
    for (std::uint32_t f = 0; f < cage.faces.size(); ++f) {
      if (skip.contains(f)) continue;
      const auto& loop = cage.faces[f];
      const std::size_t k = loop.size();
      std::vector<std::uint32_t> out;
      out.reserve(k);
      for (std::size_t i = 0; i < k; ++i) {
        const std::uint32_t h = loop[i], l = loop[(i + 1) % k];
        out.push_back(h);
        const auto it = splits.find(EdgeKey::of(h, l));
        if (it == splits.end()) continue;
        // With {2, 7} split by 10, 11, a loop going 2, 7 becomes 2, 10, 11, 7, and one going 7, 2
        // becomes 7, 11, 10, 2.
        if (h < l) out.insert(out.end(), it->second.begin(), it->second.end());
        else out.insert(out.end(), it->second.rbegin(), it->second.rend());
      }
      cage.faces[f] = std::move(out);
    }
  std::vector<std::array<std::uint32_t, 2>> creases;
  for (const auto& c : cage.creases) {
    const auto it = splits.find(EdgeKey{c[0], c[1]});
    // A crease stored with its higher vertex first is kept as it is.
    if (c[0] > c[1] || it == splits.end()) {
      creases.push_back(c);
      continue;
    }
    std::vector<std::uint32_t> chain{c[0]};
    chain.insert(chain.end(), it->second.begin(), it->second.end());
    chain.push_back(c[1]);
    // In the same example the crease becomes {2, 10}, {10, 11} and {7, 11}, each again with the
    // lower index first.
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
      const EdgeKey k = EdgeKey::of(chain[i], chain[i + 1]);
      creases.push_back({k.lo, k.hi});
    }
  }
  cage.creases = std::move(creases);
}

// The key ignores direction while t is measured from pq.first, so the first request for an edge
// decides where its point lies. Later requests get that vertex whatever their t.
std::uint32_t cached_edge_point(EdgePointCache& cache, Cage& cage, VertexPair pq, double t) {
  const EdgeKey key = EdgeKey::of(pq.first, pq.second);
  if (const auto it = cache.find(key); it != cache.end()) return it->second;
  const auto v = static_cast<std::uint32_t>(cage.vertices.size());
  const Vec3 p = cage.vertices[pq.first], q = cage.vertices[pq.second];
  cage.vertices.push_back(p + t * (q - p));
  cache.emplace(key, v);
  return v;
}

// Cuts each quad crossed by the ring in two and returns how many were cut. A closed band of four
// quads gains four vertices and four faces. Faces that only border a cut edge receive the new
// vertex as an extra corner.
std::uint64_t insert_edge_loop(Cage& cage, std::uint32_t a, std::uint32_t b, double t) {
  const std::vector<EdgeRingStep> ring = walk_edge_ring(cage, a, b);
  EdgePointCache cache;
  FaceSet split;
  std::vector<std::vector<std::uint32_t>> fresh;
  for (const EdgeRingStep& s : ring) {
    if (s.kind != EdgeRingStep::Kind::Across) continue;
    // A ring that comes back to a face does not cut it again.
    if (!split.insert(s.face).second) continue;
    auto& loop = cage.faces[s.face];
    const auto [d, c] = s.entry;
    const auto [m, l] = s.exit;
    const auto i = std::find(loop.begin(), loop.end(), d);
    if (i == loop.end()) continue;
    const std::size_t at = static_cast<std::size_t>(i - loop.begin());
    const std::uint32_t sp = cached_edge_point(cache, cage, {d, c}, t);
    const std::uint32_t wp = cached_edge_point(cache, cage, {m, l}, t);
    // The face may run d, c, l, m or d, m, l, c; each branch keeps that winding in both halves.
    // One half takes the place of the old face, so existing face indices do not shift.
    if (loop[(at + 1) % loop.size()] == c) {
      loop = {d, sp, wp, m};
      fresh.push_back({sp, c, l, wp});
    } else {
      loop = {d, m, wp, sp};
      fresh.push_back({sp, wp, l, c});
    }
  }
  for (auto& f : fresh) {
    split.insert(static_cast<std::uint32_t>(cage.faces.size()));
    cage.faces.push_back(std::move(f));
  }
  EdgeSplits splits;
  for (const auto& [key, v] : cache) splits[key] = {v};
  apply_edge_splits(cage, splits, split);
  return fresh.size();
}

// Places the vertex at fraction t from a towards b and adds it to each face that has this edge.
// Both indices must be valid.
std::uint32_t insert_cage_point(Cage& cage, std::uint32_t a, std::uint32_t b, double t) {
  const auto v = static_cast<std::uint32_t>(cage.vertices.size());
  const Vec3 p = cage.vertices[a], q = cage.vertices[b];
  cage.vertices.push_back(p + t * (q - p));
  EdgeSplits splits;
  splits[EdgeKey::of(a, b)] = {v};
  apply_edge_splits(cage, splits, {});
  return v;
}

std::uint64_t insert_edge_loops_with_symmetry(Cage& cage, std::span<const VertexPair> edges, double t) {
  // Built once, before any cut. It remains usable because the cuts only append vertices and never
  // renumber them.
  const PartnerTable table = symmetry_partners(cage);
  std::uint64_t total = 0;
  for (const auto& [l, h] : edges) {
    std::vector<VertexPair> candidates{{l, h}};
    const auto lt = table.find(l), ht = table.find(h);
    // Images are paired by slot, so both ends go through the same entry k; a slot missing either
    // partner gives no edge.
    if (lt != table.end() && ht != table.end())
      for (std::size_t k = 0; k < std::min(lt->second.size(), ht->second.size()); ++k)
        if (lt->second[k] && ht->second[k]) candidates.emplace_back(*lt->second[k], *ht->second[k]);
    for (const auto& [x, y] : candidates) {
      if (x >= cage.vertices.size() || y >= cage.vertices.size()) continue;
      // Checked afresh for each candidate, because an earlier loop may have split this edge
      // already, as when an edge and its image lie on one ring.
      if (!build_cage_topology(cage).find_edge(x, y)) continue;
      total += insert_edge_loop(cage, x, y, t);
    }
  }
  return total;
}

// Turns a face of k corners into k quads around its centre. A lone quad adds a centre, four
// midpoints and three faces; a triangle becomes three quads.
void subdivide_cage_faces(Cage& cage, std::span<const std::uint32_t> faces) {
  const std::vector<std::uint32_t> listed = faces_with_symmetric(cage, faces);
  const auto before = cage.faces;
  EdgePointCache mid;
  const auto midpoint = [&](std::uint32_t p, std::uint32_t q) {
    // The index is taken before the vertex is pushed, so it names the one added next. Two listed
    // faces sharing an edge get the same midpoint and stay joined.
    const auto [it, fresh] = mid.try_emplace(EdgeKey::of(p, q), static_cast<std::uint32_t>(cage.vertices.size()));
    if (fresh) cage.vertices.push_back((cage.vertices[p] + cage.vertices[q]) * 0.5);
    return it->second;
  };
  std::vector<std::vector<std::array<std::uint32_t, 4>>> quads;
  for (std::uint32_t f : listed) {
    const auto& loop = before[f];
    const std::size_t k = loop.size();
    Vec3 c{0.0, 0.0, 0.0};
    for (std::uint32_t v : loop) c += cage.vertices[v];
    const auto centre = static_cast<std::uint32_t>(cage.vertices.size());
    cage.vertices.push_back(c / static_cast<double>(std::max<std::size_t>(k, 1)));
    std::vector<std::array<std::uint32_t, 4>> pieces;
    for (std::size_t i = 0; i < k; ++i) {
      const std::uint32_t u = loop[i], v = loop[(i + 1) % k], w = loop[(i + k - 1) % k];
      const std::uint32_t muv = midpoint(u, v), mwu = midpoint(w, u);
      pieces.push_back({u, muv, centre, mwu});
    }
    quads.push_back(std::move(pieces));
  }
  FaceSet skip;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    if (quads[i].empty()) continue;
    const std::uint32_t f = listed[i];
    // The first quad reuses the index of the old face and the others go to the end, so faces
    // outside the selection keep their indices.
    cage.faces[f].assign(quads[i][0].begin(), quads[i][0].end());
    skip.insert(f);
    for (std::size_t c = 1; c < quads[i].size(); ++c) {
      skip.insert(static_cast<std::uint32_t>(cage.faces.size()));
      cage.faces.emplace_back(quads[i][c].begin(), quads[i][c].end());
    }
  }
  // Unlisted neighbours take the midpoints as extra corners, which leaves no gap along the border
  // of the selection.
  EdgeSplits splits;
  for (const auto& [key, v] : mid) splits[key] = {v};
  apply_edge_splits(cage, splits, skip);
}

// Cuts a strip beside each edge in its adjoining quads; the edge itself stays. On a cube, one edge
// adds four vertices and two faces, and the two faces at its ends grow to six corners.
void bevel_cage_edges(Cage& cage, std::span<const VertexPair> edges, double ratio) {
  // Below one half, the strip stays narrower than the remainder of the face, and above zero it has
  // some width.
  const double r = std::min(std::max(ratio, 0.01), 0.49);
  for (const auto& [a, b] : edges) {
    // Rebuilt per edge, since the previous bevel changed faces. The order of edges matters: a face
    // that has gained corners is no longer a quad and is passed over.
    const CageTopology t = build_cage_topology(cage);
    const auto e = t.find_edge(a, b);
    if (!e) continue;
    const std::vector<std::uint32_t> around = t.edge_faces[*e];
    EdgeSplits splits;
    FaceSet skip;
    std::vector<std::vector<std::uint32_t>> fresh;
    for (std::uint32_t face : around) {
      const auto loop = cage.faces[face];
      if (loop.size() != 4) continue;
      std::optional<std::size_t> c;
      for (std::size_t i = 0; i < 4 && !c; ++i)
        if (EdgeKey::of(loop[i], loop[(i + 1) % 4]) == EdgeKey::of(a, b)) c = i;
      if (!c) continue;
      // Names the corners from the bevelled edge A-B onwards in loop order. Both new points are
      // measured from that edge: with sides of length 4 and r = 0.25, they lie 1 away from B and
      // A.
      const std::uint32_t A = loop[*c], B = loop[(*c + 1) % 4], C = loop[(*c + 2) % 4], D = loop[(*c + 3) % 4];
      const auto p1 = static_cast<std::uint32_t>(cage.vertices.size());
      cage.vertices.push_back(cage.vertices[B] + (cage.vertices[C] - cage.vertices[B]) * r);
      const auto p2 = static_cast<std::uint32_t>(cage.vertices.size());
      cage.vertices.push_back(cage.vertices[A] + (cage.vertices[D] - cage.vertices[A]) * r);
      splits[EdgeKey::of(B, C)] = {p1};
      splits[EdgeKey::of(A, D)] = {p2};
      cage.faces[face] = {A, B, p1, p2};
      fresh.push_back({p2, p1, C, D});
      skip.insert(face);
    }
    for (auto& f : fresh) {
      skip.insert(static_cast<std::uint32_t>(cage.faces.size()));
      cage.faces.push_back(std::move(f));
    }
    apply_edge_splits(cage, splits, skip);
  }
}

}  // namespace vx::freeform
