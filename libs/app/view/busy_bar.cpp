/*
 * Lays out a job's progress bar as rectangles in paint order, the track first and any accent part
 * over it; the caller supplies the time, so nothing is kept between frames.
 */
#include "app/view/busy_bar.hpp"

#include <algorithm>
#include <cmath>

namespace vx::app {

std::vector<BarShape> busy_bar_shapes(float x, float y, float width, double time) {
  std::vector<BarShape> shapes{{x, y, x + width, y + kJobBarHeight, 2.0f, BarColor::Track}};
  const double w = width, segment = 0.3 * w;
  const double phase = 0.8 * time - std::floor(0.8 * time);
  // Over one cycle the start runs from x - segment to x + width, so the segment enters and leaves
  // hidden: with x 0 and width 100, phase 0.5 gives 35 to 65.
  const double start = x - segment + phase * (w + segment);
  const double lo = std::max(start, static_cast<double>(x));
  const double hi = std::min(start + segment, static_cast<double>(x) + w);
  if (lo < hi)
    shapes.push_back({static_cast<float>(lo), y, static_cast<float>(hi), y + kJobBarHeight, 2.0f, BarColor::Accent});
  return shapes;
}

std::vector<BarShape> job_bar_shapes(float x, float y, float width, std::optional<float> fraction, double time) {
  // NaN counts as unknown here because std::clamp would pass it through.
  if (!fraction || std::isnan(*fraction)) return busy_bar_shapes(x, y, width, time);
  const float done = std::clamp(*fraction, 0.0f, 1.0f);
  std::vector<BarShape> shapes{{x, y, x + width, y + kJobBarHeight, 2.0f, BarColor::Track}};
  if (done > 0.0f) shapes.push_back({x, y, x + width * done, y + kJobBarHeight, 2.0f, BarColor::Accent});
  return shapes;
}

}  // namespace vx::app
