// Welding, merging, unwelding, repair and the symmetric duplication that welds its copies.
#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <set>

#include "freeform/edit.hpp"
#include "freeform/limits.hpp"
#include "freeform/symmetry.hpp"
#include "freeform/vec3.hpp"

namespace vx::freeform {
namespace {

// A vertex that the map does not name stands for itself. The lookup is a single step: with 5 to 3
// and 3 to 1 in the map, 5 becomes 3 and not 1, so a map has to name the surviving vertex
// directly.
std::uint32_t image_of(const VertexMap& map, std::uint32_t v) {
  const auto it = map.find(v);
  return it == map.end() ? v : it->second;
}

// Loops through the map without repeated neighbours, creases rewritten, degenerate faces dropped.
void rewrite_vertices(Cage& cage, const VertexMap& map) {
  for (auto& loop : cage.faces) {
    std::vector<std::uint32_t> out;
    for (std::uint32_t v : loop) {
      const std::uint32_t x = image_of(map, v);
      // Merged neighbours collapse here: {0, 1, 2, 3} with 1 mapped to 0 becomes {0, 2, 3}. The
      // pop after the loop does the same across the seam, where 3 mapped to 0 leaves {0, 1, 2, 0}
      // and the closing 0 goes.
      if (out.empty() || out.back() != x) out.push_back(x);
    }
    while (out.size() > 1 && out.back() == out.front()) out.pop_back();
    loop = std::move(out);
  }
  remove_degenerate_faces(cage);
  std::vector<EdgeKey> creases;
  for (const auto& c : cage.creases) {
    const std::uint32_t a = image_of(map, c[0]), b = image_of(map, c[1]);
    // A crease whose two ends merged has no edge left to lie on. Two creases can also land on the
    // same edge, hence the sort and unique below.
    if (a != b) creases.push_back(EdgeKey::of(a, b));
  }
  std::sort(creases.begin(), creases.end());
  creases.erase(std::unique(creases.begin(), creases.end()), creases.end());
  cage.creases.clear();
  for (const EdgeKey& k : creases) cage.creases.push_back({k.lo, k.hi});
  for (auto& v : cage.frozen) v = image_of(map, v);
}

}  // namespace

void remap_cage_vertices(Cage& cage, const VertexMap& map) {
  // Rewriting comes first, so that faces, creases and frozen entries already point at the
  // survivors when the cage is compacted.
  rewrite_vertices(cage, map);
  compact_cage(cage);
}

// Clusters greedily in list order, comparing each vertex with the first member of a cluster and
// not with its mean. With tolerance 1 and points at x = 0, 0.8 and 1.6, the first two join and the
// third stays alone; listing 0.8 first would join all three. Returns the number of clusters with
// at least two entries.
std::uint64_t weld_cage_vertices_by_distance(Cage& cage, std::span<const std::uint32_t> vertices, double tolerance) {
  std::vector<std::vector<std::uint32_t>> clusters;
  for (std::uint32_t v : vertices) {
    if (v >= cage.vertices.size()) continue;
    auto it = std::find_if(clusters.begin(), clusters.end(), [&](const auto& c) {
      return distance(cage.vertices[c.front()], cage.vertices[v]) <= tolerance;
    });
    if (it == clusters.end()) clusters.push_back({v});
    else it->push_back(v);
  }
  std::erase_if(clusters, [](const auto& c) { return c.size() < 2; });
  VertexMap map;
  for (const auto& c : clusters) {
    // Positions change only after clustering has finished, so the distances above are measured on
    // the cage as it was passed in.
    Vec3 mean{0.0, 0.0, 0.0};
    for (std::uint32_t v : c) mean += cage.vertices[v];
    cage.vertices[c.front()] = mean / static_cast<double>(c.size());
    // The first member survives at the mean. An index listed twice falls into the same cluster
    // again, and the check keeps it from being mapped to itself.
    for (std::size_t i = 1; i < c.size(); ++i)
      if (c[i] != c.front()) map[c[i]] = c.front();
  }
  if (!map.empty()) remap_cage_vertices(cage, map);
  return clusters.size();
}

// Pairs each vertex of the second chain with the nearest vertex of the first that is still free,
// then welds each pair at its midpoint, keeping the first chain's vertex. The result is the number
// of pairs. The indices are used directly, so both chains must name existing vertices.
std::uint64_t merge_cage_edges(Cage& cage, std::span<const VertexPair> first, std::span<const VertexPair> second) {
  const std::vector<std::uint32_t> a = chain_edges(first).vertices, b = chain_edges(second).vertices;
  VertexMap map;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
  std::set<std::uint32_t> taken;
  for (std::uint32_t v : b) {
    std::optional<std::uint32_t> best;
    double best_d = 0.0;
    for (std::uint32_t w : a) {
      // A vertex of the first chain can be claimed once, so earlier vertices of the second chain
      // choose first. With the first chain at x = 0 and 10 and the second at 4 then 1, 4 takes 0
      // and 1 is left with 10.
      if (taken.contains(w)) continue;
      const double d = distance(cage.vertices[v], cage.vertices[w]);
      if (!best || d < best_d) best = w, best_d = d;
    }
    // Once the first chain is used up, the remaining vertices of the second stay unwelded.
    if (!best) continue;
    taken.insert(*best);
    pairs.emplace_back(v, *best);
  }
  for (const auto& [v, w] : pairs) {
    cage.vertices[w] = (cage.vertices[v] + cage.vertices[w]) / 2.0;
    // Where the chains share a vertex it pairs with itself at distance zero if still free. It
    // needs no map entry but still counts as a pair.
    if (v != w) map[v] = w;
  }
  remap_cage_vertices(cage, map);
  return pairs.size();
}

// Welds the whole list into one vertex however far apart the points are. The first index in range
// survives and moves to the mean; with fewer than two usable entries the cage is left untouched.
void weld_cage_vertices(Cage& cage, std::span<const std::uint32_t> vertices) {
  std::vector<std::uint32_t> listed;
  for (std::uint32_t v : vertices)
    if (v < cage.vertices.size()) listed.push_back(v);
  if (listed.size() < 2) return;
  const std::uint32_t keep = listed.front();
  Vec3 mean{0.0, 0.0, 0.0};
  for (std::uint32_t v : listed) mean += cage.vertices[v];
  cage.vertices[keep] = mean / static_cast<double>(listed.size());
  VertexMap map;
  for (std::size_t i = 1; i < listed.size(); ++i)
    if (listed[i] != keep) map[listed[i]] = keep;
  remap_cage_vertices(cage, map);
}

// Splits vertices along the given edges. At each end of a cut edge, the faces around the vertex
// are grouped by walking across uncut edges, and every group after the first gets its own copy of
// the vertex. One cut edge at an interior vertex with four quads leaves a single group, since the
// walk goes round the other way; two opposite cuts give two groups and one copy.
void unweld_cage_edges(Cage& cage, std::span<const VertexPair> edges) {
  std::set<EdgeKey> cut;
  std::set<std::uint32_t> ends;
  for (const auto& [a, b] : edges) {
    if (a >= cage.vertices.size() || b >= cage.vertices.size()) continue;
    cut.insert(EdgeKey::of(a, b));
    ends.insert(a);
    ends.insert(b);
  }
  for (std::uint32_t v : ends) {
    // Rebuilt for each vertex because the previous pass may have renumbered face corners and
    // appended vertices.
    const CageTopology t = build_cage_topology(cage);
    const std::vector<std::uint32_t>& fan = t.vertex_faces[v];
    std::map<std::uint32_t, std::size_t> component;
    std::size_t count = 0;
    for (std::uint32_t start : fan) {
      if (component.contains(start)) continue;
      const std::size_t id = count++;
      component[start] = id;
      std::vector<std::uint32_t> stack{start};
      while (!stack.empty()) {
        const std::uint32_t f = stack.back();
        stack.pop_back();
        const auto& loop = cage.faces[f];
        const auto at = std::find(loop.begin(), loop.end(), v);
        if (at == loop.end()) continue;
        const std::size_t i = static_cast<std::size_t>(at - loop.begin()), n = loop.size();
        // These are the two edges of the face that meet at v. Adding n - 1 instead of subtracting
        // 1 keeps the unsigned index from wrapping at i = 0.
        for (std::uint32_t w : {loop[(i + 1) % n], loop[(i + n - 1) % n]}) {
          const EdgeKey key = EdgeKey::of(v, w);
          if (cut.contains(key)) continue;
          const auto e = t.find_edge(v, w);
          if (!e) continue;
          for (std::uint32_t g : t.edge_faces[*e])
            if (std::find(fan.begin(), fan.end(), g) != fan.end() && !component.contains(g)) {
              component[g] = id;
              stack.push_back(g);
            }
        }
      }
    }
    // Group 0 keeps v itself. Copies sit at the same position, so the shape does not change, only
    // its connectivity.
    std::vector<std::uint32_t> copies(count, v);
    for (std::size_t i = 1; i < count; ++i) {
      copies[i] = static_cast<std::uint32_t>(cage.vertices.size());
      cage.vertices.push_back(cage.vertices[v]);
    }
    for (const auto& [f, id] : component)
      if (id > 0)
        for (auto& x : cage.faces[f])
          if (x == v) x = copies[id];
  }
  // EdgeKey{} takes the pair as stored, so the comparison with cut applies to creases that list
  // their lower index first.
  std::erase_if(cage.creases, [&](const auto& c) { return c[0] <= c[1] && cut.contains(EdgeKey{c[0], c[1]}); });
}

// Welds coincident vertices, drops collapsed and duplicate faces, then makes the winding
// consistent. Returns the net drop in vertices plus faces.
std::uint64_t repair_cage(Cage& cage) {
  const std::size_t before = cage.vertices.size() + cage.faces.size();
  std::vector<std::uint32_t> all(cage.vertices.size());
  for (std::uint32_t v = 0; v < all.size(); ++v) all[v] = v;
  weld_cage_vertices_by_distance(cage, all, geometric_tolerance(cage));
  std::set<std::vector<std::uint32_t>> seen;
  std::erase_if(cage.faces, [&](const auto& f) {
    // Faces are compared by their set of vertices, ignoring start and direction: {0, 1, 2, 3} and
    // {3, 2, 1, 0} give the same key, and the earlier face is kept.
    std::vector<std::uint32_t> key = f;
    std::sort(key.begin(), key.end());
    key.erase(std::unique(key.begin(), key.end()), key.end());
    return key.size() < 3 || !seen.insert(key).second;
  });
  orient_cage_faces(cage);
  compact_cage(cage);
  const std::size_t after = cage.vertices.size() + cage.faces.size();
  // The counts are unsigned, so the test prevents a wrapped difference.
  return before > after ? before - after : 0;
}

// Floods each connected part from its lowest-numbered face and makes neighbours agree with it.
// That face sets the direction, so the result is consistent within the part but not necessarily
// outward. On a one-sided surface such as a Möbius strip a seam must remain.
void orient_cage_faces(Cage& cage) {
  // Built once: reversing a loop changes the direction of its edges but not which vertices they
  // join, so the edge lookups stay valid.
  const CageTopology t = build_cage_topology(cage);
  std::vector<std::uint8_t> visited(cage.faces.size(), 0);
  for (std::uint32_t i = 0; i < cage.faces.size(); ++i) {
    if (visited[i]) continue;
    visited[i] = 1;
    std::deque<std::uint32_t> queue{i};
    while (!queue.empty()) {
      const std::uint32_t f = queue.front();
      queue.pop_front();
      const auto loop = cage.faces[f];
      for (std::size_t k = 0; k < loop.size(); ++k) {
        const std::uint32_t d = loop[k], e = loop[(k + 1) % loop.size()];
        for (std::uint32_t g : t.edge_faces[*t.find_edge(d, e)]) {
          if (g == f || visited[g]) continue;
          auto& other = cage.faces[g];
          // Two faces agree when they run along their shared edge in opposite directions. {0, 1,
          // 2} and {1, 2, 3} both go from 1 to 2, so the second becomes {3, 2, 1}.
          for (std::size_t j = 0; j < other.size(); ++j)
            if (other[j] == d && other[(j + 1) % other.size()] == e) {
              std::reverse(other.begin(), other.end());
              break;
            }
          visited[g] = 1;
          queue.push_back(g);
        }
      }
    }
  }
}

void mirror_cage(Cage& cage, const Vec3& origin, const Vec3& normal) {
  // Records the symmetry without touching the geometry.
  cage.symmetry = symmetry::Mirror{origin, normalise_or_zero(normal)};
  cage.isolated.clear();
}

void duplicate_cage_by_symmetry(Cage& cage, const Symmetry& symmetry) {
  Symmetry s = symmetry;
  if (auto* c = std::get_if<symmetry::Circular>(&s)) c->count = std::min(c->count, max_circular_count);
  // Copies are taken from this snapshot, so one image is never duplicated again by the next.
  const Cage snapshot = cage;
  const std::size_t n = snapshot.vertices.size();
  std::vector<std::vector<Vec3>> images(n);
  for (std::size_t v = 0; v < n; ++v) images[v] = symmetric_images(s, snapshot.vertices[v]);
  // The first vertex decides the number of images, so every vertex must yield the same number in
  // the same order.
  const std::size_t k = n == 0 ? 0 : images[0].size();
  const bool mirror = std::holds_alternative<symmetry::Mirror>(s);
  for (std::size_t j = 0; j < k; ++j) {
    const auto offset = static_cast<std::uint32_t>(cage.vertices.size());
    for (std::size_t v = 0; v < n; ++v) cage.vertices.push_back(images[v][j]);
    for (auto loop : snapshot.faces) {
      // A reflection turns the winding inside out; reversing the loop restores it.
      if (mirror) std::reverse(loop.begin(), loop.end());
      // Copies keep the snapshot's vertex order. With 8 vertices, vertex 3 of the first copy is
      // 11.
      for (auto& v : loop) v += offset;
      cage.faces.push_back(std::move(loop));
    }
    for (const auto& c : snapshot.creases) cage.creases.push_back({c[0] + offset, c[1] + offset});
    for (std::uint32_t v : snapshot.frozen) cage.frozen.push_back(v + offset);
  }
  // The weld covers the originals too, which joins the seams between copies. Indices are listed in
  // ascending order, so the lowest number in a cluster survives.
  std::vector<std::uint32_t> all(cage.vertices.size());
  for (std::uint32_t v = 0; v < all.size(); ++v) all[v] = v;
  weld_cage_vertices_by_distance(cage, all, geometric_tolerance(cage));
}

void isolate_cage_symmetry(Cage& cage, std::span<const std::uint32_t> vertices) {
  const PartnerTable table = symmetry_partners(cage);
  for (std::uint32_t v : vertices) {
    if (v >= cage.vertices.size()) continue;
    // Isolates a vertex together with the partners found for it; empty slots are skipped, and
    // entries from earlier calls stay in the list.
    cage.isolated.push_back(v);
    if (const auto it = table.find(v); it != table.end())
      for (const auto& slot : it->second)
        if (slot) cage.isolated.push_back(*slot);
  }
  std::sort(cage.isolated.begin(), cage.isolated.end());
  cage.isolated.erase(std::unique(cage.isolated.begin(), cage.isolated.end()), cage.isolated.end());
}

void mirror_duplicate_cage(Cage& cage, const Vec3& origin, const Vec3& normal) {
  const Vec3 n = normalise_or_zero(normal);
  duplicate_cage_by_symmetry(cage, symmetry::Mirror{origin, n});
  cage.symmetry = symmetry::Mirror{origin, n};
}

namespace {
// 0 and 1 act as 2, and 100 is cut to 64. The result is at least 2, so count - 1 below cannot
// wrap.
std::uint32_t circular_count(std::uint32_t count) { return std::min(count >= 3 ? count : 2u, max_circular_count); }
}  // namespace

// Returns how many vertices in the partner table lack a full set of partners. With a count of 6, a
// vertex with 4 filled slots out of the required 5 is counted. The symmetry is stored first
// because symmetry_partners receives nothing but the cage.
std::uint64_t set_circular_symmetry(Cage& cage, const Vec3& center, const Vec3& axis, std::uint32_t count) {
  const std::uint32_t c = circular_count(count);
  cage.symmetry = symmetry::Circular{center, normalise_or_zero(axis), c};
  cage.isolated.clear();
  std::uint64_t short_of = 0;
  for (const auto& [v, slots] : symmetry_partners(cage))
    if (static_cast<std::uint64_t>(
            std::count_if(slots.begin(), slots.end(), [](const auto& s) { return s.has_value(); })) < c - 1)
      ++short_of;
  return short_of;
}

void circular_duplicate_cage(Cage& cage, const Vec3& center, const Vec3& axis, std::uint32_t count) {
  const symmetry::Circular s{center, normalise_or_zero(axis), circular_count(count)};
  duplicate_cage_by_symmetry(cage, s);
  cage.symmetry = s;
}

}  // namespace vx::freeform
