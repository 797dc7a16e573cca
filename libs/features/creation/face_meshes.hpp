#pragma once
// The per-face triangles of a body, meshed on first use and kept, failure included, for the later
// requests of the same evaluation.
#include <array>
#include <optional>
#include <vector>

#include "features/texts.hpp"
#include "features/topology.hpp"

namespace vx::features {

using FaceMeshes = std::vector<std::vector<std::array<Point3, 3>>>;

struct FaceMeshCache {
  std::optional<Outcome<FaceMeshes>> meshes;
};

// Without a body the cache keeps "no body".
const Outcome<FaceMeshes>& face_meshes_once(FaceMeshCache& cache, const BodyData* body);

}  // namespace vx::features
