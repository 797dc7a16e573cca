/*
 * Draws the floating window of the Project and Intersect tools and turns a click in it into one
 * action. While the rows are drawn the edit state is only read: each row that is clicked writes
 * its request into a shared action, and a later write replaces an earlier one. Once the area is
 * finished, that action is handed over to be carried out. This order keeps references into the
 * window state and the curve indices valid during drawing, because closing the window or removing
 * a curve happens afterwards.
 */
#include "gui/sketch3d/sketch3d_link_window.hpp"

#include <array>
#include <string>

#include <fmt/format.h>

#include "app/sketch3d/sketch3d_link.hpp"
#include "gui/kit/panel_title.hpp"
#include "gui/kit/tooltip.hpp"
#include "pennox/core/panels.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/callouts.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/fields.hpp"

namespace vx::gui::sketch3d {
namespace {

using app::LinkAction;
using app::LinkField;
using pennox::Ui;

constexpr float kWidth = 270.0f;
constexpr float kRowHeight = 26.0f;

// Opens a row over the top of the space still available, cut short if less than `height` remains.
// It reserves nothing itself: the caller must give the row back with `take` before asking for the
// next line, or both would start at the same place.
Ui line_of(Ui& ui, float height = kRowHeight) {
  const pennox::Rect a = ui.available_rect();
  return ui.child(pennox::Rect{a.x0, a.y0, a.x1, std::min(a.y1, a.y0 + height)}, pennox::Layout::row());
}

pennox::FontId body_font(Ui& ui) { return widgets::font(ui, theme::PROPORTIONAL, 12.0f); }

void caption(Ui& ui, std::string_view words) {
  Ui row = line_of(ui, 20.0f);
  (void)row.label(words, body_font(row), theme::active_palette().text_secondary());
  ui.take(row);
}

// A button of at least 214 x 24, lit while `on`.
pennox::Response selectable(Ui& row, std::string_view id, std::string_view text, bool on, std::string_view hint,
                            std::string_view role = "field") {
  const theme::Palette& p = theme::active_palette();
  widgets::ButtonOptions options;
  options.text = text;
  options.text_color = on ? p.accent() : p.text();
  options.fill = on ? p.accent_soft() : pennox::kTransparent;
  options.radius = 4.0f;
  // The width leaves room for a cross on the same line. The window is 270 wide and 254 inside its
  // margins; 214 plus a cross of 14 + 6 = 20 makes 234, which leaves 20 for spacing.
  options.min_size = {214.0f, 24.0f};
  const pennox::Response r = widgets::button(row, options);
  widgets::register_widget(row, role, id, r, on);
  kit::tooltip(row, r, hint);
  return r;
}

// A small cross in the muted colour that takes something out.
bool remove_button(Ui& row, std::string_view id, float size) {
  widgets::ButtonOptions options;
  options.icon = "x";
  options.icon_size = size;
  options.icon_tint = theme::active_palette().text_muted();
  options.frame = false;
  options.min_size = {size + 6.0f, size + 6.0f};
  const pennox::Response r = widgets::button(row, options);
  widgets::register_widget(row, "button", id, r);
  kit::tooltip(row, r, i18n::ui("Retirer", "Remove"));
  return r.clicked;
}

// A pick slot: its label, then the field the next click in the view fills (lit while it is), and a cross
// that empties it once something is picked.
void pick_slot_row(Ui& ui, std::string_view id, std::string_view label, const std::optional<app::LinkElement>& picked,
                   bool active, LinkField field, LinkAction& out) {
  caption(ui, label);
  Ui row = line_of(ui);
  // A picked element's label wins over the prompts even while the slot is active, so only the
  // lighting then shows that the next click will replace it.
  const std::string_view text = picked ? std::string_view(picked->label)
                                : active ? i18n::ui("Cliquez dans la vue", "Click in the view")
                                         : i18n::ui("Non choisi", "Not chosen");
  if (selectable(row, id, text, active, i18n::ui("Cliquez puis choisissez dans la vue", "Click, then pick in the view")).clicked)
    out = {LinkAction::Kind::Activate, false, field, 0, {}};
  // Written after the Activate request, so the cross wins if both respond to the same click. It is
  // drawn only for a filled slot.
  if (picked && remove_button(row, fmt::format("{}-clear", id), 14.0f)) out = {LinkAction::Kind::Clear, false, field, 0, {}};
  ui.take(row);
}

bool is_line(const doc::Direction3d& d) {
  return std::holds_alternative<doc::direction3d::Line>(d) || std::holds_alternative<doc::direction3d::Axis>(d);
}

// Closest, the work plane's normal when there is one, and a line clicked in the view.
void direction_rows(const app::Sketch3dEditState& s, Ui& ui, const app::LinkElement& ready, LinkAction& out) {
  // Dereferenced without a test: the caller must have checked that a link window is open, as
  // `sketch3d_link_window` does at its start.
  const app::LinkWindow& w = *s.link_window;
  ui.add_space(4.0f);
  caption(ui, "Direction");
  const auto option = [&](std::string_view id, std::string_view text, bool on, std::string_view hint) {
    Ui row = line_of(ui);
    const bool clicked = selectable(row, id, text, on, hint, "button").clicked;
    ui.take(row);
    return clicked;
  };
  const doc::Direction3d closest = doc::direction3d::Closest{};
  const std::string closest_text(i18n::ui("Au plus pres", "Closest"));
  if (option("sketch3d-link-closest", closest_text, w.direction.direction == closest, {}))
    out = {LinkAction::Kind::SetDirection, false, LinkField::Direction, 0, {closest, closest_text}};
  // The normal is offered only when the work plane comes as a plane element. Its label is first
  // shown on the button and then moved into the action, so it must not be used after that.
  if (const auto* plane = std::get_if<doc::element3d::Plane>(&ready.element)) {
    const doc::Direction3d normal = doc::direction3d::Normal{plane->plane};
    std::string text = app::direction_label(s, normal);
    if (option("sketch3d-link-normal", text, w.direction.direction == normal,
               i18n::ui("Normale du plan de travail", "Work plane normal")))
      out = {LinkAction::Kind::SetDirection, false, LinkField::Direction, 0, {normal, std::move(text)}};
  }
  const bool picking = w.active_field == LinkField::Direction;
  // A line already chosen shows its label even during a new pick; otherwise the text depends on
  // whether the window is waiting for a click on a line.
  const std::string text = is_line(w.direction.direction)
                               ? fmt::format("{} : {}", i18n::ui("Selon", "Along"), w.direction.label)
                           : picking ? std::string(i18n::ui("Selon une ligne : cliquez-la", "Along a line: click it"))
                                     : std::string(i18n::ui("Selon une ligne", "Along a line"));
  // Also lit while a line is being picked. The direction has not changed yet at that point, so
  // this row and Closest can be lit together.
  if (option("sketch3d-link-direction-pick", text, is_line(w.direction.direction) || picking,
             i18n::ui("Ligne de l'esquisse, arete droite, segment d'une autre esquisse ou axe de construction",
                      "Sketch line, straight edge, segment of another sketch or construction axis")))
    out = {LinkAction::Kind::Activate, false, LinkField::Direction, 0, {}};
}

void curve_rows(const app::LinkWindow& w, Ui& ui, LinkAction& out) {
  const theme::Palette& p = theme::active_palette();
  caption(ui, i18n::ui("Courbes", "Curves"));
  {
    Ui row = line_of(ui);
    if (selectable(row, "sketch3d-link-curves",
                   fmt::format("{} ({})", i18n::ui("Courbes a projeter", "Curves to project"), w.curves.size()),
                   w.active_field == LinkField::Curves,
                   i18n::ui("Clic : ajouter ou retirer une courbe ; double-clic : toute son esquisse",
                            "Click: add or remove a curve; double-click: its whole sketch"))
            .clicked)
      out = {LinkAction::Kind::Activate, false, LinkField::Curves, 0, {}};
    ui.take(row);
  }
  // A removal is only recorded here, so the list keeps its size and order for the rest of the
  // loop.
  for (std::size_t i = 0; i < w.curves.size(); ++i) {
    Ui row = line_of(ui, 22.0f);
    row.add_space(8.0f);
    (void)row.label(w.curves[i].label, body_font(row), p.text_secondary());
    // Widget names count from 1 while the action carries the index from 0: the cross named
    // `sketch3d-link-curve-1-remove` takes out `curves[0]`.
    if (remove_button(row, fmt::format("sketch3d-link-curve-{}-remove", i + 1), 12.0f))
      out = {LinkAction::Kind::RemoveCurve, false, LinkField::Curves, i, {}};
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
  area.id = pennox::hash_id<"sketch3d-link">(0);
  const float x = view.x0 + 14.0f, y = view.y0 + 48.0f;
  // The area starts with no height and grows to fit its rows, since their number varies with the
  // mode and the curve list.
  area.rect = {x, y, x + kWidth, y};
  area.layer = pennox::Layer::Floating;
  area.auto_size = true;
  area.min_size = {kWidth, 0.0f};
  (void)pennox::show_area(ctx, area, pennox::Layout::column(), [&](Ui& ui) {
    // A pass that only measures is followed by another, so the window gets painted at the size
    // just found.
    if (ui.sizing_pass()) ctx.request_pass();
    const theme::Palette& p = theme::active_palette();
    const app::LinkWindow& w = *s.link_window;
    const bool project = w.mode == app::LinkMode::Project;
    ui.paint(pennox::Shape::filled(ui.max_rect(), p.window(), 6.0f));
    ui.paint(pennox::Shape::stroked(ui.max_rect(), p.border(), 1.0f, 6.0f));
    Ui body = ui.child(ui.available_rect().shrink(8.0f, 8.0f, 8.0f, 0.0f), pennox::Layout::column());
    const std::uint8_t title =
        kit::panel_title(body, project ? i18n::ui("Projection", "Project") : i18n::ui("Intersection", "Intersect"),
                         {"sketch3d-link-cancel", "sketch3d-link-apply"});
    // `title` is 2 when neither title button was used. Otherwise it follows the order of the two
    // names above: 0 cancels and 1 applies, which becomes the flag of the Close action. The field
    // and index given with it are fillers.
    if (title != 2) action = {LinkAction::Kind::Close, title == 1, LinkField::ElementA, 0, {}};
    if (project) {
      // Project keeps its target in `element_a`, the same slot Intersect uses for its first
      // element.
      pick_slot_row(body, "sketch3d-link-target", i18n::ui("Cible", "Target"), w.element_a,
                    w.active_field == LinkField::ElementA, LinkField::ElementA, action);
      curve_rows(w, body, action);
      direction_rows(s, body, ready, action);
    } else {
      pick_slot_row(body, "sketch3d-link-a", i18n::ui("Premier element", "First element"), w.element_a,
                    w.active_field == LinkField::ElementA, LinkField::ElementA, action);
      pick_slot_row(body, "sketch3d-link-b", "Second element", w.element_b, w.active_field == LinkField::ElementB,
                    LinkField::ElementB, action);
      (void)widgets::show_callout(body, widgets::StatusKind::Info,
                                  i18n::ui("Faces (solides ou surfaces), plans de construction ; un clic dans le vide "
                                           "prend le plan de travail.",
                                           "Faces (solids or surfaces), construction planes; a click in empty space "
                                           "takes the work plane."));
    }
    ui.take(body);
    // Makes up for the body's margin, which leaves the bottom side at 0.
    ui.add_space(8.0f);
    pennox::Response whole;
    whole.rect = ui.max_rect();
    widgets::register_widget(ui, "window", "sketch3d-link", whole);
  });
  // Called every frame, with a default action when nothing was clicked. It has to stay after
  // `show_area`, because it may close the window that the rows refer to.
  return app::apply_link_action(s, action);
}

}  // namespace vx::gui::sketch3d
