#include "render/viewport.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "tessellate/display_mesh.hpp"

namespace vx::render {
namespace {

std::shared_ptr<const tessellate::DisplayMesh> box_mesh(std::array<float, 3> lo, std::array<float, 3> hi) {
  auto mesh = std::make_shared<tessellate::DisplayMesh>();
  mesh->positions = {lo, hi, {lo[0], hi[1], lo[2]}};
  return mesh;
}

TEST(Viewport, NewViewportHasTheStartingCameraAndShowsNothing) {
  const Viewport v = new_viewport();
  EXPECT_FLOAT_EQ(v.camera.yaw, float(-M_PI / 4));
  EXPECT_FLOAT_EQ(v.camera.pitch, 0.615f);
  EXPECT_FLOAT_EQ(v.camera.distance, 60.0f);
  EXPECT_FLOAT_EQ(v.camera.fov, float(M_PI / 4));
  EXPECT_FLOAT_EQ(v.camera.near, 0.05f);
  EXPECT_FLOAT_EQ(v.camera.far, 5000.0f);
  EXPECT_EQ(v.display_mode, DisplayMode::Shaded);
  EXPECT_FALSE(v.mesh);
  EXPECT_TRUE(v.selection.picks.empty());
}

TEST(Viewport, EveryInstalledSceneTakesAFreshGenerationAndOnlyTheFitMovesTheCamera) {
  Viewport v = new_viewport();
  v.camera.yaw = 1.0f;
  set_scene_mesh(v, box_mesh({0, 0, 0}, {10, 10, 10}));
  const std::uint64_t first = v.generation;
  EXPECT_NE(first, 0u);
  EXPECT_EQ(v.camera.target, (std::array<float, 3>{0, 0, 0}));
  EXPECT_FLOAT_EQ(v.camera.distance, 60.0f);

  set_scene_mesh_fitted(v, box_mesh({-20, 0, 0}, {20, 10, 4}));
  EXPECT_GT(v.generation, first);
  EXPECT_EQ(v.camera.target, (std::array<float, 3>{0, 5, 2}));
  EXPECT_FLOAT_EQ(v.camera.yaw, 1.0f);  // the direction of view stays
  const float radius = 0.5f * std::sqrt(40.0f * 40 + 10 * 10 + 4 * 4);
  EXPECT_GT(v.camera.distance * std::sin(v.camera.fov / 2), radius);  // the whole box is in view
  EXPECT_LT(v.camera.near, v.camera.distance - radius);
  EXPECT_GT(v.camera.far, v.camera.distance + radius);
}

TEST(Viewport, AnEmptyOrDegenerateMeshDoesNotBreakTheCamera) {
  Viewport v = new_viewport();
  set_scene_mesh_fitted(v, std::make_shared<tessellate::DisplayMesh>());
  EXPECT_FLOAT_EQ(v.camera.distance, 60.0f);
  set_scene_mesh_fitted(v, box_mesh({3, 3, 3}, {3, 3, 3}));
  EXPECT_TRUE(std::isfinite(v.camera.distance));
  EXPECT_GT(v.camera.distance, 0.0f);
  EXPECT_GT(v.camera.near, 0.0f);
}

TEST(Viewport, ClearingDropsSceneSelectionAndLines) {
  Viewport v = new_viewport();
  set_scene_mesh(v, box_mesh({0, 0, 0}, {1, 1, 1}));
  v.selection.picks.push_back({kFacePick, 2});
  set_selection(v, {{{0, 0, 0}, {1, 0, 0}}});
  EXPECT_EQ(v.element_lines.size(), 1u);
  const std::uint64_t before = v.generation;
  clear_scene(v);
  EXPECT_FALSE(v.mesh);
  EXPECT_TRUE(v.selection.picks.empty());
  EXPECT_TRUE(v.element_lines.empty());
  EXPECT_GT(v.generation, before);
}

}  // namespace
}  // namespace vx::render
