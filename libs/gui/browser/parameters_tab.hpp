#pragma once
// The browser pane's content: the two tabs "Arbre" / "Tree" and "Parametres" / "Parameters", then the
// feature tree or the parameters tab (the document's global parameters, the active part's, the last
// resolution's errors and a short help of the expression language).
#include "app/browser/parameter_rows.hpp"
#include "pennox/core/ui.hpp"

namespace vx::browser {

void browser_pane_content(app::AppState& app, pennox::Ui& ui);

void parameters_tab(app::AppState& app, pennox::Ui& ui);

// One scope's rows: name, "=", the expression field (its id holds the scope and the row, so that the
// global and part rows of one index never share typed text), the unit and the delete button, then the
// value or error; the hint of the names Tab completes; Add. Typing over frames is one undo step; a unit,
// a delete or an Add a new one.
void parameters_panel(app::AppState& app, pennox::Ui& ui, doc::Scope scope);

}  // namespace vx::browser
