#pragma once
// Where lines, circles and arcs meet the rest of the sketch.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "sketch/geometry/cut_points.hpp"
#include "sketch/records/sketch_records.hpp"

namespace vx::sketch {

// A point on the examined curve and the curve that passes through it.
struct Crossing {
  DVec2 point;
  CutKind kind = CutKind::Line;
  std::uint64_t index = 0;
  bool operator==(const Crossing&) const = default;
};

// The examined curve is a Line, Circle or Arc (any other kind, or an index out of range, gives
// nothing). Grouped by the other curve's kind: lines, circles and arcs, ellipses, conics, splines;
// unsorted and unmerged.
std::vector<Crossing> line_circle_arc_crossings(const Sketch& s, CutKind kind, std::uint64_t index);

// Whether `kind` and `index` name a line, circle or arc of the sketch whose points exist.
bool is_line_circle_arc(const Sketch& s, CutKind kind, std::uint64_t index);

// Whether a point of the circle lies on the arc by its angle about `centre` (1e-9 rad of slack).
bool on_arc_angle(DVec2 centre, double start, double end, DVec2 q);

// Parameters t of a + t d on the circle: both roots (equal for a tangent), none when the segment is
// too short or misses.
std::vector<double> segment_circle_roots(DVec2 a, DVec2 d, DVec2 c, double r);

// Where a + t·d meets the sketch's lines (all but `self` and the axes, each where its own parameter lies
// within `along`), circles, arcs, ellipses and conics: offered in that order as (t, kind, index), with
// `circle_roots` giving the parameters on a circle. Splines are left to the caller.
void line_meets_curves(const Sketch& s, std::size_t self, DVec2 a, DVec2 d, std::pair<double, double> along,
                       std::vector<double> (*circle_roots)(DVec2, DVec2, DVec2, double),
                       const std::function<void(double, CutKind, std::uint64_t)>& offer);

}  // namespace vx::sketch
