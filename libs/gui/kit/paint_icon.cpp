#include "gui/kit/paint_icon.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <utility>

#include "pennox/core/shapes.hpp"
#include "pennox/icons/icon_texture.hpp"

namespace vx::kit {

namespace {

// Toolbars ask for the same literals every frame: their sources (the two tables' searches behind a name
// cost more than the painting) and textures remembered by where the name lies.
icons::RememberedIcons& remembered() {
  thread_local icons::RememberedIcons icons([](std::string_view name) { return app_icon_image(name, 1.0f, {}).source; });
  return icons;
}

}  // namespace

int paint_icon(pennox::Ui& ui, const pennox::Rect& rect, std::string_view icon, std::string_view overlay,
               pennox::Color tint, pennox::Color overlay_tint) {
  // The layers of icon_layers, without a list made for them: toolbars paint dozens of icons a frame.
  const auto square = icon_square(rect);
  if (!square) return 0;
  float ppp = ui.ctx().pixels_per_point();
  if (!std::isfinite(ppp) || !(ppp > 0.0f)) ppp = 1.0f;
  // Both layers stand in one square: one pixel size for the two.
  const double px = std::round(static_cast<double>(square->width()) * ppp);
  if (!(px >= 1.0 && px <= 4096.0)) return 0;
  icons::RememberedIcons& kept = remembered();
  int painted = 0;
  for (const auto& [name, colour] : {std::pair{icon, tint}, std::pair{overlay, overlay_tint}}) {
    if (name.empty()) continue;
    const auto [texture, source] = kept.find(name, static_cast<int>(px));
    if (!texture) continue;
    pennox::Shape shape;
    shape.kind = pennox::ShapeKind::Image;
    shape.rect = *square;
    shape.color = colour;
    shape.texture = texture->id;
    // The name is for the shapes a test records, as the framework's icons carry it.
    if (ui.ctx().record_shapes() && source) shape.text = std::string(source->uri);
    ui.paint(std::move(shape));
    ++painted;
  }
  return painted;
}

}  // namespace vx::kit
