/*
 * Checks the small helpers that work on a tetrahedral mesh with live flags, or on plain vectors,
 * against results worked out by hand; dead elements stay in the arrays, so the searches have to
 * skip them.
 */
#include <gtest/gtest.h>

#include "quorlax/mesher/volume_kernels.hpp"

namespace vx::quorlax {
namespace {

using Ids = std::vector<std::uint32_t>;

OptimizationMesh three_around_an_edge() {
  // Three tetrahedra around the edge 0-1 (the z axis), plus a dead copy of the first.
  OptimizationMesh m;
  m.points = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0.5}, {-0.5, 0.8, 0.5}, {-0.5, -0.8, 0.5}, {0, 0, 0.01}};
  m.elements = {{0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 3, 4}, {0, 1, 4, 2}};
  m.live = {0, 1, 1, 1};
  return m;
}

TEST(VolumeKernels, BadElementsAndEdgeLinks) {
  OptimizationMesh m = three_around_an_edge();
  EXPECT_TRUE(bad_elements(m, 0, 1).empty());  // dead only
  m.elements.push_back({0, 2, 3, 5});  // nearly flat
  m.live.push_back(1);
  // The range covers elements 0 to 4; only the flat one just added may be reported.
  const auto bad = bad_elements(m, 0, 5);
  ASSERT_EQ(bad.size(), 1u);
  EXPECT_EQ(bad[0].element, 4u);
  const Ids around{1, 2, 3};
  // Each tetrahedron gives its two vertices off the edge, in its own order: {0, 1, 4, 2} gives 4,
  // 2. The ring is closed, so each link vertex appears twice.
  EXPECT_EQ(edge_link_vertices(m, around, 0, 1), (Ids{2, 3, 3, 4, 4, 2}));
  const Ids listed{0, 1, 2};
  const Ids pair{0, 3};
  EXPECT_EQ(find_element_with_vertices(m, listed, pair), 1u);  // element 0 holds them too but is dead
  // An empty request is met by any element, so the first live one listed is returned.
  EXPECT_EQ(find_element_with_vertices(m, listed, {}), 1u);
  const Ids missing{2, 4, 5};
  EXPECT_EQ(find_element_with_vertices(m, listed, missing), std::nullopt);
}

TEST(VolumeKernels, SmallVectorKernels) {
  const std::vector<Triangle> tris{{Point{0, 0, 0}, Point{1, 0, 0}, Point{2, 0, 0}}, {Point{0, 0, 0}, Point{2, 0, 0}, Point{0, 3, 0}}};
  // Collinear points give a zero vector instead of a division by zero; the other cross product,
  // (0, 0, 6), is scaled to unit length.
  EXPECT_EQ(triangle_normals(tris), (std::vector<Point>{{0, 0, 0}, {0, 0, 1}}));
  // The last argument divides the sum: (1, 2, 3) / 2.
  EXPECT_EQ(weighted_vector_sum(1, {1, 0, 0}, 2, {0, 1, 0}, 3, {0, 0, 1}, 2), (Point{0.5, 1, 1.5}));
  const std::vector<std::uint8_t> alive{1, 0, 1, 1}, flags{1, 1, 0, 1};
  // Tetrahedron 1 is flagged but dead, 2 is live but not flagged.
  EXPECT_EQ(flagged_live_tets(alive, 0, 4, flags), (Ids{0, 3}));
  const std::vector<Point> pts{{1, 1, 1}, {2, 2, 2}};
  const std::vector<std::vector<std::uint32_t>> loops{{1, 0}, {}};
  EXPECT_EQ(loop_points(loops, pts), (std::vector<std::vector<Point>>{{{2, 2, 2}, {1, 1, 1}}, {}}));
  EXPECT_EQ(triangle_centroid({0, 0, 0}, {3, 0, 0}, {0, 3, 3}), (Point{1, 1, 1}));
}

}  // namespace
}  // namespace vx::quorlax
