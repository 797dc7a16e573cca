#include "quorlax/topopt/pairing.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "quorlax/mesher/geometry.hpp"
#include "quorlax/mesher/trace.hpp"
#include "quorlax/topopt/matching.hpp"

namespace vx::quorlax {
namespace {

constexpr std::uint32_t kAlone = kUnmatched;

std::uint64_t edge_key(std::uint32_t a, std::uint32_t b) {
  return a < b ? (std::uint64_t{a} << 32 | b) : (std::uint64_t{b} << 32 | a);
}

using geo::sub;
using geo::cross;
using geo::dot;

using EdgeTriangles = std::unordered_map<std::uint64_t, std::vector<std::uint32_t>>;

EdgeTriangles edge_triangles(std::span<const std::array<std::uint32_t, 3>> triangles) {
  EdgeTriangles m;
  for (std::uint32_t t = 0; t < triangles.size(); ++t)
    for (int k = 0; k < 3; ++k) m[edge_key(triangles[t][k], triangles[t][(k + 1) % 3])].push_back(t);
  return m;
}

struct Faces {
  PairedFaces paired;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> sources;  // (first triangle, its mate)
};

using QuadTable = std::map<std::pair<std::uint32_t, std::uint32_t>, std::array<std::uint32_t, 4>>;

Faces build_cage_faces(std::span<const std::array<std::uint32_t, 3>> triangles, std::span<const std::uint32_t> mate,
                       const QuadTable& quads, std::span<const std::uint32_t> labels) {
  Faces f;
  for (std::uint32_t i = 0; i < triangles.size(); ++i) {
    const std::uint32_t m = mate[i];
    if (m == kAlone) {
      f.paired.faces.push_back({triangles[i][0], triangles[i][1], triangles[i][2]});
    } else if (m > i) {
      const auto& q = quads.at({i, m});
      f.paired.faces.push_back({q[0], q[1], q[2], q[3]});
    } else {
      continue;
    }
    f.paired.labels.push_back(labels[i]);
    f.sources.push_back({i, m});
  }
  return f;
}

struct Corner {
  std::uint32_t prev = 0;
  std::uint32_t next = 0;
};

bool is_bad_cage_vertex(std::uint32_t v, const std::vector<Corner>& corners,
                        const std::unordered_set<std::uint64_t>& features) {
  std::vector<std::uint32_t> nb;
  for (const Corner& c : corners) {
    nb.push_back(c.prev);
    nb.push_back(c.next);
  }
  std::sort(nb.begin(), nb.end());
  nb.erase(std::unique(nb.begin(), nb.end()), nb.end());
  std::size_t feature_count = 0;
  for (std::uint32_t u : nb) feature_count += features.contains(edge_key(v, u));
  if (feature_count < 2) return corners.size() < 3;
  if (feature_count > 2) return false;
  std::vector<std::size_t> group(corners.size());
  std::iota(group.begin(), group.end(), 0);
  auto find = [&](std::size_t x) {
    while (group[x] != x) x = group[x] = group[group[x]];
    return x;
  };
  for (std::uint32_t u : nb) {
    if (features.contains(edge_key(v, u))) continue;
    std::vector<std::size_t> at;
    for (std::size_t c = 0; c < corners.size(); ++c)
      if (corners[c].prev == u || corners[c].next == u) at.push_back(c);
    if (at.size() == 2) group[find(at[0])] = find(at[1]);
  }
  std::vector<std::size_t> size(corners.size(), 0);
  for (std::size_t c = 0; c < corners.size(); ++c) ++size[find(c)];
  for (std::size_t c = 0; c < corners.size(); ++c)
    if (size[find(c)] == 1) return true;
  return false;
}

void trace_pairing_stats(std::span<const std::array<std::uint32_t, 3>> triangles,
                         const std::unordered_set<std::uint64_t>& features, const EdgeTriangles& edges,
                         std::span<const std::uint32_t> mate, std::size_t excluded) {
  if (!trace::enabled()) return;
  const std::size_t n = triangles.size();
  std::size_t alone = 0;
  for (std::size_t i = 0; i < n; ++i) alone += mate[i] == kAlone;
  std::vector<std::uint32_t> parent(n);
  std::iota(parent.begin(), parent.end(), 0u);
  auto find = [&](std::uint32_t x) {
    while (parent[x] != x) x = parent[x] = parent[parent[x]];
    return x;
  };
  for (const auto& [key, list] : edges) {
    if (features.contains(key)) continue;
    for (std::size_t k = 1; k < list.size(); ++k) parent[find(list[k])] = find(list[0]);
  }
  std::vector<std::size_t> size(n, 0);
  for (std::uint32_t i = 0; i < n; ++i) ++size[find(i)];
  std::size_t components = 0, odd = 0;
  for (std::uint32_t i = 0; i < n; ++i)
    if (find(i) == i) {
      ++components;
      odd += size[i] % 2;
    }
  trace::line("appariement : {} triangles seuls, {} composantes dont {} impaires, {} paires exclues", alone, components,
              odd, excluded);
}

}  // namespace

std::vector<QuadCandidate> quad_candidates(std::span<const Point> P,
                                           std::span<const std::array<std::uint32_t, 3>> triangles,
                                           std::span<const std::uint32_t> labels) {
  std::vector<QuadCandidate> out;
  for (const auto& [key, list] : edge_triangles(triangles)) {
    if (list.size() != 2) continue;
    const std::uint32_t t1 = list[0], t2 = list[1];
    if (t1 == t2 || labels[t1] != labels[t2]) continue;
    const auto lo = static_cast<std::uint32_t>(key >> 32), hi = static_cast<std::uint32_t>(key);
    const auto& a1 = triangles[t1];
    int k = 0;
    while (k < 3 && edge_key(a1[k], a1[(k + 1) % 3]) != edge_key(lo, hi)) ++k;
    if (k == 3) continue;
    const std::uint32_t v = a1[k], w = a1[(k + 1) % 3], z = a1[(k + 2) % 3];
    std::uint32_t a = kAlone;
    for (std::uint32_t c : triangles[t2])
      if (c != v && c != w) {
        a = c;
        break;
      }
    if (a == kAlone) continue;
    Point n2 = cross(sub(P[a], P[v]), sub(P[w], P[v]));
    Point n1 = cross(sub(P[w], P[v]), sub(P[z], P[v]));
    const double l1 = dot(n1, n1), l2 = dot(n2, n2);
    if (!(l1 > 0) || !(l2 > 0)) continue;
    for (int j = 0; j < 3; ++j) {
      n1[j] /= std::sqrt(l1);
      n2[j] /= std::sqrt(l2);
    }
    if (!(dot(n1, n2) >= 0.17364817766693041)) continue;
    Point n{n1[0] + n2[0], n1[1] + n2[1], n1[2] + n2[2]};
    const double ln = dot(n, n);
    if (!(ln > 0)) continue;
    for (double& c : n) c /= std::sqrt(ln);
    const std::array<std::uint32_t, 4> quad{v, a, w, z};
    double cost = 0.0;
    bool convex = true;
    for (int c = 0; c < 4 && convex; ++c) {
      const Point& p = P[quad[c]];
      const Point x = sub(P[quad[(c + 1) % 4]], p), y = sub(P[quad[(c + 3) % 4]], p);
      const double s = dot(cross(x, y), n);
      if (!(s > 0)) {
        convex = false;
        break;
      }
      cost = std::max(cost, std::abs(std::atan2(s, dot(x, y)) - 1.5707963267948966));
    }
    if (!convex) continue;
    out.push_back({cost, t1, t2, quad});
  }
  std::sort(out.begin(), out.end(), [](const QuadCandidate& x, const QuadCandidate& y) {
    if (const auto c = std::strong_order(x.cost, y.cost); c != 0) return c < 0;
    if (x.first != y.first) return x.first < y.first;
    return x.second < y.second;
  });
  return out;
}

PairedFaces pair_triangles(std::span<const Point> vertices, std::span<const std::array<std::uint32_t, 3>> triangles,
                           std::span<const std::uint32_t> labels,
                           std::span<const std::array<std::uint32_t, 3>> feature_edges) {
  const std::size_t n = triangles.size();
  const auto candidates = quad_candidates(vertices, triangles, labels);
  QuadTable quads;
  for (const auto& c : candidates) quads[{c.first, c.second}] = c.corners;
  std::unordered_set<std::uint64_t> features;
  for (const auto& f : feature_edges) features.insert(edge_key(f[0], f[1]));
  std::set<std::pair<std::uint32_t, std::uint32_t>> excluded;
  std::vector<std::uint32_t> mate(n, kAlone);
  for (int trial = 0; trial <= 6; ++trial) {
    if (trial < 6) {
      mate.assign(n, kAlone);
      std::vector<std::vector<std::uint32_t>> adjacency(n);
      for (const auto& c : candidates) {
        if (excluded.contains({c.first, c.second})) continue;
        adjacency[c.first].push_back(c.second);
        adjacency[c.second].push_back(c.first);
        if (mate[c.first] == kAlone && mate[c.second] == kAlone) {
          mate[c.first] = c.second;
          mate[c.second] = c.first;
        }
      }
      augment_matching(adjacency, mate, 5000);
    }
    const Faces f = build_cage_faces(triangles, mate, quads, labels);
    std::unordered_map<std::uint32_t, std::vector<Corner>> corners;
    for (const auto& face : f.paired.faces)
      for (std::size_t k = 0; k < face.size(); ++k)
        corners[face[k]].push_back({face[(k + face.size() - 1) % face.size()], face[(k + 1) % face.size()]});
    std::vector<std::uint32_t> bad;
    for (const auto& [v, list] : corners)
      if (is_bad_cage_vertex(v, list, features)) bad.push_back(v);
    std::sort(bad.begin(), bad.end());
    std::vector<std::pair<std::uint32_t, std::uint32_t>> collected;
    for (std::uint32_t v : bad)
      for (std::size_t i = 0; i < f.paired.faces.size(); ++i) {
        const auto& face = f.paired.faces[i];
        const auto [t, m] = f.sources[i];
        if (face.size() == 4 && m != kAlone && (face[0] == v || face[2] == v))
          collected.push_back({std::min(t, m), std::max(t, m)});
      }
    if (collected.empty()) break;
    for (const auto& p : collected) {
      excluded.insert(p);
      if (trial == 6) mate[p.first] = mate[p.second] = kAlone;
    }
  }
  trace_pairing_stats(triangles, features, edge_triangles(triangles), mate, excluded.size());
  return build_cage_faces(triangles, mate, quads, labels).paired;
}

}  // namespace vx::quorlax
