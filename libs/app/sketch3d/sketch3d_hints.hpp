#pragma once
// The usage hint of each 3D sketch tool, as (French, English): the status line shows it when the tool is
// chosen and when an edit opens, and the ribbon and the command lists show it as the tool's description.
#include <string_view>
#include <utility>

#include "doc-model/edits/workspace_tools.hpp"

namespace vx::app {

std::pair<std::string_view, std::string_view> sketch3d_tool_hint(doc::Sketch3dTool tool);

}  // namespace vx::app
