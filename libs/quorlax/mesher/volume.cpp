#include "quorlax/mesher/volume.hpp"

#include <tbb/blocked_range.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_sort.h>
#include <tbb/task_group.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <limits>
#include <optional>
#include <set>
#include <span>
#include <unordered_map>
#include <utility>

#include "quorlax/mesher/geometry.hpp"
#include "quorlax/mesher/optimize.hpp"
#include "quorlax/mesher/recover.hpp"
#include "quorlax/mesher/remesh.hpp"
#include "quorlax/mesher/trace.hpp"
#include "quorlax/mesher/volume_kernels.hpp"

namespace vx::quorlax {

namespace {

struct TriangleStatus {
  std::uint32_t triangle = 0;
  std::array<std::uint32_t, 3> v{};
  std::array<bool, 3> edges{};
  bool face = false;
};

// The 21 low bits of v, two zero bits after each: one axis of a Morton key.
std::uint64_t spread_bits(std::uint64_t v) {
  v &= 0x1fffff;
  v = (v | v << 32) & 0x1f00000000ffffull;
  v = (v | v << 16) & 0x1f0000ff0000ffull;
  v = (v | v << 8) & 0x100f00f00f00f00full;
  v = (v | v << 4) & 0x10c30c30c30c30c3ull;
  v = (v | v << 2) & 0x1249249249249249ull;
  return v;
}

using CurveEntry = std::pair<std::uint64_t, std::uint32_t>;  // (curve key, slot)

// Ascending by key, then slot, as a comparison sort of the pairs orders them. On one thread, by
// stable passes of 11 bits over the slot (none when `by_slot` says the entries already come in slot
// order), then over the key, leaving out every digit all entries share; on more, the pool's sort.
void sort_curve_entries(std::vector<CurveEntry>& v, std::vector<CurveEntry>& scratch, bool by_slot) {
  const std::size_t n = v.size();
  if (n < 4096 || tbb::this_task_arena::max_concurrency() > 1) {
    tbb::parallel_sort(v.begin(), v.end());
    return;
  }
  constexpr int kBits = 11;
  constexpr std::uint64_t kMask = (1u << kBits) - 1;
  constexpr int kSlotDigits = 3, kKeyDigits = 6;  // 33 and 66 bits
  std::vector<std::array<std::size_t, std::size_t{1} << kBits>> counts(kSlotDigits + kKeyDigits);
  for (const auto& [key, slot] : v) {
    for (int d = 0; d < kSlotDigits; ++d) ++counts[d][(slot >> (kBits * d)) & kMask];
    for (int d = 0; d < kKeyDigits; ++d) ++counts[kSlotDigits + d][(key >> (kBits * d)) & kMask];
  }
  scratch.resize(n);
  std::vector<CurveEntry>* from = &v;
  std::vector<CurveEntry>* to = &scratch;
  for (int d = by_slot ? kSlotDigits : 0; d < kSlotDigits + kKeyDigits; ++d) {
    auto& c = counts[d];
    if (std::find(c.begin(), c.end(), n) != c.end()) continue;  // one digit for all
    std::size_t sum = 0;
    for (auto& x : c) sum += std::exchange(x, sum);
    const int shift = kBits * (d < kSlotDigits ? d : d - kSlotDigits);
    for (const CurveEntry& e : *from) {
      const std::uint64_t digit = ((d < kSlotDigits ? e.second : e.first) >> shift) & kMask;
      (*to)[c[digit]++] = e;
    }
    std::swap(from, to);
  }
  if (from != &v) v.swap(scratch);
}

// Which corners of each live tetrahedron list it: every one (its whole star, for the conformity
// rounds), or only its two smallest (a triangle on one of its faces has its smallest corner among
// those two, so a triangle's tetrahedra are found in half the entries). The enclosing corners list
// none: they hold no surface triangle.
enum class ListedUnder { EveryCorner, TwoSmallest };

// The live tetrahedra listed under their chosen corners, in one list by vertex, each list in the order
// of the slots: made in two passes over the tetrahedra (a walk of each star through its faces cost
// more than a whole conformity round's other work). Each entry carries its tetrahedron's corners, so
// that a list is read as one run of memory rather than a tetrahedron at a time from anywhere.
// The choice is made when compiled: the passes over the tetrahedra are the whole of the cost.
template <ListedUnder under>
struct VertexStars {
  std::vector<std::uint32_t> start;  // vertex v's entries are [start[v], start[v + 1])
  std::vector<std::uint32_t> tets;
  std::vector<std::array<std::uint32_t, 4>> corners;  // beside tets

  explicit VertexStars(const DelaunayMesh& mesh) : start(mesh.points.size() + 1, 0) {
    const std::size_t n = mesh.points.size();
    const auto each_listed = [&](const std::array<std::uint32_t, 4>& q, auto&& f) {
      const auto keep = [&](std::uint32_t v) {
        if (v >= 4 && v < n) f(v);
      };
      if constexpr (under == ListedUnder::EveryCorner) {
        for (std::uint32_t v : q) keep(v);
      } else {
        std::uint32_t lo = std::min(q[0], q[1]), hi = std::max(q[0], q[1]);
        for (int k = 2; k < 4; ++k) {
          if (q[k] < lo) {
            hi = lo;
            lo = q[k];
          } else if (q[k] < hi) {
            hi = q[k];
          }
        }
        keep(lo);
        keep(hi);
      }
    };
    for (std::uint32_t t = 0; t < mesh.tets.size(); ++t) {
      if (mesh.alive[t]) each_listed(mesh.tets[t].vertices, [&](std::uint32_t v) { ++start[v + 1]; });
    }
    for (std::size_t v = 0; v < n; ++v) start[v + 1] += start[v];
    tets.resize(start[n]);
    corners.resize(start[n]);
    std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
    for (std::uint32_t t = 0; t < mesh.tets.size(); ++t) {
      if (!mesh.alive[t]) continue;
      const auto& q = mesh.tets[t].vertices;
      each_listed(q, [&](std::uint32_t v) {
        tets[fill[v]] = t;
        corners[fill[v]++] = q;
      });
    }
  }

  std::span<const std::array<std::uint32_t, 4>> corners_of(std::uint32_t v) const {
    if (v + 1 >= start.size()) return {};
    return {corners.data() + start[v], corners.data() + start[v + 1]};
  }
};

// The surface triangles as face flags on the tetrahedra holding them (the protected set insertion
// reads), found through the lists rather than by looking every face of every tetrahedron up. Returned
// by tetrahedron, for the classification's vote: bit k set when the triangle on face k (the last one
// listed, should two share their corners) has the opposite corner on its positive side or in its
// plane, bit 4 + k when that side is NaN.
std::vector<std::uint8_t> flag_skin_faces(DelaunayMesh& mesh, std::span<const std::array<std::uint32_t, 3>> triangles) {
  const VertexStars<ListedUnder::TwoSmallest> listed(mesh);
  mesh.face_flags.assign(mesh.tets.size(), 0);
  std::vector<std::uint8_t> sides(mesh.tets.size(), 0);
  for (const auto& tri : triangles) {
    const std::uint32_t a = tri[0] + 4, b = tri[1] + 4, c = tri[2] + 4;
    if (a == b || b == c || a == c) continue;  // no face of a tetrahedron
    const std::uint32_t m = std::min({a, b, c});
    if (m + 1 >= listed.start.size()) continue;
    for (std::uint32_t i = listed.start[m]; i < listed.start[m + 1]; ++i) {
      const auto& v = listed.corners[i];
      const auto has = [&](std::uint32_t x) { return v[0] == x || v[1] == x || v[2] == x || v[3] == x; };
      if (!has(a) || !has(b) || !has(c)) continue;
      const std::uint32_t t = listed.tets[i];
      for (int k = 0; k < 4; ++k) {
        if (v[k] == a || v[k] == b || v[k] == c) continue;
        mesh.face_flags[t] |= static_cast<std::uint8_t>(1u << k);
        const Point& A = mesh.points[a];
        const double d = geo::dot(geo::sub(mesh.points[v[k]], A),
                                  geo::cross(geo::sub(mesh.points[b], A), geo::sub(mesh.points[c], A)));
        std::uint8_t& side = sides[t];
        side = static_cast<std::uint8_t>(side & ~(0x11u << k));
        if (std::isnan(d)) {
          side = static_cast<std::uint8_t>(side | (0x10u << k));
        } else if (d >= 0) {
          side = static_cast<std::uint8_t>(side | (1u << k));
        }
      }
    }
  }
  mesh.use_face_flags = true;
  return sides;
}

// From the corners of the tetrahedra around the triangle's first two vertices.
TriangleStatus triangle_status(std::span<const std::array<std::uint32_t, 4>> star_a,
                               std::span<const std::array<std::uint32_t, 4>> star_b, std::uint32_t index,
                               const std::array<std::uint32_t, 3>& v) {
  TriangleStatus s{index, v, {}, false};
  const std::uint32_t b = v[1] + 4, c = v[2] + 4;
  const auto has = [](const std::array<std::uint32_t, 4>& q, std::uint32_t x) {
    return q[0] == x || q[1] == x || q[2] == x || q[3] == x;
  };
  for (const auto& q : star_a) {
    const bool hb = has(q, b), hc = has(q, c);
    s.edges[0] = s.edges[0] || hb;
    s.edges[2] = s.edges[2] || hc;
    s.face = s.face || (hb && hc);
  }
  for (const auto& q : star_b) {
    if (has(q, c)) {
      s.edges[1] = true;
      break;
    }
  }
  return s;
}

bool skip_point(DelaunayMesh& mesh, const Point& x) {
  const auto t = mesh.locate(x);
  if (!t) return true;
  for (std::uint32_t v : mesh.tets[*t].vertices) {
    if (mesh.points[v] == x) return true;
  }
  return false;
}

enum class Steiner { Inserted, Dropped, Failed };

// Protected insertion first, then without protection, then a split of the containing tetrahedron.
Steiner insert_steiner(DelaunayMesh& mesh, const Point& x, const FaceKeySet& protect) {
  const auto i = static_cast<std::uint32_t>(mesh.points.size());
  mesh.points.push_back(x);
  auto r = mesh.insert_vertex(i, &protect, true);
  if (!r || *r != i) mesh.points.pop_back();
  if (!r && r.error() == InsertError::Rejected) r = mesh.insert_point(x);
  if (!r && r.error() == InsertError::Rejected) r = mesh.insert_by_split(x);
  if (!r) return r.error() == InsertError::Rejected ? Steiner::Dropped : Steiner::Failed;
  return *r == i ? Steiner::Inserted : Steiner::Failed;
}

std::string triangle_list(const WorkingSurface& skin, const std::vector<std::uint32_t>& missing) {
  std::string s;
  for (std::size_t i = 0; i < missing.size() && i < 8; ++i) {
    const std::uint32_t t = missing[i];
    if (t < skin.triangle_alive.size() && skin.triangle_alive[t]) s += "\n    " + skin.describe_triangle(t);
  }
  return s;
}

VolumeError recovery_failed(const WorkingSurface& skin, const std::vector<std::uint32_t>& missing) {
  VolumeError e{VolumeError::Kind::RecoveryFailed, missing.size(), {0, 0, 0}};
  for (std::uint32_t t : missing) {
    if (t < skin.triangle_alive.size() && skin.triangle_alive[t]) {
      const auto& c = skin.triangles[t];
      e.near = triangle_centroid(skin.points[c[0]], skin.points[c[1]], skin.points[c[2]]);
      e.face = skin.triangle_faces[t];
      break;
    }
  }
  return e;
}

}  // namespace

std::expected<void, VolumeError> make_conforming(DelaunayMesh& mesh, WorkingSurface& skin,
                                                 const SkinProjector& geometry, std::uint64_t budget,
                                                 const CancelFn& cancel, std::uint64_t& steiner,
                                                 trace::Clock::time_point stage_start) {
  std::uint64_t best = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t stall = 0;
  std::uint32_t rounds = 0;
  const auto fail = [](VolumeError::Kind k) { return std::unexpected(VolumeError{k, 0, {0, 0, 0}}); };
  CancelPoll stop(cancel);
  // After the first round, a triangle whose first two vertices kept their tetrahedra keeps the status
  // it had: a round changes the mesh in a few places only, and the stars of every vertex cost more than
  // the rest of the round.
  std::vector<TriangleStatus> known;  // by triangle, as last found; `v` tells whether it is the same one
  std::vector<std::uint8_t> star_changed;
  std::vector<std::array<std::uint32_t, 4>> corners_a, corners_b;
  struct Tracking {
    DelaunayMesh& mesh;
    ~Tracking() {
      mesh.track_changes = false;
      mesh.changed_vertices.clear();
    }
  } tracking{mesh};
  const auto star_corners = [&](std::uint32_t v, std::vector<std::array<std::uint32_t, 4>>& out) {
    out.clear();
    for (std::uint32_t t : mesh.tets_around_vertex(v)) out.push_back(mesh.tets[t].vertices);
  };
  for (;;) {
    if (stop.now()) return fail(VolumeError::Kind::Cancelled);
    const auto round_start = trace::Clock::now();
    const auto live = skin.live_triangles();
    std::vector<TriangleStatus> statuses(live.size());
    if (!mesh.track_changes) {
      const VertexStars<ListedUnder::EveryCorner> stars(mesh);
      tbb::parallel_for(std::size_t{0}, live.size(), [&](std::size_t i) {
        const std::uint32_t a = live[i].second[0] + 4, b = live[i].second[1] + 4;
        statuses[i] = triangle_status(stars.corners_of(a), stars.corners_of(b), live[i].first, live[i].second);
      });
      mesh.track_changes = true;
    } else {
      star_changed.assign(mesh.points.size(), 0);
      for (std::uint32_t v : mesh.changed_vertices) {
        if (v < star_changed.size()) star_changed[v] = 1;
      }
      mesh.changed_vertices.clear();
      for (std::size_t i = 0; i < live.size(); ++i) {
        const auto& [index, v] = live[i];
        const std::uint32_t a = v[0] + 4, b = v[1] + 4;
        if (index < known.size() && known[index].v == v && a < star_changed.size() && b < star_changed.size() &&
            !star_changed[a] && !star_changed[b]) {
          statuses[i] = known[index];
          continue;
        }
        star_corners(a, corners_a);
        star_corners(b, corners_b);
        statuses[i] = triangle_status(corners_a, corners_b, index, v);
      }
    }
    if (mesh.broken) return fail(VolumeError::Kind::Broken);
    known.resize(skin.triangles.size());
    for (const TriangleStatus& st : statuses) known[st.triangle] = st;
    std::vector<std::array<std::uint32_t, 2>> missing_edges;
    std::vector<std::uint32_t> missing;
    for (const TriangleStatus& s : statuses) {
      for (int m = 0; m < 3; ++m) {
        if (s.edges[m]) continue;
        const std::uint32_t x = s.v[m], y = s.v[(m + 1) % 3];
        missing_edges.push_back({std::min(x, y), std::max(x, y)});
      }
      if (!s.face) missing.push_back(s.triangle);
    }
    std::sort(missing_edges.begin(), missing_edges.end());
    missing_edges.erase(std::unique(missing_edges.begin(), missing_edges.end()), missing_edges.end());
    trace::line("recuperation : {} aretes et {} triangles absents, {} points de Steiner, {:.2f} s",
                missing_edges.size(), missing.size(), steiner, trace::since(stage_start));
    if (missing.empty()) return {};
    const std::uint64_t k = missing.size();
    const std::uint64_t new_stall = k < best ? 0 : stall + 1;
    const std::uint64_t new_best = std::min(k, best);
    if (new_stall > 40 || k > 3 * new_best + 100) {
      if (trace::enabled()) trace::line("recuperation abandonnee ; triangles absents :{}", triangle_list(skin, missing));
      return std::unexpected(recovery_failed(skin, missing));
    }
    stall = new_stall;
    best = new_best;
    // The list's descriptions are only built when they are written.
    if (++rounds == 25 && trace::enabled()) trace::line("triangles qui resistent :{}", triangle_list(skin, missing));
    if (steiner > budget) return std::unexpected(recovery_failed(skin, missing));
    const double t_state = trace::seconds_since(round_start);

    const auto t1 = trace::Clock::now();
    std::size_t flips = 0;
    for (const auto& [a, b] : missing_edges) {
      if (stop()) return fail(VolumeError::Kind::Cancelled);
      const auto cd = skin.opposite_vertices(a, b);
      if (cd && mesh.has_edge((*cd)[0] + 4, (*cd)[1] + 4) && skin.flip_edge(a, b, false)) ++flips;
    }
    const double t_flips = trace::seconds_since(t1);
    if (flips > 0) continue;

    // The triangles already there, which the repairs below must keep: not built in a round that ends
    // above (the last one, with none missing, or one that flipped skin edges).
    std::vector<std::array<std::uint32_t, 3>> present;
    present.reserve(statuses.size());
    for (const TriangleStatus& s : statuses) {
      if (s.face) present.push_back(s.v);
    }
    FaceKeySet protect;
    insert_skin_triangle_keys(protect, present);
    const auto t2 = trace::Clock::now();
    std::size_t restored = 0;
    for (const TriangleStatus& s : statuses) {
      if (stop()) return fail(VolumeError::Kind::Cancelled);
      if (s.face || !s.edges[0] || !s.edges[1] || !s.edges[2]) continue;
      if (recover_face(mesh, {s.v[0] + 4, s.v[1] + 4, s.v[2] + 4}, protect)) {
        protect.insert(FaceKey(s.v[0] + 4, s.v[1] + 4, s.v[2] + 4));
        ++restored;
      }
    }
    if (mesh.broken) return fail(VolumeError::Kind::Broken);
    const double t_faces = trace::seconds_since(t2);
    if (restored > 0) continue;

    const auto t3 = trace::Clock::now();
    std::set<std::uint32_t> touched;
    for (const auto& [a, b] : missing_edges) {
      if (stop()) return fail(VolumeError::Kind::Cancelled);
      if (skin.has_close_opposite_vertex(a, b) && skin.flip_edge(a, b, false)) continue;
      const auto x = skin.edge_split_point(a, b, geometry);  // none for an edge it cannot split
      if (!x || skip_point(mesh, *x)) continue;
      const Steiner r = insert_steiner(mesh, *x, protect);
      if (r == Steiner::Dropped) continue;
      if (r == Steiner::Failed)
        return fail(mesh.broken ? VolumeError::Kind::Broken : VolumeError::Kind::InsertionFailed);
      if (!skin.split_edge(a, b, geometry, nullptr) || mesh.points.size() != skin.points.size() + 4) {
        return fail(VolumeError::Kind::InsertionFailed);
      }
      touched.insert(a);
      touched.insert(b);
      ++steiner;
    }
    for (std::uint32_t t : missing) {
      if (stop()) return fail(VolumeError::Kind::Cancelled);
      if (!skin.triangle_alive[t]) continue;
      const auto& c = skin.triangles[t];
      if (touched.contains(c[0]) || touched.contains(c[1]) || touched.contains(c[2])) continue;
      const auto x = skin.triangle_centroid_point(t, geometry);
      if (!x || skip_point(mesh, *x)) continue;
      const Steiner r = insert_steiner(mesh, *x, protect);
      if (r == Steiner::Dropped) continue;
      if (r == Steiner::Failed)
        return fail(mesh.broken ? VolumeError::Kind::Broken : VolumeError::Kind::InsertionFailed);
      const auto w = skin.split_triangle_at_centroid(t, geometry);
      if (!w || *w + 4 != mesh.points.size() - 1) return fail(VolumeError::Kind::InsertionFailed);
      ++steiner;
    }
    const double t_steiner = trace::seconds_since(t3);
    if (t_state + t_flips + t_faces + t_steiner > 2) {
      trace::line("  tour lent : etat {:.2f} s, retournements {:.2f} s, faces {:.2f} s, Steiner {:.2f} s", t_state,
                  t_flips, t_faces, t_steiner);
    }
  }
}

std::expected<VolumeMesh, VolumeError> mesh_volume_once(const SurfaceMesh& input, const SkinProjector& geometry,
                                                        const SizeField& size, const CancelFn& cancel) {
  const auto t0 = trace::Clock::now();
  const auto fail = [](VolumeError::Kind k) { return std::unexpected(VolumeError{k, 0, {0, 0, 0}}); };
  CancelPoll stop(cancel);
  if (stop.now()) return fail(VolumeError::Kind::Cancelled);
  trace::line("volume : {} noeuds de peau", input.points.size());
  WorkingSurface skin = WorkingSurface::from_surface_mesh(input);
  auto built = DelaunayMesh::from_points(skin.points, cancel);
  if (!built) {
    switch (built.error()) {
      case InsertError::Broken: return fail(VolumeError::Kind::Broken);
      case InsertError::Cancelled: return fail(VolumeError::Kind::Cancelled);
      default: return fail(VolumeError::Kind::InsertionFailed);
    }
  }
  DelaunayMesh mesh = std::move(*built);
  std::uint64_t steiner = 0;
  const std::uint64_t budget = 4 * static_cast<std::uint64_t>(skin.points.size()) + 1000;
  if (auto r = make_conforming(mesh, skin, geometry, budget, cancel, steiner, t0); !r) return std::unexpected(r.error());

  const SurfaceMesh final_skin = skin.to_surface_mesh();
  if (final_skin.points.size() != skin.points.size()) return fail(VolumeError::Kind::InsertionFailed);
  // The refinement's tree of the skin is built on another thread while the faces are flagged and the
  // tetrahedra classified, which do not read it.
  TriangleBvh skin_tree;
  tbb::task_group tree_build;
  struct TreeWait {
    tbb::task_group& group;
    ~TreeWait() {
      try {
        group.wait();
      } catch (...) {
      }
    }
  } tree_wait{tree_build};
  tree_build.run([&] { skin_tree = TriangleBvh(triangle_points(final_skin.triangles, final_skin.points)); });
  // The skin's faces are flagged on their tetrahedra, which insertion reads instead of a set: the set
  // it is given stays empty.
  const FaceKeySet protect;
  const std::vector<std::uint8_t> sides = flag_skin_faces(mesh, final_skin.triangles);
  const auto on_skin = [&](std::uint32_t t, int k) { return ((mesh.face_flags[t] >> k) & 1u) != 0; };

  // Flood from the enclosing corners, never across a surface triangle.
  std::vector<std::uint8_t> inside(mesh.tets.size(), 1);
  std::deque<std::uint32_t> queue;
  for (std::uint32_t t = 0; t < mesh.tets.size(); ++t) {
    if (!mesh.alive[t]) continue;
    const auto& v = mesh.tets[t].vertices;
    if (v[0] < 4 || v[1] < 4 || v[2] < 4 || v[3] < 4) {
      inside[t] = 0;
      queue.push_back(t);
    }
  }
  while (!queue.empty()) {
    const std::uint32_t t = queue.front();
    queue.pop_front();
    for (int k = 0; k < 4; ++k) {
      const std::uint32_t m = mesh.tets[t].neighbors[k];
      if (m == kNone || !inside[m]) continue;
      if (on_skin(t, k)) continue;
      inside[m] = 0;
      queue.push_back(m);
    }
  }
  // Components enclosed by the surface vote on their side: most faces must see them from inside.
  std::vector<std::uint8_t> visited(mesh.tets.size(), 0);
  for (std::uint32_t s = 0; s < mesh.tets.size(); ++s) {
    if (!mesh.alive[s] || !inside[s] || visited[s]) continue;
    visited[s] = 1;
    std::vector<std::uint32_t> component{s};
    double vote = 0;
    for (std::size_t i = 0; i < component.size(); ++i) {
      const Tet& t = mesh.tets[component[i]];
      for (int k = 0; k < 4; ++k) {
        if (on_skin(component[i], k)) {
          const unsigned side = sides[component[i]];
          vote += ((side >> (4 + k)) & 1u) != 0 ? NAN : (((side >> k) & 1u) != 0 ? 1 : -1);
          continue;
        }
        const std::uint32_t m = t.neighbors[k];
        if (m != kNone && inside[m] && !visited[m]) {
          visited[m] = 1;
          component.push_back(m);
        }
      }
    }
    if (vote > 0) {
      for (std::uint32_t t : component) inside[t] = 0;
    }
  }
  const std::vector<std::uint32_t> list =
      flagged_live_tets(mesh.alive, 0, static_cast<std::uint32_t>(mesh.tets.size()), inside);
  for (const std::uint32_t t : list) {
    const auto& v = mesh.tets[t].vertices;
    if (v[0] < 4 || v[1] < 4 || v[2] < 4 || v[3] < 4) return fail(VolumeError::Kind::SkinNotClosed);
  }
  if (list.empty()) return fail(VolumeError::Kind::SkinNotClosed);

  trace::line("classement : {} tetraedres interieurs, {:.2f} s", list.size(), trace::since(t0));
  // Refinement: circumcentres, else centroids, of tetrahedra too large or badly shaped for the field.
  tree_build.wait();
  const std::uint64_t limit = 50 * static_cast<std::uint64_t>(final_skin.points.size()) + 100000;
  std::uint64_t inserted = 0;
  // The field at each point, -1 until asked (the field answers a size of at least 0, or NaN). The
  // points there are now are asked at once, on every thread, and each new vertex gets its size when
  // inserted: the passes over many tetrahedra on every thread then only read.
  constexpr double kUnasked = -1;
  std::vector<double> sizes(mesh.points.size(), kUnasked);
  // Beside each size, the field's source that gave it: a search near there starts from the sources of
  // the nearby vertices, which prunes most of the field's tree.
  std::vector<std::uint32_t> size_sources(mesh.points.size(), kNone);
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, mesh.points.size(), 1024),
                    [&](const tbb::blocked_range<std::size_t>& r) {
                      // Consecutive points are mostly neighbours on the skin: each search starts from the
                      // source of the one before.
                      std::uint32_t last = kNone;
                      for (std::size_t w = r.begin(); w != r.end(); ++w) {
                        sizes[w] = size.size_at(mesh.points[w], std::span(&last, 1), &size_sources[w]);
                        last = size_sources[w];
                      }
                    });
  const auto vertex_size = [&](std::uint32_t w) {
    if (w >= sizes.size()) {
      sizes.resize(mesh.points.size(), kUnasked);
      size_sources.resize(mesh.points.size(), kNone);
    }
    if (sizes[w] == kUnasked) sizes[w] = size.size_at(mesh.points[w], {}, &size_sources[w]);
    return sizes[w];
  };
  const auto corner_sources = [&](const std::array<std::uint32_t, 4>& v) {
    std::array<std::uint32_t, 4> out;
    for (int i = 0; i < 4; ++i) out[i] = v[i] < size_sources.size() ? size_sources[v[i]] : kNone;
    return out;
  };
  // A tetrahedron's circumcentre and centroid, with its circumradius and shortest edge; false when it
  // is too flat to have a circumcentre.
  struct Shape {
    Point circumcentre, centroid;
    double radius = 0, shortest = 0;
  };
  const auto shape_of = [&](const std::array<std::uint32_t, 4>& v, Shape& out) {
    const Point& p0 = mesh.points[v[0]];
    const Point a = geo::sub(mesh.points[v[1]], p0), b = geo::sub(mesh.points[v[2]], p0),
                c = geo::sub(mesh.points[v[3]], p0);
    const double d = 2 * geo::dot(a, geo::cross(b, c));
    if (std::abs(d) < 1e-300) return false;
    const Point offset =
        weighted_vector_sum(geo::dot(a, a), geo::cross(b, c), geo::dot(b, b), geo::cross(c, a), geo::dot(c, c),
                            geo::cross(a, b), d);
    out.radius = geo::norm(offset);
    double shortest2 = INFINITY;
    for (int i = 0; i < 4; ++i) {
      for (int j = i + 1; j < 4; ++j) shortest2 = std::min(shortest2, geo::dist2(mesh.points[v[i]], mesh.points[v[j]]));
    }
    out.shortest = std::sqrt(shortest2);
    out.circumcentre = geo::add(p0, offset);
    out.centroid = geo::scale(
        geo::add(geo::add(mesh.points[v[0]], mesh.points[v[1]]), geo::add(mesh.points[v[2]], mesh.points[v[3]])), 0.25);
    return true;
  };
  // Whether the tetrahedron in a slot is too large or badly shaped for the field. The field grows at
  // most by its grading per unit of distance, so the sizes at the four corners bound it at the
  // centroid: only a tetrahedron the bounds leave undecided asks the field itself.
  const auto examine = [&](const std::array<std::uint32_t, 4>& v) {
    Shape g;
    if (!shape_of(v, g)) return false;
    const auto refine = [&](double h) { return g.radius > 0.8 * h || (g.radius > 2 * g.shortest && g.radius > 0.3 * h); };
    double low = size.min_size(), high = std::max(size.max_size(), size.min_size());
    for (int i = 0; i < 4; ++i) {
      const double reach = size.grading() * geo::dist(mesh.points[v[i]], g.centroid);
      const double at = vertex_size(v[i]);
      low = std::max(low, at - reach);
      high = std::min(high, at + reach);
    }
    low -= 1e-9 * high;
    high += 1e-9 * high;
    if (refine(high)) return true;
    if (!refine(low)) return false;
    // Undecided: the sources that gave the corners their sizes bound the field at the centroid from
    // above, exactly, and start its search, which only has to tell whether the size there refines
    // (a smaller size refines whenever a larger one does).
    const auto hints = corner_sources(v);
    for (std::uint32_t h : hints) {
      if (h < size.sources().size()) high = std::min(high, std::max(size.source_size_at(h, g.centroid), size.min_size()));
    }
    return refine(high) || size.size_passes(g.centroid, hints, refine);
  };
  // The answer for each slot's tetrahedron: for those of the classified mesh here, for those an
  // insertion makes at the end of the generation that made them (or when the generation meets their
  // slot before).
  std::vector<std::uint8_t> wants(mesh.tets.size(), 0);
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, list.size(), 512), [&](const tbb::blocked_range<std::size_t>& r) {
    for (std::size_t i = r.begin(); i != r.end(); ++i) wants[list[i]] = examine(mesh.tets[list[i]].vertices) ? 1 : 0;
  });
  // The tetrahedra to refine go in generations: those made while one generation is worked through
  // form the next. Each generation is taken in the order of a space-filling curve over its tetrahedra,
  // so that consecutive insertions touch the same tetrahedra and points while they are in the caches
  // (in the order the slots were made, consecutive ones lie anywhere in the body).
  const geo::Box bounds = [&] {
    geo::Box b;
    for (const Point& p : final_skin.points) b.add(p);
    return b;
  }();
  const double extent = std::max({bounds.max[0] - bounds.min[0], bounds.max[1] - bounds.min[1],
                                  bounds.max[2] - bounds.min[2], 1e-300});
  const auto point_key = [&](const Point& p) {
    std::uint64_t key = 0;
    for (int a = 0; a < 3; ++a) {
      const double v = (p[a] - bounds.min[a]) / extent * 2097151.0;
      const auto g = static_cast<std::uint64_t>(std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 2097151.0));
      key |= spread_bits(g) << a;
    }
    return key;
  };
  // A tetrahedron's key is that of its first vertex: each point's, found once.
  std::vector<std::uint64_t> point_keys(mesh.points.size());
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, mesh.points.size(), 4096),
                    [&](const tbb::blocked_range<std::size_t>& r) {
                      for (std::size_t w = r.begin(); w != r.end(); ++w) point_keys[w] = point_key(mesh.points[w]);
                    });
  const auto curve_key = [&](std::uint32_t t) { return point_keys[mesh.tets[t].vertices[0]]; };
  std::vector<CurveEntry> sort_scratch;
  std::vector<std::uint32_t> next;
  for (std::uint32_t t : list) {
    if (wants[t]) next.push_back(t);
  }
  // A tetrahedron's two candidate points (circumcentre, centroid), the field at each and whether the
  // skin lies within the spacing it asks.
  struct Candidates {
    std::array<std::uint32_t, 4> corners{};
    Shape shape;
    double here[2] = {0, 0};
    std::uint32_t source[2] = {kNone, kNone};  // the field's source of each here
    bool near_skin[2] = {false, false};
    std::uint8_t asked = 0;  // in rounds: bit j, here[j] known; bit 2 + j, near_skin[j]
  };
  const auto ask_size = [&](Candidates& c, int j) {
    c.here[j] = size.size_at(j == 0 ? c.shape.circumcentre : c.shape.centroid, corner_sources(c.corners), &c.source[j]);
  };
  const auto ask_skin = [&](Candidates& c, int j) {
    const double s = 0.3 * c.here[j];
    c.near_skin[j] = skin_tree.any_within(j == 0 ? c.shape.circumcentre : c.shape.centroid, s * s);
  };
  const int threads = tbb::this_task_arena::max_concurrency();
  std::vector<Candidates> ahead;
  // The tetrahedra an insertion makes are examined at the generation's end, all together (those still
  // standing, on one thread); until then a slot made again reads kUnexamined.
  constexpr std::uint8_t kUnexamined = 2;
  std::vector<std::pair<std::uint32_t, std::array<std::uint32_t, 4>>> made;
  std::vector<CurveEntry> generation;
  std::vector<std::uint32_t> made_slots;  // on one thread: the slots an insertion filled, in order
  // With more than one thread a generation is inserted in rounds. Each round plans, on every thread,
  // the insertion of a window of the tetrahedra still waiting (its candidate point and that point's
  // cavity, against the mesh as it stands); in the window's order a plan is applied when no plan
  // applied before it overlaps it (choose_plans), and the others wait for the next round. The applied
  // plans of a round touch disjoint parts of the mesh, so they are applied together, and the mesh is the
  // one their insertion one after another would make: the same on any number of threads but one, each
  // point, slot and tetrahedron numbered in the window's order.
  tbb::enumerable_thread_specific<DelaunayMesh::CavityScratch> scratches;
  std::vector<DelaunayMesh::CavityPlan> plans;
  std::vector<std::uint8_t> candidate;  // beside each plan: circumcentre 0, centroid 1
  std::vector<std::uint32_t> pending, point_of, slots, slot_at, applied;
  double t_plan = 0, t_claim = 0, t_serial = 0, t_apply = 0;
  std::size_t rounds = 0, planned_total = 0;
  const auto insert_batches = [&]() -> std::optional<VolumeError::Kind> {
    // The window's order: the generation cut into kBlocks runs along the curve, and the runs' first
    // entries first, then their second ones, and so on; a round plans the first kWindow entries still
    // waiting, which then lie apart and seldom overlap. Fixed numbers, not the thread count, so that
    // the mesh does not depend on it.
    constexpr std::size_t kBlocks = 8192, kWindow = 8192;
    const std::size_t n = generation.size(), run = (n + kBlocks - 1) / kBlocks;
    pending.clear();
    for (std::size_t within = 0; within < run; ++within) {
      for (std::size_t b = 0; b < kBlocks; ++b) {
        if (b * run + within < n) pending.push_back(static_cast<std::uint32_t>(b * run + within));
      }
    }
    std::size_t head = 0;
    while (head < pending.size()) {
      if (stop.now()) return VolumeError::Kind::Cancelled;
      if (inserted > limit) break;
      const std::span<const std::uint32_t> window(pending.data() + head, std::min(kWindow, pending.size() - head));
      ++rounds;
      auto tp = trace::Clock::now();
      for (auto& s : scratches) s.ids.clear();
      plans.assign(window.size(), DelaunayMesh::CavityPlan{});
      candidate.assign(window.size(), 0);
      tbb::parallel_for(tbb::blocked_range<std::size_t>(0, window.size(), 16), [&](const tbb::blocked_range<std::size_t>& r) {
        DelaunayMesh::CavityScratch& s = scratches.local();
        for (std::size_t i = r.begin(); i != r.end(); ++i) {
          const std::size_t g = window[i];
          const std::uint32_t t = generation[g].second;
          Candidates& c = ahead[g];
          // A slot emptied or made again since the generation began: the new tetrahedron there is
          // examined with the others made in it.
          if (!mesh.alive[t] || !inside[t] || !wants[t] || c.corners != mesh.tets[t].vertices) continue;
          for (int j = 0; j < 2; ++j) {
            const Point& x = j == 0 ? c.shape.circumcentre : c.shape.centroid;
            std::uint64_t rng = (std::uint64_t{t} + 1) * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(j);
            const std::uint32_t at = mesh.walk(x, t, rng);
            if (at == kNone || !inside[at]) continue;
            // The field and the skin asked as the one-thread loop asks them, once for all rounds.
            if (!(c.asked & (1u << j))) {
              ask_size(c, j);
              c.asked = static_cast<std::uint8_t>(c.asked | (1u << j));
            }
            const double spacing = 0.3 * c.here[j];
            double nearest = INFINITY;
            for (std::uint32_t w : mesh.tets[at].vertices) nearest = std::min(nearest, geo::dist(x, mesh.points[w]));
            if (spacing > nearest) continue;
            if (!(c.asked & (4u << j))) {
              ask_skin(c, j);
              c.asked = static_cast<std::uint8_t>(c.asked | (4u << j));
            }
            if (c.near_skin[j]) continue;
            DelaunayMesh::CavityPlan& p = plans[i];
            p.first = static_cast<std::uint32_t>(s.ids.size());
            if (mesh.plan_cavity(x, at, true, s, p.cavity, p.border) != DelaunayMesh::Plan::Planned) continue;
            p.scratch = &s;
            p.claimed = static_cast<std::uint32_t>(s.ids.size()) - p.first;
            candidate[i] = static_cast<std::uint8_t>(j);
            p.planned = true;
            break;
          }
        }
      });
      t_plan += trace::seconds_since(tp);
      tp = trace::Clock::now();
      // In the generation's order, each plan that no plan applied before it in this round overlaps.
      mesh.choose_plans(plans, applied);
      t_claim += trace::seconds_since(tp);
      tp = trace::Clock::now();
      std::vector<std::uint32_t> waiting;
      for (std::size_t i = 0, a = 0; i < plans.size(); ++i) {
        if (a < applied.size() && applied[a] == i) {
          ++a;
        } else if (plans[i].planned) {
          waiting.push_back(window[i]);
        }
      }
      // Points and slots in the generation's order.
      point_of.resize(applied.size());
      for (std::size_t a = 0; a < applied.size(); ++a) {
        const Candidates& c = ahead[window[applied[a]]];
        point_of[a] = static_cast<std::uint32_t>(mesh.points.size());
        mesh.points.push_back(candidate[applied[a]] == 0 ? c.shape.circumcentre : c.shape.centroid);
      }
      mesh.lay_out_slots(plans, applied, slots, slot_at);
      const std::size_t made_first = made.size();
      inside.resize(mesh.tets.size(), 0);
      wants.resize(mesh.tets.size(), 0);
      sizes.resize(mesh.points.size(), kUnasked);
      size_sources.resize(mesh.points.size(), kNone);
      point_keys.resize(mesh.points.size());
      made.resize(made_first + slots.size());
      t_serial += trace::seconds_since(tp);
      tp = trace::Clock::now();
      std::atomic<bool> broken{false};
      tbb::parallel_for(tbb::blocked_range<std::size_t>(0, applied.size(), 8), [&](const tbb::blocked_range<std::size_t>& r) {
        DelaunayMesh::CavityScratch& s = scratches.local();
        for (std::size_t a = r.begin(); a != r.end(); ++a) {
          const DelaunayMesh::CavityPlan& p = plans[applied[a]];
          const Candidates& c = ahead[window[applied[a]]];
          const std::span<const std::uint32_t> own(slots.data() + slot_at[a], slots.data() + slot_at[a + 1]);
          if (!mesh.apply_cavity(point_of[a], p.ids().first(p.cavity), own, s)) {
            broken.store(true, std::memory_order_relaxed);
            continue;
          }
          const std::uint32_t v = point_of[a];
          const int j = candidate[applied[a]];
          sizes[v] = c.here[j];
          size_sources[v] = c.source[j];
          point_keys[v] = point_key(mesh.points[v]);
          for (std::size_t k = slot_at[a]; k < slot_at[a + 1]; ++k) {
            inside[slots[k]] = 1;
            wants[slots[k]] = kUnexamined;
            made[made_first + k] = {slots[k], mesh.tets[slots[k]].vertices};
          }
        }
      });
      t_apply += trace::seconds_since(tp);
      for (const DelaunayMesh::CavityPlan& p : plans) planned_total += p.planned;
      if (broken.load()) {
        mesh.broken = true;
        return VolumeError::Kind::Broken;
      }
      inserted += applied.size();
      if (!applied.empty()) mesh.batch_done(made.back().first);
      // The plans that lost wait first in the next round.
      head += window.size() - waiting.size();
      std::copy(waiting.begin(), waiting.end(), pending.begin() + static_cast<std::ptrdiff_t>(head));
    }
    return std::nullopt;
  };
  trace::line("raffinement : {} a raffiner, {:.2f} s", next.size(), trace::since(t0));
  std::size_t generations = 0;
  double t_ahead = 0, t_made = 0, t_build = 0, t_sort = 0;
  while (!next.empty()) {
    ++generations;
    auto tg = trace::Clock::now();
    generation.clear();
    if (threads > 1) {
      // On every thread, the slots left out marked to sort last: the sort gives the order.
      generation.resize(next.size());
      tbb::parallel_for(tbb::blocked_range<std::size_t>(0, next.size(), 4096), [&](const tbb::blocked_range<std::size_t>& r) {
        for (std::size_t i = r.begin(); i != r.end(); ++i) {
          const std::uint32_t t = next[i];
          generation[i] = mesh.alive[t] && wants[t] ? CurveEntry{curve_key(t), t} : CurveEntry{~std::uint64_t{0}, kNone};
        }
      });
    } else {
      for (std::uint32_t t : next) {
        if (mesh.alive[t] && wants[t]) generation.emplace_back(curve_key(t), t);
      }
    }
    next.clear();
    t_build += trace::seconds_since(tg);
    // Every pair differs by its slot: any sort gives the one order.
    sort_curve_entries(generation, sort_scratch, false);
    while (!generation.empty() && generation.back().second == kNone) generation.pop_back();
    t_sort += trace::seconds_since(tg);
    // With more than one thread, what does not depend on the mesh (each tetrahedron's two candidate
    // points, the field there, whether the skin is too near) is found for the whole generation at once;
    // a slot made again since holds other corners and is looked at as it comes. On one thread that
    // would only add the work of the tetrahedra that earlier insertions remove.
    if (threads == 1) ahead.clear();
    if (threads > 1) {
      // Every field read is written first (asked tells which): the list is only grown, not cleared.
      if (ahead.size() < generation.size()) ahead.resize(generation.size());
      tbb::parallel_for(tbb::blocked_range<std::size_t>(0, generation.size(), 64),
                        [&](const tbb::blocked_range<std::size_t>& r) {
                          for (std::size_t i = r.begin(); i != r.end(); ++i) {
                            Candidates& c = ahead[i];
                            c.corners = mesh.tets[generation[i].second].vertices;
                            shape_of(c.corners, c.shape);
                            c.asked = 0;
                          }
                        });
    }
    t_ahead += trace::seconds_since(tg);
    if (threads > 1) {
      if (const auto r = insert_batches()) return fail(*r);
    } else {
      for (std::size_t i = 0; i < generation.size(); ++i) {
        const std::uint32_t t = generation[i].second;
        if (stop()) return fail(VolumeError::Kind::Cancelled);
        if (!mesh.alive[t] || !inside[t] || inserted > limit) continue;
        if (wants[t] == kUnexamined) wants[t] = examine(mesh.tets[t].vertices) ? 1 : 0;  // made again since
        if (!wants[t]) continue;
        // Wanted, so it has a circumcentre; only the points are needed again, not the field's answer.
        Candidates local;
        const bool known = i < ahead.size() && ahead[i].corners == mesh.tets[t].vertices;
        Candidates& c = known ? ahead[i] : local;
        if (!known) {
          c.corners = mesh.tets[t].vertices;
          shape_of(c.corners, c.shape);
        }
        for (int j = 0; j < 2; ++j) {
          const Point& x = j == 0 ? c.shape.circumcentre : c.shape.centroid;
          mesh.last_tet = t;  // the point lies near t: walk from there
          const auto at = mesh.locate(x);
          if (!at || !inside[*at]) continue;
          if (!known) ask_size(c, j);
          const double here = c.here[j];
          const double s = 0.3 * here;
          double nearest = INFINITY;
          for (std::uint32_t w : mesh.tets[*at].vertices) nearest = std::min(nearest, geo::dist(x, mesh.points[w]));
          if (s > nearest) continue;
          // The skin's distance only for a point the spacing keeps: the tree's search costs more.
          if (!known) ask_skin(c, j);
          if (c.near_skin[j]) continue;
          const auto fresh = static_cast<std::uint32_t>(mesh.points.size());
          const auto r = mesh.insert_point_protected(x, protect);
          if (!r && r.error() == InsertError::Broken) return fail(VolumeError::Kind::Broken);
          // A point on a vertex (the spacing test above already turns it away) adds nothing: the
          // answer is that vertex and new_tets are still the last insertion's.
          if (!r || *r != fresh) continue;
          inside.resize(mesh.tets.size(), 0);
          wants.resize(mesh.tets.size(), 0);
          if (*r >= sizes.size()) {
            sizes.resize(mesh.points.size(), kUnasked);
            size_sources.resize(mesh.points.size(), kNone);
          }
          sizes[*r] = here;  // the new vertex's size, asked of the field just now
          size_sources[*r] = c.source[j];
          if (*r >= point_keys.size()) point_keys.resize(mesh.points.size());
          point_keys[*r] = point_key(x);
          for (std::uint32_t n : mesh.new_tets) {
            inside[n] = 1;
            wants[n] = kUnexamined;
          }
          made_slots.insert(made_slots.end(), mesh.new_tets.begin(), mesh.new_tets.end());
          ++inserted;
          break;
        }
      }
    }
    tg = trace::Clock::now();
    // On one thread, the tetrahedra made in the generation and still standing, examined in the order
    // they were made: two in three are gone by the generation's end, most soon after they were made.
    // Each goes into the next generation once (kQueued until the list is made).
    constexpr std::uint8_t kQueued = 3;
    for (const std::uint32_t n : made_slots) {
      if (!mesh.alive[n] || wants[n] == 0 || wants[n] == kQueued) continue;
      if (wants[n] == kUnexamined && !examine(mesh.tets[n].vertices)) {
        wants[n] = 0;
        continue;
      }
      wants[n] = kQueued;
      next.push_back(n);
    }
    for (const std::uint32_t n : next) wants[n] = 1;
    made_slots.clear();
    // With more than one thread, the tetrahedra made in the generation, examined on every thread by the
    // corners each had when made, and queued in the order they were made.
    if (!made.empty()) {
      std::vector<std::uint8_t> verdict(made.size());
      tbb::parallel_for(tbb::blocked_range<std::size_t>(0, made.size(), 256), [&](const tbb::blocked_range<std::size_t>& r) {
        for (std::size_t i = r.begin(); i != r.end(); ++i) verdict[i] = examine(made[i].second) ? 1 : 0;
      });
      for (std::size_t i = 0; i < made.size(); ++i) {
        wants[made[i].first] = verdict[i];
        if (verdict[i]) next.push_back(made[i].first);
      }
      made.clear();
    }
    t_made += trace::seconds_since(tg);
  }
  if (threads > 1) mesh.renew_vertex_tets();
  mesh.drop_face_flags();
  if (threads > 1)
    trace::line("  par lots : {} generations, {} tours, {} plans, plans {:.3f} s, reservations {:.3f} s, serie {:.3f} s, application {:.3f} s, avant {:.3f} s ({:.3f} {:.3f}), apres {:.3f} s",
                generations, rounds, planned_total, t_plan, t_claim, t_serial, t_apply, t_ahead, t_build, t_sort, t_made);
  trace::line("raffinement : {} points, {:.2f} s", inserted, trace::since(t0));

  VolumeMesh out;
  out.points.reserve(mesh.points.size());
  out.points = final_skin.points;
  std::vector<std::uint32_t> map(mesh.points.size(), kNone);
  for (std::uint32_t i = 0; i < final_skin.points.size(); ++i) map[i + 4] = i;
  // The tetrahedra leave along the curve, and the interior points in the order they first appear: the
  // optimisation then finds a vertex's tetrahedra, and their corners, near one another in memory.
  generation.clear();
  const auto inside_end = static_cast<std::uint32_t>(std::min(mesh.tets.size(), inside.size()));
  for (const std::uint32_t t : flagged_live_tets(mesh.alive, 0, inside_end, inside)) generation.emplace_back(curve_key(t), t);
  sort_curve_entries(generation, sort_scratch, true);
  out.tets.reserve(generation.size());
  for (std::size_t i = 0; i < generation.size(); ++i) {
    // The slots come in curve order, from anywhere in the list: ask for one a few turns ahead.
    if (i + 16 < generation.size()) __builtin_prefetch(&mesh.tets[generation[i + 16].second]);
    const std::uint32_t t = generation[i].second;
    std::array<std::uint32_t, 4> q;
    for (int k = 0; k < 4; ++k) {
      const std::uint32_t v = mesh.tets[t].vertices[k];
      if (map[v] == kNone) {
        map[v] = static_cast<std::uint32_t>(out.points.size());
        out.points.push_back(mesh.points[v]);
      }
      q[k] = map[v];
    }
    out.tets.push_back(q);
  }
  out.skin = final_skin;
  out.steiner_points = steiner;
  optimize_mesh(out, geometry, 8, cancel);
  if (stop.now()) return fail(VolumeError::Kind::Cancelled);
  trace::line("optimisation faite, {:.2f} s", trace::since(t0));
  std::copy(out.points.begin(), out.points.begin() + static_cast<std::ptrdiff_t>(out.skin.points.size()),
            out.skin.points.begin());
  return out;
}

std::expected<VolumeMesh, VolumeError> mesh_volume(const SurfaceMesh& skin, const SkinProjector& geometry,
                                                   const SizeField& size, const CancelFn& cancel) {
  auto result = mesh_volume_once(skin, geometry, size, cancel);
  for (const double amplitude : {0.15, 0.3, 0.5}) {
    if (result || result.error().kind != VolumeError::Kind::RecoveryFailed) break;
    // Each retry starts again from the surface given, simplified more strongly.
    WorkingSurface w = WorkingSurface::from_surface_mesh(skin);
    w.target_size = compute_target_sizes(w.points, size);
    const std::uint64_t merged = merge_details(w, amplitude, cancel);
    const std::uint64_t folds = undo_folds(w, cancel);
    flip_pass(w, 10, cancel);
    if (cancelled(cancel)) return std::unexpected(VolumeError{VolumeError::Kind::Cancelled, 0, {0, 0, 0}});
    trace::line("peau simplifiee : {} aretes < {} h fusionnees, {} plis defaits", merged, amplitude, folds);
    result = mesh_volume_once(w.to_surface_mesh(), geometry, size, cancel);
  }
  return result;
}

}  // namespace vx::quorlax
