#include "app/view/display_mode.hpp"

namespace vx::app {

std::string_view display_mode_name(render::DisplayMode mode) {
  switch (mode) {
    case render::DisplayMode::Shaded: break;
    case render::DisplayMode::ShadedEdges: return "ShadedEdges";
    case render::DisplayMode::Wireframe: return "Wireframe";
    case render::DisplayMode::HiddenLine: return "HiddenLine";
    case render::DisplayMode::Realistic: return "Realistic";
  }
  return "Shaded";
}

}  // namespace vx::app
