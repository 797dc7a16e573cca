#include "render/run_boxes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vx::render {
namespace {

using Tree = RunBoxTree<float>;

// Runs laid along x, run i over [i, i + 0.5]; every seventh holds nothing.
std::vector<Tree::Box> runs_along_x(std::size_t n) {
  std::vector<Tree::Box> out;
  for (std::size_t i = 0; i < n; ++i) {
    const float x = static_cast<float>(i);
    out.push_back(i % 7 == 3 ? Tree::Box{{{1, 0, 0}, {0, 0, 0}}} : Tree::Box{{{x, 0, 0}, {x + 0.5f, 1, 1}}});
  }
  return out;
}

// The runs kept by a view of x in [lo, hi] are those a walk of every run keeps, in their order, and a
// narrow view tests a few boxes a level rather than every run.
TEST(RunBoxTree, KeepsWhatAWalkOfEveryRunKeepsTestingAFewBoxesALevel) {
  struct Case {
    std::size_t runs;
    float lo, hi;
    std::size_t most_tested;  // 0: no bound
  };
  const Case cases[] = {
      {1000, 500.2f, 502.7f, 50}, {1000, -10, -1, 1},  {1000, -1e9f, 1e9f, 0}, {1000, 999.1f, 2000, 30},
      {1, 0, 1, 1},               {2, 1.2f, 1.3f, 3},  {33, 3.1f, 3.4f, 0},    {4096, 2048.1f, 2048.2f, 30},
  };
  for (const Case& c : cases) {
    const std::vector<Tree::Box> boxes = runs_along_x(c.runs);
    const Tree tree(boxes);
    ASSERT_EQ(tree.size(), c.runs);
    const auto off = [&](const Tree::Box& b) { return b[1][0] < c.lo || b[0][0] > c.hi; };
    std::vector<std::size_t> walked, kept;
    for (std::size_t i = 0; i < boxes.size(); ++i)
      if (boxes[i][0][0] <= boxes[i][1][0] && !off(boxes[i])) walked.push_back(i);
    const std::size_t tested = tree.each_in_view(off, [&](std::size_t i) { kept.push_back(i); });
    EXPECT_EQ(kept, walked) << c.runs << " runs, view " << c.lo << " to " << c.hi;
    if (c.most_tested) {
      EXPECT_LE(tested, c.most_tested) << c.runs << " runs, view " << c.lo << " to " << c.hi;
    }
  }
}

TEST(RunBoxTree, NoRunsOrRunsHoldingNothingAreNeverTested) {
  const Tree none;
  std::size_t calls = 0;
  EXPECT_EQ(none.each_in_view([&](const Tree::Box&) { return ++calls, false; }, [](std::size_t) { FAIL(); }), 0u);
  const std::vector<Tree::Box> empty(5, Tree::Box{{{1, 1, 1}, {-1, -1, -1}}});
  EXPECT_EQ(Tree(empty).each_in_view([&](const Tree::Box&) { return ++calls, false; }, [](std::size_t) { FAIL(); }), 0u);
  EXPECT_EQ(calls, 0u);
}

}  // namespace
}  // namespace vx::render
