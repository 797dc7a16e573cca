#pragma once
// Escape and the drop-down menus of popup.hpp: an open one is known to the frame and shut by the key.
#include "pennox/core/geometry.hpp"

namespace vx::pennox {
class Context;
}

namespace vx::widgets {

// Whether a menu shown by `menu_below` or `context_menu` is open; its owner may also shut it through
// its bool.
bool any_menu_open(pennox::Context& ctx);
// The same without shutting the menus that lost their owner: whether one opened is still open.
bool menu_listed_open(pennox::Context& ctx);
// Whether `rect` lies inside an open menu as it was last shown (a row of that menu).
bool inside_open_menu(pennox::Context& ctx, pennox::Rect rect);
// Escape with a menu open shuts every open menu and takes the key, so that it does nothing else.
bool close_menus_on_escape(pennox::Context& ctx);

}  // namespace vx::widgets
