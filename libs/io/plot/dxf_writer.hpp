#pragma once
// One plot page as an ASCII DXF R12 file (AC1009) in millimetres, Windows-1252, CR LF line ends:
// LINE, SOLID, CIRCLE and TEXT entities on the layers "EPAIS" (strokes of 0.4 mm and more) and "FIN".
#include <string>
#include <string_view>

#include "io/plot/plot_model.hpp"

namespace vx::io {

std::string write_dxf(const PlotPage& page);

// A text value on one line: CR and LF become spaces.
std::string dxf_text_value(std::string_view text);

}  // namespace vx::io
