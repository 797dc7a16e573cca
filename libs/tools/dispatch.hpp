#pragma once
// The one entry of every control tool call: logs it, refuses what cannot run now, runs the handler of
// the tool named exactly so, and adds the warning its status message left. UI thread only.
#include <cstddef>
#include <string_view>

#include "control/tool_call.hpp"
#include "tools/args.hpp"

namespace vx::app {
struct AppState;
}

namespace vx::render {
class OffscreenRenderer;
}

namespace vx::tools {

// What offscreen images are drawn with: the window's renderer, or the command line's headless one;
// the dispatcher passes none in nested calls.
class GraphicsHandles {
 public:
  virtual ~GraphicsHandles() = default;
  // None when no renderer could be opened.
  virtual render::OffscreenRenderer* offscreen() = 0;
};

// The application state's own renderer (`AppState::offscreen`) as the handles.
class AppGraphics final : public GraphicsHandles {
 public:
  explicit AppGraphics(app::AppState& app) : app_(app) {}
  render::OffscreenRenderer* offscreen() override;

 private:
  app::AppState& app_;
};

control::ToolResult control_dispatch(app::AppState& app, std::string_view tool, const Json& args,
                                     GraphicsHandles* graphics = nullptr);
// The window's dispatch: a tool that starts long work (`simulation_run`, the drawing tools waiting on
// projections) makes its change and answers later, from a frame after its work has ended, so that the
// frames go on meanwhile. So does a rebuild: a call that meets one under way runs once it has ended, and
// a call whose change starts one answers once it has ended. A look at the window (ping, info,
// get_ui_state, list_documents, feature_types) answers at once.
control::ToolOutcome window_dispatch(app::AppState& app, std::string_view tool, const Json& args,
                                     GraphicsHandles* graphics = nullptr);

}  // namespace vx::tools
