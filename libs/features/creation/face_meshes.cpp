/*
 * Fills the cache on the first call, with triangles or an error, and returns a reference into it;
 * later calls ignore the body argument, so one cache must serve one body.
 */
#include "features/creation/face_meshes.hpp"

#include "kernel/adapter/adapter_sections.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::features {

const Outcome<FaceMeshes>& face_meshes_once(FaceMeshCache& cache, const BodyData* body) {
  if (cache.meshes) return *cache.meshes;
  if (!body) {
    cache.meshes = Outcome<FaceMeshes>(failure(std::string(i18n::model("aucun corps", "no body"))));
  } else if (auto meshed = kernel::adapter::face_triangles(body->shape)) {
    cache.meshes = Outcome<FaceMeshes>(std::move(*meshed));
  } else {
    cache.meshes = Outcome<FaceMeshes>(failure(meshed.error()));
  }
  return *cache.meshes;
}

}  // namespace vx::features
