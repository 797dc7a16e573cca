#pragma once
// The phone layouts: in portrait the top bar (menu or discard, titles, undo, redo or finish, display),
// the navigation bar of five cells and the quick strip of tools above it; in landscape the rail on the
// left; then the sheets they open (workspaces and tools, the tree, the command search).
#include "pennox/core/ui.hpp"

namespace vx::app {
struct AppState;
}

namespace vx::gui::menus {

// The bars, carved before the workspace body.
void phone_panels(app::AppState& app, pennox::Ui& root, bool landscape);

// After the workspace body: in landscape the floating pill beside the rail (titles, undo, finish or redo,
// tree, search, right pane), then the open sheet, then the main menu.
void phone_overlays(app::AppState& app, pennox::Context& ctx, bool landscape);

}  // namespace vx::gui::menus
