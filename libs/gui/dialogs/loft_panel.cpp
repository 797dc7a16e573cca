/*
 * Draws the loft dialog's section from top to bottom and applies what the user does straight to
 * the caller's profiles, rails, centerline and flags. Drawing helpers build the square buttons,
 * the labelled rows and the list card. list_widget only reports the one action asked for; act then
 * applies it to the list and moves the selection. The panel state kept by the application holds
 * the pick target, the guide type, the focused list and its row, so the two lists share one
 * selection.
 */
#include "gui/dialogs/loft_panel.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "gui/dialogs/feature_rows.hpp"
#include "gui/dialogs/loft_ends.hpp"
#include "gui/kit/dialog_rows.hpp"
#include "gui/kit/tooltip.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/fields.hpp"

namespace vx::gui::dialogs {

namespace {

using pennox::Ui;
using app::ListAction;
using app::LoftPickTarget;
using i18n::ui;

// A 26 x 26 square that frames itself while selected (accent border) or hovered; `paint` draws its
// content in the colour given. Registered under `id` with its selected state; the hover text shows.
bool square_button(Ui& u, std::string_view id, bool on, std::string_view hint,
                   const std::function<void(Ui::Behind&, pennox::Rect, pennox::Color)>& paint) {
  // The click and hover state is read before anything is painted, because the background depends
  // on it. Selection outranks hover: a selected button looks the same with the pointer over it.
  const theme::Palette& p = theme::active_palette();
  const pennox::Rect r = u.allocate({26.0f, 26.0f});
  const pennox::Response resp = u.interact(r, pennox::hash_id(u.id(), id), pennox::Sense::Click);
  Ui::Behind content(u);
  if (on) {
    content.paint(pennox::Shape::filled(r, p.accent_soft(), 3.0f));
    content.paint(pennox::Shape::stroked(r, p.accent(), 1.0f, 3.0f));
  } else if (resp.hovered) {
    content.paint(pennox::Shape::filled(r, p.hover_fill(), 3.0f));
    content.paint(pennox::Shape::stroked(r, p.border(), 1.0f, 3.0f));
  }
  paint(content, r, on ? p.accent() : p.text_secondary());
  content.close();
  widgets::register_widget(u, "button", id, resp, on);
  kit::tooltip(u, resp, hint);
  return resp.clicked;
}

// The button that starts picking in the view: a mouse pointer's arrow, its tip up left of the centre, filled
// with the panel's colour and outlined in the ink. The outline is not convex (the notch between the head
// and the tail): the fill is laid as one-point scan lines between the outline's crossings, in pairs.
bool pointer_pick_button(Ui& u, std::string_view id, bool on, std::string_view hint) {
  // The outline's points are relative to the tip. The shape spans 10 by 15, so a tip 4.5 left of
  // the centre and 7 above it leaves the arrow roughly centred.
  return square_button(u, id, on, hint, [](Ui::Behind& b, pennox::Rect r, pennox::Color ink) {
    const pennox::Vec2 c = r.center(), tip{c.x - 4.5f, c.y - 7.0f};
    const std::array<pennox::Vec2, 7> outline{{{0, 0}, {0, 13}, {3.4f, 9.8f}, {6, 15}, {8, 14}, {5.5f, 9}, {10, 9}}};
    const pennox::Color fill = theme::active_palette().panel();
    // Sampled at half points, 0.5 to 14.5: fifteen lines of thickness 1 that together cover the
    // height of 15.
    for (float y = 0.5f; y < 15.0f; y += 1.0f) {
      std::array<float, outline.size()> crossings{};
      std::size_t n = 0;
      for (std::size_t i = 0; i < outline.size(); ++i) {
        const pennox::Vec2 a = outline[i], z = outline[(i + 1) % outline.size()];
        // An edge counts only when its ends fall on different sides of the line, a point on the
        // line belonging to the upper side. A horizontal edge such as (5.5, 9) to (10, 9)
        // therefore never counts, and the division cannot be by zero.
        if ((a.y <= y) != (z.y <= y) && n < crossings.size()) crossings[n++] = a.x + (y - a.y) * (z.x - a.x) / (z.y - a.y);
      }
      // A few crossings at most: sorted in place (std::sort over the partial range trips g++ 12's bounds
      // warning at -O3).
      for (std::size_t i = 1; i < n; ++i)
        for (std::size_t j = i; j > 0 && crossings[j - 1] > crossings[j]; --j) {
          const float t = crossings[j];
          crossings[j] = crossings[j - 1];
          crossings[j - 1] = t;
        }
      // At y = 11.5 the sorted crossings are 0, 1.59, 4.25 and 6.75: the fill runs from 0 to 1.59
      // and from 4.25 to 6.75, leaving the notch between them open.
      for (std::size_t k = 0; k + 1 < n; k += 2)
        b.paint(pennox::Shape::segment({tip.x + crossings[k], tip.y + y}, {tip.x + crossings[k + 1], tip.y + y}, fill, 1.0f));
    }
    for (std::size_t i = 0; i < outline.size(); ++i) {
      const pennox::Vec2 a = outline[i], z = outline[(i + 1) % outline.size()];
      b.paint(pennox::Shape::segment({tip.x + a.x, tip.y + a.y}, {tip.x + z.x, tip.y + z.y}, ink, 1.3f));
    }
  });
}

bool square_icon_toggle(Ui& u, std::string_view id, std::string_view icon, bool on, std::string_view hint) {
  // The icon gets a 16 x 16 box about the centre. Capturing by reference works because
  // square_button calls the lambda before it returns.
  return square_button(u, id, on, hint, [&](Ui::Behind& b, pennox::Rect r, pennox::Color ink) {
    const pennox::Vec2 c = r.center();
    b.paint(widgets::icon_shape(u, icon, {c.x - 8.0f, c.y - 8.0f, c.x + 8.0f, c.y + 8.0f}, ink));
  });
}

// A dialog row: the label in a cell of 150 x 26 in 13-point text, then its widgets.
void dialog_row(Ui& u, std::string_view label, const std::function<void(Ui&)>& editor) {
  const pennox::Rect a = u.available_rect();
  Ui row = u.child(pennox::Rect{a.x0, a.y0, a.x1, std::min(a.y1, a.y0 + kit::kDialogRowHeight)}, pennox::Layout::row());
  const pennox::Rect r = row.available_rect();
  Ui cell = row.child(pennox::Rect{r.x0, r.y0, std::min(r.x1, r.x0 + 150.0f), r.y1}, pennox::Layout::row());
  (void)cell.label(label, widgets::font(cell, theme::PROPORTIONAL, 13.0f), theme::active_palette().text());
  // Widens the cell to 150 even for a short label, or to the row's width when that is less, so
  // that the widgets of successive rows line up.
  cell.expand_min({std::min(150.0f, r.width()), kit::kDialogRowHeight});
  row.take(cell);
  Ui right = row.child(row.available_rect(), pennox::Layout::row());
  editor(right);
  row.take(right);
  u.take(row);
}

// The list card's outline and fill: corners of 6 at the top and 4 at the bottom.
void paint_card(Ui::Behind& behind, pennox::Rect r) {
  const theme::Palette& p = theme::active_palette();
  const float mid = 0.5f * (r.y0 + r.y1);
  // Each fill has one radius, hence two of them. They overlap from mid - 4 to mid + 6, so the
  // rounded inner corners of one lie where the other has its full width, and no notch shows at the
  // sides.
  behind.paint(pennox::Shape::filled({r.x0, r.y0, r.x1, std::min(r.y1, mid + 6.0f)}, p.panel(), 6.0f));
  behind.paint(pennox::Shape::filled({r.x0, std::max(r.y0, mid - 4.0f), r.x1, r.y1}, p.panel(), 4.0f));
  // The border as one closed path of segments, each corner a quarter circle of four.
  std::vector<pennox::Vec2> path;
  // With y pointing down, pi is the left and 1.5 pi the top, so each call adds five points
  // clockwise on screen. The order of the four calls matters: the straight sides are only the
  // segments joining one corner's last point to the next one's first.
  const auto corner = [&](float cx, float cy, float radius, float from) {
    for (int i = 0; i <= 4; ++i) {
      const float t = from + 1.5707964f * static_cast<float>(i) / 4.0f;
      path.push_back({cx + radius * std::cos(t), cy + radius * std::sin(t)});
    }
  };
  const float pi = 3.1415927f;
  corner(r.x0 + 6.0f, r.y0 + 6.0f, 6.0f, pi);
  corner(r.x1 - 6.0f, r.y0 + 6.0f, 6.0f, 1.5f * pi);
  corner(r.x1 - 4.0f, r.y1 - 4.0f, 4.0f, 0.0f);
  corner(r.x0 + 4.0f, r.y1 - 4.0f, 4.0f, 0.5f * pi);
  for (std::size_t i = 0; i < path.size(); ++i)
    behind.paint(pennox::Shape::segment(path[i], path[(i + 1) % path.size()], p.border(), 1.0f));
}

// One of the list's 22 x 22 buttons: the icon in the secondary text colour, muted and silent while it
// cannot act, a rounded background under the pointer.
bool small_button(Ui& bar, std::string_view id, std::string_view icon, std::string_view name, std::string_view hint,
                  bool enabled) {
  const theme::Palette& p = theme::active_palette();
  // Opened before the button so that the hover fill lies under the icon, although the hover is
  // known only once the button is drawn.
  Ui::Behind behind(bar);
  widgets::ButtonOptions b;
  b.icon = icon;
  b.icon_size = 14.0f;
  b.icon_tint = enabled ? p.text_secondary() : p.text_muted();
  b.frame = false;
  b.min_size = {22.0f, 22.0f};
  const bool was = bar.enabled();
  // This can only narrow: a bar that is already disabled stays so. The former state is put back
  // below, or the buttons drawn next would be disabled too.
  bar.set_enabled(was && enabled);
  const pennox::Response r = widgets::button(bar, b);
  widgets::register_widget(bar, "button", std::string(id) + ":" + std::string(name), r);
  bar.set_enabled(was);
  if (r.enabled && r.hovered) behind.paint(pennox::Shape::filled(r.rect, p.hover_fill(), 3.0f));
  behind.close();
  if (!r.enabled) return false;
  kit::tooltip(bar, r, hint);
  return r.clicked;
}

// The list's rows, then its Add, Remove, Move up and Move down buttons, each enabled only where it can
// act; the one action asked for.
struct ListAsk {
  // `row` matters for Select; the other actions pass 0 and act supplies the selected row. Deselect
  // is also the default, so nothing here counts unless `asked` is true.
  ListAction action = ListAction::Deselect;
  std::size_t row = 0;
  bool add = false;
  bool asked = false;
};
// Leaves the list itself alone and hands the action back, so the caller edits only after all rows
// are drawn. `after_row` runs right after each row and can lay widgets between it and the next.
ListAsk list_widget(Ui& u, std::string_view id, const std::vector<app::LoftRow>& rows,
                    std::optional<std::size_t> selected, const std::function<void(Ui&, std::size_t)>& after_row = {}) {
  ListAsk ask;
  std::optional<std::size_t> select;
  // A row remembered from an earlier frame may lie past the end of a list that has since shrunk.
  if (selected && *selected >= rows.size()) selected.reset();
  const pennox::Rect outer = u.available_rect();
  // Opened ahead of the rows so that the card is painted beneath them, once their total height is
  // known.
  Ui::Behind behind(u);
  Ui card = u.child(pennox::Rect{outer.x0 + 3.0f, outer.y0 + 3.0f, outer.x1 - 3.0f, outer.y1}, pennox::Layout::column());
  Ui list = card.child(pennox::Layout::column());
  list.expand_min({list.available_rect().width(), 64.0f});
  if (rows.empty()) list.add_space(30.0f);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const pennox::Rect a = list.available_rect();
    Ui line = list.child(pennox::Rect{a.x0, a.y0, a.x1, std::min(a.y1, a.y0 + kit::kDialogRowHeight)}, pennox::Layout::row());
    kit::loft_list_row(line, i, rows[i].label, selected, select,
                       rows[i].detail ? std::optional<std::string_view>(*rows[i].detail) : std::nullopt);
    list.take(line);
    if (after_row) after_row(list, i);
  }
  card.take(list);
  // A row click is recorded first; a button clicked in the same frame overwrites it, so one action
  // at most leaves this function.
  if (select) ask = {ListAction::Select, *select, false, true};
  const pennox::Rect a = card.available_rect();
  Ui bar = card.child(pennox::Rect{a.x0, a.y0, a.x1, std::min(a.y1, a.y0 + 22.0f)}, pennox::Layout::row());
  // With three rows, row 0 can only move down and row 2 only up, since 2 + 1 < 3 fails. Without a
  // selection neither arrow acts.
  const bool up = selected && *selected > 0;
  const bool down = selected && *selected + 1 < rows.size();
  if (small_button(bar, id, "plus", "add", ui("Ajouter (choisir dans la vue)", "Add (pick in the view)"), true))
    ask = {ListAction::Deselect, 0, true, true};
  if (small_button(bar, id, "x", "remove",
                   ui("Retirer la ligne choisie (sinon la derniere)", "Remove the chosen row (else the last)"), !rows.empty()))
    ask = {ListAction::Remove, 0, false, true};
  if (small_button(bar, id, "arrow-up", "up", ui("Monter", "Move up"), up)) ask = {ListAction::MoveUp, 0, false, true};
  if (small_button(bar, id, "arrow-down", "down", ui("Descendre", "Move down"), down))
    ask = {ListAction::MoveDown, 0, false, true};
  card.take(bar);
  const pennox::Rect frame{outer.x0, outer.y0, outer.x1, card.min_rect().y1 + 3.0f};
  paint_card(behind, frame);
  behind.close();
  // The parent reserves the card's space only now, because the height depends on the rows and on
  // what `after_row` added.
  u.allocate_rect(frame);
  return ask;
}

// The list edit of an asked action, with the panel's focus and row following it.
template <class T>
bool act(app::LoftPanelState& panel, app::LoftListFocus focus, std::vector<T>& list, const ListAsk& ask) {
  // The panel stores one row for both lists, so it is this list's selection only while the focus
  // is here.
  const std::optional<std::size_t> selected = panel.focus == focus ? std::optional(panel.row) : std::nullopt;
  const app::ListActionResult r = app::apply_list_action(list, ask.action, ask.row, selected);
  // Without a selection left, the focus goes to None, which keeps the stored row from being taken
  // for one. Both are stored whether or not the list changed; the result speaks for the list
  // alone.
  panel.focus = r.selected ? focus : app::LoftListFocus::None;
  panel.row = r.row;
  return r.changed;
}

}  // namespace

// Returns Edited for a completed change, Editing while a weight drag goes on, and Unchanged
// otherwise, even when only the pick target moved. `start` and `end` may be null, which leaves out
// that end's rows.
RowOutcome loft_sections_panel(app::AppState& app, Ui& u, std::vector<doc::LoftSection>& sections,
                               std::vector<doc::PathRef>& rails, std::optional<doc::PathRef>& centerline, bool& ruled,
                               bool& closed, const std::vector<app::FeatureChoice>& sketches, bool solid,
                               doc::LoftEnd* start, doc::LoftEnd* end) {
  app::LoftPanelState& panel = app::loft_panel(app);
  // The target as the frame began, before the buttons below can move it; the guide switch goes by
  // this one.
  const LoftPickTarget began = panel.target;
  bool changed = false;
  using G = app::LoftGuideType;
  // The loft's own curves decide the guide type, the centerline first. The type kept in the panel
  // counts only while there are none, so a choice made before any curve is picked is remembered.
  G guide = centerline ? G::Centerline : !rails.empty() ? G::Rails : panel.guide;
  const theme::Palette& p = theme::active_palette();

  dialog_row(u, ui("Contours", "Profiles"), [&](Ui& right) {
    if (pointer_pick_button(right, "loft-pick-profiles", panel.target == LoftPickTarget::Profiles,
                            ui("Choisir les contours dans la vue", "Pick the profiles in the view")))
      panel.target = LoftPickTarget::Profiles;
  });
  const std::optional<std::size_t> profile_row =
      panel.focus == app::LoftListFocus::Profiles ? std::optional(panel.row) : std::nullopt;
  // With two profiles or more, the first is followed by how the loft leaves it, the last by how it ends.
  EndChange ends = EndChange::None;
  // A weight dragged on joins the step its first move made; a typed weight or a switch is a step.
  bool weight_step = false;
  // Both ends report into the same two variables. A drag's first move has `goes_on` false and
  // counts as a step; the later moves have it true and do not.
  const auto end_row = [&](Ui& list, std::string_view key, std::string_view title, doc::LoftEnd& condition) {
    bool goes_on = false;
    const EndChange row = tangency_choice(list, key, title, condition, &goes_on);
    if (row == EndChange::Weight && !goes_on) weight_step = true;
    ends = stronger(ends, row);
  };
  // With two profiles, row 0 gets the start and row 1 the end, as 1 + 1 == 2. A single profile
  // would be first and last at once, so it gets neither.
  const auto end_rows = [&](Ui& list, std::size_t row) {
    if (sections.size() < 2) return;
    if (row == 0 && start) end_row(list, "loft-start-weight", ui("Depart", "Start"), *start);
    if (row + 1 == sections.size() && end) end_row(list, "loft-end-weight", ui("Arrivee", "End"), *end);
  };
  const ListAsk profiles =
      list_widget(u, "loft-profiles", app::section_row_labels(app, sections, sketches, solid), profile_row, end_rows);
  // A weight drag past its first move is left out of `changed`; it is reported at the very end as
  // Editing.
  changed = ends == EndChange::Mode || (ends == EndChange::Weight && weight_step) || changed;
  if (profiles.asked) {
    if (profiles.add) panel.target = LoftPickTarget::Profiles;
    // act stands left of the || so that it runs even when `changed` is already true; the other way
    // round, short-circuiting would drop the action.
    changed = act(panel, app::LoftListFocus::Profiles, sections, profiles) || changed;
  }
  // Counted after the action above, so removing the second of two profiles brings the warning up
  // in the same frame.
  if (sections.size() < 2) {
    const pennox::Response r = u.label(ui("Il faut au moins deux contours", "At least two profiles are needed"),
                                       widgets::font(u, theme::PROPORTIONAL, 12.0f), p.warning());
    widgets::register_widget(u, "label", "loft-needs-two", r);
  }

  dialog_row(u, ui("Type de guidage", "Guide type"), [&](Ui& right) {
    const std::array<std::tuple<G, std::string_view, std::string_view>, 2> kinds{{
        {G::Rails, "route", ui("Rails : courbes qui touchent chaque contour", "Rails: curves touching every profile")},
        {G::Centerline, "waypoints",
         ui("Ligne mediane : courbe qui passe dans les contours", "Centerline: curve passing through the profiles")},
    }};
    for (const auto& [kind, icon, hint] : kinds) {
      const bool clicked = square_icon_toggle(right, kind == G::Rails ? "loft-guide-rails" : "loft-guide-centerline",
                                              icon, guide == kind, hint);
      if (!clicked || kind == guide) continue;
      panel.guide = kind;
      // Switching drops the curves of the other kind, and only that makes it an edit. A centerline
      // left in place would win again in the next frame and undo the switch to rails.
      if (kind == G::Rails && centerline) {
        centerline.reset();
        changed = true;
      }
      if (kind == G::Centerline && !rails.empty()) {
        rails.clear();
        changed = true;
      }
      // Picking of profiles goes on undisturbed; any other target moves to the new guide type. The
      // cast needs LoftGuideType and LoftPickTarget to give Rails and Centerline the same values.
      if (began != LoftPickTarget::Profiles) panel.target = static_cast<LoftPickTarget>(kind);
      // The remembered row may belong to the guide list just replaced.
      panel.focus = app::LoftListFocus::None;
      panel.row = 0;
      guide = kind;
    }
  });
  // Read after the switch, so that the rows below already follow the new type.
  const auto guide_target = static_cast<LoftPickTarget>(guide);
  dialog_row(u, guide == G::Rails ? std::string_view("Rails") : ui("Ligne mediane", "Centerline"), [&](Ui& right) {
    if (pointer_pick_button(right, "loft-pick-guides", panel.target == guide_target,
                            ui("Choisir dans la vue", "Pick in the view")))
      panel.target = guide_target;
  });
  std::vector<app::LoftRow> guide_rows;
  if (guide == G::Rails)
    for (const doc::PathRef& r : rails) guide_rows.push_back({app::path_row_label(r, sketches), std::nullopt});
  else if (centerline)
    guide_rows.push_back({app::path_row_label(*centerline, sketches), std::nullopt});
  const std::optional<std::size_t> guide_row =
      panel.focus == app::LoftListFocus::Guides ? std::optional(panel.row) : std::nullopt;
  const ListAsk guides = list_widget(u, "loft-guides", guide_rows, guide_row);
  if (guides.asked) {
    if (guides.add) panel.target = guide_target;
    if (guide == G::Rails) {
      changed = act(panel, app::LoftListFocus::Guides, rails, guides) || changed;
    } else {
      // The centerline goes through act as a list of one or none, sharing the code of the rails.
      // Removing its row leaves the list empty, which clears the centerline.
      std::vector<doc::PathRef> one;
      if (centerline) one.push_back(*centerline);
      if (act(panel, app::LoftListFocus::Guides, one, guides)) {
        centerline = one.empty() ? std::nullopt : std::optional(one.back());
        changed = true;
      }
    }
  }

  // A labelled row holding a box without text.
  const auto check = [&](std::string_view id, std::string_view label, bool& value, std::string_view hint = {}) {
    bool toggled = false;
    dialog_row(u, label, [&](Ui& right) {
      toggled = widgets::check_box(right, id, "", value);
      // The box's result is used only as a flag here, so the rectangle and hover state for the
      // tooltip are read back from the widget registered under `id`.
      if (!hint.empty())
        if (const pennox::WidgetInfo* w = right.ctx().widget("check-box", id)) {
          pennox::Response r;
          r.rect = w->rect;
          r.hovered = w->hovered;
          r.enabled = true;
          kit::tooltip(right, r, hint);
        }
    });
    return toggled;
  };
  (void)check("loft-chain", ui("Selection en chaine", "Chain selection"), panel.chain,
              ui("Un clic sur un segment prend tout le contour forme des segments adjacents",
                 "One click on a segment takes the whole contour of adjacent segments"));
  // Unlike chain selection above, which is panel state and whose result is dropped, these two
  // flags belong to the loft and count as edits.
  changed = check("closed", ui("Ferme", "Closed"), closed) || changed;
  changed = check("ruled", ui("Regle (droit)", "Ruled"), ruled) || changed;

  // Chosen after the buttons above have acted, so the help matches a target picked in this very
  // frame.
  switch (panel.target) {
    case LoftPickTarget::Centerline:
      info_callout(u, ui("Ligne mediane : courbe qui passe dans les contours (leurs centres par exemple) ; les contours "
                         "sont transportes le long de cette ligne.",
                         "Centerline: a curve passing through the profiles (their centers, for example); the profiles "
                         "are carried along it."));
      break;
    case LoftPickTarget::Rails:
      info_callout(u, ui("Rails : courbes d'esquisse (2D ou 3D) ou aretes qui touchent chaque contour ; un segment qui "
                         "touche le rail en cours le prolonge.",
                         "Rails: sketch curves (2D or 3D) or edges touching every profile; a segment touching the "
                         "current rail extends it."));
      break;
    case LoftPickTarget::Profiles:
      info_callout(u, panel.chain
                          ? ui("Contours : un clic sur un segment d'esquisse ou une arete prend tout le contour adjacent ; "
                               "clic dans un profil ferme ou sur une face = son contour exterieur. Un contour deja choisi "
                               "se retire par un nouveau clic.",
                               "Profiles: one click on a sketch segment or an edge takes the whole adjacent contour; a "
                               "click inside a closed profile or on a face = its outer contour. Click a chosen contour "
                               "again to remove it.")
                          : ui("Contours : chaque segment qui touche le contour en cours le prolonge (un segment deja pris "
                               "s'en retire), un autre commence un nouveau contour ; Ctrl + clic commence toujours un "
                               "nouveau contour, double clic prend la chaine. Clic dans un profil ferme ou sur une face = "
                               "son contour exterieur.",
                               "Profiles: each segment touching the current contour extends it (a chosen segment is "
                               "removed), another starts a new contour; Ctrl + click always starts a new one, double "
                               "click takes the chain. A click inside a closed profile or on a face = its outer contour."));
      break;
  }
  if (solid) info_callout(u, ui("Lissage de volume : chaque contour doit etre ferme.", "Solid loft: every profile must be closed."));
  // A completed edit outranks a weight drag still under way in the same frame.
  if (changed) return RowOutcome::Edited;
  return ends == EndChange::Weight ? RowOutcome::Editing : RowOutcome::Unchanged;
}

}  // namespace vx::gui::dialogs
