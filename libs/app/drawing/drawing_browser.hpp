#pragma once
// The drawing browser's rules without a window: the names of views as lists show them, and the requests
// of the browser's rows and buttons applied after the rows are built.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc-model/records/drawing_records.hpp"

namespace vx::app {

struct AppState;

// The view's label, else by kind: "View Front", "Projected view 4 (View Front)", "Section A-A",
// "Detail B (2:1)". A chain of unlabelled projected views stops naming parents after 32 levels.
std::string view_display_name(const doc::Sheet& sheet, const doc::DrawingView& view);

// The names the side panel shows: of an annotation's kind ("Feature control frame"), of a surface
// process and of a tolerance characteristic (a value outside the list reads as straightness).
std::string_view annotation_kind_name(const doc::AnnotationKind& kind);
std::string_view surface_process_name(doc::SurfaceProcess process);
std::string_view gdt_symbol_name(doc::GdtSymbol symbol);
// Straightness, flatness, circularity and cylindricity: tolerances of form, which take no datum.
bool form_tolerance(doc::GdtSymbol symbol);
// Three datum fields' texts as stored: the empty entries at the end dropped, those between kept.
std::vector<std::string> stored_datums(std::vector<std::string> fields);
// The balloons of the selected balloon's view brought to its height (a row) or its abscissa (a column),
// one step "Align balloons" even when none moves; nothing when the selection is no balloon of the shown
// sheet.
bool align_balloons(AppState& app, bool row);

struct DrawingBrowserRequests {
  std::optional<std::uint64_t> sheet;         // a sheet row clicked
  std::optional<std::uint32_t> view;          // a view row clicked
  std::optional<std::uint64_t> delete_sheet;  // a sheet row's menu
  bool delete_active_sheet = false;
  bool delete_drawing = false;
};

// In this order: show the sheet (refitted when another) with no view selected, select the view, delete
// the sheet of the menu, then the active sheet, then the drawing.
void apply_drawing_browser(AppState& app, const DrawingBrowserRequests& requests);

}  // namespace vx::app
