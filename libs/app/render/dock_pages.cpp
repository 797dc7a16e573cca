#include "app/render/dock_pages.hpp"

namespace vx::app {

std::string_view dock_workspace_key(std::uint8_t kind, EditMode mode) {
  switch (kind) {
    case 1: return "surface";
    case 2: return "form";
    case 3: return mode == EditMode::Sketch3d ? "sketch3d" : "sketch";
    case 4: return "assembly";
    case 5: return "inspect";
    case 6: return "drawing";
    case 7: return "render";
    case 8: return "simulation";
    default: return "solid";
  }
}

std::vector<std::string> dock_tool_ids(const AppState& app, std::uint8_t kind,
                                       const std::function<std::vector<std::string>(std::string_view)>& defaults) {
  const std::string_view key = dock_workspace_key(kind, app.edit_mode);
  if (const auto pinned = app.tablet_pins.find(std::string(key)); pinned != app.tablet_pins.end()) return pinned->second;
  return defaults ? defaults(key) : std::vector<std::string>{};
}

}  // namespace vx::app
