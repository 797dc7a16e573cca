/*
 * Builds and edits a tetrahedral mesh by replacing cavities: a walk finds the tetrahedron holding
 * a new point, the tetrahedra whose circumsphere contains the point are removed, and each border
 * face of the hole is joined to it. from_points does this one point at a time or in batches that
 * plan in parallel, choose plans that do not collide, then apply them in parallel. The later edits
 * go through insert_vertex or replace_tets. They share arrays indexed by tetrahedron slot, where
 * neighbors[k] lies across the face opposite vertices[k] and live tetrahedra are positively
 * oriented. Batches leave vertex_tet stale, so renew_vertex_tets must run before the star of a
 * vertex is asked for.
 */
#include "quorlax/mesher/delaunay.hpp"

#include <tbb/blocked_range.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>

#include "quorlax/mesher/geometry.hpp"
#include "quorlax/mesher/insertion_order.hpp"
#include "quorlax/mesher/predicates.hpp"

namespace vx::quorlax {

namespace {

// The result depends on the order in which values are folded in, which suits FaceKey because its
// vertices are sorted. The unsigned arithmetic is meant to wrap.
std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h * 0xFF51AFD7ED558CCDull;
}

// kOtherTwo[k][i]: the two positions other than k and i, ascending.
constexpr int kOtherTwo[4][4][2] = {{{2, 3}, {2, 3}, {1, 3}, {1, 2}},
                                    {{2, 3}, {0, 3}, {0, 3}, {0, 2}},
                                    {{1, 3}, {0, 3}, {0, 1}, {0, 1}},
                                    {{1, 2}, {0, 2}, {0, 1}, {0, 1}}};

bool holds(const std::array<std::uint32_t, 4>& v, std::uint32_t x) {
  return v[0] == x || v[1] == x || v[2] == x || v[3] == x;
}

}  // namespace

// Three compare-and-swap steps sort the vertices, so a face has one key whatever its winding: (7,
// 5, 2) becomes (5, 7, 2), (5, 2, 7), then (2, 5, 7).
FaceKey::FaceKey(std::uint32_t a, std::uint32_t b, std::uint32_t c) : v{a, b, c} {
  if (v[0] > v[1]) std::swap(v[0], v[1]);
  if (v[1] > v[2]) std::swap(v[1], v[2]);
  if (v[0] > v[1]) std::swap(v[0], v[1]);
}

std::size_t FaceKeyHash::operator()(const FaceKey& k) const noexcept {
  return static_cast<std::size_t>(mix(mix(mix(0, k.v[0]), k.v[1]), k.v[2]));
}
std::size_t EdgeKeyHash::operator()(const EdgeKey& k) const noexcept {
  return static_cast<std::size_t>(mix(mix(0, k.a), k.b));
}

// Starts the mesh as one tetrahedron on alternate corners of a cube around the box. For a unit box
// from 0 to 1, g is 30 and the coordinates are 30.5 or -29.5. Its corners take vertex numbers 0 to
// 3, which is why input point i becomes vertex i + 4 elsewhere.
DelaunayMesh DelaunayMesh::with_bounds(const Point& min, const Point& max) {
  DelaunayMesh m;
  const Point c = geo::midpoint(min, max);
  double g = std::max({0.0, max[0] - min[0], max[1] - min[1], max[2] - min[2]});
  // The floor keeps the tetrahedron from collapsing when all the points coincide and the box has
  // no extent.
  g = std::max(g, 1e-9) * 30;
  m.points = {{c[0] + g, c[1] + g, c[2] + g},
              {c[0] + g, c[1] - g, c[2] - g},
              {c[0] - g, c[1] + g, c[2] - g},
              {c[0] - g, c[1] - g, c[2] + g}};
  // The walk and the cavity checks read the sign of orient3d as inside or outside, which holds
  // only for positively oriented tetrahedra.
  if (orient3d(m.points[0], m.points[1], m.points[2], m.points[3]) < 0) std::swap(m.points[2], m.points[3]);
  m.tets = {Tet{{0, 1, 2, 3}, {kNone, kNone, kNone, kNone}}};
  m.alive = {1};
  m.mark = {0};
  m.vertex_tet = {0, 0, 0, 0};
  return m;
}

// The input is appended to points in its own order before anything is inserted; insertion_order
// changes just the sequence of insertions. A point that repeats an earlier one keeps its place in
// points, but no tetrahedron uses it.
std::expected<DelaunayMesh, InsertError> DelaunayMesh::from_points(std::span<const Point> input,
                                                                   const CancelFn& cancel) {
  CancelPoll stop(cancel, 256);
  geo::Box box;
  bool finite = true;
  for (const Point& p : input) {
    box.add(p);
    finite = finite && std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
  }
  if (input.empty() || box.empty()) box = geo::Box{{0, 0, 0}, {1, 1, 1}};
  DelaunayMesh m = with_bounds(box.min, box.max);
  m.points.insert(m.points.end(), input.begin(), input.end());
  const std::vector<std::size_t> order = insertion_order(input);
  // The order's rounds, largest last: [f / 2, f) from f = n down, then [0, f) below 64 points.
  std::vector<std::size_t> round_starts;
  // For 200 points f goes 200, 100, 50, 0, which gives the rounds [0, 50), [50, 100) and [100,
  // 200) once reversed and closed with the size.
  for (std::size_t f = order.size(); f > 0;) {
    f = f >= 64 ? f / 2 : 0;
    round_starts.push_back(f);
  }
  std::reverse(round_starts.begin(), round_starts.end());
  round_starts.push_back(order.size());
  // On several threads, the rounds past the first few thousand points are inserted in batches (see
  // insert_round); the first ones, each point's cavity reaching most of the mesh, one point at a time.
  const bool batches = tbb::this_task_arena::max_concurrency() > 1;
  // A point that is not finite keeps the checks, which turn it away as before.
  m.delaunay_ = finite;
  for (std::size_t r = 0; r + 1 < round_starts.size(); ++r) {
    const std::size_t e = round_starts[r], f = round_starts[r + 1];
    if (batches && e >= kBatchFrom) {
      if (const auto failed = m.insert_round(std::span(order).subspan(e, f - e), stop)) return std::unexpected(*failed);
      continue;
    }
    for (std::size_t k = e; k < f; ++k) {
      if (stop()) return std::unexpected(InsertError::Cancelled);
      // No protected faces and no limit on the cavity: a bulk build has nothing to protect, and an
      // early point may rightly remove a very large part of the mesh.
      const auto inserted = m.insert_vertex(static_cast<std::uint32_t>(order[k] + 4), nullptr, false);
      if (!inserted) return std::unexpected(inserted.error());
    }
  }
  // apply_cavity does not write vertex_tet, so after batches its entries can be missing or name
  // dead slots.
  if (batches) m.renew_vertex_tets();
  // While set, the flag lets insert_vertex skip its border and lost-vertex checks, which a
  // Delaunay mesh satisfies by itself. Later edits, such as replace_tets, need not keep the mesh
  // Delaunay, so the checks come back on.
  m.delaunay_ = false;
  return m;
}

// Each pass plans a window of points against an unchanging mesh, picks plans that do not collide,
// lays out their slots on one thread, then applies them in parallel. Choice and slots follow the
// window's order, not the order in which threads finish. An empty result means the round went in
// completely.
std::optional<InsertError> DelaunayMesh::insert_round(std::span<const std::size_t> round, CancelPoll& stop) {
  // The round cut into kBlocks runs along its curve, the runs' first points first, then their second
  // ones, and so on; a batch plans the first kWindow still waiting, so that its points lie apart. A
  // run's next point walks from the last one's new tetrahedra. Fixed numbers, so that the mesh does not
  // depend on the thread count.
  constexpr std::size_t kBlocks = 4096, kWindow = 4096;
  // Rounded up so that kBlocks runs cover the round: 10000 points give runs of 3, and the first
  // pass takes positions 0, 3, 6 up to 9999.
  const std::size_t n = round.size(), run = (n + kBlocks - 1) / kBlocks;
  std::vector<std::uint32_t> pending;
  pending.reserve(n);
  for (std::size_t within = 0; within < run; ++within) {
    for (std::size_t b = 0; b < kBlocks; ++b) {
      if (b * run + within < n) pending.push_back(static_cast<std::uint32_t>(b * run + within));
    }
  }
  std::vector<std::uint32_t> run_tet(kBlocks, kNone), chosen, slots, slot_at, waiting, walk_failed;
  std::vector<CavityPlan> plans;
  std::vector<std::uint8_t> state;  // per plan: 0 done (on a vertex), 1 planned, 2 the walk failed, 3 error
  tbb::enumerable_thread_specific<CavityScratch> scratches;
  std::size_t head = 0;
  while (head < pending.size()) {
    if (stop.now()) return InsertError::Cancelled;
    const std::span<const std::uint32_t> window(pending.data() + head, std::min(kWindow, pending.size() - head));
    // Plans of the batch before point into these lists, so they may be emptied only now that those
    // plans are finished with.
    for (auto& s : scratches) s.ids.clear();
    plans.assign(window.size(), CavityPlan{});
    state.assign(window.size(), 0);
    std::atomic<int> error{-1};
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, window.size(), 16), [&](const tbb::blocked_range<std::size_t>& r) {
      CavityScratch& s = scratches.local();
      for (std::size_t i = r.begin(); i != r.end(); ++i) {
        const auto p = static_cast<std::uint32_t>(round[window[i]] + 4);
        const Point& x = points[p];
        const std::uint32_t from = run_tet[window[i] / run];
        // Each point has its own random sequence, taken from its vertex number, so its walk does
        // not depend on which thread runs it. The + 1 keeps the state from being zero, where the
        // shift and xor steps would stay for good.
        std::uint64_t rng = (std::uint64_t{p} + 1) * 0x9E3779B97F4A7C15ull;
        // The run's last new tetrahedron may have been removed by a neighbouring insertion since,
        // and the walk must start from a live one.
        const std::uint32_t at = walk(x, from != kNone && from < tets.size() && alive[from] ? from : last_tet, rng);
        if (at == kNone) {
          // walk gives kNone both when it ran out of steps and when it left the mesh. The single
          // insertion after the batch tells the two apart and reports the second.
          state[i] = 2;
          continue;
        }
        CavityPlan& plan = plans[i];
        // Kept as an offset, not a pointer: later plans on the same thread append to s.ids and may
        // move its storage.
        plan.first = static_cast<std::uint32_t>(s.ids.size());
        const Plan made = plan_cavity(x, at, false, s, plan.cavity, plan.border);
        if (made == Plan::OnVertex) continue;
        if (made != Plan::Planned) {
          state[i] = 3;
          int none = -1;
          // The exchange succeeds only from -1, so the first failure to arrive is kept and later
          // ones do not overwrite it.
          error.compare_exchange_strong(none, made == Plan::Outside ? 0 : 1);
          continue;
        }
        plan.scratch = &s;
        plan.claimed = static_cast<std::uint32_t>(s.ids.size()) - plan.first;
        plan.planned = true;
        state[i] = 1;
      }
    });
    // Must come before choose_plans: up to here this batch has only read the mesh.
    if (error.load() >= 0) return error.load() == 0 ? InsertError::Outside : InsertError::Rejected;
    choose_plans(plans, chosen);
    waiting.clear();
    walk_failed.clear();
    // chosen is ascending, so one pass sorts the window out. A point in state 0 lies on an
    // existing vertex and is dropped from the queue.
    for (std::size_t i = 0, a = 0; i < plans.size(); ++i) {
      if (a < chosen.size() && chosen[a] == i) {
        ++a;
      } else if (state[i] == 1) {
        waiting.push_back(window[i]);
      } else if (state[i] == 2) {
        walk_failed.push_back(window[i]);
      }
    }
    lay_out_slots(plans, chosen, slots, slot_at);
    std::atomic<bool> fine{true};
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, chosen.size(), 8), [&](const tbb::blocked_range<std::size_t>& r) {
      CavityScratch& s = scratches.local();
      for (std::size_t a = r.begin(); a != r.end(); ++a) {
        const CavityPlan& plan = plans[chosen[a]];
        const auto p = static_cast<std::uint32_t>(round[window[chosen[a]]] + 4);
        const std::span<const std::uint32_t> own(slots.data() + slot_at[a], slots.data() + slot_at[a + 1]);
        // The plans' ids live in the scratches and are read by whichever thread applies the plan,
        // so apply_cavity may use the other members of s but must leave s.ids alone.
        if (!apply_cavity(p, plan.ids().first(plan.cavity), own, s)) fine.store(false, std::memory_order_relaxed);
      }
    });
    if (!fine.load()) {
      broken = true;
      return InsertError::Broken;
    }
    for (std::size_t a = 0; a < chosen.size(); ++a) {
      // The next point of the run lies close by on the curve, so its walk from here is short.
      if (slot_at[a + 1] > slot_at[a]) run_tet[window[chosen[a]] / run] = slots[slot_at[a]];
    }
    if (!slots.empty()) batch_done(slots.back());
    // A point whose walk ran long is inserted on its own, by the walk that looks at every slot.
    if (!walk_failed.empty()) {
      renew_vertex_tets();
      for (std::uint32_t k : walk_failed) {
        const auto inserted = insert_vertex(static_cast<std::uint32_t>(round[k] + 4), nullptr, false);
        if (!inserted) return inserted.error();
      }
    }
    // The plans that lost wait first in the next batch.
    head += window.size() - waiting.size();
    // The losers go back over the tail of the window just used: with head 0, a window of 4096 and
    // 96 waiting, head becomes 4000 and they fill 4000 to 4095. The loop moves forward because the
    // first planned point of a window meets no earlier claim and is chosen.
    std::copy(waiting.begin(), waiting.end(), pending.begin() + static_cast<std::ptrdiff_t>(head));
  }
  return std::nullopt;
}

// Puts x in place of corner k and leaves the other corners where they are. In a positively
// oriented tetrahedron a positive value means x is on the inner side of face k, zero that it is in
// the face's plane, negative that it is beyond.
double DelaunayMesh::face_orient(const std::array<std::uint32_t, 4>& v, int k, const Point& x) const {
  const Point* const P = points.data();
  switch (k) {
    case 0: return orient3d(x, P[v[1]], P[v[2]], P[v[3]]);
    case 1: return orient3d(P[v[0]], x, P[v[2]], P[v[3]]);
    case 2: return orient3d(P[v[0]], P[v[1]], x, P[v[3]]);
    default: return orient3d(P[v[0]], P[v[1]], P[v[2]], x);
  }
}

// Walks from the last tetrahedron used and falls back on a scan of the slots when the walk runs
// out of steps. The answer is remembered, so that asking for the same point again costs no walk;
// code that kills tetrahedra must therefore reset located_tet_.
std::expected<std::uint32_t, InsertError> DelaunayMesh::locate(const Point& x) {
  if (located_tet_ != kNone && located_tet_ == last_tet && x == located_point_) {
    // The walk from there would stop at its first step: its one draw is made all the same, so that the
    // walks after take the same paths.
    rng ^= rng >> 12;
    rng ^= rng << 25;
    rng ^= rng >> 27;
    return located_tet_;
  }
  std::uint32_t t = kNone;
  if (last_tet < tets.size() && alive[last_tet]) {
    t = last_tet;
  } else {
    // The last tetrahedron can have died in an edit since; the first live slot then serves as the
    // start.
    for (std::uint32_t i = 0; i < tets.size(); ++i) {
      if (alive[i]) {
        t = i;
        break;
      }
    }
  }
  if (t == kNone) return std::unexpected(InsertError::Outside);
  const auto [at, end] = walk_steps(x, t, rng);
  if (end == WalkEnd::Found) {
    last_tet = at;  // the insertion that usually follows starts here
    located_tet_ = at;
    located_point_ = x;
    return at;
  }
  if (end == WalkEnd::Outside) return std::unexpected(InsertError::Outside);
  // The walk ran out of steps: look at every slot.
  std::atomic<std::uint32_t> found{kNone};
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, tets.size(), 256),
                    [&](const tbb::blocked_range<std::size_t>& r) {
                      for (std::size_t i = r.begin(); i != r.end(); ++i) {
                        if (found.load(std::memory_order_relaxed) != kNone) return;
                        if (!alive[i]) continue;
                        const auto& v = tets[i].vertices;
                        bool inside = true;
                        // Zero counts as inside, so a point on a shared face fits more than one
                        // tetrahedron; the first one stored is taken.
                        for (int k = 0; k < 4 && inside; ++k) inside = face_orient(v, k, x) >= 0;
                        if (inside) {
                          std::uint32_t none = kNone;
                          found.compare_exchange_strong(none, static_cast<std::uint32_t>(i));
                          return;
                        }
                      }
                    });
  if (found.load() == kNone) return std::unexpected(InsertError::Outside);
  last_tet = found.load();
  located_tet_ = last_tet;
  located_point_ = x;
  return last_tet;
}

// The arrays indexed by slot must grow together, or a later lookup by slot would run past the
// shorter one. face_flags takes part only while the flags are in use.
std::uint32_t DelaunayMesh::grow_tets() {
  const auto slot = static_cast<std::uint32_t>(tets.size());
  tets.emplace_back();
  alive.push_back(1);
  mark.push_back(0);
  if (use_face_flags) face_flags.push_back(0);
  return slot;
}

// Corners are appended as they come, so a vertex can appear many times in the list.
void DelaunayMesh::record_change(const std::array<std::uint32_t, 4>& corners) {
  changed_vertices.insert(changed_vertices.end(), corners.begin(), corners.end());
}

inline void DelaunayMesh::set_vertex_tet(std::uint32_t v, std::uint32_t t) {
  // Grows to the number of points at once, so that a series of new vertices does not resize the
  // array one by one.
  if (v >= vertex_tet.size()) vertex_tet.resize(std::max<std::size_t>(v + 1, points.size()), kNone);
  vertex_tet[v] = t;
}

// Points the face of w that holds `face` back at t.
inline bool DelaunayMesh::point_back(std::uint32_t w, const std::array<std::uint32_t, 3>& face, std::uint32_t t) {
  // The entry to set is the one opposite the vertex of w that is not in the face: for face {1, 2,
  // 3} and w with vertices {2, 7, 1, 3} it is neighbors[1]. The caller must already know that w
  // holds the face, because the search stops at the first vertex not in it.
  Tet& wt = tets[w];
  for (int j = 0; j < 4; ++j) {
    const std::uint32_t x = wt.vertices[j];
    if (x != face[0] && x != face[1] && x != face[2]) {
      wt.neighbors[j] = t;
      return true;
    }
  }
  broken = true;
  return false;
}

// Gives back p, or the existing vertex at the same position, in which case the mesh is unchanged.
// The cavity is grown and checked completely before the first tetrahedron is removed, so Outside,
// Rejected and a duplicate leave the tetrahedra as they were; Broken can come after they have
// changed.
std::expected<std::uint32_t, InsertError> DelaunayMesh::insert_vertex(std::uint32_t p, const FaceKeySet* protect,
                                                                      bool limit) {
  const Point x = points[p];
  const auto located = locate(x);
  if (!located) return std::unexpected(located.error());
  const std::uint32_t start = *located;
  for (std::uint32_t v : tets[start].vertices) {
    if (points[v] == x) return v;
  }
  // Each insertion takes two fresh marks, so mark is never wiped. With in = 10 and out = 11, an
  // old mark of 9 gives 9 - 10, which wraps to a huge unsigned number and reads as undecided.
  const std::uint32_t in = stamp + 2, out = stamp + 3;
  stamp += 2;
  const bool flags = use_face_flags;
  auto is_protected = [&](std::uint32_t t, int k) {
    // When face flags are in use they decide alone and the protect set is not looked at.
    if (flags) return ((face_flags[t] >> k) & 1u) != 0;
    if (!protect) return false;
    const auto f = face_vertices(tets[t].vertices, k);
    return protect->contains(FaceKey(f[0], f[1], f[2]));
  };
  // Until the cavity is replaced nothing is allocated or resized: the arrays are read through plain
  // pointers, which the predicates' calls do not make the loops load again.
  const Tet* const T = tets.data();
  std::uint32_t* const M = mark.data();
  const Point* const P = points.data();
  cavity.clear();
  stack.clear();
  M[start] = in;
  cavity.push_back(start);
  stack.push_back(start);
  while (!stack.empty()) {
    const std::uint32_t t = stack.back();
    stack.pop_back();
    if (limit && cavity.size() > 20000) return std::unexpected(InsertError::Rejected);
    const std::array<std::uint32_t, 4> nb = T[t].neighbors;
    // The four neighbours are fetched together: one at a time, each waits for memory in turn.
    for (int k = 0; k < 4; ++k) {
      if (nb[k] == kNone) continue;
      __builtin_prefetch(&M[nb[k]]);
      __builtin_prefetch(&T[nb[k]]);
    }
    for (int k = 0; k < 4; ++k) {
      const std::uint32_t n = nb[k];
      if (n == kNone || M[n] - in < 2) continue;  // in or out (out is in + 1): decided in this insertion
      // Stops the growth across this face but leaves n undecided, since it may still be reached
      // round another way. If both sides end up in the cavity, the border loop below rejects the
      // insertion.
      if (is_protected(t, k)) continue;
      const auto& v = T[n].vertices;
      if (insphere(P[v[0]], P[v[1]], P[v[2]], P[v[3]], x) > 0) {
        M[n] = in;
        cavity.push_back(n);
        stack.push_back(n);
      } else {
        M[n] = out;
      }
    }
  }
  // Every border face must see the point from inside; grow the cavity until it does.
  for (std::size_t i = 0; !delaunay_ && i < cavity.size(); ++i) {
    if (limit && cavity.size() > 20000) return std::unexpected(InsertError::Rejected);
    const std::uint32_t t = cavity[i];
    for (int k = 0; k < 4; ++k) {
      const std::uint32_t n = T[t].neighbors[k];
      if (n != kNone && M[n] == in) continue;
      // Zero is not enough: a face whose plane holds the point would give a flat tetrahedron.
      if (face_orient(T[t].vertices, k, x) > 0) continue;
      if (n == kNone) return std::unexpected(InsertError::Outside);
      if (is_protected(t, k)) return std::unexpected(InsertError::Rejected);
      M[n] = in;
      cavity.push_back(n);
    }
  }
  border_.clear();
  for (std::uint32_t t : cavity) {
    for (int k = 0; k < 4; ++k) {
      const std::uint32_t n = T[t].neighbors[k];
      if (n != kNone && M[n] == in) {
        if (is_protected(t, k)) return std::unexpected(InsertError::Rejected);
        continue;
      }
      border_.push_back({T[t].vertices, k, n, flags && is_protected(t, k)});
      // With corner k replaced by p, the copy is already the new tetrahedron's vertex list. The
      // other corners keep their positions, so its orientation is the sign that face_orient gave
      // for this face.
      border_.back().vertices[k] = p;
    }
  }
  // A vertex of the cavity that no border face keeps would be lost.
  if (!delaunay_) {
    if (vertex_mark_.size() < points.size()) vertex_mark_.resize(points.size(), 0);
    // Before the stamp would wrap, old marks are wiped so that none can match a stamp used again.
    if (vertex_stamp_ == ~std::uint32_t{0}) {
      std::fill(vertex_mark_.begin(), vertex_mark_.end(), 0u);
      vertex_stamp_ = 0;
    }
    const std::uint32_t kept = ++vertex_stamp_;
    for (const Border& b : border_) {
      for (int j = 0; j < 4; ++j) {
        if (j != b.k) vertex_mark_[b.vertices[j]] = kept;
      }
    }
    for (std::uint32_t t : cavity) {
      for (std::uint32_t v : tets[t].vertices) {
        // p itself is passed over because it is not yet in the mesh. Any other unmarked vertex
        // would keep its place in points while no tetrahedron used it.
        if (v != p && vertex_mark_[v] != kept) return std::unexpected(InsertError::Rejected);
      }
    }
  }
  // Written through an index rather than pushed: the calls of push_back stayed out of line here.
  const std::size_t freed = free_slots.size();
  free_slots.resize(freed + cavity.size());
  for (std::size_t i = 0; i < cavity.size(); ++i) {
    const std::uint32_t t = cavity[i];
    // From here on the old tetrahedra are given up. border_ holds copies of the vertices and
    // neighbours it needs, so their slots may be written over.
    alive[t] = 0;
    free_slots[freed + i] = t;
    if (track_changes) changed_vertices.insert(changed_vertices.end(), tets[t].vertices.begin(), tets[t].vertices.end());
  }
  // The remembered tetrahedron is usually the one just removed, and locate would hand it out again
  // for the same point.
  located_tet_ = kNone;
  new_tets.resize(border_.size());
  // Three open faces per new tetrahedron, at most half the slots taken.
  std::size_t slots = 64;
  while (slots < 6 * border_.size()) slots *= 2;
  // Raising the stamp empties the table without touching it. It is wiped only when it must grow or
  // when the stamp wraps to zero. With 20 border faces, 6 * 20 = 120 asks for 128 slots.
  if (open_.size() < slots || ++open_stamp_ == 0) {
    open_.assign(std::max(slots, open_.size()), OpenFace{0, 0, kNone, 0, 0});
    open_stamp_ = 1;
    // Keeps as many top bits of the 64-bit hash as the table needs: 128 slots use 7 bits, so the
    // shift is 57.
    open_shift_ = 64 - std::countr_zero(open_.size());
  }
  // Every corner is a point: vertex_tet is made long enough once rather than at each corner.
  if (vertex_tet.size() < points.size()) vertex_tet.resize(points.size(), kNone);
  for (std::size_t i_border = 0; i_border < border_.size(); ++i_border) {
    const Border& b = border_[i_border];
    const std::uint32_t id = alloc_tet(b.vertices);
    tets[id].neighbors[b.k] = b.outside;
    // Protection passes to the new tetrahedron on the old border face, bit k; its three other
    // faces are new and carry none.
    if (flags) face_flags[id] = static_cast<std::uint8_t>(b.flagged ? 1u << b.k : 0u);
    if (b.outside != kNone && !point_back(b.outside, face_vertices(b.vertices, b.k), id)) {
      return std::unexpected(InsertError::Broken);
    }
    for (int i = 0; i < 4; ++i) {
      if (i == b.k) continue;
      // Face i of the new tetrahedron holds p and the two corners other than b.k and i, so that
      // edge alone identifies it inside the cavity. For b.k = 0 and i = 1 they are the corners at
      // positions 2 and 3.
      const std::uint32_t e0 = b.vertices[kOtherTwo[b.k][i][0]], e1 = b.vertices[kOtherTwo[b.k][i][1]];
      pair_open_face(std::min(e0, e1), std::max(e0, e1), id, i);
    }
    new_tets[i_border] = id;
    for (std::uint32_t v : b.vertices) vertex_tet[v] = id;
  }
  last_tet = new_tets.back();
  return p;
}

// Faces inside the cavity pair up by their border edge, in the order they were made: a face takes the
// first face of its edge still waiting, else waits itself.
inline void DelaunayMesh::pair_open_face(std::uint32_t a, std::uint32_t b, std::uint32_t tet, int k) {
  // One multiplication, its top bits: the edge's slot is asked three times for every new tetrahedron.
  const std::size_t mask = (std::size_t{1} << (64 - open_shift_)) - 1;
  const std::uint64_t h = ((std::uint64_t{a} << 32) | b) * 0x9E3779B97F4A7C15ull;
  std::size_t at = static_cast<std::size_t>(h >> open_shift_);
  // Probes slot after slot, wrapping at the end. The search finishes because at most half of the
  // table is filled.
  for (;; at = (at + 1) & mask) {
    OpenFace& f = open_[at];
    if (f.stamp != open_stamp_) {
      f = OpenFace{a, b, tet, k, open_stamp_};
      return;
    }
    if (f.a == a && f.b == b && f.tet != kNone) {
      tets[f.tet].neighbors[f.k] = tet;
      tets[tet].neighbors[k] = f.tet;
      // The entry stays in place with no tetrahedron, so that probes for other edges still pass
      // over it. A further face on the same edge goes on to a free slot and waits there.
      f.tet = kNone;
      return;
    }
  }
}

// Raising the stamp forgets the marks in constant time. The slots are wiped only when the stamp
// wraps to zero, since marks left from long ago could otherwise look current.
void IdMarks::clear() {
  count_ = 0;
  if (++stamp_ == 0) {
    std::fill(slots_.begin(), slots_.end(), Slot{});
    stamp_ = 1;
  }
}

void IdMarks::grow() {
  std::vector<Slot> old;
  old.swap(slots_);
  slots_.assign(2 * old.size(), Slot{});
  // Twice the slots need one more bit of the hash, so the shift drops by one.
  --shift_;
  const std::uint32_t live = stamp_;
  stamp_ = 1;
  count_ = 0;
  for (const Slot& s : old) {
    // Only marks of the current stamp move over; older ones have already been cleared and are
    // dropped here. stamp_ and count_ were reset first so that set counts the survivors afresh.
    if (s.stamp == live) set(s.id, s.state);
  }
}

// Steps through any face that has x strictly beyond it and stops where there is none, so a point
// on a face or an edge counts as found. The first face tried is drawn at random, which keeps the
// walk from circling for ever in a mesh that is not Delaunay.
std::pair<std::uint32_t, DelaunayMesh::WalkEnd> DelaunayMesh::walk_steps(const Point& x, std::uint32_t t,
                                                                          std::uint64_t& rng) const {
  // Four steps per slot plus 64, at most 20000: 100 slots allow 464 steps, and the cap is reached
  // at 4984 slots.
  const std::size_t budget = std::min<std::size_t>(4 * tets.size() + 64, 20000);
  // The face towards the tetrahedron the walk came from is not asked again: x lies strictly beyond it
  // seen from there, so strictly inside seen from here (the predicate is exact).
  std::uint32_t from = kNone;
  for (std::size_t step = 0; step < budget; ++step) {
    rng ^= rng >> 12;
    rng ^= rng << 25;
    rng ^= rng >> 27;
    const int r = static_cast<int>(rng % 4);
    const Tet& tet = tets[t];
    int crossed = -1;
    for (int j = 0; j < 4; ++j) {
      const int k = (r + j) % 4;
      if (from != kNone && tet.neighbors[k] == from) continue;
      if (face_orient(tet.vertices, k, x) < 0) {
        crossed = k;
        break;
      }
    }
    if (crossed < 0) return {t, WalkEnd::Found};
    const std::uint32_t n = tet.neighbors[crossed];
    if (n == kNone) return {t, WalkEnd::Outside};
    from = t;
    t = n;
  }
  return {t, WalkEnd::RanLong};
}

// Unlike locate, it changes no member, so threads may walk at the same time as long as each brings
// its own rng.
std::uint32_t DelaunayMesh::walk(const Point& x, std::uint32_t t, std::uint64_t& rng) const {
  if (t >= tets.size() || !alive[t]) return kNone;
  const auto [at, end] = walk_steps(x, t, rng);
  return end == WalkEnd::Found ? at : kNone;
}

// Grows the cavity by the same steps as insert_vertex, but keeps its marks in the scratch and
// leaves the mesh unchanged, so threads can plan side by side. It appends to s.ids the cavity
// first, then the tetrahedra across its border faces. The two counts are set only when the result
// is Planned.
DelaunayMesh::Plan DelaunayMesh::plan_cavity(const Point& x, std::uint32_t start, bool limit, CavityScratch& s,
                                             std::uint32_t& cavity_count, std::uint32_t& border_count) const {
  constexpr std::uint8_t kIn = 1, kOut = 2;
  for (std::uint32_t v : tets[start].vertices) {
    if (points[v] == x) return Plan::OnVertex;
  }
  const bool flags = use_face_flags;
  const auto is_protected = [&](std::uint32_t t, int k) { return flags && ((face_flags[t] >> k) & 1u) != 0; };
  const Tet* const T = tets.data();
  const Point* const P = points.data();
  const std::size_t first = s.ids.size();
  // Failed plans take their ids back out, so the next plan on this thread starts where this one
  // did.
  const auto undo = [&](Plan p) {
    s.ids.resize(first);
    return p;
  };
  s.tets.clear();
  s.stack.clear();
  s.tets.set(start, kIn);
  s.ids.push_back(start);
  s.stack.push_back(start);
  while (!s.stack.empty()) {
    const std::uint32_t t = s.stack.back();
    s.stack.pop_back();
    if (limit && s.ids.size() - first > 20000) return undo(Plan::Rejected);
    const std::array<std::uint32_t, 4> nb = T[t].neighbors;
    for (int k = 0; k < 4; ++k) {
      if (nb[k] != kNone) __builtin_prefetch(&T[nb[k]]);
    }
    for (int k = 0; k < 4; ++k) {
      const std::uint32_t n = nb[k];
      if (n == kNone || s.tets.get(n) != 0) continue;
      if (is_protected(t, k)) continue;
      const auto& v = T[n].vertices;
      if (insphere(P[v[0]], P[v[1]], P[v[2]], P[v[3]], x) > 0) {
        s.tets.set(n, kIn);
        s.ids.push_back(n);
        s.stack.push_back(n);
      } else {
        s.tets.set(n, kOut);
      }
    }
  }
  for (std::size_t i = first; i < s.ids.size(); ++i) {
    if (limit && s.ids.size() - first > 20000) return undo(Plan::Rejected);
    const std::uint32_t t = s.ids[i];
    for (int k = 0; k < 4; ++k) {
      const std::uint32_t n = T[t].neighbors[k];
      if (n != kNone && s.tets.get(n) == kIn) continue;
      if (face_orient(T[t].vertices, k, x) > 0) continue;
      if (n == kNone) return undo(Plan::Outside);
      if (is_protected(t, k)) return undo(Plan::Rejected);
      // Can turn a kOut into kIn: a tetrahedron that failed the sphere test is still taken when
      // its face does not see the point from inside.
      s.tets.set(n, kIn);
      s.ids.push_back(n);
    }
  }
  // Fixed before the neighbours are appended to the same list; the loops below must stop here or
  // they would treat those neighbours as cavity.
  const std::size_t inner_end = s.ids.size();
  s.vertices.clear();
  std::uint32_t faces = 0;
  for (std::size_t i = first; i < inner_end; ++i) {
    const std::uint32_t t = s.ids[i];
    for (int k = 0; k < 4; ++k) {
      const std::uint32_t n = T[t].neighbors[k];
      if (n != kNone && s.tets.get(n) == kIn) {
        if (is_protected(t, k)) return undo(Plan::Rejected);
        continue;
      }
      ++faces;
      for (int j = 0; j < 4; ++j) {
        if (j != k) s.vertices.set(T[t].vertices[j], 1);
      }
      // A tetrahedron touching the cavity by two faces is listed twice, which does no harm in
      // choose_plans. Faces on the hull have no tetrahedron to claim, so the border count can
      // exceed the number of ids appended.
      if (n != kNone) s.ids.push_back(n);
    }
  }
  // A vertex of the cavity that no border face keeps would be lost.
  for (std::size_t i = first; i < inner_end; ++i) {
    for (std::uint32_t v : T[s.ids[i]].vertices) {
      if (s.vertices.get(v) == 0) return undo(Plan::Rejected);
    }
  }
  cavity_count = static_cast<std::uint32_t>(inner_end - first);
  border_count = faces;
  return Plan::Planned;
}

// Runs beside other calls. It writes its own cavity and new slots, and in a tetrahedron across the
// border just the neighbour entry of the shared face, so two plans may share such a tetrahedron.
// It leaves vertex_tet alone, because neighbouring cavities can share vertices. The result is
// false when the cavity does not fit its slots or a link cannot be made.
bool DelaunayMesh::apply_cavity(std::uint32_t p, std::span<const std::uint32_t> cavity,
                                std::span<const std::uint32_t> slots, CavityScratch& s) {
  s.tets.clear();
  for (std::uint32_t t : cavity) s.tets.set(t, 1);
  s.border.clear();
  for (std::uint32_t t : cavity) {
    for (int k = 0; k < 4; ++k) {
      const std::uint32_t n = tets[t].neighbors[k];
      if (n != kNone && s.tets.get(n) != 0) continue;
      // The border is copied completely before any slot is written, because the new tetrahedra
      // reuse the cavity's slots.
      s.border.push_back({tets[t].vertices, k, n, use_face_flags && ((face_flags[t] >> k) & 1u) != 0});
      s.border.back().vertices[k] = p;
    }
  }
  if (s.border.size() != slots.size()) return false;
  // All are marked dead first and the reused slots revived below, so that surplus ones stay dead.
  for (std::uint32_t t : cavity) alive[t] = 0;
  std::size_t size = 64;
  while (size < 6 * s.border.size()) size *= 2;
  if (s.open.size() < size || ++s.open_stamp == 0) {
    s.open.assign(std::max(size, s.open.size()), CavityScratch::OpenFace{});
    s.open_stamp = 1;
    s.open_shift = 64 - std::countr_zero(s.open.size());
  }
  const std::size_t mask = s.open.size() - 1;
  // Pairs inner faces as pair_open_face does, but in the scratch's own table, so threads do not
  // share one.
  const auto pair = [&](std::uint32_t a, std::uint32_t b, std::uint32_t tet, int k) {
    const std::uint64_t h = ((std::uint64_t{a} << 32) | b) * 0x9E3779B97F4A7C15ull;
    for (std::size_t at = static_cast<std::size_t>(h >> s.open_shift);; at = (at + 1) & mask) {
      CavityScratch::OpenFace& f = s.open[at];
      if (f.stamp != s.open_stamp) {
        f = CavityScratch::OpenFace{a, b, tet, k, s.open_stamp};
        return;
      }
      if (f.a == a && f.b == b && f.tet != kNone) {
        tets[f.tet].neighbors[f.k] = tet;
        tets[tet].neighbors[k] = f.tet;
        f.tet = kNone;
        return;
      }
    }
  };
  for (std::size_t i = 0; i < s.border.size(); ++i) {
    const CavityScratch::BorderFace& b = s.border[i];
    const std::uint32_t id = slots[i];
    alive[id] = 1;
    if (use_face_flags) face_flags[id] = static_cast<std::uint8_t>(b.flagged ? 1u << b.k : 0u);
    Tet& t = tets[id];
    t.vertices = b.vertices;
    t.neighbors = {kNone, kNone, kNone, kNone};
    t.neighbors[b.k] = b.outside;
    if (b.outside != kNone) {
      // Points the face of the tetrahedron across back at the new one.
      Tet& wt = tets[b.outside];
      const auto face = face_vertices(b.vertices, b.k);
      int j = 0;
      while (j < 4 && (wt.vertices[j] == face[0] || wt.vertices[j] == face[1] || wt.vertices[j] == face[2])) ++j;
      if (j == 4) return false;
      wt.neighbors[j] = id;
    }
    for (int i2 = 0; i2 < 4; ++i2) {
      if (i2 == b.k) continue;
      const std::uint32_t e0 = b.vertices[kOtherTwo[b.k][i2][0]], e1 = b.vertices[kOtherTwo[b.k][i2][1]];
      pair(std::min(e0, e1), std::max(e0, e1), id, i2);
    }
  }
  return true;
}

// Made anew at each call, since s.ids may have moved after the plan was made. Valid only for a
// planned entry, as the others have no scratch.
std::span<const std::uint32_t> DelaunayMesh::CavityPlan::ids() const {
  return {scratch->ids.data() + first, claimed};
}

// Takes plans greedily in order. A cavity may not touch anything an earlier choice claimed, and a
// tetrahedron across the border may not be one that an earlier choice removes. If A removes {5, 6}
// and borders 9, a plan removing 9 is refused, while one that removes 12 and borders 9 is taken.
void DelaunayMesh::choose_plans(std::span<const CavityPlan> plans, std::vector<std::uint32_t>& chosen) {
  chosen.clear();
  taken_.resize(tets.size(), 0);
  // Two stamps are used per call, so the table is wiped while there is still room for both.
  if (taken_stamp_ >= ~std::uint32_t{0} - 2) {
    std::fill(taken_.begin(), taken_.end(), 0u);
    taken_stamp_ = 0;
  }
  taken_stamp_ += 2;
  const std::uint32_t across = taken_stamp_, removed = taken_stamp_ + 1;
  for (std::size_t i = 0; i < plans.size(); ++i) {
    const CavityPlan& p = plans[i];
    if (!p.planned) continue;
    const std::span<const std::uint32_t> ids = p.ids();
    bool free = true;
    for (std::uint32_t k = 0; k < p.cavity && free; ++k) free = taken_[ids[k]] != across && taken_[ids[k]] != removed;
    for (std::uint32_t k = p.cavity; k < p.claimed && free; ++k) free = taken_[ids[k]] != removed;
    if (!free) continue;
    for (std::uint32_t k = 0; k < p.cavity; ++k) taken_[ids[k]] = removed;
    for (std::uint32_t k = p.cavity; k < p.claimed; ++k) taken_[ids[k]] = across;
    chosen.push_back(static_cast<std::uint32_t>(i));
  }
}

// Settles on one thread where each new tetrahedron goes, so that applying allocates nothing. A
// plan reuses its own cavity first and takes the rest at the end: cavity 3 and border 8 give 3
// reused and 5 new slots. The slots of plan a are those from slot_at[a] to slot_at[a + 1].
void DelaunayMesh::lay_out_slots(std::span<const CavityPlan> plans, std::span<const std::uint32_t> chosen,
                                 std::vector<std::uint32_t>& slots, std::vector<std::uint32_t>& slot_at) {
  slots.clear();
  slot_at.assign(1, 0);
  std::size_t end = tets.size();
  for (std::uint32_t i : chosen) {
    const CavityPlan& p = plans[i];
    const std::span<const std::uint32_t> ids = p.ids();
    for (std::uint32_t k = 0; k < p.border; ++k) {
      slots.push_back(k < p.cavity ? ids[k] : static_cast<std::uint32_t>(end++));
    }
    for (std::uint32_t k = p.border; k < p.cavity; ++k) free_slots.push_back(ids[k]);
    slot_at.push_back(static_cast<std::uint32_t>(slots.size()));
  }
  // Resized before the parallel step, because growth there would move the arrays under other
  // threads. The new slots stay dead until apply_cavity fills them.
  tets.resize(end);
  alive.resize(end, 0);
  mark.resize(end, 0);
  if (use_face_flags) face_flags.resize(end, 0);
  located_tet_ = kNone;
}

// Gives each vertex the lowest live slot that holds it, so the result does not depend on thread
// timing. A vertex in no live tetrahedron keeps kNone, which has to compare greater than any slot
// number for this to work.
void DelaunayMesh::renew_vertex_tets() {
  vertex_tet.assign(points.size(), kNone);
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, tets.size(), 4096), [&](const tbb::blocked_range<std::size_t>& r) {
    for (std::size_t t = r.begin(); t != r.end(); ++t) {
      if (!alive[t]) continue;
      for (std::uint32_t v : tets[t].vertices) {
        std::atomic_ref<std::uint32_t> at(vertex_tet[v]);
        std::uint32_t held = at.load(std::memory_order_relaxed);
        // A failed exchange reloads held, so the loop ends as soon as this slot is stored or a
        // lower one is there.
        while (t < held && !at.compare_exchange_weak(held, static_cast<std::uint32_t>(t), std::memory_order_relaxed)) {
        }
      }
    }
  });
}

// insert_vertex works by vertex number, so the point has to be in points first. It is taken out
// again when nothing was inserted under its number, so a duplicate does not leave an unused point
// behind.
std::expected<std::uint32_t, InsertError> DelaunayMesh::insert_point(const Point& x) {
  points.push_back(x);
  const auto p = static_cast<std::uint32_t>(points.size() - 1);
  const auto r = insert_vertex(p, nullptr, true);
  if (!r || *r != p) points.pop_back();
  return r;
}

// As insert_point, but the cavity may not cross a face in protect. The set counts only while face
// flags are off, since insert_vertex prefers the flags.
std::expected<std::uint32_t, InsertError> DelaunayMesh::insert_point_protected(const Point& x,
                                                                               const FaceKeySet& protect) {
  points.push_back(x);
  const auto p = static_cast<std::uint32_t>(points.size() - 1);
  const auto r = insert_vertex(p, &protect, true);
  if (!r || *r != p) points.pop_back();
  return r;
}

// Splits the tetrahedron that holds x into four and leaves its neighbours' shape alone, without
// any sphere test. For corners {4, 5, 6, 7} and p = 9 they are {9, 5, 6, 7}, {4, 9, 6, 7}, {4, 5,
// 9, 7} and {4, 5, 6, 9}. A point on a face would make one of them flat, which replace_tets
// refuses.
std::expected<std::uint32_t, InsertError> DelaunayMesh::insert_by_split(const Point& x) {
  const auto located = locate(x);
  if (!located) return std::unexpected(located.error());
  const std::uint32_t t = *located;
  for (std::uint32_t v : tets[t].vertices) {
    if (points[v] == x) return v;
  }
  points.push_back(x);
  const auto p = static_cast<std::uint32_t>(points.size() - 1);
  std::array<std::array<std::uint32_t, 4>, 4> fresh;
  for (int k = 0; k < 4; ++k) {
    fresh[k] = tets[t].vertices;
    fresh[k][k] = p;
  }
  const std::uint32_t old[1] = {t};
  if (replace_tets(old, fresh)) return p;
  points.pop_back();
  // replace_tets gives false for both cases; broken tells a refusal before any change from a
  // failure while linking.
  return std::unexpected(broken ? InsertError::Broken : InsertError::Rejected);
}

// Swaps a group of tetrahedra for another filling the same region. The new ones must be positively
// oriented, meet each outer face of the old group exactly once, and share their other faces in
// pairs. All of this is checked before the first write, so a refusal leaves the mesh as it was.
bool DelaunayMesh::replace_tets(std::span<const std::uint32_t> old,
                                std::span<const std::array<std::uint32_t, 4>> fresh) {
  std::unordered_map<FaceKey, std::uint32_t, FaceKeyHash> boundary;
  for (std::uint32_t t : old) {
    for (int k = 0; k < 4; ++k) {
      const std::uint32_t n = tets[t].neighbors[k];
      if (n != kNone && std::find(old.begin(), old.end(), n) != old.end()) continue;
      const auto f = face_vertices(tets[t].vertices, k);
      // Remembers the tetrahedron across each outer face, or kNone on the hull, for the linking
      // below.
      boundary[FaceKey(f[0], f[1], f[2])] = n;
    }
  }
  std::size_t matches = 0;
  FaceKeySet matched;
  std::unordered_map<FaceKey, int, FaceKeyHash> interior;
  for (const auto& v : fresh) {
    if (!(orient3d(points[v[0]], points[v[1]], points[v[2]], points[v[3]]) > 0)) return false;
    for (int k = 0; k < 4; ++k) {
      const auto f = face_vertices(v, k);
      const FaceKey key(f[0], f[1], f[2]);
      if (boundary.contains(key)) {
        ++matches;
        matched.insert(key);
      } else {
        ++interior[key];
      }
    }
  }
  // matches counts repeats and matched does not, so both must agree with the boundary. With four
  // outer faces, one met twice and one missed gives 4 matches but only 3 distinct faces.
  if (matches != boundary.size() || matched.size() != boundary.size()) return false;
  for (const auto& [key, count] : interior) {
    if (count != 2) return false;
  }
  for (std::uint32_t t : old) {
    alive[t] = 0;
    located_tet_ = kNone;
    free_slots.push_back(t);
    if (track_changes) changed_vertices.insert(changed_vertices.end(), tets[t].vertices.begin(), tets[t].vertices.end());
  }
  new_tets.clear();
  std::unordered_map<FaceKey, std::pair<std::uint32_t, int>, FaceKeyHash> open;
  for (const auto& v : fresh) {
    new_tets.push_back(alloc_tet(v));
  }
  for (std::size_t i = 0; i < fresh.size(); ++i) {
    const std::uint32_t id = new_tets[i];
    for (int k = 0; k < 4; ++k) {
      const auto f = face_vertices(fresh[i], k);
      const FaceKey key(f[0], f[1], f[2]);
      const auto b = boundary.find(key);
      if (b != boundary.end()) {
        tets[id].neighbors[k] = b->second;
        if (b->second != kNone && !point_back(b->second, f, id)) return false;
        continue;
      }
      const auto it = open.find(key);
      if (it != open.end()) {
        tets[id].neighbors[k] = it->second.first;
        tets[it->second.first].neighbors[it->second.second] = id;
        open.erase(it);
      } else {
        // The first of two fresh tetrahedra on an inner face waits here for the second. The count
        // of two checked above guarantees that it comes.
        open.emplace(key, std::pair{id, k});
      }
    }
    for (std::uint32_t x : fresh[i]) set_vertex_tet(x, id);
  }
  last_tet = new_tets.front();
  return true;
}

// Spreads from the tetrahedron recorded for v across the faces that contain v. The result is empty
// when v has no record or the record is out of date, so an empty list does not prove that v is
// unused.
std::vector<std::uint32_t> DelaunayMesh::tets_around_vertex(std::uint32_t v) const {
  std::vector<std::uint32_t> out;
  if (v >= vertex_tet.size()) return out;
  const std::uint32_t t0 = vertex_tet[v];
  if (t0 == kNone || t0 >= tets.size() || !alive[t0] || !holds(tets[t0].vertices, v)) return out;
  // The tetrahedra found so far in a small table on the stack (a search of the list for each of the
  // three neighbours of every tetrahedron cost as much as the walk); a star too large for it is
  // searched in the list.
  constexpr std::size_t kSeen = 256;
  std::uint32_t seen[kSeen];
  std::fill(std::begin(seen), std::end(seen), kNone);
  const auto first_time = [&](std::uint32_t n) {
    // At 128 tetrahedra the table is half full and takes no more, so probing it always meets a
    // free slot. Past that the list itself is searched.
    if (out.size() >= kSeen / 2) return std::find(out.begin(), out.end(), n) == out.end();
    // The shift by 24 leaves the top 8 of 32 bits, an index from 0 to 255. It has to change
    // together with kSeen.
    for (std::size_t at = (n * 0x9E3779B1u) >> 24;; at = (at + 1) & (kSeen - 1)) {
      if (seen[at] == n) return false;
      if (seen[at] == kNone) {
        seen[at] = n;
        return true;
      }
    }
  };
  first_time(t0);
  out.push_back(t0);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const Tet& t = tets[out[i]];
    for (int k = 0; k < 4; ++k) {
      // The face opposite v does not contain it, so the neighbour there is not in the star by way
      // of this face.
      if (t.vertices[k] == v) continue;
      const std::uint32_t n = t.neighbors[k];
      if (n == kNone || !holds(tets[n].vertices, v)) continue;
      if (first_time(n)) out.push_back(n);
    }
  }
  return out;
}

// Any two corners of a tetrahedron are joined by an edge, so finding b in the star of a is enough.
// The same holds for three corners in has_triangle. Both rely on vertex_tet being current for a.
bool DelaunayMesh::has_edge(std::uint32_t a, std::uint32_t b) const {
  for (std::uint32_t t : tets_around_vertex(a)) {
    if (holds(tets[t].vertices, b)) return true;
  }
  return false;
}

bool DelaunayMesh::has_triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) const {
  for (std::uint32_t t : tets_around_vertex(a)) {
    if (holds(tets[t].vertices, b) && holds(tets[t].vertices, c)) return true;
  }
  return false;
}

// Gives one pair per tetrahedron, in the order of list: {3, 8, 5, 9} with edge 8, 9 gives {3, 5}.
// The test on m keeps the write in bounds for a tetrahedron that does not hold the whole edge.
std::vector<std::array<std::uint32_t, 2>> DelaunayMesh::edge_ring_pairs(std::span<const std::uint32_t> list,
                                                                        std::uint32_t a, std::uint32_t b) const {
  std::vector<std::array<std::uint32_t, 2>> out;
  out.reserve(list.size());
  for (std::uint32_t t : list) {
    std::array<std::uint32_t, 2> pair{kNone, kNone};
    int m = 0;
    for (std::uint32_t v : tets[t].vertices) {
      if (v != a && v != b && m < 2) pair[m++] = v;
    }
    out.push_back(pair);
  }
  return out;
}

// From here on insert_vertex goes by the protect set it is given, and new slots no longer get a
// flag entry.
void DelaunayMesh::drop_face_flags() {
  use_face_flags = false;
  face_flags.clear();
}

// Removed tetrahedra leave dead slots behind, so tets.size() can be larger than this.
std::size_t DelaunayMesh::live_count() const {
  return static_cast<std::size_t>(std::count(alive.begin(), alive.end(), std::uint8_t{1}));
}

std::unordered_map<FaceKey, std::size_t, FaceKeyHash> triangle_position_map(
    std::span<const std::array<std::uint32_t, 3>> triangles, std::size_t base) {
  std::unordered_map<FaceKey, std::size_t, FaceKeyHash> out;
  out.reserve(triangles.size());
  for (std::size_t i = 0; i < triangles.size(); ++i) {
    const auto& t = triangles[i];
    // The key ignores winding, and of two triangles with the same vertices the later position
    // wins. With base 100 the third triangle maps to 102.
    out.insert_or_assign(FaceKey(t[0], t[1], t[2]), base + i);
  }
  return out;
}

std::unordered_map<EdgeKey, std::uint32_t, EdgeKeyHash> edge_value_map(
    std::span<const std::array<std::uint32_t, 3>> records) {
  std::unordered_map<EdgeKey, std::uint32_t, EdgeKeyHash> out;
  out.reserve(records.size());
  // The first two numbers of a record name the edge and the third is its value; a later record for
  // the same edge replaces the earlier one.
  for (const auto& r : records) out.insert_or_assign(EdgeKey(r[0], r[1]), r[2]);
  return out;
}

void insert_skin_triangle_keys(FaceKeySet& set, std::span<const std::array<std::uint32_t, 3>> triangles) {
  set.reserve(set.size() + (set.empty() ? triangles.size() : triangles.size() / 2));
  // Triangles come numbered by input point, and the mesh keeps its four bounding corners first:
  // (0, 1, 2) is stored as the face of vertices 4, 5 and 6.
  for (const auto& t : triangles) set.insert(FaceKey(t[0] + 4, t[1] + 4, t[2] + 4));
}

}  // namespace vx::quorlax
