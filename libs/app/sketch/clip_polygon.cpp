/*
 * Cuts a polygon down to a rectangle by clipping it against one side after another, each pass
 * working on the outcome of the one before. The vertex order is kept throughout.
 */
#include "app/sketch/clip_polygon.hpp"

namespace vx::app {

namespace {

// One half-plane: coordinate `axis` compared with `bound`, kept on the side `keep_above` names.
std::vector<ClipPoint> clip_half(const std::vector<ClipPoint>& in, int axis, double bound, bool keep_above) {
  std::vector<ClipPoint> out;
  const auto inside = [&](const ClipPoint& p) { return keep_above ? p[axis] >= bound : p[axis] <= bound; };
  const auto crossing = [&](const ClipPoint& p, const ClipPoint& c) {
    // Called only for two points on different sides of the bound, so the divisor is not zero. From
    // 2 to 6 with the bound at 3, t is 0.25.
    const double t = (bound - p[axis]) / (c[axis] - p[axis]);
    return ClipPoint{p[0] + t * (c[0] - p[0]), p[1] + t * (c[1] - p[1])};
  };
  for (std::size_t i = 0; i < in.size(); ++i) {
    const ClipPoint& c = in[i];
    // The first vertex follows the last, which closes the polygon.
    const ClipPoint& p = in[i == 0 ? in.size() - 1 : i - 1];
    if (inside(c)) {
      if (!inside(p)) out.push_back(crossing(p, c));
      out.push_back(c);
    } else if (inside(p)) {
      out.push_back(crossing(p, c));
    }
  }
  return out;
}

}  // namespace

std::vector<ClipPoint> clip_polygon_to_rect(std::span<const ClipPoint> polygon, const ClipRect& rect) {
  std::vector<ClipPoint> points(polygon.begin(), polygon.end());
  const struct {
    int axis;
    double bound;
    bool above;
  } halves[] = {{0, rect.min_x, true}, {0, rect.max_x, false}, {1, rect.min_y, true}, {1, rect.max_y, false}};
  for (const auto& h : halves) {
    if (points.empty()) break;
    points = clip_half(points, h.axis, h.bound, h.above);
  }
  return points;
}

}  // namespace vx::app
