#include "quorlax/topopt/iso.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "quorlax/mesher/bvh.hpp"
#include "quorlax/mesher/geometry.hpp"
#include "quorlax/mesher/trace.hpp"
#include "quorlax/topopt/trace_number.hpp"

namespace vx::quorlax {
namespace {

using geo::sub;
using geo::cross;
using geo::dot;
using geo::norm;

Point unit_or_same(const Point& a) {
  const double l2 = dot(a, a);
  if (!(l2 > 0)) return a;
  const double l = std::sqrt(l2);
  return {a[0] / l, a[1] / l, a[2] / l};
}
Point triangle_normal(const Point& p0, const Point& p1, const Point& p2) {
  return unit_or_same(cross(sub(p1, p0), sub(p2, p0)));
}

struct EdgeKey {
  std::uint64_t body = 0;
  std::uint32_t lo = 0;
  std::uint32_t hi = 0;
  bool operator==(const EdgeKey&) const = default;
};
struct EdgeKeyHash {
  std::size_t operator()(const EdgeKey& k) const {
    std::uint64_t h = k.body * 0x9E3779B97F4A7C15ull;
    h ^= (static_cast<std::uint64_t>(k.lo) << 32 | k.hi) + 0xBF58476D1CE4E5B9ull + (h << 6) + (h >> 2);
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
};

struct Builder {
  IsoSurface out;
  std::vector<std::uint8_t> on_cap;
  std::unordered_map<EdgeKey, std::uint32_t, EdgeKeyHash> vertex_of;
};

bool solid(double v, double threshold) { return threshold <= v; }

std::uint32_t edge_vertex(Builder& b, std::uint64_t body_index, std::uint32_t a, std::uint32_t c, const FemMesh& body,
                          std::span<const double> values, double threshold) {
  const std::uint32_t lo = std::min(a, c), hi = std::max(a, c);
  const EdgeKey key{body_index, lo, hi};
  if (auto it = b.vertex_of.find(key); it != b.vertex_of.end()) return it->second;
  Point p = body.nodes[lo];
  if (lo != hi) {
    const double t = std::clamp((threshold - values[lo]) / (values[hi] - values[lo]), 0.0, 1.0);
    const Point& q = body.nodes[hi];
    p = {p[0] + t * (q[0] - p[0]), p[1] + t * (q[1] - p[1]), p[2] + t * (q[2] - p[2])};
  }
  const auto index = static_cast<std::uint32_t>(b.out.vertices.size());
  b.out.vertices.push_back(p);
  b.on_cap.push_back(0);
  b.vertex_of.emplace(key, index);
  return index;
}

void push_oriented_triangle(Builder& b, std::array<std::uint32_t, 3> t, const Point& solid_centroid,
                            const Point& void_centroid) {
  const auto& v = b.out.vertices;
  const Point n = triangle_normal(v[t[0]], v[t[1]], v[t[2]]);
  if (dot(n, sub(void_centroid, solid_centroid)) < 0) std::swap(t[1], t[2]);
  if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) return;
  b.out.triangles.push_back(t);
  b.out.face_labels.push_back(kIsoLabel);
}

struct BodyData {
  std::vector<double> values;
  std::vector<std::uint8_t> skin;
  std::vector<std::vector<std::uint32_t>> skin_neighbours;
  std::vector<std::vector<std::uint32_t>> interior_neighbours;
};

std::uint32_t face_span(const FemMesh& body) {
  if (body.boundary_triangles.empty()) return 0;
  std::uint32_t top = 0;
  for (const auto& t : body.boundary_triangles) top = std::max(top, t.face);
  return top + 1;
}

template <class ValuesOf>
Builder build_iso_mesh(std::span<const FemMesh* const> bodies, const ValuesOf& values_of, double threshold) {
  Builder b;
  std::uint32_t offset = 0;
  for (std::size_t bi = 0; bi < bodies.size(); ++bi) {
    const FemMesh& m = *bodies[bi];
    const std::vector<double>& v = values_of(bi);
    const std::size_t ne = m.element_count();
    for (std::size_t e = 0; e < ne; ++e) {
      const auto el = m.element(e);
      std::uint32_t s[4], w[4];
      int ns = 0, nw = 0;
      for (int k = 0; k < 4; ++k) (solid(v[el[k]], threshold) ? s[ns++] : w[nw++]) = el[k];
      if (ns == 0 || nw == 0) continue;
      auto centroid = [&](const std::uint32_t* list, int count) {
        Point c{};
        for (int k = 0; k < count; ++k)
          for (int j = 0; j < 3; ++j) c[j] += m.nodes[list[k]][j];
        for (double& x : c) x /= count;
        return c;
      };
      const Point sc = centroid(s, ns), wc = centroid(w, nw);
      auto ev = [&](std::uint32_t a, std::uint32_t c) { return edge_vertex(b, bi, a, c, m, v, threshold); };
      if (ns == 1) {
        const std::uint32_t a = ev(s[0], w[0]), c = ev(s[0], w[1]), d = ev(s[0], w[2]);
        push_oriented_triangle(b, {a, c, d}, sc, wc);
      } else if (ns == 3) {
        const std::uint32_t a = ev(s[0], w[0]), c = ev(s[1], w[0]), d = ev(s[2], w[0]);
        push_oriented_triangle(b, {a, c, d}, sc, wc);
      } else {
        const std::uint32_t a = ev(s[0], w[0]), c = ev(s[0], w[1]), d = ev(s[1], w[1]), f = ev(s[1], w[0]);
        push_oriented_triangle(b, {a, c, d}, sc, wc);
        push_oriented_triangle(b, {a, d, f}, sc, wc);
      }
    }
    for (const BoundaryTriangle& t : m.boundary_triangles) {
      const std::uint32_t c[3] = {t.corner0, t.corner1, t.corner2};
      if (!solid(v[c[0]], threshold) && !solid(v[c[1]], threshold) && !solid(v[c[2]], threshold)) continue;
      std::uint32_t poly[6];
      int count = 0;
      for (int k = 0; k < 3; ++k) {
        const std::uint32_t a = c[k], d = c[(k + 1) % 3];
        const bool sa = solid(v[a], threshold), sd = solid(v[d], threshold);
        if (sa) poly[count++] = edge_vertex(b, bi, a, a, m, v, threshold);
        if (sa != sd) poly[count++] = edge_vertex(b, bi, a, d, m, v, threshold);
      }
      for (int k = 0; k < count; ++k) b.on_cap[poly[k]] = 1;
      for (int j = 1; j + 1 < count; ++j) {
        const std::array<std::uint32_t, 3> tri{poly[0], poly[j], poly[j + 1]};
        if (tri[0] == tri[1] || tri[1] == tri[2] || tri[0] == tri[2]) continue;
        b.out.triangles.push_back(tri);
        b.out.face_labels.push_back(t.face + offset);
      }
    }
    offset += face_span(m);
  }
  return b;
}

BodyData prepare_body(const FemMesh& m, std::span<const double> densities, double threshold) {
  BodyData d;
  d.values = nodal_densities(m, densities);
  for (double& v : d.values)
    if (std::abs(v - threshold) < 1e-9) v = threshold + 1e-9;
  const std::size_t nn = m.nodes.size();
  d.skin.assign(nn, 0);
  d.skin_neighbours.resize(nn);
  d.interior_neighbours.resize(nn);
  for (const auto& t : m.boundary_triangles) {
    const std::uint32_t c[3] = {t.corner0, t.corner1, t.corner2};
    for (std::uint32_t k : c) d.skin[k] = 1;
    for (int k = 0; k < 3; ++k)
      for (int o = 1; o <= 2; ++o) {
        const std::uint32_t other = c[(k + o) % 3];
        if (other != c[k]) d.skin_neighbours[c[k]].push_back(other);
      }
  }
  const std::size_t ne = m.element_count();
  for (std::size_t e = 0; e < ne; ++e) {
    const auto el = m.element(e);
    for (int k = 0; k < 4; ++k) {
      if (!d.skin[el[k]]) continue;
      for (int o = 0; o < 4; ++o)
        if (!d.skin[el[o]]) d.interior_neighbours[el[k]].push_back(el[o]);
    }
  }
  // Skin nodes that would leave a speck or a pit go to the other side, all decided before any moves.
  const auto& v = d.values;
  auto other_side = [&](std::uint32_t i, std::uint32_t n) { return solid(v[i], threshold) != solid(v[n], threshold); };
  std::vector<std::uint32_t> isolated;
  for (std::uint32_t i = 0; i < nn; ++i) {
    if (!d.skin[i]) continue;
    bool found = false;
    const auto& in = d.interior_neighbours[i];
    if (!in.empty()) {
      found = true;
      for (std::uint32_t n : in)
        if (!(other_side(i, n) && (threshold - v[i]) / (v[n] - v[i]) < 0.25)) {
          found = false;
          break;
        }
    }
    if (!found && std::abs(v[i] - threshold) < 0.15 && !d.skin_neighbours[i].empty()) {
      found = std::all_of(d.skin_neighbours[i].begin(), d.skin_neighbours[i].end(),
                          [&](std::uint32_t n) { return other_side(i, n); });
    }
    if (found) isolated.push_back(i);
  }
  for (std::uint32_t i : isolated) d.values[i] = 2 * threshold - d.values[i];
  return d;
}

// Solid skin nodes whose material ends within 0.4 mean edge lengths under them, through a surface
// facing the way the ray goes.
std::vector<std::uint32_t> thin_wall_nodes(const FemMesh& m, const BodyData& d, const TriangleBvh& surface,
                                           double threshold) {
  const std::size_t nn = m.nodes.size();
  std::vector<Point> normal(nn, Point{});
  for (const auto& t : m.boundary_triangles) {
    const Point n = triangle_normal(m.nodes[t.corner0], m.nodes[t.corner1], m.nodes[t.corner2]);
    for (std::uint32_t c : {t.corner0, t.corner1, t.corner2})
      for (int j = 0; j < 3; ++j) normal[c][j] += n[j];
  }
  std::vector<double> length_sum(nn, 0.0);
  std::vector<std::uint32_t> length_count(nn, 0);
  const int edges[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
  const std::size_t ne = m.element_count();
  for (std::size_t e = 0; e < ne; ++e) {
    const auto el = m.element(e);
    for (const auto& ed : edges) {
      const double l = norm(sub(m.nodes[el[ed[0]]], m.nodes[el[ed[1]]]));
      for (int k : ed) {
        length_sum[el[k]] += l;
        ++length_count[el[k]];
      }
    }
  }
  const auto& tris = surface.triangles();
  std::vector<std::uint32_t> found;
  for (std::uint32_t i = 0; i < nn; ++i) {
    const double len = norm(normal[i]);
    if (!(len != 0.0) || !solid(d.values[i], threshold) || length_count[i] == 0) continue;
    const double h = length_sum[i] / length_count[i];
    const Point dir{-normal[i][0] / len, -normal[i][1] / len, -normal[i][2] / len};
    const auto hit = surface.ray_hit(m.nodes[i], dir, 1e-6 * h, 0.4 * h);
    if (!hit) continue;
    const Triangle& t = tris[hit->triangle];
    if (dot(dir, triangle_normal(t[0], t[1], t[2])) > 0.5) found.push_back(i);
  }
  return found;
}

void trace_thin_walls(const FemMesh& m, const BodyData& d, const std::vector<std::uint32_t>& found) {
  if (!trace::enabled()) return;
  std::string list = "[";
  for (std::size_t k = 0; k < found.size() && k < 4; ++k) {
    const Point& p = m.nodes[found[k]];
    if (k) list += ", ";
    list += "([" + trace_number(p[0]) + ", " + trace_number(p[1]) + ", " + trace_number(p[2]) + "], " +
            trace_number(d.values[found[k]]) + ")";
  }
  list += "]";
  trace::line("voiles minces : {}, noeuds de peau rendus au vide, par exemple {}", found.size(), list);
}

void taubin_smooth(Builder& b, std::uint32_t iterations) {
  auto& pos = b.out.vertices;
  std::vector<std::vector<std::uint32_t>> nb(pos.size());
  for (const auto& t : b.out.triangles)
    for (int k = 0; k < 3; ++k) {
      nb[t[k]].push_back(t[(k + 1) % 3]);
      nb[t[(k + 1) % 3]].push_back(t[k]);
    }
  for (auto& l : nb) {
    std::sort(l.begin(), l.end());
    l.erase(std::unique(l.begin(), l.end()), l.end());
  }
  for (std::uint32_t it = 0; it < iterations; ++it)
    for (double factor : {0.5, -0.53}) {
      std::vector<Point> next = pos;
      for (std::size_t i = 0; i < pos.size(); ++i) {
        if (b.on_cap[i] || nb[i].empty()) continue;
        Point mean{};
        for (std::uint32_t n : nb[i])
          for (int j = 0; j < 3; ++j) mean[j] += pos[n][j];
        for (int j = 0; j < 3; ++j) next[i][j] = pos[i][j] + factor * (mean[j] / nb[i].size() - pos[i][j]);
      }
      pos = std::move(next);
    }
}

}  // namespace

std::vector<double> nodal_densities(const FemMesh& body, std::span<const double> densities) {
  std::vector<double> sum(body.nodes.size(), 0.0);
  std::vector<std::uint32_t> count(body.nodes.size(), 0);
  const std::size_t ne = body.element_count();
  for (std::size_t e = 0; e < ne && e < densities.size(); ++e) {
    const auto el = body.element(e);
    for (int k = 0; k < 4; ++k) {
      sum[el[k]] += densities[e];
      ++count[el[k]];
    }
  }
  for (std::size_t i = 0; i < sum.size(); ++i) sum[i] = count[i] ? sum[i] / count[i] : 0.0;
  return sum;
}

IsoSurface iso_mesh_of_values(std::span<const FemMesh* const> bodies, std::span<const std::vector<double>> values,
                              double threshold) {
  const auto values_of = [&](std::size_t bi) -> const std::vector<double>& { return values[bi]; };
  return build_iso_mesh(bodies, values_of, threshold).out;
}

IsoSurface extract_density_isosurface(std::span<const FemMesh* const> bodies, std::span<const double> densities,
                                      double threshold, std::uint32_t smoothing_iterations) {
  std::vector<BodyData> data;
  std::size_t first = 0;
  for (const FemMesh* m : bodies) {
    const std::size_t ne = m->element_count();
    const std::size_t take = first < densities.size() ? std::min(ne, densities.size() - first) : 0;
    data.push_back(prepare_body(*m, densities.subspan(std::min(first, densities.size()), take), threshold));
    first += ne;
  }
  const auto values_of = [&](std::size_t bi) -> const std::vector<double>& { return data[bi].values; };
  Builder b = build_iso_mesh(bodies, values_of, threshold);
  if (!b.out.triangles.empty()) {
    std::vector<Triangle> tris;
    tris.reserve(b.out.triangles.size());
    for (const auto& t : b.out.triangles)
      tris.push_back({b.out.vertices[t[0]], b.out.vertices[t[1]], b.out.vertices[t[2]]});
    const TriangleBvh surface(std::move(tris));
    bool mirrored = false;
    for (std::size_t bi = 0; bi < bodies.size(); ++bi) {
      const auto found = thin_wall_nodes(*bodies[bi], data[bi], surface, threshold);
      trace_thin_walls(*bodies[bi], data[bi], found);
      for (std::uint32_t i : found) data[bi].values[i] = 2 * threshold - data[bi].values[i];
      mirrored = mirrored || !found.empty();
    }
    if (mirrored) b = build_iso_mesh(bodies, values_of, threshold);
  }
  if (smoothing_iterations > 0) taubin_smooth(b, smoothing_iterations);
  return std::move(b.out);
}

}  // namespace vx::quorlax
