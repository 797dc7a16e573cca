/*
 * Checks what a viewport hands the renderer for one frame: index ranges for tinted faces, the mesh
 * to draw, per-vertex analysis colours and the camera's constants. Most expectations go through
 * one helper that builds a frame from the viewport, so changes to selection, analysis or hidden
 * faces show up in the next call. Calls on the same viewport share its analysis cache, which makes
 * the order of steps in the cache test matter.
 */
#include "render/draw_data.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "cube_fixture.hpp"

namespace vx::render {
namespace {

// The 400 x 300 rectangle at scale 2 is what makes the pixel size 800 x 600 in the expectations
// below.
ViewportDrawData frame(Viewport& v) {
  return build_draw_data(v, {0, 0, 400, 300}, 2.0f, v.camera, paper_view_colours());
}

TEST(DrawData, SelectedFacesBecomeMergedTriangleRanges) {
  tessellate::DisplayMesh m;
  m.positions.assign(3, {0, 0, 0});
  m.triangles.assign(8 * 3, 0);
  // Ranges count indices, three per triangle, with the end excluded: face 4 holds triangles 0 to 3
  // and 7, so its runs are 0 to 12 and 21 to 24.
  m.triangle_faces = {4, 4, 4, 4, 1, 2, 3, 4};
  EXPECT_EQ(face_ranges(m, {4}), (std::vector<IndexRange>{{0, 12}, {21, 24}}));
  EXPECT_EQ(face_ranges(m, {9}), std::vector<IndexRange>{});  // beyond the largest id

  Viewport v = new_viewport();
  set_scene_mesh(v, std::make_shared<const tessellate::DisplayMesh>(m));
  v.selection.picks = {face_pick(1), edge_pick(2)};
  v.marked_faces = {3};
  // Picked face 1 and marked face 3 both count as selected. The edge pick with number 2 must not
  // select face 2, whose range would be 15 to 18.
  EXPECT_EQ(frame(v).selected_ranges, (std::vector<IndexRange>{{12, 15}, {18, 21}}));
  // The hovered face is tinted unless it is selected.
  v.hover = face_pick(2);
  EXPECT_EQ(hover_ranges(v, true), (std::vector<IndexRange>{{15, 18}}));
  EXPECT_TRUE(hover_ranges(v, false).empty());
  v.hover = face_pick(1);
  EXPECT_TRUE(hover_ranges(v, true).empty());
  v.highlighted_faces = {4};
  // Highlighted face 4 brings its two runs even though the hovered face 1 is selected and adds
  // nothing.
  EXPECT_EQ(hover_ranges(v, true).size(), 2u);
}

TEST(DrawData, TheAnalysisCacheFollowsItsInputs) {
  Viewport v = new_viewport();
  set_scene_mesh(v, test::shared_cube());
  const auto plain = frame(v);
  EXPECT_EQ(plain.mesh, v.mesh);
  EXPECT_EQ(plain.mesh_generation, v.mesh_generation);

  v.analysis = DraftAnalysis{{0, 0, 1}, 3.0f};
  const auto first = frame(v);
  EXPECT_NE(first.mesh, v.mesh);
  EXPECT_NE(first.mesh_generation, v.mesh_generation);
  EXPECT_TRUE(first.analysis_active);
  const auto again = frame(v);
  EXPECT_EQ(again.mesh, first.mesh);
  EXPECT_EQ(again.mesh_generation, first.mesh_generation);
  // The angle is changed in place, so the cache has to compare the analysis values to notice it.
  std::get<DraftAnalysis>(*v.analysis).angle = 4.0f;
  EXPECT_NE(frame(v).mesh_generation, first.mesh_generation);

  v.analysis.reset();
  EXPECT_EQ(frame(v).mesh_generation, v.mesh_generation);
  v.hidden_faces = {5};
  const auto hidden = frame(v);
  EXPECT_NE(hidden.mesh, v.mesh);
  // Face 5 begins at triangle 10, index 30. Equal indices leave a triangle without area while the
  // index count stays the same.
  EXPECT_EQ(hidden.mesh->triangles[30], hidden.mesh->triangles[31]);

  // A poisoned cache draws the plain mesh.
  v.analysis_cache->poisoned = true;
  EXPECT_EQ(frame(v).mesh, v.mesh);
}

TEST(DrawData, HiddenFacesCollapseAndTakeTheirEdgesAlong) {
  tessellate::DisplayMesh m = test::unit_cube();
  // With four vertices per face, 8 to 11 lie on face 2 and 20 to 23 on face 5. Edge 20-21 goes
  // because vertex 20 is also in the collapsed last triangle; the edge naming vertex 99, beyond
  // the mesh, is kept.
  m.edges = {{0, 4}, {8, 9}, {20, 21}, {0, 99}};
  m.silhouettes = {{8, 9, 10, 11}, {20, 21, 22, 23}};
  m.triangle_faces.pop_back();  // the last triangle counts as the largest id
  const auto out = mesh_without_hidden_faces(m, {2, 0xFFFFFFFFu});
  EXPECT_EQ(out.positions.size(), m.positions.size());
  EXPECT_EQ(out.triangles[12], out.triangles[13]);
  EXPECT_EQ(out.triangles[34], out.triangles[33]);
  EXPECT_NE(out.triangles[30], out.triangles[31]);  // the +Z face's first triangle stays
  EXPECT_EQ(out.edges, (std::vector<std::array<std::uint32_t, 2>>{{0, 4}, {0, 99}}));
  EXPECT_EQ(out.silhouettes.size(), 0u);
  EXPECT_EQ(mesh_without_hidden_faces(m, {}), m);
}

TEST(DrawData, DraftCurvatureAndStoredColours) {
  const tessellate::DisplayMesh cube = test::unit_cube();
  const Rgba green = linear_rgba({51, 158, 64, 255});
  const auto draft = analysis_colours(cube, DraftAnalysis{{0, 0, 2}, 0.0f});
  ASSERT_EQ(draft.size(), 24u);
  const auto near = [](Rgba a, Rgba b) {
    for (int i = 0; i < 3; ++i)
      if (std::fabs(a[i] - b[i]) > 2e-3f) return false;
    return true;
  };
  EXPECT_TRUE(near(draft[20], green));                            // top
  EXPECT_NEAR(draft[0][0], srgb_to_linear(0.95f), 1e-5);          // side: yellow
  EXPECT_NEAR(draft[16][0], srgb_to_linear(0.80f), 1e-5);         // bottom: red
  // Equal to the first result: a negative angle acts as zero, and the length of the direction does
  // not matter.
  const auto negative = analysis_colours(cube, DraftAnalysis{{0, 0, 1}, -10.0f});
  EXPECT_EQ(negative, draft);

  // Flat faces with one normal each: no curvature, every vertex blue.
  const auto k = vertex_curvature(cube);
  for (float v : k) EXPECT_EQ(v, 0.0f);
  const auto blue = analysis_colours(cube, CurvatureAnalysis{});
  EXPECT_NEAR(blue[0][2], srgb_to_linear(0.85f), 1e-5);
  // A normal turning by 1 over a length of 0.5 is a curvature of 2 at both ends.
  tessellate::DisplayMesh bent;
  bent.positions = {{0, 0, 0}, {0.5f, 0, 0}, {0, 1, 0}};
  bent.normals = {{0, 0, 1}, {1, 0, 1}, {0, 0, 1}};
  // The second triangle names a vertex that does not exist and must not disturb the result. Vertex
  // 0 sees 2 along one edge and 0 along the other, so the expected 2 is the largest, not the mean.
  bent.triangles = {0, 1, 2, 0, 1, 7};
  const auto kb = vertex_curvature(bent);
  EXPECT_NEAR(kb[0], 2.0f, 1e-5);
  EXPECT_NEAR(kb[1], 2.0f, 1e-5);

  const auto grey = analysis_colours(cube, MeshColoursAnalysis{});
  EXPECT_EQ(grey[3], (Rgba{0.6f, 0.6f, 0.6f, 1.0f}));
}

TEST(DrawData, CameraVectorsColoursAndDepthPull) {
  Viewport v = new_viewport();
  const auto d = frame(v);
  EXPECT_FLOAT_EQ(d.eye[3], 1.0f);
  EXPECT_EQ(d.viewport_px, (std::array<float, 2>{800, 600}));
  EXPECT_EQ(d.viewport_rect, (Rgba{0, 0, 400, 300}));
  const float t = std::tan(float(M_PI) / 8);
  // At unit distance the view is 2t high over 600 pixels, so the pull grows from the size of a
  // pixel.
  EXPECT_NEAR(d.line_depth_offset, 2 * 0.05f * 5000 / (5000 - 0.05f) * t * 1.5f / 600, 1e-9);
  EXPECT_EQ(d.base_color, (Rgba{0.75f, 0.78f, 0.83f, 1}));
  EXPECT_EQ(d.overlay_color[3], 0.55f);
  // The default camera's key light is world (1, 1, 2) / sqrt 6.
  EXPECT_NEAR(d.light_dir[0], 1 / std::sqrt(6.0f), 2e-3);
  EXPECT_NEAR(d.light_dir[2], 2 / std::sqrt(6.0f), 2e-3);
  EXPECT_EQ(d.clip_plane, (Rgba{0, 0, 0, 0}));
  v.camera.orthographic = true;
  v.clip_plane = SectionPlane{{0, 0, 1}, 0.5f};
  const auto o = frame(v);
  EXPECT_FLOAT_EQ(o.eye[3], 0.0f);
  EXPECT_FLOAT_EQ(o.camera_params[2], 1.0f);
  EXPECT_EQ(o.clip_plane, (Rgba{0, 0, 1, 0.5f}));
  // Without perspective a pixel has one size at any depth: 2 * 60 * t / 600, about 0.083 at the
  // camera's distance of 60.
  EXPECT_NEAR(o.line_depth_offset, 2 * 60 * t * 1.5f / 600 / 10000, 1e-9);

  // Palettes 2 to 4 mix the background toward the edge colour.
  ViewColours dark = paper_view_colours();
  dark.palette = 3;
  dark.background = {0, 0, 0, 255};
  dark.edge = {255, 255, 255, 255};
  const auto mc = theme_model_colours(dark);
  // From black toward white, 0.45 is the mixing share itself.
  EXPECT_NEAR(mc.model[0], 0.45f, 1e-6);
  EXPECT_EQ(mc.edge, (Rgba{1, 1, 1, 1}));
  // A palette number outside the known ones falls back to the standard model colour.
  dark.palette = 9;
  EXPECT_EQ(theme_model_colours(dark).model, (Rgba{0.75f, 0.78f, 0.83f, 1}));
}

}  // namespace
}  // namespace vx::render
