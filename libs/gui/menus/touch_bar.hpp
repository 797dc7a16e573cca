#pragma once
// The floating touch bar over the view: fit, multiple selection, move, delete and escape, for those
// without a keyboard.
#include <functional>

#include "app/dialogs/feature_window.hpp"
#include "doc-model/records/part_records.hpp"
#include "pennox/core/ui.hpp"

namespace vx::gui::menus {

// The card the phone's pill and the touch bar stand in: the panel fill inside a 1-point border, 6 points
// in, rounder at the top (12) than at its foot (8), a shadow 6 points down blurred over 20. The card's
// rectangle.
pennox::Rect touch_card(pennox::Ui& body, pennox::Layout layout, const std::function<void(pennox::Ui&)>& content);

// `room` is what every panel left for the view.
void touch_bar(app::AppState& app, pennox::Context& ctx, pennox::Rect room);

// The touch feature panel's title row, 48 high across the width: the kind's icon at 24 in the accent
// colour, the feature's name in Geist-SemiBold 16, then `trailing` in a right-to-left child. Where the
// name does not fit beside `trailing` (a phone's panel), `trailing` stands as a column at the right and
// the name under the icon takes the width it leaves.
void tablet_feature_header(pennox::Ui& ui, const doc::Feature& feature, const std::function<void(pennox::Ui&)>& trailing);

// The title row's 48 × 48 buttons from the right, 8 apart: OK on the success colour ("feature-ok"), then
// discard ("feature-discard"). A discard tapped in the same frame as OK wins.
app::DialogAnswer title_row_buttons(pennox::Ui& ui);

// The touch layouts' side panel of the open feature dialog, in place of the right pane: the title row
// with its OK and discard, a line, then the dialog's touch rows (inputs, rows, error) scrolled; half the
// width at most, and 380. False when there is no dialog open in the touch layouts' part view.
bool tablet_feature_panel(app::AppState& app, pennox::Ui& root);

}  // namespace vx::gui::menus
