/*
 * Translates document data and viewport state into what the tracers and the viewport consume:
 * materials, lights, cameras and a scene ready to trace. A collected scene carries a key hashed
 * from its contents, and the cache uses that key to decide whether a built scene and its
 * graphics-card copy can be reused. The cache is the one piece of shared state; its mutex is held
 * for lookups and stores, not while a scene is built or uploaded. The settings conversions for the
 * tracer and the viewport run in parallel, so a change to one usually has to be made in the other.
 */
#include "raytrace/render_scene.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "doc-model/records/part_records.hpp"
#include "doc-model/tables/appearance_presets.hpp"
#include "materials/map_set.hpp"
#include "pennox/i18n/text.hpp"
#include "raytrace/cpu_tracer.hpp"
#include "raytrace/path_model.hpp"
#include "record/text.hpp"

namespace vx::raytrace {

namespace {

Vec3 linear(const std::array<float, 3>& srgb) {
  return {materials::srgb_decode(srgb[0]), materials::srgb_decode(srgb[1]), materials::srgb_decode(srgb[2])};
}

// Hashes the raw bytes of v, so T must be trivially copyable and free of padding. That is why
// materials are hashed field by field and not as whole structs.
template <class T>
void hash_pod(record::Sip13& h, const T& v) {
  h.write(std::string_view(reinterpret_cast<const char*>(&v), sizeof v));
}

}  // namespace

// The mesh enters by address, not by content: a changed mesh has to be a new object, or the old
// cached scene would still match.
std::uint64_t collected_scene_key(const CollectedScene& s) {
  record::Sip13 h;
  hash_pod(h, reinterpret_cast<std::uintptr_t>(s.mesh.get()));
  // Hashing the length before the entries keeps the end of one list from being read as the start
  // of the next.
  hash_pod(h, static_cast<std::uint64_t>(s.slot_map.size()));
  for (std::int32_t v : s.slot_map) hash_pod(h, v);
  hash_pod(h, static_cast<std::uint64_t>(s.materials.size()));
  for (const RenderMaterial& m : s.materials) {
    // The flag separates a material without maps from one that uses map set 0, since both hash the
    // value 0.
    hash_pod(h, m.map_set.has_value());
    hash_pod(h, m.map_set.value_or(0));
    hash_pod(h, m.color);
    hash_pod(h, m.roughness);
    hash_pod(h, m.emission);
    hash_pod(h, m.pattern_size);
    hash_pod(h, m.finish);
  }
  for (const SharedMapSet& m : s.map_sets) hash_pod(h, m ? m->id : std::uint64_t{0});
  return h.finish();
}

RenderMaterials build_render_materials(const std::vector<doc::Appearance>& appearances, const MapLookup& maps) {
  RenderMaterials out;
  for (const doc::Appearance& a : appearances) {
    RenderMaterial m;
    m.color = linear(a.color);
    // fmax returns the other operand for a NaN, so an undefined roughness becomes 0.
    m.roughness = std::fmin(std::fmax(a.roughness, 0.0f), 1.0f);
    m.emission = std::fmax(a.emission, 0.0f);
    m.finish = static_cast<std::uint8_t>(a.finish);
    m.pattern_size = 100;
    if (a.texture && maps) {
      if (SharedMapSet set = maps(*a.texture)) {
        // Appearances that resolve to the same set share one entry: sets X, X, Y give the indices
        // 0, 0, 1 and two stored sets.
        auto it = std::find(out.map_sets.begin(), out.map_sets.end(), set);
        if (it == out.map_sets.end()) {
          out.map_sets.push_back(set);
          it = out.map_sets.end() - 1;
        }
        m.map_set = static_cast<std::uint32_t>(it - out.map_sets.begin());
        m.pattern_size = std::fmax(a.texture->size, 0.001f);
      }
    }
    // One material is added per appearance, even when its maps are not found, so both lists keep
    // the same indices.
    out.materials.push_back(m);
  }
  return out;
}

std::optional<CollectedScene> collect_scene(SharedSceneMesh mesh, std::vector<std::int32_t> slot_map,
                                            const std::vector<std::uint32_t>& hidden_ids,
                                            const std::vector<doc::Appearance>& appearances, const MapLookup& maps) {
  if (!mesh) return std::nullopt;
  // A slot of -1 marks a hidden entry; ids beyond the map are ignored.
  for (std::uint32_t id : hidden_ids)
    if (id < slot_map.size()) slot_map[id] = -1;
  // all_of is true for an empty range, so an empty slot map also yields no scene.
  if (std::all_of(slot_map.begin(), slot_map.end(), [](std::int32_t s) { return s == -1; })) return std::nullopt;
  RenderMaterials rm = build_render_materials(appearances, maps);
  CollectedScene s{std::move(slot_map), std::move(rm.materials), std::move(rm.map_sets), std::move(mesh), 0};
  // The key is computed last because it hashes the fields filled in just above.
  s.key = collected_scene_key(s);
  return s;
}

PreparedScene prepare_trace_scene(TraceSceneCache& cache, const CollectedScene& collected, ComputeDevice device,
                                  const GpuSource& gpu) {
  PreparedScene out;
  SharedGpuScene cached_gpu;
  {
    std::lock_guard<std::mutex> lock(cache.mutex);
    // The handles are copied under the lock, so this render keeps its scene even if another one
    // replaces the cache entry.
    if (cache.key == collected.key && cache.scene) {
      out.scene = cache.scene;
      cached_gpu = cache.gpu_scene;
    }
  }
  if (!out.scene) {
    // Built without the lock: two renders may build the same scene at once; the later store wins.
    static const SceneMesh empty;
    out.scene = std::make_shared<const TraceScene>(
        build_trace_scene(collected.mesh ? *collected.mesh : empty, collected.slot_map, collected.materials, collected.map_sets));
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.key = collected.key;
    // The key contains the mesh's address, so the mesh is kept with it: a new mesh at a reused
    // address could otherwise match an old key.
    cache.mesh = collected.mesh;
    cache.scene = out.scene;
    // The previous upload belongs to the scene just replaced and must not be paired with the new
    // key.
    cache.gpu_scene = nullptr;
  }
  if (device == ComputeDevice::Processor || out.scene->triangles.empty() || !gpu) return out;
  SharedGpuContext context = gpu();
  if (!context || gpu_lost(*context)) return out;
  if (cached_gpu) {
    out.gpu = context;
    out.gpu_scene = cached_gpu;
    return out;
  }
  auto uploaded = upload_gpu_scene(context, *out.scene);
  if (!uploaded) return out;  // the render goes to the processor silently
  {
    std::lock_guard<std::mutex> lock(cache.mutex);
    // Another render may have stored a different scene during the upload. The key is compared
    // again so that its entry does not receive this upload, which still serves the current render.
    if (cache.key == collected.key) cache.gpu_scene = *uploaded;
  }
  out.gpu = context;
  out.gpu_scene = *uploaded;
  return out;
}

TraceSettings trace_settings_from_render_settings(const doc::RenderSettings& r) {
  TraceSettings s;
  // environment_lights leaves clamping to its callers, so a negative brightness is cut to 0 here.
  const float brightness = std::fmax(r.brightness, 0.0f);
  const float rotation = r.rotation * DEG_TO_RAD;
  const auto kind = static_cast<std::uint8_t>(r.environment);
  s.lights = environment_lights(kind, brightness, rotation).lights;
  s.brightness = brightness;
  s.rotation = rotation;
  s.environment_kind = kind;
  // Transparency wins over a chosen colour; with neither, the background keeps its default.
  if (r.transparent) {
    s.background = {BackgroundMode::Transparent, {}};
  } else if (auto* c = std::get_if<doc::render_background::Color>(&r.background)) {
    s.background = {BackgroundMode::Color, linear(c->value)};
  }
  s.reflection = r.ground ? r.reflection : 0.0f;
  s.exposure = r.exposure;
  s.bounce_limit = 8;
  s.ground = r.ground;
  return s;
}

RenderCamera camera_from_viewport(const ViewCamera& v, const doc::RenderSettings& settings) {
  const float cy = std::cos(v.yaw), sy = std::sin(v.yaw), cp = std::cos(v.pitch), sp = std::sin(v.pitch);
  // u points from the target to the eye, and up is its derivative by pitch, so the two stay
  // perpendicular even when looking straight down. Yaw 0 and pitch 0 give u = (1, 0, 0) and up =
  // (0, 0, 1).
  Vec3 u{cy * cp, sy * cp, sp};
  Vec3 up{-cy * sp, -sy * sp, cp};
  // Turns up about the view axis; the usual third term of the rotation formula vanishes because up
  // is perpendicular to u.
  if (v.roll != 0) up = up * std::cos(v.roll) + materials::cross(u, up) * std::sin(v.roll);
  RenderCamera c;
  c.eye = v.target + u * v.distance;
  c.target = v.target;
  c.up = up;
  c.fov = v.fov;
  c.aperture = settings.depth_of_field && !v.orthographic && settings.aperture > 0 ? settings.aperture : 0.0f;
  c.orthographic = v.orthographic;
  return c;
}

ViewportEnvironment build_viewport_environment(const doc::RenderSettings& r, std::vector<std::int32_t> slot_map,
                                               std::vector<RenderMaterial> materials,
                                               std::vector<SharedMapSet> map_sets, std::uint8_t tag) {
  ViewportEnvironment e;
  e.slot_map = std::move(slot_map);
  e.materials = std::move(materials);
  if (auto* c = std::get_if<doc::render_background::Color>(&r.background)) {
    e.background_mode = 1;
    e.background_color = linear(c->value);
  }
  const auto kind = static_cast<std::uint8_t>(r.environment);
  const float brightness = std::fmax(r.brightness, 0.0f);
  Environment env = environment_lights(kind, brightness, r.rotation * DEG_TO_RAD);
  // Samples the sky at 65 evenly spaced heights: index 0 is z = -1, index 32 the horizon and index
  // 64 straight up. One column is enough because sky_radiance ignores x and y.
  for (int i = 0; i <= 64; ++i)
    e.sky[static_cast<std::size_t>(i)] = sky_radiance(kind, brightness, {0, 0, static_cast<float>(i) * 2.0f / 64.0f - 1.0f});
  e.lights = std::move(env.lights);
  e.map_sets = std::make_shared<const std::vector<SharedMapSet>>(std::move(map_sets));
  e.exposure = r.exposure;
  e.reflection = r.ground ? r.reflection : 0.0f;
  e.aperture = r.depth_of_field ? std::fmax(r.aperture, 0.0f) : 0.0f;
  e.outdoor = r.environment == doc::RenderEnvironment::Outdoor;
  e.ground = r.ground;
  e.tag = tag;
  return e;
}

// An appearance set on the part wins outright, then the look of its material, then cast iron. In
// the last two cases the part's own colour replaces the look's colour, while finish and roughness
// stay.
doc::Appearance part_appearance(const doc::Part& part) {
  if (part.appearance) return *part.appearance;
  doc::Appearance a;
  // An aluminium part looks like aluminium, not cast iron; a colour of the part's own still shows.
  if (const auto look = part.material ? doc::material_appearance(part.material->name) : std::nullopt) {
    a.name = look->name;
    a.finish = static_cast<doc::Finish>(look->finish);
    a.color = part.color ? *part.color : doc::Rgb{look->color[0], look->color[1], look->color[2]};
    a.roughness = look->roughness;
    a.emission = look->emission;
    return a;
  }
  a.name = std::string(i18n::model("Fonte", "Cast iron"));
  a.finish = doc::Finish::Metal;
  a.color = part.color ? *part.color : doc::Rgb{0.42f, 0.42f, 0.42f};
  a.roughness = 0.55f;
  a.emission = 0;
  return a;
}

}  // namespace vx::raytrace
