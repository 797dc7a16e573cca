/*
 * Drives refresh_realistic_scene through its effects on AppState: when a scene exists, how a face
 * override reaches the slot map, which changes replace the scene, and what look the view takes
 * from it. The tests start from the same plate, change the document or the viewport directly, then
 * call the refresh by hand, since the scene only follows at that call. They compare scene
 * pointers, the fingerprint and the look. The last test also sends a hand-edited environment
 * through realistic_look, without a refresh.
 */
#include "app/render/realistic_scene.hpp"

#include <gtest/gtest.h>

#include "app/edit/edits.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/settings/material_library.hpp"
#include "app/settings/settings.hpp"
#include "app/start/app_start.hpp"
#include "doc-model/document/document.hpp"
#include "features/evaluate.hpp"
#include "features/tests/fixtures.hpp"
#include "features/topology.hpp"
#include "materials/library_jobs.hpp"
#include "raytrace/render_scene.hpp"

namespace vx::app {
namespace {

using namespace features::testing;

// The mode is set after init_app_state, so a test gets its scene from its own refresh. The
// evaluation is there as soon as this returns; tests read it without waiting.
AppState realistic_plate() {
  doc::Document d = doc::new_document();
  d.parts[0] = plate();
  AppState app = init_app_state(doc::Settings{}, std::move(d));
  app.viewport.display_mode = render::DisplayMode::Realistic;
  return app;
}

TEST(RealisticScene, OnlyARealisticViewWithAMeshGetsAScene) {
  AppState app = realistic_plate();
  app.viewport.display_mode = render::DisplayMode::Shaded;
  refresh_realistic_scene(app);
  EXPECT_EQ(app.realistic_scene, nullptr);
  app.viewport.display_mode = render::DisplayMode::Realistic;
  refresh_realistic_scene(app);
  ASSERT_NE(app.realistic_scene, nullptr);
  // The viewport holds the same scene object as the app, so the two pointers have to be set
  // together.
  EXPECT_EQ(app.viewport.realistic_scene, app.realistic_scene);
  // The part's appearance: the default cast iron in its grey, for every material id.
  ASSERT_EQ(app.realistic_scene->materials.size(), 1u);
  EXPECT_FALSE(app.realistic_scene->slot_map.empty());

  // The assembly view is the one looked at in the assembly, and it shows nothing here.
  AppState other = realistic_plate();
  other.edit_mode = EditMode::Assembly;
  refresh_realistic_scene(other);
  EXPECT_EQ(other.realistic_scene, nullptr);
}

TEST(RealisticScene, AFaceOverrideShowsOnItsFaceAlone) {
  AppState app = realistic_plate();
  ASSERT_TRUE(app.evaluation && app.evaluation->snapshot);
  // An override stores a reference to a face, not its index, so face 1 is first looked up in the
  // evaluated topology.
  const auto ref = features::face_ref_of(app.evaluation->snapshot->topology, 1);
  ASSERT_TRUE(ref);
  doc::Appearance red;
  red.name = "Red";
  red.color = {1, 0, 0};
  // No rebuild is asked for: the override goes straight into the document, and the refresh alone
  // has to pick it up.
  app.document->parts[0].appearances.push_back(doc::AppearanceOverride{doc::appearance_target::Face{*ref}, red});
  refresh_realistic_scene(app);
  ASSERT_NE(app.realistic_scene, nullptr);
  const auto& slots = app.realistic_scene->slot_map;
  // Slots 0, 1 and 2 are read below, so a shorter map must end the test here.
  ASSERT_GT(slots.size(), 2u);
  ASSERT_NE(slots[1], slots[0]);
  // Face 2 shares the slot of face 0, which shows that the override took a slot for face 1 and
  // moved no neighbour.
  EXPECT_EQ(slots[2], slots[0]);
  const auto& face = app.realistic_scene->materials.at(static_cast<std::size_t>(slots[1]));
  const auto& rest = app.realistic_scene->materials.at(static_cast<std::size_t>(slots[0]));
  EXPECT_GT(face.color.x, 0.9f);
  EXPECT_LT(face.color.y, 0.05f);
  EXPECT_LT(rest.color.x, 0.5f);  // the cast iron's grey
}

TEST(RealisticScene, RebuiltWhenAnInputChangesAndKeptWhenTheCameraMoves) {
  AppState app = realistic_plate();
  refresh_realistic_scene(app);
  // The baseline for the pointer comparisons: an equal pointer means the scene was kept, another
  // one that it was built again.
  auto scene = app.realistic_scene;
  ASSERT_NE(scene, nullptr);

  app.viewport.camera.yaw += 1.0f;
  refresh_realistic_scene(app);
  EXPECT_EQ(app.realistic_scene, scene);

  // The lambdas capture nothing, so they convert to plain function pointers and reach everything
  // through the AppState they are given.
  struct Change {
    const char* name;
    void (*apply)(AppState&);
  };
  // The rows run in this order on one app and their changes add up. The checks after the loop
  // count on that: the High quality of the first row and the red of the third are still in force
  // at the end.
  const Change changes[] = {
      {"quality", [](AppState& a) { set_realistic_quality(a, RealisticQuality::High); }},
      {"render settings", [](AppState& a) { a.document->render.brightness += 0.5f; }},
      {"appearance",
       [](AppState& a) {
         doc::Appearance red;
         red.color = {1, 0, 0};
         a.document->parts[0].appearance = red;
       }},
      {"texture loaded", [](AppState& a) { ++(*a.textures->lock())->generation; }},
      // A new mesh where a freed one lay looks like this to the scene's key.
      {"mesh at the same address", [](AppState& a) { render::set_scene_mesh(a.viewport, a.viewport.mesh); }},
      {"library reloaded", [](AppState& a) { ++a.material_library->generation; }},
      {"model rebuilt",
       [](AppState& a) {
         // A copy of feature 2 is edited and then committed. The wait matters: without it the
         // refresh could still see the old mesh and evaluation.
         doc::Feature f = *doc::find_feature(a.document->parts[0], doc::FeatureId{2});
         std::get<doc::feature_kind::Extrude>(f.kind).value.depth = 15;
         commit_feature_edit(a, f, false);
         wait_for_rebuild(a);
       }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    const std::uint64_t before = app.scene_fingerprint;
    c.apply(app);
    refresh_realistic_scene(app);
    EXPECT_NE(app.scene_fingerprint, before);
    EXPECT_NE(app.realistic_scene, scene);
    // The baseline moves on, so each row is measured against the row before it and not against the
    // first scene.
    scene = app.realistic_scene;
  }
  EXPECT_EQ(app.realistic_scene->tag, std::uint8_t(RealisticQuality::High));
  // Red from the appearance row has survived the four rows after it.
  EXPECT_EQ(app.realistic_scene->materials.front().color.x, 1.0f);
}

TEST(RealisticScene, TheViewsLookFollowsTheScene) {
  AppState app = realistic_plate();
  refresh_realistic_scene(app);
  ASSERT_NE(app.realistic_scene, nullptr);
  const render::SharedLook look = app.viewport.look;
  ASSERT_TRUE(look);
  EXPECT_EQ(look->materials.size(), app.realistic_scene->materials.size());
  EXPECT_EQ(look->sky.size(), 65u);
  EXPECT_EQ(look->lights.size(), app.realistic_scene->lights.size());
  ASSERT_TRUE(look->face_materials);
  EXPECT_EQ(look->face_materials->size(), app.realistic_scene->slot_map.size());
  // Moving the camera keeps the record, and so the renderer's accumulated image.
  app.viewport.camera.yaw += 0.5f;
  refresh_realistic_scene(app);
  EXPECT_EQ(app.viewport.look, look);

  // A copy of the environment, so the edits below leave the app's own scene alone.
  raytrace::ViewportEnvironment scene = *app.realistic_scene;
  // The slots are signed here and unsigned in the look: -1 has to become 0xFFFFFFFF, while 0 and 2
  // pass unchanged.
  scene.slot_map = {0, -1, 2};
  scene.background_mode = 1;
  scene.background_color = {0.1f, 0.2f, 0.3f};
  scene.materials[0].finish = raytrace::Glass;
  scene.materials[0].map_set = 0;
  scene.ground = true;
  scene.reflection = 0.4f;
  // The quality travels as a plain number in the tag; 3 has to come out as High.
  scene.tag = 3;
  const render::LookSettings built = realistic_look(scene);
  EXPECT_EQ(*built.face_materials, (std::vector<std::uint32_t>{0, 0xFFFFFFFFu, 2}));
  EXPECT_EQ(built.background, (render::Rgb{0.1f, 0.2f, 0.3f}));
  EXPECT_EQ(built.materials[0].finish, render::Finish::Glass);
  EXPECT_EQ(built.materials[0].texture, 0u);
  EXPECT_TRUE(built.ground);
  EXPECT_FLOAT_EQ(built.reflection, 0.4f);
  EXPECT_EQ(built.quality, render::RealisticQuality::High);
}

}  // namespace
}  // namespace vx::app
