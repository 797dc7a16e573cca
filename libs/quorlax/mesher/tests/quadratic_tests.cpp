#include <gtest/gtest.h>

#include <cmath>

#include "quorlax/mesher/quadratic.hpp"
#include "quorlax/mesher/skin.hpp"

namespace vx::quorlax {
namespace {

// The corner tetrahedron with its four faces on B-rep faces 0..3 and its edge 0-1 on B-rep edge 0.
struct Fixture {
  FemMesh mesh;
  SurfaceMesh surface;
  Skin skin;
};

Fixture corner_tet() {
  Fixture f;
  f.mesh.nodes = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  f.mesh.elements = {0, 1, 2, 3};
  f.surface.points = f.mesh.nodes;
  f.surface.triangles = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
  f.surface.triangle_faces = {0, 1, 2, 3};
  f.surface.feature_segments = {{0, 1, 0}};
  for (std::uint32_t t = 0; t < 4; ++t) {
    const auto& c = f.surface.triangles[t];
    f.mesh.boundary_triangles.push_back({c[0], c[1], c[2], 0, 0, 0, t});
  }
  f.mesh.boundary_edges = {{0, 1, 0, 0}};
  f.skin.points = f.mesh.nodes;
  f.skin.triangles = f.surface.triangles;
  f.skin.triangle_faces = f.surface.triangle_faces;
  f.skin.edges = {{0, 1}};
  f.skin.face_count = 4;
  return f;
}

TEST(MakeQuadratic, MidsideNodesInPairOrderOnPlanes) {
  Fixture f = corner_tet();
  const auto straightened = make_quadratic(f.mesh, f.surface, build_skin_projector(f.skin));
  ASSERT_TRUE(straightened.has_value());
  EXPECT_EQ(*straightened, 0u);
  EXPECT_TRUE(f.mesh.quadratic);
  EXPECT_EQ(f.mesh.elements, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  ASSERT_EQ(f.mesh.nodes.size(), 10u);
  EXPECT_EQ(f.mesh.nodes[4], (Point{0.5, 0, 0}));
  EXPECT_EQ(f.mesh.nodes[5], (Point{0.5, 0.5, 0}));
  EXPECT_EQ(f.mesh.nodes[9], (Point{0, 0.5, 0.5}));
  EXPECT_EQ(f.mesh.boundary_triangles[0].mid01, 6u);  // side 0-2
  EXPECT_EQ(f.mesh.boundary_edges[0].mid, 4u);
  EXPECT_EQ(f.mesh.face_nodes(0).size(), 6u);
  EXPECT_EQ(f.mesh.edge_nodes(0), (std::vector<std::uint32_t>{0, 1, 4}));
  EXPECT_EQ(mesh_fault(f.mesh), std::nullopt);
}

TEST(MakeQuadratic, SharedEdgesShareNodesAndCurvesPullThem) {
  Fixture f = corner_tet();
  f.mesh.nodes.push_back({1, 1, 1});
  f.mesh.elements.insert(f.mesh.elements.end(), {1, 4, 2, 3});
  // The B-rep edge 0 bulges: its polyline runs through (0.5, -0.1, 0).
  f.skin.points.push_back({0.5, -0.1, 0});
  f.skin.edges = {{0, 4, 1}};
  const auto r = make_quadratic(f.mesh, f.surface, build_skin_projector(f.skin));
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(f.mesh.nodes.size(), 5u + 9u);  // three shared edges
  // The first midside node (pair 0-1) lies on the curve, not at the straight midpoint.
  EXPECT_NEAR(f.mesh.nodes[5][0], 0.48, 0.01);
  EXPECT_NEAR(f.mesh.nodes[5][1], -0.096, 0.001);
  EXPECT_EQ(f.mesh.nodes[6], (Point{0.5, 0.5, 0}));   // interior to face 0 side, a plane: midpoint
}

TEST(MakeQuadratic, FoldedElementsAreStraightened) {
  Fixture f = corner_tet();
  // Face 3's geometry is far off: its midside nodes land well outside and fold the element.
  f.skin.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-3, -3, -3}, {-3.1, -3, -3}, {-3, -3.1, -3}};
  f.skin.triangles = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {4, 5, 6}};
  const auto r = make_quadratic(f.mesh, f.surface, build_skin_projector(f.skin));
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(*r, 1u);
  EXPECT_EQ(f.mesh.nodes[5], (Point{0.5, 0.5, 0}));
  // Straight again: the Jacobian is six times the volume at the centroid.
  std::array<Point, 10> x;
  for (int k = 0; k < 10; ++k) x[k] = f.mesh.nodes[f.mesh.elements[k]];
  EXPECT_NEAR(tet10_jacobian_det(x, {0.25, 0.25, 0.25, 0.25}), 1, 1e-12);
}

TEST(MakeQuadratic, RefusesBrokenMeshes) {
  Fixture f = corner_tet();
  f.mesh.elements[3] = 9;
  const FemMesh before = f.mesh;
  const auto r = make_quadratic(f.mesh, f.surface, build_skin_projector(f.skin));
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(f.mesh, before);
}

TEST(StraightenInvalidElements, ValidMeshUnchangedAndFlatElementCountedOnce) {
  std::vector<Point> nodes{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.5, 0, 0}, {0.5, 0.5, 0},
                           {0, 0.5, 0}, {0, 0, 0.5}, {0.5, 0, 0.5}, {0, 0.5, 0.5}};
  const std::vector<std::uint32_t> one{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  const auto copy = nodes;
  EXPECT_EQ(straighten_invalid_elements(nodes, one), 0u);
  EXPECT_EQ(nodes, copy);
  nodes[3] = {0.3, 0.3, 0};  // flat corner tetrahedron: fails even straight, every pass
  EXPECT_EQ(straighten_invalid_elements(nodes, one), 1u);
}

}  // namespace
}  // namespace vx::quorlax
