#pragma once
// Whether a command's mode is the one running, so that the ribbon, the tool dock and the tablet menus
// draw its button as active.
#include "app/commands/app_command.hpp"
#include "app/state/app_state.hpp"

namespace vx::app {

// Only tool and mode commands can be active: the 3D sketch and 2D sketch tools in their editors, the
// Form tools while one is chosen, the measure tool, the section, moving a component and the mating
// display. Every other command (a new sketch, an extrusion, ...) never is.
bool is_command_active(const AppState& app, const AppCommand& command);

}  // namespace vx::app
