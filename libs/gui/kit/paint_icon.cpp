#include "gui/kit/paint_icon.hpp"

#include <imgui.h>

#include <cmath>

#include "pennox/icons/icon_texture.hpp"

namespace vx::kit {

int paint_icon(ImDrawList& list, const IconRect& rect, std::string_view icon, std::string_view overlay,
               std::uint32_t tint, std::uint32_t overlay_tint, float pixels_per_point) {
  if (!std::isfinite(pixels_per_point) || !(pixels_per_point > 0.0f)) pixels_per_point = 1.0f;
  int painted = 0;
  for (const IconLayer& layer : icon_layers(rect, icon, overlay, tint, overlay_tint)) {
    const double px = std::round(static_cast<double>(layer.image.size) * pixels_per_point);
    if (!(px >= 1.0 && px <= 4096.0)) continue;
    const auto texture = icons::icon_texture(layer.image.source, static_cast<int>(px));
    if (!texture) continue;
    list.AddImage(reinterpret_cast<ImTextureID>(texture->id), ImVec2(layer.rect.x0, layer.rect.y0),
                  ImVec2(layer.rect.x1, layer.rect.y1), ImVec2(0.0f, 0.0f), ImVec2(1.0f, 1.0f),
                  layer.image.tint);
    ++painted;
  }
  return painted;
}

}  // namespace vx::kit
