/*
 * Builds small display pieces out of frames, child layouts and labels, coloured from the active
 * palette. The callout and the chip take their colours from kind_colours and fill only the rect of
 * the response they return, so they report no hover or click. The sort header and the empty
 * state's action do answer the pointer. Pieces laid out in a child Ui must hand it back with
 * take(), which makes the parent's layout count the space they used.
 */
#include "pennox/widgets/callouts.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include <imgui.h>

#include "pennox/theme/fonts.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/labels.hpp"

namespace vx::widgets {
namespace {

const theme::Palette& pal() { return theme::active_palette(); }

}  // namespace

KindColours kind_colours(StatusKind kind) {
  const theme::Palette& p = pal();
  switch (kind) {
    case StatusKind::Info: return {p.accent(), p.accent_soft(), p.on_accent_muted()};
    case StatusKind::Ok: return {p.success(), p.slot(35), p.slot(35)};
    case StatusKind::Warn: return {p.warning(), p.slot(37), p.slot(38)};
    case StatusKind::Critical: return {p.danger(), p.slot(31), p.slot(32)};
    case StatusKind::Neutral: break;
  }
  // Neutral leaves the switch by its break and ends here, as would a value outside the
  // enumerators.
  return {p.text_muted(), p.field(), p.border()};
}

Response show_callout(Ui& ui, StatusKind kind, std::string_view text) {
  const KindColours c = kind_colours(kind);
  Frame frame;
  frame.fill = c.fill;
  frame.stroke_width = 1.0f;
  frame.stroke = c.border;
  frame.radius = 6.0f;
  frame.margin = {12.0f, 12.0f, 10.0f, 10.0f};
  Response r;
  r.rect = frame.show(ui, pennox::Layout::column(), [&](Ui& inner) {
    (void)wrapped_label(inner, text, c.text, font(inner, theme::PROPORTIONAL, 12.0f));
  });
  register_widget(ui, "callout", text, r);
  return r;
}

Response status_chip(Ui& ui, StatusKind kind, std::optional<std::string_view> icon_name, std::string_view text) {
  const KindColours c = kind_colours(kind);
  Frame frame;
  frame.fill = c.fill;
  frame.radius = 9.0f;
  frame.margin = {7.0f, 7.0f, 1.0f, 1.0f};
  Response r;
  // In a right-to-left row the chip sits against the right edge, its icon still before its text.
  const bool rtl = ui.layout().direction == pennox::Direction::RightToLeft;
  // Items of a right-to-left row are placed from the right, so there the text is added first and
  // the icon second, which leaves the icon on the text's left in both directions.
  r.rect = frame.show(ui, rtl ? pennox::Layout::rtl() : pennox::Layout::row(), [&](Ui& row) {
    row.set_spacing({5.0f, row.spacing().y});
    if (icon_name && !rtl) (void)icon(row, *icon_name, 10.0f, c.text);
    (void)row.label(text, font(row, theme::PROPORTIONAL, 11.5f), c.text);
    if (icon_name && rtl) (void)icon(row, *icon_name, 10.0f, c.text);
  });
  register_widget(ui, "chip", text, r);
  return r;
}

Response sort_header(Ui& ui, std::string_view label, bool active, bool ascending) {
  Ui row = ui.child(ui.available_rect(), pennox::Layout::row());
  row.set_spacing({4.0f, row.spacing().y});
  (void)row.label(label, font(row, theme::PROPORTIONAL, 11.5f), active ? pal().text() : pal().text_muted());
  if (active) (void)icon(row, ascending ? "chevron-up" : "chevron-down", 11.0f, pal().accent());
  ui.take(row);
  // The id is made from the parent's id and the label, so headers in one Ui need different labels,
  // and a header keeps its id when the columns change order.
  const pennox::Id id = pennox::hash_id(pennox::hash_id<"pennox_sort">(ui.id()), label);
  // The click area is what the title and chevron covered, cut to the clip so that a part scrolled
  // out of view takes no click.
  const Response r = ui.interact(row.min_rect().intersect(ui.clip()), id, pennox::Sense::Click);
  if (r.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  // Named as the control server and the tests know a column's title: "pennox_sort:" and the title.
  std::string name;
  // 12 is the length of the "pennox_sort:" prefix.
  name.reserve(12 + label.size());
  name.append("pennox_sort:").append(label);
  register_widget(ui, "button", name, r, active);
  return r;
}

void mono_cell(Ui& ui, std::string_view text, bool emphasised) {
  // The right-to-left layout is what puts the text against the right edge of the room left.
  Ui cell = ui.child(ui.available_rect(), pennox::Layout::rtl());
  (void)cell.label(text, font(cell, theme::GEIST_MONO_MEDIUM, 12.0f), emphasised ? pal().text() : pal().text_muted());
  ui.take(cell);
}

void slim_progress_bar(Ui& ui, float fraction, float width, float height, Color colour) {
  const Rect r = ui.allocate({width, height});
  // Half the height, rounded up, gives round ends: a height of 5 gives a radius of 3.
  const float radius = std::clamp(std::ceil(height * 0.5f), 0.0f, 255.0f);
  ui.paint(pennox::Shape::filled(r, pal().separator(), radius));
  // A fraction that is not a number counts as 0, and at 0 only the track is painted. At 0.25 a bar
  // 200 wide is filled for 50.
  const float f = std::isnan(fraction) ? 0.0f : std::clamp(fraction, 0.0f, 1.0f);
  if (f > 0.0f) ui.paint(pennox::Shape::filled({r.x0, r.y0, r.x0 + f * r.width(), r.y1}, colour, radius));
}

std::optional<Response> empty_state(Ui& ui, std::string_view icon_name, std::optional<Color> tint,
                                    std::string_view title, std::optional<std::string_view> detail,
                                    std::optional<std::string_view> action) {
  Ui column = ui.child(ui.available_rect(), pennox::Layout::column(pennox::Align::Center));
  // With no vertical spacing of the layout's own, the add_space calls below set the gaps exactly.
  column.set_spacing({column.spacing().x, 0.0f});
  // Centres the block by taking it as 110 points high, and rounds the space above to 1/32 point. A
  // room of 400 leaves (400 - 110) / 2 = 145 above; a room of 100 falls back to 24 / 2 = 12.
  column.add_space(std::round(std::max(column.available_size().y - 110.0f, 24.0f) / 2.0f * 32.0f) / 32.0f);
  (void)icon(column, icon_name, 22.0f, tint.value_or(pal().text_muted()));
  column.add_space(8.0f);
  const Response t = column.label(title, column.style().font("Body"), tint ? pal().text() : pal().text_muted());
  register_widget(column, "label", title, t);
  if (detail) {
    column.add_space(3.0f);
    (void)column.label(*detail, font(column, theme::GEIST_MONO_MEDIUM, 11.5f), pal().text_muted());
  }
  std::optional<Response> pressed;
  if (action) {
    column.add_space(10.0f);
    pressed = icon_text_button(column, "", *action);
    register_widget(column, "button", *action, *pressed);
  }
  ui.take(column);
  // Empty when no action was asked for; otherwise the response comes back every frame, so the
  // caller still has to check `clicked`.
  return pressed;
}

}  // namespace vx::widgets
