#pragma once
// The drawing workspace in the window: the canvas (the sheet painted by the sheet painters, its input
// turned into the canvas input of the windowless workspace), the sheets pane on the left and the side
// panel of the selection on the right.
#include "app/state/app_state.hpp"
#include "pennox/core/ui.hpp"

namespace vx::gui::drawing {

// Takes all the room it is given. Registered as "canvas" / "drawing-canvas"; the texts of the sheet, its
// title block and its annotations (not the dimensions') as "sheet-text" / the text.
void drawing_workspace_view(app::AppState& app, pennox::Ui& ui);
// The drawing browser: the drawing's name and model, its sheets ("sheet" / the sheet's name) with the shown
// sheet's views under it ("view-row" / the view's name), a sheet's Delete menu, the delete buttons.
void drawing_sheets_pane(app::AppState& app, pennox::Ui& ui);
// The selected parts list, dimension, annotation and view, then the drawing's standard, the sheet's size
// and its title block, each edit one step (typing merges into one).
void drawing_side_panel(app::AppState& app, pennox::Ui& ui);
// A row of the panes `height` high, at the top of what `column` has left (a row centres its items across
// its height).
pennox::Ui panel_row(pennox::Ui& column, float height = 28.0f);

}  // namespace vx::gui::drawing
