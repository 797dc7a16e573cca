#pragma once
// Painting application and framework icons into an ImGui draw list.
#include <cstdint>
#include <string_view>

#include "gui/kit/app_icons.hpp"

struct ImDrawList;

namespace vx::kit {

// Paints the icon, then the overlay, as icon_layers places them, each from the installed texture cache
// at the layer's side times pixels_per_point, rounded. Returns how many layers were painted (a layer
// whose texture cannot be had is left out).
int paint_icon(ImDrawList& list, const IconRect& rect, std::string_view icon, std::string_view overlay,
               std::uint32_t tint, std::uint32_t overlay_tint, float pixels_per_point = 1.0f);

}  // namespace vx::kit
