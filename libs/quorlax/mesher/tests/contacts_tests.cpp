#include <gtest/gtest.h>

#include <cmath>

#include "quorlax/mesher/contacts.hpp"

namespace vx::quorlax {
namespace {

using tessellate::DisplayMesh;

// An axis box as a display mesh, faces 0..5 as -z, +z, -y, +y, -x, +x, wound outwards.
DisplayMesh box_mesh(Point lo, Point hi) {
  DisplayMesh m;
  for (int i = 0; i < 8; ++i) {
    m.positions.push_back({static_cast<float>((i & 1) ? hi[0] : lo[0]), static_cast<float>((i & 2) ? hi[1] : lo[1]),
                           static_cast<float>((i & 4) ? hi[2] : lo[2])});
  }
  const std::uint32_t quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (std::uint32_t f = 0; f < 6; ++f) {
    const auto& q = quads[f];
    m.triangles.insert(m.triangles.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
    m.triangle_faces.insert(m.triangle_faces.end(), {f, f});
  }
  return m;
}

TEST(FindContactPairs, StackedBoxesTouchOnOnePair) {
  const DisplayMesh lower = box_mesh({0, 0, 0}, {10, 10, 10});
  const DisplayMesh upper = box_mesh({0, 0, 10}, {10, 10, 20});
  const std::vector<ContactBody> bodies{{"a", &lower, 0.01}, {"b", &upper, 0.01}};
  const auto pairs = find_contact_pairs(bodies, 0.05);
  ASSERT_TRUE(pairs.has_value());
  ASSERT_EQ(pairs->size(), 1u);
  EXPECT_EQ((*pairs)[0].body_a, 0u);
  EXPECT_EQ((*pairs)[0].face_a, 1u);  // +z of the lower box
  EXPECT_EQ((*pairs)[0].body_b, 1u);
  EXPECT_EQ((*pairs)[0].face_b, 0u);  // -z of the upper box
  EXPECT_NEAR((*pairs)[0].area, 100, 100 * 0.05);

  // One body alone, or two far apart: nothing.
  EXPECT_TRUE(find_contact_pairs(std::span(bodies).first(1), 0.05)->empty());
  const DisplayMesh far = box_mesh({0, 0, 30}, {10, 10, 40});
  const std::vector<ContactBody> apart{{"a", &lower, 0.01}, {"c", &far, 0.01}};
  EXPECT_TRUE(find_contact_pairs(apart, 0.05)->empty());
}

TEST(FindContactPairs, GapLimitAndSmallFaceOnLargeOne) {
  const DisplayMesh lower = box_mesh({0, 0, 0}, {10, 10, 10});
  // gap = 0.05 + 2 x 0: faces 0.04 apart count, 0.06 apart do not.
  const DisplayMesh at_gap = box_mesh({0, 0, 10.04f}, {10, 10, 20});
  const DisplayMesh beyond = box_mesh({0, 0, 10.06f}, {10, 10, 20});
  const std::vector<ContactBody> near{{"a", &lower, 0}, {"b", &at_gap, 0}};
  const std::vector<ContactBody> far{{"a", &lower, 0}, {"b", &beyond, 0}};
  EXPECT_EQ(find_contact_pairs(near, 0.05)->size(), 1u);
  EXPECT_TRUE(find_contact_pairs(far, 0.05)->empty());
  // A 2 x 2 block on the 10 x 10 top: the area is about the small face's.
  const DisplayMesh block = box_mesh({4, 4, 10}, {6, 6, 12});
  const std::vector<ContactBody> small{{"a", &lower, 0}, {"b", &block, 0}};
  const auto pairs = find_contact_pairs(small, 0.05);
  ASSERT_EQ(pairs->size(), 1u);
  EXPECT_NEAR((*pairs)[0].area, 4, 0.4);
}

TEST(ContactFaces, ZeroAreaTrianglesAndBrokenIndices) {
  DisplayMesh m = box_mesh({0, 0, 0}, {1, 1, 1});
  m.triangles.insert(m.triangles.end(), {0, 0, 1});
  m.triangle_faces.push_back(6);
  const auto faces = contact_faces(m);
  ASSERT_TRUE(faces.has_value());
  ASSERT_EQ(faces->size(), 7u);
  EXPECT_TRUE((*faces)[6].triangles.empty());
  EXPECT_DOUBLE_EQ((*faces)[0].area, 1);
  m.triangles.back() = 99;
  const auto broken = contact_faces(m);
  ASSERT_FALSE(broken.has_value());
  EXPECT_NE(broken.error().en.find("names vertex 99"), std::string::npos);
}

TEST(OverlapArea, NormalsMustOppose) {
  ContactFace a, b;
  a.triangles.push_back({{Point{0, 0, 0}, Point{1, 0, 0}, Point{0, 1, 0}}, {0, 0, 1}, 0.5});
  a.min = {0, 0, 0};
  a.max = {1, 1, 0};
  a.area = 0.5;
  b = a;
  b.triangles[0].normal = {0, 0, -1};
  EXPECT_NEAR(overlap_area(a, b, 0.01), 0.5, 1e-9);
  b.triangles[0].normal = {0, std::sqrt(0.75), -0.5};  // 120 degrees: not opposed
  EXPECT_EQ(overlap_area(a, b, 0.01), 0);
  EXPECT_EQ(overlap_area(ContactFace{}, b, 0.01), 0);
}

}  // namespace
}  // namespace vx::quorlax
