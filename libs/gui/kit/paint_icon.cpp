#include "gui/kit/paint_icon.hpp"

#include <cmath>

#include "pennox/core/shapes.hpp"
#include "pennox/icons/icon_texture.hpp"

namespace vx::kit {

int paint_icon(pennox::Ui& ui, const pennox::Rect& rect, std::string_view icon, std::string_view overlay,
               pennox::Color tint, pennox::Color overlay_tint) {
  float ppp = ui.ctx().pixels_per_point();
  if (!std::isfinite(ppp) || !(ppp > 0.0f)) ppp = 1.0f;
  int painted = 0;
  for (const IconLayer& layer : icon_layers(rect, icon, overlay, tint, overlay_tint)) {
    const double px = std::round(static_cast<double>(layer.image.size) * ppp);
    if (!(px >= 1.0 && px <= 4096.0)) continue;
    const auto texture = icons::icon_texture(layer.image.source, static_cast<int>(px));
    if (!texture) continue;
    pennox::Shape shape;
    shape.kind = pennox::ShapeKind::Image;
    shape.rect = layer.rect;
    shape.color = layer.image.tint;
    shape.texture = texture->id;
    ui.paint(std::move(shape));
    ++painted;
  }
  return painted;
}

}  // namespace vx::kit
