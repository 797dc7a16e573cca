#pragma once
// The right-click menus of the tree's rows drawn from their lists of entries, and a body's colour window.
#include <functional>
#include <vector>

#include "app/browser/browser_action.hpp"
#include "app/browser/row_menus.hpp"
#include "pennox/core/ui.hpp"

namespace vx::browser {

// The menu of a row, opened by a right click on it (`target`: the row's response with the right click as
// its hover); `menu` makes its entries, only while it is open. A chosen browser action is pushed.
// A body row's colour entry, drawn when `colour` is given, is its colour line: "Couleur du corps" / "Body
// color" and a swatch in the body's colour, whose click opens the body's colour window (`colour` names
// the body then).
void row_menu(pennox::Ui& ui, std::string_view id, const pennox::Response& target,
              const std::function<app::RowMenu()>& menu, std::vector<app::BrowserAction>& actions,
              std::optional<doc::ColorTarget>* colour = nullptr, const doc::Part* part = nullptr);

// The colour window of the body `browser.color_target` names, beside the tree: the swatch, its red, green
// and blue bytes (a change pushes BodyColor), "Couleur de la piece" / "Part color" while the body has a
// colour of its own, and a close button. Pushes Coloring every frame it is open.
void body_color_window(pennox::Ui& ui, const doc::Part& part, app::BrowserState& browser,
                       std::vector<app::BrowserAction>& actions);

}  // namespace vx::browser
