#include "raytrace/bvh.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <span>
#include <utility>

#include "raytrace/cpu_tracer.hpp"
#include "scenes.hpp"

namespace vx::raytrace {
namespace {

TriangleBox box_at(Vec3 c, float h = 0.5f) { return {c - Vec3{h, h, h}, c + Vec3{h, h, h}}; }

TEST(Bvh, EmptyInputGivesOneZeroNode) {
  Bvh b = build_bvh({});
  ASSERT_EQ(b.nodes.size(), 1u);
  EXPECT_EQ(b.nodes[0], BvhNode{});
  EXPECT_TRUE(b.order.empty());
}

TEST(Bvh, FewBoxesMakeOneLeafOverTheirUnion) {
  for (std::uint32_t n = 1; n <= 4; ++n) {
    std::vector<TriangleBox> boxes;
    for (std::uint32_t i = 0; i < n; ++i) boxes.push_back(box_at({static_cast<float>(i) * 3, 0, 0}));
    Bvh b = build_bvh(boxes);
    ASSERT_EQ(b.nodes.size(), 1u) << n;
    EXPECT_EQ(b.nodes[0].count, n);
    EXPECT_EQ(b.nodes[0].offset, 0u);
    EXPECT_EQ(b.nodes[0].bmin, (Vec3{-0.5f, -0.5f, -0.5f}));
    EXPECT_EQ(b.nodes[0].bmax, (Vec3{static_cast<float>(n - 1) * 3 + 0.5f, 0.5f, 0.5f}));
  }
}

TEST(Bvh, SmallNodeStaysLeafWhenSplittingCostsMore) {
  // Boxes spread along x but huge in y and z: in single precision every split's half-areas equal the
  // node's, so no split is cheaper than testing all eight.
  std::vector<TriangleBox> boxes;
  for (int i = 0; i < 8; ++i) {
    float x = static_cast<float>(i);
    boxes.push_back({{x - 0.5f, 0, 0}, {x + 0.5f, 1e9f, 1e9f}});
  }
  Bvh b = build_bvh(boxes);
  ASSERT_EQ(b.nodes.size(), 1u);
  EXPECT_EQ(b.nodes[0].count, 8u);
  // The same spread with small boxes splits.
  for (TriangleBox& t : boxes) t.max.y = t.max.z = 1;
  EXPECT_GT(build_bvh(boxes).nodes.size(), 1u);
}

TEST(Bvh, CoincidentCentroidsSplitByCountKeepingTheOrder) {
  std::vector<TriangleBox> boxes;
  for (int i = 0; i < 37; ++i) boxes.push_back(box_at({0, 0, 0}, 0.1f * static_cast<float>(i + 1)));
  Bvh b = build_bvh(boxes);
  for (std::uint32_t i = 0; i < 37; ++i) EXPECT_EQ(b.order[i], i);
  // Walk the tree: inner nodes split their count in floor(n/2) and the rest; leaves hold fewer than 5.
  std::function<std::uint32_t(std::uint32_t)> count = [&](std::uint32_t k) -> std::uint32_t {
    const BvhNode& n = b.nodes[k];
    if (n.count > 0) {
      EXPECT_LT(n.count, 5u);
      return n.count;
    }
    std::uint32_t l = count(k + 1), r = count(n.offset);
    EXPECT_EQ(l, (l + r) / 2);
    return l + r;
  };
  EXPECT_EQ(count(0), 37u);
}

TEST(Bvh, TiesOfExtentChooseXThenY) {
  // Centroids spread equally on x and y (and less on z): the first split is along x, so the left half
  // holds the boxes with the smaller x.
  std::vector<TriangleBox> boxes;
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j)
      boxes.push_back(box_at({static_cast<float>(i) * 10, static_cast<float>(j) * 10, 0}, 0.1f));
  Bvh b = build_bvh(boxes);
  ASSERT_EQ(b.nodes[0].count, 0u);
  EXPECT_LE(b.nodes[1].bmax.x, 25.0f);
  EXPECT_GE(b.nodes[b.nodes[0].offset].bmin.x, 25.0f);
}

TEST(Bvh, NodesCoverTheirTrianglesAndLeavesAreContiguous) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-50, 50), s(0, 3);
  std::vector<TriangleBox> boxes;
  for (int i = 0; i < 3000; ++i) {
    Vec3 c{u(rng), u(rng), u(rng) * 0.1f};
    Vec3 h{s(rng), s(rng), s(rng)};
    boxes.push_back({c - h, c + h});
  }
  Bvh b = build_bvh(boxes);
  std::vector<std::uint32_t> sorted = b.order;
  std::sort(sorted.begin(), sorted.end());
  for (std::uint32_t i = 0; i < sorted.size(); ++i) ASSERT_EQ(sorted[i], i);
  std::vector<int> covered(boxes.size(), 0);
  std::function<void(std::uint32_t, std::uint32_t)> walk = [&](std::uint32_t k, std::uint32_t depth) {
    const BvhNode& n = b.nodes[k];
    if (n.count > 0) {
      EXPECT_TRUE(n.count <= 16 || depth >= BVH_MAX_DEPTH);
      for (std::uint32_t p = n.offset; p < n.offset + n.count; ++p) {
        ++covered[p];
        const TriangleBox& t = boxes[b.order[p]];
        EXPECT_LE(n.bmin.x, t.min.x);
        EXPECT_GE(n.bmax.z, t.max.z);
      }
      return;
    }
    for (std::uint32_t child : {k + 1, n.offset}) {
      const BvhNode& c = b.nodes[child];
      EXPECT_LE(n.bmin.x, c.bmin.x);
      EXPECT_LE(n.bmin.y, c.bmin.y);
      EXPECT_GE(n.bmax.y, c.bmax.y);
      EXPECT_GE(n.bmax.z, c.bmax.z);
      walk(child, depth + 1);
    }
  };
  walk(0, 0);
  for (int c : covered) EXPECT_EQ(c, 1);
}

// Brute-force closest hit over the same triangles, with the tracer's triangle test.
TraceHit brute_force(const TraceScene& scene, Vec3 o, Vec3 d) {
  TraceHit best;
  for (std::uint32_t k = 0; k < scene.triangles.size(); ++k) {
    TraceScene one;
    one.triangles = {scene.triangles[k]};
    one.shading = {scene.shading[k]};
    const Triangle& t = scene.triangles[k];
    Vec3 lo = materials::vmin(t.v0, materials::vmin(t.v0 + t.e1, t.v0 + t.e2));
    Vec3 hi = materials::vmax(t.v0, materials::vmax(t.v0 + t.e1, t.v0 + t.e2));
    one.nodes = {BvhNode{lo, hi, 0, 1}};
    TraceHit h = intersect(one, o, d);
    if (h.found && h.t < best.t) best = TraceHit{true, h.t, h.u, h.v, k};
  }
  return best;
}

TEST(Bvh, ClosestHitAgreesWithBruteForce) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(-10, 10), s(-1, 1);
  SceneMesh mesh;
  for (int i = 0; i < 400; ++i) {
    Vec3 c{u(rng), u(rng), u(rng)};
    for (int k = 0; k < 3; ++k) mesh.positions.push_back({c.x + 3 * s(rng), c.y + 3 * s(rng), c.z + 3 * s(rng)});
    for (int k = 0; k < 3; ++k) mesh.indices.push_back(static_cast<std::uint32_t>(i * 3 + k));
  }
  testing::add_box(mesh, {-3, -3, -3}, {3, 3, 3});  // axis-aligned faces for the rays along axes
  TraceScene scene = testing::scene_of(mesh, {});
  int hits = 0;
  for (int r = 0; r < 600; ++r) {
    Vec3 o{u(rng) / 2, u(rng) / 2, u(rng) / 2};
    Vec3 d{s(rng), s(rng), s(rng)};
    if (r % 3 == 0) d = Vec3{0, 0, 0}, d[r % 9 / 3] = r % 2 ? 1.0f : -1.0f;  // along an axis
    if (!materials::normalizable(d)) continue;
    d = materials::normalized(d);
    TraceHit a = intersect(scene, o, d), b = brute_force(scene, o, d);
    ASSERT_EQ(a.found, b.found) << r;
    if (a.found) {
      ++hits;
      EXPECT_FLOAT_EQ(a.t, b.t) << r;
    }
  }
  EXPECT_GT(hits, 400);
}

TEST(Bvh, RayTouchingABoxCornerEntersIt) {
  SceneMesh mesh;
  mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  mesh.indices = {0, 1, 2};
  TraceScene scene = testing::scene_of(mesh, {});
  // The box is flat in z: a ray along -z enters it at one distance (near = far).
  TraceHit h = intersect(scene, {0.25f, 0.25f, 1}, {0, 0, -1});
  ASSERT_TRUE(h.found);
  EXPECT_FLOAT_EQ(h.t, 1);
  // Starting over the box corner: two slab distances are 0 x infinity, which the test ignores.
  TraceHit corner = intersect(scene, {0, 0, 1}, {0, 0, -1});
  EXPECT_TRUE(corner.found);
}

TEST(WideBvh, EmptyAndSingleLeafHierarchies) {
  EXPECT_TRUE(widen_bvh(build_bvh({}).nodes).empty());
  std::vector<TriangleBox> boxes{box_at({0, 0, 0}), box_at({3, 0, 0})};
  std::vector<WideNode> w = widen_bvh(build_bvh(boxes).nodes);
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0].child[0], 0u);
  EXPECT_EQ(w[0].count[0], 2u);
  EXPECT_EQ(w[0].bounds[1][0], 3.5f);  // max x of the leaf
  for (int i = 1; i < WIDE; ++i) {
    EXPECT_EQ(w[0].count[i], 0u);
    EXPECT_GT(w[0].bounds[0][i], w[0].bounds[1][i]);  // empty box
  }
}

// The leaves of a wide hierarchy met by a left-first walk, as (first triangle, count), each checked to
// lie within its slot's box.
std::vector<std::pair<std::uint32_t, std::uint32_t>> wide_leaf_runs(const std::vector<WideNode>& w, const Bvh& b,
                                                                    std::span<const TriangleBox> boxes) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;
  std::function<void(std::uint32_t)> walk = [&](std::uint32_t k) {
    const WideNode& n = w[k];
    for (int i = 0; i < WIDE; ++i) {
      if (n.bounds[0][i] > n.bounds[1][i]) continue;  // unused slot
      if (n.count[i] == 0) {
        ASSERT_GT(n.child[i], k);
        ASSERT_LT(n.child[i], w.size());
        walk(n.child[i]);
        continue;
      }
      for (std::uint32_t p = n.child[i]; p < n.child[i] + n.count[i]; ++p) {
        ASSERT_LT(p, b.order.size());
        const TriangleBox& t = boxes[b.order[p]];
        EXPECT_LE(n.bounds[0][i], t.min.x);
        EXPECT_GE(n.bounds[1][i], t.max.x);
        EXPECT_LE(n.bounds[4][i], t.min.z);
        EXPECT_GE(n.bounds[5][i], t.max.z);
      }
      runs.emplace_back(n.child[i], n.count[i]);
    }
  };
  walk(0);
  return runs;
}

// The runs follow one another from triangle 0 to the last.
void expect_consecutive(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& runs, std::size_t total) {
  std::uint32_t next = 0;
  for (auto [first, count] : runs) {
    ASSERT_EQ(first, next);
    next += count;
  }
  EXPECT_EQ(next, total);
}

TEST(WideBvh, LeavesCoverEveryTriangleOnceInTheBinaryOrder) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> u(-50, 50), s(0, 2);
  std::vector<TriangleBox> boxes;
  for (int i = 0; i < 5000; ++i) {
    Vec3 c{u(rng), u(rng), u(rng)};
    Vec3 h{s(rng), s(rng), s(rng)};
    boxes.push_back({c - h, c + h});
  }
  Bvh b = build_bvh(boxes);
  std::vector<WideNode> w = widen_bvh(b.nodes);
  ASSERT_FALSE(w.empty());
  EXPECT_LT(w.size(), b.nodes.size() / 4);
  expect_consecutive(wide_leaf_runs(w, b, boxes), boxes.size());
}

TEST(WideBvh, FreeSlotsSplitLeavesOfMoreThanOnePack) {
  // Four clusters of four boxes: the binary tree splits them 8 | 8, then 4 | 4. The two subtrees of
  // eight would each be a leaf of two packs; with slots free the root takes the four clusters.
  std::vector<TriangleBox> boxes;
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i < 4; ++i) boxes.push_back(box_at({10.0f * static_cast<float>(c) + 0.1f * static_cast<float>(i), 0, 0}, 0.2f));
  Bvh b = build_bvh(boxes);
  std::vector<WideNode> w = widen_bvh(b.nodes);
  ASSERT_EQ(w.size(), 1u);
  const auto runs = wide_leaf_runs(w, b, boxes);
  expect_consecutive(runs, boxes.size());
  ASSERT_EQ(runs.size(), 4u);
  for (auto [first, count] : runs) EXPECT_EQ(count, 4u) << first;
}

TEST(WideBvh, BinaryLeafOfManyTrianglesStaysOneLeaf) {
  // Twelve slivers that no split makes cheaper (as in SmallNodeStaysLeafWhenSplittingCostsMore) beside
  // small boxes: the hierarchy has an inner root and a binary leaf of twelve, three packs, which the
  // wide node's free slots must not open like an inner node.
  std::vector<TriangleBox> boxes;
  for (int i = 0; i < 12; ++i) {
    float x = static_cast<float>(i);
    boxes.push_back({{x - 0.5f, 0, 0}, {x + 0.5f, 1e9f, 1e9f}});
  }
  for (int i = 0; i < 40; ++i) boxes.push_back(box_at({-100.0f - 3.0f * static_cast<float>(i), 0, 0}));
  Bvh b = build_bvh(boxes);
  ASSERT_EQ(b.nodes[0].count, 0u);
  ASSERT_TRUE(std::ranges::any_of(b.nodes, [](const BvhNode& n) { return n.count == 12; }));
  std::vector<WideNode> w = widen_bvh(b.nodes);
  const auto runs = wide_leaf_runs(w, b, boxes);
  expect_consecutive(runs, boxes.size());
  EXPECT_TRUE(std::ranges::any_of(runs, [](auto r) { return r.second == 12; }));
}

TEST(WideBvh, LeavesArePackedFourByFourInTheirOrder) {
  SceneMesh mesh;
  testing::add_sphere(mesh, {0, 0, 0}, 2, 12, 24);
  TraceScene scene = testing::scene_of(mesh, {});
  std::vector<WideNode> wide = widen_bvh(scene.nodes);
  const std::vector<WideNode> before = wide;
  std::vector<TrianglePack> packs = pack_wide_leaves(wide, scene.triangles);
  std::uint32_t next_pack = 0;
  for (std::size_t k = 0; k < wide.size(); ++k)
    for (int i = 0; i < WIDE; ++i) {
      if (before[k].count[i] == 0) {
        EXPECT_EQ(wide[k].child[i], before[k].child[i]);
        continue;
      }
      const std::uint32_t n = before[k].count[i];
      ASSERT_EQ(wide[k].child[i], next_pack);
      ASSERT_EQ(wide[k].count[i], (n + 3) / 4);
      for (std::uint32_t j = 0; j < 4 * wide[k].count[i]; ++j) {
        const TrianglePack& p = packs[next_pack + j / 4];
        const int lane = static_cast<int>(j % 4);
        if (j < n) {
          const Triangle& t = scene.triangles[before[k].child[i] + j];
          EXPECT_EQ(p.triangle[lane], before[k].child[i] + j);
          EXPECT_EQ(p.v0[2][lane], t.v0.z);
          EXPECT_EQ(p.e2[0][lane], t.e2.x);
        } else {
          EXPECT_EQ(p.e1[1][lane], 0.0f);  // an unused lane never hits
          EXPECT_EQ(p.e2[2][lane], 0.0f);
        }
      }
      next_pack += wide[k].count[i];
    }
  EXPECT_EQ(next_pack, packs.size());
}

TEST(WideBvh, WalksAgreeWithTheBinaryHierarchy) {
  SceneMesh mesh;
  testing::add_sphere(mesh, {0, 0, 0}, 2, 40, 80);
  testing::add_box(mesh, {-3, -3, -3}, {3, 3, -2.5f});
  TraceScene wide = testing::scene_of(mesh, {});
  ASSERT_FALSE(wide.wide_nodes.empty());
  TraceScene binary = wide;
  binary.wide_nodes.clear();
  // Both box tests of the wide walk: eight at once (where the processor has AVX) and four at a time.
  const bool has_avx = allow_avx_walks(true);
  for (bool avx : {true, false}) {
    if (avx && !has_avx) continue;
    allow_avx_walks(avx);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-1, 1);
    int hits = 0;
    for (int r = 0; r < 2000; ++r) {
      Vec3 o = materials::normalized(Vec3{u(rng), u(rng), u(rng)}) * 8.0f;
      Vec3 d = Vec3{u(rng), u(rng), u(rng)} * 2.0f - o;
      if (r % 5 == 0) o = {u(rng), u(rng), 6}, d = {0, 0, -1};  // straight down, two zero components
      if (r % 7 == 0) o = Vec3{u(rng), u(rng), u(rng)} * 0.3f;  // from inside: boxes entered at 0
      d = materials::normalized(d);
      TraceHit a = intersect(wide, o, d), b = intersect(binary, o, d);
      ASSERT_EQ(a.found, b.found) << avx << " " << r;
      if (!a.found) continue;
      ++hits;
      EXPECT_EQ(a.t, b.t) << avx << " " << r;
      EXPECT_EQ(a.triangle, b.triangle) << avx << " " << r;
      EXPECT_EQ(a.u, b.u) << avx << " " << r;
    }
    EXPECT_GT(hits, 1000) << avx;
  }
  allow_avx_walks(true);
}

}  // namespace
}  // namespace vx::raytrace
