#pragma once
// The simulation workspace's side panel: the study's status, material, boundary conditions, contacts,
// result display, optimisation and mesh settings, and the bodies with their mesh state. Each section
// edits a copy of the study and stores it once per frame through the study panel's rules.
#include "app/state/app_state.hpp"
#include "pennox/core/ui.hpp"

namespace vx::gui::simulation {

void study_panel(app::AppState& app, pennox::Ui& pane);

}  // namespace vx::gui::simulation
