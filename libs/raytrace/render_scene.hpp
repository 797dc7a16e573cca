#pragma once
// From what the user sees to what the tracers trace: the collected scene of the view, its conversion
// into a cached trace scene (and its upload to the graphics card), the trace settings and camera of a
// document's render settings and view, and the environment of the realistic viewport.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "doc-model/records/appearance_records.hpp"
#include "raytrace/gpu_tracer.hpp"
#include "raytrace/scene_build.hpp"
#include "raytrace/trace_records.hpp"

namespace vx::doc {
struct Part;
}

namespace vx::raytrace {

enum class ComputeDevice : std::uint8_t { Auto = 0, Gpu = 1, Processor = 2 };

struct CollectedScene {
  std::vector<std::int32_t> slot_map;  // per triangle id: appearance slot, -1 when hidden
  std::vector<RenderMaterial> materials;
  std::vector<SharedMapSet> map_sets;
  SharedSceneMesh mesh;
  std::uint64_t key = 0;
};

// Changes whenever the mesh (by identity), the slot map, the materials or the map sets change.
std::uint64_t collected_scene_key(const CollectedScene& scene);

// The render materials of appearances, in order, gathering each loaded map set once; `maps` gives the
// loaded maps of a texture, or none while they load.
struct RenderMaterials {
  std::vector<RenderMaterial> materials;
  std::vector<SharedMapSet> map_sets;
};
using MapLookup = std::function<SharedMapSet(const doc::AppearanceTexture&)>;
RenderMaterials build_render_materials(const std::vector<doc::Appearance>& appearances, const MapLookup& maps);

// Nothing to render when no slot is visible or there is no mesh. Hidden ids get -1.
std::optional<CollectedScene> collect_scene(SharedSceneMesh mesh, std::vector<std::int32_t> slot_map,
                                            const std::vector<std::uint32_t>& hidden_ids,
                                            const std::vector<doc::Appearance>& appearances, const MapLookup& maps);

// One per application, shared by every render; holds the scene of the last key.
struct TraceSceneCache {
  std::mutex mutex;
  std::uint64_t key = 0;
  // The key names the mesh by its address: held with it, so that no other mesh can take that address.
  SharedSceneMesh mesh;
  SharedTraceScene scene;
  SharedGpuScene gpu_scene;
};

struct PreparedScene {
  SharedTraceScene scene;
  SharedGpuContext gpu;  // with gpu_scene, present only when the graphics card is to be tried
  SharedGpuScene gpu_scene;
};

// Where the graphics-card context comes from (the process-wide one by default).
using GpuSource = std::function<SharedGpuContext()>;

PreparedScene prepare_trace_scene(TraceSceneCache& cache, const CollectedScene& collected, ComputeDevice device,
                                  const GpuSource& gpu = shared_gpu_context);

TraceSettings trace_settings_from_render_settings(const doc::RenderSettings& settings);

// The orbit camera of a viewport (z up).
struct ViewCamera {
  Vec3 target;
  float yaw = 0, pitch = 0, roll = 0;
  float distance = 1;
  float fov = 0.8f;  // vertical, radians
  bool orthographic = false;
};
RenderCamera camera_from_viewport(const ViewCamera& view, const doc::RenderSettings& settings);

struct ViewportEnvironment {
  std::vector<std::int32_t> slot_map;
  std::vector<RenderMaterial> materials;
  std::array<Vec3, 65> sky{};  // from straight down (0) to straight up (64)
  std::vector<TraceLight> lights;
  std::uint32_t background_mode = 0;  // 1 colour, 0 otherwise
  Vec3 background_color;
  std::shared_ptr<const std::vector<SharedMapSet>> map_sets;
  float exposure = 0;
  float reflection = 0;
  float aperture = 0;
  bool outdoor = false;
  bool ground = false;
  std::uint8_t tag = 0;  // passed through for the caller
};
ViewportEnvironment build_viewport_environment(const doc::RenderSettings& settings, std::vector<std::int32_t> slot_map,
                                               std::vector<RenderMaterial> materials,
                                               std::vector<SharedMapSet> map_sets, std::uint8_t tag);

// The part's appearance, or the default cast-iron metal in its colour (MODEL_ENGLISH names it).
doc::Appearance part_appearance(const doc::Part& part);

}  // namespace vx::raytrace
