#include "render/pick_index.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "jobs/thread.hpp"
#include "tessellate/display_mesh.hpp"

namespace vx::render {

namespace {

using F3 = Point3f;

F3 sub(F3 a, F3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
float dot(F3 a, F3 b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
F3 cross(F3 a, F3 b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }

constexpr std::uint32_t kLeafSize = PickIndex::kWidth;  // one pack
constexpr int kCostDepth = 48;  // below it the tree is at most 32 levels deeper (2^32 triangles)

bool finite(const F3& p) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]); }

struct Box {
  F3 lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
  F3 hi{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
  void add(const F3& p) {
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], p[k]);
      hi[k] = std::max(hi[k], p[k]);
    }
  }
};

// Splits along the widest spread of centres where the surface-area cost is least (at the median when no
// split pays), down to leaves of a few triangles, reordering `order` (indices into `triangles`) so that
// every node covers one run of it.
struct Builder {
  const std::vector<PickIndex::Triangle>& triangles;
  const std::vector<F3>& centres;
  std::vector<std::uint32_t>& order;
  std::vector<PickIndex::Node>& nodes;

  // Bins the centres along the axis and splits where the surface-area cost is least; the triangles of
  // the lower side are moved first. The count of that side, or 0 when no split is cheaper.
  std::uint32_t sah_split(std::uint32_t first, std::uint32_t count, int axis, float lo, float hi) {
    constexpr int kBins = 16;
    if (!(hi > lo)) return 0;
    const float scale = kBins / (hi - lo);
    const auto bin_of = [&](std::uint32_t t) {
      return std::clamp(static_cast<int>((centres[t][axis] - lo) * scale), 0, kBins - 1);
    };
    Box boxes[kBins];
    std::uint32_t counts[kBins] = {};
    for (std::uint32_t i = first; i < first + count; ++i) {
      const std::uint32_t t = order[i];
      const int b = bin_of(t);
      const auto& tri = triangles[t];
      boxes[b].add(tri.a);
      boxes[b].add({tri.a[0] + tri.e1[0], tri.a[1] + tri.e1[1], tri.a[2] + tri.e1[2]});
      boxes[b].add({tri.a[0] + tri.e2[0], tri.a[1] + tri.e2[1], tri.a[2] + tri.e2[2]});
      ++counts[b];
    }
    const auto area = [](const Box& b) {
      const float x = b.hi[0] - b.lo[0], y = b.hi[1] - b.lo[1], z = b.hi[2] - b.lo[2];
      return x < 0 ? 0.0f : x * y + y * z + z * x;
    };
    float right_area[kBins] = {};
    std::uint32_t right_count[kBins] = {};
    Box right;
    std::uint32_t n = 0;
    for (int b = kBins - 1; b > 0; --b) {
      for (int k = 0; k < 3; ++k) {
        right.lo[k] = std::min(right.lo[k], boxes[b].lo[k]);
        right.hi[k] = std::max(right.hi[k], boxes[b].hi[k]);
      }
      n += counts[b];
      right_area[b] = area(right);
      right_count[b] = n;
    }
    Box left;
    std::uint32_t m = 0;
    float best = std::numeric_limits<float>::max();
    int split = -1;
    for (int b = 0; b + 1 < kBins; ++b) {
      for (int k = 0; k < 3; ++k) {
        left.lo[k] = std::min(left.lo[k], boxes[b].lo[k]);
        left.hi[k] = std::max(left.hi[k], boxes[b].hi[k]);
      }
      m += counts[b];
      if (m == 0 || right_count[b + 1] == 0) continue;
      const float cost = area(left) * static_cast<float>(m) + right_area[b + 1] * static_cast<float>(right_count[b + 1]);
      if (cost < best) {
        best = cost;
        split = b;
      }
    }
    if (split < 0) return 0;
    const auto middle = std::stable_partition(order.begin() + first, order.begin() + first + count,
                                              [&](std::uint32_t t) { return bin_of(t) <= split; });
    return static_cast<std::uint32_t>(middle - (order.begin() + first));
  }

  std::uint32_t build(std::uint32_t first, std::uint32_t count, int depth = 0) {
    const auto at = static_cast<std::uint32_t>(nodes.size());
    nodes.emplace_back();
    Box box, spread;
    for (std::uint32_t i = first; i < first + count; ++i) {
      const auto& t = triangles[order[i]];
      box.add(t.a);
      box.add({t.a[0] + t.e1[0], t.a[1] + t.e1[1], t.a[2] + t.e1[2]});
      box.add({t.a[0] + t.e2[0], t.a[1] + t.e2[1], t.a[2] + t.e2[2]});
      spread.add(centres[order[i]]);
    }
    // Rounding in the ray test may accept a crossing a hair outside the triangle: the box is padded so
    // that such a hit is never pruned.
    float size = 0.0f;
    for (int k = 0; k < 3; ++k) size = std::max({size, std::fabs(box.lo[k]), std::fabs(box.hi[k])});
    const float pad = size * 1e-5f + 1e-30f;
    for (int k = 0; k < 3; ++k) {
      box.lo[k] -= pad;
      box.hi[k] += pad;
    }
    nodes[at].lo = box.lo;
    nodes[at].hi = box.hi;
    if (count <= kLeafSize) {
      nodes[at].first = first;
      nodes[at].count = count;
      return at;
    }
    int axis = 0;
    for (int k = 1; k < 3; ++k)
      if (spread.hi[k] - spread.lo[k] > spread.hi[axis] - spread.lo[axis]) axis = k;
    const auto begin = order.begin() + first;
    // Deep down the halves are taken at the median, so that the depth, and the search's stack, stay bounded.
    std::uint32_t half = depth < kCostDepth ? sah_split(first, count, axis, spread.lo[axis], spread.hi[axis]) : 0;
    if (half == 0 || half >= count) {
      // No split pays: halve the run at its median centre.
      half = count / 2;
      std::nth_element(begin, begin + half, begin + count, [&](std::uint32_t x, std::uint32_t y) {
        return centres[x][axis] < centres[y][axis] || (centres[x][axis] == centres[y][axis] && x < y);
      });
    }
    build(first, half, depth + 1);
    const std::uint32_t second = build(first + half, count - half, depth + 1);
    nodes[at].first = second;
    nodes[at].count = 0;
    return at;
  }
};

}  // namespace

std::optional<float> ray_triangle_distance(const Ray& ray, const Point3f& a, const Point3f& e1, const Point3f& e2) {
  const F3 p = cross(ray.direction, e2);
  const float det = dot(e1, p);
  if (std::fabs(det) < 1e-9f) return std::nullopt;
  // The barycentric bounds are tested before any division, scaled by the determinant's sign.
  const float sign = det < 0.0f ? -1.0f : 1.0f, scaled = det * sign;
  const F3 s = sub(ray.origin, a);
  const float un = dot(s, p) * sign;
  if (!(un >= 0.0f && un <= scaled)) return std::nullopt;
  const F3 q = cross(s, e1);
  const float vn = dot(ray.direction, q) * sign;
  if (vn < 0.0f || un + vn > scaled) return std::nullopt;
  const float d = dot(e2, q) / det;
  if (!(d > 1e-6f)) return std::nullopt;
  return d;
}

PickIndex::PickIndex(const tessellate::DisplayMesh& mesh) {
  const auto& pos = mesh.positions;
  triangles_.reserve(mesh.triangles.size() / 3);
  std::vector<F3> centres;
  centres.reserve(mesh.triangles.size() / 3);
  for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
    const std::uint32_t ia = mesh.triangles[t], ib = mesh.triangles[t + 1], ic = mesh.triangles[t + 2];
    if (ia >= pos.size() || ib >= pos.size() || ic >= pos.size()) continue;
    if (!finite(pos[ia]) || !finite(pos[ib]) || !finite(pos[ic])) continue;
    const std::size_t index = t / 3;
    const std::uint32_t face = index < mesh.triangle_faces.size() ? mesh.triangle_faces[index] : 0;
    triangles_.push_back({pos[ia], sub(pos[ib], pos[ia]), sub(pos[ic], pos[ia]), static_cast<std::uint32_t>(index), face});
    centres.push_back({(pos[ia][0] + pos[ib][0] + pos[ic][0]) / 3.0f, (pos[ia][1] + pos[ib][1] + pos[ic][1]) / 3.0f,
                       (pos[ia][2] + pos[ib][2] + pos[ic][2]) / 3.0f});
  }
  count_ = triangles_.size();
  if (triangles_.empty()) return;
  std::vector<std::uint32_t> order(triangles_.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  nodes_.reserve(2 * triangles_.size() / kLeafSize + 1);
  Builder{triangles_, centres, order, nodes_}.build(0, static_cast<std::uint32_t>(triangles_.size()));
  std::vector<Triangle> ordered(triangles_.size());
  for (std::size_t i = 0; i < order.size(); ++i) ordered[i] = triangles_[order[i]];
  triangles_ = std::move(ordered);
  wide_.reserve(nodes_.size() / 3 + 1);
  collapse(0);
  nodes_.clear();
  nodes_.shrink_to_fit();
  triangles_.clear();
  triangles_.shrink_to_fit();
}

// The leaf's triangles as one pack; unused lanes have no area, which the ray test rejects.
std::uint32_t PickIndex::pack(std::uint32_t first, std::uint32_t count) {
  Pack p{};
  for (std::uint32_t i = 0; i < count; ++i) {
    const Triangle& t = triangles_[first + i];
    for (int k = 0; k < 3; ++k) {
      p.a[k][i] = t.a[k];
      p.e1[k][i] = t.e1[k];
      p.e2[k][i] = t.e2[k];
    }
    p.index[i] = t.index;
    p.face[i] = t.face;
  }
  packs_.push_back(p);
  return static_cast<std::uint32_t>(packs_.size() - 1);
}

// Gathers up to eight descendants of the binary node (opening the largest inner one while there is room)
// into one wide node; the inner ones are gathered in turn. The index of the wide node.
std::uint32_t PickIndex::collapse(std::uint32_t node) {
  const auto at = static_cast<std::uint32_t>(wide_.size());
  wide_.emplace_back();
  std::uint32_t kids[kWidth] = {node};
  int n = 1;
  const auto area = [&](std::uint32_t k) {
    const Node& b = nodes_[k];
    const float x = b.hi[0] - b.lo[0], y = b.hi[1] - b.lo[1], z = b.hi[2] - b.lo[2];
    return x * y + y * z + z * x;
  };
  for (;;) {
    int open = -1;
    for (int i = 0; i < n; ++i)
      if (nodes_[kids[i]].count == 0 && (open < 0 || area(kids[i]) > area(kids[open]))) open = i;
    if (open < 0 || n == kWidth) break;
    const std::uint32_t k = kids[open];
    kids[open] = k + 1;
    kids[n++] = nodes_[k].first;
  }
  Wide w;
  for (int c = 0; c < kWidth; ++c)
    for (int k = 0; k < 3; ++k) {
      w.lo[k][c] = std::numeric_limits<float>::infinity();
      w.hi[k][c] = -std::numeric_limits<float>::infinity();
    }
  for (int c = 0; c < n; ++c) {
    const Node& b = nodes_[kids[c]];
    for (int k = 0; k < 3; ++k) {
      w.lo[k][c] = b.lo[k];
      w.hi[k][c] = b.hi[k];
    }
    if (b.count > 0) w.leaves |= 1u << c;
    w.child[c] = b.count > 0 ? pack(b.first, b.count) : collapse(kids[c]);
  }
  wide_[at] = w;
  return at;
}

namespace {

// A pending child of the search: a wide node, or a pack when kLeaf is set.
constexpr std::uint32_t kLeaf = 0x80000000u;
// Each wide level (at most 80: the build's depth) leaves at most seven children pending.
constexpr int kPending = (PickIndex::kWidth - 1) * 80 + PickIndex::kWidth;

using V4 = float __attribute__((vector_size(16)));
using M4 = int __attribute__((vector_size(16)));

// The ray's values in every lane, and per axis which bound of a box it meets first.
struct Lanes4 {
  V4 o[3], d[3], inverse[3];
  int negative[3];

  explicit Lanes4(const Ray& ray) {
    for (int k = 0; k < 3; ++k) {
      const float inv = 1.0f / ray.direction[k];
      for (int i = 0; i < 4; ++i) {
        o[k][i] = ray.origin[k];
        d[k][i] = ray.direction[k];
        inverse[k][i] = inv;
      }
      negative[k] = std::signbit(ray.direction[k]) ? 1 : 0;
    }
  }

  static V4 load(const float* v) {
    V4 r;
    std::memcpy(&r, v, sizeof r);
    return r;
  }
  static unsigned bits(M4 m) {
    return (m[0] ? 1u : 0u) | (m[1] ? 2u : 0u) | (m[2] ? 4u : 0u) | (m[3] ? 8u : 0u);
  }

  // Where the ray enters the four boxes from `first`, flagged for those it enters no later than `limit`.
  // A direction of zero along an axis gives infinite or NaN bounds there, which the comparisons pass
  // over: the axis constrains nothing when the origin lies within the slab and rejects the box
  // otherwise. An unused slot's inverted box is never entered.
  unsigned enter4(const PickIndex::Wide& node, int first, float limit, float* entry) const {
    V4 near = {0.0f, 0.0f, 0.0f, 0.0f};
    V4 far = {limit, limit, limit, limit};
    for (int k = 0; k < 3; ++k) {
      const V4 lo = load(node.lo[k] + first), hi = load(node.hi[k] + first);
      const V4 a = negative[k] ? hi : lo, b = negative[k] ? lo : hi;
      const V4 ta = (a - o[k]) * inverse[k], tb = (b - o[k]) * inverse[k];
      near = ta > near ? ta : near;
      far = tb < far ? tb : far;
    }
    std::memcpy(entry + first, &near, sizeof near);
    return bits(near <= far) << first;
  }
  unsigned enter(const PickIndex::Wide& node, float limit, float* entry) const {
    return enter4(node, 0, limit, entry) | enter4(node, 4, limit, entry);
  }

  // The ray test of four triangles at once, with ray_triangle_distance's operations in its order: the
  // lanes crossed ahead of the origin, their distances in `distance`.
  unsigned hit4(const PickIndex::Pack& t, int first, float* distance) const {
    const V4 dx = d[0], dy = d[1], dz = d[2];
    const V4 e1x = load(t.e1[0] + first), e1y = load(t.e1[1] + first), e1z = load(t.e1[2] + first);
    const V4 e2x = load(t.e2[0] + first), e2y = load(t.e2[1] + first), e2z = load(t.e2[2] + first);
    const V4 px = dy * e2z - dz * e2y, py = dz * e2x - dx * e2z, pz = dx * e2y - dy * e2x;
    const V4 det = e1x * px + e1y * py + e1z * pz;
    const V4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
    const V4 sign = det < zero ? V4{-1.0f, -1.0f, -1.0f, -1.0f} : V4{1.0f, 1.0f, 1.0f, 1.0f};
    const V4 scaled = det * sign;
    const V4 sx = o[0] - load(t.a[0] + first), sy = o[1] - load(t.a[1] + first), sz = o[2] - load(t.a[2] + first);
    const V4 un = (sx * px + sy * py + sz * pz) * sign;
    const V4 qx = sy * e1z - sz * e1y, qy = sz * e1x - sx * e1z, qz = sx * e1y - sy * e1x;
    const V4 vn = (dx * qx + dy * qy + dz * qz) * sign;
    M4 ok = scaled >= V4{1e-9f, 1e-9f, 1e-9f, 1e-9f};
    ok &= un >= zero;
    ok &= un <= scaled;
    ok &= vn >= zero;
    ok &= un + vn <= scaled;
    if (!(ok[0] | ok[1] | ok[2] | ok[3])) return 0;
    const V4 dist = (e2x * qx + e2y * qy + e2z * qz) / det;
    ok &= dist > V4{1e-6f, 1e-6f, 1e-6f, 1e-6f};
    std::memcpy(distance + first, &dist, sizeof dist);
    return bits(ok) << first;
  }
  unsigned hit(const PickIndex::Pack& t, float* distance) const { return hit4(t, 0, distance) | hit4(t, 4, distance); }
};

#if defined(__x86_64__) && defined(__GNUC__)
#define VX_PICK_AVX 1
// The same tests on eight lanes in one AVX step, with the same operations in the same order (no fused
// multiply-add), so the same entry distances and hits.
struct Lanes8 {
  __m256 o[3], d[3], inverse[3];
  int negative[3];

  [[gnu::target("avx")]] explicit Lanes8(const Ray& ray) {
    for (int k = 0; k < 3; ++k) {
      o[k] = _mm256_set1_ps(ray.origin[k]);
      d[k] = _mm256_set1_ps(ray.direction[k]);
      inverse[k] = _mm256_set1_ps(1.0f / ray.direction[k]);
      negative[k] = std::signbit(ray.direction[k]) ? 1 : 0;
    }
  }

  [[gnu::target("avx")]] unsigned enter(const PickIndex::Wide& node, float limit, float* entry) const {
    __m256 near = _mm256_setzero_ps();
    __m256 far = _mm256_set1_ps(limit);
    for (int k = 0; k < 3; ++k) {
      const __m256 lo = _mm256_load_ps(node.lo[k]), hi = _mm256_load_ps(node.hi[k]);
      const __m256 a = negative[k] ? hi : lo, b = negative[k] ? lo : hi;
      const __m256 ta = _mm256_mul_ps(_mm256_sub_ps(a, o[k]), inverse[k]);
      const __m256 tb = _mm256_mul_ps(_mm256_sub_ps(b, o[k]), inverse[k]);
      near = _mm256_max_ps(ta, near);  // ta > near ? ta : near
      far = _mm256_min_ps(tb, far);    // tb < far ? tb : far
    }
    _mm256_store_ps(entry, near);
    return static_cast<unsigned>(_mm256_movemask_ps(_mm256_cmp_ps(near, far, _CMP_LE_OQ)));
  }

  [[gnu::target("avx")]] unsigned hit(const PickIndex::Pack& t, float* distance) const {
    const __m256 dx = d[0], dy = d[1], dz = d[2];
    const __m256 e1x = _mm256_load_ps(t.e1[0]), e1y = _mm256_load_ps(t.e1[1]), e1z = _mm256_load_ps(t.e1[2]);
    const __m256 e2x = _mm256_load_ps(t.e2[0]), e2y = _mm256_load_ps(t.e2[1]), e2z = _mm256_load_ps(t.e2[2]);
    const __m256 px = _mm256_sub_ps(_mm256_mul_ps(dy, e2z), _mm256_mul_ps(dz, e2y));
    const __m256 py = _mm256_sub_ps(_mm256_mul_ps(dz, e2x), _mm256_mul_ps(dx, e2z));
    const __m256 pz = _mm256_sub_ps(_mm256_mul_ps(dx, e2y), _mm256_mul_ps(dy, e2x));
    const __m256 det =
        _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(e1x, px), _mm256_mul_ps(e1y, py)), _mm256_mul_ps(e1z, pz));
    const __m256 zero = _mm256_setzero_ps();
    const __m256 sign =
        _mm256_blendv_ps(_mm256_set1_ps(1.0f), _mm256_set1_ps(-1.0f), _mm256_cmp_ps(det, zero, _CMP_LT_OQ));
    const __m256 scaled = _mm256_mul_ps(det, sign);
    const __m256 sx = _mm256_sub_ps(o[0], _mm256_load_ps(t.a[0]));
    const __m256 sy = _mm256_sub_ps(o[1], _mm256_load_ps(t.a[1]));
    const __m256 sz = _mm256_sub_ps(o[2], _mm256_load_ps(t.a[2]));
    const __m256 un = _mm256_mul_ps(
        _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(sx, px), _mm256_mul_ps(sy, py)), _mm256_mul_ps(sz, pz)), sign);
    const __m256 qx = _mm256_sub_ps(_mm256_mul_ps(sy, e1z), _mm256_mul_ps(sz, e1y));
    const __m256 qy = _mm256_sub_ps(_mm256_mul_ps(sz, e1x), _mm256_mul_ps(sx, e1z));
    const __m256 qz = _mm256_sub_ps(_mm256_mul_ps(sx, e1y), _mm256_mul_ps(sy, e1x));
    const __m256 vn = _mm256_mul_ps(
        _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(dx, qx), _mm256_mul_ps(dy, qy)), _mm256_mul_ps(dz, qz)), sign);
    __m256 ok = _mm256_cmp_ps(scaled, _mm256_set1_ps(1e-9f), _CMP_GE_OQ);
    ok = _mm256_and_ps(ok, _mm256_cmp_ps(un, zero, _CMP_GE_OQ));
    ok = _mm256_and_ps(ok, _mm256_cmp_ps(un, scaled, _CMP_LE_OQ));
    ok = _mm256_and_ps(ok, _mm256_cmp_ps(vn, zero, _CMP_GE_OQ));
    ok = _mm256_and_ps(ok, _mm256_cmp_ps(_mm256_add_ps(un, vn), scaled, _CMP_LE_OQ));
    if (_mm256_movemask_ps(ok) == 0) return 0;
    const __m256 dist = _mm256_div_ps(
        _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(e2x, qx), _mm256_mul_ps(e2y, qy)), _mm256_mul_ps(e2z, qz)), det);
    ok = _mm256_and_ps(ok, _mm256_cmp_ps(dist, _mm256_set1_ps(1e-6f), _CMP_GT_OQ));
    _mm256_storeu_ps(distance, dist);
    return static_cast<unsigned>(_mm256_movemask_ps(ok));
  }
};
#endif

// The nearest hit, the lower triangle index among equal distances: the children a node's boxes let in
// are searched nearest first, the others kept pending and passed over once they lie beyond the best hit
// (a box entered exactly at its distance still counts, for the tie).
template <class Lanes>
void walk(const Lanes& lanes, const PickIndex::Wide* wide, const PickIndex::Pack* packs, const Ray& ray,
          const std::optional<SectionPlane>& plane, const std::vector<std::uint32_t>& hidden_faces, MeshHit& hit,
          std::uint32_t& triangle) {
  MeshHit best;
  std::uint32_t best_triangle = 0;
  float limit = std::numeric_limits<float>::infinity();
  std::uint32_t pending[kPending];
  float pending_entry[kPending];
  int depth = 0;
  std::uint32_t current = 0;
  const auto push = [&](std::uint32_t child, float entry) {
    pending[depth] = child;
    pending_entry[depth++] = entry;
    const void* at = child & kLeaf ? static_cast<const void*>(packs + (child & ~kLeaf)) : static_cast<const void*>(wide + child);
    __builtin_prefetch(at);
    __builtin_prefetch(static_cast<const char*>(at) + 64);
    __builtin_prefetch(static_cast<const char*>(at) + 128);
  };
  for (;;) {
    if (current & kLeaf) {
      const PickIndex::Pack& t = packs[current & ~kLeaf];
      alignas(32) float distance[PickIndex::kWidth];
      for (unsigned m = lanes.hit(t, distance); m != 0; m &= m - 1) {
        const int i = std::countr_zero(m);
        const float di = distance[i];
        if (best.found && (di > best.distance || (di == best.distance && t.index[i] > best_triangle))) continue;
        if (!hidden_faces.empty() && std::binary_search(hidden_faces.begin(), hidden_faces.end(), t.face[i])) continue;
        const F3 h{ray.origin[0] + di * ray.direction[0], ray.origin[1] + di * ray.direction[1],
                   ray.origin[2] + di * ray.direction[2]};
        if (plane && dot(plane->normal, h) > plane->offset) continue;
        best = MeshHit{true, t.face[i], h, di};
        best_triangle = t.index[i];
        limit = di;
      }
    } else {
      const PickIndex::Wide& node = wide[current];
      alignas(32) float entry[PickIndex::kWidth];
      unsigned in = lanes.enter(node, limit, entry);
      if (in != 0) {
        const auto tagged = [&](int c) { return node.child[c] | (node.leaves >> c & 1u ? kLeaf : 0u); };
        const int a = std::countr_zero(in);
        in &= in - 1;
        if (in == 0) {
          current = tagged(a);
          continue;
        }
        const int b = std::countr_zero(in);
        in &= in - 1;
        if (in == 0) {
          const bool swap = entry[b] < entry[a];
          push(tagged(swap ? a : b), entry[swap ? a : b]);
          current = tagged(swap ? b : a);
          continue;
        }
        // The children entered, nearest first (equal ones in slot order); all but the nearest pending,
        // the nearest of them on top.
        int order[PickIndex::kWidth] = {a};
        int n = 1;
        for (unsigned rest = in | (1u << b); rest != 0; rest &= rest - 1) {
          const int c = std::countr_zero(rest);
          int at = n++;
          while (at > 0 && entry[order[at - 1]] > entry[c]) {
            order[at] = order[at - 1];
            --at;
          }
          order[at] = c;
        }
        for (int i = n - 1; i >= 1; --i) push(tagged(order[i]), entry[order[i]]);
        current = tagged(order[0]);
        continue;
      }
    }
    for (;;) {
      if (depth == 0) {
        hit = best;
        triangle = best_triangle;
        return;
      }
      --depth;
      if (!(pending_entry[depth] > limit)) break;
    }
    current = pending[depth];
  }
}

[[gnu::flatten]] void walk_four(const PickIndex::Wide* wide, const PickIndex::Pack* packs, const Ray& ray,
                                const std::optional<SectionPlane>& plane, const std::vector<std::uint32_t>& hidden,
                                MeshHit& hit, std::uint32_t& triangle) {
  walk(Lanes4(ray), wide, packs, ray, plane, hidden, hit, triangle);
}

#if defined(VX_PICK_AVX)
[[gnu::target("avx"), gnu::flatten]] void walk_eight(const PickIndex::Wide* wide, const PickIndex::Pack* packs,
                                                     const Ray& ray, const std::optional<SectionPlane>& plane,
                                                     const std::vector<std::uint32_t>& hidden, MeshHit& hit,
                                                     std::uint32_t& triangle) {
  walk(Lanes8(ray), wide, packs, ray, plane, hidden, hit, triangle);
}

const bool kHasAvx = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx") != 0;
}();
#else
constexpr bool kHasAvx = false;
#endif
std::atomic<bool> avx_walks{true};

}  // namespace

bool allow_avx_pick_walks(bool allowed) {
  avx_walks.store(allowed, std::memory_order_relaxed);
  return kHasAvx;
}

MeshHit PickIndex::hit(const Ray& ray, const std::optional<SectionPlane>& plane,
                       const std::vector<std::uint32_t>& hidden_faces) const {
  MeshHit out;
  hit(ray, plane, hidden_faces, out);
  return out;
}

void PickIndex::hit(const Ray& ray, const std::optional<SectionPlane>& plane,
                    const std::vector<std::uint32_t>& hidden_faces, MeshHit& out) const {
  std::uint32_t triangle = 0;
  search(ray, plane, hidden_faces, out, triangle);
}

PickIndex::Nearest PickIndex::nearest(const Ray& ray, const std::optional<SectionPlane>& plane,
                                      const std::vector<std::uint32_t>& hidden_faces) const {
  Nearest out;
  search(ray, plane, hidden_faces, out.hit, out.triangle);
  return out;
}

void PickIndex::search(const Ray& ray, const std::optional<SectionPlane>& plane,
                       const std::vector<std::uint32_t>& hidden_faces, MeshHit& hit, std::uint32_t& triangle) const {
  if (wide_.empty()) {
    hit = MeshHit{};
    triangle = 0;
    return;
  }
#if defined(VX_PICK_AVX)
  if (kHasAvx && avx_walks.load(std::memory_order_relaxed))
    return walk_eight(wide_.data(), packs_.data(), ray, plane, hidden_faces, hit, triangle);
#endif
  walk_four(wide_.data(), packs_.data(), ray, plane, hidden_faces, hit, triangle);
}

namespace {

using MeshPtr = std::shared_ptr<const tessellate::DisplayMesh>;

// With the slot locked: `index` becomes the slot's, for `mesh`, once no pick walks the one before (which
// is freed after, outside the wait).
void install(PickIndexSlot& slot, std::shared_ptr<const PickIndex> index, const MeshPtr& mesh) {
  while (slot.walking.exchange(true, std::memory_order_acquire)) std::this_thread::yield();
  slot.index.swap(index);
  slot.mesh = mesh;
  slot.walking.store(false, std::memory_order_release);
}

}  // namespace

std::shared_ptr<const PickIndex> pick_index_for(PickIndexSlot& slot,
                                                const std::shared_ptr<const tessellate::DisplayMesh>& mesh) {
  if (!mesh) return nullptr;
  std::lock_guard guard(slot.lock);
  if (!slot.index || slot.mesh.lock() != mesh) install(slot, std::make_shared<const PickIndex>(*mesh), mesh);
  return slot.index;
}

namespace {

// By the mesh's own control block, which the slot's weak reference keeps alive: a freed mesh's address
// taken again by a new one never matches, and no reference count is touched.
bool indexed(const PickIndexSlot& slot, const MeshPtr& mesh) {
  return slot.index && !slot.mesh.owner_before(mesh) && !mesh.owner_before(slot.mesh);
}

bool large(const PickIndexSlot& slot, const tessellate::DisplayMesh& mesh) {
  return mesh.triangles.size() / 3 >= slot.worker_from;
}

// Builds what is queued until nothing is; an index finished for a mesh replaced meanwhile is dropped.
void run_worker(const std::shared_ptr<PickIndexSlot>& slot) {
  for (;;) {
    MeshPtr next;
    std::function<std::shared_ptr<const PickIndex>(const tessellate::DisplayMesh&)> build;
    {
      std::lock_guard guard(slot->lock);
      next = std::move(slot->queued);
      slot->queued.reset();
      if (!next) {
        slot->building = false;
        return;
      }
      build = slot->build;
    }
    std::shared_ptr<const PickIndex> built = build ? build(*next) : std::make_shared<const PickIndex>(*next);
    std::lock_guard guard(slot->lock);
    if (built && slot->wanted.lock() == next) install(*slot, std::move(built), next);
  }
}

// With the slot locked: asks the worker for `mesh` unless it was asked already. True when a worker must
// be started.
bool ask_worker(PickIndexSlot& slot, const MeshPtr& mesh) {
  if (slot.wanted.lock() == mesh) return false;
  slot.wanted = mesh;
  slot.queued = mesh;
  if (slot.building) return false;
  slot.building = true;
  return true;
}

void start_worker(const std::shared_ptr<PickIndexSlot>& slot, const MeshPtr& mesh) {
  if (jobs::spawn_thread("pick index", [slot] { run_worker(slot); })) return;
  // No thread to be had: built here, as the pick would have to.
  std::lock_guard guard(slot->lock);
  slot->building = false;
  slot->queued.reset();
  if (slot->wanted.lock() == mesh && !indexed(*slot, mesh)) install(*slot, std::make_shared<const PickIndex>(*mesh), mesh);
}

}  // namespace

void index_for_picking(const std::shared_ptr<PickIndexSlot>& slot, const MeshPtr& mesh) {
  if (!slot || !mesh) return;
  {
    std::lock_guard guard(slot->lock);
    if (!large(*slot, *mesh) || indexed(*slot, mesh) || !ask_worker(*slot, mesh)) return;
  }
  start_worker(slot, mesh);
}

std::shared_ptr<const PickIndex> ready_pick_index(const std::shared_ptr<PickIndexSlot>& slot, const MeshPtr& mesh) {
  if (!slot || !mesh) return nullptr;
  {
    std::lock_guard guard(slot->lock);
    if (indexed(*slot, mesh)) return slot->index;
    if (!large(*slot, *mesh)) {
      install(*slot, std::make_shared<const PickIndex>(*mesh), mesh);
      return slot->index;
    }
    if (!ask_worker(*slot, mesh)) return nullptr;
  }
  start_worker(slot, mesh);
  std::lock_guard guard(slot->lock);
  return indexed(*slot, mesh) ? slot->index : nullptr;
}

void carry_pick_index(PickIndexSlot& slot, const MeshPtr& before, const MeshPtr& after) {
  if (!before || !after) return;
  std::lock_guard guard(slot.lock);
  if (!indexed(slot, before)) return;
  install(slot, slot.index, after);
  slot.wanted = after;
}

bool hit_if_indexed(PickIndexSlot& slot, const MeshPtr& mesh, const Ray& ray, const std::optional<SectionPlane>& plane,
                    const std::vector<std::uint32_t>& hidden_faces, MeshHit& hit) {
  if (!mesh || slot.walking.exchange(true, std::memory_order_acquire)) return false;
  struct Release {
    std::atomic<bool>& walking;
    ~Release() { walking.store(false, std::memory_order_release); }
  } release{slot.walking};
  if (!indexed(slot, mesh)) return false;
  slot.index->hit(ray, plane, hidden_faces, hit);
  return true;
}

std::shared_ptr<PickIndexSlot> new_pick_index_slot() { return std::make_shared<PickIndexSlot>(); }

}  // namespace vx::render
