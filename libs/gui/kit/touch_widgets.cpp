/*
 * Draws finger-sized controls from shapes in the active palette's colours. The dock button and the
 * tile follow one path: take an id, allocate the rectangle, ask for the interaction, then paint
 * fill, outline and content, each over the one before, and register under a role. The finish
 * button hands all of this to the general button through its options, while the sheet backdrop
 * paints into a rectangle it is given and allocates nothing. Where the clip is narrowed, it is put
 * back before returning.
 */
#include "gui/kit/touch_widgets.hpp"

#include <algorithm>
#include <string>

#include "gui/kit/paint_icon.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/labels.hpp"

namespace vx::kit {

namespace {

using pennox::Rect;

// The outline 1 point wide drawn inside the edge.
Rect inset_half(Rect r) { return {r.x0 + 0.5f, r.y0 + 0.5f, r.x1 - 0.5f, r.y1 - 0.5f}; }

}  // namespace

bool tinted_dock_button(pennox::Ui& ui, std::string_view icon, pennox::Color fill, pennox::Color tint) {
  const theme::Palette& p = theme::active_palette();
  const pennox::Id id = ui.take_auto_id();
  const Rect r = ui.allocate({48.0f, 48.0f});
  const pennox::Response resp = ui.interact(r, id, pennox::Sense::Click);
  // Only a fully transparent fill gives way to the hover colour; any other fill stays as it is
  // under the pointer.
  const pennox::Color shown = fill.a == 0 && resp.hovered ? p.hover_fill() : fill;
  if (shown.a != 0) ui.paint(pennox::Shape::filled(r, shown, 10.0f));
  // The test uses the fill passed in, not the one shown, so a transparent button keeps its outline
  // while hovered.
  if (fill != p.success()) ui.paint(pennox::Shape::stroked(inset_half(r), p.border(), 1.0f, 10.0f));
  const pennox::Vec2 c = r.center();
  (void)paint_icon(ui, {c.x - 12.0f, c.y - 12.0f, c.x + 12.0f, c.y + 12.0f}, icon, {}, tint, tint);
  widgets::register_widget(ui, "dock-button", icon, resp);
  return resp.clicked;
}

pennox::Response touch_tile(pennox::Ui& ui, const TouchTile& tile) {
  const theme::Palette& p = theme::active_palette();
  const pennox::Id id = ui.take_auto_id();
  const Rect r = ui.allocate({tile.width, tile.height});
  // A disabled tile still senses the pointer, so its response can serve a hover text; `clicked` is
  // cleared as well.
  pennox::Response resp = ui.interact(r, id, tile.enabled ? pennox::Sense::Click : pennox::Sense::Hover);
  if (!tile.enabled) resp.clicked = false;
  // Active wins over hovered here, but disabled comes first for the ink below: a tile both active
  // and disabled has the soft accent fill with disabled text.
  const pennox::Color fill = tile.active                      ? p.accent_soft()
                             : tile.enabled && resp.hovered ? p.hover_fill()
                                                            : p.panel();
  ui.paint(pennox::Shape::filled(r, fill, 10.0f));
  ui.paint(pennox::Shape::stroked(inset_half(r), tile.active ? p.accent() : p.border(), 1.0f, 10.0f));
  const pennox::Color ink = !tile.enabled ? p.text_disabled() : tile.active ? p.accent() : p.text();
  const float cx = r.center().x;
  (void)paint_icon(ui, {cx - 12.0f, r.y0 + 12.0f, cx + 12.0f, r.y0 + 36.0f}, tile.icon, tile.overlay, ink, p.accent());

  const pennox::FontId font = widgets::font(ui, theme::GEIST_MEDIUM, 11.0f);
  const Rect old_clip = ui.clip();
  // Intersecting with the old clip keeps the label inside the container too when the tile is
  // partly scrolled out of it.
  ui.set_clip(r.intersect(old_clip));
  float y = r.y0 + 41.0f;
  for (const std::string& line : widgets::wrap_lines(ui, font, tile.label, std::max(0.0f, tile.width - 8.0f))) {
    const pennox::Vec2 size = ui.text_size(font, line);
    pennox::Shape t;
    t.kind = pennox::ShapeKind::Text;
    t.rect = {cx - size.x * 0.5f, y, cx + size.x * 0.5f, y + size.y};
    t.color = ink;
    t.text = line;
    t.font = font;
    ui.paint(std::move(t));
    y += size.y;
  }
  ui.set_clip(old_clip);
  widgets::register_widget(ui, "touch-tile", tile.label, resp, tile.active);
  return resp;
}

pennox::Response finish_button(pennox::Ui& ui) {
  const theme::Palette& p = theme::active_palette();
  widgets::ButtonOptions s;
  s.icon = "check";
  s.icon_size = 18.0f;
  s.icon_tint = p.panel();
  s.text = i18n::ui("Terminer", "Finish");
  s.text_color = p.panel();
  s.font = widgets::font(ui, theme::GEIST_SEMIBOLD, 14.0f);
  s.fill = p.accent();
  s.no_stroke = true;
  s.radius = 8.0f;
  s.frame = true;
  s.min_size = {96.0f, 44.0f};
  s.role = "finish-button";
  return widgets::button(ui, s);
}

void sheet_backdrop(pennox::Ui& ui, Rect sheet) {
  const theme::Palette& p = theme::active_palette();
  constexpr float kRadius = 18.0f;
  // One rounding for every corner: the lower corners are squared by a plain fill over the lower part, and
  // the outline is drawn taller and cut at the sheet's bottom, where a straight line closes it.
  ui.paint(pennox::Shape::filled(sheet, p.panel(), kRadius));
  // For a sheet from y 100 to 400 this covers 118 to 400. The minimum keeps the rectangle from
  // turning inside out when the sheet is lower than the radius.
  ui.paint(pennox::Shape::filled({sheet.x0, std::min(sheet.y1, sheet.y0 + kRadius), sheet.x1, sheet.y1}, p.panel()));
  const Rect old_clip = ui.clip();
  ui.set_clip(sheet.intersect(old_clip));
  // With the bottom at 400 the outline would end near 418, so its lower rounding falls outside the
  // clip and only the straight sides remain.
  ui.paint(pennox::Shape::stroked(inset_half({sheet.x0, sheet.y0, sheet.x1, sheet.y1 + kRadius}), p.border(), 1.0f, kRadius));
  ui.paint(pennox::Shape::segment({sheet.x0, sheet.y1 - 0.5f}, {sheet.x1, sheet.y1 - 0.5f}, p.border(), 1.0f));
  ui.set_clip(old_clip);
  const float cx = sheet.center().x;
  ui.paint(pennox::Shape::filled({cx - 22.0f, sheet.y0 + 7.5f, cx + 22.0f, sheet.y0 + 12.5f}, p.border(), 3.0f));
}

void palette_label(pennox::Ui& ui, std::string_view text) {
  (void)ui.label(text, widgets::font(ui, theme::PROPORTIONAL, 11.0f), theme::active_palette().text_muted());
}

}  // namespace vx::kit
