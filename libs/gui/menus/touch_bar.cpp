/*
 * Draws the floating bar of touch buttons, the card it stands in, and the tablet's side panel for
 * an open feature dialog. On each call touch_bar asks the app which buttons to show and where,
 * lays them out in the card, and turns taps into touch modes, injected keys or a fit of the view.
 * It leaves the bar's rectangle in the app's menu state. The side panel first settles which
 * feature it shows, then draws the title row, whose buttons yield an answer, and last hands that
 * answer to the dialog's rows. Widgets are registered under fixed names, so they are found alike
 * in every language.
 */
#include "gui/menus/touch_bar.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include <imgui.h>

#include "app/assembly/assembly_view.hpp"
#include "app/base/feature_icon.hpp"
#include "app/dialogs/dialog_session.hpp"
#include "app/dialogs/feature_window.hpp"
#include "app/frame/shortcuts.hpp"
#include "app/selection/selection.hpp"
#include "app/state/app_state.hpp"
#include "app/state/interface_state.hpp"
#include "app/touch/touch_bar.hpp"
#include "app/view/view_commands.hpp"
#include "doc-model/document/document.hpp"
#include "gui/dialogs/feature_panel.hpp"
#include "gui/kit/paint_icon.hpp"
#include "gui/kit/touch_widgets.hpp"
#include "pennox/core/panels.hpp"
#include "pennox/core/touch.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/labels.hpp"
#include "pennox/widgets/scroll.hpp"

namespace vx::gui::menus {

namespace {

using pennox::Rect;
using pennox::Ui;
using pennox::Vec2;

// The widget just registered, registered again under the name the desktop feature window gives the same
// action, so a caller finds OK and discard by one name in every layout.
void also_register_last(Ui& ui, std::string_view role, std::string_view label) {
  // Takes the last entry in the list, so it must be called right after the widget it is meant for,
  // before anything else registers. The second entry is a changed copy; the first keeps its own
  // name. With nothing registered it does nothing.
  const std::span<const pennox::WidgetInfo> all = ui.ctx().widgets();
  if (all.empty()) return;
  pennox::WidgetInfo same = all.back();
  same.role = role;
  same.label = label;
  ui.ctx().register_widget(std::move(same));
}


// Used both to measure and to draw the labels, so the width reserved is the width painted.
pennox::FontId bar_font(pennox::Context& ctx) { return theme::font(ctx, theme::GEIST_MEDIUM, 12.0f); }

// The button's width for its label: the icon, the gap and the label between 10-point margins.
float bar_button_width(Ui& ui, std::string_view label) {
  // A label 30 points wide gives 30 + 18 + 6 + 20 = 74.
  return std::max(44.0f, ui.text_size(bar_font(ui.ctx()), label).x + 18.0f + 6.0f + 20.0f);
}

// One 40-point-high button with icon and label. `width` is a minimum: 0 gives the button its own
// label's width, and a larger value lines it up with the others. `key` names the widget and seeds
// its id, so both stay the same when the label changes with the language.
pennox::Response bar_button(Ui& ui, std::string_view key, std::string_view icon, std::string_view label, bool selected,
                            float width) {
  const theme::Palette& p = theme::active_palette();
  const pennox::FontId font = bar_font(ui.ctx());
  const Vec2 text = ui.text_size(font, label);
  const Rect r = ui.allocate({std::max(width, bar_button_width(ui, label)), 40.0f});
  const pennox::Response response = ui.interact(r, pennox::hash_id(ui.id(), key), pennox::Sense::Click);
  // Selection wins over hover: a button that is on keeps its soft accent fill under the pointer.
  if (selected) ui.paint(pennox::Shape::filled(r, p.accent_soft(), 6.0f));
  else if (response.hovered) ui.paint(pennox::Shape::filled(r, p.hover_fill(), 6.0f));
  const pennox::Color tint = selected ? p.accent() : p.text();
  const float x = r.x0 + 10.0f, cy = r.center().y;
  (void)kit::paint_icon(ui, {x, cy - 9.0f, x + 18.0f, cy + 9.0f}, icon, {}, tint, tint);
  pennox::Shape s;
  s.kind = pennox::ShapeKind::Text;
  s.font = font;
  s.text = std::string(label);
  // The label starts 24 after the icon's left edge: 18 for the icon and 6 for the gap.
  s.rect = {x + 24.0f, cy - text.y * 0.5f, x + 24.0f + text.x, cy + text.y * 0.5f};
  s.color = tint;
  ui.paint(std::move(s));
  widgets::register_widget(ui, "touch-button", key, response, selected);
  return response;
}

// The open dialog's feature while the touch layouts show the part view.
const doc::Feature* panel_feature(const app::AppState& app) {
  // Null in the render and simulation workspaces too, even though the edit mode may still be Part
  // there.
  if (!app.touch_layouts || app.edit_mode != app::EditMode::Part || app.render_workspace || app.simulation_workspace)
    return nullptr;
  const std::optional<doc::FeatureId> open = app::dialog_feature(app);
  // The dialog's feature must also be the selected one; otherwise no panel is shown.
  if (!open || app.selected_feature != open) return nullptr;
  const doc::Part* part = app::active_part_record(app);
  // The pointer leads into the document's own part, so it holds only until the feature is replaced
  // or removed.
  return part ? doc::find_feature(*part, *open) : nullptr;
}

}  // namespace

// Lays out the content first, because the card's size is known only afterwards, then paints the
// shadow for that size into the place kept behind it.
Rect touch_card(Ui& body, pennox::Layout layout, const std::function<void(Ui&)>& content) {
  constexpr widgets::SoftShadow kShadow{.dx = 0.0f, .dy = 6.0f, .blur = 20.0f};
  const theme::Palette& p = theme::active_palette();
  const widgets::Frame frame{.fill = p.panel(), .stroke_width = 1.0f, .stroke = p.border(), .radius = 12.0f,
                             .margin = pennox::Margin{6.0f, 6.0f, 6.0f, 6.0f}, .radius_bottom = 8.0f};
  // The shadow goes under the card, outside the area's own rectangle.
  Ui::Behind under(body);
  const Rect shown = frame.show(body, layout, [&](Ui& inside) { content(inside); });
  ImDrawList& draw = body.draw_list();
  const Rect reach = widgets::soft_shadow_reach(shown, kShadow);
  // Passing false replaces the current clip rectangle instead of intersecting with it. Otherwise
  // the area's clip would cut off the shadow, which reaches past the card.
  draw.PushClipRect({reach.x0, reach.y0}, {reach.x1, reach.y1}, false);
  for (pennox::Shape& layer : widgets::soft_shadow(shown, frame.radius, kShadow, p.shadow())) under.paint(std::move(layer));
  // Closed before the clip is popped, so the layers are finished under the widened clip.
  under.close();
  draw.PopClipRect();
  return shown;
}

// Decides, places and draws the bar for this frame, then carries out a tapped fit once the area is
// done.
void touch_bar(app::AppState& app, pennox::Context& ctx, Rect room) {
  const std::optional<app::TouchBarButtons> buttons = app::touch_bar_buttons(app, pennox::touch_seen());
  // Cleared before the early return, so that a hidden bar does not leave its last rectangle
  // behind.
  app.menus->touch_bar_shown.reset();
  if (!buttons) return;
  const app::TouchBarPlace place = app::touch_bar_place({room.x0, room.y0, room.x1, room.y1}, app.touch_layouts);
  pennox::AreaOptions area;
  area.name = "touch-bar";
  area.id = pennox::hash_id<"touch-bar">(pennox::hash_id<"pennox_floating">(0));
  // An empty rectangle: only the point matters. The area grows to its content, and the pivot says
  // which part of the bar sits on that point.
  area.rect = {place.at[0], place.at[1], place.at[0], place.at[1]};
  area.pivot = {place.pivot[0], place.pivot[1]};
  area.layer = pennox::Layer::Floating;
  area.auto_size = true;
  bool fit = false;
  (void)pennox::show_area(ctx, area, pennox::Layout::row(), [&](Ui& body) {
    // The sizing pass only measures, so another pass is asked for to show the bar at its real
    // size.
    if (body.sizing_pass()) ctx.request_pass();
    const std::string_view multi =
        buttons->compact ? std::string_view("Multi") : i18n::ui("Selection multiple", "Multiple selection");
    const std::string_view move = i18n::ui("Deplacer", "Move"), remove = i18n::ui("Supprimer", "Delete"),
                           escape = i18n::ui("Echap", "Esc"), fit_label = i18n::ui("Ajuster", "Fit");
    // Standing, the tablet's bar gives its buttons one width: its widest label's.
    float width = 0.0f;
    // A button that is not shown contributes an empty label and is skipped, so it cannot widen the
    // others. With widths of 74, 80 and 68 each button gets 80. In a row the width stays 0.
    if (buttons->compact)
      for (const std::string_view label : {buttons->fit ? fit_label : std::string_view(), multi,
                                           buttons->move ? move : std::string_view(),
                                           buttons->remove ? remove : std::string_view(), escape})
        if (!label.empty()) width = std::max(width, bar_button_width(body, label));
    const Rect shown =
        touch_card(body, buttons->compact ? pennox::Layout::column() : pennox::Layout::row(), [&](Ui& row) {
          row.set_spacing({4.0f, 4.0f});
          if (buttons->fit && bar_button(row, "fit", "t-fit", fit_label, false, width).clicked) fit = true;
          // The state is read before the button is drawn and changed after it, so the new
          // highlight appears the next time the bar is drawn.
          if (bar_button(row, "multi", "plus", multi, app::touch_multi_select(), width).clicked)
            app::toggle_touch_multi_select();
          if (buttons->move && bar_button(row, "move", "move-up-right", move, app::touch_move(), width).clicked)
            app::set_touch_move(!app::touch_move());
          // Delete and escape are sent as key presses, so they take the same path as on a
          // keyboard.
          if (buttons->remove && bar_button(row, "delete", "trash-2", remove, false, width).clicked)
            pennox::inject_key(app::keys::kDelete);
          if (bar_button(row, "escape", "x", escape, false, width).clicked) pennox::inject_key(app::keys::kEscape);
        });
    // Only the rectangle is filled in: the bar is registered so that it can be found, not as
    // something to tap.
    pennox::Response whole;
    whole.rect = shown;
    widgets::register_widget(body, "touch-bar", "touch-bar", whole);
    // A rectangle from the sizing pass is not final, so it is not recorded.
    if (!body.sizing_pass())
      app.menus->touch_bar_shown = app::InterfaceState::ShownBar{{room.x0, room.y0, room.x1, room.y1},
                                                                 {shown.x0, shown.y0, shown.x1, shown.y1}};
  });
  // Either view's fit sets the model beside the bar, not under it.
  if (fit && app.edit_mode == app::EditMode::Assembly)
    (void)app::apply_assembly_view_command(app, app::view_command::Fit{});
  else if (fit)
    (void)app::fit_part_view(app);
}

// Chooses between one row and a stacked form by the width `trailing` had in an earlier row. Either
// way `trailing` is called exactly once, so a caller may collect taps in it.
void tablet_feature_header(Ui& ui, const doc::Feature& feature, const std::function<void(Ui&)>& trailing) {
  const theme::Palette& p = theme::active_palette();
  const Rect a = ui.available_rect();
  const pennox::FontId font = theme::font(ui.ctx(), theme::GEIST_SEMIBOLD, 16.0f);
  // The trailing part's width as a row, from the frame it was last laid out in a row.
  struct Measured {
    float trailing = 0.0f;
  };
  // Kept in the context's memory under this ui's id. It is 0 until a row has been laid out, and
  // that makes the first pass take the row form.
  Measured& measured = ui.ctx().memory().get<Measured>(pennox::hash_id<"tablet-feature-header">(ui.id()));
  const float name_width = ui.text_size(font, feature.name).x;
  // With two 48-point buttons 8 apart, `trailing` is 104 wide. On 300 points a 140-point name
  // needs 24 + 10 + 140 + 8 + 104 = 286 and stays in the row; a 160-point name needs 306 and
  // stacks.
  const bool stacked = measured.trailing > 0.0f && 24.0f + 10.0f + name_width + 8.0f + measured.trailing > a.width();
  if (!stacked) {
    Ui row = ui.child(Rect{a.x0, a.y0, a.x1, a.y0 + 48.0f}, pennox::Layout::row());
    row.expand_min({a.width(), 48.0f});
    // The buttons first: the name gets the room they leave and ends in "…" before them on a narrow panel.
    Ui right = row.child(row.available_rect(), pennox::Layout::rtl());
    trailing(right);
    // Measured only in the row form, since a column's width would make the test above switch back.
    // A changed width asks for another pass, so that the choice is made again with the new value.
    if (const float width = right.min_rect().width(); width != measured.trailing) {
      measured.trailing = width;
      ui.ctx().request_pass();
    }
    const Rect at = row.allocate({24.0f, 24.0f});
    (void)kit::paint_icon(row, at, app::feature_icon(feature.kind), {}, p.accent(), p.accent());
    row.add_space(10.0f);
    // From the current position to 8 before the buttons, and never negative when they leave
    // nothing.
    const float room = std::max(0.0f, right.min_rect().x0 - 8.0f - row.available_rect().x0);
    const pennox::Response name = row.label(widgets::fitted_text(row, font, feature.name, room), font, p.text());
    widgets::register_widget(row, "label", "tablet-feature-title", name);
    row.take(right);
    ui.take(row);
    return;
  }
  // Too narrow for the name beside the buttons (a phone's panel): the buttons one over the other at the
  // right, the icon over the name at the left, which gets all the width the buttons leave.
  Ui block = ui.child(a, pennox::Layout::row(pennox::Align::Min));
  Ui right = block.child(a, pennox::Layout::column(pennox::Align::Max));
  trailing(right);
  const Rect buttons = right.min_rect();
  // The lower bound keeps the rectangle from turning inside out when the buttons take the whole
  // width.
  Ui left = block.child(Rect{a.x0, a.y0, std::max(a.x0, buttons.x0 - 8.0f), buttons.y1}, pennox::Layout::column());
  left.set_spacing({0.0f, 0.0f});
  // Two 48-point buttons with 8 between are 104 high, so the icon and the name get 52 each, level
  // with a button.
  const float half = 0.5f * buttons.height();
  Ui top = left.child(Rect{a.x0, a.y0, left.max_rect().x1, a.y0 + half}, pennox::Layout::row());
  (void)kit::paint_icon(top, top.allocate({24.0f, 24.0f}), app::feature_icon(feature.kind), {}, p.accent(), p.accent());
  left.take(top);
  Ui bottom = left.child(Rect{a.x0, a.y0 + half, left.max_rect().x1, buttons.y1}, pennox::Layout::row());
  const float room = bottom.available_rect().width();
  const pennox::Response name = bottom.label(widgets::fitted_text(bottom, font, feature.name, room), font, p.text());
  widgets::register_widget(bottom, "label", "tablet-feature-title", name);
  left.take(bottom);
  block.take(left);
  block.take(right);
  // Claims the full width and the buttons' height, so what follows starts below both columns.
  block.expand_min({a.width(), buttons.height()});
  ui.take(block);
}

// The order on screen follows the caller's layout: in a column OK comes on top and discard below
// it. Both buttons are drawn before either tap is answered, so a tap never leaves one out of the
// frame.
app::DialogAnswer title_row_buttons(Ui& ui) {
  const theme::Palette& p = theme::active_palette();
  ui.set_spacing({8.0f, 8.0f});
  // Laid out right to left: OK is the rightmost.
  const bool ok = kit::tinted_dock_button(ui, "check", p.success(), p.panel());
  also_register_last(ui, "button", "feature-ok");
  const bool discard = kit::tinted_dock_button(ui, "x", pennox::kTransparent, p.danger());
  also_register_last(ui, "button", "feature-discard");
  if (discard) return app::DialogAnswer::Discard;  // tested last: both in one frame discard
  return ok ? app::DialogAnswer::Confirm : app::DialogAnswer::None;
}

bool tablet_feature_panel(app::AppState& app, Ui& root) {
  const doc::Feature* feature = panel_feature(app);
  if (!feature) return false;
  // Half of a 700-point root gives 350; half of 1000 would be 500 and is held to 380. Rounding
  // keeps the panel's edge on a whole point.
  const float width = std::round(std::min(root.available_size().x * 0.5f, 380.0f));
  pennox::PanelOptions setup;
  setup.name = "tablet-feature";
  setup.edge = pennox::Edge::Right;
  // Equal default, minimum and maximum fix the width, so it cannot be dragged.
  setup.default_size = setup.min_size = setup.max_size = width;
  setup.fill = theme::active_palette().panel();
  (void)pennox::show_panel(root, setup, [&](Ui& panel) {
    // Shared by both callbacks below: the title row sets it, and the scrolled rows, drawn later in
    // the same pass, receive it.
    app::DialogAnswer answer = app::DialogAnswer::None;
    widgets::Frame head;
    head.margin = {16.0f, 8.0f, 4.0f, 4.0f};
    (void)head.show(panel, pennox::Layout::column(), [&](Ui& inside) {
      tablet_feature_header(inside, *feature, [&](Ui& right) { answer = title_row_buttons(right); });
    });
    widgets::separator_line(panel);
    // Takes the height left under the title row and the line, so the buttons stay in place while
    // the rows scroll.
    widgets::scroll_area(panel, "tablet-feature-scroll", panel.available_size().y, [&](Ui& body) {
      const Rect b = body.available_rect();
      Ui inner = body.child(Rect{b.x0 + 14.0f, b.y0 + 14.0f, b.x1 - 14.0f, b.y1}, pennox::Layout::column());
      // The answer is applied after the rows: they may replace the feature, which is not read after them.
      dialogs::touch_feature_panel(app, inner, answer);
      inner.add_space(14.0f);
      body.take(inner);
    });
  });
  return true;
}

}  // namespace vx::gui::menus
