// The edits that act on the symmetric images of their elements themselves.
#include <gtest/gtest.h>

#include "freeform/edit.hpp"
#include "freeform/primitives.hpp"
#include "freeform/symmetry.hpp"
#include "freeform/vec3.hpp"
#include "validity.hpp"

namespace vx::freeform {
namespace {

// A box of 2 x 1 x 1 faces, symmetric about x = 0.
Cage mirrored_box() {
  Cage c = box_cage({2, 1, 1}, {2, 1, 1});
  mirror_cage(c, {0, 0, 0}, {1, 0, 0});
  return c;
}

std::uint32_t vertex_at(const Cage& c, const Vec3& p) {
  for (std::uint32_t v = 0; v < c.vertices.size(); ++v)
    if (distance(c.vertices[v], p) < 1e-12) return v;
  ADD_FAILURE() << "no vertex at " << p[0] << " " << p[1] << " " << p[2];
  return 0;
}

TEST(SymmetricEdits, EdgeLoopsOnBothSides) {
  Cage c = mirrored_box();
  // The edge from (0.5 ... ) : an edge along y on the side x = 1 cuts the ring around x on that side;
  // its image cuts the ring on the other side.
  const std::uint32_t a = vertex_at(c, {1, -0.5, -0.5}), b = vertex_at(c, {0, -0.5, -0.5});
  EXPECT_EQ(insert_edge_loops_with_symmetry(c, std::vector<VertexPair>{{a, b}}, 0.25), 8u);
  EXPECT_EQ(test::cage_problem(c), "");
  EXPECT_EQ(unmatched_vertex_count(c), 0u);
  std::size_t at_three_quarters = 0;
  for (const Vec3& p : c.vertices) at_three_quarters += std::abs(std::abs(p[0]) - 0.75) < 1e-12;
  EXPECT_EQ(at_three_quarters, 8u);  // four at x = 0.75, four at x = -0.75
  // Without symmetry only the given ring is cut.
  Cage plain = box_cage({2, 1, 1}, {2, 1, 1});
  EXPECT_EQ(insert_edge_loops_with_symmetry(plain, std::vector<VertexPair>{{a, b}}, 0.25), 4u);
}

TEST(SymmetricEdits, HolesFilledOnBothSides) {
  Cage c = mirrored_box();
  std::vector<std::uint32_t> ends;  // the two end faces x = +-1
  for (std::uint32_t f = 0; f < c.faces.size(); ++f) {
    bool all = true;
    for (std::uint32_t v : c.faces[f]) all = all && std::abs(c.vertices[v][0]) == 1.0;
    if (all) ends.push_back(f);
  }
  ASSERT_EQ(ends.size(), 2u);
  delete_cage_faces(c, ends);
  const std::uint32_t a = vertex_at(c, {1, -0.5, -0.5}), b = vertex_at(c, {1, 0.5, -0.5});
  EXPECT_TRUE(fill_hole_with_symmetry(c, a, b, false));
  EXPECT_TRUE(cage_is_closed(c));
  EXPECT_EQ(test::cage_problem(c), "");
  EXPECT_EQ(unmatched_vertex_count(c), 0u);
  EXPECT_FALSE(fill_hole_with_symmetry(c, a, b, true));
}

}  // namespace
}  // namespace vx::freeform
