#pragma once
// The ray pick's bounding-volume hierarchy over a display mesh's triangles: built once per mesh and kept
// beside the viewport, it finds the very hit that walking every triangle finds, in logarithmic time.
// A large mesh is indexed on a worker thread as soon as it is installed, so that the view never waits
// for it; a small one by its first pick.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "render/projection.hpp"

namespace vx::tessellate {
struct DisplayMesh;
}

namespace vx::render {

class PickIndex {
 public:
  // Triangles naming a vertex that does not exist, or with a coordinate that is not finite, are left out:
  // the ray test never hits them either.
  explicit PickIndex(const tessellate::DisplayMesh& mesh);

  // The nearest triangle along the ray (the first in index order among equal ones), skipping hidden
  // faces (ascending) and hits cut by the section plane.
  MeshHit hit(const Ray& ray, const std::optional<SectionPlane>& plane,
              const std::vector<std::uint32_t>& hidden_faces) const;
  // The same, written in place: a pick answering from several calls down copies nothing on the way.
  void hit(const Ray& ray, const std::optional<SectionPlane>& plane, const std::vector<std::uint32_t>& hidden_faces,
           MeshHit& out) const;

  // The same hit with the triangle it lies on, by its place in the mesh's triangle list (0 for none).
  struct Nearest {
    MeshHit hit;
    std::uint32_t triangle = 0;
  };
  Nearest nearest(const Ray& ray, const std::optional<SectionPlane>& plane,
                  const std::vector<std::uint32_t>& hidden_faces) const;

  std::size_t triangle_count() const { return count_; }

  struct Triangle {
    Point3f a, e1, e2;  // a corner and the edges from it, as the ray test takes them
    std::uint32_t index = 0;
    std::uint32_t face = 0;
  };
  // The binary tree the build makes first: inner nodes have count 0, their first child next to them and
  // the second at `first`; leaves hold triangles_[first, first + count).
  struct Node {
    Point3f lo, hi;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
  };

  static constexpr int kWidth = 8;
  // What the search walks, the binary tree gathered eight children to a node (boxes by axis, then child):
  // a child flagged in `leaves` is the pack `child`; any other is the node `child`; an unused slot has an
  // inverted box, which no ray enters.
  struct Wide {
    alignas(32) float lo[3][kWidth];
    alignas(32) float hi[3][kWidth];
    std::uint32_t child[kWidth] = {};
    std::uint32_t leaves = 0;
  };

  // A leaf's triangles, one per lane (coordinates by axis, then lane), tested together; unused lanes have
  // no area.
  struct Pack {
    alignas(32) float a[3][kWidth];
    alignas(32) float e1[3][kWidth];
    alignas(32) float e2[3][kWidth];
    std::uint32_t index[kWidth];
    std::uint32_t face[kWidth];
  };

 private:
  void search(const Ray& ray, const std::optional<SectionPlane>& plane, const std::vector<std::uint32_t>& hidden_faces,
              MeshHit& hit, std::uint32_t& triangle) const;
  std::uint32_t collapse(std::uint32_t node);
  std::uint32_t pack(std::uint32_t first, std::uint32_t count);

  std::vector<Node> nodes_;  // the binary tree, while it is built
  std::vector<Wide> wide_;
  std::vector<Triangle> triangles_;  // while it is built
  std::vector<Pack> packs_;
  std::size_t count_ = 0;
};

// The search tests a node's eight boxes and a leaf's eight triangles in one AVX step where the processor
// has it, four lanes at a time otherwise; both give the same hits. Tests turn the AVX search off (false)
// to reach the other; the answer tells whether this processor has AVX.
bool allow_avx_pick_walks(bool allowed);

// Below this many triangles an index takes a few milliseconds: the first pick builds it on the spot.
inline constexpr std::size_t kPickIndexWorkerTriangles = 32768;

struct PickIndexSlot {
  std::mutex lock;
  // Held, never waited for, by a pick walking `index` in place: whoever changes `index` or `mesh` holds
  // it besides `lock`, so that a pick under a moving pointer takes neither the lock nor a reference.
  std::atomic<bool> walking{false};
  std::weak_ptr<const tessellate::DisplayMesh> mesh;  // the mesh `index` was built for
  std::shared_ptr<const PickIndex> index;
  // The worker's side: the newest mesh asked for, the one still waiting for it, and whether it runs. An
  // index finished for a mesh that is no longer the one asked for is dropped.
  std::weak_ptr<const tessellate::DisplayMesh> wanted;
  std::shared_ptr<const tessellate::DisplayMesh> queued;
  bool building = false;
  std::size_t worker_from = kPickIndexWorkerTriangles;
  // How the worker builds (none: the plain constructor); tests slow it down.
  std::function<std::shared_ptr<const PickIndex>(const tessellate::DisplayMesh&)> build;
};

// The slot's index of `mesh`, built first, here and now, when the slot holds another mesh's (or none).
std::shared_ptr<const PickIndex> pick_index_for(PickIndexSlot& slot,
                                                const std::shared_ptr<const tessellate::DisplayMesh>& mesh);

// Asks for the index of a newly installed mesh: a large one is built on the worker, which the slot
// starts when none runs (built here when no thread can be started); a small one is left to its first pick.
void index_for_picking(const std::shared_ptr<PickIndexSlot>& slot,
                       const std::shared_ptr<const tessellate::DisplayMesh>& mesh);

// The index of `mesh` when it can be had without waiting: the finished one, or for a small mesh one built
// on the spot. For a large mesh not indexed yet: none, the worker asked for it when it was not already.
std::shared_ptr<const PickIndex> ready_pick_index(const std::shared_ptr<PickIndexSlot>& slot,
                                                  const std::shared_ptr<const tessellate::DisplayMesh>& mesh);

// The nearest hit along the ray, into `hit`, through the slot's finished index of `mesh`, walked in
// place; false (`hit` untouched) when `mesh` is not indexed yet or another pick is walking the slot's
// index at this moment (ready_pick_index then serves).
bool hit_if_indexed(PickIndexSlot& slot, const std::shared_ptr<const tessellate::DisplayMesh>& mesh, const Ray& ray,
                    const std::optional<SectionPlane>& plane, const std::vector<std::uint32_t>& hidden_faces,
                    MeshHit& hit);

// The same triangles under new colours: the finished index of `before` serves `after` (one still being
// built is asked for again, for `after`).
void carry_pick_index(PickIndexSlot& slot, const std::shared_ptr<const tessellate::DisplayMesh>& before,
                      const std::shared_ptr<const tessellate::DisplayMesh>& after);

// The ray test of one triangle: the distance along the ray when it crosses the triangle ahead of the
// origin (beyond 1e-6), else none. Shared by the index and the plain walk so both find the same hits.
std::optional<float> ray_triangle_distance(const Ray& ray, const Point3f& a, const Point3f& e1, const Point3f& e2);

}  // namespace vx::render
