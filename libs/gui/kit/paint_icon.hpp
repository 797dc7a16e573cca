#pragma once
// Painting application and framework icons.
#include <string_view>

#include "gui/kit/app_icons.hpp"
#include "pennox/core/ui.hpp"

namespace vx::kit {

// Paints the icon, then the overlay, as icon_layers places them, each an image shape whose texture the
// installed texture cache gives at the layer's side times the screen's pixels per point, rounded. Takes
// no room in the layout. Returns how many layers were painted (a layer whose texture cannot be had is
// left out).
int paint_icon(pennox::Ui& ui, const pennox::Rect& rect, std::string_view icon, std::string_view overlay,
               pennox::Color tint, pennox::Color overlay_tint);

}  // namespace vx::kit
