#pragma once
// A DXF or SVG drawing read from a file into the working sketch: held pending while its unit, scale and
// layers are chosen, then inserted as fixed geometry (the projected curves' way) or dropped.
#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/sketch/editor.hpp"
#include "io/drawing/drawing_import.hpp"

namespace vx::app {

// The most curves and points one insert adds: past them the drawing is refused with its counts, so that
// no drawing fills the sketch beyond what its frames and solves carry. A drawing read with more curves
// than that is refused before its popup opens (`drawing_too_large`), one whose curves on the chosen
// layers would make more points when it is inserted.
inline constexpr std::size_t max_inserted_curves = 25'000;
inline constexpr std::size_t max_inserted_points = 50'000;
// "drawing too large for one insert: {curves} curves (at most 25000)", when it has more than that.
std::optional<std::string> drawing_too_large(const io::DrawingImport& drawing);

// What the popup shows of a pending drawing at one choice of layers and factor: the preview's polylines
// (those of the first curves, up to the points one insert may add), the extent of every sample, and the
// curves and sketch points an insert would add.
struct DrawingImportView {
  std::vector<bool> layers;
  double factor = 0.0;
  std::size_t drawn = 0;  // the drawing's curves it was made from
  std::vector<std::vector<sketch::DVec2>> preview;
  std::optional<std::array<double, 4>> bounds;
  std::size_t curves = 0, points = 0;
};

// The drawing waiting in the sketcher: what the file held, the layers switched on and the scale applied
// over its unit.
struct PendingDrawingImport {
  io::DrawingImport drawing;
  std::vector<bool> layers;
  double scale = 1.0;
  std::string file_name;
  double unit_factor = 1.0;  // millimetres per drawing unit as chosen; the file's own is `drawing.unit_to_mm`
  // Made for the layers and factor of the last frame and made again when one changes: a frame of the
  // popup converts a large drawing once, not in every frame.
  mutable std::optional<DrawingImportView> view;
};

// The units a drawing can be read in, with their millimetres per unit.
struct ImportUnit {
  std::string_view fr, en;
  double mm;
};
std::span<const ImportUnit> import_units();
// The chosen unit's name, else "{factor, 4 decimals} mm".
std::string import_unit_text(double unit_factor);
// A unit's entry in the list: its name, "(lue)" / "(read)" added for the unit the file declares.
std::string import_unit_entry(const ImportUnit& unit, double file_factor);

// The curves the pending import would insert, at its unit and scale.
std::vector<io::ProfileCurve> drawing_import_curves(const PendingDrawingImport& pending);
// What the popup shows at the pending import's layers, unit and scale.
const DrawingImportView& drawing_import_view(const PendingDrawingImport& pending);
// The same curves as sampled polylines, for the preview: those of the first curves, up to the points
// one insert may add.
const std::vector<std::vector<sketch::DVec2>>& drawing_import_preview(const PendingDrawingImport& pending);
// The extent (min x, min y, max x, max y) of the samples of those curves; none without a finite sample.
std::optional<std::array<double, 4>> imported_curves_bounds(const PendingDrawingImport& pending);
// Its width and height, "120.00 × 80.50 mm", or "aucune courbe" / "no curve".
std::string drawing_import_size_text(const PendingDrawingImport& pending);

// Makes a drawing already read the pending import (all layers on, scale 1), replacing any before it.
// The file itself is read by a job, off the interface thread.
void begin_drawing_import(SketchEditor& editor, std::string file_name, io::DrawingImport drawing);
// Inserts the pending import's curves at its unit and scale as fixed geometry in one step:
// "{n} element(s) inserted · {file name}". One that would add more than `max_inserted_points` points is
// refused with its count and stays pending, for fewer layers or another drawing.
void insert_drawing_import(SketchEditor& editor);
void cancel_drawing_import(SketchEditor& editor);

}  // namespace vx::app
