/*
 * Draws the rows of menus, side lists and the command bar as immediate-mode widgets. A row first
 * claims its id, then looks up last frame's response under that id to choose its colours, paints
 * its frame and content, and only then places one click area over the whole rectangle. That
 * response is what the caller gets and what the next frame's hover is read from. Captions and
 * headings skip the click area, so they never react.
 */
#include "pennox/widgets/rows.hpp"

#include <imgui.h>

#include <algorithm>

#include "pennox/theme/fonts.hpp"
#include "pennox/widgets/labels.hpp"

namespace vx::widgets {
namespace {

const theme::Palette& pal() { return theme::active_palette(); }

// Hashes the parent's id, the kind of row and its texts in turn. The claim must happen once per
// row and frame, and the claimed id, not the raw hash, has to serve both the hover lookup and the
// click area, or two rows with equal texts would share their hover.
pennox::Id row_id(Ui& ui, std::string_view prefix, std::string_view a, std::string_view b = {}) {
  pennox::Id id = pennox::hash_id(ui.id(), prefix);
  id = pennox::hash_id(id, a);
  if (!b.empty()) id = pennox::hash_id(id, b);
  return ui.ctx().claim_id(id);
}

// False on a row's first frame, when no earlier response is stored under the id.
bool was_hovered(Ui& ui, pennox::Id id) {
  const Response* r = ui.ctx().memory().previous(id);
  return r != nullptr && r->hovered;
}

// The click area over the row's rectangle, cut to the clip rectangle.
Response click_area(Ui& ui, Rect r, pennox::Id id) { return ui.interact(r, id, pennox::Sense::Click); }

// Shared body of the command item and the command button. With `hint_when_empty` the hint's gap
// and label are laid out even for an empty hint; without it, an empty hint takes no room.
// `selected` swaps both text colours for those meant to be read on the accent fill.
Response command_row(Ui& ui, std::string_view icon_name, std::string_view label, std::string_view hint,
                     bool selected, bool hint_when_empty, std::string_view role) {
  const pennox::Id id = row_id(ui, "pennox_command", icon_name, label);
  const bool hovered = was_hovered(ui, id);
  const theme::Palette& p = pal();
  Color fill = hovered ? p.hover_fill() : pennox::kTransparent;
  Color fg = p.text(), second = p.text_muted();
  if (selected) {
    fill = hovered ? p.accent_hover() : p.accent();
    fg = p.on_accent(), second = p.on_accent_muted();
  }
  // Measured first, so that the frame is painted before its content, as a button is.
  const pennox::FontId body = ui.style().font("Body");
  const pennox::FontId mono = font(ui, theme::GEIST_MONO_MEDIUM, 11.0f);
  const bool with_hint = hint_when_empty || !hint.empty();
  const Vec2 label_size = ui.text_size(body, label);
  const Vec2 hint_size = with_hint ? ui.text_size(mono, hint) : Vec2{};
  // Must match what the row lays out below: icon 16, gap 6, label, then gap 6 and hint. A label 50
  // wide with a hint 20 wide gives 98, and with 9 points of padding on each side the row takes
  // 116.
  const float content_w = 16.0f + 6.0f + label_size.x + (with_hint ? 6.0f + hint_size.x : 0.0f);
  const float h = std::max({24.0f, label_size.y, hint_size.y});
  const Rect outer = ui.allocate({9.0f + content_w + 9.0f, h});
  if (fill.a != 0) ui.paint(pennox::Shape::filled(outer, fill, 4.0f));
  // The accent fill marks a selected row by itself, so the outline is drawn only on the others.
  if (!selected) ui.paint(pennox::Shape::stroked(outer, p.border(), 1.0f, 4.0f));
  const bool rtl = ui.prefers_right_to_left();
  // The outer rectangle is already allocated in the parent, so this child is not taken back into
  // it; doing so would count the row twice.
  Ui row = ui.child(outer.shrink(9.0f, 9.0f, 0.0f, 0.0f), rtl ? pennox::Layout::rtl() : pennox::Layout::row());
  row.set_spacing({6.0f, row.spacing().y});
  icon(row, icon_name, 16.0f, fg);
  row.label(label, body, fg);
  if (with_hint) row.label(hint, mono, second);
  const Response r = click_area(ui, outer, id);
  if (r.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  register_widget(ui, role, label, r, selected);
  return r;
}

// Icon and label, then the trailing part at the row's right edge (or after 24 points while a menu
// measures its rows).
Response menu_row(Ui& ui, pennox::Id id, std::string_view icon_name, Color icon_tint, std::string_view label,
                  Color label_colour, pennox::FunctionRef<void(Ui&)> trailing, std::string_view role, bool checked) {
  const bool hovered = was_hovered(ui, id);
  Frame frame;
  frame.radius = 4.0f;
  frame.margin = {6, 6, 3, 3};
  frame.fill = hovered ? pal().hover_fill() : pennox::kTransparent;
  const Rect outer = frame.show(ui, pennox::Layout::column(), [&](Ui& body) {
    body.set_spacing({10.0f, body.spacing().y});
    // While the menu measures itself, the row must report only the width it needs, or it would
    // claim all the room offered. In the real pass it stretches to the full width, so that the
    // hover fill and the click area reach the menu's edge.
    const bool sizing = body.sizing_pass();
    if (!sizing) body.expand_min({body.available_size().x, 0.0f});
    const Rect avail = body.available_rect();
    const float h = body.style().spacing.interact_size.y;
    Ui row = body.child({avail.x0, avail.y0, avail.x1, avail.y0 + h}, pennox::Layout::row());
    icon(row, icon_name, 14.0f, icon_tint);
    row.label(label, body.style().font("Body"), label_colour);
    if (sizing) {
      row.add_space(24.0f);
      trailing(row);
    } else {
      // Laid out from the right edge inwards: the first thing `trailing` draws stands outermost.
      Ui right = row.child(row.available_rect(), pennox::Layout::rtl());
      trailing(right);
      row.take(right);
    }
    row.expand_min({0.0f, h});
    body.take(row);
  });
  const Response r = click_area(ui, outer, id);
  register_widget(ui, role, label, r, checked);
  return r;
}

}  // namespace

Response command_item(Ui& ui, std::string_view icon, std::string_view label, std::string_view hint, bool selected) {
  return command_row(ui, icon, label, hint, selected, true, "command_item");
}

Response command_button(Ui& ui, std::string_view icon, std::string_view label, std::string_view shortcut,
                        bool primary) {
  return command_row(ui, icon, label, shortcut, primary, false, "command_button");
}

// `colour` tints icon and label alike; without it the icon is muted and the label takes the normal
// text colour. The shortcut keeps its muted colour either way.
Response menu_item(Ui& ui, std::string_view icon_name, std::string_view label, std::optional<std::string_view> shortcut,
                   std::optional<Color> colour) {
  const theme::Palette& p = pal();
  const pennox::Id id = row_id(ui, "pennox_menu_item", label);
  return menu_row(
      ui, id, icon_name, colour.value_or(p.text_muted()), label, colour.value_or(p.text()),
      [&](Ui& t) {
        // No shortcut draws and registers nothing; an empty string would still register an entry.
        if (!shortcut) return;
        const Response shown = t.label(*shortcut, font(t, theme::GEIST_MONO_MEDIUM, 11.0f), p.text_muted());
        // Told by its row, so that a check can read which shortcut stands beside which command.
        std::string named;
        named.reserve(label.size() + 1 + shortcut->size());
        // "Save" with "Ctrl+S" is registered as "Save:Ctrl+S", the 4 + 1 + 6 characters reserved
        // above.
        named.append(label).append(":").append(*shortcut);
        register_widget(t, "menu-shortcut", named, shown);
      },
      "menu_item", false);
}

// The checked state is not part of the id, so a row keeps its hover when it is toggled.
Response menu_check(Ui& ui, std::string_view icon_name, std::string_view label, bool checked) {
  const theme::Palette& p = pal();
  const pennox::Id id = row_id(ui, "pennox_menu_check", label);
  return menu_row(
      ui, id, icon_name, checked ? p.accent() : p.text_muted(), label, p.text(),
      [&](Ui& t) {
        // An unchecked row reserves the same 14 by 14 points as the mark, so that toggling does
        // not change the width the menu measures.
        if (checked)
          icon(t, "check", 14.0f, p.accent());
        else
          t.allocate({14.0f, 14.0f});
      },
      "menu_check", checked);
}

// Selection outranks hover: a selected row keeps its soft accent fill under the pointer. The row
// is a fixed 26 points high with no vertical margin, and outside a measuring pass it spans the
// width of its list.
Response nav_item(Ui& ui, std::string_view icon_name, std::string_view label, bool selected) {
  const theme::Palette& p = pal();
  const pennox::Id id = row_id(ui, "pennox_nav_item", icon_name, label);
  const bool hovered = was_hovered(ui, id);
  Frame frame;
  frame.radius = 4.0f;
  frame.margin = {8, 8, 0, 0};
  frame.fill = selected ? p.accent_soft() : hovered ? p.hover_fill() : pennox::kTransparent;
  const Color colour = selected ? p.accent() : p.text();
  const Rect outer = frame.show(ui, pennox::Layout::column(), [&](Ui& body) {
    if (!body.sizing_pass()) body.expand_min({body.available_size().x, 0.0f});
    const Rect avail = body.available_rect();
    Ui row = body.child({avail.x0, avail.y0, avail.x1, avail.y0 + 26.0f}, pennox::Layout::row());
    row.set_spacing({9.0f, row.spacing().y});
    icon(row, icon_name, 14.0f, colour);
    row.label(label, body.style().font("Body"), colour);
    row.expand_min({0.0f, 26.0f});
    body.take(row);
  });
  const Response r = click_area(ui, outer, id);
  if (r.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  register_widget(ui, "nav_item", label, r, selected);
  return r;
}

void menu_caption(Ui& ui, std::string_view text) {
  ui.add_space(6.0f);
  // Only the height is used, to size the row; it is measured on the upper-case form in the
  // caption's small font. The row itself starts 6 points in, level with the margin of the menu
  // rows.
  const Vec2 size = ui.text_size(font(ui, theme::GEIST_MONO_MEDIUM, 10.5f), upper_case(text));
  const Rect avail = ui.available_rect();
  Ui row = ui.child({avail.x0, avail.y0, avail.x1, avail.y0 + size.y}, pennox::Layout::row());
  row.add_space(6.0f);
  small_caption(row, text);
  ui.take(row);
  ui.add_space(4.0f);
}

// Uses the margins and the height of a menu row, so headings line up with the entries around them.
void menu_heading(Ui& ui, std::string_view text) {
  Frame frame;
  frame.margin = {6, 6, 3, 3};
  const Rect outer = frame.show(ui, pennox::Layout::column(), [&](Ui& body) {
    const Rect avail = body.available_rect();
    const float h = body.style().spacing.interact_size.y;
    Ui row = body.child({avail.x0, avail.y0, avail.x1, avail.y0 + h}, pennox::Layout::row());
    row.label(text, body.style().font("Body"), pal().text_muted());
    row.expand_min({0.0f, h});
    body.take(row);
  });
  // Filled in by hand with nothing but the rectangle: the heading is registered for lookup without
  // ever taking part in hover or clicks.
  Response r;
  r.rect = outer;
  register_widget(ui, "menu_heading", text, r);
}

}  // namespace vx::widgets
