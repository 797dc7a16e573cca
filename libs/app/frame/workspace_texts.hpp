#pragma once
// The short texts the tablet and phone layouts show about where the user is: the top bar's label and
// detail line, and the one-line summary of what the active workspace holds.
#include <string>
#include <utility>

namespace vx::app {

struct AppState;

// Editing a sketch, Form or 3D sketch: the edited feature's name and "Editing sketch" (...); otherwise
// the current workspace tab's label and "<title>.vxtl[ *] · <Part|Assembly|Drawing>".
std::pair<std::string, std::string> compact_header_texts(const AppState& app);

// "Part · 2 bodies · saved", "Assembly · 3 components", "Editing form", "Drawing", "Editing sketch".
std::string workspace_summary(const AppState& app);

}  // namespace vx::app
