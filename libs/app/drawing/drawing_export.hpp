#pragma once
// The drawing export: each sheet repainted by the sheet painters without highlights, the shapes turned
// into plot items, the pages handed to the PDF, DXF and SVG writers. Files are written beside their
// target and renamed over it, so a failed write leaves an earlier file whole.
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/drawing/sheet_shapes.hpp"
#include "io/plot/plot_model.hpp"

namespace vx::app {

struct AppState;

enum class DrawingExportFormat : std::uint8_t { Pdf = 0, Dxf = 1, Svg = 2 };
std::string_view drawing_export_extension(DrawingExportFormat format);

// The shapes as plot items, heavy and light strokes at their widths for 4 pixels per millimetre; the
// paper and its shadow are left out (the page is the paper), dashed strokes cut into dashes.
io::PlotPage plot_shapes(const SheetShapes& shapes, double width, double height);

struct DrawingExport {
  std::string bytes;
  bool complete = true;  // every view was projected in time
};

// An export painted sheet after sheet without holding the frame: each sheet is shown, and painted once
// its projections have ended (each sheet's dimensions are resolved by its own projection).
struct DrawingExportSteps {
  DrawingExportFormat format = DrawingExportFormat::Pdf;
  std::uint64_t document = 0;  // the shown document and drawing when it began: another one fails it
  std::uint64_t drawing = 0;
  std::chrono::milliseconds wait{0};  // per sheet; past it the sheet is painted as it stands
  std::uint64_t kept = 0;             // the sheet shown before, shown again at the end
  std::vector<std::uint64_t> sheets;
  std::size_t next = 0;
  bool shown = false;  // sheets[next] is shown and `since` runs
  std::chrono::steady_clock::time_point since;
  std::vector<io::PlotPage> pages;
  DrawingExport out;
};
enum class ExportStep : std::uint8_t { Waiting, Done, Failed };

// PDF: every sheet of the shown drawing; DXF and SVG: the shown sheet. None without a shown drawing and
// sheet.
std::optional<DrawingExportSteps> start_drawing_export(AppState& app, DrawingExportFormat format,
                                                       std::chrono::milliseconds wait = std::chrono::seconds(60));
// Paints every sheet whose projections have ended, in order; Done with `steps.out` filled once all are,
// Failed when the drawing or a sheet went away meanwhile, or another document or drawing is shown (the
// earlier sheet shown again when the drawing is still the one shown).
ExportStep step_drawing_export(AppState& app, DrawingExportSteps& steps);

// The whole export at once: the steps, polled every 10 ms.
std::optional<DrawingExport> build_drawing_export(AppState& app, DrawingExportFormat format,
                                                  std::chrono::milliseconds wait = std::chrono::seconds(60));

// The path with ".<extension>" appended unless it already ends so (ASCII case ignored).
std::filesystem::path with_extension(const std::filesystem::path& path, std::string_view extension);

// The save dialogs "Exporter la mise en plan" (one filter of the format) and "Exporter la nomenclature",
// made the application's file dialog; the frame hands the chosen path to `confirm_drawing_dialog`.
void open_drawing_export_dialog(AppState& app, DrawingExportFormat format);
void open_parts_list_export_dialog(AppState& app);
// True when the open dialog was one of those two and its export ran with the path.
bool confirm_drawing_dialog(AppState& app, const std::filesystem::path& path);

// The save dialogs' write operations: build, write and report on the status line. The drawing's export
// only begins here: `step_dialog_exports` paints its sheets between frames, then writes and reports.
void export_drawing_to_path(AppState& app, DrawingExportFormat format, const std::filesystem::path& path);
void export_parts_list_to_path(AppState& app, const std::filesystem::path& path);

// An export chosen in the save dialog, under way.
struct DialogExport {
  DrawingExportSteps steps;
  std::filesystem::path path;  // its extension fixed
};
// Steps the dialog's exports, one after another (every frame); true while one is left.
bool step_dialog_exports(AppState& app);

}  // namespace vx::app
