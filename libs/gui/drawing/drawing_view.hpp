#pragma once
// The drawing workspace in the window: the canvas (the sheet painted by the sheet painters, its input
// turned into the canvas input of the windowless workspace), the sheets pane on the left and the side
// panel of the selection on the right.
#include "app/state/app_state.hpp"
#include "pennox/core/ui.hpp"

namespace vx::gui::drawing {

// Takes all the room it is given. Registered as "canvas" / "drawing-canvas".
void drawing_workspace_view(app::AppState& app, pennox::Ui& ui);
// The shown drawing's sheets, one row each ("sheet" / the sheet's name); a click shows that sheet.
void drawing_sheets_pane(app::AppState& app, pennox::Ui& ui);
// The selected view's kind, scale and position, read-only, or the sheet's format when nothing is selected.
void drawing_side_panel(app::AppState& app, pennox::Ui& ui);

}  // namespace vx::gui::drawing
