#include "quorlax/topopt/smooth.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "freeform/subdivide.hpp"
#include "quorlax/mesher/geometry.hpp"
#include "quorlax/mesher/remesh.hpp"
#include "quorlax/mesher/trace.hpp"
#include "quorlax/solver/parallel.hpp"
#include "quorlax/topopt/check.hpp"

namespace vx::quorlax {
namespace {

using Tri = std::array<std::uint32_t, 3>;

using geo::sub;
using geo::cross;
using geo::dot;
using geo::norm;

std::uint64_t edge_key(std::uint32_t a, std::uint32_t b) {
  return a < b ? (std::uint64_t{a} << 32 | b) : (std::uint64_t{b} << 32 | a);
}

std::optional<Point> triangle_unit_normal(const Point& p0, const Point& p1, const Point& p2) {
  const Point n = cross(sub(p1, p0), sub(p2, p0));
  if (n[0] == 0 && n[1] == 0 && n[2] == 0) return std::nullopt;
  const double l = norm(n);
  return Point{n[0] / l, n[1] / l, n[2] / l};
}

struct ChainWalk {
  const std::vector<std::vector<std::uint32_t>>& neighbours;
  const std::vector<std::uint8_t>& corner;
  std::unordered_set<std::uint64_t>& visited;

  std::vector<std::uint32_t> trace(std::uint32_t start, std::uint32_t next) {
    std::vector<std::uint32_t> chain{start, next};
    visited.insert(edge_key(start, next));
    std::uint32_t prev = start, cur = next;
    for (;;) {
      if (corner[cur] || neighbours[cur].empty()) break;
      std::uint32_t m = kNone;
      for (std::uint32_t c : neighbours[cur])
        if (c != prev && !visited.contains(edge_key(cur, c))) {
          m = c;
          break;
        }
      if (m == kNone) break;
      visited.insert(edge_key(cur, m));
      chain.push_back(m);
      prev = cur;
      cur = m;
    }
    return chain;
  }
};

// Least squares z = a x^2 + b xy + c y^2 + d x + e y; none when a pivot is too small.
std::optional<std::array<double, 5>> fit_quadric(const std::vector<Point>& pts) {
  double m[5][6] = {};
  for (const Point& p : pts) {
    const double row[5] = {p[0] * p[0], p[0] * p[1], p[1] * p[1], p[0], p[1]};
    for (int i = 0; i < 5; ++i) {
      for (int j = 0; j < 5; ++j) m[i][j] += row[i] * row[j];
      m[i][5] += row[i] * p[2];
    }
  }
  double biggest = 0;
  for (int i = 0; i < 5; ++i) biggest = std::max(biggest, std::abs(m[i][i]));
  const double tol = 1e-12 * biggest;
  for (int c = 0; c < 5; ++c) {
    int piv = c;
    for (int r = c + 1; r < 5; ++r)
      if (std::abs(m[r][c]) >= std::abs(m[piv][c])) piv = r;
    if (!(std::abs(m[piv][c]) > tol)) return std::nullopt;
    if (piv != c)
      for (int j = 0; j < 6; ++j) std::swap(m[c][j], m[piv][j]);
    for (int r = c + 1; r < 5; ++r) {
      const double f = m[r][c] / m[c][c];
      for (int j = c; j < 6; ++j) m[r][j] -= f * m[c][j];
    }
  }
  std::array<double, 5> x{};
  for (int i = 4; i >= 0; --i) {
    double s = m[i][5];
    for (int j = i + 1; j < 5; ++j) s -= m[i][j] * x[j];
    x[i] = s / m[i][i];
  }
  return x;
}

double signed_volume(const Point& a, const Point& b, const Point& c) { return dot(a, cross(b, c)) / 6.0; }

}  // namespace

Skin analyse_smoothing_surface(const IsoSurface& s) {
  Skin out;
  out.points = s.vertices;
  out.triangles = s.triangles;
  std::unordered_map<std::uint32_t, std::uint32_t> face_of;
  for (std::uint32_t label : s.face_labels) {
    auto [it, fresh] = face_of.emplace(label, static_cast<std::uint32_t>(face_of.size()));
    out.triangle_faces.push_back(it->second);
  }
  out.face_count = face_of.size();
  std::map<std::uint64_t, std::vector<std::uint32_t>> uses;
  for (std::size_t t = 0; t < s.triangles.size(); ++t)
    for (int k = 0; k < 3; ++k)
      uses[edge_key(s.triangles[t][k], s.triangles[t][(k + 1) % 3])].push_back(out.triangle_faces[t]);
  const std::size_t nv = s.vertices.size();
  std::vector<std::vector<std::uint32_t>> neighbours(nv);
  std::vector<std::uint64_t> features;
  for (const auto& [key, list] : uses) {
    if (list.size() == 2 && list[0] == list[1]) continue;
    const auto p = static_cast<std::uint32_t>(key >> 32), q = static_cast<std::uint32_t>(key);
    neighbours[p].push_back(q);
    neighbours[q].push_back(p);
    features.push_back(key);
  }
  std::vector<std::uint8_t> corner(nv, 0);
  for (std::uint32_t v = 0; v < nv; ++v)
    if (neighbours[v].size() != 0 && neighbours[v].size() != 2) {
      corner[v] = 1;
      out.corners.push_back(v);
    }
  std::unordered_set<std::uint64_t> visited;
  ChainWalk walk{neighbours, corner, visited};
  for (std::uint32_t c : std::vector<std::uint32_t>(out.corners))
    for (std::uint32_t n : neighbours[c])
      if (!visited.contains(edge_key(c, n))) out.edges.push_back(walk.trace(c, n));
  for (std::uint64_t key : features) {  // ascending already
    if (visited.contains(key)) continue;
    const auto p = static_cast<std::uint32_t>(key >> 32), q = static_cast<std::uint32_t>(key);
    corner[p] = 1;
    out.corners.push_back(p);
    out.edges.push_back(walk.trace(p, q));
  }
  return out;
}

SizeSamples smoothing_size_samples(const Skin& s, std::span<const std::vector<std::uint32_t>> incident,
                                   const TriangleBvh& reference, double length_scale) {
  const double L = length_scale;
  const auto& P = s.points;
  SizeSamples out;
  std::vector<double> lengths;
  lengths.reserve(3 * s.triangles.size());
  for (const Tri& t : s.triangles)
    for (int k = 0; k < 3; ++k) lengths.push_back(norm(sub(P[t[(k + 1) % 3]], P[t[k]])));
  if (!lengths.empty()) {
    auto mid = lengths.begin() + static_cast<std::ptrdiff_t>(lengths.size() / 2);
    std::nth_element(lengths.begin(), mid, lengths.end(),
                     [](double a, double b) { return std::strong_order(a, b) < 0; });
    out.median_edge = *mid;
  }
  out.min_floor = out.median_edge * 0.25;
  const double r2 = (L / 2) * (L / 2);

  const auto curvature = detail::parallel_map<std::vector<SizeSource>>(
      P.size(),
      [&](std::size_t vi) {
        std::vector<SizeSource> found;
        const auto v = static_cast<std::uint32_t>(vi);
        std::vector<std::uint32_t> faces;
        for (std::uint32_t t : incident[v]) faces.push_back(s.triangle_faces[t]);
        std::sort(faces.begin(), faces.end());
        faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
        for (std::uint32_t f : faces) {
          Point n{};
          for (std::uint32_t t : incident[v]) {
            if (s.triangle_faces[t] != f) continue;
            const Tri& tri = s.triangles[t];
            const Point c = cross(sub(P[tri[1]], P[tri[0]]), sub(P[tri[2]], P[tri[0]]));
            for (int j = 0; j < 3; ++j) n[j] += c[j];
          }
          const double l2 = dot(n, n);
          if (!(l2 > 0)) continue;
          for (double& c : n) c /= std::sqrt(l2);
          const Point helper = std::abs(n[0]) < 0.9 ? Point{1, 0, 0} : Point{0, 1, 0};
          Point t1 = cross(n, helper);
          const double lt = norm(t1);
          for (double& c : t1) c /= lt;
          const Point t2 = cross(n, t1);
          std::unordered_set<std::uint32_t> seen{v};
          std::vector<std::uint32_t> stack{v};
          std::vector<Point> fit;
          while (!stack.empty()) {
            const std::uint32_t u = stack.back();
            stack.pop_back();
            for (std::uint32_t t : incident[u]) {
              if (s.triangle_faces[t] != f) continue;
              for (std::uint32_t w : s.triangles[t]) {
                if (seen.contains(w)) continue;
                seen.insert(w);
                const Point d = sub(P[w], P[v]);
                if (u == v || dot(d, d) <= r2) {
                  stack.push_back(w);
                  fit.push_back({dot(d, t1), dot(d, t2), dot(d, n)});
                }
              }
            }
          }
          if (fit.size() < 6) continue;
          const auto q = fit_quadric(fit);
          if (!q) continue;
          const double a = (*q)[0], b = (*q)[1], c = (*q)[2];
          const double root = std::sqrt(b * b + (a - c) * (a - c));
          const double k = std::max(std::abs(a + c + root), std::abs(a + c - root));
          if (k > 0) found.push_back({P[v], 1.0 / k});
        }
        return found;
      },
      64);

  const auto thickness = detail::parallel_map<std::vector<SizeSource>>(
      s.triangles.size(),
      [&](std::size_t ti) {
        std::vector<SizeSource> found;
        const Tri& t = s.triangles[ti];
        const auto n = triangle_unit_normal(P[t[0]], P[t[1]], P[t[2]]);
        if (!n) return found;
        const Point c{(P[t[0]][0] + P[t[1]][0] + P[t[2]][0]) / 3, (P[t[0]][1] + P[t[1]][1] + P[t[2]][1]) / 3,
                      (P[t[0]][2] + P[t[1]][2] + P[t[2]][2]) / 3};
        for (double sign : {1.0, -1.0}) {
          const Point dir{-sign * (*n)[0], -sign * (*n)[1], -sign * (*n)[2]};
          const auto hit = reference.ray_hit(c, dir, 1e-6 * L, 0.5 * L);
          if (!hit) continue;
          const auto& h = reference.triangles()[hit->triangle];
          const auto nh = triangle_unit_normal(h[0], h[1], h[2]);
          if (!nh || !(sign * dot(*nh, dir) > 0.5)) continue;
          found.push_back({c, 2 * hit->t});
          found.push_back({{c[0] + hit->t * dir[0], c[1] + hit->t * dir[1], c[2] + hit->t * dir[2]}, 2 * hit->t});
        }
        return found;
      },
      64);

  for (const auto& list : curvature) out.samples.insert(out.samples.end(), list.begin(), list.end());
  out.start_min_size = L * 0.25;
  for (const auto& list : thickness)
    for (SizeSource sample : list) {
      sample.size = std::max(sample.size, out.min_floor * 0.5);
      out.start_min_size = std::min(out.start_min_size, sample.size);
      out.samples.push_back(sample);
    }
  return out;
}

std::vector<std::pair<PointGrid, std::uint32_t>> face_limit_grids(const freeform::Cage& cage) {
  std::vector<std::pair<PointGrid, std::uint32_t>> out;
  if (cage.faces.empty()) return out;
  const auto grids = freeform::subdivided_surface_points(freeform::subdivide_cage(cage, 3));
  std::size_t g = 0;
  for (std::size_t f = 0; f < cage.faces.size(); ++f) {
    const std::size_t corners = cage.faces[f].size();
    const auto face = static_cast<std::uint32_t>(f);
    if (g + corners > grids.size()) break;
    if (corners == 4) {
      const std::size_t m = grids[g].rows, side = 2 * m - 1, h = side - 1;
      PointGrid stitched{std::vector<Point>(side * side, Point{}), side, side};
      auto put = [&](std::size_t r, std::size_t c, const Point& p) { stitched.points[r * side + c] = p; };
      for (int k = 0; k < 4; ++k) {
        const auto& src = grids[g + k];
        for (std::size_t i = 0; i < m; ++i)
          for (std::size_t j = 0; j < m; ++j) {
            const Point& p = src.points[i * src.columns + j];
            switch (k) {
              case 0: put(i, j, p); break;
              case 1: put(j, h - i, p); break;
              case 2: put(h - i, h - j, p); break;
              default: put(h - j, i, p); break;
            }
          }
      }
      out.push_back({std::move(stitched), face});
    } else {
      for (std::size_t k = 0; k < corners; ++k) {
        const auto& src = grids[g + k];
        out.push_back({PointGrid{src.points, src.rows, src.columns}, face});
      }
    }
    g += corners;
  }
  return out;
}

std::optional<SmoothingDefect> grid_fold_defect(const PointGrid& grid, std::uint32_t face) {
  if (grid.rows < 2 || grid.columns < 2) return std::nullopt;
  std::vector<Point> normals;
  Point sum{};
  for (std::size_t r = 0; r + 1 < grid.rows; ++r)
    for (std::size_t c = 0; c + 1 < grid.columns; ++c) {
      const Point n = cross(sub(grid.at(r + 1, c + 1), grid.at(r, c)), sub(grid.at(r + 1, c), grid.at(r, c + 1)));
      const double l = norm(n);
      if (!(l > 0)) return std::nullopt;
      normals.push_back({n[0] / l, n[1] / l, n[2] / l});
      for (int j = 0; j < 3; ++j) sum[j] += normals.back()[j];
    }
  if (!(dot(sum, sum) > 0)) return std::nullopt;
  for (const Point& n : normals)
    if (dot(n, sum) < 0) return SmoothingDefect{face, grid.at(grid.rows / 2, grid.columns / 2)};
  return std::nullopt;
}

namespace {

struct Evaluation {
  double max_deviation = 0.0;
  double mean_deviation = 0.0;
  std::vector<SmoothingDefect> defects;
};

Evaluation evaluate_cage(const SmoothingCage& c, const TriangleBvh& reference) {
  Evaluation ev;
  if (c.cage.faces.empty()) return ev;
  const freeform::SmoothMesh smooth = freeform::subdivide_cage(c.cage, 3);
  std::vector<Tri> tris;
  std::vector<std::uint32_t> source;
  const std::size_t nq = std::min(smooth.quads.size(), smooth.face_source.size());
  for (std::size_t q = 0; q < nq; ++q) {
    const auto& quad = smooth.quads[q];
    tris.push_back({quad[0], quad[1], quad[2]});
    tris.push_back({quad[0], quad[2], quad[3]});
    source.push_back(smooth.face_source[q]);
    source.push_back(smooth.face_source[q]);
  }
  double sum = 0.0;
  std::size_t count = 0;
  for (const Point& p : smooth.positions) {
    const auto hit = reference.nearest_point(p);
    if (!hit) continue;
    const double d = std::sqrt(hit->distance_squared);
    if (d > ev.max_deviation) ev.max_deviation = d;
    sum += d;
    ++count;
  }
  ev.mean_deviation = sum / static_cast<double>(std::max<std::size_t>(count, 1));
  auto centroid = [&](std::uint32_t t) {
    Point m{};
    for (std::uint32_t v : tris[t])
      for (int j = 0; j < 3; ++j) m[j] += smooth.positions[v][j] / 3;
    return m;
  };
  for (const auto& [i, j] : find_self_intersections(smooth.positions, tris)) {
    ev.defects.push_back({source[i], centroid(i)});
    ev.defects.push_back({source[j], centroid(j)});
  }
  for (const auto& [grid, face] : face_limit_grids(c.cage))
    if (auto d = grid_fold_defect(grid, face)) ev.defects.push_back(*d);
  return ev;
}

void trace_smoothing_attempt(int attempt, const freeform::Cage& cage, double mean_deviation, std::size_t defects) {
  if (!trace::enabled()) return;
  std::size_t triangles = 0;
  for (const auto& f : cage.faces) triangles += f.size() == 3;
  trace::line("forme lisse, tour {} : {} faces ({} triangles), ecart moyen {:.3f} mm, {} defauts", attempt,
              cage.faces.size(), triangles, mean_deviation, defects);
}

}  // namespace

std::expected<std::optional<SmoothedShape>, TopologyError> smooth_optimized_shape(const IsoSurface& surface,
                                                                                  double length_scale,
                                                                                  const CancelCheck& cancel) {
  const double L = length_scale;
  const std::size_t nv = surface.vertices.size();
  std::vector<std::uint32_t> parent(nv);
  std::iota(parent.begin(), parent.end(), 0u);
  auto find = [&](std::uint32_t x) {
    while (parent[x] != x) {
      parent[x] = parent[parent[x]];
      x = parent[x];
    }
    return x;
  };
  for (const Tri& t : surface.triangles) {
    if (find(t[0]) != find(t[1])) parent[find(t[0])] = find(t[1]);
    if (find(t[0]) != find(t[2])) parent[find(t[0])] = find(t[2]);
  }
  std::unordered_map<std::uint32_t, double> volume;
  for (const Tri& t : surface.triangles)
    volume[find(t[0])] += signed_volume(surface.vertices[t[0]], surface.vertices[t[1]], surface.vertices[t[2]]);
  const double limit = (L / 2) * (L / 2) * (L / 2);
  std::unordered_set<std::uint32_t> removed;
  for (const auto& [root, v] : volume)
    if (limit > std::abs(v)) removed.insert(root);
  SmoothedShape best;
  best.removed_components = removed.size();
  IsoSurface clean;
  clean.vertices = surface.vertices;
  for (std::size_t t = 0; t < surface.triangles.size(); ++t) {
    if (removed.contains(find(surface.triangles[t][0]))) continue;
    clean.triangles.push_back(surface.triangles[t]);
    clean.face_labels.push_back(t < surface.face_labels.size() ? surface.face_labels[t] : kIsoLabel);
  }
  if (clean.triangles.empty()) return std::optional<SmoothedShape>{std::move(best)};

  const Skin skin = analyse_smoothing_surface(clean);
  std::vector<Triangle> tris;
  tris.reserve(clean.triangles.size());
  for (const Tri& t : clean.triangles)
    tris.push_back({clean.vertices[t[0]], clean.vertices[t[1]], clean.vertices[t[2]]});
  const TriangleBvh reference(std::move(tris));
  const SkinProjector projector = build_skin_projector(skin);
  std::vector<std::vector<std::uint32_t>> incident(nv);
  for (std::uint32_t t = 0; t < clean.triangles.size(); ++t)
    for (std::uint32_t v : clean.triangles[t]) incident[v].push_back(t);
  SizeSamples sizes = smoothing_size_samples(skin, incident, reference, L);
  double min_size = sizes.start_min_size;
  std::vector<CreaseSphere> spheres;
  std::optional<SmoothedShape> chosen;
  for (int attempt = 0; attempt < 5; ++attempt) {
    const SizeField field = SizeField::from_sources(sizes.samples, L, min_size, 0.5);
    const auto remeshed = remesh_surface(skin, field, 8, cancel ? CancelFn(cancel) : CancelFn());
    if (!remeshed) return std::optional<SmoothedShape>{};
    auto built = build_smoothing_cage(*remeshed, projector, spheres, L, cancel);
    if (!built) return std::unexpected(built.error());
    if (!*built) return std::optional<SmoothedShape>{};
    SmoothingCage& c = **built;
    const Evaluation ev = evaluate_cage(c, reference);
    trace_smoothing_attempt(attempt, c.cage, ev.mean_deviation, ev.defects.size());
    std::unordered_set<std::uint32_t> fed;
    for (const SmoothingDefect& d : ev.defects) {
      if (d.face >= c.cage.faces.size() || !fed.insert(d.face).second) continue;
      const auto& face = c.cage.faces[d.face];
      double perimeter = 0;
      for (std::size_t k = 0; k < face.size(); ++k)
        perimeter += norm(sub(c.cage.vertices[face[(k + 1) % face.size()]], c.cage.vertices[face[k]]));
      const double e = face.empty() ? 0.0 : perimeter / static_cast<double>(face.size());
      if (attempt == 0) {
        const double size = std::max(0.5 * e, sizes.min_floor);
        sizes.samples.push_back({d.position, size});
        min_size = std::min(min_size, size);
      } else {
        spheres.push_back({d.position, 1.5 * e});
      }
    }
    SmoothedShape shape;
    shape.cage = std::move(c.cage);
    shape.face_labels = std::move(c.face_labels);
    shape.max_deviation = ev.max_deviation;
    shape.mean_deviation = ev.mean_deviation;
    shape.removed_components = best.removed_components;
    shape.defect_count = ev.defects.size();
    if (!chosen || shape.defect_count < chosen->defect_count) chosen = std::move(shape);
    if (ev.defects.empty()) break;
  }
  return chosen;
}

}  // namespace vx::quorlax
