#pragma once
// Ending a plane pick by Escape: the pick's flags cleared and, for a pick a Form asked for, the Form open
// again on the model as it stands.
#include "app/state/app_state.hpp"

namespace vx::app {

void end_plane_pick(AppState& app);

}  // namespace vx::app
