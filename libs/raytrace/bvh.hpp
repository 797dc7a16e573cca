#pragma once
// The bounding volume hierarchy of both tracers: a top-down binned surface-area build with an in-place
// partition, giving flat nodes and the order in which the triangles are stored.
#include <cstdint>
#include <span>
#include <vector>

#include "raytrace/trace_records.hpp"

namespace vx::raytrace {

struct TriangleBox {
  Vec3 min;
  Vec3 max;
};

struct Bvh {
  std::vector<BvhNode> nodes;
  // Position k of the reordered triangle list holds input triangle order[k].
  std::vector<std::uint32_t> order;
};

inline constexpr std::uint32_t BVH_MAX_DEPTH = 60;

// Reserves room for `n` elements and asks for transparent huge pages over it while it is not yet
// written: traversals jump all over tens of megabytes of nodes and triangles, and small pages would
// spend much of that time in the TLB. The hierarchy's arrays are built in place this way and moved
// into the scene, never copied.
void advise_huge_pages(const void* data, std::size_t bytes);
template <class T>
void reserve_huge(std::vector<T>& v, std::size_t n) {
  v.reserve(n);
  advise_huge_pages(v.data(), n * sizeof(T));
}

// With no boxes: one all-zero node and an empty order.
Bvh build_bvh(std::span<const TriangleBox> boxes);

// The eight-wide nodes of a built hierarchy: each wide node takes the two children of a binary node and
// opens its inner child of the largest surface until it has eight, a subtree of at most 24 triangles
// being one leaf; slots still free then split such leaves of more than four triangles (one pack). A
// binary leaf stays one leaf whatever its size. Children stay in
// the binary tree's left-to-right order, so a left-first walk meets the leaves in the same order. A
// hierarchy whose root is a leaf gives one wide node with that leaf in its first slot; no triangles
// (an all-zero root with count 0) give no wide nodes.
std::vector<WideNode> widen_bvh(std::span<const BvhNode> nodes);

// Copies the wide leaves' triangles into packs of four, in node order, and points each leaf at its
// packs: `child` becomes its first pack and `count` the number of packs. A leaf's triangles keep their
// order, lane by lane.
std::vector<TrianglePack> pack_wide_leaves(std::vector<WideNode>& nodes, std::span<const Triangle> triangles);

}  // namespace vx::raytrace
