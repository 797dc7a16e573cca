#include "pennox/widgets/draw.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "pennox/icons/icon_set.hpp"
#include "pennox/icons/icon_texture.hpp"
#include "pennox/theme/fonts.hpp"

namespace vx::widgets {

namespace {

// Rows and bands show the same literals every frame: their sources and textures remembered.
icons::RememberedIcons& remembered() {
  thread_local icons::RememberedIcons icons(&icons::icon_source_or_fallback);
  return icons;
}

}  // namespace

pennox::Shape icon_shape(Ui& ui, std::string_view name, Rect rect, Color tint) {
  const int px = static_cast<int>(std::lround(rect.width() * ui.ctx().pixels_per_point()));
  const auto [texture, source] = remembered().find(name, px);
  pennox::Shape s;
  s.kind = pennox::ShapeKind::Image;
  s.rect = rect;
  s.color = ui.enabled() ? tint : tint.scaled(ui.style().visuals.disabled_alpha);
  // The name is for the shapes a test records; painting needs only the texture.
  if (ui.ctx().record_shapes()) s.text = std::string(source->uri);
  // Without a texture cache (the harness) the icon keeps its place and paints nothing.
  if (texture) s.texture = texture->id;
  return s;
}

Response icon(Ui& ui, std::string_view name, float size, Color tint, pennox::Sense sense, pennox::Id id) {
  const Rect r = ui.allocate({size, size});
  // No name: the icon's place is kept, so that rows line up, and nothing is painted (not the "?").
  if (!name.empty()) ui.paint(icon_shape(ui, name, r, tint));
  if (sense == pennox::Sense::Hover) return Response{0, r, false, false, false, ui.enabled()};
  return ui.interact(r, id != 0 ? id : ui.take_auto_id(), sense);
}

pennox::FontId font(Ui& ui, std::string_view family, float size) { return theme::font(ui.ctx(), family, size); }

Frame card_frame(float radius, pennox::Margin margin) {
  const theme::Palette& p = theme::active_palette();
  Frame frame;
  frame.fill = p.window();
  frame.stroke = p.border();
  frame.stroke_width = 1.0f;
  frame.radius = radius;
  frame.margin = margin;
  return frame;
}

Rect Frame::show(Ui& ui, pennox::Layout layout, pennox::FunctionRef<void(Ui&)> content) const {
  const bool paints = fill.a != 0 || (stroke_width > 0.0f && stroke.a != 0);
  std::optional<Ui::Behind> behind;
  if (paints) behind.emplace(ui);
  const Rect avail = ui.available_rect();
  const Rect inner_max = avail.shrink(margin.left, margin.right, margin.top, margin.bottom);
  Ui inner = ui.child(inner_max, layout);
  content(inner);
  const Rect used = inner.min_rect();
  const Rect outer{used.x0 - margin.left, used.y0 - margin.top, used.x1 + margin.right, used.y1 + margin.bottom};
  if (behind) {
    if (fill.a != 0) behind->paint(pennox::Shape::filled(outer, fill).with_corners(radius, radius_bottom));
    if (stroke_width > 0.0f && stroke.a != 0)
      behind->paint(pennox::Shape::stroked(outer, stroke, stroke_width).with_corners(radius, radius_bottom));
    behind->close();
  }
  ui.allocate_rect(outer);
  return outer;
}

Rect soft_shadow_reach(Rect r, const SoftShadow& shadow) {
  const float grow = std::max(0.0f, shadow.blur) * 0.5f;
  return {r.x0 + shadow.dx - grow, r.y0 + shadow.dy - grow, r.x1 + shadow.dx + grow, r.y1 + shadow.dy + grow};
}

std::vector<pennox::Shape> soft_shadow(Rect r, float radius, const SoftShadow& shadow, Color colour) {
  std::vector<pennox::Shape> layers;
  if (colour.a == 0 || !(r.x1 > r.x0) || !(r.y1 > r.y0)) return layers;
  const Color share = colour.scaled(1.0f / static_cast<float>(kSoftShadowLayers));
  const float half = std::max(0.0f, shadow.blur) * 0.5f;
  // From half the blur outside the moved rectangle to half the blur inside it: where all the layers
  // overlap the colour is whole, and it thins out layer by layer towards the reach.
  for (int k = 0; k < kSoftShadowLayers; ++k) {
    const float t = static_cast<float>(k) / static_cast<float>(kSoftShadowLayers - 1);
    const float grow = half * (1.0f - 2.0f * t);
    const Rect layer{r.x0 + shadow.dx - grow, r.y0 + shadow.dy - grow, r.x1 + shadow.dx + grow, r.y1 + shadow.dy + grow};
    if (!(layer.x1 > layer.x0) || !(layer.y1 > layer.y0)) continue;
    layers.push_back(pennox::Shape::filled(layer, share, std::max(0.0f, radius + grow)));
  }
  return layers;
}

void register_widget(Ui& ui, std::string_view role, std::string_view label, const Response& r, bool selected) {
  ui.ctx().register_widget(r.id, role, label, r.rect, r.hovered, r.held, r.clicked, r.enabled, selected);
}

void paint_text(Ui& ui, Vec2 at, std::string_view text, pennox::FontId font, Color colour) {
  const Vec2 size = ui.text_size(font, text);
  ui.paint_text({at.x, at.y, at.x + size.x, at.y + size.y}, text, font, colour);
}

}  // namespace vx::widgets
