/*
 * Scales a series of values into chart points inside a box and words the summary line that goes
 * with them.
 */
#include "app/simulation/topology_chart.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "pennox/i18n/quantity.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {

std::vector<std::array<float, 2>> chart_series_points(std::span<const double> values, const ChartBox& box) {
  std::vector<std::array<float, 2>> points;
  if (values.empty()) return points;
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  for (const double v : values)
    if (!std::isnan(v)) {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  // The floor keeps a constant series from dividing by zero; its values equal lo, so y stays at
  // bottom − 4.
  const double range = std::max(hi - lo, 1e-30);
  // Three values make 2 steps, so the middle one lands halfway; a single value divides by 1 and
  // sits at left + 4.
  const double steps = values.size() > 1 ? static_cast<double>(values.size() - 1) : 1.0;
  const double bottom = box.top + box.height;
  points.reserve(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double x = box.left + 4.0 + (box.width - 8.0) * static_cast<double>(i) / steps;
    const double y = bottom - 4.0 - (values[i] - lo) / range * (box.height - 8.0);
    points.push_back({static_cast<float>(x), static_cast<float>(y)});
  }
  return points;
}

std::string topology_chart_label(std::span<const std::pair<double, double>> history) {
  const double last = history.empty() ? 0.0 : history.back().first;
  return fmt::format("{} iterations · {} {} mJ", history.size(), i18n::ui("souplesse", "compliance"),
                     i18n::format_auto(last));
}

}  // namespace vx::app
