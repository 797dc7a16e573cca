#include "pennox/widgets/rows.hpp"

#include <imgui.h>

#include "pennox/theme/fonts.hpp"
#include "pennox/widgets/labels.hpp"

namespace vx::widgets {
namespace {

const theme::Palette& pal() { return theme::active_palette(); }

pennox::Id row_id(Ui& ui, std::string_view prefix, std::string_view a, std::string_view b = {}) {
  pennox::Id id = pennox::hash_id(ui.id(), prefix);
  id = pennox::hash_id(id, a);
  if (!b.empty()) id = pennox::hash_id(id, b);
  return ui.ctx().claim_id(id);
}

bool was_hovered(Ui& ui, pennox::Id id) {
  const Response* r = ui.ctx().memory().previous(id);
  return r != nullptr && r->hovered;
}

// The click area over the row's rectangle, cut to the clip rectangle.
Response click_area(Ui& ui, Rect r, pennox::Id id) { return ui.interact(r, id, pennox::Sense::Click); }

Response command_row(Ui& ui, std::string_view icon_name, std::string_view label, std::string_view hint,
                     bool selected, bool hint_when_empty, std::string_view role) {
  const pennox::Id id = row_id(ui, "pennox_command", icon_name, label);
  const bool hovered = was_hovered(ui, id);
  const theme::Palette& p = pal();
  Frame frame;
  frame.radius = 4.0f;
  frame.margin = {9, 9, 0, 0};
  Color fg = p.text(), second = p.text_muted();
  if (selected) {
    frame.fill = hovered ? p.accent_hover() : p.accent();
    fg = p.on_accent(), second = p.on_accent_muted();
  } else {
    frame.fill = hovered ? p.hover_fill() : pennox::kTransparent;
    frame.stroke_width = 1.0f;
    frame.stroke = p.border();
  }
  const bool rtl = ui.prefers_right_to_left();
  const Rect outer = frame.show(ui, pennox::Layout::column(), [&](Ui& body) {
    // At least 24 high, centred on the region's middle line when the region is a row.
    const Rect avail = body.available_rect();
    float y0 = avail.y0;
    if (ui.layout().horizontal() && avail.height() > 24.0f) y0 = avail.center().y - 12.0f;
    Ui row = body.child({avail.x0, y0, avail.x1, y0 + 24.0f}, rtl ? pennox::Layout::rtl() : pennox::Layout::row());
    row.set_spacing({6.0f, row.spacing().y});
    icon(row, icon_name, 16.0f, fg);
    row.label(label, body.style().font("Body"), fg);
    if (hint_when_empty || !hint.empty()) row.label(hint, font(row, theme::GEIST_MONO_MEDIUM, 11.0f), second);
    row.expand_min({0.0f, 24.0f});
    body.take(row);
  });
  const Response r = click_area(ui, outer, id);
  if (r.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  register_widget(ui, role, label, r, selected);
  return r;
}

// Icon and label, then the trailing part at the row's right edge (or after 24 points while a menu
// measures its rows).
Response menu_row(Ui& ui, pennox::Id id, std::string_view icon_name, Color icon_tint, std::string_view label,
                  Color label_colour, const std::function<void(Ui&)>& trailing, std::string_view role, bool checked) {
  const bool hovered = was_hovered(ui, id);
  Frame frame;
  frame.radius = 4.0f;
  frame.margin = {6, 6, 3, 3};
  frame.fill = hovered ? pal().hover_fill() : pennox::kTransparent;
  const Rect outer = frame.show(ui, pennox::Layout::column(), [&](Ui& body) {
    body.set_spacing({10.0f, body.spacing().y});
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

Response menu_item(Ui& ui, std::string_view icon_name, std::string_view label, std::optional<std::string_view> shortcut,
                   std::optional<Color> colour) {
  const theme::Palette& p = pal();
  const pennox::Id id = row_id(ui, "pennox_menu_item", label);
  return menu_row(
      ui, id, icon_name, colour.value_or(p.text_muted()), label, colour.value_or(p.text()),
      [&](Ui& t) {
        if (shortcut) t.label(*shortcut, font(t, theme::GEIST_MONO_MEDIUM, 11.0f), p.text_muted());
      },
      "menu_item", false);
}

Response menu_check(Ui& ui, std::string_view icon_name, std::string_view label, bool checked) {
  const theme::Palette& p = pal();
  const pennox::Id id = row_id(ui, "pennox_menu_check", label);
  return menu_row(
      ui, id, icon_name, checked ? p.accent() : p.text_muted(), label, p.text(),
      [&](Ui& t) {
        if (checked)
          icon(t, "check", 14.0f, p.accent());
        else
          t.allocate({14.0f, 14.0f});
      },
      "menu_check", checked);
}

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
  const Vec2 size = ui.text_size(font(ui, theme::GEIST_MONO_MEDIUM, 10.5f), upper_case(text));
  const Rect avail = ui.available_rect();
  Ui row = ui.child({avail.x0, avail.y0, avail.x1, avail.y0 + size.y}, pennox::Layout::row());
  row.add_space(6.0f);
  small_caption(row, text);
  ui.take(row);
  ui.add_space(4.0f);
}

}  // namespace vx::widgets
