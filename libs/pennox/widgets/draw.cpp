#include "pennox/widgets/draw.hpp"

#include <cmath>
#include <optional>

#include "pennox/icons/icon_set.hpp"
#include "pennox/icons/icon_texture.hpp"
#include "pennox/theme/fonts.hpp"

namespace vx::widgets {

pennox::Shape icon_shape(Ui& ui, std::string_view name, Rect rect, Color tint) {
  const icons::IconSource source = icons::icon_source_or_fallback(name);
  const int px = static_cast<int>(std::lround(rect.width() * ui.ctx().pixels_per_point()));
  pennox::Shape s;
  s.kind = pennox::ShapeKind::Image;
  s.rect = rect;
  s.color = ui.enabled() ? tint : tint.scaled(ui.style().visuals.disabled_alpha);
  // The name is for the shapes a test records; painting needs only the texture.
  if (ui.ctx().record_shapes()) s.text = std::string(source.uri);
  // Without a texture cache (the harness) the icon keeps its place and paints nothing.
  if (auto texture = icons::icon_texture(source, px)) s.texture = texture->id;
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

Rect Frame::show(Ui& ui, pennox::Layout layout, const std::function<void(Ui&)>& content) const {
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
    if (fill.a != 0) behind->paint(pennox::Shape::filled(outer, fill, radius));
    if (stroke_width > 0.0f && stroke.a != 0) behind->paint(pennox::Shape::stroked(outer, stroke, stroke_width, radius));
    behind->close();
  }
  ui.allocate_rect(outer);
  return outer;
}

void register_widget(Ui& ui, std::string_view role, std::string_view label, const Response& r, bool selected) {
  ui.ctx().register_widget(r.id, role, label, r.rect, r.hovered, r.held, r.clicked, r.enabled, selected);
}

void paint_text(Ui& ui, Vec2 at, std::string_view text, pennox::FontId font, Color colour) {
  const Vec2 size = ui.text_size(font, text);
  ui.paint_text({at.x, at.y, at.x + size.x, at.y + size.y}, text, font, colour);
}

}  // namespace vx::widgets
