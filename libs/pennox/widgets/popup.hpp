#pragma once
// A drop-down menu under an anchor: a click on the anchor opens it when closed, a press elsewhere or a
// click inside closes it. A press outside every open menu, on the anchor too, only closes them: no widget
// under it sees the press or its release (Context::shut_on_press_outside).
#include <functional>
#include <string_view>

#include "pennox/widgets/draw.hpp"

namespace vx::widgets {

// Returns whether the menu is open after this frame's clicks.
bool menu_below(Ui& ui, const Response& anchor, pennox::Id id, float min_width, pennox::FunctionRef<void(Ui&)> content);

// The right-click menu of `target`: a right click on it opens the menu at the pointer, a press elsewhere
// or a click inside closes it. Returns whether it is open after this frame's clicks.
bool context_menu(Ui& ui, std::string_view id, const Response& target, pennox::FunctionRef<void(Ui&)> content,
                  float min_width = 160.0f);

// Said by a widget inside an open menu during the frame of a release that ends a press on it (a field,
// a colour button): the menu stays open instead of closing on that click inside it.
void keep_menu_open(pennox::Context& ctx);

}  // namespace vx::widgets
