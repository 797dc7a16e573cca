/*
 * Checks the two display meshes built from a cage: the smooth one, made from its subdivision, and
 * the flat one, made from its faces directly. The smooth mesh shares vertices between triangles
 * and draws lines along cage edges, while the flat mesh gives each face its own corners and lines.
 * Both record which cage face a triangle or line belongs to, and both must give zero normals where
 * a face has no area.
 */
#include "freeform/display_mesh.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "fixtures.hpp"

namespace vx::freeform {
namespace {

TEST(SmoothDisplayMesh, CubeAndOpenQuad) {
  const CageDisplayMesh m = build_smooth_display_mesh(subdivide_cage(test::cube(), 1));
  // One subdivision has a point per vertex, edge and face, 8 + 12 + 6 = 26, and 6 * 4 = 24 quads,
  // hence 48 triangles. Each of the 12 cage edges is drawn in two pieces.
  EXPECT_EQ(m.positions.size(), 26u);
  EXPECT_EQ(m.normals.size(), 26u);
  EXPECT_EQ(m.triangles.size(), 3u * 48);
  EXPECT_EQ(m.triangle_faces.size(), 48u);
  EXPECT_EQ(m.lines.size(), 24u);
  for (const auto& f : m.line_faces) EXPECT_NE(f[0], f[1]);
  // Strictly ascending order also proves that no line is listed twice.
  for (std::size_t i = 1; i < m.lines.size(); ++i) EXPECT_LT(m.lines[i - 1], m.lines[i]);
  // Normals point out of the cube, so the triangles turn as the cage's loops do.
  for (std::size_t v = 0; v < m.positions.size(); ++v) {
    double d = 0.0;
    // The cube is centred on the origin, so a position also points outward and its dot product
    // with an outward normal is positive.
    for (int k = 0; k < 3; ++k) d += m.positions[v][k] * m.normals[v][k];
    EXPECT_GT(d, 0.0);
  }

  Cage q;
  q.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  q.faces = {{0, 1, 2, 3}};
  const CageDisplayMesh o = build_smooth_display_mesh(subdivide_cage(q, 1));
  EXPECT_EQ(o.lines.size(), 8u);
  // A line on an open border has a single face, which is entered on both sides.
  for (const auto& f : o.line_faces) EXPECT_EQ(f, (std::array<std::uint32_t, 2>{0, 0}));
  for (const auto& n : o.normals) EXPECT_NEAR(n[2], 1.0f, 1e-6f);
}

TEST(SmoothDisplayMesh, CreasesAreDrawnAndDegenerateNormalsAreZero) {
  // Two faces side by side at level 2: their common edge in 4 pieces, the open boundary (6 edges) in 24.
  Cage c = test::grid(2, 1);
  EXPECT_EQ(build_smooth_display_mesh(subdivide_cage(c, 2)).lines.size(), 28u);
  // A crease on the edge that a face runs over twice is the only crease not already a border.
  Cage twice;
  twice.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 0, 0}};
  twice.faces = {{0, 1, 2, 1, 3}};
  const auto plain = build_smooth_display_mesh(subdivide_cage(twice, 1)).lines.size();
  twice.creases = {{1, 2}};
  // Both sides of edge (1, 2) belong to face 0, so it is drawn only once creased; level 1 splits
  // it in two.
  EXPECT_EQ(build_smooth_display_mesh(subdivide_cage(twice, 1)).lines.size(), plain + 2);

  SmoothMesh degenerate;
  degenerate.positions = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  degenerate.quads = {{0, 1, 2, 3}};
  degenerate.face_source = {0};
  degenerate.patch = {0};
  degenerate.patch_corners = {{GridCorner{0, 0}, GridCorner{1, 0}, GridCorner{1, 1}, GridCorner{0, 1}}};
  degenerate.patch_count = 1;
  degenerate.resolution = 1;
  const CageDisplayMesh d = build_smooth_display_mesh(degenerate);
  for (const auto& n : d.normals) {
    EXPECT_EQ(n, (std::array<float, 3>{0, 0, 0}));
    EXPECT_FALSE(std::isnan(n[0]));
  }
}

TEST(FlatDisplayMesh, Table) {
  const CageDisplayMesh box = build_flat_display_mesh(test::cube());
  EXPECT_EQ(box.positions.size(), 24u);
  EXPECT_EQ(box.triangle_faces.size(), 12u);
  EXPECT_EQ(box.lines.size(), 24u);
  EXPECT_EQ(box.line_faces[5], (std::array<std::uint32_t, 2>{1, 1}));
  EXPECT_EQ(box.normals[4], (std::array<float, 3>{0, 0, 1}));

  struct Case {
    std::size_t corners, triangles, lines;
  };
  // A loop of n corners gives n - 2 triangles, fanned from corner 0, and n lines; two corners
  // still give their two lines but no triangle.
  for (const Case k : {Case{3, 1, 3}, Case{5, 3, 5}, Case{2, 0, 2}}) {
    Cage c;
    std::vector<std::uint32_t> loop;
    for (std::size_t i = 0; i < k.corners; ++i) {
      const double a = 2 * 3.14159265358979323846 * double(i) / double(k.corners);
      c.vertices.push_back({std::cos(a), std::sin(a), 0.0});
      loop.push_back(static_cast<std::uint32_t>(i));
    }
    c.faces = {loop};
    const CageDisplayMesh m = build_flat_display_mesh(c);
    EXPECT_EQ(m.triangle_faces.size(), k.triangles) << k.corners;
    EXPECT_EQ(m.lines.size(), k.lines) << k.corners;
    if (k.corners == 5) {
      EXPECT_EQ(m.triangles, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3, 0, 3, 4}));
    }
  }
  EXPECT_EQ(build_flat_display_mesh(Cage{}), CageDisplayMesh{});
  Cage line;
  line.vertices = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  line.faces = {{0, 1, 2}};
  for (const auto& n : build_flat_display_mesh(line).normals) EXPECT_EQ(n, (std::array<float, 3>{0, 0, 0}));
}

}  // namespace
}  // namespace vx::freeform
