/*
 * Places two square buttons by fixed offsets from a view's right and top edges, and handles them
 * in two steps so that input can be taken before painting. finish_bar_input hit-tests both buttons
 * and returns their responses; sketch_finish_bar later paints over the view from those responses
 * and turns the clicks into one answer. Both work the rectangles out again from the view they are
 * given, so the two calls of a frame need the same view, or the glyphs and the click areas part.
 */
#include "gui/kit/finish_bar.hpp"

#include <algorithm>
#include <cmath>

#include "gui/kit/tooltip.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/draw.hpp"

namespace vx::kit {

namespace {

// The hover fill faded to 60 %, alpha included.
pennox::Color faded_hover(pennox::Color c) {
  // Adding a half before the cast, which truncates, rounds to the nearest step: 101 gives 60.6,
  // then 61.1, and is stored as 61.
  auto f = [](std::uint8_t v) {
    return static_cast<std::uint8_t>(std::clamp(static_cast<float>(v) * 0.6f + 0.5f, 0.0f, 255.0f));
  };
  return {f(c.r), f(c.g), f(c.b), f(c.a)};
}

}  // namespace

// With the view's right edge at 1000, finish spans 790 to 820 and discard 824 to 854.
pennox::Rect finish_button_rect(pennox::Rect r) { return {r.x1 - 210.0f, r.y0 + 11.0f, r.x1 - 180.0f, r.y0 + 41.0f}; }
pennox::Rect discard_button_rect(pennox::Rect r) { return {r.x1 - 176.0f, r.y0 + 11.0f, r.x1 - 146.0f, r.y0 + 41.0f}; }

std::optional<bool> finish_bar_choice(bool finish, bool discard) {
  if (finish) return true;
  if (discard) return false;
  return std::nullopt;
}

FinishBarInput finish_bar_input(pennox::Ui& ui, pennox::Rect view) {
  // Only the part of a button inside both the view and the current clip takes the pointer, so a
  // button cut off by a narrow view cannot be clicked where it is not drawn.
  const pennox::Rect visible = view.intersect(ui.clip());
  const pennox::Rect fr = finish_button_rect(view), dr = discard_button_rect(view);
  FinishBarInput in;
  in.finish = ui.interact(fr.intersect(visible), pennox::hash_id<"sketch-finish">(ui.id()),
                          pennox::Sense::Click);
  in.discard = ui.interact(dr.intersect(visible), pennox::hash_id<"sketch-discard">(ui.id()),
                           pennox::Sense::Click);
  // The responses carry the whole button's rectangle from here on, not the clipped one used for
  // the hit test.
  in.finish.rect = fr;
  in.discard.rect = dr;
  return in;
}

std::optional<bool> sketch_finish_bar(pennox::Ui& ui, pennox::Rect view, const FinishBarInput& in) {
  const theme::Palette& p = theme::active_palette();
  const pennox::Rect fr = finish_button_rect(view), dr = discard_button_rect(view);
  const pennox::Rect old_clip = ui.clip();
  ui.set_clip(view.intersect(old_clip));
  const pennox::Color hover = faded_hover(p.hover_fill());
  if (in.finish.hovered) ui.paint(pennox::Shape::filled(fr, hover, 6.0f));
  if (in.discard.hovered) ui.paint(pennox::Shape::filled(dr, hover, 6.0f));
  const float x0 = fr.x0, y0 = fr.y0;
  // Three strokes meeting at (8, 8) form an arrow pointing up and left: a diagonal shaft and two
  // barbs 9 points long.
  ui.paint(pennox::Shape::segment({x0 + 22, y0 + 22}, {x0 + 8, y0 + 8}, p.success(), 2.6f));
  ui.paint(pennox::Shape::segment({x0 + 8, y0 + 8}, {x0 + 17, y0 + 8}, p.success(), 2.6f));
  ui.paint(pennox::Shape::segment({x0 + 8, y0 + 8}, {x0 + 8, y0 + 17}, p.success(), 2.6f));
  ui.paint(pennox::Shape::segment({dr.x0 + 9, dr.y0 + 9}, {dr.x1 - 9, dr.y1 - 9}, p.danger(), 2.6f));
  ui.paint(pennox::Shape::segment({dr.x1 - 9, dr.y0 + 9}, {dr.x0 + 9, dr.y1 - 9}, p.danger(), 2.6f));
  // The caller's clip comes back before the tooltips are issued, so they are not bound to the
  // view's.
  ui.set_clip(old_clip);
  widgets::register_widget(ui, "button", "sketch-finish", in.finish);
  widgets::register_widget(ui, "button", "sketch-discard", in.discard);
  tooltip(ui, in.finish, i18n::ui("Terminer l'esquisse", "Finish sketch"));
  tooltip(ui, in.discard, i18n::ui("Abandonner les modifications depuis l'ouverture de l'esquisse",
                                   "Discard the changes made since the sketch was opened"));
  return finish_bar_choice(in.finish.clicked, in.discard.clicked);
}

}  // namespace vx::kit
