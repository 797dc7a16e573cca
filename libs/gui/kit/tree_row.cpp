/*
 * Draws one tree row and reports what was clicked on it, in a single call per frame. The row's
 * height is allocated first, so a list keeps its length whether or not the row is painted; the hit
 * areas are claimed next, and painting follows because the fill depends on the hover they report.
 * No state is kept here between frames: open, shown and selected come in with the content, and the
 * caller acts on the answer.
 */
#include "gui/kit/tree_row.hpp"

#include <imgui.h>

#include <string>

#include "gui/kit/paint_icon.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/labels.hpp"

namespace vx::kit {
namespace {

using pennox::Rect;
using pennox::Shape;
using pennox::Vec2;


// A square hit area around a part of the row, grown by 3 points on each side.
Rect hit_square(float x, float cy, float side) { return {x - 3.0f, cy - side / 2 - 3.0f, x + side + 3.0f, cy + side / 2 + 3.0f}; }

}  // namespace

// The columns don't depend on which parts a row has, so labels at one depth line up with or
// without a chevron or an eye. With `left` 0 and `depth` 2 the chevron starts at 32, the eye at
// 48, the icon at 68 and the label at 88.
TreeRowPlaces tree_row_places(float left, int depth) {
  const float x0 = left + 4.0f + 14.0f * static_cast<float>(depth);
  return {x0, x0 + 16.0f, x0 + 36.0f, x0 + 56.0f};
}

TreeRowAnswer tree_row(pennox::Ui& ui, const TreeRowContent& content) {
  TreeRowAnswer answer;
  const Rect r = ui.allocate({ui.available_size().x, kTreeRowHeight});
  answer.rect = r;
  const Rect clip = ui.clip();
  if (r.y1 < clip.y0 || r.y0 > clip.y1) return answer;  // out of sight: its place only
  const theme::Palette& p = theme::active_palette();
  // The id is built from the row's own id and not its position, so under the same parent id a
  // press stays with its row when rows are added above it.
  const pennox::Id base = pennox::hash_id(pennox::hash_id<"vextrel-tree-row">(ui.id()), content.id);
  const TreeRowPlaces at = tree_row_places(r.x0, content.depth);
  const float cy = 0.5f * (r.y0 + r.y1);

  std::optional<pennox::Response> chevron, eye;
  if (content.open) chevron = ui.interact(hit_square(at.chevron, cy, 12.0f), ui.ctx().claim_id(pennox::hash_id<"chevron">(base)), pennox::Sense::Click);
  if (content.eye) eye = ui.interact(hit_square(at.eye, cy, 14.0f), ui.ctx().claim_id(pennox::hash_id<"eye">(base)), pennox::Sense::Click);
  // This area also covers the chevron and the eye, so the row's hover and click have to be
  // filtered by theirs, here for the fill and again in the answer.
  const pennox::Response row = ui.interact(r, ui.ctx().claim_id(base), pennox::Sense::Click);
  const bool on_part = (chevron && chevron->hovered) || (eye && eye->hovered);

  if (content.selected) ui.paint(Shape::filled(r, p.accent_soft(), 4.0f));
  else if (row.hovered && !on_part) ui.paint(Shape::filled(r, p.hover_fill(), 4.0f));
  // The label and the type icon: the accent on the selected row, the faint text colour on a dimmed one.
  const pennox::Color ink = content.selected ? p.accent() : content.muted ? p.text_disabled() : p.text();
  if (chevron) {
    const std::string_view icon = *content.open ? "chevron-down" : "chevron-right";
    paint_icon(ui, {at.chevron, cy - 6.0f, at.chevron + 12.0f, cy + 6.0f}, icon, {}, p.text_muted(), p.text_muted());
    widgets::register_widget(ui, "tree-chevron", content.id, *chevron, *content.open);
  }
  if (eye) {
    const pennox::Color tint = *content.eye ? p.text_secondary() : p.text_disabled();
    paint_icon(ui, {at.eye, cy - 7.0f, at.eye + 14.0f, cy + 7.0f}, *content.eye ? "eye" : "eye-off", {}, tint, tint);
    widgets::register_widget(ui, "tree-eye", content.id, *eye, *content.eye);
  }
  if (!content.icon.empty()) paint_icon(ui, {at.icon, cy - 7.0f, at.icon + 14.0f, cy + 7.0f}, content.icon, {}, ink, ink);

  const pennox::FontId font = widgets::font(ui, theme::PROPORTIONAL, 13.0f);
  const pennox::FontId small = widgets::font(ui, theme::PROPORTIONAL, 11.0f);
  // The badge ends 6 from the row's right side; the label keeps clear of it and what it reserves.
  const float badge_end = r.x1 - 6.0f;
  // Width kept free at the right end: 28 for the warning (its 18 and a gap of 10), or the badge's
  // width plus 10, so a badge 20 wide reserves 30.
  float reserved = 0.0f;
  if (content.warning) {
    paint_icon(ui, {badge_end - 18.0f, cy - 9.0f, badge_end, cy + 9.0f}, "triangle-alert", {}, p.danger(), p.danger());
    reserved = 28.0f;
  } else if (!content.badge.empty()) {
    const Vec2 size = ui.text_size(small, content.badge);
    const Rect badge{badge_end - size.x, cy - size.y / 2, badge_end, cy + size.y / 2};
    ui.paint_text(badge, content.badge, small, p.text_muted());
    pennox::Response shown;
    shown.rect = badge;
    widgets::register_widget(ui, "tree-badge", std::string(content.id) + ":" + std::string(content.badge), shown);
    reserved = size.x + 10.0f;
  }
  // In a row from 0 to 200 at depth 0 with a warning, the label gets 194 - 28 - 60 = 106 points.
  // The floor of 10 keeps the width positive when deep nesting or a narrow panel leaves no room.
  std::string label = widgets::fitted_text(ui, font, content.label, std::max(badge_end - reserved - at.label, 10.0f));
  // Measured once, to be placed and painted.
  const Vec2 label_size = ui.text_size(font, label);
  const Vec2 label_at{at.label, cy - label_size.y / 2};
  if (!label.empty())
    ui.paint_text({label_at.x, label_at.y, label_at.x + label_size.x, label_at.y + label_size.y}, label, font, ink);
  widgets::register_widget(ui, "tree-row", content.id, row, content.selected);

  answer.chevron = chevron && chevron->clicked;
  answer.eye = eye && eye->clicked;
  answer.clicked = row.clicked && !answer.chevron && !answer.eye;
  // The count of the last press is still readable in the frame of the release; a third quick click
  // counts as a double click too.
  answer.double_clicked = answer.clicked && ImGui::GetIO().MouseClickedLastCount[ImGuiMouseButton_Left] >= 2;
  // Reported at the press, and not filtered by `on_part`: a right click over the eye or the
  // chevron still belongs to the row.
  answer.secondary = row.hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right);
  answer.hovered = row.hovered && !on_part;
  return answer;
}

}  // namespace vx::kit
