// What a covering set leaves of polylines: the pieces a Trim preview shows as removed.
#include "sketch/polylines/uncovered_runs.hpp"

#include <gtest/gtest.h>

namespace vx::sketch {
namespace {

TEST(UncoveredRuns, CoveringRules) {
  const Polyline2 line{{0, 0}, {10, 0}};
  EXPECT_TRUE(uncovered_runs({line}, {line}, 0.01).empty());
  EXPECT_TRUE(uncovered_runs({{{3, 3}}}, {}, 0.01).empty());  // one point makes no run

  // Uncovered whole: about 160 samples from end to end.
  const auto whole = uncovered_runs({line}, {}, 0.01);
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(whole[0].size(), 161u);
  EXPECT_EQ(whole[0].front().x, 0.0);
  EXPECT_EQ(whole[0].back().x, 10.0);

  // A crossing line touches one sample: two runs, one each side of it.
  const auto split = uncovered_runs({line}, {{{5, -1}, {5, 1}}}, 0.01);
  ASSERT_EQ(split.size(), 2u);
  EXPECT_LT(split[0].back().x, 5.0);
  EXPECT_GT(split[1].front().x, 5.0);

  // Half covered by a segment along it: only the other half, within the tolerance of its end.
  const auto half = uncovered_runs({line}, {{{5, 0.001}, {12, 0.001}}}, 0.01);
  ASSERT_EQ(half.size(), 1u);
  EXPECT_EQ(half[0].front().x, 0.0);
  EXPECT_NEAR(half[0].back().x, 5.0, 0.1);
}

}  // namespace
}  // namespace vx::sketch
