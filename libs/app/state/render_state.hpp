#pragma once
// The photoreal side of the application: the one trace scene cache every render shares, the compute
// device chosen, the display mesh last handed to the renderers in their own form, and the gallery of
// the renders written since the program started.
#include <memory>
#include <vector>

#include "jobs/progress.hpp"
#include "raytrace/render_job.hpp"
#include "raytrace/render_scene.hpp"

namespace vx::tessellate {
struct DisplayMesh;
}

namespace vx::app {

struct RenderState {
  std::shared_ptr<raytrace::TraceSceneCache> cache = std::make_shared<raytrace::TraceSceneCache>();
  raytrace::ComputeDevice device = raytrace::ComputeDevice::Auto;
  raytrace::GpuSource gpu = raytrace::shared_gpu_context;
  // The renderers' copy of a display mesh, kept while that mesh is shown so that an unchanged view finds
  // its trace scene in the cache.
  std::shared_ptr<const tessellate::DisplayMesh> converted_from;
  raytrace::SharedSceneMesh converted;
  std::vector<std::shared_ptr<const raytrace::RenderShot>> gallery;
  bool gallery_open = false;
  // The cancel flag of the last final render started; it is the one running while the document job slot
  // holds the same flag.
  jobs::CancelFlag final_render;
};

}  // namespace vx::app
