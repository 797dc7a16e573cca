#pragma once
// The Form editor's state in answers: its selection, the pending tool, the depths of its own undo
// history and its status line.
#include "control/tool_result.hpp"

namespace vx::app {
struct FormEditState;
}

namespace vx::tools {

control::Json form_state_json(const app::FormEditState& state);

}  // namespace vx::tools
