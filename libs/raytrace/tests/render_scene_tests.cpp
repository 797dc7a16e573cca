/*
 * Checks the steps that turn document data into something the tracers can render: settings, camera
 * and materials are converted, a mesh is collected under a key, and that key decides whether a
 * prepared scene is reused. The tests feed in out-of-range or conflicting values and check which
 * value wins. Scenes come from two boxes with triangle ids 0 and 1, so hiding one id halves the
 * triangle count. Only the end of the cache test needs a graphics device.
 */
#include "raytrace/render_scene.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "doc-model/records/part_records.hpp"
#include "pennox/i18n/text.hpp"
#include "raytrace/path_model.hpp"
#include "scenes.hpp"

namespace vx::raytrace {
namespace {

// Two separate unit cubes of 12 triangles, the first with id 0 and the second with id 1: 24
// triangles when both show, 12 when one is hidden.
SharedSceneMesh box_mesh() {
  auto m = std::make_shared<SceneMesh>();
  testing::add_box(*m, {0, 0, 0}, {1, 1, 1}, 0);
  testing::add_box(*m, {2, 0, 0}, {3, 1, 1}, 1);
  return m;
}

doc::Appearance appearance(doc::Finish f, doc::Rgb c, float rough = 0.3f) {
  doc::Appearance a;
  a.finish = f;
  a.color = c;
  a.roughness = rough;
  return a;
}

TEST(TraceSettings, FromTheDocumentsRenderSettings) {
  doc::RenderSettings r;
  r.environment = doc::RenderEnvironment::Outdoor;
  // Below the allowed range on purpose: it must count as 0, and the light then stays in the list
  // with black radiance instead of being dropped.
  r.brightness = -2;
  r.rotation = 90;
  r.ground = false;
  r.reflection = 0.7f;
  r.exposure = 1.5f;
  // Document colours are sRGB-coded and the tracer works in linear light, so 0.5 must arrive as
  // about 0.214.
  r.background = doc::render_background::Color{{0.5f, 0, 1}};
  TraceSettings s = trace_settings_from_render_settings(r);
  EXPECT_EQ(s.environment_kind, 1);
  EXPECT_EQ(s.brightness, 0);
  EXPECT_FLOAT_EQ(s.rotation, 90 * DEG_TO_RAD);
  ASSERT_EQ(s.lights.size(), 1u);
  EXPECT_EQ(s.lights[0].radiance, (Vec3{0, 0, 0}));  // brightness counted as 0
  EXPECT_EQ(s.background.mode, BackgroundMode::Color);
  EXPECT_FLOAT_EQ(s.background.color.x, materials::srgb_decode(0.5f));
  EXPECT_EQ(s.reflection, 0);  // no ground, no reflection
  EXPECT_FALSE(s.ground);
  EXPECT_EQ(s.bounce_limit, 8u);
  // The colour background is still set in r, so this shows that transparency wins over it. With
  // the ground back on, the reflection of 0.7 comes through unchanged.
  r.transparent = true;
  r.ground = true;
  s = trace_settings_from_render_settings(r);
  EXPECT_EQ(s.background.mode, BackgroundMode::Transparent);
  EXPECT_FLOAT_EQ(s.reflection, 0.7f);
  r.transparent = false;
  r.background = doc::render_background::Environment{};
  EXPECT_EQ(trace_settings_from_render_settings(r).background.mode, BackgroundMode::Environment);
}

TEST(CameraFromViewport, OrbitAnglesRollAndAperture) {
  doc::RenderSettings r;
  r.depth_of_field = true;
  r.aperture = 2;
  // Target (1, 2, 3) and distance 10 with all angles zero: the eye lies along +x from the target,
  // at (11, 2, 3).
  ViewCamera v{{1, 2, 3}, 0, 0, 0, 10, 0.5f, false};
  RenderCamera c = camera_from_viewport(v, r);
  EXPECT_EQ(c.eye, (Vec3{11, 2, 3}));
  EXPECT_EQ(c.up, (Vec3{0, 0, 1}));
  EXPECT_EQ(c.aperture, 2);
  // Looking straight down, the z axis can no longer serve as up, so yaw has to settle it: a
  // quarter turn gives up = -y, and the eye stands 10 above the target at z = 13.
  v.yaw = 3.14159265f / 2;
  v.pitch = 3.14159265f / 2;  // from above, looking down
  c = camera_from_viewport(v, r);
  EXPECT_NEAR(c.eye.z, 13, 1e-5);
  EXPECT_NEAR(c.up.y, -1, 1e-6);
  v.roll = 3.14159265f / 2;
  c = camera_from_viewport(v, r);
  EXPECT_NEAR(materials::length(c.up), 1, 1e-6);
  EXPECT_NEAR(c.up.x, 1, 1e-5);  // turned a quarter about the view
  // An orthographic view gets no lens blur even while depth of field is on; the last check covers
  // the switch itself in a perspective view.
  v.orthographic = true;
  EXPECT_EQ(camera_from_viewport(v, r).aperture, 0);
  v.orthographic = false;
  r.depth_of_field = false;
  EXPECT_EQ(camera_from_viewport(v, r).aperture, 0);
}

TEST(RenderMaterials, ColoursClampsAndSharedMapSets) {
  // The texel values play no part here; what counts is that the lookup hands out this one shared
  // set, by which equal maps are recognised.
  auto maps = std::make_shared<MapSet>(materials::finish_map_set(std::vector<std::uint32_t>(materials::MAP_TEXELS),
                                                                 std::vector<std::uint32_t>(materials::MAP_TEXELS)));
  // Roughness 3 and emission -1 lie outside their ranges and must come out as 1 and 0. The zero in
  // the texture below is raised to a pattern size of 0.001, which keeps the later division by tile
  // size finite.
  doc::Appearance a = appearance(doc::Finish::Wood, {1, 0.5f, 0}, 3);
  a.emission = -1;
  a.texture = doc::AppearanceTexture{"w.mtlx", "Oak", 0};
  doc::Appearance b = a;
  // A different material name that resolves to the same set must not add a second one: both
  // materials get index 0.
  b.texture->material = "Same maps";
  doc::Appearance c = a;
  // For this file the lookup returns null, so the material has no map set and keeps the default
  // pattern size of 100.
  c.texture->file = "loading.mtlx";
  MapLookup lookup = [&](const doc::AppearanceTexture& t) { return t.file == "w.mtlx" ? maps : SharedMapSet{}; };
  RenderMaterials rm = build_render_materials({a, b, c}, lookup);
  ASSERT_EQ(rm.materials.size(), 3u);
  ASSERT_EQ(rm.map_sets.size(), 1u);
  EXPECT_EQ(rm.materials[0].map_set, 0u);
  EXPECT_EQ(rm.materials[1].map_set, 0u);
  EXPECT_FLOAT_EQ(rm.materials[0].pattern_size, 0.001f);
  EXPECT_FALSE(rm.materials[2].map_set);
  EXPECT_EQ(rm.materials[2].pattern_size, 100);
  EXPECT_EQ(rm.materials[0].roughness, 1);
  EXPECT_EQ(rm.materials[0].emission, 0);
  EXPECT_EQ(rm.materials[0].finish, Wood);
  EXPECT_FLOAT_EQ(rm.materials[0].color.y, materials::srgb_decode(0.5f));
}

TEST(CollectScene, NothingToRenderWhenEverythingIsHidden) {
  std::vector<doc::Appearance> looks = {appearance(doc::Finish::Matte, {1, 1, 1})};
  EXPECT_FALSE(collect_scene(nullptr, {0, 0}, {}, looks, {}));
  // Id 7 belongs to no triangle and is ignored; hiding 0 and 1 is what empties the scene. In the
  // next call nothing is hidden by id, but slot -1 for both ids has the same effect.
  EXPECT_FALSE(collect_scene(box_mesh(), {0, 0}, {0, 1, 7}, looks, {}));
  EXPECT_FALSE(collect_scene(box_mesh(), {-1, -1}, {}, looks, {}));
  auto s = collect_scene(box_mesh(), {0, 0}, {1, 7}, looks, {});
  ASSERT_TRUE(s);
  EXPECT_EQ(s->slot_map, (std::vector<std::int32_t>{0, -1}));
  // Leaving out the id that matched nothing gives the same slot map, {0, -1}, and so the same key.
  // The mesh is taken from s because box_mesh() would build another object.
  auto again = collect_scene(s->mesh, {0, 0}, {1}, looks, {});
  EXPECT_EQ(again->key, s->key);
  // Hiding the other box shows just as many triangles, yet the key must differ, or a cache would
  // return the wrong box.
  auto other = collect_scene(s->mesh, {0, 0}, {0}, looks, {});
  EXPECT_NE(other->key, s->key);
}

TEST(PrepareTraceScene, CacheAndDevices) {
  TraceSceneCache cache;
  std::vector<doc::Appearance> looks = {appearance(doc::Finish::Matte, {1, 1, 1})};
  CollectedScene s = *collect_scene(box_mesh(), {0, 0}, {}, looks, {});
  int asked = 0;
  // Counts how often a context is asked for and supplies none, which shows both when the device is
  // needed and that a null context still leaves a usable scene.
  GpuSource none = [&] {
    ++asked;
    return SharedGpuContext{};
  };
  PreparedScene a = prepare_trace_scene(cache, s, ComputeDevice::Processor, none);
  EXPECT_EQ(asked, 0);  // the processor was chosen: no context is made
  EXPECT_EQ(a.scene->triangles.size(), 24u);
  EXPECT_FALSE(a.gpu);
  PreparedScene b = prepare_trace_scene(cache, s, ComputeDevice::Auto, none);
  EXPECT_EQ(b.scene, a.scene);  // the cached scene
  EXPECT_EQ(asked, 1);
  // Same mesh with box 1 hidden: the new key makes the cache build again, with 12 triangles
  // instead of 24, and remember the new key.
  CollectedScene changed = *collect_scene(s.mesh, {0, 0}, {1}, looks, {});
  PreparedScene c = prepare_trace_scene(cache, changed, ComputeDevice::Auto, none);
  EXPECT_NE(c.scene, a.scene);
  EXPECT_EQ(c.scene->triangles.size(), 12u);
  EXPECT_EQ(cache.key, changed.key);

  // Kept last because the macro returns from the test when no device is found; the checks above
  // have run by then.
  auto gpu = gpu_context(GpuOptions{.allow_software = true});
  if (!gpu) VX_NO_GPU("no EGL device: " << gpu.error());
  GpuSource llvmpipe = [&] { return *gpu; };
  PreparedScene d = prepare_trace_scene(cache, changed, ComputeDevice::Gpu, llvmpipe);
  // Must hold before the comparison below, since two null scenes would also be equal.
  ASSERT_TRUE(d.gpu_scene);
  PreparedScene e = prepare_trace_scene(cache, changed, ComputeDevice::Gpu, llvmpipe);
  EXPECT_EQ(e.gpu_scene, d.gpu_scene);  // uploaded once
}

TEST(PartAppearance, DefaultIsCastIronInThePartsColour) {
  doc::Part part;
  i18n::LanguageScope french(false);
  doc::Appearance a = part_appearance(part);
  EXPECT_EQ(a.name, "Fonte");
  EXPECT_EQ(a.finish, doc::Finish::Metal);
  EXPECT_EQ(a.color, (doc::Rgb{0.42f, 0.42f, 0.42f}));
  EXPECT_FLOAT_EQ(a.roughness, 0.55f);
  // Opened while the French scope is still alive, so the inner scope has to win. The name is
  // chosen at the time of the call, as the same part now gives another one.
  i18n::LanguageScope english(true);
  // A part colour replaces just the grey of the default look; an appearance set on the part, as
  // further down, replaces the whole look, red included.
  part.color = doc::Rgb{1, 0, 0};
  EXPECT_EQ(part_appearance(part).name, "Cast iron");
  EXPECT_EQ(part_appearance(part).color, (doc::Rgb{1, 0, 0}));
  part.appearance = appearance(doc::Finish::Glass, {0, 1, 0});
  EXPECT_EQ(part_appearance(part), *part.appearance);
}

TEST(ViewportEnvironment, SkyTableAndSwitches) {
  doc::RenderSettings r;
  r.environment = doc::RenderEnvironment::Outdoor;
  r.ground = false;
  r.reflection = 0.5f;
  r.depth_of_field = true;
  r.aperture = -1;
  r.transparent = true;
  ViewportEnvironment e = build_viewport_environment(r, {0}, {}, {}, 7);
  // The table runs over the height z of the direction in steps of 1/32: entry 0 is z = -1, entry
  // 32 is the horizon and entry 64 is z = 1. The zero vector serves for the horizon because z
  // alone decides the sky.
  EXPECT_EQ(e.sky[0], sky_radiance(1, 1, {0, 0, -1}));
  EXPECT_EQ(e.sky[64], sky_radiance(1, 1, {0, 0, 1}));
  EXPECT_EQ(e.sky[32], sky_radiance(1, 1, {0, 0, 0}));
  EXPECT_TRUE(e.outdoor);
  EXPECT_EQ(e.lights.size(), 1u);
  EXPECT_EQ(e.reflection, 0);
  EXPECT_EQ(e.aperture, 0);
  EXPECT_EQ(e.background_mode, 0u);  // transparency plays no part in the viewport
  EXPECT_EQ(e.tag, 7);
  ASSERT_TRUE(e.map_sets);
}

}  // namespace
}  // namespace vx::raytrace
