#pragma once
// Applying one rebuild message to the application: the evaluated model, its scene and selection, the
// status line, and the measured totals.
#include "app/rebuild.hpp"
#include "app/state/app_state.hpp"

namespace vx::app {

void apply_rebuild_outcome(AppState& app, RebuildUpdate outcome);

}  // namespace vx::app
