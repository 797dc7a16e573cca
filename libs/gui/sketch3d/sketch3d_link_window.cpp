#include "gui/sketch3d/sketch3d_link_window.hpp"

#include <array>
#include <string>

#include <fmt/format.h>

#include "app/sketch3d/sketch3d_link.hpp"
#include "pennox/core/panels.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/fields.hpp"

namespace vx::gui::sketch3d {
namespace {

using app::LinkAction;
using app::LinkField;
using pennox::Ui;

constexpr float kWidth = 290.0f;
constexpr float kRowHeight = 26.0f;
constexpr float kCaptionWidth = 78.0f;

Ui line_of(Ui& ui, float height = kRowHeight) {
  const pennox::Rect a = ui.available_rect();
  return ui.child(pennox::Rect{a.x0, a.y0, a.x1, std::min(a.y1, a.y0 + height)}, pennox::Layout::row());
}

pennox::FontId body_font(Ui& ui) { return widgets::font(ui, theme::PROPORTIONAL, 12.0f); }

void caption(Ui& row, std::string_view words) {
  Ui cell = row.child(pennox::Rect{row.available_rect().x0, row.available_rect().y0, row.available_rect().x0 + kCaptionWidth,
                                   row.available_rect().y1},
                      pennox::Layout::row());
  (void)cell.label(words, body_font(cell), theme::active_palette().text_secondary());
  row.take(cell);
}

// A field: its value as a button that makes it the one the next click fills (lit while it is), and a
// cross that empties it.
void field_row(Ui& ui, std::string_view id, std::string_view words, std::string_view value, bool active, bool clearable,
               LinkField field, LinkAction& out) {
  const theme::Palette& p = theme::active_palette();
  Ui row = line_of(ui);
  caption(row, words);
  Ui right = row.child(row.available_rect(), pennox::Layout::rtl());
  if (clearable) {
    const pennox::Response clear = widgets::icon_button(right, "x", false);
    widgets::register_widget(right, "button", fmt::format("{}-clear", id), clear);
    if (clear.clicked) out = {LinkAction::Kind::Clear, false, field, 0, {}};
  }
  widgets::ButtonOptions options;
  options.text = value.empty() ? std::string_view("—") : value;
  options.text_color = active ? p.on_accent() : p.text();
  if (active) options.fill = p.accent();
  options.min_size = {right.available_rect().width(), 22.0f};
  const pennox::Response pick = widgets::button(right, options);
  widgets::register_widget(right, "field", id, pick, active);
  if (pick.clicked && out.kind == LinkAction::Kind::None) out = {LinkAction::Kind::Activate, false, field, 0, {}};
  row.take(right);
  ui.take(row);
}

// The directions offered without a click in the view: the closest one, the ready plane's normal and the
// three axes.
std::vector<app::LinkDirection> offered_directions(const app::Sketch3dEditState& s, const app::LinkElement& ready) {
  std::vector<doc::Direction3d> all{doc::direction3d::Closest{}};
  if (const auto* plane = std::get_if<doc::element3d::Plane>(&ready.element))
    all.push_back(doc::direction3d::Normal{plane->plane});
  for (doc::BaseAxis axis : {doc::BaseAxis::X, doc::BaseAxis::Y, doc::BaseAxis::Z})
    all.push_back(doc::direction3d::Axis{doc::axis_ref::Base{axis}});
  std::vector<app::LinkDirection> out;
  for (doc::Direction3d& d : all) {
    std::string label = app::direction_label(s, d);
    out.push_back({std::move(d), std::move(label)});
  }
  return out;
}

void direction_row(const app::Sketch3dEditState& s, Ui& ui, const app::LinkElement& ready, LinkAction& out) {
  const app::LinkWindow& w = *s.link_window;
  const std::vector<app::LinkDirection> offered = offered_directions(s, ready);
  std::vector<std::string> items;
  std::size_t index = offered.size();
  for (std::size_t i = 0; i < offered.size(); ++i) {
    items.push_back(offered[i].label);
    if (offered[i].direction == w.direction.direction) index = i;
  }
  // A line picked in the view is listed too, so the box shows it.
  if (index == offered.size()) items.push_back(w.direction.label);
  Ui row = line_of(ui);
  caption(row, "Direction");
  Ui right = row.child(row.available_rect(), pennox::Layout::rtl());
  const bool picking = w.active_field == LinkField::Direction;
  const pennox::Response pick = widgets::icon_button(right, "crosshair", picking);
  widgets::register_widget(right, "button", "sketch3d-link-direction-pick", pick, picking);
  if (pick.clicked) out = {LinkAction::Kind::Activate, false, LinkField::Direction, 0, {}};
  if (widgets::drop_down(right, "sketch3d-link-direction", index, items, right.available_rect().width()) &&
      index < offered.size())
    out = {LinkAction::Kind::SetDirection, false, LinkField::Direction, 0, offered[index]};
  row.take(right);
  ui.take(row);
}

void curve_list(const app::LinkWindow& w, Ui& ui, LinkAction& out) {
  const theme::Palette& p = theme::active_palette();
  for (std::size_t i = 0; i < w.curves.size(); ++i) {
    Ui row = line_of(ui, 22.0f);
    row.add_space(kCaptionWidth);
    (void)row.label(w.curves[i].label, body_font(row), p.text());
    Ui right = row.child(row.available_rect(), pennox::Layout::rtl());
    const pennox::Response remove = widgets::small_icon_button(right, "x", p.text_secondary());
    widgets::register_widget(right, "button", fmt::format("sketch3d-link-curve-{}-remove", i + 1), remove);
    if (remove.clicked) out = {LinkAction::Kind::RemoveCurve, false, LinkField::Curves, i, {}};
    row.take(right);
    ui.take(row);
  }
}

}  // namespace

bool sketch3d_link_window(app::Sketch3dEditState& s, pennox::Context& ctx, pennox::Rect view) {
  if (!s.link_window) return false;
  const app::LinkElement ready = app::work_plane_element(s, 0.0);
  LinkAction action;
  pennox::AreaOptions area;
  area.name = "sketch3d-link";
  area.id = pennox::hash_id(0, std::string_view("sketch3d-link"));
  const float x = view.x0 + 14.0f, y = view.y0 + 48.0f;
  area.rect = {x, y, x + kWidth, y};
  area.layer = pennox::Layer::Floating;
  area.auto_size = true;
  area.min_size = {kWidth, 0.0f};
  (void)pennox::show_area(ctx, area, pennox::Layout::column(), [&](Ui& ui) {
    if (ui.sizing_pass()) ctx.request_pass();
    const theme::Palette& p = theme::active_palette();
    const app::LinkWindow& w = *s.link_window;
    const bool project = w.mode == app::LinkMode::Project;
    ui.paint(pennox::Shape::filled(ui.max_rect(), p.window(), 6.0f));
    ui.paint(pennox::Shape::stroked(ui.max_rect(), p.border(), 1.0f, 6.0f));
    Ui body = ui.child(ui.available_rect().shrink(8.0f, 8.0f, 8.0f, 0.0f), pennox::Layout::column());
    Ui title = line_of(body, 28.0f);
    (void)title.label(project ? "Projection" : "Intersection", widgets::font(title, theme::PROPORTIONAL, 13.0f), p.text());
    Ui buttons = title.child(title.available_rect(), pennox::Layout::rtl());
    const pennox::Response cancel = widgets::icon_button(buttons, "x", false);
    const pennox::Response apply = widgets::icon_button(buttons, "check", false);
    widgets::register_widget(buttons, "button", "sketch3d-link-cancel", cancel);
    widgets::register_widget(buttons, "button", "sketch3d-link-apply", apply);
    if (apply.clicked) action = {LinkAction::Kind::Close, true, LinkField::ElementA, 0, {}};
    if (cancel.clicked) action = {LinkAction::Kind::Close, false, LinkField::ElementA, 0, {}};
    title.take(buttons);
    body.take(title);
    const auto label_of = [](const std::optional<app::LinkElement>& e) { return e ? std::string_view(e->label) : ""; };
    if (project) {
      field_row(body, "sketch3d-link-target", i18n::ui("Cible", "Target"), label_of(w.element_a),
                w.active_field == LinkField::ElementA, w.element_a.has_value(), LinkField::ElementA, action);
      field_row(body, "sketch3d-link-curves", i18n::ui("Courbes", "Curves"),
                fmt::format("{} {}", w.curves.size(), i18n::ui("courbe(s)", "curve(s)")),
                w.active_field == LinkField::Curves, !w.curves.empty(), LinkField::Curves, action);
      curve_list(w, body, action);
      direction_row(s, body, ready, action);
    } else {
      field_row(body, "sketch3d-link-a", i18n::ui("Element A", "Element A"), label_of(w.element_a),
                w.active_field == LinkField::ElementA, w.element_a.has_value(), LinkField::ElementA, action);
      field_row(body, "sketch3d-link-b", i18n::ui("Element B", "Element B"), label_of(w.element_b),
                w.active_field == LinkField::ElementB, w.element_b.has_value(), LinkField::ElementB, action);
    }
    ui.take(body);
    ui.add_space(8.0f);
    pennox::Response whole;
    whole.rect = ui.max_rect();
    widgets::register_widget(ui, "window", "sketch3d-link", whole);
  });
  return app::apply_link_action(s, action);
}

}  // namespace vx::gui::sketch3d
