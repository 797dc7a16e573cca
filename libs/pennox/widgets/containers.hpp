#pragma once
// The window shell's containers: the status bar at the bottom, the command bar and named bands at the
// top, the pane on the left and the inspector on the right. Bars take an exact height and lay their
// items in one centred row; the pane and the inspector are resizable, share one remembered width each
// across every screen, and scroll their content.
#include <functional>
#include <string_view>

#include "pennox/widgets/draw.hpp"

namespace vx::widgets {

using Content = pennox::FunctionRef<void(Ui&)>;

Response status_bar(Ui& ui, Content content);
Response command_bar(Ui& ui, Content content);
// The name only salts the id: two names, two panels.
Response band(Ui& ui, std::string_view name, Content content);
Response pane(Ui& ui, float default_width, Content content);
Response inspector(Ui& ui, float default_width, Content content);

}  // namespace vx::widgets
