#include "quorlax/mesher/delaunay.hpp"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <atomic>
#include <bit>

#include "quorlax/mesher/geometry.hpp"
#include "quorlax/mesher/insertion_order.hpp"
#include "quorlax/mesher/predicates.hpp"

namespace vx::quorlax {

namespace {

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

std::array<std::uint32_t, 3> face_vertices(const std::array<std::uint32_t, 4>& v, int k) {
  switch (k) {
    case 0: return {v[1], v[2], v[3]};
    case 1: return {v[0], v[2], v[3]};
    case 2: return {v[0], v[1], v[3]};
    default: return {v[0], v[1], v[2]};
  }
}

DelaunayMesh DelaunayMesh::with_bounds(const Point& min, const Point& max) {
  DelaunayMesh m;
  const Point c = geo::midpoint(min, max);
  double g = std::max({0.0, max[0] - min[0], max[1] - min[1], max[2] - min[2]});
  g = std::max(g, 1e-9) * 30;
  m.points = {{c[0] + g, c[1] + g, c[2] + g},
              {c[0] + g, c[1] - g, c[2] - g},
              {c[0] - g, c[1] + g, c[2] - g},
              {c[0] - g, c[1] - g, c[2] + g}};
  if (orient3d(m.points[0], m.points[1], m.points[2], m.points[3]) < 0) std::swap(m.points[2], m.points[3]);
  m.tets = {Tet{{0, 1, 2, 3}, {kNone, kNone, kNone, kNone}}};
  m.alive = {1};
  m.mark = {0};
  m.vertex_tet = {0, 0, 0, 0};
  return m;
}

std::expected<DelaunayMesh, InsertError> DelaunayMesh::from_points(std::span<const Point> input,
                                                                   const CancelFn& cancel) {
  CancelPoll stop(cancel, 256);
  geo::Box box;
  for (const Point& p : input) box.add(p);
  if (input.empty() || box.empty()) box = geo::Box{{0, 0, 0}, {1, 1, 1}};
  DelaunayMesh m = with_bounds(box.min, box.max);
  m.points.insert(m.points.end(), input.begin(), input.end());
  for (std::size_t i : insertion_order(input)) {
    if (stop()) return std::unexpected(InsertError::Cancelled);
    const auto r = m.insert_vertex(static_cast<std::uint32_t>(i + 4), nullptr, false);
    if (!r) return std::unexpected(r.error());
  }
  return m;
}

double DelaunayMesh::face_orient(const std::array<std::uint32_t, 4>& v, int k, const Point& x) const {
  const Point* p[4] = {&points[v[0]], &points[v[1]], &points[v[2]], &points[v[3]]};
  p[k] = &x;
  return orient3d(*p[0], *p[1], *p[2], *p[3]);
}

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
    for (std::uint32_t i = 0; i < tets.size(); ++i) {
      if (alive[i]) {
        t = i;
        break;
      }
    }
  }
  if (t == kNone) return std::unexpected(InsertError::Outside);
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
    if (crossed < 0) {
      last_tet = t;  // the insertion that usually follows starts here
      located_tet_ = t;
      located_point_ = x;
      return t;
    }
    const std::uint32_t n = tet.neighbors[crossed];
    if (n == kNone) return std::unexpected(InsertError::Outside);
    from = t;
    t = n;
  }
  // The walk ran out of steps: look at every slot.
  std::atomic<std::uint32_t> found{kNone};
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, tets.size(), 256),
                    [&](const tbb::blocked_range<std::size_t>& r) {
                      for (std::size_t i = r.begin(); i != r.end(); ++i) {
                        if (found.load(std::memory_order_relaxed) != kNone) return;
                        if (!alive[i]) continue;
                        const auto& v = tets[i].vertices;
                        bool inside = true;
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

std::uint32_t DelaunayMesh::grow_tets() {
  const auto slot = static_cast<std::uint32_t>(tets.size());
  tets.emplace_back();
  alive.push_back(1);
  mark.push_back(0);
  if (use_face_flags) face_flags.push_back(0);
  return slot;
}

void DelaunayMesh::record_change(const std::array<std::uint32_t, 4>& corners) {
  changed_vertices.insert(changed_vertices.end(), corners.begin(), corners.end());
}

inline void DelaunayMesh::set_vertex_tet(std::uint32_t v, std::uint32_t t) {
  if (v >= vertex_tet.size()) vertex_tet.resize(std::max<std::size_t>(v + 1, points.size()), kNone);
  vertex_tet[v] = t;
}

// Points the face of w that holds `face` back at t.
inline bool DelaunayMesh::point_back(std::uint32_t w, const std::array<std::uint32_t, 3>& face, std::uint32_t t) {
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

std::expected<std::uint32_t, InsertError> DelaunayMesh::insert_vertex(std::uint32_t p, const FaceKeySet* protect,
                                                                      bool limit) {
  const Point x = points[p];
  const auto located = locate(x);
  if (!located) return std::unexpected(located.error());
  const std::uint32_t start = *located;
  for (std::uint32_t v : tets[start].vertices) {
    if (points[v] == x) return v;
  }
  const std::uint32_t in = stamp + 2, out = stamp + 3;
  stamp += 2;
  const bool flags = use_face_flags;
  auto is_protected = [&](std::uint32_t t, int k) {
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
  for (std::size_t i = 0; i < cavity.size(); ++i) {
    if (limit && cavity.size() > 20000) return std::unexpected(InsertError::Rejected);
    const std::uint32_t t = cavity[i];
    for (int k = 0; k < 4; ++k) {
      const std::uint32_t n = T[t].neighbors[k];
      if (n != kNone && M[n] == in) continue;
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
      border_.back().vertices[k] = p;
    }
  }
  // A vertex of the cavity that no border face keeps would be lost.
  {
    if (vertex_mark_.size() < points.size()) vertex_mark_.resize(points.size(), 0);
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
        if (v != p && vertex_mark_[v] != kept) return std::unexpected(InsertError::Rejected);
      }
    }
  }
  for (std::uint32_t t : cavity) {
    alive[t] = 0;
    located_tet_ = kNone;
    free_slots.push_back(t);
    if (track_changes) changed_vertices.insert(changed_vertices.end(), tets[t].vertices.begin(), tets[t].vertices.end());
  }
  new_tets.clear();
  // Three open faces per new tetrahedron, at most half the slots taken.
  std::size_t slots = 64;
  while (slots < 6 * border_.size()) slots *= 2;
  if (open_.size() < slots || ++open_stamp_ == 0) {
    open_.assign(std::max(slots, open_.size()), OpenFace{0, 0, kNone, 0, 0});
    open_stamp_ = 1;
    open_shift_ = 64 - std::countr_zero(open_.size());
  }
  // Every corner is a point: vertex_tet is made long enough once rather than at each corner.
  if (vertex_tet.size() < points.size()) vertex_tet.resize(points.size(), kNone);
  for (const Border& b : border_) {
    const std::uint32_t id = alloc_tet(b.vertices);
    tets[id].neighbors[b.k] = b.outside;
    if (flags) face_flags[id] = static_cast<std::uint8_t>(b.flagged ? 1u << b.k : 0u);
    if (b.outside != kNone && !point_back(b.outside, face_vertices(b.vertices, b.k), id)) {
      return std::unexpected(InsertError::Broken);
    }
    for (int i = 0; i < 4; ++i) {
      if (i == b.k) continue;
      const std::uint32_t e0 = b.vertices[kOtherTwo[b.k][i][0]], e1 = b.vertices[kOtherTwo[b.k][i][1]];
      pair_open_face(std::min(e0, e1), std::max(e0, e1), id, i);
    }
    new_tets.push_back(id);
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
  for (;; at = (at + 1) & mask) {
    OpenFace& f = open_[at];
    if (f.stamp != open_stamp_) {
      f = OpenFace{a, b, tet, k, open_stamp_};
      return;
    }
    if (f.a == a && f.b == b && f.tet != kNone) {
      tets[f.tet].neighbors[f.k] = tet;
      tets[tet].neighbors[k] = f.tet;
      f.tet = kNone;
      return;
    }
  }
}

std::expected<std::uint32_t, InsertError> DelaunayMesh::insert_point(const Point& x) {
  points.push_back(x);
  const auto p = static_cast<std::uint32_t>(points.size() - 1);
  const auto r = insert_vertex(p, nullptr, true);
  if (!r || *r != p) points.pop_back();
  return r;
}

std::expected<std::uint32_t, InsertError> DelaunayMesh::insert_point_protected(const Point& x,
                                                                               const FaceKeySet& protect) {
  points.push_back(x);
  const auto p = static_cast<std::uint32_t>(points.size() - 1);
  const auto r = insert_vertex(p, &protect, true);
  if (!r || *r != p) points.pop_back();
  return r;
}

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
  return std::unexpected(broken ? InsertError::Broken : InsertError::Rejected);
}

bool DelaunayMesh::replace_tets(std::span<const std::uint32_t> old,
                                std::span<const std::array<std::uint32_t, 4>> fresh) {
  std::unordered_map<FaceKey, std::uint32_t, FaceKeyHash> boundary;
  for (std::uint32_t t : old) {
    for (int k = 0; k < 4; ++k) {
      const std::uint32_t n = tets[t].neighbors[k];
      if (n != kNone && std::find(old.begin(), old.end(), n) != old.end()) continue;
      const auto f = face_vertices(tets[t].vertices, k);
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
        open.emplace(key, std::pair{id, k});
      }
    }
    for (std::uint32_t x : fresh[i]) set_vertex_tet(x, id);
  }
  last_tet = new_tets.front();
  return true;
}

std::vector<std::uint32_t> DelaunayMesh::tets_around_vertex(std::uint32_t v) const {
  std::vector<std::uint32_t> out;
  if (v >= vertex_tet.size()) return out;
  const std::uint32_t t0 = vertex_tet[v];
  if (t0 == kNone || t0 >= tets.size() || !alive[t0] || !holds(tets[t0].vertices, v)) return out;
  out.push_back(t0);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const Tet& t = tets[out[i]];
    for (int k = 0; k < 4; ++k) {
      if (t.vertices[k] == v) continue;
      const std::uint32_t n = t.neighbors[k];
      if (n == kNone || !holds(tets[n].vertices, v)) continue;
      if (std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
    }
  }
  return out;
}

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

void DelaunayMesh::drop_face_flags() {
  use_face_flags = false;
  face_flags.clear();
}

std::size_t DelaunayMesh::live_count() const {
  return static_cast<std::size_t>(std::count(alive.begin(), alive.end(), std::uint8_t{1}));
}

std::unordered_map<FaceKey, std::size_t, FaceKeyHash> triangle_position_map(
    std::span<const std::array<std::uint32_t, 3>> triangles, std::size_t base) {
  std::unordered_map<FaceKey, std::size_t, FaceKeyHash> out;
  out.reserve(triangles.size());
  for (std::size_t i = 0; i < triangles.size(); ++i) {
    const auto& t = triangles[i];
    out.insert_or_assign(FaceKey(t[0], t[1], t[2]), base + i);
  }
  return out;
}

std::unordered_map<EdgeKey, std::uint32_t, EdgeKeyHash> edge_value_map(
    std::span<const std::array<std::uint32_t, 3>> records) {
  std::unordered_map<EdgeKey, std::uint32_t, EdgeKeyHash> out;
  out.reserve(records.size());
  for (const auto& r : records) out.insert_or_assign(EdgeKey(r[0], r[1]), r[2]);
  return out;
}

void insert_skin_triangle_keys(FaceKeySet& set, std::span<const std::array<std::uint32_t, 3>> triangles) {
  set.reserve(set.size() + (set.empty() ? triangles.size() : triangles.size() / 2));
  for (const auto& t : triangles) set.insert(FaceKey(t[0] + 4, t[1] + 4, t[2] + 4));
}

}  // namespace vx::quorlax
