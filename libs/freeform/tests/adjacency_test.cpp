/*
 * Checks growing and shrinking of selections, edge loops and edge rings on small cages whose
 * answers can be worked out by hand. Most expectations compare whole lists, so the order in which
 * a walk reports its edges or steps is part of what is fixed here. The tests share no state; each
 * builds its own cages from the fixtures.
 */
#include "freeform/adjacency.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "fixtures.hpp"

namespace vx::freeform {
namespace {

using Kind = EdgeRingStep::Kind;

TEST(Adjacency, GrowAndShrink) {
  const Cage c = test::cube();
  EXPECT_EQ(grow_face_selection(c, std::vector<std::uint32_t>{0}), (std::vector<std::uint32_t>{0, 2, 3, 4, 5}));
  // A face survives shrinking when its neighbours are all selected too, so face 0 alone is
  // dropped. With all six selected nothing goes, and the caller's order 5 to 0 is kept.
  EXPECT_TRUE(shrink_face_selection(c, std::vector<std::uint32_t>{0}).empty());
  const std::vector<std::uint32_t> all{5, 4, 3, 2, 1, 0};
  EXPECT_EQ(shrink_face_selection(c, all), all);
  EXPECT_EQ(grow_vertex_selection(c, std::vector<std::uint32_t>{0}), (std::vector<std::uint32_t>{0, 1, 2, 4}));

  const Cage g = test::grid(3, 3);  // inner face 4 keeps all of its neighbours
  const std::vector<std::uint32_t> block{0, 1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(shrink_face_selection(g, block), block);
  const Cage big = test::grid(5, 5);
  const auto block3 = grow_face_selection(big, std::vector<std::uint32_t>{12});
  // Growth passes over shared vertices as well as edges: the diagonal faces 6, 8, 16 and 18 join
  // face 12.
  EXPECT_EQ(block3, (std::vector<std::uint32_t>{6, 7, 8, 11, 12, 13, 16, 17, 18}));
  EXPECT_EQ(shrink_face_selection(big, block3), (std::vector<std::uint32_t>{12}));
}

TEST(Adjacency, EdgeLoops) {
  const Cage c = test::cube();
  // Three edges meet at a cube corner, so none continues straight on and the loop is just its
  // start edge.
  EXPECT_EQ(edge_loop_edges(c, 0, 1), (std::vector<EdgeKey>{{0, 1}}));
  EXPECT_TRUE(edge_loop_edges(c, 0, 7).empty());

  const Cage t = test::torus(8, 6);
  const auto loop = edge_loop_edges(t, 0, 1);  // around the big circle
  EXPECT_EQ(loop.size(), 8u);
  auto sorted = loop;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
  EXPECT_EQ(edge_loop_edges(t, 0, 8).size(), 6u);  // around the small circle

  // A 3 x 3 grid: the inner edge (5, 6) runs across to the border both ways (vertices i + 4 j).
  const Cage g = test::grid(3, 3);
  // The start edge comes first, then the walk beyond 6, then the one beyond 5.
  EXPECT_EQ(edge_loop_edges(g, 5, 6), (std::vector<EdgeKey>{{5, 6}, {6, 7}, {4, 5}}));
}

TEST(Adjacency, EdgeRings) {
  const Cage c = test::cube();
  const auto steps = walk_edge_ring(c, 0, 1);
  ASSERT_EQ(steps.size(), 5u);
  EXPECT_EQ(steps[0], (EdgeRingStep{Kind::Start, 0, {0, 1}, {0, 1}}));
  for (std::size_t i = 1; i < 5; ++i) EXPECT_EQ(steps[i].kind, Kind::Across);
  // The fourth crossing leaves through the start edge, which closes the ring; the key ignores the
  // pair's direction.
  EXPECT_EQ(EdgeKey::of(steps[4].exit.first, steps[4].exit.second), (EdgeKey{0, 1}));
  EXPECT_EQ(edge_ring_edges(c, 1, 0), (std::vector<EdgeKey>{{0, 1}, {2, 3}, {4, 5}, {6, 7}}));
  EXPECT_TRUE(walk_edge_ring(c, 0, 3).empty());

  // A triangle on one side stops that branch; the other branch walks the quads.
  Cage strip = test::grid(1, 2);               // quads [0 1 3 2], [2 3 5 4]
  strip.vertices.push_back({0.5, -1.0, 0.0});  // 6
  strip.faces.push_back({1, 0, 6});
  const auto r = walk_edge_ring(strip, 0, 1);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[1], (EdgeRingStep{Kind::Across, 0, {0, 1}, {2, 3}}));
  EXPECT_EQ(r[2], (EdgeRingStep{Kind::Across, 1, {2, 3}, {4, 5}}));
}

}  // namespace
}  // namespace vx::freeform
