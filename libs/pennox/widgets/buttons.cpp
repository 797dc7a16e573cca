/*
 * All the buttons end in button(); the other functions choose colours, sizes and frame in a
 * ButtonOptions and pass it on. button() measures the content, reserves the rect and asks for the
 * pointer's response before it paints, so the frame's look follows this frame's hover and press.
 * It paints frame, icon and text in that order, each over the one before, then registers the
 * widget. The variants with an `enabled` argument switch the shared Ui off around the call and put
 * its state back afterwards.
 */
#include "pennox/widgets/buttons.hpp"

#include <imgui.h>

#include "jobs/fatal.hpp"
#include "pennox/theme/fonts.hpp"

namespace vx::widgets {
namespace {

const theme::Palette& pal() { return theme::active_palette(); }

// Icon then text, as the button lays them out.
constexpr float kIconGap = 4.0f;

// An icon and a text in one colour.
ButtonOptions icon_with_text(std::string_view icon, std::string_view text, float icon_size, Color colour) {
  // The options hold views of the strings, not copies, so both must stay alive until button() has
  // returned.
  ButtonOptions s;
  s.icon = icon;
  s.icon_size = icon_size;
  s.icon_tint = colour;
  s.text = text;
  s.text_color = colour;
  return s;
}

// The small buttons' frame: a rounded fill of their own and no outline.
void rounded_fill(ButtonOptions& s, Color fill) {
  // A fill and radius set here win over those of the hovered and held states, so the frame of such
  // a button looks the same under the pointer unless the caller picks another fill.
  s.fill = fill;
  s.no_stroke = true;
  s.radius = 4.0f;
  s.frame = true;
}

}  // namespace

Response button(Ui& ui, const ButtonOptions& setup) {
  const pennox::Style& style = ui.style();
  const pennox::FontId f = setup.font ? *setup.font : style.font("Button");
  const bool has_icon = !setup.icon.empty();
  const bool has_text = !setup.text.empty();
  const Vec2 text = has_text ? ui.text_size(f, setup.text) : Vec2{};
  const Vec2 pad{setup.padding_x.value_or(style.spacing.button_padding.x), style.spacing.button_padding.y};
  // The gap counts only between an icon and a text: a 16 point icon with 40 points of text gives
  // 16 + 40 + 4 = 60.
  float content_w = (has_icon ? setup.icon_size : 0.0f) + text.x + (has_icon && has_text ? kIconGap : 0.0f);
  float content_h = std::max(has_icon ? setup.icon_size : 0.0f, text.y);
  Vec2 size{content_w + 2.0f * pad.x, content_h + 2.0f * pad.y};
  size.x = std::max(size.x, setup.min_size.x);
  // The minimums only enlarge. The style's interact height is one of them, so a min_size of {20,
  // 20} can still give a taller button.
  size.y = std::max({size.y, setup.min_size.y, style.spacing.interact_size.y});
  // A button given its own id does not use up an automatic one.
  const pennox::Id id = setup.id != 0 ? setup.id : ui.take_auto_id();
  const Rect r = ui.allocate(size);
  const Response resp = ui.interact(r, id, pennox::Sense::Click);

  const pennox::Visuals& vis = style.visuals;
  // The order decides: a disabled button looks inactive whatever the pointer does, and a held one,
  // which is usually hovered too, looks active.
  const pennox::WidgetVisuals& state = !resp.enabled ? vis.inactive
                                       : resp.held   ? vis.active
                                       : resp.hovered ? vis.hovered
                                                      : vis.inactive;
  if (setup.frame.value_or(true)) {
    const float radius = setup.radius.value_or(state.radius);
    Color fill = setup.fill.value_or(state.bg_fill);
    if (!ui.enabled()) fill = fill.scaled(vis.disabled_alpha);
    ui.paint(pennox::Shape::filled(r, fill, radius));
    if (!setup.no_stroke && state.bg_stroke.width > 0.0f) {
      Color stroke = state.bg_stroke.color;
      if (!ui.enabled()) stroke = stroke.scaled(vis.disabled_alpha);
      ui.paint(pennox::Shape::stroked(r, stroke, state.bg_stroke.width, radius));
    }
  }
  // Centring uses the content's width, not the button's, so room added by a minimum size is shared
  // by both sides: 60 points of content in a button of 100 start 20 points from its left edge.
  float x = r.center().x - content_w * 0.5f;
  if (has_icon) {
    const float y = r.center().y - setup.icon_size * 0.5f;
    ui.paint(icon_shape(ui, setup.icon, {x, y, x + setup.icon_size, y + setup.icon_size},
                        setup.icon_tint.value_or(pal().text())));
    x += setup.icon_size + kIconGap;
  }
  if (has_text) {
    const Color colour = setup.text_color.value_or(pal().text());
    ui.paint_text({x, r.center().y - text.y * 0.5f, x + text.x, r.center().y + text.y * 0.5f}, setup.text, f,
                  ui.enabled() ? colour : colour.scaled(vis.disabled_alpha));
  }
  // A button without text is registered under its icon's name.
  register_widget(ui, setup.role, has_text ? setup.text : setup.icon, resp, setup.selected);
  return resp;
}

Response icon_button(Ui& ui, std::string_view icon, bool active) {
  ButtonOptions s;
  s.icon = icon;
  s.icon_tint = active ? pal().accent() : pal().text();
  rounded_fill(s, active ? pal().accent_soft() : pennox::kTransparent);
  s.min_size = {24, 24};
  return button(ui, s);
}

Response icon_choice(Ui& ui, std::string_view icon, bool enabled) {
  ButtonOptions s;
  s.icon = icon;
  s.icon_tint = enabled ? pal().text() : pal().text_disabled();
  rounded_fill(s, pennox::kTransparent);
  s.min_size = {24, 24};
  // The Ui is shared with the widgets that follow, so its state is saved and restored. The `was
  // &&` keeps a button inside a disabled Ui disabled even when `enabled` is true.
  const bool was = ui.enabled();
  ui.set_enabled(was && enabled);
  const Response r = button(ui, s);
  ui.set_enabled(was);
  return r;
}

Response icon_toggle(Ui& ui, std::string_view icon) { return icon_choice(ui, icon, true); }

Response small_icon_button(Ui& ui, std::string_view icon, Color colour) {
  ButtonOptions s;
  s.icon = icon;
  s.icon_size = 13.0f;
  s.icon_tint = colour;
  // Without a frame neither fill nor outline is painted, but the whole reserved rect still takes
  // the click, not just the 13 point icon.
  s.frame = false;
  s.min_size = {20, 20};
  return button(ui, s);
}

Response image_button(Ui& ui, std::string_view icon, float icon_size, Color tint, float min_side) {
  ButtonOptions s;
  s.icon = icon;
  s.icon_size = icon_size;
  s.icon_tint = tint;
  s.min_size = {min_side, min_side};
  return button(ui, s);
}

Response icon_text_button(Ui& ui, std::string_view icon, std::string_view text) {
  ButtonOptions s = icon_with_text(icon, text, 14.0f, pal().text());
  s.min_size = {0, 26};
  return button(ui, s);
}

Response icon_text_button_alt(Ui& ui, std::string_view icon, std::string_view text) {
  ButtonOptions s = icon_with_text(icon, text, 13.0f, pal().text_secondary());
  s.frame = false;
  return button(ui, s);
}

Response flat_icon_text_button(Ui& ui, std::string_view icon, std::string_view text) {
  return flat_icon_text_button(ui, icon, text, true);
}

Response flat_icon_text_button(Ui& ui, std::string_view icon, std::string_view text, bool enabled) {
  ButtonOptions s = icon_with_text(icon, text, 16.0f, enabled ? pal().text() : pal().text_disabled());
  rounded_fill(s, pennox::kTransparent);
  s.min_size = {0, 24};
  const bool was = ui.enabled();
  ui.set_enabled(was && enabled);
  const Response r = button(ui, s);
  ui.set_enabled(was);
  return r;
}

Response filled_icon_text_button(Ui& ui, std::string_view icon, std::string_view text, Color fill, Color text_colour) {
  // The Button style must exist, since the medium font below takes its size from it.
  if (!ui.style().has_font("Button")) jobs::fatal_error("le style n'a pas de texte de bouton");
  ButtonOptions s = icon_with_text(icon, text, 14.0f, text_colour);
  s.font = font(ui, theme::GEIST_MEDIUM, ui.style().font("Button").size);
  rounded_fill(s, fill);
  s.min_size = {0, 26};
  return button(ui, s);
}

// The id is only looked up here and taken later inside button(). Nothing that takes an automatic
// id may come between the two, or the hover of another widget would choose this fill.
Response dialog_button(Ui& ui, std::string_view icon, std::string_view text) {
  // The fill is chosen before drawing, from what the previous frame answered for the id it will take.
  const pennox::Response* before = ui.ctx().memory().previous(ui.next_auto_id());
  // There is no previous answer the first time the button shows, which counts as not hovered; the
  // hover colour therefore comes one frame after the pointer.
  const bool hovered = before != nullptr && before->hovered;
  const Response r =
      filled_icon_text_button(ui, icon, text, hovered ? pal().accent_hover() : pal().accent(), pal().on_accent());
  if (r.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  return r;
}

}  // namespace vx::widgets
