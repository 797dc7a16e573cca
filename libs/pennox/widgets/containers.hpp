#pragma once
// The window shell's containers: the status bar at the bottom, the command bar and named bands at the
// top, the pane on the left and the inspector on the right. Bars take an exact height and lay their
// items in one centred row; the pane and the inspector are resizable, share one remembered width each
// across every screen, and scroll their content. A pane stands at most `max_width` wide (never under its
// least width), the width it remembers kept for a wider window.
#include <functional>
#include <limits>
#include <string_view>

#include "pennox/widgets/draw.hpp"

namespace vx::widgets {

using Content = pennox::FunctionRef<void(Ui&)>;

Response status_bar(Ui& ui, Content content);
Response command_bar(Ui& ui, Content content);
// The name only salts the id: two names, two panels.
Response band(Ui& ui, std::string_view name, Content content);
Response pane(Ui& ui, float default_width, Content content,
              float max_width = std::numeric_limits<float>::infinity());
Response inspector(Ui& ui, float default_width, Content content,
                   float max_width = std::numeric_limits<float>::infinity());

}  // namespace vx::widgets
