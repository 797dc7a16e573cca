#include "render/viewport.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "pennox/i18n/text.hpp"
#include "tessellate/display_mesh.hpp"

namespace vx::render {
namespace {

std::shared_ptr<const tessellate::DisplayMesh> box_mesh(std::array<float, 3> lo, std::array<float, 3> hi) {
  auto mesh = std::make_shared<tessellate::DisplayMesh>();
  mesh->positions = {lo, hi, {lo[0], hi[1], lo[2]}};
  mesh->triangles = {0, 1, 2};
  mesh->triangle_faces = {3};
  return mesh;
}

TEST(Viewport, NewViewportHasTheStartingCameraShowsNothingInEdgesMode) {
  const Viewport v = new_viewport();
  EXPECT_FLOAT_EQ(v.camera.yaw, float(-M_PI / 4));
  EXPECT_FLOAT_EQ(v.camera.pitch, 0.615f);
  EXPECT_FLOAT_EQ(v.camera.distance, 60.0f);
  EXPECT_FLOAT_EQ(v.camera.fov_y, float(M_PI / 4));
  EXPECT_FLOAT_EQ(v.camera.near, 0.05f);
  EXPECT_FLOAT_EQ(v.camera.far, 5000.0f);
  EXPECT_EQ(v.display_mode, DisplayMode::ShadedEdges);
  EXPECT_FALSE(v.mesh);
  EXPECT_TRUE(v.pick_edges && v.pick_faces && v.show_grid && v.show_axes && v.show_model);
  ASSERT_TRUE(v.look);
  EXPECT_EQ(v.look->lights.size(), 1u);
  EXPECT_NE(new_viewport().mesh_generation, v.mesh_generation);
}

TEST(Viewport, TheFitFramesTheBoxAndKeepsTheDirection) {
  Viewport v = new_viewport();
  v.camera.yaw = 1.0f;
  set_scene_mesh(v, box_mesh({0, 0, 0}, {10, 10, 10}));
  const std::uint64_t first = v.mesh_generation;
  EXPECT_FLOAT_EQ(v.camera.distance, 60.0f);
  ASSERT_EQ(v.face_areas.size(), 4u);
  EXPECT_GT(v.face_areas[3], 0.0f);

  v.selection.picks.push_back(face_pick(3));
  v.hover = face_pick(3);
  set_scene_mesh_fitted(v, box_mesh({-20, 0, 0}, {20, 10, 4}));
  EXPECT_GT(v.mesh_generation, first);
  EXPECT_EQ(v.camera.target, (std::array<float, 3>{0, 5, 2}));
  EXPECT_FLOAT_EQ(v.camera.yaw, 1.0f);
  const double r = 0.5 * std::sqrt(40.0 * 40 + 10 * 10 + 4 * 4);
  const double d = r / std::sin(M_PI / 8) * 1.5;
  EXPECT_NEAR(v.camera.distance, d, 1e-3);
  EXPECT_NEAR(v.camera.near, 0.001 * d, 1e-5);
  EXPECT_NEAR(v.camera.far, 100 * d, 0.1);
  EXPECT_TRUE(v.selection.picks.empty());
  EXPECT_FALSE(v.hover);

  // A single point: r is 0.001, the near plane stays at 0.01.
  set_scene_mesh_fitted(v, box_mesh({3, 3, 3}, {3, 3, 3}));
  EXPECT_NEAR(v.camera.distance, 0.001 / std::sin(M_PI / 8) * 1.5, 1e-6);
  EXPECT_FLOAT_EQ(v.camera.near, 0.01f);
  EXPECT_NEAR(v.camera.far, 0.392, 1e-3);

  // No positions: the camera stays, the selection still goes.
  const Camera before = v.camera;
  v.selection.picks.push_back(face_pick(0));
  set_scene_mesh_fitted(v, std::make_shared<tessellate::DisplayMesh>());
  EXPECT_EQ(v.camera, before);
  EXPECT_TRUE(v.selection.picks.empty());
  EXPECT_TRUE(v.mesh);
}

TEST(Viewport, OnlyTheFitAndClearingDropTheSelection) {
  Viewport v = new_viewport();
  v.selection.picks.push_back(face_pick(2));
  v.hover = edge_pick(0);
  set_scene_mesh(v, box_mesh({0, 0, 0}, {1, 1, 1}));
  EXPECT_EQ(v.selection.picks.size(), 1u);
  EXPECT_TRUE(v.hover);

  v.hover_key = std::vector<std::uint32_t>{1, 2};
  set_edge_polylines(v, {{{0, 0, 0}, {1, 0, 0}}});
  EXPECT_EQ(v.edge_polylines.size(), 1u);
  EXPECT_FALSE(v.hover);
  EXPECT_FALSE(v.hover_key);

  const std::uint64_t before = v.mesh_generation;
  v.last_click_hit.found = true;
  clear_scene_mesh(v);
  EXPECT_FALSE(v.mesh);
  EXPECT_TRUE(v.face_areas.empty());
  EXPECT_TRUE(v.selection.picks.empty());
  EXPECT_TRUE(v.edge_polylines.empty());
  EXPECT_FALSE(v.last_click_hit.found);
  EXPECT_GT(v.mesh_generation, before);
}

TEST(Viewport, ModeLabelsInBothLanguages) {
  {
    i18n::LanguageScope fr(false);
    EXPECT_EQ(display_mode_label(DisplayMode::HiddenLine), "Lignes cachees");
    EXPECT_EQ(display_mode_label(DisplayMode::ShadedEdges), "Aretes");
  }
  i18n::LanguageScope en(true);
  EXPECT_EQ(display_mode_label(DisplayMode::HiddenLine), "Hidden lines");
  EXPECT_EQ(display_mode_label(DisplayMode::Realistic), "Realistic");
}

}  // namespace
}  // namespace vx::render
