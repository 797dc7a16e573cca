#pragma once
// SVG drawings read into sketch curves: visible paths as lines and Béziers, y turned upwards, layers
// named after the outermost group with an id.
#include <expected>
#include <string>
#include <string_view>

#include "io/drawing/drawing_import.hpp"

namespace vx::io {

std::expected<DrawingImport, std::string> read_svg_drawing(std::string_view bytes);

}  // namespace vx::io
