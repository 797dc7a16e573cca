#pragma once
// The tools that start long work, split into their change and their answer: in the window the answer is
// parked with the control server and sent by a later frame; the command line waits for it in place.
#include "control/tool_call.hpp"
#include "tools/handler_support.hpp"

namespace vx::tools {

class GraphicsHandles;
enum class ToolName : std::uint8_t;

// Starts the simulation action: a refusal now, or the answer once the study is no longer busy (or after
// an hour, when the action is cancelled).
control::ToolOutcome simulation_run_start(app::AppState& app, const Json& args);

// True for the drawing tools that wait on the projection thread.
bool waits_for_projections(ToolName tool);
// Runs a drawing tool without holding the frame: the call waits for the projections and the part
// rebuild under way before its change, and its answer is read once the projections its change started
// have ended; an export paints its sheets one after another as each is projected. `run` is the tool's
// handler, `args` its checked arguments.
control::ToolOutcome drawing_tool_start(app::AppState& app, ToolName tool, const Json& args,
                                        std::function<ToolResult()> run);

}  // namespace vx::tools
