/*
 * Remeshes a skin in place on a WorkingSurface, then exports it. remesh_surface first coarsens,
 * then runs cycles of splitting, merging, collapsing, flipping and smoothing, and undoes folds at
 * the end. Passes that collapse edges gather candidates, sort them and go through collapse_edge,
 * which makes its checks before its first change. Removed points and triangles keep their slots
 * and are marked dead, so indices stay valid and candidates must be checked for life before use.
 * Target sizes are stored per point and go stale when smoothing moves points, hence their refresh
 * in each cycle.
 */
#include "quorlax/mesher/remesh.hpp"

#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>

#include "quorlax/mesher/geometry.hpp"
#include "quorlax/mesher/skin.hpp"
#include "quorlax/mesher/trace.hpp"

namespace vx::quorlax {

namespace {

// An edge a-b waiting for treatment; the key is a relative or an absolute length, as the pass
// chooses.
struct Candidate {
  double key;
  std::uint32_t a, b;
};

// Descending order swaps the arguments instead of reversing the result, so equal keys keep their
// insertion order both ways and the run is repeatable.
void stable_sort_by_key(std::vector<Candidate>& c, bool descending) {
  std::stable_sort(c.begin(), c.end(), [descending](const Candidate& x, const Candidate& y) {
    return descending ? geo::total_less(y.key, x.key) : geo::total_less(x.key, y.key);
  });
}

double mean_size(const WorkingSurface& w, std::uint32_t a, std::uint32_t b) {
  return (w.target_size[a] + w.target_size[b]) / 2;
}

// True when exactly two triangles share the edge; borders and edges with three or more triangles
// are left out.
bool manifold(const WorkingSurface& w, std::uint32_t a, std::uint32_t b) {
  return w.triangles_containing(w.point_triangles[a], b).size() == 2;
}

void erase_from(std::vector<std::uint32_t>& list, std::uint32_t t) { list.erase(std::remove(list.begin(), list.end(), t), list.end()); }

// Tries removing the point of the larger kind first (the lower index on equal kinds), then the other.
bool collapse_by_kind(WorkingSurface& w, std::uint32_t a, std::uint32_t b, bool forced) {
  const bool keep_a = w.point_kinds[a].tag < w.point_kinds[b].tag;
  // The second direction can be tried because a refused collapse leaves the surface as it was.
  if (keep_a) return collapse_edge(w, b, a, forced, false) || collapse_edge(w, a, b, forced, false);
  return collapse_edge(w, a, b, forced, false) || collapse_edge(w, b, a, forced, false);
}

// A zero vector comes back unchanged, which avoids a division by zero.
Point unit_or_raw(const Point& n) {
  const double l = geo::norm(n);
  return l > 0 ? geo::scale(n, 1 / l) : n;
}

// Works in two phases: all moves are computed from the old positions, then applied one by one. A
// cancel during the first phase therefore moves nothing.
void smoothing_sweep(WorkingSurface& w, const SkinProjector& projector, CancelPoll& stop) {
  const std::size_t n = w.points.size();
  std::vector<std::optional<Point>> moves(n);
  for (std::uint32_t p = 0; p < n; ++p) {
    if (stop()) return;
    if (!w.point_alive[p]) continue;
    const PointKind kind = w.point_kinds[p];
    if (kind.tag == PointKind::Tag::Corner) continue;
    if (kind.tag == PointKind::Tag::Edge) {
      std::vector<std::uint32_t> along;
      for (std::uint32_t q : w.point_neighbours(p)) {
        const auto it = w.feature_edges.find(EdgeKey(p, q));
        if (it != w.feature_edges.end() && it->second == kind.id) along.push_back(q);
      }
      // A curve point with one, or more than two, neighbours on its own curve has no clear
      // midpoint and stays put.
      if (along.size() == 2) {
        moves[p] = project_on_edge(projector, kind.id, geo::midpoint(w.points[along[0]], w.points[along[1]]));
      }
      continue;
    }
    if (w.point_triangles[p].empty()) continue;
    double area = 0;
    Point c{0, 0, 0}, normal{0, 0, 0};
    for (std::uint32_t t : w.point_triangles[p]) {
      const auto& v = w.triangles[t];
      const Point nt = w.triangle_normal(t);
      // Twice the triangle's area; the factor cancels in the division by the summed weights.
      const double at = geo::norm(nt);
      const Point centroid = geo::scale(geo::add(geo::add(w.points[v[0]], w.points[v[1]]), w.points[v[2]]), 1.0 / 3);
      area += at;
      c = geo::add(c, geo::scale(centroid, at));
      normal = geo::add(normal, nt);
    }
    if (!(area > 0)) continue;
    c = geo::scale(c, 1 / area);
    const Point u = unit_or_raw(normal);
    // Drops the part of the move along the normal. With p at the origin, normal (0, 0, 1) and
    // centroid (1, 0, 0.2), the candidate is (1, 0, 0), which is then projected on the face.
    const Point candidate = geo::sub(c, geo::scale(u, geo::dot(geo::sub(c, w.points[p]), u)));
    moves[p] = project_on_face(projector, kind.id, candidate);
  }
  for (std::uint32_t p = 0; p < n; ++p) {
    if (!moves[p]) continue;
    std::vector<Point> before;
    w.triangle_normal_list(w.point_triangles[p], before);
    const Point old = w.points[p];
    w.points[p] = *moves[p];
    for (std::size_t i = 0; i < before.size(); ++i) {
      const Point now = w.triangle_normal(w.point_triangles[p][i]);
      // Takes the move back if a triangle around p turns by more than about 84 degrees (cosine
      // 0.1) or loses its area, since 0 <= 0 holds. The normals before include the moves already
      // applied to neighbours.
      if (geo::dot(now, before[i]) <= 0.1 * geo::norm(now) * geo::norm(before[i])) {
        w.points[p] = old;
        break;
      }
    }
  }
}

}  // namespace

// Moves a's triangles over to b and drops the two on the edge. In plain mode the point kinds, a 60
// degree turning limit and edge lengths restrict it. `forced` lifts the rules on kinds and
// lengths. `keep_orientation` lifts them too, and replaces the turning limit by a test against the
// summed normals around both ends.
bool collapse_edge(WorkingSurface& w, std::uint32_t a, std::uint32_t b, bool forced, bool keep_orientation) {
  if (!forced && !keep_orientation) {
    const PointKind k = w.point_kinds[a];
    if (k.tag == PointKind::Tag::Corner) return false;
    // A curve point may slide along its own curve only, otherwise the curve would be cut short.
    if (k.tag == PointKind::Tag::Edge) {
      const auto it = w.feature_edges.find(EdgeKey(a, b));
      if (it == w.feature_edges.end() || it->second != k.id) return false;
    }
  }
  const auto pair = w.triangles_containing(w.point_triangles[a], b);
  if (pair.size() != 2) return false;
  const auto na = w.point_neighbours(a);
  {
    const auto nb = w.point_neighbours(b);
    std::vector<std::uint32_t> common;
    std::set_intersection(na.begin(), na.end(), nb.begin(), nb.end(), std::back_inserter(common));
    const auto opposite = w.opposite_vertex_set(pair, a, b);
    // The ends may share no neighbours but the two points opposite the edge. A third one, c, would
    // mean a loop a-b-c that is not one of these triangles, and the collapse would pinch the
    // surface there. The intersection relies on sorted neighbour lists.
    if (common.size() != 2 || !opposite.contains(common[0]) || !opposite.contains(common[1])) return false;
  }
  // Near a fold the old normal of a single triangle may itself point the wrong way, so the
  // area-weighted sum over both ends serves as the reference.
  Point reference{0, 0, 0};
  if (keep_orientation) {
    for (std::uint32_t t : w.point_triangles[a]) reference = geo::add(reference, w.triangle_normal(t));
    for (std::uint32_t t : w.point_triangles[b]) reference = geo::add(reference, w.triangle_normal(t));
  }
  const Point& pb = w.points[b];
  // The floor keeps the degenerate-area threshold below above zero.
  const double hb = std::max(w.target_size[b], 1e-6);
  for (std::uint32_t t : w.point_triangles[a]) {
    if (t == pair[0] || t == pair[1]) continue;
    const auto& v = w.triangles[t];
    Point q[3];
    // The triangle as it would be with b in the place of a.
    for (int k = 0; k < 3; ++k) q[k] = v[k] == a ? pb : w.points[v[k]];
    const Point before = w.triangle_normal(t);
    const Point after = geo::cross(geo::sub(q[1], q[0]), geo::sub(q[2], q[0]));
    if (keep_orientation) {
      if (geo::dot(after, reference) <= 0) return false;
    } else if (geo::dot(before, after) < 0.5 * geo::norm(before) * geo::norm(after)) {
      return false;
    }
    if (geo::norm(after) <= 1e-14 * hb * hb) return false;
    if (!forced && !keep_orientation) {
      for (std::uint32_t x : v) {
        // Refuses to create an edge that the split pass would cut again: with target sizes of 3 at
        // both ends, nothing longer than 4.
        if (x != a && geo::dist(pb, w.points[x]) > (4.0 / 3) * (w.target_size[b] + w.target_size[x]) / 2) return false;
      }
    }
  }
  // From here on the surface changes, so no check may come after this point. Unlinking the pair
  // from all its corners first leaves just the surviving triangles in a's list.
  for (std::uint32_t t : pair) {
    w.triangle_alive[t] = 0;
    for (std::uint32_t c : w.triangles[t]) erase_from(w.point_triangles[c], t);
  }
  std::vector<std::uint32_t> moved = std::move(w.point_triangles[a]);
  w.point_triangles[a].clear();
  for (std::uint32_t t : moved) {
    for (auto& c : w.triangles[t]) {
      if (c == a) c = b;
    }
    w.point_triangles[b].push_back(t);
  }
  w.point_alive[a] = 0;
  // The curve edges at a pass to b. They are edges of the surface, so a's neighbours before the change
  // find them: a scan of the whole map at each collapse cost more than the rest of the surface stage.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> carried;
  for (std::uint32_t o : na) {  // ascending
    const auto it = w.feature_edges.find(EdgeKey(a, o));
    if (it == w.feature_edges.end()) continue;
    // The collapsed edge itself is dropped, not carried.
    if (o != b) carried.emplace_back(o, it->second);
    w.feature_edges.erase(it);
  }
  for (const auto& [o, k] : carried) w.feature_edges.insert_or_assign(EdgeKey(b, o), k);
  // These modes skipped the rule on kinds and may have removed a corner or a curve point, so the
  // kinds around b are worked out anew.
  if (forced || keep_orientation) {
    w.reclassify_point(b);
    for (std::uint32_t q : w.point_neighbours(b)) w.reclassify_point(q);
  }
  return true;
}

// Treats the relatively shortest edges first. Sizes 2 and 4 at the ends give a mean of 3, so edges
// under 2.4 qualify.
std::uint64_t collapse_short_edges(WorkingSurface& w, const CancelFn& cancel) {
  CancelPoll stop(cancel);
  std::vector<Candidate> c;
  for (const auto& [a, b] : w.unique_edges()) {
    const double l = geo::dist(w.points[a], w.points[b]), h = mean_size(w, a, b);
    if (l < 0.8 * h) c.push_back({l / h, a, b});
  }
  stable_sort_by_key(c, false);
  std::uint64_t count = 0;
  for (const Candidate& e : c) {
    if (stop()) break;
    if (!w.point_alive[e.a] || !w.point_alive[e.b] || !manifold(w, e.a, e.b)) continue;
    // Earlier collapses may have lengthened this edge since the list was made.
    if (!(geo::dist(w.points[e.a], w.points[e.b]) < 0.8 * mean_size(w, e.a, e.b))) continue;
    if (collapse_by_kind(w, e.a, e.b, false)) ++count;
  }
  return count;
}

// Each sweep runs over the edges as they were at its start; those created by a flip wait for the
// next one. Ends when a sweep flips nothing.
std::uint64_t flip_pass(WorkingSurface& w, int max_sweeps, const CancelFn& cancel) {
  CancelPoll stop(cancel, 256);
  std::uint64_t total = 0;
  for (int sweep = 0; sweep < max_sweeps; ++sweep) {
    std::uint64_t flips = 0;
    for (const auto& [a, b] : w.unique_edges()) {
      if (stop()) break;
      flips += w.flip_edge(a, b, true);
    }
    total += flips;
    if (flips == 0 || stop.seen()) break;
  }
  return total;
}

// Removes tiny features whatever the kind of their points, by absolute length. With ratio 0.05 and
// a mean size of 10, edges under 0.5 go. Sweeps repeat because a merge can bring new short edges.
std::uint64_t merge_details(WorkingSurface& w, double ratio, const CancelFn& cancel) {
  CancelPoll stop(cancel);
  std::uint64_t total = 0;
  for (int sweep = 0; sweep < 20 && !stop.now(); ++sweep) {
    std::vector<Candidate> c;
    for (const auto& [a, b] : w.unique_edges()) {
      const double l = geo::dist(w.points[a], w.points[b]);
      if (l < ratio * mean_size(w, a, b)) c.push_back({l, a, b});
    }
    if (c.empty()) break;
    stable_sort_by_key(c, false);
    std::uint64_t merged = 0;
    for (const Candidate& e : c) {
      if (stop()) break;
      if (!w.point_alive[e.a] || !w.point_alive[e.b] || !manifold(w, e.a, e.b)) continue;
      if (collapse_by_kind(w, e.a, e.b, true)) ++merged;
    }
    total += merged;
    if (merged == 0) break;
  }
  return total;
}

// First deletes triangles lying on the same three points, then collapses small folded-over
// triangles, and returns the number of both repairs.
std::uint64_t undo_folds(WorkingSurface& w, const CancelFn& cancel) {
  CancelPoll stop(cancel);
  std::map<std::array<std::uint32_t, 3>, std::uint32_t> first;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> duplicates;
  for (std::uint32_t t = 0; t < w.triangles.size(); ++t) {
    if (!w.triangle_alive[t]) continue;
    auto key = w.triangles[t];
    std::sort(key.begin(), key.end());
    const auto [it, fresh] = first.try_emplace(key, t);
    if (!fresh) duplicates.emplace_back(t, it->second);
  }
  // Both copies go, as they form a flat double sheet. With three copies the first is listed twice,
  // and the test for life keeps it from being removed again.
  for (const auto& [later, earlier] : duplicates) {
    for (std::uint32_t t : {later, earlier}) {
      if (!w.triangle_alive[t]) continue;
      w.triangle_alive[t] = 0;
      for (std::uint32_t c : w.triangles[t]) erase_from(w.point_triangles[c], t);
    }
  }
  std::uint64_t count = duplicates.size();
  for (int sweep = 0; sweep < 10 && !stop.now(); ++sweep) {
    struct Fold {
      double length;
      std::uint32_t triangle;
    };
    std::vector<Fold> folds;
    for (const auto& [a, b] : w.unique_edges()) {
      const auto pair = w.triangles_containing(w.point_triangles[a], b);
      if (pair.size() != 2) continue;
      const Point n0 = w.triangle_normal(pair[0]), n1 = w.triangle_normal(pair[1]);
      // Neighbours whose normals are more than about 160 degrees apart count as folded. The
      // smaller triangle is blamed; its `length` is the norm of its normal, twice its area.
      if (geo::dot(unit_or_raw(n0), unit_or_raw(n1)) < -0.94) {
        const double l0 = geo::norm(n0), l1 = geo::norm(n1);
        folds.push_back(l1 < l0 ? Fold{l1, pair[1]} : Fold{l0, pair[0]});
      }
    }
    if (folds.empty()) break;
    std::stable_sort(folds.begin(), folds.end(), [](const Fold& x, const Fold& y) { return geo::total_less(x.length, y.length); });
    std::uint64_t fixed = 0;
    for (const Fold& f : folds) {
      if (stop()) break;
      if (!w.triangle_alive[f.triangle]) continue;
      // A copy, because a collapse rewrites the stored corners.
      const auto v = w.triangles[f.triangle];
      std::vector<Candidate> sides;
      for (int k = 0; k < 3; ++k) sides.push_back({geo::dist(w.points[v[k]], w.points[v[(k + 1) % 3]]), v[k], v[(k + 1) % 3]});
      stable_sort_by_key(sides, false);
      for (const Candidate& s : sides) {
        if (collapse_edge(w, s.a, s.b, true, true) || collapse_edge(w, s.b, s.a, true, true)) {
          ++fixed;
          break;
        }
      }
    }
    count += fixed;
    if (fixed == 0) break;
  }
  return count;
}

std::vector<double> compute_target_sizes(std::span<const Point> points, const SizeField& size) {
  std::vector<double> out(points.size());
  // Each task writes its own slot. Dead points get a size as well, which keeps the indices aligned
  // with the points.
  tbb::parallel_for(std::size_t{0}, points.size(), [&](std::size_t i) { out[i] = size.size_at(points[i]); });
  return out;
}

std::optional<SurfaceMesh> remesh_surface(const Skin& skin, const SizeField& size, int cycles, const CancelFn& cancel) {
  CancelPoll stop(cancel);
  if (stop.now()) return std::nullopt;
  // Built from the original skin, so repeated projections do not drift with the remeshed surface.
  const SkinProjector projector = build_skin_projector(skin);
  WorkingSurface w = WorkingSurface::from_skin(skin);
  const auto start = trace::Clock::now();
  w.target_size = compute_target_sizes(w.points, size);
  auto live_points = [&] { return std::count(w.point_alive.begin(), w.point_alive.end(), std::uint8_t{1}); };
  for (int i = 0; i < 12; ++i) {
    const std::uint64_t n = collapse_short_edges(w, cancel);
    flip_pass(w, 10, cancel);
    // Must come before the test on n: a cancelled pass can also report 0 and would pass for
    // convergence.
    if (stop.now()) return std::nullopt;
    if (n == 0) break;
  }
  trace::line("peau : degrossie, {} noeuds, {:.2f} s", live_points(), trace::since(start));
  const std::uint64_t details = merge_details(w, 0.05, cancel);
  trace::line("peau : {} details fusionnes, {:.2f} s", details, trace::since(start));
  for (int r = 0; r < cycles; ++r) {
    if (stop.now()) return std::nullopt;
    trace::line("peau : tour {}, {} noeuds, {:.2f} s", r, live_points(), trace::since(start));
    const auto cycle_start = trace::Clock::now();
    std::uint64_t splits = 0;
    for (int pass = 0; pass < 40; ++pass) {
      const auto edges = w.unique_edges();
      std::vector<Candidate> c;
      for (const auto& [a, b] : edges) {
        const double l = geo::dist(w.points[a], w.points[b]), h = mean_size(w, a, b);
        if (l > (4.0 / 3) * h) c.push_back({l / h, a, b});
      }
      if (c.empty()) break;
      stable_sort_by_key(c, true);
      std::uint64_t s = 0;
      for (const Candidate& e : c) {
        if (stop()) return std::nullopt;
        if (w.point_alive[e.a] && w.point_alive[e.b] && w.split_edge(e.a, e.b, projector, &size)) ++s;
      }
      splits += s;
      // A second sweep is worth running only if the first changed something.
      if (flip_pass(w, 1, cancel) > 0) flip_pass(w, 1, cancel);
      if (stop.now()) return std::nullopt;
      trace::line("    passe : {} coupees, {:.2f} s", s, trace::since(cycle_start));
      // Stops once fewer than one edge in 2000 was split: of 100000 edges, 49 splits end the loop
      // and 50 do not.
      if (s == 0 || s * 2000 < edges.size()) break;
    }
    trace::line("  coupees {}, {:.2f} s", splits, trace::since(start));
    const std::uint64_t merged = merge_details(w, 0.05, cancel);
    trace::line("  details {}, {:.2f} s", merged, trace::since(start));
    const std::uint64_t collapsed = collapse_short_edges(w, cancel);
    trace::line("  fusionnees {}, {:.2f} s", collapsed, trace::since(start));
    const std::uint64_t flipped = flip_pass(w, 10, cancel);
    trace::line("  retournees {}, {:.2f} s", flipped, trace::since(start));
    smoothing_sweep(w, projector, stop);
    if (stop.now()) return std::nullopt;
    // Smoothing moved the points, so sizes are read again at their new places.
    w.target_size = compute_target_sizes(w.points, size);
    trace::line("  lissage, {:.2f} s", trace::since(start));
  }
  // The repair runs as an argument of the trace call; removing this line would remove the stage
  // too.
  trace::line("peau : {} plis defaits", undo_folds(w, cancel));
  flip_pass(w, 10, cancel);
  if (stop.now()) return std::nullopt;
  return w.to_surface_mesh();
}

}  // namespace vx::quorlax
