#include "app/simulation/topology_chart.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

TEST(TopologyChart, EachSeriesSpansTheInnerBoxOnItsOwnScale) {
  const ChartBox box{10, 20, 200, 56};
  const std::vector<double> two{5.0, 1.0};
  const auto p = chart_series_points(two, box);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_FLOAT_EQ(p[0][0], 14);   // left inner margin
  EXPECT_FLOAT_EQ(p[1][0], 206);  // right inner margin
  EXPECT_FLOAT_EQ(p[0][1], 24);   // the largest at the top margin
  EXPECT_FLOAT_EQ(p[1][1], 72);   // the smallest at the bottom margin

  // Constant: flat along the bottom margin; a NaN does not widen the range.
  for (const auto& q : chart_series_points(std::vector<double>{0.3, 0.3, 0.3}, box)) EXPECT_FLOAT_EQ(q[1], 72);
  const auto n = chart_series_points(std::vector<double>{1.0, std::nan(""), 3.0}, box);
  EXPECT_FLOAT_EQ(n[0][1], 72);
  EXPECT_FLOAT_EQ(n[2][1], 24);
}

TEST(TopologyChart, LabelWritesTheLastComplianceByMagnitude) {
  const std::vector<std::pair<double, double>> small{{3.0, 0.5}, {0.00004, 0.4}};
  const std::vector<std::pair<double, double>> usual{{20.0, 0.5}, {15.0, 0.45}, {12.5, 0.4}};
  {
    i18n::LanguageScope english(true);
    EXPECT_EQ(topology_chart_label(small), "2 iterations · compliance 4.000e-5 mJ");
  }
  i18n::LanguageScope french(false);
  EXPECT_EQ(topology_chart_label(small), "2 iterations · souplesse 4.000e-5 mJ");
  EXPECT_EQ(topology_chart_label(usual), "3 iterations · souplesse 12,5000 mJ");
}

}  // namespace
}  // namespace vx::app
