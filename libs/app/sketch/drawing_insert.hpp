#pragma once
// Curves brought into the working sketch as free geometry: one plane curve at a time (lines, arcs,
// circles, polylines, splines, ellipses), and a DXF or SVG drawing read from a file, held pending while
// its layers and scale are chosen, then inserted or dropped.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/sketch/editor.hpp"
#include "io/drawing/drawing_import.hpp"

namespace vx::app {

// The drawing waiting in the sketcher: what the file held, the layers switched on and the scale applied
// over its unit.
struct PendingDrawingImport {
  io::DrawingImport drawing;
  std::vector<bool> layers;
  double scale = 1.0;
};

// Adds the curve (its ends shared with points already there) and returns the number of items added;
// commits nothing.
std::size_t add_profile_curve(SketchEditor& editor, const io::ProfileCurve& curve);

// Reads the file into the pending import (all layers on, scale 1); a failure says why on the status line.
bool begin_drawing_import(SketchEditor& editor, const std::filesystem::path& path);
// Inserts the pending import's curves at its scale as one step: "{n} element(s) inserted · {status}".
void insert_drawing_import(SketchEditor& editor);
void cancel_drawing_import(SketchEditor& editor);

}  // namespace vx::app
