/*
 * Meshes small boxes through both bridge steps, the kernel mesher and the copy into a ShapeMesh,
 * and checks the resulting lists by geometry rather than by exact triangles. List sizes, index
 * ranges, winding and normals are covered, along with moved shapes and shapes without faces.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/bridge/triangulation.hpp"

namespace vx::kernel::bridge {
namespace {

// A failure is recorded and answered with an empty mesh, so the caller's test goes on without
// reading a missing value.
ShapeMesh mesh_of(const ShapeHandle& shape, double deflection) {
  auto meshed = mesh_shape_kernel(shape, deflection);
  EXPECT_TRUE(meshed.has_value());
  if (!meshed) return {};
  auto mesh = shape_mesh_from(std::move(*meshed));
  EXPECT_TRUE(mesh.has_value());
  return mesh.value_or(ShapeMesh{});
}

// Adds up the tetrahedra between the origin and each triangle, a · (b × c) / 6. Triangles wound
// outwards give the solid's volume; one wound inwards takes its share away, so a unit cube reaches
// 1 only when all windings agree.
double signed_volume(const ShapeMesh& mesh) {
  double volume = 0;
  for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const double* a = &mesh.vertices[3 * mesh.indices[t]];
    const double* b = &mesh.vertices[3 * mesh.indices[t + 1]];
    const double* c = &mesh.vertices[3 * mesh.indices[t + 2]];
    volume += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
               a[2] * (b[0] * c[1] - b[1] * c[0])) / 6;
  }
  return volume;
}

TEST(Triangulation, UnitCube) {
  const ShapeMesh mesh = mesh_of(make_box({0, 0, 0}, {1, 1, 1}), 0.1);
  const std::size_t nodes = mesh.vertices.size() / 3;
  EXPECT_EQ(mesh.uvs.size(), 2 * nodes);
  EXPECT_EQ(mesh.normals.size(), 3 * nodes);
  EXPECT_EQ(mesh.indices.size(), 3 * mesh.face_ids.size());
  // Six flat faces need at least two triangles each.
  EXPECT_GE(mesh.face_ids.size(), 12u);
  EXPECT_EQ(mesh.face_ids.front(), 0u);
  EXPECT_EQ(mesh.face_ids.back(), 5u);
  for (std::uint64_t i : mesh.indices) EXPECT_LT(i, nodes);
  for (double uv : mesh.uvs) {
    EXPECT_GE(uv, 0.0);
    EXPECT_LE(uv, 1.0);
  }
  // The box has reversed faces; their winding and normals are flipped to point out of the material.
  EXPECT_NEAR(signed_volume(mesh), 1.0, 1e-9);
  for (std::size_t k = 0; k < mesh.vertices.size(); k += 3) {
    EXPECT_NEAR(std::hypot(mesh.normals[k], mesh.normals[k + 1], mesh.normals[k + 2]), 1.0, 1e-6);
    // Projects the normal onto the line from the cube's centre to the node; a positive value
    // points outwards.
    const double outward = (mesh.vertices[k] - 0.5) * mesh.normals[k] +
                           (mesh.vertices[k + 1] - 0.5) * mesh.normals[k + 1] +
                           (mesh.vertices[k + 2] - 0.5) * mesh.normals[k + 2];
    EXPECT_GT(outward, 0.0);
  }
}

TEST(Triangulation, LocationIsApplied) {
  const ShapeMesh mesh = mesh_of(translate_shape(make_box({0, 0, 0}, {1, 1, 1}), {10, 0, 0}), 0.1);
  ASSERT_FALSE(mesh.vertices.empty());
  // The moved box spans x from 10 to 11; without its location the nodes would lie between 0 and 1.
  for (std::size_t k = 0; k < mesh.vertices.size(); k += 3) EXPECT_GE(mesh.vertices[k], 10.0 - 1e-9);
}

TEST(Triangulation, ShapeWithoutFacesGivesEmptyMesh) {
  const ShapeMesh mesh = mesh_of(compound_to_shape(new_compound()), 0.1);
  EXPECT_TRUE(mesh.vertices.empty());
  EXPECT_TRUE(mesh.face_ids.empty());
}

}  // namespace
}  // namespace vx::kernel::bridge
