/*
 * Builds the rows of the feature dialogs on an immediate-mode `Ui`: drop-downs, counts, selection
 * lists, points, limits and callouts. The rows keep no state between calls: the caller passes in
 * the current value, and a change comes back as a bool, a `RowOutcome` or, for the pipe's edges,
 * an out flag. Some rows write the new value through their reference, while those with a small
 * cross or an "x" only report the click and leave the clearing to the caller. Many controls are
 * also registered under a name, which mostly stays the same in both languages because only the
 * visible text goes through `ui()`.
 */
#include "gui/dialogs/feature_rows.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "gui/kit/dialog_rows.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/callouts.hpp"
#include "pennox/widgets/drag_field.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/fields.hpp"

namespace vx::gui::dialogs {

namespace {

using pennox::Ui;
using i18n::ui;

pennox::FontId body_font(Ui& u) { return widgets::font(u, theme::PROPORTIONAL, 12.0f); }

// A text button registered under `name`, enabled only while `enabled`.
bool take_button(Ui& u, std::string_view name, std::string_view text, bool enabled) {
  // The enabled flag belongs to the `Ui`, not to the button, so it is put back afterwards;
  // otherwise a greyed button would grey the widgets drawn after it.
  const bool was = u.enabled();
  u.set_enabled(enabled);
  const pennox::Response b = widgets::icon_text_button(u, "", text);
  widgets::register_widget(u, "button", name, b);
  u.set_enabled(was);
  // The click counts only while `enabled`, so callers can act on the result without testing their
  // own condition again.
  return b.clicked && enabled;
}

bool cross_button(Ui& u, std::string_view name) {
  const pennox::Response b = widgets::flat_icon_text_button(u, "", "\u2715");
  widgets::register_widget(u, "button", name, b);
  return b.clicked;
}

}  // namespace

// Short form for lists with a single current entry: the closed text is that entry's own name and
// no check marks are passed. An index past the end is allowed and means nothing is chosen; the
// closed text is then empty.
bool choice_drop_down(Ui& u, std::string_view salt, std::string_view label, std::size_t& index,
                      const std::vector<std::string>& items, bool waiting) {
  return choice_drop_down(u, salt, label, index, items, waiting,
                          index < items.size() ? std::string_view(items[index]) : std::string_view{}, {});
}

// Returns true only when a different entry was picked, so choosing the current one again reports
// no change. `index` is written only in that case. `closed` is the text of the folded list and may
// differ from the items.
bool choice_drop_down(Ui& u, std::string_view salt, std::string_view label, std::size_t& index,
                      const std::vector<std::string>& items, bool waiting, std::string_view closed,
                      std::span<const bool> checked) {
  // Taken before the row is drawn, because drawing moves the top of the available area below the
  // row; the outline needs both positions.
  const float top = u.available_rect().y0;
  bool changed = false;
  kit::labelled_row(u, label, [&](Ui& right) {
    std::size_t chosen = index;
    if (widgets::drop_down(right, salt, chosen, items, 150.0f, closed, checked) && chosen != index) {
      index = chosen;
      changed = true;
    }
  });
  // While a pick is awaited, an accent outline is painted around the row just drawn. It reaches 3
  // units past each side, and its bottom is the row height or the new top of the available area,
  // whichever is higher up, so it stays off the next row.
  if (waiting) {
    const pennox::Rect a = u.available_rect();
    const pennox::Rect frame{a.x0 - 3.0f, top, a.x1 + 3.0f, std::min(top + kit::kDialogRowHeight, a.y0)};
    u.paint(pennox::Shape::stroked(frame, theme::active_palette().accent(), 1.5f, 4.0f));
    // Only the rectangle is filled in: the entry tells where the outlined row is and carries no
    // click of its own.
    pennox::Response r;
    r.rect = frame;
    widgets::register_widget(u, "to-pick", salt, r);
  }
  return changed;
}

// Maps between the feature id held by the record and the position the drop-down works with. An id
// absent from `choices` is kept until the user picks an entry; `feature_choice_label` supplies the
// closed text in either case.
bool feature_choice_row(Ui& u, std::string_view salt, std::string_view label, doc::FeatureId& id,
                        const std::vector<app::FeatureChoice>& choices, bool waiting) {
  std::vector<std::string> items;
  // A plain bool array, since `std::vector<bool>` packs its bits and cannot be viewed as a
  // `std::span<const bool>`. The span passed below leaves out the extra last element.
  const auto checked = std::make_unique<bool[]>(choices.size() + 1);
  // One past the end stands for "not found", so the drop-down starts with no current entry and any
  // pick counts as a different index.
  std::size_t index = choices.size();
  for (std::size_t i = 0; i < choices.size(); ++i) {
    items.push_back(choices[i].name);
    checked[i] = choices[i].id == id;
    // Every entry with the id is checked, but the first one becomes the current index. With ids 4,
    // 7, 7 and `id` 7, entries 1 and 2 are checked and the index is 1.
    if (checked[i] && index == choices.size()) index = i;
  }
  // A change of index is not enough: the id must differ too. In a list with ids 4, 7, 7, going
  // from entry 1 to entry 2 leaves the id at 7 and returns false, so no edit is reported.
  if (!choice_drop_down(u, salt, label, index, items, waiting, app::feature_choice_label(choices, id),
                        std::span<const bool>(checked.get(), choices.size())) ||
      index >= choices.size() || choices[index].id == id)
    return false;
  id = choices[index].id;
  return true;
}

bool path_choice_row(Ui& u, doc::FeatureId& id, const std::vector<app::FeatureChoice>& paths, bool waiting) {
  return feature_choice_row(u, "path", ui("Trajectoire", "Path"), id, paths, waiting);
}

bool operation_choice(Ui& u, doc::BooleanOp& op) {
  using B = doc::BooleanOp;
  u.add_space(4.0f);
  return choice_of<B>(u, op, {{B::Union, "Union"},
                              {B::Difference, ui("Coupe", "Cut")},
                              {B::Intersection, "Inter."},
                              {B::NewBody, ui("Nouveau", "New")}});
}

bool extrude_side_choice(Ui& u, doc::Extent& extent) {
  using E = doc::Extent;
  return choice_of<E>(u, extent, {{E::OneSide, ui("Un cote", "One side")},
                                  {E::Reversed, ui("Inverse", "Reversed")},
                                  {E::Symmetric, "Sym."},
                                  {E::TwoSides, ui("2 cotes", "2 sides")}});
}

// Replaces the stored list with the view's selection rather than adding to it. An empty selection
// disables the button, so this row cannot empty the list. `selected` must not be a view into
// `edges`, because `assign` may not read from the vector it overwrites.
bool selected_edges_button(Ui& u, std::span<const doc::EdgeRef> selected, std::vector<doc::EdgeRef>& edges) {
  if (!take_button(u, "feature-selected-edges", ui("Aretes selectionnees", "Selected edges"), !selected.empty()))
    return false;
  edges.assign(selected.begin(), selected.end());
  return true;
}

bool edges_count_row(Ui& u, std::vector<doc::EdgeRef>& edges, std::span<const doc::EdgeRef> selected) {
  bool changed = false;
  kit::labelled_row(u, ui("Aretes", "Edges"), [&](Ui& right) {
    // The button comes before the label, so the count already includes the new edges on the frame
    // of the click.
    changed = selected_edges_button(right, selected, edges);
    (void)right.label(std::to_string(edges.size()), body_font(right), theme::active_palette().text());
  });
  return changed;
}

bool faces_count_row(Ui& u, std::vector<doc::FaceRef>& faces, std::span<const doc::FaceRef> selected) {
  bool changed = false;
  kit::labelled_row(u, "Faces", [&](Ui& right) {
    if (take_button(right, "feature-selected-faces", ui("Faces selectionnees", "Selected faces"), !selected.empty())) {
      faces.assign(selected.begin(), selected.end());
      changed = true;
    }
    // Built after the button has run, so it shows the list as just replaced; an empty list reads
    // as a word instead of 0.
    const std::string count = faces.empty() ? std::string(ui("aucune", "none")) : std::to_string(faces.size());
    const pennox::Response r = right.label(count, body_font(right), theme::active_palette().text());
    widgets::register_widget(right, "label", "faces-count", r);
  });
  return changed;
}

bool checkbox_row(Ui& u, std::string_view id, std::string_view label, bool& value) {
  const pennox::Rect a = u.available_rect();
  // The child is one dialog row high, or shorter where the available area ends first. `take` then
  // hands the used space back to the parent, so the next row starts below it.
  Ui row = u.child(pennox::Rect{a.x0, a.y0, a.x1, std::min(a.y1, a.y0 + kit::kDialogRowHeight)}, pennox::Layout::row());
  const bool toggled = widgets::check_box(row, id, label, value);
  u.take(row);
  return toggled;
}

RowOutcome count_value_row(Ui& u, std::string_view key, std::string_view label, doc::Index& count) {
  RowOutcome outcome = RowOutcome::Unchanged;
  kit::labelled_row(u, label, [&](Ui& right) {
    widgets::DragFieldOptions options;
    options.speed = 0.1;
    options.min = 1.0;
    options.max = 1000.0;
    options.decimals = 0;
    // The field edits a double, so the count goes through a local copy and is converted back
    // below.
    double value = static_cast<double>(count);
    const widgets::DragFieldResponse field = widgets::drag_field(right, key, value, kit::kDialogFieldWidth, options);
    // A drag is one undo step: its first move starts it, the moves after merge into it, and its release
    // ends the change. A typed count is a change of its own.
    if (field.drag_started) outcome = RowOutcome::Edited;
    else if (field.changed && field.dragging) outcome = RowOutcome::Editing;
    else if (field.changed || field.drag_ended) outcome = RowOutcome::Edited;
    // Rounded before the clamp, so the stored count is a whole number from 1 to 1000: 3.6 becomes
    // 4, and 0.4 rounds to 0 and is raised to 1.
    count = static_cast<doc::Index>(std::clamp(std::round(value), 1.0, 1000.0));
  });
  return outcome;
}

bool limit_row(Ui& u, std::string_view salt, std::string_view label, std::string_view text) {
  bool clear = false;
  const pennox::Rect a = u.available_rect();
  Ui row = u.child(pennox::Rect{a.x0, a.y0, a.x1, std::min(a.y1, a.y0 + kit::kDialogRowHeight)}, pennox::Layout::row());
  const pennox::Response x = widgets::flat_icon_text_button(row, "", "x");
  // The salt keeps the names apart when a dialog shows several of these rows.
  widgets::register_widget(row, "button", "clear/" + std::string(salt), x);
  clear = x.clicked;
  (void)row.label(label, body_font(row), theme::active_palette().text_secondary());
  row.add_space(6.0f);
  (void)row.label(text, body_font(row), theme::active_palette().text());
  u.take(row);
  return clear;
}

// Unlike the other clear buttons, this one reports through `clear`, which is overwritten on each
// call: a true left from an earlier row would be lost. The edge list itself is not touched here.
void pipe_edges_row(Ui& u, bool& clear, std::span<const doc::EdgeRef> edges) {
  const pennox::FontId font = u.style().font("Body");
  Ui row = u.child(pennox::Layout::row());
  // The small form of a text button: its text and a thin padding, not grown to the controls' height.
  const pennox::Vec2 text = row.text_size(font, "x");
  // The padding is 4 on each side and 1 above and below: a text of 6 by 14 gives a button of 14 by
  // 16. The inner child starts at the same 4 and 1, which centres the text.
  const pennox::Rect r = row.allocate({text.x + 8.0f, text.y + 2.0f});
  const pennox::Response x = row.interact(r, row.take_auto_id(), pennox::Sense::Click);
  const pennox::Visuals& vis = row.style().visuals;
  const pennox::WidgetVisuals& state = x.held ? vis.active : x.hovered ? vis.hovered : vis.inactive;
  // Painted before the label so that the text lies on top of the fill.
  row.paint(pennox::Shape::filled(r, state.bg_fill, state.radius));
  {
    Ui inside = row.child({r.x0 + 4.0f, r.y0 + 1.0f, r.x1, r.y1}, pennox::Layout::row());
    (void)inside.label("x", font, theme::active_palette().text());
  }
  widgets::register_widget(row, "button", "pipe-edges-clear", x);
  clear = x.clicked;
  row.add_space(6.0f);
  (void)row.label(std::string(ui("Aretes du corps", "Body edges")) + " : " + std::to_string(edges.size()), font,
                  theme::active_palette().text_secondary());
  u.take(row);
}

// The cross is drawn only while a point is set, yet the text is shown either way, so the caller
// passes wording for the unset case too. True means the cross was clicked; the point is the
// caller's to clear.
bool base_point_row(Ui& u, std::string_view text, bool set) {
  bool clear = false;
  kit::labelled_row(u, ui("Point de base", "Base point"), [&](Ui& right) {
    if (set) clear = cross_button(right, "clear-base-point");
    (void)right.label(text, body_font(right), theme::active_palette().text());
  });
  return clear;
}

// The index makes each cross's name unique within the list. Removal is left to the caller, and the
// names of later points shift down by one once it is done.
bool drill_point_row(Ui& u, std::size_t index, std::string_view text) {
  bool remove = false;
  kit::labelled_row(u, text, [&](Ui& right) { remove = cross_button(right, "remove-point/" + std::to_string(index)); });
  return remove;
}

bool drill_plane_row(Ui& u, std::string_view text, bool set) {
  bool clear = false;
  kit::labelled_row(u, ui("Plan de percage", "Drilling plane"), [&](Ui& right) {
    if (set) clear = cross_button(right, "clear-drill-plane");
    (void)right.label(text, body_font(right), theme::active_palette().text());
  });
  return clear;
}

bool drill_standard_row(Ui& u, app::HoleStandardChoice& choice) {
  using C = app::HoleStandardChoice;
  (void)u.label(ui("Norme", "Standard"), body_font(u), theme::active_palette().text_secondary());
  return choice_of<C>(u, choice, {{C::Free, ui("Libre", "Free")},
                                  {C::Tapped, ui("Taraude", "Tapped")},
                                  {C::Clearance, ui("Passage", "Clearance")}});
}

bool rib_thickness_at_row(Ui& u, bool& from_top) {
  (void)u.label(ui("Epaisseur mesuree", "Thickness at"), body_font(u), theme::active_palette().text_secondary());
  // The flag itself is the choice: false is the bottom, true the top.
  return choice_of<bool>(u, from_top, {{false, ui("En bas", "Bottom")}, {true, ui("En haut", "Top")}});
}

void header_value_row(Ui& u, std::string_view label, std::string_view value) {
  kit::labelled_row(u, label, [&](Ui& right) {
    const pennox::Response r = right.label(value, body_font(right), theme::active_palette().text());
    // Registered under the displayed value, not the row's label, so the name changes with the
    // value.
    widgets::register_widget(right, "label", value, r);
  });
}

void info_callout(Ui& u, std::string_view text) {
  u.add_space(2.0f);
  (void)widgets::show_callout(u, widgets::StatusKind::Info, text);
  u.add_space(2.0f);
}

// An empty list means the whole sketch, so that state shows a hint and has no button. Curves are
// not added here; the row can only go back to the whole sketch by emptying the list.
bool curve_choice_row(Ui& u, std::vector<std::string>& curves) {
  if (curves.empty()) {
    info_callout(u, ui("Courbes : toute l'esquisse. Cliquez une courbe dans la vue pour la choisir ; Ctrl + clic ajoute "
                       "ou retire une courbe voisine, double clic prend toutes les courbes qui se suivent.",
                       "Curves: whole sketch. Click a curve in the view to choose it; Ctrl + click adds or removes an "
                       "adjacent curve, double click takes every curve that follows."));
    return false;
  }
  std::string text = std::to_string(curves.size()) + " (";
  // A space goes before each name but the first: curves "a" and "b" give "2 (a b)".
  for (std::size_t i = 0; i < curves.size(); ++i) text += (i ? " " : "") + curves[i];
  text += ")";
  bool changed = false;
  kit::labelled_row(u, ui("Courbes", "Curves"), [&](Ui& right) {
    changed = take_button(right, "whole-sketch-curves", ui("Toute l'esquisse", "Whole sketch"), true);
    (void)right.label(text, body_font(right), theme::active_palette().text());
  });
  // Cleared after the row is drawn, so the frame of the click still shows the old names and the
  // hint appears on the next call.
  if (changed) curves.clear();
  return changed;
}

// Follows the same rule as the curves: no stored points means the whole sketch. Only the number of
// chosen profiles is shown, since they are held as points and have no names to list.
bool closed_profile_choice_row(Ui& u, std::vector<doc::Vec2>& profiles) {
  if (profiles.empty()) {
    info_callout(u, ui("Profil : toute l'esquisse (profils ouverts ignores). Cliquez un profil ferme dans la vue pour le "
                       "choisir, d'autres pour les ajouter.",
                       "Profile: whole sketch (open profiles ignored). Click a closed profile in the view to choose "
                       "it, others to add them."));
    return false;
  }
  const std::string text = std::to_string(profiles.size()) + " " + std::string(ui("choisi(s)", "chosen"));
  bool changed = false;
  kit::labelled_row(u, ui("Profils fermes", "Closed profiles"), [&](Ui& right) {
    changed = take_button(right, "whole-sketch-profiles", ui("Toute l'esquisse", "Whole sketch"), true);
    (void)right.label(text, body_font(right), theme::active_palette().text());
  });
  if (changed) profiles.clear();
  return changed;
}

}  // namespace vx::gui::dialogs
