// Boundary loops, hole filling, bridging and thickening; creases, frozen vertices and the selection
// conversions the edit operations share.
#include <algorithm>
#include <map>
#include <set>

#include "freeform/edit.hpp"
#include "freeform/limits.hpp"
#include "freeform/symmetry.hpp"
#include "freeform/vec3.hpp"

namespace vx::freeform {

// Sorting first brings repeats together, which std::unique needs, so a vertex shared by several
// faces comes out once and the result is ascending.
std::vector<std::uint32_t> vertices_of_faces(const Cage& cage, std::span<const std::uint32_t> faces) {
  std::vector<std::uint32_t> out;
  for (std::uint32_t f : faces) out.insert(out.end(), cage.faces[f].begin(), cage.faces[f].end());
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// Puts the chain in the direction in which the adjoining face runs its edge. The first edge
// decides for the whole chain; none is returned when that edge is not a boundary edge.
std::optional<VertexChain> oriented_boundary_chain(const Cage& cage, std::span<const VertexPair> edges) {
  const CageTopology t = build_cage_topology(cage);
  VertexChain c = chain_edges(edges);
  if (c.vertices.size() < 2) return std::nullopt;
  const std::uint32_t p = c.vertices[0], q = c.vertices[1];
  // The pairs come straight from the caller, so their vertices may lie past the list.
  if (p >= cage.vertices.size() || q >= cage.vertices.size()) return std::nullopt;
  const auto d = boundary_edge_direction(cage, t, p, q);
  if (!d) return std::nullopt;
  if (d->first == q) {
    std::reverse(c.vertices.begin(), c.vertices.end());
    // Reversing a closed chain moves its start to the end; this brings it back to the front.
    // 0,1,2,3 becomes 3,2,1,0 and then 0,3,2,1.
    if (c.closed) std::rotate(c.vertices.rbegin(), c.vertices.rbegin() + 1, c.vertices.rend());
  }
  return c;
}

// Each pair is erased before it may be added again, so repeats in the input leave one entry. The
// pair (7,3) is stored as {3,7}, the order in which the erase looks for it.
void set_cage_creases(Cage& cage, std::span<const VertexPair> pairs, bool add) {
  for (const auto& [a, b] : pairs) {
    const EdgeKey key = EdgeKey::of(a, b);
    std::erase_if(cage.creases, [&](const auto& c) { return c[0] == key.lo && c[1] == key.hi; });
    // A pair naming a vertex past the list would break the record's invariant: it is not stored.
    if (add && key.hi < cage.vertices.size()) cage.creases.push_back({key.lo, key.hi});
  }
  if (cage.creases.size() >= 2) std::sort(cage.creases.begin(), cage.creases.end());
}

void set_cage_frozen(Cage& cage, std::span<const std::uint32_t> vertices, bool add) {
  for (std::uint32_t v : vertices) {
    std::erase(cage.frozen, v);
    if (add && v < cage.vertices.size()) cage.frozen.push_back(v);
  }
  if (cage.frozen.size() >= 2) std::sort(cage.frozen.begin(), cage.frozen.end());
}

// An edge between two listed vertices is collected twice, which set_cage_creases absorbs.
void crease_vertex_edges(Cage& cage, std::span<const std::uint32_t> vertices, bool crease) {
  const CageTopology t = build_cage_topology(cage);
  std::vector<VertexPair> pairs;
  for (std::uint32_t v : vertices) {
    if (v >= t.vertex_edges.size()) continue;
    for (std::uint64_t e : t.vertex_edges[v]) pairs.emplace_back(t.edges[e].lo, t.edges[e].hi);
  }
  set_cage_creases(cage, pairs, crease);
}

// Counts distinct vertices, not corners: 4,4,5,5 goes, 4,5,6,5 stays. Vertices left without a face
// remain until compact_cage runs.
void remove_degenerate_faces(Cage& cage) {
  std::erase_if(cage.faces, [](const auto& f) {
    std::set<std::uint32_t> distinct(f.begin(), f.end());
    return distinct.size() < 3;
  });
}

std::vector<std::vector<std::uint32_t>> cage_boundary_loops(const Cage& cage) {
  const CageTopology t = build_cage_topology(cage);
  // Maps the start of each boundary edge to its end, as the one face beside it runs it. The
  // ordered map makes the result independent of edge order when each vertex starts one such edge.
  std::map<std::uint32_t, std::uint32_t> next;
  for (std::size_t e = 0; e < t.edges.size(); ++e) {
    if (t.edge_faces[e].size() != 1) continue;
    if (const auto d = boundary_edge_direction(cage, t, t.edges[e].lo, t.edges[e].hi)) next[d->first] = d->second;
  }
  std::set<std::uint32_t> visited;
  std::vector<std::vector<std::uint32_t>> loops;
  for (const auto& [s, unused] : next) {
    if (visited.contains(s)) continue;
    std::vector<std::uint32_t> loop{s};
    visited.insert(s);
    bool abandoned = false;
    for (std::uint32_t m = s;;) {
      const auto it = next.find(m);
      if (it == next.end()) break;
      m = it->second;
      if (m == s) break;
      // Running into a vertex already visited, other than the start, means the walk joined an
      // earlier path or its own middle. It is dropped, and the visited set also guarantees that
      // the walk ends.
      if (!visited.insert(m).second) {
        abandoned = true;
        break;
      }
      loop.push_back(m);
    }
    if (!abandoned && loop.size() >= 3) loops.push_back(std::move(loop));
  }
  return loops;
}

// Fills the first boundary loop holding both a and b, which need not be neighbours. The loops are
// a copy, so the cage can grow while they are read.
bool fill_cage_hole(Cage& cage, std::uint32_t a, std::uint32_t b, bool single_face) {
  for (const auto& loop : cage_boundary_loops(cage)) {
    if (std::find(loop.begin(), loop.end(), a) == loop.end() || std::find(loop.begin(), loop.end(), b) == loop.end())
      continue;
    // The loop follows the existing faces; the filling runs it backwards so that both faces of a
    // shared edge cross it in opposite directions.
    const std::vector<std::uint32_t> r(loop.rbegin(), loop.rend());
    const std::size_t k = r.size();
    if (single_face) {
      cage.faces.push_back(r);
      return true;
    }
    Vec3 mean{0.0, 0.0, 0.0};
    for (std::uint32_t v : loop) mean += cage.vertices[v];
    const auto c = static_cast<std::uint32_t>(cage.vertices.size());
    cage.vertices.push_back(mean / static_cast<double>(k));
    // An odd loop takes k triangles around the centre, an even one k / 2 quads: six vertices give
    // (c,r0,r1,r2), (c,r2,r3,r4) and (c,r4,r5,r0).
    if (k % 2 == 1)
      for (std::size_t i = 1; i <= k; ++i) cage.faces.push_back({c, r[i - 1], r[i % k]});
    else
      for (std::size_t i = 0; i + 2 <= k; i += 2) cage.faces.push_back({c, r[i], r[i + 1], r[(i + 2) % k]});
    return true;
  }
  return false;
}

bool bridge_cage_edges(Cage& cage, std::span<const VertexPair> first, std::span<const VertexPair> second,
                       std::uint32_t segments) {
  const auto a = oriented_boundary_chain(cage, first);
  const auto b = oriented_boundary_chain(cage, second);
  if (!a || !b || a->vertices.size() != b->vertices.size() || a->closed != b->closed) return false;
  const std::vector<std::uint32_t>& a0 = a->vertices;
  // Both chains follow their own faces, so the second is reversed to run alongside the first.
  std::vector<std::uint32_t> r(b->vertices.rbegin(), b->vertices.rend());
  const std::size_t n = a0.size();
  if (a->closed) {
    // A closed ring has no natural first vertex, so every shift is tried and the one with the
    // smallest total distance between paired vertices is kept, the lowest shift on a tie. The work
    // grows with the square of n.
    const auto cost = [&](std::size_t g) {
      double sum = 0.0;
      for (std::size_t k = 0; k < n; ++k) sum += distance(cage.vertices[a0[k]], cage.vertices[r[(g + k) % n]]);
      return sum;
    };
    std::size_t best = 0;
    double best_cost = cost(0);
    for (std::size_t g = 1; g < n; ++g)
      if (const double c = cost(g); c < best_cost) best = g, best_cost = c;
    std::rotate(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(best), r.end());
  }
  // Zero segments count as one. Three rows add two rings between the ends, at 1/3 and 2/3 of the
  // way.
  const std::uint32_t rows = std::clamp<std::uint32_t>(segments, 1, max_bridge_segments);
  std::vector<std::vector<std::uint32_t>> rings{a0};
  for (std::uint32_t j = 1; j < rows; ++j) {
    const double t = static_cast<double>(j) / rows;
    std::vector<std::uint32_t> ring;
    for (std::size_t k = 0; k < n; ++k) {
      ring.push_back(static_cast<std::uint32_t>(cage.vertices.size()));
      const Vec3 p = cage.vertices[a0[k]], q = cage.vertices[r[k]];
      cage.vertices.push_back(p + (q - p) * t);
    }
    rings.push_back(std::move(ring));
  }
  rings.push_back(r);
  // A closed ring needs one more quad to join its last vertex to its first; the modulo below does
  // that wrap.
  const std::size_t quads = a->closed ? n : n - 1;
  for (std::size_t i = 0; i + 1 < rings.size(); ++i)
    for (std::size_t k = 0; k < quads; ++k) {
      const auto& x = rings[i];
      const auto& y = rings[i + 1];
      // The quad runs x backwards and y forwards, which opposes the existing faces at both ends of
      // the bridge.
      cage.faces.push_back({x[(k + 1) % n], x[k], y[k], y[(k + 1) % n]});
    }
  return true;
}

bool fill_hole_with_symmetry(Cage& cage, std::uint32_t a, std::uint32_t b, bool single_face) {
  // The partners are taken before the filling changes the cage. Filling only appends vertices, so
  // the indices in the table stay valid.
  const PartnerTable table = symmetry_partners(cage);
  const bool filled = fill_cage_hole(cage, a, b, single_face);
  if (filled && !table.empty()) {
    const auto at = table.find(a), bt = table.find(b);
    if (at != table.end() && bt != table.end())
      for (std::size_t k = 0; k < std::min(at->second.size(), bt->second.size()); ++k)
        if (at->second[k] && bt->second[k]) fill_cage_hole(cage, *at->second[k], *bt->second[k], single_face);
  }
  return filled;
}

void thicken_cage(Cage& cage, double thickness, bool sharp) {
  // Loops and normals must be read before the copies are added, since they describe the original
  // sheet.
  const auto loops = cage_boundary_loops(cage);
  const std::vector<Vec3> normals = cage_vertex_normals(cage, build_cage_topology(cage));
  const auto n = static_cast<std::uint32_t>(cage.vertices.size());
  // The copy of vertex i is i + n, moved against its normal: with n = 100, vertex 3 gets copy 103.
  // Every offset below relies on this.
  for (std::uint32_t i = 0; i < n; ++i) cage.vertices.push_back(cage.vertices[i] - thickness * normals[i]);
  const std::size_t faces = cage.faces.size();
  for (std::size_t f = 0; f < faces; ++f) {
    // Reversed so that the copied sheet faces the other way. The face count was fixed beforehand,
    // because this loop appends to the list it reads.
    std::vector<std::uint32_t> copy(cage.faces[f].rbegin(), cage.faces[f].rend());
    for (auto& v : copy) v += n;
    cage.faces.push_back(std::move(copy));
  }
  const std::size_t creases = cage.creases.size();
  for (std::size_t c = 0; c < creases; ++c) cage.creases.push_back({cage.creases[c][0] + n, cage.creases[c][1] + n});
  for (const auto& loop : loops)
    for (std::size_t j = 0; j < loop.size(); ++j) {
      const std::uint32_t u = loop[j], v = loop[(j + 1) % loop.size()];
      // The wall crosses u, v against the original face and the shifted edge against the reversed
      // copy, so the windings agree all round.
      cage.faces.push_back({v, u, u + n, v + n});
      if (sharp) {
        const EdgeKey k = EdgeKey::of(u, v);
        cage.creases.push_back({k.lo, k.hi});
        cage.creases.push_back({k.lo + n, k.hi + n});
      }
    }
  compact_cage(cage);
}

}  // namespace vx::freeform
