#pragma once
// A reusable meshing object over a private copy of a shape: faces numbered once, then meshed in any
// subset with their own deflections. Meshing a refiner never touches the caller's shapes.
#include "kernel/model/mesh/display_mesh.hpp"
#include "kernel/model/base/model_common.hpp"

#include <cstdint>
#include <memory>
#include <span>

namespace vx::kernel::model {

struct VextrelRefiner;

struct RefinerDeleter {
  void operator()(VextrelRefiner* refiner) const noexcept;
};

using Refiner = std::unique_ptr<VextrelRefiner, RefinerDeleter>;

// Never null; a refiner whose building failed reads as not valid.
Refiner create_refiner(const Shape& shape);
// The first `count` faces of `source`, then every face of `other` when given; faces (and their
// triangulations) are shared with the sources.
Refiner combine_refiners(const VextrelRefiner& source, std::int32_t count, const VextrelRefiner* other);

bool refiner_valid(const VextrelRefiner& refiner) noexcept;
std::int32_t refiner_face_count(const VextrelRefiner& refiner) noexcept;

// Meshes the faces at `numbers` (out-of-range and repeated numbers ignored); the triangles carry the
// refiner's face numbers. `deflection` in model units, `angle` in radians. A refiner is used by one
// thread at a time, and refiners sharing faces are not meshed at once.
MeshBuffersPtr mesh_refiner_faces(const VextrelRefiner& refiner, std::span<const std::int32_t> numbers,
                                  double deflection, double angle, bool& ok);

}  // namespace vx::kernel::model
