/*
 * Checks how a display mesh gets its deflection, is made from kernel arrays, is joined to other
 * meshes and is measured face by face. Most tests build tiny meshes by hand, so the expected
 * indices, colours and areas can be worked out on paper; the last two run real solids through the
 * kernel. The rule they share is that vertex indices and face numbers of joined parts shift by
 * separate offsets, while normals and colours, once present, stay one per vertex.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tessellate/display_mesh.hpp"

namespace vx::tessellate {
namespace {

namespace bridge = kernel::bridge;

// The expected values are a thousandth of the box diagonal, held between 0.001 and 50. A missing
// box, a zero diagonal and a non-finite one give 0.01 instead of being clamped, so NaN never
// reaches the mesher as a deflection.
TEST(DisplayDeflection, FollowsTheBoxDiagonal) {
  struct Case {
    std::optional<Bounds> box;
    double deflection;
  };
  const double nan = std::nan("");
  const double inf = INFINITY;
  const Case cases[] = {
      {Bounds{{0, 0, 0}, {100, 100, 100}}, 0.1 * std::sqrt(3.0)},  // diagonal 173.2
      {Bounds{{0, 0, 0}, {0.5, 0, 0}}, 0.001},                    // 0.0005 raised
      {Bounds{{0, 0, 0}, {10, 0, 0}}, 0.01},
      {Bounds{{0, 0, 0}, {1e5, 0, 0}}, 50.0},                     // 100 lowered
      {Bounds{{0, 0, 0}, {1e6, 0, 0}}, 50.0},                     // 1000 lowered
      {std::nullopt, 0.01},
      {Bounds{{1, 2, 3}, {1, 2, 3}}, 0.01},
      {Bounds{{0, 0, 0}, {inf, 0, 0}}, 0.01},
      {Bounds{{0, 0, 0}, {nan, 0, 0}}, 0.01},
  };
  for (const Case& c : cases) EXPECT_NEAR(display_deflection(c.box), c.deflection, 1e-12);
}

// A normal is the normalised sum of the cross products of the triangles around a vertex. Their
// lengths grow with area, so the large triangle dominates at vertex 0.
TEST(DisplayMesh, RebuildsNormalsWeightedByArea) {
  kernel::adapter::MeshArrays arrays;
  // A big and a small triangle sharing vertex 0, a degenerate one on vertex 4, and vertex 5 unused.
  arrays.positions = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 1}, {2, 2, 2}, {7, 7, 7}};
  // The two left-over indices 0, 1 must not be read as a triangle. The face list has three
  // entries, one for each complete triple.
  arrays.triangles = {0, 1, 2, 0, 3, 1, 4, 4, 4, 0, 1};  // a trailing incomplete triple
  arrays.triangle_faces = {0, 0, 0};
  arrays.normals = {{1, 0, 0}};  // not one per vertex: rebuilt
  const DisplayMesh mesh = display_mesh_from_arrays(arrays);
  ASSERT_EQ(mesh.normals.size(), 6u);
  // Vertex 0: (0, 0, 100) + (0, 10, 0) before normalising.
  EXPECT_NEAR(mesh.normals[0][2], 100.0f / std::sqrt(10100.0f), 1e-6);
  EXPECT_NEAR(mesh.normals[0][1], 10.0f / std::sqrt(10100.0f), 1e-6);
  // Vertices 2 and 3 each belong to one triangle, so they take that triangle's direction unmixed.
  EXPECT_EQ(mesh.normals[2], (std::array<float, 3>{0, 0, 1}));
  EXPECT_EQ(mesh.normals[3], (std::array<float, 3>{0, 1, 0}));
  // The degenerate triangle sums to zero and vertex 5 has no triangle at all. Neither sum can be
  // normalised, so both fall back to +Z.
  EXPECT_EQ(mesh.normals[4], (std::array<float, 3>{0, 0, 1}));
  EXPECT_EQ(mesh.normals[5], (std::array<float, 3>{0, 0, 1}));

  // With exactly one normal per vertex the given normals stay, even though (1, 0, 0) disagrees
  // with the triangles here. The count decides, not the content.
  kernel::adapter::MeshArrays kept = arrays;
  kept.normals.assign(6, {1, 0, 0});
  EXPECT_EQ(display_mesh_from_arrays(kept).normals, kept.normals);
}

// Each face gets one triangle over vertices 0, 1, 2, and the silhouette names vertices 0 to 3
// whatever the vertex count. The indices may therefore exceed a small mesh, which suits tests that
// compare shifted numbers and look up no positions through them.
DisplayMesh sized(std::size_t vertices, std::uint32_t faces) {
  DisplayMesh mesh;
  for (std::size_t i = 0; i < vertices; ++i) {
    mesh.positions.push_back({float(i), 0, 0});
    mesh.normals.push_back({0, 0, 1});
  }
  for (std::uint32_t f = 0; f < faces; ++f) {
    mesh.triangles.insert(mesh.triangles.end(), {0, 1, 2});
    mesh.triangle_faces.push_back(f);
  }
  mesh.edges = {{0, 1}};
  mesh.silhouettes = {{0, 1, 2, 3}};
  return mesh;
}

TEST(AppendDisplayMesh, ShiftsVerticesAndFaces) {
  DisplayMesh target = sized(8, 5);
  const DisplayMesh other = sized(10, 3);
  // Vertices shift by the target's old count, 8, while faces shift by the passed 5. The first
  // appended triangle starts at index 15, after five triangles of three, and faces 0 to 2 become 5
  // to 7.
  append_display_mesh(target, other, 5);
  EXPECT_EQ(target.positions.size(), 18u);
  EXPECT_EQ(target.positions[8], other.positions[0]);
  EXPECT_EQ(std::vector<std::uint32_t>(target.triangles.begin() + 15, target.triangles.begin() + 18),
            (std::vector<std::uint32_t>{8, 9, 10}));
  EXPECT_EQ(target.triangle_faces[5], 5u);
  EXPECT_EQ(target.triangle_faces[7], 7u);
  EXPECT_EQ(target.edges[1], (std::array<std::uint32_t, 2>{8, 9}));
  EXPECT_EQ(target.silhouettes[1], (std::array<std::uint32_t, 4>{8, 9, 10, 11}));
  // Neither mesh has colours, so the result stays without them instead of being padded with
  // transparent entries.
  EXPECT_TRUE(target.colors.empty());
}

TEST(AppendDisplayMesh, PadsColours) {
  const std::array<float, 4> red{1, 0, 0, 1};
  const std::array<float, 4> none{0, 0, 0, 0};
  {  // coloured after uncoloured: the first mesh's vertices get no colour
    DisplayMesh target = sized(3, 1);
    DisplayMesh other = sized(2, 1);
    other.colors.assign(2, red);
    append_display_mesh(target, other, 1);
    EXPECT_EQ(target.colors, (std::vector<std::array<float, 4>>{none, none, none, red, red}));
  }
  {  // a partial colour list on either side is made one per vertex
    DisplayMesh target = sized(3, 1);
    target.colors = {red, red, red, red};
    DisplayMesh other = sized(2, 1);
    other.colors = {red};
    append_display_mesh(target, other, 1);
    // The target's four colours are cut to its three vertices. The appended mesh has one colour
    // for two vertices, and that red is not used: both vertices come out with no colour.
    EXPECT_EQ(target.colors, (std::vector<std::array<float, 4>>{red, red, red, none, none}));
  }
}

TEST(MergeDisplayMesh, OverlayGreyAfterTheBaseFaces) {
  const std::array<float, 4> red{1, 0, 0, 1};
  const std::array<float, 4> none{0, 0, 0, 0};
  const std::array<float, 4> grey{0.58f, 0.6f, 0.64f, 1.0f};
  struct Case {
    DisplayMesh base;
    std::uint32_t first_overlay_face;
    std::vector<std::array<float, 4>> colors;
  };
  DisplayMesh coloured = sized(3, 2);
  coloured.colors.assign(3, red);
  // This base has two vertices but no faces. The overlay's indices must still move by 2 while its
  // face numbers start at 0, which tells the two offsets apart.
  DisplayMesh bare = sized(2, 0);
  bare.triangle_faces.clear();
  DisplayMesh overlay = sized(2, 1);
  overlay.colors.assign(2, red);  // the overlay's own colours give way to the grey
  const Case cases[] = {
      {sized(3, 4), 4, {none, none, none, grey, grey}},  // faces 0..3 in the base
      {coloured, 2, {red, red, red, grey, grey}},
      {bare, 0, {none, none, grey, grey}},  // no face ids in the base: the overlay's faces from 0
  };
  for (const Case& c : cases) {
    const DisplayMesh merged = merge_display_mesh(c.base, overlay);
    EXPECT_EQ(merged.positions.size(), c.base.positions.size() + 2);
    // The overlay's single face takes the number after the base's highest, so base faces keep
    // their numbers.
    EXPECT_EQ(merged.triangle_faces.back(), c.first_overlay_face);
    // The overlay's last triangle index is 2 before the shift, so adding the base's vertex count
    // gives the expected value.
    EXPECT_EQ(merged.triangles.back(), static_cast<std::uint32_t>(c.base.positions.size()) + 2);
    EXPECT_EQ(merged.colors, c.colors);
  }
}

// The result is indexed by face number, so its length is the highest number plus one: faces 0 and
// 4 give five entries.
TEST(FaceAreas, OneEntryPerFaceNumber) {
  DisplayMesh mesh;
  mesh.positions = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 4}};
  mesh.triangles = {0, 1, 2, 0, 1, 3, 0, 1, 9};  // the last names a missing vertex
  mesh.triangle_faces = {0, 4, 4};
  const std::vector<float> areas = face_areas(mesh);
  ASSERT_EQ(areas.size(), 5u);
  // The right triangle with legs 2 and 2 has area 2, and the one with legs 2 and 4 has area 4. The
  // triangle that names vertex 9 adds nothing to face 4.
  EXPECT_FLOAT_EQ(areas[0], 2.0f);
  // Numbers without a triangle keep a zero entry, so later faces stay at their own index.
  EXPECT_FLOAT_EQ(areas[1] + areas[2] + areas[3], 0.0f);
  EXPECT_FLOAT_EQ(areas[4], 4.0f);
  EXPECT_TRUE(face_areas(DisplayMesh{}).empty());
}

// Outward winding, per-face vertex blocks in face order and every edge once, on a real box.
TEST(MeshShape, BoxAtItsSizeDerivedDeflection) {
  const bridge::ShapeHandle box = bridge::make_box({0, 0, 0}, {100, 100, 100});
  const auto bounds = shape_bounds(box);
  ASSERT_TRUE(bounds.has_value());
  EXPECT_NEAR(display_deflection(bounds), 0.1732, 1e-3);
  auto mesh = mesh_shape_auto(box);
  ASSERT_TRUE(mesh.has_value());
  ASSERT_EQ(mesh->triangle_faces.size() * 3, mesh->triangles.size());
  ASSERT_EQ(mesh->normals.size(), mesh->positions.size());

  // The lowest and highest vertex index used by each face. The starting values are the opposite
  // extremes, so the first index seen replaces both.
  std::vector<std::uint32_t> first_vertex(6, UINT32_MAX), last_vertex(6, 0);
  std::uint32_t previous_face = 0;
  for (std::size_t t = 0; t < mesh->triangle_faces.size(); ++t) {
    const std::uint32_t f = mesh->triangle_faces[t];
    // Checked with ASSERT because f indexes the six-entry vectors below.
    ASSERT_LT(f, 6u);
    EXPECT_GE(f, previous_face);  // triangles listed face by face
    previous_face = f;
    const auto& p0 = mesh->positions[mesh->triangles[3 * t]];
    const auto& p1 = mesh->positions[mesh->triangles[3 * t + 1]];
    const auto& p2 = mesh->positions[mesh->triangles[3 * t + 2]];
    const std::array<float, 3> a{p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const std::array<float, 3> b{p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    const std::array<float, 3> n{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    // Three times the vector from the box centre (50, 50, 50) to the triangle's centroid. A
    // positive dot product with the cross product n means the winding faces outward.
    const std::array<float, 3> out{p0[0] + p1[0] + p2[0] - 150, p0[1] + p1[1] + p2[1] - 150,
                                   p0[2] + p1[2] + p2[2] - 150};
    EXPECT_GT(n[0] * out[0] + n[1] * out[1] + n[2] * out[2], 0.0f);
    for (int k = 0; k < 3; ++k) {
      first_vertex[f] = std::min(first_vertex[f], mesh->triangles[3 * t + k]);
      last_vertex[f] = std::max(last_vertex[f], mesh->triangles[3 * t + k]);
    }
  }
  // Each face's block starts right after the previous one ends, so neighbouring faces share no
  // vertices and no index is skipped between them.
  for (std::uint32_t f = 1; f < 6; ++f) EXPECT_EQ(first_vertex[f], last_vertex[f - 1] + 1);
  EXPECT_EQ(mesh->edges.size(), 12u);  // each box edge once, one segment each
  EXPECT_TRUE(mesh->silhouettes.empty());  // planar faces only
  const std::vector<float> areas = face_areas(*mesh);
  ASSERT_EQ(areas.size(), 6u);
  for (const float a : areas) EXPECT_NEAR(a, 10000.0f, 1e-2);
}

TEST(MeshShape, CurvedFacesGiveSilhouettesAndNoBoxMeansDefault) {
  const bridge::ShapeHandle cylinder = bridge::make_cylinder({0, 0, 0}, {0, 0, 1}, 5, 10);
  auto mesh = mesh_shape(cylinder, 0.05);
  ASSERT_TRUE(mesh.has_value());
  EXPECT_FALSE(mesh->silhouettes.empty());
  for (const auto& s : mesh->silhouettes)
    for (const std::uint32_t v : s) EXPECT_LT(v, mesh->positions.size());
  // A compound with nothing in it has no box, and display_deflection turns a missing box into its
  // default of 0.01.
  const bridge::ShapeHandle empty = bridge::compound_to_shape(bridge::new_compound());
  EXPECT_FALSE(shape_bounds(empty).has_value());
}

}  // namespace
}  // namespace vx::tessellate
