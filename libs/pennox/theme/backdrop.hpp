#pragma once
// The backdrop three palettes draw behind the 3D view and the drawing sheets: a graph-paper grid, a
// notebook ruling or an oscilloscope graticule over the palette's backdrop fill.
#include <cstddef>

#include "pennox/core/shapes.hpp"

namespace vx::theme {

// Appends the backdrop of palette `index` over `rect` (points; 1-px lines, each kept inside the rectangle).
// A rectangle with a coordinate that is not finite paints nothing.
void paint_theme_backdrop(std::size_t index, pennox::ShapeList& out, pennox::Rect rect);

}  // namespace vx::theme
