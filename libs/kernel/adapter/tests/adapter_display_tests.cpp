/*
 * Tests how display meshes reach their callers: the regrouping of flat buffers into arrays, the
 * meshing of a whole shape, and refiners, which mesh chosen faces and can be combined. The shapes
 * are a unit cube and a cylinder, so face and triangle counts are known in advance. Refiners are
 * released by hand with delete_refiner, which the last test uses to check that a combined one
 * stands alone.
 */
#include <gtest/gtest.h>

#include "kernel/adapter/adapter_display.hpp"

namespace vx::kernel::adapter {
namespace {

namespace bridge = kernel::bridge;

// Incomplete groups at the end are dropped: 7 position values give 2 points and lose the 9, 3
// segment values give 1 pair and lose the 7, and 6 quad values give 1 quad.
TEST(MeshArrays, GroupsAndDropsRemainders) {
  kernel::model::MeshBuffers record;
  record.positions = {0, 0, 0, 1, 1, 1, 9};  // 3n + 1 values
  record.triangles = {0, 1, 0};
  record.triangle_faces = {4};
  record.edge_segments = {0, 1, 7};
  record.adjacency_quads = {0, 1, 2, 3, 4, 5};
  const MeshArrays arrays = mesh_arrays(record);
  EXPECT_EQ(arrays.positions.size(), 2u);
  EXPECT_EQ(arrays.positions[1], (std::array<float, 3>{1, 1, 1}));
  EXPECT_TRUE(arrays.normals.empty());
  EXPECT_EQ(arrays.triangles, (std::vector<std::uint32_t>{0, 1, 0}));
  EXPECT_EQ(arrays.triangle_faces, (std::vector<std::uint32_t>{4}));
  EXPECT_EQ(arrays.pairs.size(), 1u);
  EXPECT_EQ(arrays.quads.size(), 1u);
  EXPECT_EQ(mesh_arrays({}), MeshArrays{});
}

TEST(ShapeMeshArrays, BoxMesh) {
  const bridge::ShapeHandle cube = bridge::make_box({0, 0, 0}, {1, 1, 1});
  auto arrays = shape_mesh_arrays(cube, 0.1);
  ASSERT_TRUE(arrays.has_value());
  // Six square faces of 2 triangles make 12 triangles, and 3 indices for each make 36.
  EXPECT_EQ(arrays->triangles.size(), 36u);
  EXPECT_EQ(arrays->triangle_faces.size(), 12u);
  EXPECT_EQ(arrays->normals.size(), arrays->positions.size());
  for (const std::uint32_t i : arrays->triangles) EXPECT_LT(i, arrays->positions.size());
}

TEST(Refiners, BuildCombineAndRefine) {
  const bridge::ShapeHandle cube = bridge::make_box({0, 0, 0}, {1, 1, 1});
  const bridge::ShapeHandle cylinder = bridge::make_cylinder({5, 0, 0}, {0, 0, 1}, 1, 2);
  auto first = new_refiner(cube);
  auto second = new_refiner(cylinder);
  ASSERT_TRUE(first.has_value());
  ASSERT_TRUE(second.has_value());

  const std::vector<std::int32_t> all{0, 1, 2, 3, 4, 5};
  auto refined = refine_mesh(*first, all, 0.1, 0.5);
  ASSERT_TRUE(refined.has_value());
  EXPECT_EQ(refined->mesh.triangle_faces.size(), 12u);
  EXPECT_FALSE(refined->face_records.empty());

  auto joined = new_refiner_with(*first, 2, &*second);
  ASSERT_TRUE(joined.has_value());
  // Independent of its sources once built.
  delete_refiner(*first);
  delete_refiner(*second);
  const std::vector<std::int32_t> faces{0, 1, 2, 3, 4};
  auto from_joined = refine_mesh(*joined, faces, 0.1, 0.5);
  ASSERT_TRUE(from_joined.has_value());
  EXPECT_FALSE(from_joined->mesh.triangles.empty());

  // 2^31 is one more than a signed 32-bit integer can hold.
  EXPECT_EQ(new_refiner_with(*joined, std::uint64_t{1} << 31, nullptr).error(), BindingError::OperationFailed);
  EXPECT_EQ(new_refiner_with(RefinerHandle{}, 1, nullptr).error(), BindingError::OperationFailed);
  EXPECT_EQ(new_refiner_with(*joined, 100, nullptr).error(), BindingError::OperationFailed);
  const RefinerHandle empty;
  EXPECT_TRUE(new_refiner_with(*joined, 1, &empty).has_value());  // an empty second counts as none
}

}  // namespace
}  // namespace vx::kernel::adapter
