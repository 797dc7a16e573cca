#pragma once
// Hover texts of the window's own widgets. While one of the window's menus is open none shows, so that
// no hover text covers a menu's rows.
#include <string_view>

#include "pennox/core/ui.hpp"

namespace vx::kit {

// Said by the frame before its widgets are drawn.
void set_menu_open(pennox::Context& ctx, bool open);
bool menu_open(pennox::Context& ctx);

// The text beside the pointer for a hovered widget, unless a menu is open.
void tooltip(pennox::Ui& ui, const pennox::Response& response, std::string_view text);

}  // namespace vx::kit
