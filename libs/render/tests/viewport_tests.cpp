/*
 * Checks what the functions that install, fit, recolour and clear a scene change in a Viewport and
 * what they leave alone. Every such change of mesh tested here raises mesh_generation, but the
 * camera moves only with a fit, and the selection goes only with a fit or a clear. Face areas
 * follow the mesh unless they are skipped, and a recoloured mesh keeps those it had. One larger
 * test compares the fit and the areas computed in parallel with a single-threaded run.
 */
#include "render/viewport.hpp"

#include <gtest/gtest.h>

#include <tbb/task_arena.h>

#include <cmath>
#include <limits>

#include "pennox/i18n/text.hpp"
#include "render/scene_areas.hpp"
#include "tessellate/display_mesh.hpp"

namespace vx::render {
namespace {

// One triangle whose corners span the box from lo to hi. Its face number is 3, so the area list
// has four entries, indexed by face number, and only the last has a triangle behind it.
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
  // Generations differ between viewports too, so two new ones cannot be mistaken for each other by
  // number.
  EXPECT_NE(new_viewport().mesh_generation, v.mesh_generation);
}

TEST(Viewport, TheFitFramesTheBoxAndKeepsTheDirection) {
  Viewport v = new_viewport();
  v.camera.yaw = 1.0f;
  set_scene_mesh(v, box_mesh({0, 0, 0}, {10, 10, 10}));
  const std::uint64_t first = v.mesh_generation;
  // Installing a mesh without the fit leaves the camera at its starting distance, even for a box
  // of another size.
  EXPECT_FLOAT_EQ(v.camera.distance, 60.0f);
  ASSERT_EQ(v.face_areas.size(), 4u);
  EXPECT_GT(v.face_areas[3], 0.0f);

  v.selection.picks.push_back(face_pick(3));
  v.hover = face_pick(3);
  set_scene_mesh_fitted(v, box_mesh({-20, 0, 0}, {20, 10, 4}));
  EXPECT_GT(v.mesh_generation, first);
  EXPECT_EQ(v.camera.target, (std::array<float, 3>{0, 5, 2}));
  EXPECT_FLOAT_EQ(v.camera.yaw, 1.0f);
  // Half the diagonal is the radius of a sphere around the box: sqrt(1716) / 2 = 20.71.
  const double r = 0.5 * std::sqrt(40.0 * 40 + 10 * 10 + 4 * 4);
  // The sphere has to fit in half the field of view, pi / 8, with 1.5 as margin: 20.71 / 0.3827 *
  // 1.5 = 81.19. The near plane is then 0.081 and the far plane 8119.
  const double d = r / std::sin(M_PI / 8) * 1.5;
  EXPECT_NEAR(v.camera.distance, d, 1e-3);
  EXPECT_NEAR(v.camera.near, 0.001 * d, 1e-5);
  EXPECT_NEAR(v.camera.far, 100 * d, 0.1);
  EXPECT_TRUE(v.selection.picks.empty());
  EXPECT_FALSE(v.hover);

  // A single point: r is 0.001, the near plane stays at 0.01.
  set_scene_mesh_fitted(v, box_mesh({3, 3, 3}, {3, 3, 3}));
  // The box has no size, and a radius of 0 would put the camera on its target. With 0.001 the
  // distance is 0.00392, and the far plane at 100 times that is 0.392.
  EXPECT_NEAR(v.camera.distance, 0.001 / std::sin(M_PI / 8) * 1.5, 1e-6);
  EXPECT_FLOAT_EQ(v.camera.near, 0.01f);
  EXPECT_NEAR(v.camera.far, 0.392, 1e-3);

  // No positions: the camera stays, the selection still goes.
  const Camera before = v.camera;
  v.selection.picks.push_back(face_pick(0));
  set_scene_mesh_fitted(v, std::make_shared<tessellate::DisplayMesh>());
  EXPECT_EQ(v.camera, before);
  EXPECT_TRUE(v.selection.picks.empty());
  // A mesh without positions is still installed, although it cannot be fitted.
  EXPECT_TRUE(v.mesh);
}

// A view that skips its face areas gets the mesh installed as the others do, and drops the areas it had.
TEST(Viewport, AMeshInstalledWithoutAreasIsStillInstalledAndFitted) {
  Viewport v = new_viewport();
  set_scene_mesh(v, box_mesh({0, 0, 0}, {10, 10, 10}));
  ASSERT_EQ(v.face_areas.size(), 4u);
  std::uint64_t generation = v.mesh_generation;
  // The stored hit belongs to the mesh being replaced, so installing another must reset it even
  // when no areas are computed.
  v.last_click_hit.found = true;
  const auto plain = box_mesh({0, 0, 0}, {1, 1, 1});
  set_scene_mesh(v, plain, FaceAreas::Skipped);
  EXPECT_EQ(v.mesh, plain);
  // Areas left from the previous mesh would be read with the face numbers of the new one.
  EXPECT_TRUE(v.face_areas.empty());
  EXPECT_GT(v.mesh_generation, generation);
  EXPECT_FALSE(v.last_click_hit.found);

  generation = v.mesh_generation;
  v.selection.picks.push_back(face_pick(3));
  set_scene_mesh_fitted(v, box_mesh({-20, 0, 0}, {20, 10, 4}), FaceAreas::Skipped);
  EXPECT_EQ(v.camera.target, (std::array<float, 3>{0, 5, 2}));
  EXPECT_TRUE(v.selection.picks.empty());
  EXPECT_TRUE(v.face_areas.empty());
  EXPECT_GT(v.mesh_generation, generation);

  set_scene_mesh_fitted(v, box_mesh({0, 0, 0}, {1, 1, 1}), FaceAreas::Summed);
  EXPECT_EQ(v.face_areas.size(), 4u);
}

TEST(Viewport, OnlyTheFitAndClearingDropTheSelection) {
  Viewport v = new_viewport();
  v.selection.picks.push_back(face_pick(2));
  v.hover = edge_pick(0);
  set_scene_mesh(v, box_mesh({0, 0, 0}, {1, 1, 1}));
  // A plain install keeps picks and hover, so callers that want them gone must use the fit or
  // clear the scene.
  EXPECT_EQ(v.selection.picks.size(), 1u);
  EXPECT_TRUE(v.hover);

  v.hover_key = std::vector<std::uint32_t>{1, 2};
  // New polylines renumber the edges, so a hovered edge index, and the key stored with it, would
  // point at another edge.
  set_edge_polylines(v, {{{0, 0, 0}, {1, 0, 0}}});
  EXPECT_EQ(v.edge_polylines.size(), 1u);
  EXPECT_FALSE(v.hover);
  EXPECT_FALSE(v.hover_key);

  const std::uint64_t before = v.mesh_generation;
  // Set again because clearing has to reset the hit as well, along with the mesh, areas, picks and
  // polylines.
  v.last_click_hit.found = true;
  clear_scene_mesh(v);
  EXPECT_FALSE(v.mesh);
  EXPECT_TRUE(v.face_areas.empty());
  EXPECT_TRUE(v.selection.picks.empty());
  EXPECT_TRUE(v.edge_polylines.empty());
  EXPECT_FALSE(v.last_click_hit.found);
  EXPECT_GT(v.mesh_generation, before);
}

// A large scene is boxed and weighed in parallel: the figures are those of one thread, a NaN never
// widens the box, and the areas are the faces' own.
TEST(Viewport, TheFitAndTheFaceAreasDoNotDependOnTheThreads) {
  tessellate::DisplayMesh mesh;
  for (std::uint32_t k = 0; k < 90000; ++k) {
    const float x = static_cast<float>(k % 300) * 0.37f - 20.0f;
    // The product stays below 2^32 for these 90,000 values, so the unsigned arithmetic does not
    // wrap.
    const float y = static_cast<float>((k * 7919u) % 1000) * 0.011f;
    mesh.positions.push_back({x, y, std::sin(static_cast<float>(k)) * 3.0f});
  }
  for (std::uint32_t t = 0; t + 2 < 90000; t += 3) {
    mesh.triangles.insert(mesh.triangles.end(), {t, t + 1, t + 2});
    // Runs of one face that cross the blocks, faces coming back later, and a face number far out.
    mesh.triangle_faces.push_back(t < 30000 ? 2 : (t / 3) % 7 == 0 ? 40 : (t / 3) % 5);
  }
  const float nan = std::numeric_limits<float>::quiet_NaN();
  mesh.positions.push_back({nan, nan, 1e9f});  // in no triangle
  // Entry 30 is the first corner of triangle 10. There are 90001 positions by now, so index 90001
  // is the first one past the end.
  mesh.triangles[30] = 90001;                 // a vertex that does not exist: the triangle is skipped
  // The highest face number sets the length of the area list, 42 here, even though face 41 has no
  // triangle and its area stays 0.
  mesh.triangle_faces.push_back(41);  // a face number without a triangle

  std::vector<float> alone;
  OrbitCamera fitted_alone;
  // An arena of one thread gives the results that the parallel runs below must match.
  tbb::task_arena(1).execute([&] {
    alone = tessellate::face_areas(mesh);
    fit_camera(fitted_alone, mesh.positions);
  });
  // The floats are compared exactly, so partial sums must be split and joined the same way
  // whatever the number of threads.
  EXPECT_EQ(tessellate::face_areas(mesh), alone);
  OrbitCamera fitted;
  ASSERT_TRUE(fit_camera(fitted, mesh.positions));
  EXPECT_EQ(fitted, fitted_alone);
  // The x values run from -20 to 299 * 0.37 - 20 = 90.63, so the centre is about 35.3. The NaN in
  // the last position must not disturb it.
  EXPECT_EQ(fitted.target[0], (-20.0f + (299 * 0.37f - 20.0f)) / 2.0f);
  Viewport v = new_viewport();
  set_scene_mesh(v, std::make_shared<const tessellate::DisplayMesh>(mesh));
  EXPECT_EQ(v.face_areas, alone);

  // Against one sum in triangle order.
  std::vector<float> reference(42, 0.0f);
  // The second condition stops before the extra face number, which has no three indices of its
  // own.
  for (std::size_t t = 0; t < mesh.triangle_faces.size() && 3 * t + 2 < mesh.triangles.size(); ++t) {
    const std::uint32_t* i = &mesh.triangles[3 * t];
    if (i[0] >= mesh.positions.size() || i[1] >= mesh.positions.size() || i[2] >= mesh.positions.size()) continue;
    const auto& a = mesh.positions[i[0]];
    const auto& b = mesh.positions[i[1]];
    const auto& c = mesh.positions[i[2]];
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    // Half the length of the cross product is the triangle's area. Each area is rounded to float
    // and added in triangle order, so the sums can differ slightly from those grouped otherwise.
    reference[mesh.triangle_faces[t]] += static_cast<float>(0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]));
  }
  ASSERT_EQ(alone.size(), 42u);
  ASSERT_EQ(reference.size(), alone.size());
  // The tolerance is relative to each area. Where a face has no triangles it is 0, so the result
  // must be exactly 0.
  for (std::size_t f = 0; f < alone.size(); ++f) EXPECT_NEAR(alone[f], reference[f], 1e-5f * reference[f]) << f;
  EXPECT_EQ(alone[41], 0.0f);
}

TEST(Viewport, ARecolouredSceneKeepsItsAreasCameraAndSelection) {
  Viewport v = new_viewport();
  set_scene_mesh_fitted(v, box_mesh({0, 0, 0}, {10, 10, 10}));
  const std::vector<float> areas = v.face_areas;
  // The camera is moved after the fit, so a recolouring that fitted again would show up as a
  // changed camera.
  v.camera.yaw = 0.25f;
  v.camera.distance = 7.0f;
  const OrbitCamera orbited = v.camera;
  v.selection.picks.push_back(face_pick(3));
  const std::uint64_t before = v.mesh_generation;
  auto coloured = std::make_shared<tessellate::DisplayMesh>(*v.mesh);
  coloured->colors.assign(coloured->positions.size(), {1, 0, 0, 1});
  set_scene_mesh_recoloured(v, coloured);
  EXPECT_EQ(v.mesh, coloured);
  // The generation rises although only the colours differ, since the mesh object is a new one.
  EXPECT_GT(v.mesh_generation, before);
  EXPECT_EQ(v.face_areas, areas);
  EXPECT_EQ(v.camera, orbited);
  EXPECT_EQ(v.selection.picks.size(), 1u);
}

TEST(Viewport, ModeLabelsInBothLanguages) {
  {
    // The scope lasts until the end of its block, so French labels are checked before the English
    // scope below takes over.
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
