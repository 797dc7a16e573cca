#pragma once
// A body's colour window beside the tree.
#include <vector>

#include "app/browser/browser_action.hpp"
#include "pennox/core/ui.hpp"

namespace vx::browser {

// The colour window of the body `browser.color_target` names, beside the tree: the swatch, its red, green
// and blue bytes (a change pushes BodyColor), "Couleur de la piece" / "Part color" while the body has a
// colour of its own, and a close button. Pushes Coloring every frame it is open.
void body_color_window(pennox::Ui& ui, const doc::Part& part, app::BrowserState& browser,
                       std::vector<app::BrowserAction>& actions);

}  // namespace vx::browser
