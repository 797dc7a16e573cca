#pragma once
// The read-only sections of the inspect pane after the section and analysis: a hint to select a feature,
// the part's physical properties (material and mass, volume, area, box, centre, inertia) and the
// measures of the faces and edges picked in the view.
#include "pennox/core/ui.hpp"

namespace vx::app {
struct AppState;
}

namespace vx::gui::interaction {

void feature_hint_section(const app::AppState& app, pennox::Ui& ui);
void physical_properties_section(const app::AppState& app, pennox::Ui& ui);
void selection_section(const app::AppState& app, pennox::Ui& ui);

}  // namespace vx::gui::interaction
