#pragma once
// The study panel's chart of a topology optimisation's progress, as data: each series scaled on its own
// into the chart's inner box, and the line under it.
#include <array>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace vx::app {

struct ChartBox {
  float left = 0, top = 0, width = 0, height = 0;
};

// The points of one series of n values: x from left + 4 to left + width − 4, y from bottom − 4 (the
// smallest value) up to top + 4 (the largest). NaN values are left out of the range; a constant series
// lies along the bottom margin.
std::vector<std::array<float, 2>> chart_series_points(std::span<const double> values, const ChartBox& box);

// "{n} iterations · souplesse {v} mJ" / "{n} iterations · compliance {v} mJ", v the last compliance.
// The history holds (compliance in mJ, volume fraction) per iteration.
std::string topology_chart_label(std::span<const std::pair<double, double>> history);

}  // namespace vx::app
