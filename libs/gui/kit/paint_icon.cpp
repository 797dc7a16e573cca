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

// The image source of a name, remembered by where the name lies and checked against its text: toolbars
// ask for the same literals every frame, and the two tables' searches behind a name cost more than the
// painting. Two slots a place, the newer first, so that two names falling on one place (the same text at
// two addresses among them) keep both rather than evicting each other every frame. The sources are the
// tables' own, which live as long as the program.
icons::IconSource source_of(std::string_view name) {
  struct Recent {
    const char* data = nullptr;
    std::uint8_t size = 0;
    std::array<char, 47> text{};
    icons::IconSource source{};
  };
  thread_local std::array<Recent, 1024> recent{};
  const auto at = reinterpret_cast<std::uintptr_t>(name.data());
  Recent* pair = &recent[((static_cast<std::uint64_t>(at ^ name.size()) * 0x9E3779B97F4A7C15ull) >> 55) * 2];
  if (name.data() != nullptr)
    for (const Recent* slot : {pair, pair + 1})
      if (slot->data == name.data() && slot->size == name.size() && std::string_view(slot->text.data(), slot->size) == name)
        return slot->source;
  const icons::IconSource source = app_icon_image(name, 1.0f, {}).source;
  if (!name.empty() && name.size() <= pair->text.size()) {
    pair[1] = pair[0];
    pair->data = name.data();
    pair->size = static_cast<std::uint8_t>(name.size());
    std::copy(name.begin(), name.end(), pair->text.begin());
    pair->source = source;
  }
  return source;
}

}  // namespace

int paint_icon(pennox::Ui& ui, const pennox::Rect& rect, std::string_view icon, std::string_view overlay,
               pennox::Color tint, pennox::Color overlay_tint) {
  // The layers of icon_layers, without a list made for them: toolbars paint dozens of icons a frame.
  const auto square = icon_square(rect);
  if (!square) return 0;
  float ppp = ui.ctx().pixels_per_point();
  if (!std::isfinite(ppp) || !(ppp > 0.0f)) ppp = 1.0f;
  const float side = square->width();
  int painted = 0;
  for (const auto& [name, colour] : {std::pair{icon, tint}, std::pair{overlay, overlay_tint}}) {
    if (name.empty()) continue;
    const icons::IconImage image{source_of(name), side, colour};
    const double px = std::round(static_cast<double>(image.size) * ppp);
    if (!(px >= 1.0 && px <= 4096.0)) continue;
    const auto texture = icons::icon_texture(image.source, static_cast<int>(px));
    if (!texture) continue;
    pennox::Shape shape;
    shape.kind = pennox::ShapeKind::Image;
    shape.rect = *square;
    shape.color = image.tint;
    shape.texture = texture->id;
    ui.paint(std::move(shape));
    ++painted;
  }
  return painted;
}

}  // namespace vx::kit
