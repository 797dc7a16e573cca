#pragma once
// The touch layouts' display menu: the current view's display mode, a fit, what the part view shows and
// the export.
#include "pennox/core/ui.hpp"

namespace vx::app {
struct AppState;
}

namespace vx::gui::menus {

inline constexpr float DISPLAY_MENU_WIDTH = 240.0f;

// Draws the rows into the menu's `ui` and applies the one clicked.
void display_menu(app::AppState& app, pennox::Ui& ui);

}  // namespace vx::gui::menus
