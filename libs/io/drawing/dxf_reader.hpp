#pragma once
// A small tolerant reader of ASCII DXF: the 2D geometry of the ENTITIES section (LINE, CIRCLE, ARC,
// ELLIPSE, LWPOLYLINE, POLYLINE with VERTEX and SEQEND, SPLINE) and the unit of $INSUNITS. Entities of
// other kinds and entities with missing values are passed over; only an empty file and group codes
// that are not numbers are errors.
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "io/drawing/drawing_import.hpp"

namespace vx::io {

std::expected<DrawingImport, std::string> read_dxf_drawing(std::string_view text);

// Millimetres per unit of an $INSUNITS value (1 for unknown values).
double dxf_unit_to_mm(int insunits);

}  // namespace vx::io
