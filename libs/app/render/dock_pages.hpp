#pragma once
// The tools of one page of the touch dock: the commands the user pinned for that workspace's page, in
// the user's order, or the workspace's default choice when nothing is pinned. The command list itself
// belongs to the caller (the workspace's list), so this stays below the commands.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/app_state.hpp"

namespace vx::app {

// The key of a workspace kind's page: "solid" (0 and above 8), "surface", "form", "sketch3d" while the 3D
// sketch is edited and "sketch" otherwise, "assembly", "inspect", "drawing", "render", "simulation".
std::string_view dock_workspace_key(std::uint8_t kind, EditMode mode);

// The default tools of a page by its key, as command ids (and "sketch", the new-sketch entry of the solid
// and surface lists); none for "drawing" and any key the table does not hold.
std::vector<std::string> default_dock_tools(std::string_view key);

// The pinned ids under the page's key (an empty pinned list stays empty), else the default choice:
// `defaults` when given, else `default_dock_tools`.
std::vector<std::string> dock_tool_ids(const AppState& app, std::uint8_t kind,
                                       const std::function<std::vector<std::string>(std::string_view)>& defaults = {});

}  // namespace vx::app
