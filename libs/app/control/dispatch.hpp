#pragma once
// The one entry of every control tool call: logs it, refuses what cannot run now, runs the handler of
// the tool named exactly so, and adds the warning its status message left. UI thread only.
#include <string_view>

#include "app/control/args.hpp"
#include "control/tool_result.hpp"

namespace vx::app {
struct AppState;
}

namespace vx::tools {

// The window's graphics device and queue for offscreen images: none headless and in nested calls.
class GraphicsHandles {
 public:
  virtual ~GraphicsHandles() = default;
};

control::ToolResult control_dispatch(app::AppState& app, std::string_view tool, const Json& args,
                                     GraphicsHandles* graphics = nullptr);

}  // namespace vx::tools
