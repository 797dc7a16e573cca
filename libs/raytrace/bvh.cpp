#include "raytrace/bvh.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <sys/mman.h>

namespace vx::raytrace {

namespace {

constexpr int BINS = 16;
// Binary subtrees of at most this many triangles become one leaf of the wide hierarchy (split again
// while their node has slots free): fewer, fuller levels cost fewer dependent loads per ray than the
// extra triangle tests.
constexpr std::uint32_t WIDE_LEAF = 24;

struct Box {
  Vec3 min{INFINITY, INFINITY, INFINITY};
  Vec3 max{-INFINITY, -INFINITY, -INFINITY};
  void grow(Vec3 lo, Vec3 hi) {
    min = materials::vmin(min, lo);
    max = materials::vmax(max, hi);
  }
};

float half_area(const Box& b) {
  float dx = std::fmax(b.max.x - b.min.x, 0.0f);
  float dy = std::fmax(b.max.y - b.min.y, 0.0f);
  float dz = std::fmax(b.max.z - b.min.z, 0.0f);
  return dx * dy + dy * dz + dz * dx;
}

struct Builder {
  std::span<const TriangleBox> boxes;
  std::vector<Vec3> centroids;
  std::vector<BvhNode>& nodes;
  std::vector<std::uint32_t>& order;

  static int bin_of(float c, float cmin, float scale) {
    float f = std::floor((c - cmin) * scale);
    if (!(f > 0)) return 0;  // negative and NaN
    return f >= BINS - 1 ? BINS - 1 : static_cast<int>(f);
  }

  std::uint32_t node(std::uint32_t first, std::uint32_t n, std::uint32_t depth) {
    Box box, cbox;
    for (std::uint32_t k = first; k < first + n; ++k) {
      const TriangleBox& b = boxes[order[k]];
      box.grow(b.min, b.max);
      Vec3 c = centroids[order[k]];
      cbox.grow(c, c);
    }
    std::uint32_t index = static_cast<std::uint32_t>(nodes.size());
    nodes.push_back(BvhNode{box.min, box.max, first, n});
    if (n < 5 || depth >= BVH_MAX_DEPTH) return index;

    Vec3 ext = cbox.max - cbox.min;
    int axis = (ext.y <= ext.x && ext.z <= ext.x) ? 0 : (ext.y >= ext.z ? 1 : 2);
    float extent = ext[axis];
    std::uint32_t mid;
    if (!(extent > 1e-12f)) {
      mid = n / 2;
    } else {
      float cmin = cbox.min[axis];
      float scale = static_cast<float>(BINS) / extent;
      std::array<std::uint32_t, BINS> counts{};
      std::array<Box, BINS> bins{};
      for (std::uint32_t k = first; k < first + n; ++k) {
        int b = bin_of(centroids[order[k]][axis], cmin, scale);
        ++counts[b];
        bins[b].grow(boxes[order[k]].min, boxes[order[k]].max);
      }
      // Left sweep: count and box of bins 0..j-1; right sweep: bins j..15.
      std::array<float, BINS> left_cost{}, right_cost{};
      std::array<std::uint32_t, BINS> left_n{}, right_n{};
      Box acc;
      std::uint32_t cnt = 0;
      for (int j = 1; j < BINS; ++j) {
        acc.grow(bins[j - 1].min, bins[j - 1].max);
        cnt += counts[j - 1];
        left_n[j] = cnt;
        left_cost[j] = static_cast<float>(cnt) * half_area(acc);
      }
      acc = Box{};
      cnt = 0;
      for (int j = BINS - 1; j >= 1; --j) {
        acc.grow(bins[j].min, bins[j].max);
        cnt += counts[j];
        right_n[j] = cnt;
        right_cost[j] = static_cast<float>(cnt) * half_area(acc);
      }
      int best = -1;
      float best_cost = std::numeric_limits<float>::infinity();
      for (int j = 1; j < BINS; ++j) {
        if (left_n[j] == 0 || right_n[j] == 0) continue;
        float cost = left_cost[j] + right_cost[j];
        if (best < 0 || cost < best_cost) {
          best = j;
          best_cost = cost;
        }
      }
      if (best < 0) {
        if (n <= 16) return index;
        mid = n / 2;
      } else {
        if (n <= 16 && best_cost >= static_cast<float>(n) * half_area(box)) return index;
        std::uint32_t left = first;
        for (std::uint32_t k = first; k < first + n; ++k) {
          if (bin_of(centroids[order[k]][axis], cmin, scale) < best) std::swap(order[k], order[left++]);
        }
        mid = left - first;
        if (mid == 0 || mid == n) mid = n / 2;
      }
    }
    node(first, mid, depth + 1);
    std::uint32_t right = node(first + mid, n - mid, depth + 1);
    nodes[index].offset = right;
    nodes[index].count = 0;
    return index;
  }
};

struct Widener {
  std::span<const BvhNode> nodes;
  std::vector<WideNode>& out;
  // Per binary node: the first triangle and the number of triangles below it.
  std::vector<std::uint32_t> first, total;

  void ranges(std::uint32_t k) {
    const BvhNode& n = nodes[k];
    if (n.count > 0) {
      first[k] = n.offset;
      total[k] = n.count;
      return;
    }
    ranges(k + 1);
    ranges(n.offset);
    first[k] = first[k + 1];
    total[k] = total[k + 1] + total[n.offset];
  }
  // A binary leaf stays whole whatever its size (the depth limit may leave more than WIDE_LEAF): its
  // offset is a triangle, not a child to open.
  bool leaf(std::uint32_t k) const { return nodes[k].count > 0 || total[k] <= WIDE_LEAF; }

  std::uint32_t wide(std::array<std::uint32_t, WIDE> kids, int n) {
    // Open the inner child of the largest surface while there is room.
    while (n < WIDE) {
      int best = -1;
      float best_area = -1;
      for (int i = 0; i < n; ++i) {
        const BvhNode& c = nodes[kids[i]];
        if (leaf(kids[i])) continue;
        float a = half_area(Box{c.bmin, c.bmax});
        if (a > best_area) {
          best = i;
          best_area = a;
        }
      }
      // Then, while slots are left, the small subtrees that would fill more than one pack: their
      // halves cost one box test more in this node but fewer triangle tests.
      if (best < 0)
        for (int i = 0; i < n; ++i) {
          const BvhNode& c = nodes[kids[i]];
          if (c.count > 0 || total[kids[i]] <= 4) continue;
          float a = half_area(Box{c.bmin, c.bmax});
          if (a > best_area) {
            best = i;
            best_area = a;
          }
        }
      if (best < 0) break;
      const std::uint32_t opened = kids[best];
      for (int i = n; i > best + 1; --i) kids[i] = kids[i - 1];
      kids[best] = opened + 1;
      kids[best + 1] = nodes[opened].offset;
      ++n;
    }
    const std::uint32_t index = static_cast<std::uint32_t>(out.size());
    out.emplace_back();
    for (int i = 0; i < WIDE; ++i) {
      WideNode& w = out[index];
      if (i >= n) {
        for (int a = 0; a < 3; ++a) {
          w.bounds[2 * a][i] = INFINITY;
          w.bounds[2 * a + 1][i] = -INFINITY;
        }
        w.child[i] = 0;
        w.count[i] = 0;
        continue;
      }
      const BvhNode& c = nodes[kids[i]];
      for (int a = 0; a < 3; ++a) {
        w.bounds[2 * a][i] = c.bmin[a];
        w.bounds[2 * a + 1][i] = c.bmax[a];
      }
      if (leaf(kids[i])) {
        w.child[i] = first[kids[i]];
        w.count[i] = total[kids[i]];
      } else {
        const std::uint32_t sub = wide({kids[i] + 1, c.offset}, 2);
        out[index].child[i] = sub;
        out[index].count[i] = 0;
      }
    }
    return index;
  }
};

}  // namespace

void advise_huge_pages(const void* data, std::size_t bytes) {
  constexpr std::uintptr_t huge = 2u << 20;
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + huge - 1) & ~(huge - 1);
  const std::uintptr_t last = (begin + bytes) & ~(huge - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

std::vector<WideNode> widen_bvh(std::span<const BvhNode> nodes) {
  std::vector<WideNode> out;
  if (nodes.empty()) return out;
  const BvhNode& root = nodes[0];
  if (root.count == 0 && nodes.size() == 1) return out;  // the empty hierarchy
  reserve_huge(out, nodes.size() / 3 + 1);
  Widener w{nodes, out, std::vector<std::uint32_t>(nodes.size()), std::vector<std::uint32_t>(nodes.size())};
  w.ranges(0);
  if (root.count > 0) w.wide({0}, 1);
  else w.wide({1, root.offset}, 2);
  return out;
}

std::vector<TrianglePack> pack_wide_leaves(std::vector<WideNode>& nodes, std::span<const Triangle> triangles) {
  std::size_t total = 0;
  for (const WideNode& n : nodes)
    for (int i = 0; i < WIDE; ++i) total += (n.count[i] + 3) / 4;
  std::vector<TrianglePack> packs;
  reserve_huge(packs, total);
  for (WideNode& n : nodes)
    for (int i = 0; i < WIDE; ++i) {
      if (n.count[i] == 0) continue;
      const std::uint32_t first = n.child[i], count = n.count[i];
      n.child[i] = static_cast<std::uint32_t>(packs.size());
      n.count[i] = (count + 3) / 4;
      for (std::uint32_t k = 0; k < count; k += 4) {
        TrianglePack& p = packs.emplace_back();
        for (int lane = 0; lane < 4; ++lane) {
          const bool used = k + static_cast<std::uint32_t>(lane) < count;
          const std::uint32_t t = used ? first + k + static_cast<std::uint32_t>(lane) : first;
          p.triangle[lane] = t;
          for (int a = 0; a < 3; ++a) {
            p.v0[a][lane] = used ? triangles[t].v0[a] : 0.0f;
            p.e1[a][lane] = used ? triangles[t].e1[a] : 0.0f;
            p.e2[a][lane] = used ? triangles[t].e2[a] : 0.0f;
          }
        }
      }
    }
  return packs;
}

Bvh build_bvh(std::span<const TriangleBox> boxes) {
  Bvh bvh;
  if (boxes.empty()) {
    bvh.nodes.push_back(BvhNode{});
    return bvh;
  }
  std::uint32_t n = static_cast<std::uint32_t>(boxes.size());
  bvh.order.resize(n);
  for (std::uint32_t i = 0; i < n; ++i) bvh.order[i] = i;
  // Leaves of a few triangles make about 0.7 nodes a triangle; pages of the room not used are never
  // touched.
  reserve_huge(bvh.nodes, std::size_t{n} + 1);
  Builder b{boxes, {}, bvh.nodes, bvh.order};
  b.centroids.resize(n);
  for (std::uint32_t i = 0; i < n; ++i) b.centroids[i] = (boxes[i].min + boxes[i].max) * 0.5f;
  b.node(0, n, 0);
  return bvh;
}

}  // namespace vx::raytrace
