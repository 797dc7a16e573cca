#pragma once
// Letter outlines as closed contours of straight, quadratic and cubic segments, and curves as
// polylines; what sketch text and curve drawing hand to the rest of the system.
#include <cstddef>
#include <optional>
#include <variant>
#include <vector>

#include "sketch/records/sketch_records.hpp"

namespace vx::sketch {

namespace outline {
struct Line {
  DVec2 start, end;
  bool operator==(const Line&) const = default;
};
struct Quad {
  DVec2 start, control, end;
  bool operator==(const Quad&) const = default;
};
struct Cubic {
  DVec2 start, control1, control2, end;
  bool operator==(const Cubic&) const = default;
};
}  // namespace outline

// Kinds in this order: 0 line, 1 quadratic, 2 cubic.
using OutlineSegment = std::variant<outline::Line, outline::Quad, outline::Cubic>;
// Each segment starts where the previous one ended; the last ends at the first one's start.
using OutlineContour = std::vector<OutlineSegment>;

struct OutlineBox {
  double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  bool operator==(const OutlineBox&) const = default;
};

// A line gives its two ends; a curve n + 1 points at equal parameter steps (n at least 1).
std::vector<DVec2> segment_points(const OutlineSegment& segment, std::size_t n);
// Curves sampled at 4 steps; none for no segment or a non-finite box.
std::optional<OutlineBox> outline_bounds(const std::vector<OutlineContour>& contours);

// A curve as points from first to last, ends included, and whether it is a closed loop.
struct CurvePolyline {
  std::vector<DVec2> points;
  bool closed = false;
  bool operator==(const CurvePolyline&) const = default;
};

}  // namespace vx::sketch
