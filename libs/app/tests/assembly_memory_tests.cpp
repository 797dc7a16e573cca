#include <gtest/gtest.h>

#include <string>

#include "app/assembly_scene/scene_update.hpp"
#include "app/tests/assembly_fixtures.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

using namespace testing;

// A scene that would take more than the memory left is not built: the system would kill the program
// halfway through. The user is told what it would need; with the memory there, it is built again.
TEST(AssemblySceneMemory, ASceneLargerThanTheMemoryLeftIsNotBuiltAndSaysWhy) {
  i18n::LanguageScope english(true);
  AppState app = assembly_state(two_copies(plate(), {100, 0, 0}));
  AssemblyState& s = *app.assembly;
  ASSERT_FALSE(s.scene.mesh->positions.empty());
  ASSERT_TRUE(app.assembly_viewport.mesh);

  s.scene_memory_budget = 1024;
  update_assembly_scene(app, false);
  EXPECT_TRUE(s.scene.mesh->positions.empty());
  EXPECT_TRUE(s.scene.face_map.empty());
  EXPECT_FALSE(app.assembly_viewport.mesh);
  ASSERT_TRUE(app.status.current);
  EXPECT_EQ(app.status.current->kind, StatusKind::Critical);
  EXPECT_EQ(app.status.current->text.rfind("Assembly too large for the memory: its 2 instances need about ", 0), 0u)
      << app.status.current->text;
  EXPECT_NE(app.status.current->text.find(" MB, 0 MB are available; it is not shown"), std::string::npos)
      << app.status.current->text;

  s.scene_memory_budget = std::uint64_t{1} << 40;
  update_assembly_scene(app, false);
  EXPECT_FALSE(s.scene.mesh->positions.empty());
  EXPECT_TRUE(app.assembly_viewport.mesh);
}

// The merged geometry grows with every copy, so it is held once: the view draws and picks the scene's
// own mesh, after a full update and after a move alike, and the refusal counts it once.
TEST(AssemblySceneMemory, TheViewDrawsTheScenesOwnMeshNotACopyOfIt) {
  AppState app = assembly_state(two_copies(plate(), {100, 0, 0}));
  AssemblyState& s = *app.assembly;
  ASSERT_TRUE(s.scene.mesh);
  EXPECT_EQ(app.assembly_viewport.mesh, s.scene.mesh);
  const tessellate::SharedDisplayMesh first = s.scene.mesh;
  app.document->assemblies[0].components[1].transform.translation = {150, 0, 0};
  update_assembly_scene(app, true);
  EXPECT_NE(s.scene.mesh, first);
  EXPECT_EQ(app.assembly_viewport.mesh, s.scene.mesh);

  // A budget that holds the merged lists once and the pick index builds the scene.
  const tessellate::DisplayMesh& m = *s.scene.mesh;
  const std::uint64_t once = m.positions.size() * 40 + m.triangles.size() * 4 + m.triangle_faces.size() * 12 +
                             m.edges.size() * 8 + m.silhouettes.size() * 16 + m.triangles.size() * 48;
  s.scene_memory_budget = once;
  update_assembly_scene(app, false);
  EXPECT_FALSE(s.scene.mesh->positions.empty());
  EXPECT_EQ(app.assembly_viewport.mesh, s.scene.mesh);
}

}  // namespace
}  // namespace vx::app
