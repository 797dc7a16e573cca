#pragma once
// Sketch helpers of the application: the sketch new content starts from, the centre of a sketch's
// drawn geometry, and one entity as a polyline.
#include <cstddef>
#include <cstdint>
#include <vector>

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

}  // namespace vx::app
