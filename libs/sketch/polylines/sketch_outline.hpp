#pragma once
// The outline of a sketch as plain polylines in sketch-plane millimetres, for drawing and picking
// sketches in the 3D view. Construction geometry and the axes are left out.
#include <vector>

#include "kernel/traits/fine_sampling.hpp"
#include "sketch/records/sketch_records.hpp"

namespace vx::sketch {

using Polyline2 = std::vector<kernel::traits::Point2>;

// Lines, circles, arcs, splines, ellipses, conics, then the contours of each text, each group in index
// order. Entities naming ids out of range are skipped.
std::vector<Polyline2> sketch_outline_polylines(const Sketch& s, const kernel::traits::FixedTolerance& policy);
std::vector<Polyline2> sketch_outline_polylines(const Sketch& s, const kernel::traits::ViewTolerance& policy);

// The contours of one text's outline, each a fine polyline (curved glyph segments from four spans);
// contours of fewer than two points are left out. The text's index and anchor must be valid.
std::vector<Polyline2> text_outline_polylines(const Sketch& s, std::size_t text, const kernel::traits::FixedTolerance& policy);

}  // namespace vx::sketch
