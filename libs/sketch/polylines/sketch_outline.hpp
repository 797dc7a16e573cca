#pragma once
// The outline of a sketch's texts as plain polylines in sketch-plane millimetres (the whole sketch's
// outline, for the 3D view, is tessellate::sketch_outline_polylines).
#include <vector>

#include "kernel/traits/fine_sampling.hpp"
#include "sketch/records/sketch_records.hpp"

namespace vx::sketch {

using Polyline2 = std::vector<kernel::traits::Point2>;

// The contours of one text's outline, each a fine polyline (curved glyph segments from four spans);
// contours of fewer than two points are left out. The text's index and anchor must be valid.
std::vector<Polyline2> text_outline_polylines(const Sketch& s, std::size_t text, const kernel::traits::FixedTolerance& policy);
std::vector<Polyline2> text_outline_polylines(const Sketch& s, std::size_t text, const kernel::traits::ViewTolerance& policy);

}  // namespace vx::sketch
