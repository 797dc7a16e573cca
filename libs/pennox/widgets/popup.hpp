#pragma once
// A drop-down menu under an anchor: a click on the anchor opens it when closed and closes it when open
// (a press on the anchor never counts as a press outside), a press elsewhere or a click inside closes it.
#include <functional>

#include "pennox/widgets/draw.hpp"

namespace vx::widgets {

// Returns whether the menu is open after this frame's clicks.
bool menu_below(Ui& ui, const Response& anchor, pennox::Id id, float min_width, const std::function<void(Ui&)>& content);

}  // namespace vx::widgets
