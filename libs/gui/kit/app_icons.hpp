#pragma once
// The application's own icons, for the commands the framework's set lacks: touch-layout and window
// buttons (t-), modelling and sketch tools, freeform tools (f-) and the sketch constraint glyphs (g/),
// most glyphs as an -a and a -b drawing layered in two colours. Every caller names an icon and gets an
// image: the application's table first, then the framework's set with its "circle-help" fallback.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "pennox/icons/icon_set.hpp"

namespace vx::kit {

inline constexpr std::size_t APP_ICON_COUNT = 115;

// The names in table order.
std::span<const std::string_view> app_icon_names();

// The source of one of the application's icons ("bytes://vextrel/t-menu.svg"), or none.
std::optional<icons::IconSource> app_icon_source(std::string_view name);

// An icon of side × side points tinted with the colour.
icons::IconImage app_icon_image(std::string_view name, float side, pennox::Color tint);

// The framework icon a menu row shows for an application icon name (menu rows show framework icons
// only); a name with no alias is returned as it is.
std::string_view menu_icon_alias(std::string_view name);

struct IconLayer {
  icons::IconImage image;
  pennox::Rect rect;  // the image's square, centred in the painted rectangle
};

// What paint_icon paints: the icon, then the overlay, each a square of the rectangle's smaller side
// centred in it. An empty name paints nothing for its layer; a rectangle whose smaller side is not a
// positive finite number paints nothing at all.
// The square those layers take, centred in `rect`; none when the rectangle paints nothing.
std::optional<pennox::Rect> icon_square(const pennox::Rect& rect);
std::vector<IconLayer> icon_layers(const pennox::Rect& rect, std::string_view icon, std::string_view overlay,
                                   pennox::Color tint, pennox::Color overlay_tint);

}  // namespace vx::kit
