#pragma once
// The drawing browser's rules without a window: the names of views as lists show them, and the requests
// of the browser's rows and buttons applied after the rows are built.
#include <cstdint>
#include <optional>
#include <string>

#include "doc-model/records/drawing_records.hpp"

namespace vx::app {

struct AppState;

// The view's label, else by kind: "View Front", "Projected view 4 (View Front)", "Section A-A",
// "Detail B (2:1)". A chain of unlabelled projected views stops naming parents after 32 levels.
std::string view_display_name(const doc::Sheet& sheet, const doc::DrawingView& view);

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
