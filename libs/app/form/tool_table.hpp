#pragma once
// The Form tools' table: names, icons, whether choosing one applies it at once or opens its parameter
// window, and the usage hint shown when it is chosen, in its window and when its selection is missing.
#include <string_view>

#include "app/state/form_state.hpp"

namespace vx::app {

std::string_view form_tool_name(FormTool tool);
std::string_view form_tool_icon(FormTool tool);
std::string_view form_tool_hint(FormTool tool);
// The tools applied as soon as they are chosen; the others wait in the tool window.
bool form_tool_runs_now(FormTool tool);

}  // namespace vx::app
