#pragma once
// The help sheet window: a request left by a tool button is taken once per frame into the application,
// and the open sheet floats under (or above) its button until Escape, a press elsewhere or its close
// button.
#include "pennox/core/ui.hpp"

namespace vx::app {
struct AppState;
struct HelpShape;
}

namespace vx::gui::menus {

// Once per frame, after the ribbon and the docks have drawn: takes the pending request, then shows the
// open sheet and closes it by its rules.
void help_sheet_step(app::AppState& app, pennox::Context& ctx);

// The illustration's shapes painted in the sheet (paths, circles, texts), clipped to `clip`.
void paint_help_shapes(pennox::Ui& ui, const std::vector<app::HelpShape>& shapes, pennox::Rect clip);

}  // namespace vx::gui::menus
