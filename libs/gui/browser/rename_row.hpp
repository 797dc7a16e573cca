#pragma once
// The row of the item being renamed: a text field in place of the row, and the right-click menus of the
// tree's rows drawn from their lists of entries.
#include <functional>
#include <vector>

#include "app/browser/browser_action.hpp"
#include "app/browser/row_menus.hpp"
#include "pennox/core/ui.hpp"

namespace vx::browser {

// When `row` is the item being renamed: its field in place of the row, taking the keyboard and its whole
// text selected on the first frame; Escape pushes CancelRename (though the field loses the focus in the
// same frame), the focus leaving it otherwise (Enter, a click elsewhere) CommitRename. False for any
// other row, which then draws itself.
bool rename_row(app::BrowserState& browser, const app::TreeItem& row, pennox::Ui& ui, int depth,
                std::string_view icon, std::vector<app::BrowserAction>& actions);

// The menu of a row, opened by a right click on it (`target`: the row's response with the right click as
// its hover); `menu` makes its entries, only while it is open. A chosen browser action is pushed; a chip
// choice is returned for the caller.
// A body row's colour entry, drawn when `colour` is given, is its colour line: "Couleur du corps" / "Body
// color" and a swatch in the body's colour, whose click opens the body's colour window (`colour` names
// the body then).
std::optional<app::ChipChoice> row_menu(pennox::Ui& ui, std::string_view id, const pennox::Response& target,
                                        const std::function<app::RowMenu()>& menu,
                                        std::vector<app::BrowserAction>& actions,
                                        std::optional<doc::ColorTarget>* colour = nullptr, const doc::Part* part = nullptr);

// The colour window of the body `browser.color_target` names, beside the tree: the swatch, its red, green
// and blue bytes (a change pushes BodyColor), "Couleur de la piece" / "Part color" while the body has a
// colour of its own, and a close button. Pushes Coloring every frame it is open.
void body_color_window(pennox::Ui& ui, const doc::Part& part, app::BrowserState& browser,
                       std::vector<app::BrowserAction>& actions);

}  // namespace vx::browser
