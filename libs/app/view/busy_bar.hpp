#pragma once
// The bar under a running job's text, as shapes for the window to paint: the part done in the accent
// colour when the job knows it, else a segment that slides through the track every 1.25 s.
#include <optional>
#include <vector>

namespace vx::app {

enum class BarColor { Track, Accent };

struct BarShape {
  float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
  float radius = 2.0f;
  BarColor color = BarColor::Track;
  bool operator==(const BarShape&) const = default;
};

inline constexpr float kJobBarHeight = 4.0f;

// The track over the whole area, then the sliding segment clipped to it when any of it is inside.
std::vector<BarShape> busy_bar_shapes(float x, float y, float width, double time);

// The track and the filled part for a known fraction (clamped to 0..1), the busy bar otherwise.
std::vector<BarShape> job_bar_shapes(float x, float y, float width, std::optional<float> fraction, double time);

}  // namespace vx::app
