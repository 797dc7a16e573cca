#include "render/pick_index.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tessellate/display_mesh.hpp"

namespace vx::render {

namespace {

using F3 = Point3f;

F3 sub(F3 a, F3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
float dot(F3 a, F3 b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
F3 cross(F3 a, F3 b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }

constexpr std::uint32_t kLeafSize = 4;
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

// The ray as the box test takes it: per axis the inverse direction and which bound it meets first.
struct Probe {
  F3 origin;
  F3 inverse;
  int negative[3];
};

// Where the ray enters the box, when it does so no later than `limit`. A direction of zero along an axis
// gives infinite or NaN bounds there, which the max and min below pass over: the axis constrains nothing
// when the origin lies within the slab and rejects the box otherwise.
bool enters(const PickIndex::Node& node, const Probe& ray, float limit, float& entry) {
  float near = 0.0f, far = limit;
  for (int k = 0; k < 3; ++k) {
    const float a = ray.negative[k] ? node.hi[k] : node.lo[k];
    const float b = ray.negative[k] ? node.lo[k] : node.hi[k];
    near = std::max(near, (a - ray.origin[k]) * ray.inverse[k]);
    far = std::min(far, (b - ray.origin[k]) * ray.inverse[k]);
  }
  entry = near;
  return near <= far;
}

}  // namespace

std::optional<float> ray_triangle_distance(const Ray& ray, const Point3f& a, const Point3f& e1, const Point3f& e2) {
  const F3 p = cross(ray.direction, e2);
  const float det = dot(e1, p);
  if (std::fabs(det) < 1e-9f) return std::nullopt;
  const F3 s = sub(ray.origin, a);
  const float u = dot(s, p) / det;
  if (!(u >= 0.0f && u <= 1.0f)) return std::nullopt;
  const F3 q = cross(s, e1);
  const float v = dot(ray.direction, q) / det;
  if (v < 0.0f || u + v > 1.0f) return std::nullopt;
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
  if (triangles_.empty()) return;
  std::vector<std::uint32_t> order(triangles_.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  nodes_.reserve(2 * triangles_.size() / kLeafSize + 1);
  Builder{triangles_, centres, order, nodes_}.build(0, static_cast<std::uint32_t>(triangles_.size()));
  std::vector<Triangle> ordered(triangles_.size());
  for (std::size_t i = 0; i < order.size(); ++i) ordered[i] = triangles_[order[i]];
  triangles_ = std::move(ordered);
}

MeshHit PickIndex::hit(const Ray& ray, const std::optional<SectionPlane>& plane,
                       const std::vector<std::uint32_t>& hidden_faces) const {
  MeshHit best;
  if (nodes_.empty()) return best;
  std::uint32_t best_index = 0;
  Probe probe{ray.origin, {1.0f / ray.direction[0], 1.0f / ray.direction[1], 1.0f / ray.direction[2]}, {}};
  for (int k = 0; k < 3; ++k) probe.negative[k] = std::signbit(ray.direction[k]) ? 1 : 0;
  const float unbounded = std::numeric_limits<float>::infinity();
  float entry = 0.0f;
  if (!enters(nodes_[0], probe, unbounded, entry)) return best;
  struct Pending {
    std::uint32_t node;
    float entry;
  };
  Pending stack[128];  // more than the deepest tree: each level leaves at most one pending node
  int depth = 0;
  stack[depth++] = {0, entry};
  while (depth > 0) {
    const Pending next = stack[--depth];
    // Ties go to the lower triangle index, so a box entered exactly at the best distance still counts.
    if (best.found && next.entry > best.distance) continue;
    const Node& node = nodes_[next.node];
    if (node.count > 0) {
      for (std::uint32_t i = node.first; i < node.first + node.count; ++i) {
        const Triangle& t = triangles_[i];
        const auto d = ray_triangle_distance(ray, t.a, t.e1, t.e2);
        if (!d) continue;
        if (best.found && (*d > best.distance || (*d == best.distance && t.index > best_index))) continue;
        if (std::binary_search(hidden_faces.begin(), hidden_faces.end(), t.face)) continue;
        const F3 h{ray.origin[0] + *d * ray.direction[0], ray.origin[1] + *d * ray.direction[1],
                   ray.origin[2] + *d * ray.direction[2]};
        if (plane && dot(plane->normal, h) > plane->offset) continue;
        best = MeshHit{true, t.face, h, *d};
        best_index = t.index;
      }
      continue;
    }
    const float limit = best.found ? best.distance : unbounded;
    const std::uint32_t first = next.node + 1, second = node.first;
    float e1 = 0.0f, e2 = 0.0f;
    const bool in1 = enters(nodes_[first], probe, limit, e1);
    const bool in2 = enters(nodes_[second], probe, limit, e2);
    // The nearer child goes on top so that it is searched first.
    if (in1 && in2) {
      if (e1 <= e2) {
        stack[depth++] = {second, e2};
        stack[depth++] = {first, e1};
      } else {
        stack[depth++] = {first, e1};
        stack[depth++] = {second, e2};
      }
    } else if (in1) {
      stack[depth++] = {first, e1};
    } else if (in2) {
      stack[depth++] = {second, e2};
    }
  }
  return best;
}

std::shared_ptr<const PickIndex> pick_index_for(PickIndexSlot& slot,
                                                const std::shared_ptr<const tessellate::DisplayMesh>& mesh) {
  if (!mesh) return nullptr;
  std::lock_guard guard(slot.lock);
  if (!slot.index || slot.mesh.lock() != mesh) {
    slot.index = std::make_shared<const PickIndex>(*mesh);
    slot.mesh = mesh;
  }
  return slot.index;
}

std::shared_ptr<PickIndexSlot> new_pick_index_slot() { return std::make_shared<PickIndexSlot>(); }

}  // namespace vx::render
