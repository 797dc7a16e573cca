#include "raytrace/cpu_tracer.hpp"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>

#include <bit>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VX_WIDE_AVX 1
#endif

namespace vx::raytrace {

using materials::cross;
using materials::dot;
using materials::length;
using materials::max_component;
using materials::normalizable;
using materials::normalized;

Accumulation Accumulation::zeroed(std::uint64_t width, std::uint64_t height) {
  Accumulation a;
  a.width = static_cast<std::uint32_t>(width == 0 ? 1 : width);
  a.height = static_cast<std::uint32_t>(height == 0 ? 1 : height);
  a.cells.assign(std::size_t{a.width} * a.height, AccumCell{});
  return a;
}

PixelRng::PixelRng(std::uint32_t pass, std::uint32_t x, std::uint32_t row) {
  constexpr std::uint64_t GAMMA = 0x9E3779B97F4A7C15ULL;
  std::uint64_t key = std::uint64_t{x} ^ (std::uint64_t{row} << 20) ^ (std::uint64_t{pass} << 40);
  std::uint64_t z = ((key * GAMMA) ^ std::uint64_t{pass}) + GAMMA;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  z = z ^ (z >> 31);
  state_ = z | 1;
}

float PixelRng::next() {
  state_ ^= state_ >> 12;
  state_ ^= state_ << 25;
  state_ ^= state_ >> 27;
  std::uint64_t bits = (state_ * 0x2545F4914F6CDD1DULL) >> 40;
  return static_cast<float>(bits) * (1.0f / 16777216.0f);
}

TraceScene with_texture_maps(TraceScene scene, std::vector<SharedMapSet> maps) {
  scene.map_sets = std::move(maps);
  return scene;
}

namespace {

inline float fmin2(float a, float b) { return b < a ? b : a; }
inline float fmax2(float a, float b) { return b > a ? b : a; }

struct Ray {
  Vec3 o, d, inv;
};

// A direction component below 1e-20 in magnitude is taken as +1e-20 for the slab test. A plain
// reciprocal would give 0 x infinity, a NaN, for a ray lying in a box's face plane, and the box would be
// missed although the ray runs along its face.
inline float slab_inverse(float d) { return 1.0f / (std::fabs(d) < 1e-20f ? 1e-20f : d); }
inline Ray make_ray(Vec3 o, Vec3 d) { return Ray{o, d, {slab_inverse(d.x), slab_inverse(d.y), slab_inverse(d.z)}}; }

// Entry distance of the box, or a negative number when the ray misses it before `tmax`.
inline float enter_box(const BvhNode& n, const Ray& r, float tmax) {
  float t0x = (n.bmin.x - r.o.x) * r.inv.x, t1x = (n.bmax.x - r.o.x) * r.inv.x;
  float t0y = (n.bmin.y - r.o.y) * r.inv.y, t1y = (n.bmax.y - r.o.y) * r.inv.y;
  float t0z = (n.bmin.z - r.o.z) * r.inv.z, t1z = (n.bmax.z - r.o.z) * r.inv.z;
  float near = fmax2(fmax2(fmax2(fmin2(t0x, t1x), fmin2(t0y, t1y)), fmin2(t0z, t1z)), 0.0f);
  float far = fmin2(fmin2(fmin2(fmax2(t0x, t1x), fmax2(t0y, t1y)), fmax2(t0z, t1z)), tmax);
  return near <= far ? near : -1.0f;
}

// Moller-Trumbore without culling; a hit needs 0 < t < tmax.
inline bool hit_triangle(const Triangle& tri, const Ray& r, float tmax, float& t, float& u, float& v) {
  Vec3 p = cross(r.d, tri.e2);
  float det = dot(tri.e1, p);
  if (std::fabs(det) < 1e-30f) return false;
  float inv = 1.0f / det;
  Vec3 s = r.o - tri.v0;
  u = dot(s, p) * inv;
  if (u < 0 || u > 1) return false;
  Vec3 q = cross(s, tri.e1);
  v = dot(r.d, q) * inv;
  if (v < 0 || u + v > 1) return false;
  t = dot(tri.e2, q) * inv;
  return t > 0 && t < tmax;
}

TraceHit closest_hit_binary(const TraceScene& scene, const Ray& ray) {
  TraceHit hit;
  if (scene.triangles.empty()) return hit;
  float closest = std::numeric_limits<float>::infinity();
  const BvhNode* nodes = scene.nodes.data();
  if (enter_box(nodes[0], ray, closest) < 0) return hit;
  std::uint32_t stack[STACK];
  float stack_near[STACK];
  int sp = 0;
  std::uint32_t node = 0;
  for (;;) {
    const BvhNode& n = nodes[node];
    bool descend = false;
    if (n.count > 0) {
      for (std::uint32_t k = n.offset; k < n.offset + n.count; ++k) {
        float t, u, v;
        if (hit_triangle(scene.triangles[k], ray, closest, t, u, v)) {
          closest = t;
          hit = TraceHit{true, t, u, v, k};
        }
      }
    } else {
      std::uint32_t l = node + 1, r = n.offset;
      float el = enter_box(nodes[l], ray, closest);
      float er = enter_box(nodes[r], ray, closest);
      if (el >= 0 && er >= 0) {
        bool right_first = er < el;
        stack[sp] = right_first ? l : r;
        stack_near[sp] = right_first ? el : er;
        ++sp;
        node = right_first ? r : l;
        descend = true;
      } else if (el >= 0) {
        node = l;
        descend = true;
      } else if (er >= 0) {
        node = r;
        descend = true;
      }
    }
    if (descend) continue;
    // Pop, passing over nodes that lie wholly beyond the closest hit found since they were pushed.
    for (;;) {
      if (sp == 0) return hit;
      --sp;
      if (stack_near[sp] <= closest) break;
    }
    node = stack[sp];
  }
}

// Visits every triangle hit at a positive finite distance along the whole ray, in traversal order,
// until the visitor answers false.
template <class Visit>
void any_hits_binary(const TraceScene& scene, const Ray& ray, Visit&& visit) {
  if (scene.triangles.empty()) return;
  constexpr float unbounded = std::numeric_limits<float>::infinity();
  const BvhNode* nodes = scene.nodes.data();
  if (enter_box(nodes[0], ray, unbounded) < 0) return;
  std::uint32_t stack[STACK];
  int sp = 0;
  std::uint32_t node = 0;
  for (;;) {
    const BvhNode& n = nodes[node];
    if (n.count > 0) {
      for (std::uint32_t k = n.offset; k < n.offset + n.count; ++k) {
        float t, u, v;
        if (hit_triangle(scene.triangles[k], ray, unbounded, t, u, v) && std::isfinite(t)) {
          if (!visit(k)) return;
        }
      }
    } else {
      std::uint32_t l = node + 1, r = n.offset;
      bool el = enter_box(nodes[l], ray, unbounded) >= 0;
      bool er = enter_box(nodes[r], ray, unbounded) >= 0;
      if (el) {
        if (er && sp < STACK) stack[sp++] = r;
        node = l;
        continue;
      }
      if (er) {
        node = r;
        continue;
      }
    }
    if (sp == 0) return;
    node = stack[--sp];
  }
}

// The four boxes of a wide node against the ray: a bit per entered child, with the entry distances.
// Each axis reads its near and far bound by the sign of the direction, which gives the same distances
// as the min/max slab test for every box (the inverse is never 0 or infinite) and makes an empty slot
// (min +inf, max -inf) start beyond its end.
struct WideRay {
  Ray ray;
  int near_row[3];
  int far_row[3];
#if defined(__SSE2__)
  __m128 o[3], d[3], inv[3];
#endif
  explicit WideRay(const Ray& r) : ray(r) {
    for (int a = 0; a < 3; ++a) {
      const bool negative = r.inv[a] < 0;
      near_row[a] = 2 * a + (negative ? 1 : 0);
      far_row[a] = 2 * a + (negative ? 0 : 1);
#if defined(__SSE2__)
      o[a] = _mm_set1_ps(r.o[a]);
      d[a] = _mm_set1_ps(r.d[a]);
      inv[a] = _mm_set1_ps(r.inv[a]);
#endif
    }
  }

  unsigned enter(const WideNode& n, float tmax, float near_out[WIDE]) const {
#if defined(__SSE2__)
    unsigned mask = 0;
    for (int q = 0; q < WIDE; q += 4) {
      __m128 tn = _mm_setzero_ps();
      __m128 tf = _mm_set1_ps(tmax);
      for (int a = 0; a < 3; ++a) {
        __m128 lo = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(n.bounds[near_row[a]] + q), o[a]), inv[a]);
        __m128 hi = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(n.bounds[far_row[a]] + q), o[a]), inv[a]);
        tn = _mm_max_ps(tn, lo);
        tf = _mm_min_ps(tf, hi);
      }
      _mm_storeu_ps(near_out + q, tn);
      mask |= static_cast<unsigned>(_mm_movemask_ps(_mm_cmple_ps(tn, tf))) << q;
    }
    return mask;
#else
    unsigned mask = 0;
    for (int i = 0; i < WIDE; ++i) {
      float tn = 0, tf = tmax;
      for (int a = 0; a < 3; ++a) {
        tn = fmax2(tn, (n.bounds[near_row[a]][i] - ray.o[a]) * ray.inv[a]);
        tf = fmin2(tf, (n.bounds[far_row[a]][i] - ray.o[a]) * ray.inv[a]);
      }
      near_out[i] = tn;
      if (tn <= tf) mask |= 1u << i;
    }
    return mask;
#endif
  }
};

// The triangle test of the scalar walk on the four lanes of a pack, with the same operations in the
// same order (so the same distances and barycentrics): a bit per lane hit at 0 < t < tmax.
[[gnu::always_inline]] inline unsigned hit_pack(const TrianglePack& k, const WideRay& ray, float tmax, float t_out[4],
                                                float u_out[4], float v_out[4]) {
#if defined(__SSE2__)
  const __m128 e1x = _mm_load_ps(k.e1[0]), e1y = _mm_load_ps(k.e1[1]), e1z = _mm_load_ps(k.e1[2]);
  const __m128 e2x = _mm_load_ps(k.e2[0]), e2y = _mm_load_ps(k.e2[1]), e2z = _mm_load_ps(k.e2[2]);
  const __m128 dx = ray.d[0], dy = ray.d[1], dz = ray.d[2];
  const __m128 px = _mm_sub_ps(_mm_mul_ps(dy, e2z), _mm_mul_ps(dz, e2y));
  const __m128 py = _mm_sub_ps(_mm_mul_ps(dz, e2x), _mm_mul_ps(dx, e2z));
  const __m128 pz = _mm_sub_ps(_mm_mul_ps(dx, e2y), _mm_mul_ps(dy, e2x));
  const __m128 det = _mm_add_ps(_mm_add_ps(_mm_mul_ps(e1x, px), _mm_mul_ps(e1y, py)), _mm_mul_ps(e1z, pz));
  const __m128 abs_det = _mm_andnot_ps(_mm_set1_ps(-0.0f), det);
  __m128 reject = _mm_cmplt_ps(abs_det, _mm_set1_ps(1e-30f));
  const __m128 inv = _mm_div_ps(_mm_set1_ps(1.0f), det);
  const __m128 sx = _mm_sub_ps(ray.o[0], _mm_load_ps(k.v0[0]));
  const __m128 sy = _mm_sub_ps(ray.o[1], _mm_load_ps(k.v0[1]));
  const __m128 sz = _mm_sub_ps(ray.o[2], _mm_load_ps(k.v0[2]));
  const __m128 u = _mm_mul_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(sx, px), _mm_mul_ps(sy, py)), _mm_mul_ps(sz, pz)), inv);
  const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
  reject = _mm_or_ps(reject, _mm_or_ps(_mm_cmplt_ps(u, zero), _mm_cmpgt_ps(u, one)));
  const __m128 qx = _mm_sub_ps(_mm_mul_ps(sy, e1z), _mm_mul_ps(sz, e1y));
  const __m128 qy = _mm_sub_ps(_mm_mul_ps(sz, e1x), _mm_mul_ps(sx, e1z));
  const __m128 qz = _mm_sub_ps(_mm_mul_ps(sx, e1y), _mm_mul_ps(sy, e1x));
  const __m128 v = _mm_mul_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, qx), _mm_mul_ps(dy, qy)), _mm_mul_ps(dz, qz)), inv);
  reject = _mm_or_ps(reject, _mm_or_ps(_mm_cmplt_ps(v, zero), _mm_cmpgt_ps(_mm_add_ps(u, v), one)));
  const __m128 t =
      _mm_mul_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(e2x, qx), _mm_mul_ps(e2y, qy)), _mm_mul_ps(e2z, qz)), inv);
  const __m128 accept = _mm_and_ps(_mm_cmpgt_ps(t, zero), _mm_cmplt_ps(t, _mm_set1_ps(tmax)));
  _mm_storeu_ps(t_out, t);
  _mm_storeu_ps(u_out, u);
  _mm_storeu_ps(v_out, v);
  return static_cast<unsigned>(_mm_movemask_ps(_mm_andnot_ps(reject, accept)));
#else
  unsigned mask = 0;
  for (int lane = 0; lane < 4; ++lane) {
    const Triangle tri{{k.v0[0][lane], k.v0[1][lane], k.v0[2][lane]},
                       {k.e1[0][lane], k.e1[1][lane], k.e1[2][lane]},
                       {k.e2[0][lane], k.e2[1][lane], k.e2[2][lane]}};
    if (hit_triangle(tri, ray.ray, tmax, t_out[lane], u_out[lane], v_out[lane])) mask |= 1u << lane;
  }
  return mask;
#endif
}

// A wide walk's pending child: a wide node (count 0) or a leaf, with its entry distance.
struct WideEntry {
  std::uint32_t child;
  std::uint32_t count;
  float near;
};
inline constexpr int WIDE_STACK = (WIDE - 1) * STACK + WIDE;

// The state of the all-hits wide walk, and its visit of a leaf's packs.
struct WideWalk {
  WideRay ray;
  const WideNode* nodes;
  const TrianglePack* packs;
  WideEntry stack[WIDE_STACK];
  int sp = 0;
  WideEntry cur{0, 0, 0};

  WideWalk(const TraceScene& scene, const Ray& r) : ray(r), nodes(scene.wide_nodes.data()), packs(scene.packs.data()) {}

  // Every lane of the current leaf hit before `tmax` (read again for each pack, so a closer hit
  // narrows the packs after it) goes to `hit` (t, u, v, triangle); false from it stops the visit.
  template <class Hit>
  bool visit_leaf(const float& tmax, Hit&& hit) const {
    for (std::uint32_t k = cur.child; k < cur.child + cur.count; ++k) {
      float t[4], u[4], v[4];
      for (unsigned lanes = hit_pack(packs[k], ray, tmax, t, u, v); lanes != 0; lanes &= lanes - 1) {
        const int lane = std::countr_zero(lanes);
        if (!hit(t[lane], u[lane], v[lane], packs[k].triangle[lane])) return false;
      }
    }
    return true;
  }
};

// The eight boxes of a wide node in one AVX test, with the four-wide test's operations in its order
// (no fused multiply-add), so the same entry distances.
#if defined(VX_WIDE_AVX)
struct AvxBoxes {
  __m256 o[3], d[3], inv[3];
  int near_row[3], far_row[3];
  [[gnu::target("avx")]] inline explicit AvxBoxes(const WideRay& r) {
    for (int a = 0; a < 3; ++a) {
      o[a] = _mm256_set1_ps(r.ray.o[a]);
      d[a] = _mm256_set1_ps(r.ray.d[a]);
      inv[a] = _mm256_set1_ps(r.ray.inv[a]);
      near_row[a] = r.near_row[a];
      far_row[a] = r.far_row[a];
    }
  }
  [[gnu::target("avx")]] inline unsigned enter(const WideNode& n, float tmax,
                                                                    float near_out[WIDE]) const {
    static_assert(WIDE == 8);
    __m256 tn = _mm256_setzero_ps();
    __m256 tf = _mm256_set1_ps(tmax);
    for (int a = 0; a < 3; ++a) {
      __m256 lo = _mm256_mul_ps(_mm256_sub_ps(_mm256_load_ps(n.bounds[near_row[a]]), o[a]), inv[a]);
      __m256 hi = _mm256_mul_ps(_mm256_sub_ps(_mm256_load_ps(n.bounds[far_row[a]]), o[a]), inv[a]);
      tn = _mm256_max_ps(tn, lo);
      tf = _mm256_min_ps(tf, hi);
    }
    _mm256_store_ps(near_out, tn);
    return static_cast<unsigned>(_mm256_movemask_ps(_mm256_cmp_ps(tn, tf, _CMP_LE_OS)));
  }

  [[gnu::target("avx")]] static inline __m256 rows(const float* a, const float* b) {
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_load_ps(a)), _mm_load_ps(b), 1);
  }
  // Two packs at once (lanes 0-3 and 4-7), with the four-lane test's operations in its order.
  [[gnu::target("avx")]] inline unsigned hit_packs(const TrianglePack& ka, const TrianglePack& kb, float tmax,
                                                   float t_out[8], float u_out[8], float v_out[8]) const {
    const __m256 e1x = rows(ka.e1[0], kb.e1[0]), e1y = rows(ka.e1[1], kb.e1[1]), e1z = rows(ka.e1[2], kb.e1[2]);
    const __m256 e2x = rows(ka.e2[0], kb.e2[0]), e2y = rows(ka.e2[1], kb.e2[1]), e2z = rows(ka.e2[2], kb.e2[2]);
    const __m256 dx = d[0], dy = d[1], dz = d[2];
    const __m256 px = _mm256_sub_ps(_mm256_mul_ps(dy, e2z), _mm256_mul_ps(dz, e2y));
    const __m256 py = _mm256_sub_ps(_mm256_mul_ps(dz, e2x), _mm256_mul_ps(dx, e2z));
    const __m256 pz = _mm256_sub_ps(_mm256_mul_ps(dx, e2y), _mm256_mul_ps(dy, e2x));
    const __m256 det =
        _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(e1x, px), _mm256_mul_ps(e1y, py)), _mm256_mul_ps(e1z, pz));
    const __m256 abs_det = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), det);
    __m256 reject = _mm256_cmp_ps(abs_det, _mm256_set1_ps(1e-30f), _CMP_LT_OS);
    const __m256 inv_det = _mm256_div_ps(_mm256_set1_ps(1.0f), det);
    const __m256 sx = _mm256_sub_ps(o[0], rows(ka.v0[0], kb.v0[0]));
    const __m256 sy = _mm256_sub_ps(o[1], rows(ka.v0[1], kb.v0[1]));
    const __m256 sz = _mm256_sub_ps(o[2], rows(ka.v0[2], kb.v0[2]));
    const __m256 u = _mm256_mul_ps(
        _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(sx, px), _mm256_mul_ps(sy, py)), _mm256_mul_ps(sz, pz)), inv_det);
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
    reject = _mm256_or_ps(reject, _mm256_or_ps(_mm256_cmp_ps(u, zero, _CMP_LT_OS), _mm256_cmp_ps(u, one, _CMP_GT_OS)));
    const __m256 qx = _mm256_sub_ps(_mm256_mul_ps(sy, e1z), _mm256_mul_ps(sz, e1y));
    const __m256 qy = _mm256_sub_ps(_mm256_mul_ps(sz, e1x), _mm256_mul_ps(sx, e1z));
    const __m256 qz = _mm256_sub_ps(_mm256_mul_ps(sx, e1y), _mm256_mul_ps(sy, e1x));
    const __m256 v = _mm256_mul_ps(
        _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(dx, qx), _mm256_mul_ps(dy, qy)), _mm256_mul_ps(dz, qz)), inv_det);
    reject = _mm256_or_ps(reject, _mm256_or_ps(_mm256_cmp_ps(v, zero, _CMP_LT_OS),
                                               _mm256_cmp_ps(_mm256_add_ps(u, v), one, _CMP_GT_OS)));
    const __m256 t = _mm256_mul_ps(
        _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(e2x, qx), _mm256_mul_ps(e2y, qy)), _mm256_mul_ps(e2z, qz)), inv_det);
    const __m256 accept =
        _mm256_and_ps(_mm256_cmp_ps(t, zero, _CMP_GT_OS), _mm256_cmp_ps(t, _mm256_set1_ps(tmax), _CMP_LT_OS));
    _mm256_store_ps(t_out, t);
    _mm256_store_ps(u_out, u);
    _mm256_store_ps(v_out, v);
    return static_cast<unsigned>(_mm256_movemask_ps(_mm256_andnot_ps(reject, accept)));
  }
  static constexpr bool TWO_PACKS = true;
};
#endif

struct PlainBoxes {
  const WideRay& ray;
  explicit PlainBoxes(const WideRay& r) : ray(r) {}
  unsigned enter(const WideNode& n, float tmax, float near_out[WIDE]) const { return ray.enter(n, tmax, near_out); }
  unsigned hit_packs(const TrianglePack&, const TrianglePack&, float, float*, float*, float*) const { return 0; }
  static constexpr bool TWO_PACKS = false;
};

// Closest hit over the wide nodes: the entered children of a node are visited nearest first (equal
// distances in slot order), the others pushed and passed over once they lie beyond the closest hit.
// The walk's state stays in locals (the stack as three arrays) so that it lives in registers.
template <class Boxes>
TraceHit closest_walk(const TraceScene& scene, const Ray& r) {
  const WideRay ray(r);
  const Boxes boxes(ray);
  const WideNode* nodes = scene.wide_nodes.data();
  const TrianglePack* packs = scene.packs.data();
  TraceHit hit;
  float closest = std::numeric_limits<float>::infinity();
  std::uint32_t stack_child[WIDE_STACK], stack_count[WIDE_STACK];
  float stack_near[WIDE_STACK];
  int sp = 0;
  std::uint32_t child = 0, count = 0;
  auto push = [&](std::uint32_t c, std::uint32_t k, float near) {
    stack_child[sp] = c;
    stack_count[sp] = k;
    stack_near[sp] = near;
    ++sp;
#if defined(__SSE2__)
    // Start the loads of the children that wait on the stack: a node's four lines, or every line of a
    // leaf's packs.
    const auto p = k > 0 ? reinterpret_cast<std::uintptr_t>(packs + c) : reinterpret_cast<std::uintptr_t>(nodes + c);
    const std::uintptr_t end = p + (k > 0 ? sizeof(TrianglePack) * k : sizeof(WideNode));
    for (std::uintptr_t line = p & ~std::uintptr_t{63}; line < end; line += 64)
      _mm_prefetch(reinterpret_cast<const char*>(line), _MM_HINT_T0);
#endif
  };
  for (;;) {
    if (count > 0) {
#if defined(__SSE2__)
      // A leaf of more than two packs: the loads of those after the first test start with it.
      if (count > 2) {
        const auto p = reinterpret_cast<std::uintptr_t>(packs + child + 2);
        const std::uintptr_t end = p + sizeof(TrianglePack) * (count - 2);
        for (std::uintptr_t line = p & ~std::uintptr_t{63}; line < end; line += 64)
          _mm_prefetch(reinterpret_cast<const char*>(line), _MM_HINT_T0);
      }
#endif
      // Two packs tested together meet the same closest distance; the lanes' distances are compared
      // in order, so the hit is the one the packs tested one by one give.
      for (std::uint32_t k = child; k < child + count;) {
        alignas(32) float t[8], u[8], v[8];
        const bool two = Boxes::TWO_PACKS && k + 1 < child + count;
        unsigned lanes = two ? boxes.hit_packs(packs[k], packs[k + 1], closest, t, u, v)
                             : hit_pack(packs[k], ray, closest, t, u, v);
        if (lanes != 0) {
          // Every lane hit is nearer than `closest`: take the nearest, the first of equals (selects
          // rather than branches, the lanes' order being unpredictable).
          int lane = std::countr_zero(lanes);
          for (unsigned rest = lanes & (lanes - 1); rest != 0; rest &= rest - 1) {
            const int other = std::countr_zero(rest);
            lane = t[other] < t[lane] ? other : lane;
          }
          closest = t[lane];
          hit = TraceHit{true, t[lane], u[lane], v[lane], packs[k + (lane >> 2)].triangle[lane & 3]};
        }
        k += two ? 2 : 1;
      }
    } else {
      const WideNode& n = nodes[child];
#if defined(__SSE2__)
      // The children's line is read only once the boxes are tested: its load starts with theirs.
      _mm_prefetch(reinterpret_cast<const char*>(n.child), _MM_HINT_T0);
#endif
      alignas(32) float near[WIDE];
      unsigned mask = boxes.enter(n, closest, near);
      if (mask != 0) {
        const int a = std::countr_zero(mask);
        mask &= mask - 1;
        if (mask == 0) {
          child = n.child[a];
          count = n.count[a];
          continue;
        }
        const int b = std::countr_zero(mask);
        mask &= mask - 1;
        if (mask == 0) {
          const bool swap = near[b] < near[a];
          const int first = swap ? b : a, second = swap ? a : b;
          push(n.child[second], n.count[second], near[second]);
          child = n.child[first];
          count = n.count[first];
          continue;
        }
        int order[WIDE];
        order[0] = a;
        int m = 1;
        for (unsigned bits = mask | (1u << b); bits != 0; bits &= bits - 1) {
          const int i = std::countr_zero(bits);
          int j = m++;
          while (j > 0 && near[order[j - 1]] > near[i]) {
            order[j] = order[j - 1];
            --j;
          }
          order[j] = i;
        }
        for (int j = m - 1; j >= 1; --j) push(n.child[order[j]], n.count[order[j]], near[order[j]]);
        child = n.child[order[0]];
        count = n.count[order[0]];
        continue;
      }
    }
    for (;;) {
      if (sp == 0) return hit;
      --sp;
      if (stack_near[sp] <= closest) break;
    }
    child = stack_child[sp];
    count = stack_count[sp];
  }
}

// Flattened: the walk, its box and triangle tests in one body (for the AVX walk, one compiled for AVX).
[[gnu::flatten]] TraceHit closest_hit_plain(const TraceScene& scene, const Ray& r) {
  return closest_walk<PlainBoxes>(scene, r);
}

#if defined(VX_WIDE_AVX)
[[gnu::target("avx"), gnu::flatten]] TraceHit closest_hit_avx(const TraceScene& scene, const Ray& r) {
  return closest_walk<AvxBoxes>(scene, r);
}

const bool HAS_AVX = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx") != 0;
}();
#else
constexpr bool HAS_AVX = false;
#endif
std::atomic<bool> avx_walks{true};

TraceHit closest_hit_wide(const TraceScene& scene, const Ray& r) {
#if defined(VX_WIDE_AVX)
  if (HAS_AVX && avx_walks.load(std::memory_order_relaxed)) return closest_hit_avx(scene, r);
#endif
  return closest_hit_plain(scene, r);
}

// Every hit along the whole ray over the wide nodes, children in slot order: the binary walk's
// left-first order of leaves.
template <class Visit>
void any_hits_wide(const TraceScene& scene, const Ray& r, Visit&& visit) {
  constexpr float unbounded = std::numeric_limits<float>::infinity();
  WideWalk w(scene, r);
  for (;;) {
    if (w.cur.count > 0) {
      const bool more = w.visit_leaf(unbounded, [&](float t, float, float, std::uint32_t triangle) {
        return !std::isfinite(t) || visit(triangle);
      });
      if (!more) return;
    } else {
      const WideNode& n = w.nodes[w.cur.child];
      float near[WIDE];
      unsigned mask = w.ray.enter(n, unbounded, near);
      if (mask != 0) {
        int first = -1;
        for (int i = WIDE - 1; i >= 0; --i) {
          if (!(mask & (1u << i))) continue;
          if (first >= 0) w.stack[w.sp++] = WideEntry{n.child[first], n.count[first], 0};
          first = i;
        }
        w.cur = WideEntry{n.child[first], n.count[first], 0};
        continue;
      }
    }
    if (w.sp == 0) return;
    w.cur = w.stack[--w.sp];
  }
}

TraceHit closest_hit(const TraceScene& scene, const Ray& ray) {
  if (scene.triangles.empty()) return {};
  return scene.wide_nodes.empty() || scene.packs.empty() ? closest_hit_binary(scene, ray)
                                                         : closest_hit_wide(scene, ray);
}

template <class Visit>
void any_hits(const TraceScene& scene, const Ray& ray, Visit&& visit) {
  if (scene.triangles.empty()) return;
  if (scene.wide_nodes.empty() || scene.packs.empty()) any_hits_binary(scene, ray, visit);
  else any_hits_wide(scene, ray, visit);
}

inline Vec3 mirror(Vec3 d, Vec3 n) { return d - n * (2.0f * dot(d, n)); }

float fresnel(float c, float eta) {
  float sin2 = eta * eta * (1 - c * c);
  if (sin2 >= 1) return 1;
  float cos_t = std::sqrt(1 - sin2);
  float s = (eta * c - cos_t) / (eta * c + cos_t);
  float p = (c - eta * cos_t) / (c + eta * cos_t);
  return (s * s + p * p) / 2;
}

inline float clamp01(float v) { return std::fmin(std::fmax(v, 0.0f), 1.0f); }

std::int32_t saturate_i32(float f) {
  if (std::isnan(f)) return 0;
  if (f >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
  if (f <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(f);
}

float hash3(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  std::uint32_t h = (x * 0x8DA6B343u) ^ (y * 0xD8163841u) ^ (z * 0xCB1AB31Fu);
  h ^= h >> 13;
  h *= 0x5BD1E995u;
  h ^= h >> 15;
  return static_cast<float>(h & 0xffffu) / 65535.0f;
}

float value_noise(Vec3 p) {
  Vec3 f{std::floor(p.x), std::floor(p.y), std::floor(p.z)};
  Vec3 t = p - f;
  Vec3 s{t.x * t.x * (3 - 2 * t.x), t.y * t.y * (3 - 2 * t.y), t.z * t.z * (3 - 2 * t.z)};
  std::uint32_t i = static_cast<std::uint32_t>(saturate_i32(f.x));
  std::uint32_t j = static_cast<std::uint32_t>(saturate_i32(f.y));
  std::uint32_t k = static_cast<std::uint32_t>(saturate_i32(f.z));
  float sum = 0;
  for (std::uint32_t dz = 0; dz < 2; ++dz)
    for (std::uint32_t dy = 0; dy < 2; ++dy)
      for (std::uint32_t dx = 0; dx < 2; ++dx) {
        float w = (dx ? s.x : 1 - s.x) * (dy ? s.y : 1 - s.y) * (dz ? s.z : 1 - s.z);
        sum += w * hash3(i + dx, j + dy, k + dz);
      }
  return sum;
}

// One pass's read-only context: scene, settings, camera and the values derived from them.
struct Tracer {
  const TraceScene& scene;
  const TraceSettings& settings;
  TraceCamera cam;
  bool has_triangles;
  float ground_height;
  Vec3 center;
  std::vector<float> solid_angles;

  Tracer(const TraceScene& s, const TraceSettings& st, const RenderCamera& camera, std::uint32_t width,
         std::uint32_t height)
      : scene(s), settings(st), cam(make_trace_camera(camera, width, height, scene_reach(s))) {
    has_triangles = !scene.triangles.empty();
    ground_height = scene.bounds_min.z - scene.epsilon;
    center = (scene.bounds_min + scene.bounds_max) * 0.5f;
    for (const TraceLight& l : settings.lights) solid_angles.push_back(light_solid_angle(l));
  }

  Vec3 sky(Vec3 d) const { return sky_radiance(settings.environment_kind, settings.brightness, d); }

  Vec3 radiance(Vec3 d, bool lights_already_sampled) const {
    Vec3 r = sky(d);
    if (!lights_already_sampled)
      for (const TraceLight& l : settings.lights)
        if (dot(d, l.direction) >= l.cos_max) r += l.radiance;
    return r;
  }

  float ground_hit(Vec3 o, Vec3 d) const {
    if (settings.ground && has_triangles && d.z < 0 && o.z > ground_height) return (ground_height - o.z) / d.z;
    return INF;
  }

  Vec3 transmittance(Vec3 o, Vec3 d) const {
    Vec3 tr{1, 1, 1};
    any_hits(scene, make_ray(o, d), [&](std::uint32_t k) {
      const RenderMaterial& m = scene.materials[scene.shading[k].material];
      if (m.finish != Glass) {
        tr = {0, 0, 0};
        return false;
      }
      tr *= m.color * 0.92f;
      if (max_component(tr) < 1e-3f) {
        tr = {0, 0, 0};
        return false;
      }
      return true;
    });
    return tr;
  }

  Vec3 cosine(Vec3 n, PixelRng& rng) const {
    float u = rng.next(), v = rng.next();
    float r = std::sqrt(u), phi = TAU * v;
    Vec3 t, b;
    basis(n, t, b);
    Vec3 d = t * (r * std::cos(phi)) + b * (r * std::sin(phi)) + n * std::sqrt(std::fmax(1 - u, 0.0f));
    return normalizable(d) ? normalized(d) : n;
  }

  Vec3 sample_light(const TraceLight& l, PixelRng& rng) const {
    float u = rng.next(), v = rng.next();
    float c = 1 - u * (1 - l.cos_max);
    float s = std::sqrt(std::fmax(1 - c * c, 0.0f));
    float phi = TAU * v;
    Vec3 t, b;
    basis(l.direction, t, b);
    return t * (s * std::cos(phi)) + b * (s * std::sin(phi)) + l.direction * c;
  }

  Vec3 glossy_direction(Vec3 d, float roughness, PixelRng& rng) const {
    if (roughness <= 1e-3f) return d;
    Vec3 p;
    do {
      float a = rng.next(), b = rng.next(), c = rng.next();
      p = {2 * a - 1, 2 * b - 1, 2 * c - 1};
    } while (dot(p, p) > 1);
    Vec3 v = d + p * roughness;
    return normalizable(v) ? normalized(v) : d;
  }

  Vec3 direct(Vec3 p, Vec3 n, PixelRng& rng) const {
    Vec3 sum;
    for (std::size_t i = 0; i < settings.lights.size(); ++i) {
      const TraceLight& light = settings.lights[i];
      Vec3 l = sample_light(light, rng);
      float nl = dot(n, l);
      if (nl <= 0) continue;
      Vec3 tr = transmittance(p, l);
      if (tr.x == 0 && tr.y == 0 && tr.z == 0) continue;
      sum += light.radiance * tr * (nl * solid_angles[i] / PI);
    }
    return sum;
  }

  Vec3 wood(Vec3 p, Vec3 base) const {
    Vec3 q = (p - center) / scene.wood_scale;
    float warp = value_noise(q * 1.7f) * 0.9f;
    float x = std::sqrt(q.x * q.x + q.z * q.z) * 2.5f + warp + q.y * 0.15f;
    float ring = x - std::trunc(x);
    float band = clamp01((ring - 0.55f) / 0.45f);
    band = band * band * (3 - 2 * band);
    float grain = value_noise({q.x * 40, q.y * 2, q.z * 40}) * 0.15f;
    float w = clamp01(band * 0.85f + grain);
    Vec3 dark = base * 0.5f;
    return base + (dark - base) * w;
  }

  float ground_light(Vec3 p, PixelRng& rng) const {
    Vec3 o = p + Vec3{0, 0, scene.epsilon};
    float total = 0, lit = 0;
    for (std::size_t i = 0; i < settings.lights.size(); ++i) {
      const TraceLight& light = settings.lights[i];
      Vec3 l = sample_light(light, rng);
      if (l.z <= 0) continue;
      float w = materials::luminance(light.radiance) * l.z * solid_angles[i];
      total += w;
      lit += w * materials::luminance(transmittance(o, l));
    }
    Vec3 d = cosine({0, 0, 1}, rng);
    float w = materials::luminance(sky(d)) * PI;
    total += w;
    lit += w * materials::luminance(transmittance(o, d));
    return total > 0 ? clamp01(lit / total) : 1.0f;
  }

  static Vec3 clamp_sample(Vec3 c) {
    if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z)) return {};
    float m = max_component(c);
    if (m > FIREFLY) c *= FIREFLY / m;
    return c;
  }

  // The diffuse step at p: the lights seen from just above the surface, then the next direction drawn
  // around the shading normal (again around the geometric one when it would enter the surface).
  void shade_diffuse(Vec3 p, Vec3 g, Vec3 n, Vec3 albedo, Vec3& sum, Vec3& throughput, Vec3& o, Vec3& d,
                     bool& lights_already_sampled, PixelRng& rng) const {
    Vec3 origin = p + g * scene.epsilon;
    sum += throughput * albedo * direct(origin, n, rng);
    throughput *= albedo;
    Vec3 nd = cosine(n, rng);
    if (dot(nd, g) <= 0) nd = cosine(g, rng);
    o = origin;
    d = nd;
    lights_already_sampled = true;
  }

  // The path loop from a ray whose first hit is already known (the same hit the loop would find).
  Vec3 trace_path(Vec3 o, Vec3 d, TraceHit hit, PixelRng& rng) const {
    Vec3 sum, throughput{1, 1, 1};
    bool lights_already_sampled = false;
    const std::uint32_t limit = settings.bounce_limit < 1 ? 1 : settings.bounce_limit;
    for (std::uint32_t bounce = 0; bounce < limit; ++bounce) {
      if (bounce > 0) hit = closest_hit(scene, make_ray(o, d));
      float gd = ground_hit(o, d);
      Vec3 p, g, n, albedo;
      bool diffuse = false;
      if (gd < hit.t) {
        p = o + d * gd;
        g = n = {0, 0, 1};
        albedo = {GROUND_ALBEDO, GROUND_ALBEDO, GROUND_ALBEDO};
        diffuse = true;
      } else if (hit.found) {
        const Triangle& tri = scene.triangles[hit.triangle];
        const Shading& sh = scene.shading[hit.triangle];
        const RenderMaterial& m = scene.materials[sh.material];
        g = normalized(cross(tri.e1, tri.e2));
        Vec3 blended = sh.n0 * (1 - hit.u - hit.v) + sh.n1 * hit.u + sh.n2 * hit.v;
        n = normalizable(blended) ? normalized(blended) : g;
        if (dot(g, n) < 0) g = -g;
        p = o + d * hit.t;
        std::uint8_t kind = m.finish;
        Vec3 color = m.color;
        float roughness = m.roughness;
        if (m.map_set && kind != Glass && kind != Emissive && *m.map_set < scene.map_sets.size()) {
          materials::Texel tx = materials::triplanar(*scene.map_sets[*m.map_set], p, n, m.pattern_size);
          color = tx.color;
          roughness = tx.rough;
          kind = rng.next() < tx.metal ? Metal : Plastic;
        }
        bool front = dot(d, g) < 0;
        if (!front) {
          g = -g;
          n = -n;
        }
        if (dot(n, g) <= 0) n = g;
        if (kind == Emissive) {
          sum += throughput * color * m.emission;
          break;
        }
        float c = clamp01(-dot(d, n));
        if (kind == Matte) {
          albedo = color;
          diffuse = true;
        } else if (kind == Metal) {
          Vec3 one{1, 1, 1};
          Vec3 F = color + (one - color) * std::pow(1 - c, 5.0f);
          Vec3 nd = glossy_direction(mirror(d, n), roughness, rng);
          if (dot(nd, g) <= 0) break;
          throughput *= F;
          o = p + g * scene.epsilon;
          d = nd;
          lights_already_sampled = false;
        } else if (kind == Glass) {
          float eta = front ? 1.0f / IOR : IOR;
          float F = fresnel(c, eta);
          float cu = -dot(d, n);
          float sin2 = eta * eta * (1 - cu * cu);
          if (rng.next() >= F && sin2 < 1) {
            Vec3 t = d * eta + n * (eta * cu - std::sqrt(1 - sin2));
            t = normalizable(t) ? normalized(t) : d;
            Vec3 nd = glossy_direction(t, roughness, rng);
            if (dot(nd, g) >= 0) nd = t;
            if (front) throughput *= color;
            o = p - g * scene.epsilon;
            d = nd;
          } else {
            Vec3 r = mirror(d, n);
            Vec3 nd = glossy_direction(r, roughness, rng);
            if (dot(nd, g) <= 0) nd = r;
            o = p + g * scene.epsilon;
            d = nd;
          }
          lights_already_sampled = false;
        } else {  // Plastic, Wood
          float F = 0.04f + 0.96f * std::pow(1 - c, 5.0f);
          float P = std::fmin(0.1f + F, 0.9f);
          if (rng.next() < P) {
            Vec3 nd = glossy_direction(mirror(d, n), roughness, rng);
            if (dot(nd, g) <= 0) break;
            throughput *= F / P;
            o = p + g * scene.epsilon;
            d = nd;
            lights_already_sampled = false;
          } else {
            throughput *= (1 - F) / (1 - P);
            albedo = kind == Wood ? wood(p, color) : color;
            diffuse = true;
          }
        }
      } else {
        sum += throughput * radiance(d, lights_already_sampled);
        break;
      }
      if (diffuse) shade_diffuse(p, g, n, albedo, sum, throughput, o, d, lights_already_sampled, rng);
      if (bounce >= 3) {
        float q = std::fmin(std::fmax(max_component(throughput), 0.05f), 0.95f);
        if (rng.next() > q) break;
        throughput = throughput / q;
      }
    }
    return sum;
  }

  Vec3 view_direction(float px, float py) const {
    float sx = 2 * px / cam.width - 1;
    float sy = 1 - 2 * py / cam.height;
    Vec3 d = cam.forward + cam.right * (sx * cam.tan_half_fov * cam.aspect) + cam.up * (sy * cam.tan_half_fov);
    return normalizable(d) ? normalized(d) : cam.forward;
  }

  AccumCell sample_pixel(std::uint32_t x, std::uint32_t y, PixelRng& rng) const {
    float px = static_cast<float>(x) + rng.next();
    float py = static_cast<float>(y) + rng.next();
    Vec3 o, d;
    if (cam.orthographic) {
      float sx = 2 * px / cam.width - 1;
      float sy = 1 - 2 * py / cam.height;
      float h = cam.focus_distance * cam.tan_half_fov;
      d = cam.forward;
      o = cam.target + cam.right * (sx * h * cam.aspect) + cam.up * (sy * h) - cam.forward * cam.ortho_offset;
    } else {
      o = cam.eye;
      d = view_direction(px, py);
      if (cam.aperture > 0) {
        Vec3 focal = cam.eye + d * (cam.focus_distance / dot(d, cam.forward));
        float r = std::sqrt(rng.next());
        float a = TAU * rng.next();
        o = cam.eye + (cam.right * (r * std::cos(a)) + cam.up * (r * std::sin(a))) * cam.aperture;
        Vec3 to = focal - o;
        d = normalizable(to) ? normalized(to) : d;
      }
    }
    TraceHit hit = closest_hit(scene, make_ray(o, d));
    float gd = ground_hit(o, d);
    AccumCell cell;
    if (hit.found && hit.t <= gd) {
      Vec3 c = clamp_sample(trace_path(o, d, hit, rng));
      cell = {c.x, c.y, c.z, 1, 0};
    } else if (gd < INF) {
      Vec3 p = o + d * gd;
      float light = ground_light(p, rng);
      cell.background = light;
      float f = clamp01(settings.reflection);
      if (f > 0) {
        Vec3 mo = p + Vec3{0, 0, scene.epsilon};
        Vec3 md{d.x, d.y, -d.z};
        TraceHit mh = closest_hit(scene, make_ray(mo, md));
        if (mh.found) {
          Vec3 c = clamp_sample(trace_path(mo, md, mh, rng)) * f;
          cell = {c.x, c.y, c.z, f, light * (1 - f)};
        }
      }
    } else {
      cell.background = 1;
    }
    return cell;
  }
};

}  // namespace

TraceHit intersect(const TraceScene& scene, Vec3 origin, Vec3 direction) {
  return closest_hit(scene, make_ray(origin, direction));
}

bool allow_avx_walks(bool allowed) {
  avx_walks.store(allowed, std::memory_order_relaxed);
  return HAS_AVX;
}

bool trace_pass(const TraceScene& scene, const TraceSettings& settings, const RenderCamera& camera, Accumulation& accum,
                unsigned threads, const std::atomic<bool>& cancel) {
  const Tracer tracer(scene, settings, camera, accum.width, accum.height);
  const std::uint32_t pass = accum.passes;
  auto row = [&](std::uint32_t y) {
    AccumCell* cells = accum.cells.data() + std::size_t{y} * accum.width;
    for (std::uint32_t x = 0; x < accum.width; ++x) {
      PixelRng rng(pass, x, y);
      AccumCell s = tracer.sample_pixel(x, y, rng);
      AccumCell& c = cells[x];
      c.r += s.r;
      c.g += s.g;
      c.b += s.b;
      c.coverage += s.coverage;
      c.background += s.background;
    }
  };
  if (threads < 2) {
    for (std::uint32_t y = 0; y < accum.height; ++y) {
      if (cancel.load()) break;
      row(y);
    }
  } else {
    // Rows are the unit of work: each is taken by one worker, which checks the flag before taking it.
    tbb::task_arena arena(static_cast<int>(threads));
    arena.execute([&] {
      tbb::parallel_for(
          tbb::blocked_range<std::uint32_t>(0, accum.height, 1),
          [&](const tbb::blocked_range<std::uint32_t>& rows) {
            for (std::uint32_t y = rows.begin(); y != rows.end(); ++y) {
              if (cancel.load()) return;
              row(y);
            }
          },
          tbb::simple_partitioner());
    });
  }
  if (cancel.load()) return false;
  ++accum.passes;
  return true;
}

namespace {

// Per cell: the mean model colour, and the coverage and background weights per pass.
struct AccumulationMeans {
  std::vector<Vec3> mean;
  std::vector<float> coverage;
  std::vector<float> background;
};

AccumulationMeans accumulation_means(const Accumulation& accum) {
  const std::size_t count = accum.cells.size();
  const float P = accum.passes == 0 ? 1.0f : static_cast<float>(accum.passes);
  AccumulationMeans m{std::vector<Vec3>(count), std::vector<float>(count), std::vector<float>(count)};
  for (std::size_t j = 0; j < count; ++j) {
    const AccumCell& c = accum.cells[j];
    m.mean[j] = c.coverage > 0 ? Vec3{c.r, c.g, c.b} / c.coverage : Vec3{};
    m.coverage[j] = c.coverage / P;
    m.background[j] = c.background / P;
  }
  return m;
}

// What the environment shows behind the model: the sky, and the Outdoor sun's disc.
Vec3 background_of(const TraceSettings& settings, Vec3 d) {
  Vec3 bg = sky_radiance(settings.environment_kind, settings.brightness, d);
  if (settings.environment_kind == 1)
    for (const TraceLight& l : settings.lights)
      if (dot(d, l.direction) >= l.cos_max) bg += l.radiance;
  return bg;
}

std::vector<std::uint8_t> tone_map_pixels(const AccumulationMeans& means, const Accumulation& accum,
                                          const TraceSettings& settings, const TraceCamera& cam) {
  const std::size_t count = means.mean.size();
  const float scale = std::exp2(settings.exposure);
  std::vector<std::uint8_t> out(count * 4);
  for (std::size_t j = 0; j < count; ++j) {
    const std::uint32_t x = static_cast<std::uint32_t>(j % accum.width);
    const std::uint32_t y = static_cast<std::uint32_t>(j / accum.width);
    Vec3 model = means.coverage[j] > 0 ? aces(means.mean[j] * scale) * means.coverage[j] : Vec3{};
    float w = accum.passes == 0 ? 1.0f : clamp01(means.background[j]);
    Vec3 color;
    float alpha = 1;
    switch (settings.background.mode) {
      case BackgroundMode::Environment: {
        Vec3 d = cam.forward;
        if (!cam.orthographic) {
          float sx = 2 * (static_cast<float>(x) + 0.5f) / cam.width - 1;
          float sy = 1 - 2 * (static_cast<float>(y) + 0.5f) / cam.height;
          Vec3 v = cam.forward + cam.right * (sx * cam.tan_half_fov * cam.aspect) + cam.up * (sy * cam.tan_half_fov);
          if (normalizable(v)) d = normalized(v);
        }
        color = model + aces(background_of(settings, d) * scale) * w;
        break;
      }
      case BackgroundMode::Color: color = model + settings.background.color * w; break;
      default:
        alpha = clamp01(1 - w);
        color = alpha > 1e-4f ? model / alpha : model;
        break;
    }
    out[j * 4 + 0] = encode_byte(color.x);
    out[j * 4 + 1] = encode_byte(color.y);
    out[j * 4 + 2] = encode_byte(color.z);
    out[j * 4 + 3] = alpha_byte(alpha);
  }
  return out;
}

}  // namespace

std::vector<std::uint8_t> resolve_image(const Accumulation& accum, const TraceSettings& settings,
                                        const RenderCamera& camera) {
  return tone_map_pixels(accumulation_means(accum), accum, settings,
                         make_trace_camera(camera, accum.width, accum.height, 0));
}

}  // namespace vx::raytrace
