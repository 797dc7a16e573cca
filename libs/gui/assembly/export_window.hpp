#pragma once
// The Export window: the item, the file format, the unit and tolerance where the format has them, and
// "Choose file...", drawn every frame while the window is open.
#include "pennox/core/ui.hpp"

namespace vx::app {
struct AppState;
}

namespace vx::gui::assembly {

// The body of the window for the given working copy; true when "Choose file..." was clicked.
bool export_options_body(app::AppState& app, pennox::Ui& body);
// Nothing while the window is closed.
void export_window(app::AppState& app, pennox::Context& ctx);

}  // namespace vx::gui::assembly
