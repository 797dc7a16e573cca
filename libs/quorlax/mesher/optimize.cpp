#include "quorlax/mesher/optimize.hpp"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_invoke.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "quorlax/mesher/geometry.hpp"
#include "quorlax/mesher/quality.hpp"
#include "quorlax/mesher/volume_kernels.hpp"

namespace vx::quorlax {

namespace {

// The worst quality of a vertex's tetrahedra and the position in its list of one that has it, in two
// running minima kept in registers (out of line: in the pass's loop the compiler kept it in memory,
// one store and load per tetrahedron).
struct StarWorst {
  double quality;
  std::size_t at;
};
[[gnu::noinline]] StarWorst star_worst(std::span<const std::uint32_t> star, const std::vector<double>& tq) {
  double w0 = std::numeric_limits<double>::infinity(), w1 = w0;
  std::size_t a0 = 0, a1 = 0;
  const std::size_t n = star.size();
  std::size_t i = 0;
  for (; i + 1 < n; i += 2) {
    const double q0 = tq[star[i]], q1 = tq[star[i + 1]];
    if (q0 < w0) {
      w0 = q0;
      a0 = i;
    }
    if (q1 < w1) {
      w1 = q1;
      a1 = i + 1;
    }
  }
  if (i < n && tq[star[i]] < w0) {
    w0 = tq[star[i]];
    a0 = i;
  }
  return w1 < w0 ? StarWorst{w1, a1} : StarWorst{w0, a0};
}

// Vertices whose tetrahedra are all at least this good are left where they are: moving them buys
// little and costs a projection and a star of qualities each.
constexpr double kSmoothBelow = 0.5;

double signed_volume(const std::vector<Point>& p, const std::array<std::uint32_t, 4>& t) {
  const Point a = point_difference(p[t[1]], p[t[0]]), b = point_difference(p[t[2]], p[t[0]]),
              c = point_difference(p[t[3]], p[t[0]]);
  return geo::dot(a, geo::cross(b, c)) / 6;
}

double quality(const std::vector<Point>& p, const std::array<std::uint32_t, 4>& t) {
  const std::array<Point, 4> corners = tet_points(t, p);
  return tet_quality(corners[0], corners[1], corners[2], corners[3]);
}

bool on_skin(const OptimizerState& s, const FaceKey& key) {
  return key.v[2] < s.skin_vertex_end && s.skin_index.contains(key);
}

bool holds(const std::array<std::uint32_t, 4>& t, std::uint32_t v) {
  return t[0] == v || t[1] == v || t[2] == v || t[3] == v;
}

Point unit_normal(const Point& a, const Point& b, const Point& c) {
  const Point n = geo::cross(geo::sub(b, a), geo::sub(c, a));
  const double l2 = geo::dot(n, n);
  return l2 > 0 ? geo::scale(n, 1 / std::sqrt(l2)) : n;
}

bool remove_boundary_sliver(OptimizerState& s, VolumeMesh& mesh, std::uint32_t t) {
  const auto v = s.tets[t];
  std::vector<int> faces;
  for (int k = 0; k < 4; ++k) {
    const auto f = face_vertices(v, k);
    if (on_skin(s, FaceKey(f[0], f[1], f[2]))) faces.push_back(k);
  }
  if (faces.size() != 2) return false;
  const std::uint32_t g = v[faces[1]], h = v[faces[0]];
  std::uint32_t pq[2];
  int m = 0;
  for (int k = 0; k < 4; ++k) {
    if (k != faces[0] && k != faces[1]) pq[m++] = v[k];
  }
  const std::uint32_t p = pq[0], q = pq[1];
  if (s.curve_edge_set.contains(EdgeKey(p, q))) return false;
  const auto i1 = s.skin_index.find(FaceKey(p, q, g));
  const auto i2 = s.skin_index.find(FaceKey(p, q, h));
  if (i1 == s.skin_index.end() || i2 == s.skin_index.end()) return false;
  const std::size_t s1 = i1->second, s2 = i2->second;
  if (mesh.skin.triangle_faces[s1] != mesh.skin.triangle_faces[s2]) return false;
  for (const FaceKey key : {FaceKey(p, g, h), FaceKey(q, g, h)}) {
    if (on_skin(s, key)) return false;
    int holders = 0;
    for (std::uint32_t x : s.vertex_tets[key.v[0]]) {
      if (holds(s.tets[x], key.v[1]) && holds(s.tets[x], key.v[2])) ++holders;
    }
    if (holders != 2) return false;
  }
  const auto& pts = mesh.points;
  auto normal_of = [&](std::size_t i) {
    const auto& c = mesh.skin.triangles[i];
    return unit_normal(pts[c[0]], pts[c[1]], pts[c[2]]);
  };
  Point mean = geo::add(normal_of(s1), normal_of(s2));
  if (geo::dot(mean, mean) > 0) mean = geo::scale(mean, 1 / geo::norm(mean));
  const auto t1 = orient_skin_triangle(pts, p, g, h, q);
  const auto t2 = orient_skin_triangle(pts, q, g, h, p);
  if (geo::dot(unit_normal(pts[t1[0]], pts[t1[1]], pts[t1[2]]), mean) < 0.7 ||
      geo::dot(unit_normal(pts[t2[0]], pts[t2[1]], pts[t2[2]]), mean) < 0.7) {
    return false;
  }
  remove_tet(s, t);
  s.skin_index.erase(FaceKey(p, q, g));
  s.skin_index.erase(FaceKey(p, q, h));
  mesh.skin.triangles[s1] = t1;
  mesh.skin.triangles[s2] = t2;
  s.skin_index[FaceKey(t1[0], t1[1], t1[2])] = s1;
  s.skin_index[FaceKey(t2[0], t2[1], t2[2])] = s2;
  return true;
}

// Edge removal: the tetrahedra around an interior edge give way to two per triangle of a
// triangulation of the ring of vertices around it, the triangulation whose worst tetrahedron is best
// (dynamic programming over the ring's sub-polygons). Three around the edge is the 3-to-2 flip.
constexpr std::size_t kMaxRing = 7;

template <class Touch>
bool remove_edge(OptimizerState& s, const std::vector<Point>& pts, std::uint32_t a, std::uint32_t b, Touch&& touch) {
  std::uint32_t shell[kMaxRing];
  std::uint32_t link[kMaxRing][2];
  std::size_t n = 0;
  for (std::uint32_t x : s.vertex_tets[a]) {
    if (!holds(s.tets[x], b)) continue;
    if (n == kMaxRing) return false;
    shell[n] = x;
    int m = 0;
    for (std::uint32_t y : s.tets[x]) {
      if (y != a && y != b) link[n][m++] = y;
    }
    ++n;
  }
  if (n < 3) return false;
  // The ring in order around the edge; an edge on the skin has an open ring and is left.
  std::uint32_t ring[kMaxRing];
  bool used[kMaxRing] = {};
  ring[0] = link[0][0];
  ring[1] = link[0][1];
  used[0] = true;
  for (std::size_t k = 2; k <= n; ++k) {
    const std::uint32_t last = ring[k - 1];
    std::size_t next = n;
    for (std::size_t i = 0; i < n && next == n; ++i) {
      if (!used[i] && (link[i][0] == last || link[i][1] == last)) next = i;
    }
    if (next == n) return false;
    used[next] = true;
    const std::uint32_t far = link[next][0] == last ? link[next][1] : link[next][0];
    if (k == n) {
      if (far != ring[0]) return false;
    } else {
      ring[k] = far;
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (on_skin(s, FaceKey(a, b, ring[i]))) return false;
  }
  // Turning from a to b, so that every triangle ring[i] ring[k] ring[j] (i < k < j) faces b.
  if (signed_volume(pts, {a, b, ring[0], ring[1]}) < 0) std::reverse(ring, ring + n);
  double worst_old = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < n; ++i) worst_old = std::min(worst_old, quality(pts, s.tets[shell[i]]));
  // best[i][j]: the best worst quality of the polygon ring[i..j] with its chord (i, j); pick[i][j]
  // the apex of the triangle on that chord. A triangle's quality is that of its worse tetrahedron:
  // one of them inverted where the ring is not convex there.
  double best[kMaxRing][kMaxRing];
  std::uint8_t pick[kMaxRing][kMaxRing];
  for (std::size_t i = 0; i + 1 < n; ++i) best[i][i + 1] = std::numeric_limits<double>::infinity();
  for (std::size_t span = 2; span < n; ++span) {
    for (std::size_t i = 0; i + span < n; ++i) {
      const std::size_t j = i + span;
      best[i][j] = -std::numeric_limits<double>::infinity();
      for (std::size_t k = i + 1; k < j; ++k) {
        double q = std::min(best[i][k], best[k][j]);
        if (!(q > best[i][j])) continue;
        q = std::min(q, tet_quality(pts[ring[i]], pts[ring[k]], pts[ring[j]], pts[b]));
        if (!(q > best[i][j])) continue;
        q = std::min(q, tet_quality(pts[ring[i]], pts[ring[j]], pts[ring[k]], pts[a]));
        if (q > best[i][j]) {
          best[i][j] = q;
          pick[i][j] = static_cast<std::uint8_t>(k);
        }
      }
    }
  }
  if (!(best[0][n - 1] > worst_old * 1.01)) return false;
  std::vector<std::array<std::uint32_t, 4>> fresh;
  fresh.reserve(2 * (n - 2));
  std::pair<std::uint8_t, std::uint8_t> todo[2 * kMaxRing];
  std::size_t top = 0;
  todo[top++] = {0, static_cast<std::uint8_t>(n - 1)};
  while (top > 0) {
    const auto [i, j] = todo[--top];
    if (j - i < 2) continue;
    const std::uint8_t k = pick[i][j];
    fresh.push_back({ring[i], ring[k], ring[j], b});
    fresh.push_back({ring[i], ring[j], ring[k], a});
    todo[top++] = {i, k};
    todo[top++] = {k, j};
  }
  const std::span<const std::uint32_t> old(shell, n);
  if (!try_replace_tets(s, pts, old, std::move(fresh))) return false;
  for (std::uint32_t x : old) touch(x);
  return true;
}

// Interior vertices whose worst tetrahedron is below this also climb the gradient of that
// tetrahedron's quality when the mean of their neighbours does not help: a sliver's vertex has to
// leave the plane of the other three, which an average of the star rarely asks for.
constexpr double kClimbBelow = 0.3;

// Up to `steps` steps of u along the gradient of the worst quality of its tetrahedra (taken by
// differences on the worst alone), each the longest of a halving series that raises the worst.
// tet(i) gives the i-th of the `count` tetrahedra, q their qualities before and after.
template <class TetAt>
bool climb_over(std::vector<Point>& pts, std::uint32_t u, std::size_t count, TetAt&& tet, std::vector<double>& q,
                std::vector<double>& trial, int steps) {
  bool moved_any = false;
  trial.resize(count);
  for (int step = 0; step < steps; ++step) {
    std::size_t w = 0;
    for (std::size_t i = 1; i < count; ++i) {
      if (q[i] < q[w]) w = i;
    }
    const double worst = q[w];
    const auto& t = tet(w);
    double length = 0;
    for (std::uint32_t x : t) {
      if (x != u) length = std::max(length, geo::norm(geo::sub(pts[x], pts[u])));
    }
    if (!(length > 0)) break;
    const Point home = pts[u];
    const double h = 1e-6 * length;
    Point g;
    for (int k = 0; k < 3; ++k) {
      pts[u][k] = home[k] + h;
      g[k] = (quality(pts, t) - worst) / h;
      pts[u][k] = home[k];
    }
    const double gn = geo::norm(g);
    if (!(gn > 0) || !std::isfinite(gn)) break;
    bool better = false;
    for (double r = 0.2 * length; r > 0.005 * length && !better; r *= 0.5) {
      pts[u] = geo::add(home, geo::scale(g, r / gn));
      better = true;
      for (std::size_t i = 0; i < count && better; ++i) {
        trial[i] = quality(pts, tet(i));
        better = trial[i] > worst;
      }
    }
    if (!better) {
      pts[u] = home;
      break;
    }
    std::copy(trial.begin(), trial.end(), q.begin());
    moved_any = true;
  }
  return moved_any;
}

bool climb(OptimizerState& s, std::vector<Point>& pts, std::uint32_t u, std::vector<double>& tq) {
  const auto& star = s.vertex_tets[u];
  std::vector<double> q(star.size()), trial;
  for (std::size_t i = 0; i < star.size(); ++i) q[i] = tq[star[i]];
  if (!climb_over(pts, u, star.size(), [&](std::size_t i) -> const std::array<std::uint32_t, 4>& { return s.tets[star[i]]; },
                  q, trial, 4)) {
    return false;
  }
  for (std::size_t i = 0; i < star.size(); ++i) tq[star[i]] = q[i];
  return true;
}

// Tetrahedra at least this bad that no flip improved have an interior edge split at a new vertex,
// which then climbs: a tetrahedron with two faces on a curved skin has no interior vertex of its
// own to move, and its four skin vertices stay nearly coplanar wherever they slide on the face.
constexpr double kSplitBelow = 0.3;

std::optional<Point> smoothing_candidate(const OptimizerState& s, const VolumeMesh& mesh, const SkinProjector& geometry,
                                         std::uint32_t u) {
  const auto& pts = mesh.points;
  if (u < s.locations.size()) {
    const PointKind k = s.locations[u];
    if (k.tag == PointKind::Tag::Corner) return std::nullopt;
    if (k.tag == PointKind::Tag::Edge) {
      const auto it = s.curve_neighbours.find(u);
      if (it == s.curve_neighbours.end() || it->second.size() != 2) return std::nullopt;
      const Point& c = pts[it->second[0]];
      const Point& d = pts[it->second[1]];
      const Point mid{(c[0] + d[0]) * 0.5, (c[1] + d[1]) * 0.5, (c[2] + d[2]) * 0.5};
      return project_on_edge(geometry, k.id, mid);
    }
    const auto& around = s.skin_neighbours[u];
    if (around.empty()) return std::nullopt;
    Point mean{0, 0, 0};
    for (std::uint32_t x : around) mean = vector_sum(mean, pts[x]);
    mean = geo::scale(mean, 1.0 / static_cast<double>(around.size()));
    return project_on_face(geometry, k.id, mean);
  }
  Point mean{0, 0, 0};
  std::size_t n = 0;
  for (std::uint32_t t : s.vertex_tets[u]) {
    for (std::uint32_t x : s.tets[t]) {
      if (x == u) continue;
      mean = vector_sum(mean, pts[x]);
      ++n;
    }
  }
  if (n == 0) return std::nullopt;
  return geo::scale(mean, 1.0 / static_cast<double>(n));
}

}  // namespace

std::array<std::uint32_t, 3> orient_skin_triangle(const std::vector<Point>& points, std::uint32_t a, std::uint32_t b,
                                                  std::uint32_t c, std::uint32_t toward) {
  const Point n = unit_normal(points[a], points[b], points[c]);
  if (geo::dot(n, geo::sub(points[toward], points[a])) > 0) return {a, b, c};
  return {a, c, b};
}

void remove_tet(OptimizerState& s, std::uint32_t slot) {
  s.alive[slot] = 0;
  for (std::uint32_t v : s.tets[slot]) {
    auto& list = s.vertex_tets[v];
    list.erase(std::remove(list.begin(), list.end(), slot), list.end());
  }
}

bool try_replace_tets(OptimizerState& s, const std::vector<Point>& points, std::span<const std::uint32_t> old,
                      std::vector<std::array<std::uint32_t, 4>> fresh) {
  double v = 0;
  for (std::uint32_t t : old) v += signed_volume(points, s.tets[t]);
  const double tol = 1e-12 * std::abs(v);
  double sum = 0;
  for (auto& t : fresh) {
    const double w = signed_volume(points, t);
    if (w > tol) {
      sum += w;
    } else if (w < -tol) {
      std::swap(t[0], t[1]);
      sum -= w;
    } else {
      return false;
    }
  }
  if (std::abs(sum - v) > 1e-9 * std::abs(v)) return false;
  double q_old = std::numeric_limits<double>::infinity(), q_new = std::numeric_limits<double>::infinity();
  for (std::uint32_t t : old) q_old = std::min(q_old, quality(points, s.tets[t]));
  for (const auto& t : fresh) q_new = std::min(q_new, quality(points, t));
  if (old.size() > 0) q_old *= 1.01;
  if (!(q_old < q_new)) return false;
  for (std::uint32_t t : old) remove_tet(s, t);
  for (const auto& t : fresh) {
    const auto slot = static_cast<std::uint32_t>(s.tets.size());
    s.tets.push_back(t);
    s.alive.push_back(1);
    for (std::uint32_t x : t) s.vertex_tets[x].push_back(slot);
  }
  return true;
}

bool split_edge(OptimizerState& s, std::vector<Point>& pts, std::uint32_t a, std::uint32_t b) {
  std::uint32_t shell[kMaxRing];
  std::size_t n = 0;
  for (std::uint32_t x : s.vertex_tets[a]) {
    if (!holds(s.tets[x], b)) continue;
    if (n == kMaxRing) return false;
    shell[n++] = x;
  }
  if (n < 3) return false;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::uint32_t y : s.tets[shell[i]]) {
      if (y != a && y != b && on_skin(s, FaceKey(a, b, y))) return false;
    }
  }
  const auto x = static_cast<std::uint32_t>(pts.size());
  pts.push_back(geo::scale(vector_sum(pts[a], pts[b]), 0.5));
  std::vector<std::array<std::uint32_t, 4>> fresh;
  fresh.reserve(2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    auto lower = s.tets[shell[i]], upper = lower;
    for (int k = 0; k < 4; ++k) {
      if (lower[k] == b) lower[k] = x;
      if (upper[k] == a) upper[k] = x;
    }
    fresh.push_back(lower);
    fresh.push_back(upper);
  }
  std::vector<double> q(fresh.size()), trial;
  for (std::size_t i = 0; i < fresh.size(); ++i) q[i] = quality(pts, fresh[i]);
  climb_over(pts, x, fresh.size(), [&](std::size_t i) -> const std::array<std::uint32_t, 4>& { return fresh[i]; }, q,
             trial, 12);
  s.vertex_tets.emplace_back();
  const std::span<const std::uint32_t> old(shell, n);
  if (try_replace_tets(s, pts, old, std::move(fresh))) return true;
  s.vertex_tets.pop_back();
  pts.pop_back();
  return false;
}

void optimize_mesh(VolumeMesh& mesh, const SkinProjector& geometry, int max_passes, const CancelFn& cancel) {
  OptimizerState s;
  s.locations = mesh.skin.point_kinds;
  // The skin's neighbour lists, its face tables and the vertices' tetrahedra are built side by side.
  tbb::parallel_invoke(
      [&] {
        s.skin_neighbours.assign(s.locations.size(), {});
        // Each list sized once for its triangles' two edges at it, instead of growing by doubling.
        {
          std::vector<std::uint32_t> counts(s.skin_neighbours.size(), 0);
          for (const auto& t : mesh.skin.triangles) {
            for (std::uint32_t v : t) {
              if (v < counts.size()) counts[v] += 2;
            }
          }
          for (std::size_t v = 0; v < counts.size(); ++v) s.skin_neighbours[v].reserve(counts[v]);
        }
        for (const auto& t : mesh.skin.triangles) {
          for (int k = 0; k < 3; ++k) {
            const std::uint32_t a = t[k], b = t[(k + 1) % 3];
            if (a < s.skin_neighbours.size()) s.skin_neighbours[a].push_back(b);
            if (b < s.skin_neighbours.size()) s.skin_neighbours[b].push_back(a);
          }
        }
        for (auto& list : s.skin_neighbours) {
          std::sort(list.begin(), list.end());
          list.erase(std::unique(list.begin(), list.end()), list.end());
        }
        for (const auto& e : mesh.skin.feature_segments) {
          s.curve_neighbours[e[0]].push_back(e[1]);
          s.curve_neighbours[e[1]].push_back(e[0]);
          s.curve_edge_set.insert(EdgeKey(e[0], e[1]));
        }
      },
      [&] {
        s.skin_vertex_end = 0;
        for (const auto& t : mesh.skin.triangles) {
          s.skin_vertex_end = std::max({s.skin_vertex_end, t[0] + 1, t[1] + 1, t[2] + 1});
        }
      },
      [&] { s.skin_index = triangle_position_map(mesh.skin.triangles, 0); },
      [&] {
        s.tets = std::move(mesh.tets);
        mesh.tets.clear();
        s.alive.assign(s.tets.size(), 1);
        s.vertex_tets.assign(mesh.points.size(), {});
        // Each list sized once, with room for a few flips, instead of growing by doubling.
        std::vector<std::uint32_t> counts(mesh.points.size(), 0);
        for (const auto& t : s.tets)
          for (std::uint32_t v : t) ++counts[v];
        for (std::size_t v = 0; v < counts.size(); ++v) s.vertex_tets[v].reserve(counts[v] + 4);
        for (std::uint32_t t = 0; t < s.tets.size(); ++t) {
          for (std::uint32_t v : s.tets[t]) s.vertex_tets[v].push_back(t);
        }
      });
  auto& pts = mesh.points;
  // Smoothing looks again only at vertices whose star changed since they were last looked at: with
  // neighbours and tetrahedra as they were, the same candidate would be refused again.
  std::vector<std::uint8_t> dirty(pts.size(), 1);
  // The quality of every live tetrahedron as its vertices stand now.
  std::vector<double> tq;
  std::vector<double> moved;
  auto touch_tet = [&](std::uint32_t t) {
    for (std::uint32_t x : s.tets[t]) dirty[x] = 1;
  };
  auto touch_new = [&](std::size_t count) {
    tq.resize(s.tets.size());
    for (std::size_t i = s.tets.size() - count; i < s.tets.size(); ++i) {
      touch_tet(static_cast<std::uint32_t>(i));
      tq[i] = quality(pts, s.tets[i]);
    }
  };
  CancelPoll stop(cancel);
  // Every change below keeps tq true for the tetrahedra it makes or moves, so the qualities are
  // measured once, not again at each pass.
  tq.resize(s.tets.size());
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, s.tets.size(), 2048), [&](const tbb::blocked_range<std::size_t>& r) {
    for (std::size_t t = r.begin(); t != r.end(); ++t) tq[t] = quality(pts, s.tets[t]);
  });
  std::uint64_t first_changes = 0;
  for (int pass = 0; pass < max_passes; ++pass) {
    if (stop.now()) break;
    std::vector<std::pair<double, std::uint32_t>> bad;
    for (std::uint32_t t = 0; t < s.tets.size(); ++t) {
      if (s.alive[t] && tq[t] < 0.4) bad.emplace_back(tq[t], t);
    }
    std::stable_sort(bad.begin(), bad.end(),
                     [](const auto& x, const auto& y) { return geo::total_less(x.first, y.first); });
    std::uint64_t changes = 0;
    for (const auto& [q0, t] : bad) {
      if (stop()) break;
      if (!s.alive[t]) continue;
      bool done = false;
      // The other tetrahedra on each face, counted without a list per face: those on faces 1 to 3
      // from the tetrahedra of vertex 0, those on face 0 from the tetrahedra of vertex 1. Nothing
      // changes until a flip is made, which ends the loop.
      std::uint32_t across[4] = {kNone, kNone, kNone, kNone};
      std::uint32_t others[4] = {0, 0, 0, 0};
      {
        const auto& v = s.tets[t];
        const auto count = [&](int f, std::uint32_t x) {
          if (others[f]++ == 0) across[f] = x;
        };
        for (std::uint32_t x : s.vertex_tets[v[0]]) {
          if (x == t) continue;
          const auto& w = s.tets[x];
          const bool h1 = holds(w, v[1]), h2 = holds(w, v[2]), h3 = holds(w, v[3]);
          if (h2 && h3) count(1, x);
          if (h1 && h3) count(2, x);
          if (h1 && h2) count(3, x);
        }
        for (std::uint32_t x : s.vertex_tets[v[1]]) {
          if (x != t && holds(s.tets[x], v[2]) && holds(s.tets[x], v[3])) count(0, x);
        }
      }
      for (int f = 0; f < 4 && s.alive[t] && !done; ++f) {
        const auto v = s.tets[t];
        const auto face = face_vertices(v, f);
        if (on_skin(s, FaceKey(face[0], face[1], face[2]))) continue;
        if (others[f] != 1) continue;
        const std::uint32_t o = across[f];
        const std::uint32_t at = v[f];
        std::uint32_t ao = kNone;
        for (std::uint32_t x : s.tets[o]) {
          if (x != face[0] && x != face[1] && x != face[2]) {
            ao = x;
            break;
          }
        }
        const std::uint32_t old[2] = {t, o};
        if (try_replace_tets(s, pts, old,
                             {{face[0], face[1], at, ao}, {face[1], face[2], at, ao}, {face[2], face[0], at, ao}})) {
          touch_tet(t);
          touch_tet(o);
          touch_new(3);
          ++changes;
          done = true;
        }
      }
      if (done) continue;
      static constexpr int pairs[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
      for (int e = 0; e < 6 && s.alive[t] && !done; ++e) {
        const std::uint32_t e0 = s.tets[t][pairs[e][0]], e1 = s.tets[t][pairs[e][1]];
        if (remove_edge(s, pts, e0, e1, touch_tet)) {
          touch_new(s.tets.size() - tq.size());
          ++changes;
          done = true;
        }
      }
      if (done) continue;
      if (q0 < kSplitBelow) {
        for (int e = 0; e < 6 && s.alive[t] && !done; ++e) {
          const std::uint32_t e0 = s.tets[t][pairs[e][0]], e1 = s.tets[t][pairs[e][1]];
          if (split_edge(s, pts, e0, e1)) {
            dirty.resize(pts.size(), 1);
            touch_new(s.tets.size() - tq.size());
            ++changes;
            done = true;
          }
        }
      }
      if (done) continue;
      if (s.alive[t] && quality(pts, s.tets[t]) < 0.1 && remove_boundary_sliver(s, mesh, t)) {
        touch_tet(t);
        ++changes;
      }
    }
    for (std::uint32_t u = 0; u < pts.size(); ++u) {
      if (stop()) break;
      if (!dirty[u] || s.vertex_tets[u].empty()) continue;
      dirty[u] = 0;
      const auto& star = s.vertex_tets[u];
      const StarWorst worst = star_worst(star, tq);
      double before = worst.quality;
      if (before >= kSmoothBelow) continue;
      bool kept = false;
      if (const auto candidate = smoothing_candidate(s, mesh, geometry, u)) {
        const Point old = pts[u];
        pts[u] = *candidate;
        // Kept only when the worst quality around improves: stop at the first tetrahedron that says no,
        // the worst one asked first (four refusals in five come from it).
        moved.resize(star.size());
        double after = quality(pts, s.tets[star[worst.at]]);
        moved[worst.at] = after;
        for (std::size_t i = 0; i < star.size() && after > before; ++i) {
          if (i == worst.at) continue;
          const double q = quality(pts, s.tets[star[i]]);
          after = std::min(after, q);
          moved[i] = q;
        }
        if (after > before) {
          for (std::size_t i = 0; i < star.size(); ++i) tq[star[i]] = moved[i];
          before = after;
          kept = true;
        } else {
          pts[u] = old;
        }
      }
      if (u >= s.locations.size() && before < kClimbBelow && climb(s, pts, u, tq)) kept = true;
      if (kept) {
        for (std::uint32_t t : s.vertex_tets[u]) touch_tet(t);
        if (u < s.skin_neighbours.size()) {
          for (std::uint32_t x : s.skin_neighbours[u]) dirty[x] = 1;
        }
        if (const auto it = s.curve_neighbours.find(u); it != s.curve_neighbours.end()) {
          for (std::uint32_t x : it->second) dirty[x] = 1;
        }
        dirty[u] = 0;
        ++changes;
      }
    }
    if (changes == 0) break;
    // A pass that changes less than a twentieth of what the first one did ends the loop: those after
    // it move again the vertices around the few tetrahedra that no change mends.
    if (pass == 0) first_changes = changes;
    else if (20 * changes < first_changes) break;
  }
  // The live tetrahedra go back while the working tables are let go of on other threads.
  tbb::parallel_invoke(
      [&] {
        mesh.tets.reserve(static_cast<std::size_t>(std::count(s.alive.begin(), s.alive.end(), std::uint8_t{1})));
        for (std::uint32_t t = 0; t < s.tets.size(); ++t) {
          if (s.alive[t]) mesh.tets.push_back(s.tets[t]);
        }
      },
      [&] {
        decltype(s.vertex_tets)(s.list_arena.get()).swap(s.vertex_tets);
        s.list_arena->release();
      },
      [&] {
        std::unordered_map<FaceKey, std::size_t, FaceKeyHash>().swap(s.skin_index);
      });
}

}  // namespace vx::quorlax
