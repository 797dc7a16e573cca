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
std::optional<app::ChipChoice> row_menu(pennox::Ui& ui, std::string_view id, const pennox::Response& target,
                                        const std::function<app::RowMenu()>& menu,
                                        std::vector<app::BrowserAction>& actions);

}  // namespace vx::browser
