/*
 * Turns outline segments into points and measures whole contours from those points. The bounds
 * come from the ends and three inner samples of each curve, so they describe the samples, not the
 * exact extent of a curve.
 */
#include "sketch/text/glyph_outline.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vx::sketch {

std::vector<DVec2> segment_points(const OutlineSegment& segment, std::size_t n) {
  // Zero steps would divide 0 by 0 below. A line ignores n and gives its two ends; a curve gives n
  // + 1 points, both ends included.
  n = std::max<std::size_t>(n, 1);
  return std::visit(
      [n](const auto& seg) -> std::vector<DVec2> {
        using S = std::decay_t<decltype(seg)>;
        if constexpr (std::is_same_v<S, outline::Line>) {
          return {seg.start, seg.end};
        } else {
          std::vector<DVec2> out;
          out.reserve(n + 1);
          for (std::size_t i = 0; i <= n; ++i) {
            const double t = double(i) / double(n), u = 1.0 - t;
            if constexpr (std::is_same_v<S, outline::Quad>) {
              // Bernstein weights, which add up to 1: at t = 0.5 they are 0.25, 0.5 and 0.25.
              const double a = u * u, b = 2 * t * u, c = t * t;
              out.push_back({a * seg.start.x + b * seg.control.x + c * seg.end.x,
                             a * seg.start.y + b * seg.control.y + c * seg.end.y});
            } else {
              const double a = u * u * u, b = 3 * t * u * u, c = 3 * t * t * u, d = t * t * t;
              out.push_back({a * seg.start.x + b * seg.control1.x + c * seg.control2.x + d * seg.end.x,
                             a * seg.start.y + b * seg.control1.y + c * seg.control2.y + d * seg.end.y});
            }
          }
          return out;
        }
      },
      segment);
}

std::optional<OutlineBox> outline_bounds(const std::vector<OutlineContour>& contours) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  // Starts inside out, so the first point sets all four sides.
  OutlineBox box{inf, inf, -inf, -inf};
  for (const OutlineContour& contour : contours)
    for (const OutlineSegment& segment : contour)
      for (DVec2 p : segment_points(segment, 4)) {
        box.min_x = std::min(box.min_x, p.x);
        box.min_y = std::min(box.min_y, p.y);
        box.max_x = std::max(box.max_x, p.x);
        box.max_y = std::max(box.max_y, p.y);
      }
  // Without any points the sides are still infinite, and there is no box to return.
  if (!std::isfinite(box.min_x) || !std::isfinite(box.min_y) || !std::isfinite(box.max_x) ||
      !std::isfinite(box.max_y))
    return std::nullopt;
  return box;
}

}  // namespace vx::sketch
