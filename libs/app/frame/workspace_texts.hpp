#pragma once
// The short texts the tablet and phone layouts show about where the user is: the top bar's label and
// detail line, and the one-line summary of what the active workspace holds.
#include <string>
#include <string_view>
#include <utility>

namespace vx::app {

struct AppState;

// Editing a sketch, Form or 3D sketch: the edited feature's name and "Editing sketch" (...); otherwise
// the current workspace tab's label and "<title>.vxtl[ *] · <Part|Assembly|Drawing>".
std::pair<std::string, std::string> compact_header_texts(const AppState& app);

// The part view's title: "Piece · Inspecter" on the Inspect tab, "Piece · Surface" on the Surface tab,
// "Piece · Solide" otherwise (another edit mode, or the Render or Simulation tab, included).
std::string_view part_view_title(const AppState& app);

// "Part · 2 bodies · saved", "Assembly · 3 components", "Editing form", "Drawing", "Editing sketch".
std::string workspace_summary(const AppState& app);

}  // namespace vx::app
