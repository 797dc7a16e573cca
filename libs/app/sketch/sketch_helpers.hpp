#pragma once
// Sketch helpers of the application: the sketch new content starts from, the centre of a sketch's
// drawn geometry, one entity as a polyline, and the search for a radius with which two curves join.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "sketch/edit/curve_fillet.hpp"
#include "sketch/records/sketch_records.hpp"

namespace vx::app {

// A fully constrained 30 × 20 rectangle with its first corner fixed at (10, 10).
sketch::Sketch starter_sketch();

// The middle of the box around the lines (not the axes), the full circles of circles and arcs and the
// spline points; (0, 0) when there is none of them.
sketch::DVec2 sketch_geometry_center(const sketch::Sketch& sketch);

// Entity kinds in the order of the sketch's curve lists: 0 line, 1 circle, 2 arc, 3 spline, 4 ellipse,
// 5 conic. Empty for another kind or an index the sketch does not hold.
std::vector<sketch::DVec2> sketch_entity_polyline(const sketch::Sketch& sketch, std::uint8_t kind, std::size_t index);

struct JoinSearch {
  bool found = false;
  double radius = 0.0;  // the one that worked, else the last one tried
  bool operator==(const JoinSearch&) const = default;
};

// For k from `k_first` to `k_last`: r × 1.25^k, then r ÷ 1.25^k, until `try_join` accepts one.
JoinSearch join_radius_search(double radius, int k_first, int k_last, const std::function<bool(double)>& try_join);
// The same over the sketch's fillet of two curves near their picks; the found fillet stays in the sketch.
JoinSearch join_radius_search(sketch::Sketch& sketch, const sketch::FilletCurve& first,
                              const sketch::FilletCurve& second, sketch::DVec2 pick1, sketch::DVec2 pick2,
                              double radius, int k_first, int k_last);

}  // namespace vx::app
