#pragma once
// What the framework's widgets share: icons drawn from the icon set, frames painted behind their content,
// fonts by family, and the registry entry of each widget.
#include <functional>
#include <string_view>
#include <vector>

#include "pennox/core/ui.hpp"
#include "pennox/theme/palette.hpp"

namespace vx::widgets {

using pennox::Color;
using pennox::Rect;
using pennox::Response;
using pennox::Ui;
using pennox::Vec2;

// The icon of the name ("circle-help" when unknown) at size × size points, tinted, placed by the layout.
Response icon(Ui& ui, std::string_view name, float size, Color tint, pennox::Sense sense = pennox::Sense::Hover,
              pennox::Id id = 0);
// The shape of that icon over a given rectangle, without layout.
pennox::Shape icon_shape(Ui& ui, std::string_view name, Rect rect, Color tint);

pennox::FontId font(Ui& ui, std::string_view family, float size);

// The text painted with its top left at `at`, outside the layout.
void paint_text(Ui& ui, Vec2 at, std::string_view text, pennox::FontId font, Color colour);

// A painted rectangle around content: the content runs in a child region inside the margins, and the
// frame is painted behind it once its size is known. Returns the frame's outer rectangle.
struct Frame {
  Color fill;
  float stroke_width = 0.0f;
  Color stroke;
  float radius = 0.0f;
  pennox::Margin margin;
  float radius_bottom = -1.0f;  // the bottom corners' own radius when not negative (`radius` the top ones')
  Rect show(Ui& ui, pennox::Layout layout, pennox::FunctionRef<void(Ui&)> content) const;
};

// A floating card's frame: the active palette's window fill inside a 1-point border.
Frame card_frame(float radius, pennox::Margin margin);

// A shadow cast by a rounded rectangle: moved by (dx, dy) and blurred over `blur` points. Painted as
// layers of growing rectangles, each a share of the colour's opacity, so that it fades out across the blur.
struct SoftShadow {
  float dx = 0.0f, dy = 0.0f;
  float blur = 0.0f;
};
inline constexpr int kSoftShadowLayers = 10;
// How far the layers reach: the rectangle moved and grown by half the blur on every side.
Rect soft_shadow_reach(Rect r, const SoftShadow& shadow);
// The layers, outermost first; the colour premultiplied, as the palettes hold it.
std::vector<pennox::Shape> soft_shadow(Rect r, float radius, const SoftShadow& shadow, Color colour);

void register_widget(Ui& ui, std::string_view role, std::string_view label, const Response& r, bool selected = false);

}  // namespace vx::widgets
