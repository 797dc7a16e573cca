#pragma once
// The floating touch bar over the view: fit, multiple selection, move, delete and escape, for those
// without a keyboard.
#include "pennox/core/ui.hpp"

namespace vx::app {
struct AppState;
}

namespace vx::gui::menus {

// `room` is what every panel left for the view.
void touch_bar(app::AppState& app, pennox::Context& ctx, pennox::Rect room);

// The touch layouts' side panel of the open feature dialog, in place of the right pane: the dialog's
// touch rows (inputs, title, rows, error, OK) scrolled; half the width at most, and 380. False when there is no dialog open in the touch layouts' part view.
bool tablet_feature_panel(app::AppState& app, pennox::Ui& root);

}  // namespace vx::gui::menus
