/*
 * Draws the rows of the browser tree and turns what the user does to them into actions appended to
 * the caller's list; the document is only read. The nodes describe their rows, `plain_row` fills
 * in the simple ones, and `browser_row` draws each and settles its double clicks. Row ids are
 * paths joined by slashes, which key both the open state and the click memory. A node reads its
 * open state before drawing its header, so a flip takes effect only after the caller has applied
 * the action. Click memory, rename state and the hovered plane are written directly into the
 * browser state.
 */
#include "gui/kit/tree/tree_nodes.hpp"

#include <imgui.h>

#include <algorithm>
#include <utility>

#include "app/browser/row_clicks.hpp"
#include "app/state/app_state.hpp"
#include "app/view/view_state.hpp"
#include "doc-model/document/document.hpp"
#include "gui/kit/paint_icon.hpp"
#include "gui/kit/tooltip.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/colour_button.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/fields.hpp"
#include "pennox/widgets/labels.hpp"
#include "pennox/widgets/popup.hpp"
#include "pennox/widgets/rows.hpp"

namespace vx::kit {

namespace ba = app::browser_action;

// Pushes `Coloring` each time it is drawn, whether or not anything changes, so the receiver learns
// that the colour row is on show.
void body_color_row(pennox::Ui& list, const doc::Part& part, const doc::ColorTarget& target,
                    std::vector<app::BrowserAction>& actions) {
  const theme::Palette& p = theme::active_palette();
  actions.push_back(ba::Coloring{});
  widgets::separator_line(list);
  const doc::Color c = app::body_color_of(part, target);
  // The button edits these bytes in place, so after a change they hold the new colour, which is
  // divided by 255 to get back to the document's floats.
  std::array<std::uint8_t, 3> bytes{app::color_byte(c[0]), app::color_byte(c[1]), app::color_byte(c[2])};
  const pennox::Rect a = list.available_rect();
  pennox::Ui row = list.child(pennox::Rect{a.x0, a.y0, a.x1, a.y1}, pennox::Layout::row(pennox::Align::Min));
  row.add_space(6.0f);
  (void)row.label(i18n::ui("Couleur du corps", "Body color"), widgets::font(row, theme::PROPORTIONAL, 12.0f),
                  p.text_secondary());
  pennox::Ui right = row.child(row.available_rect(), pennox::Layout::rtl(pennox::Align::Min));
  const widgets::ColourButtonResponse button = widgets::colour_button(right, "body-color", bytes);
  // The space used is passed up from the inside out: first the button's to the row, then the row's
  // to the list. Without it the next menu entry would be laid over this one.
  row.take(right);
  list.take(row);
  if (button.changed)
    actions.push_back(ba::BodyColor{target, doc::Color{bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f},
                                    button.dragging});
  // The way back is offered only while the body has a colour of its own; its action carries no
  // colour.
  if (app::has_own_body_color(part, target)) {
    const pennox::Response back = widgets::menu_item(list, "palette", i18n::ui("Couleur de la piece", "Part color"),
                                                     std::nullopt, std::nullopt);
    widgets::register_widget(list, "button", "body-color-part", back);
    if (back.clicked) actions.push_back(ba::BodyColor{target, std::nullopt, false});
  }
}

// The secondary click goes into `hovered`, so the menu sees this target as under the pointer only
// when the row reported that click. Passing the plain hover state instead would lose this
// distinction.
pennox::Response menu_target(const TreeRowAnswer& row) {
  pennox::Response target;
  target.rect = row.rect;
  target.hovered = row.secondary;
  return target;
}

void row_menu(pennox::Ui& ui, std::string_view id, const pennox::Response& target,
              const std::function<app::RowMenu()>& make, std::vector<app::BrowserAction>& actions,
              const doc::Part* part) {
  const theme::Palette& p = theme::active_palette();
  // The menu's own minimum is known once its rows are made, inside the menu; the menu is laid out from
  // the width its rows asked when it was last shown (it measures itself in a hidden pass before it shows).
  // A menu never shown starts from nothing: a window once drawn wider keeps that width.
  const pennox::Id width_key = pennox::hash_id(pennox::hash_id<"row-menu-width">(ui.id()), id);
  const float shown_width = ui.ctx().memory().get<float>(width_key, 0.0f);
  float min_width = shown_width;
  (void)widgets::context_menu(
      ui, id, target,
      [&](pennox::Ui& list) {
        // The rows are built inside the callback, so nothing is made unless the menu's list is
        // being drawn.
        const app::RowMenu menu = make();
        min_width = menu.min_width;
        for (const app::RowMenuEntry& entry : menu.rows) {
          // A colour entry draws its own row and is skipped when there is no part to read the
          // colour from.
          if (const auto* entry_colour = std::get_if<app::ColorEntry>(&entry.choice)) {
            if (part) body_color_row(list, *part, entry_colour->target, actions);
            continue;
          }
          const std::optional<std::string_view> shortcut =
              entry.shortcut.empty() ? std::nullopt : std::optional<std::string_view>(entry.shortcut);
          const pennox::Response item = widgets::menu_item(
              list, entry.icon, entry.text(), shortcut,
              entry.danger ? std::optional<pennox::Color>(p.danger()) : std::nullopt);
          if (!entry.hover.empty()) kit::tooltip(list, item, entry.hover);
          if (!item.clicked) continue;
          // A choice that is neither a colour nor an action still draws its row, but clicking it
          // adds nothing.
          if (const auto* action = std::get_if<app::BrowserAction>(&entry.choice)) actions.push_back(*action);
        }
      },
      shown_width);
  // If the callback did not run, the two widths are equal and the stored one survives. A first
  // showing starts from 0; if its rows ask for 220, then 220 is stored and used from the next call
  // on.
  if (min_width != shown_width) ui.ctx().memory().get<float>(width_key) = min_width;
}

// `flipped` holds just the rows that differ from their default: a row open by default and found in
// the set gives true != true, so it is closed. An id must therefore be asked with the same default
// everywhere.
bool TreeRows::open(const std::string& id, bool by_default) const {
  return app.tree_view->flipped.contains(id) != by_default;
}

TreeRowAnswer browser_row(app::BrowserState& browser, pennox::Ui& ui, const TreeRowContent& content) {
  TreeRowAnswer row = tree_row(ui, content);
  const ImGuiIO& io = ImGui::GetIO();
  const pennox::Vec2 at{io.MousePos.x, io.MousePos.y};
  // The press is noted under the row's id before the click is judged. The clip test leaves out the
  // part of a row that is scrolled out of sight, where the pointer is really on something else.
  if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) && row.rect.contains(at) && ui.clip().contains(at))
    app::note_row_press(browser.clicks, content.id);
  // The row's own double-click flag is only a proposal here: the noted presses decide whether both
  // clicks belong to this id.
  if (row.clicked) row.double_clicked = app::row_click_is_double(browser.clicks, content.id, row.double_clicked);
  return row;
}

TreeRowAnswer plain_row(TreeRows& t, const std::string& id, int depth, std::optional<bool> open,
                        std::string_view icon, std::string_view label, std::string_view badge) {
  TreeRowContent content;
  content.id = id;
  content.depth = depth;
  content.open = open;
  content.icon = icon;
  content.label = label;
  content.badge = badge;
  return browser_row(t.browser, t.ui, content);
}

// Returns false without drawing when this row is not the one being renamed, so the caller can draw
// the usual row. Otherwise the field takes the row's place, at the same height, and the rows below
// do not shift.
bool rename_row(app::BrowserState& browser, const app::TreeItem& row, pennox::Ui& ui, int depth,
                std::string_view icon, std::vector<app::BrowserAction>& actions) {
  if (!browser.rename || !app::same_row(*browser.rename, row)) return false;
  const pennox::Rect line = ui.allocate({ui.available_size().x, kTreeRowHeight});
  const TreeRowPlaces at = tree_row_places(line.x0, depth);
  const float cy = line.center().y;
  (void)paint_icon(ui, {at.icon, cy - 7.0f, at.icon + 14.0f, cy + 7.0f}, icon, {}, theme::active_palette().accent(), {});
  pennox::Ui field_ui = ui.child({at.label, line.y0, line.x1, line.y1}, pennox::Layout::row());
  widgets::TextFieldOptions options;
  options.select_all = true;
  options.focus_request = &browser.rename_focus;
  const widgets::FieldResponse field =
      widgets::text_field(field_ui, "tree-rename", browser.rename_text, std::max(line.x1 - at.label - 8.0f, 10.0f), options);
  // The field may not have the focus yet in its first frame. Remembering that it was once active
  // keeps that frame from being taken for a loss of focus and committing at once. The flag is not
  // cleared here, so a new rename must start with it false.
  if (field.active) browser.rename_held = true;
  // Cancelling is tested first because it also ends the field's activity, which would otherwise
  // commit the text.
  if (field.cancelled) actions.push_back(ba::CancelRename{});
  else if (browser.rename_held && !field.active) actions.push_back(ba::CommitRename{});
  return true;
}

// `part` may be null: the material and the part's own parameters are then left out, and the
// document's parameters remain.
void part_settings_node(TreeRows& t, int depth, const std::string& id, const doc::Part* part) {
  const std::vector<doc::Parameter>& globals = t.app.document->parameters;
  const bool open = t.open(id, false);
  const std::size_t own = part ? part->parameters.size() : 0;
  // The badge counts parameters only, not the units or material rows: 2 in the part and 3 in the
  // document show 5, also while the node is closed.
  const std::string count = std::to_string(own + globals.size());
  const TreeRowAnswer header = plain_row(t, id, depth, open, "settings-2", i18n::ui("Parametres", "Parameters"), count);
  if (header.clicked || header.chevron) t.actions.push_back(ba::Flip{id});
  // Tested apart from the flip above, so a double click that is also a click gives both actions.
  if (header.double_clicked) t.actions.push_back(ba::Parameters{});
  if (!open) return;
  (void)plain_row(t, id + "/units", depth + 1, std::nullopt, "ruler", i18n::ui("Unites : mm, degres", "Units: mm, degrees"));
  if (part) {
    const std::string material = std::string(i18n::ui("Materiau", "Material")) + " : " +
                                 (part->material ? part->material->name : std::string(i18n::ui("aucun", "none")));
    (void)plain_row(t, id + "/material", depth + 1, std::nullopt, "square-sigma", material);
    for (std::size_t i = 0; i < part->parameters.size(); ++i) {
      const doc::Parameter& p = part->parameters[i];
      // Ids are built from the position, not the name. The "/part/" and "/doc/" segments keep
      // entry 0 of one list apart from entry 0 of the other.
      const TreeRowAnswer row = plain_row(t, id + "/part/" + std::to_string(i), depth + 1, std::nullopt,
                                          "square-function", p.name + " = " + p.expression);
      if (row.double_clicked) t.actions.push_back(ba::Parameters{});
    }
  }
  for (std::size_t i = 0; i < globals.size(); ++i)
    (void)plain_row(t, id + "/doc/" + std::to_string(i), depth + 1, std::nullopt, "square-function",
                    globals[i].name + " = " + globals[i].expression, "doc.");
}

// Returns whether the eye of the Origin row was clicked, leaving the change of the axes'
// visibility to the caller. Without `interactive`, rows still open and close, but axes and planes
// push no action.
bool origin_tree_node(TreeRows& t, int depth, const std::string& id, bool interactive, bool axes_shown) {
  const bool open = t.open(id, true);
  const TreeRowAnswer header = plain_row(t, id, depth, open, "axis-3d", i18n::ui("Reperes", "Datums"));
  if (header.clicked || header.chevron) t.actions.push_back(ba::Flip{id});
  if (!open) return false;
  const std::string origin = id + "/origin";
  const bool origin_open = t.open(origin, false);
  TreeRowContent content;
  content.id = origin;
  content.depth = depth + 1;
  content.open = origin_open;
  content.eye = axes_shown;
  content.icon = "crosshair";
  content.label = i18n::ui("Origine", "Origin");
  const TreeRowAnswer row = browser_row(t.browser, t.ui, content);
  // A click on the eye must not open or close the row as well.
  if (!row.eye && (row.clicked || row.chevron)) t.actions.push_back(ba::Flip{origin});
  // The eye is drawn even while the children are hidden, so its click is still reported from here.
  if (!origin_open) return row.eye;
  (void)plain_row(t, origin + "/point", depth + 2, std::nullopt, "crosshair", i18n::ui("Point d'origine", "Origin point"), "O");
  const std::pair<doc::BaseAxis, std::string_view> axes[] = {{doc::BaseAxis::X, i18n::ui("Axe X", "X axis")},
                                                             {doc::BaseAxis::Y, i18n::ui("Axe Y", "Y axis")},
                                                             {doc::BaseAxis::Z, i18n::ui("Axe Z", "Z axis")}};
  for (const auto& [axis, label] : axes) {
    const char* const letter = axis == doc::BaseAxis::X ? "x" : axis == doc::BaseAxis::Y ? "y" : "z";
    const TreeRowAnswer answer = plain_row(t, origin + "/" + letter, depth + 2, std::nullopt, "minus", label,
                                           axis == doc::BaseAxis::X ? "X" : axis == doc::BaseAxis::Y ? "Y" : "Z");
    // An open dialog waiting for an axis takes it.
    if (interactive && answer.clicked) t.actions.push_back(ba::ChooseAxis{axis});
  }
  const std::pair<doc::BasePlane, std::string_view> planes[] = {{doc::BasePlane::XY, i18n::ui("Plan XY", "XY plane")},
                                                                {doc::BasePlane::XZ, i18n::ui("Plan XZ", "XZ plane")},
                                                                {doc::BasePlane::YZ, i18n::ui("Plan YZ", "YZ plane")}};
  for (const auto& [plane, label] : planes) {
    // Planes are numbered by their enumerator value and axes lettered, so ids such as "/0" and
    // "/x" cannot clash under the same origin.
    const std::string plane_id = origin + "/" + std::to_string(static_cast<int>(plane));
    if (!interactive) {
      (void)plain_row(t, plane_id, depth + 2, std::nullopt, "square", label);
      continue;
    }
    const std::vector<doc::BasePlane>& hidden = t.app.tree_view->planes;
    TreeRowContent plane_row;
    plane_row.id = plane_id;
    plane_row.depth = depth + 2;
    // The list names the hidden planes, so an empty list means that every eye is on.
    plane_row.eye = std::ranges::find(hidden, plane) == hidden.end();
    plane_row.icon = "square";
    plane_row.label = label;
    // Lit while it is the plane chosen for the next sketch: the choice goes with the selection, an
    // Escape or the sketch made on it.
    plane_row.selected = t.app.commands.sketch_plane == plane;
    const TreeRowAnswer answer = browser_row(t.browser, t.ui, plane_row);
    const ImGuiIO& io = ImGui::GetIO();
    // `tooltip` takes a widget response, which a row does not give, so one is made from the row's
    // rectangle and the pointer's position.
    pennox::Response hover;
    hover.rect = answer.rect;
    hover.hovered = answer.rect.contains({io.MousePos.x, io.MousePos.y});
    tooltip(t.ui, hover,
            i18n::ui("Clic : selectionner (Esquisse le prend) ; double-clic : esquisser dessus",
                     "Click: select (Sketch uses it); double-click: sketch on it"));
    // Set while a plane row is hovered; leaving the row does not clear it here.
    if (answer.hovered) t.browser.hovered_plane = plane;
    // At most one action per row and frame. The eye comes first so that hiding a plane does not
    // choose it, and the double click precedes the click because it arrives together with one.
    if (answer.eye) t.actions.push_back(ba::TogglePlane{plane});
    else if (answer.double_clicked) t.actions.push_back(ba::SketchOnBase{plane});
    else if (answer.clicked) t.actions.push_back(ba::ChoosePlane{plane});
  }
  return row.eye;
}

}  // namespace vx::kit
