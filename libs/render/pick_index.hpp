#pragma once
// The ray pick's bounding-volume hierarchy over a display mesh's triangles: built once per mesh and kept
// beside the viewport, it finds the very hit that walking every triangle finds, in logarithmic time.
#include <cstdint>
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

  std::size_t triangle_count() const { return triangles_.size(); }

  struct Triangle {
    Point3f a, e1, e2;  // a corner and the edges from it, as the ray test takes them
    std::uint32_t index = 0;
    std::uint32_t face = 0;
  };
  // Inner nodes have count 0, their first child next to them and the second at `first`; leaves hold
  // triangles_[first, first + count).
  struct Node {
    Point3f lo, hi;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
  };

 private:
  std::vector<Node> nodes_;
  std::vector<Triangle> triangles_;
};

struct PickIndexSlot {
  std::mutex lock;
  std::weak_ptr<const tessellate::DisplayMesh> mesh;
  std::shared_ptr<const PickIndex> index;
};

// The slot's index of `mesh`, built first when the slot holds another mesh's (or none).
std::shared_ptr<const PickIndex> pick_index_for(PickIndexSlot& slot,
                                                const std::shared_ptr<const tessellate::DisplayMesh>& mesh);

// The ray test of one triangle: the distance along the ray when it crosses the triangle ahead of the
// origin (beyond 1e-6), else none. Shared by the index and the plain walk so both find the same hits.
std::optional<float> ray_triangle_distance(const Ray& ray, const Point3f& a, const Point3f& e1, const Point3f& e2);

}  // namespace vx::render
