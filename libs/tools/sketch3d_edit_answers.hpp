#pragma once
// The open 3D sketch edit in answers: the tool, the chain, the selection, the status line, the last
// solve, the work plane and the depths of its own undo history.
#include "control/tool_result.hpp"

namespace vx::app {
struct AppState;
}

namespace vx::tools {

// Null outside the 3D sketch editor.
control::Json sketch3d_state_json(app::AppState& app);

}  // namespace vx::tools
