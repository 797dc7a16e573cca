#pragma once
// The inspect pane of the part workspace: the section block (its plane, the pick in the view, offset,
// side, close) while a section exists, then the surface-analysis block (the curvature legend, or the
// draft's pull plane, least angle and legend) while one is open, then the inspect sections (the selected
// body's block or the feature hint, the part's descriptive texts as an editable grid, the physical
// properties, the selection and the measure).
#include "pennox/core/ui.hpp"

namespace vx::app {
struct AppState;
}

namespace vx::gui::interaction {

void analysis_panel(app::AppState& app, pennox::Ui& ui);

}  // namespace vx::gui::interaction
