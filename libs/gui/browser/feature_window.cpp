/*
 * Draws the floating window of the feature being edited and turns what the user does there into
 * document edits. Each frame works on a copy of the stored feature: the rows change the copy and
 * note an outcome, while buttons that need a wider change only raise deferred flags or return an
 * action. Once the area is closed, the measured heights are stored for the next frame's placement,
 * then the copy, the parameter bindings and one deferred step or bar action are applied in that
 * order. An answer from the title row takes another path and skips those commits. The dialog
 * session carries the window's side, heights and active edge set from one frame to the next.
 */
#include "gui/browser/feature_window.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "app/assembly/in_place.hpp"
#include "app/base/feature_icon.hpp"
#include "app/browser/browser_action.hpp"
#include "app/browser/import_items.hpp"
#include "app/browser/window_move.hpp"
#include "app/dialogs/dialog_session.hpp"
#include "app/dialogs/feature_window.hpp"
#include "app/dialogs/param_rules.hpp"
#include "app/dialogs/reference_labels.hpp"
#include "app/edit/edits.hpp"
#include "app/selection/selection.hpp"
#include "app/state/app_state.hpp"
#include "app/state/dialog_session.hpp"
#include "app/state/interface_state.hpp"
#include "app/view/view_state.hpp"
#include "doc-model/document/document.hpp"
#include "gui/dialogs/body_panel.hpp"
#include "gui/dialogs/construct_ui.hpp"
#include "gui/dialogs/face_rows.hpp"
#include "gui/dialogs/feature_panel.hpp"
#include "gui/dialogs/feature_params.hpp"
#include "gui/dialogs/feature_rows.hpp"
#include "gui/kit/dialog_rows.hpp"
#include "gui/kit/panel_title.hpp"
#include "gui/kit/tooltip.hpp"
#include "gui/kit/value_rows.hpp"
#include "pennox/core/panels.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/callouts.hpp"
#include "pennox/widgets/drag_field.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/labels.hpp"
#include "pennox/widgets/fields.hpp"
#include "pennox/widgets/scroll.hpp"
#include "pennox/widgets/slider.hpp"

namespace vx::browser {
namespace {

using pennox::Ui;
using gui::dialogs::RowOutcome;
namespace fk = doc::feature_kind;
namespace dlg = gui::dialogs;
// The French text comes first and the English second at each call; swapping them would compile
// without a word, both being string views.
std::string_view tr(std::string_view fr, std::string_view en) { return i18n::ui(fr, en); }

// A bounded row of the window, laid out left to right.
Ui bounded_row(Ui& ui, float height, pennox::Layout layout = pennox::Layout::row()) {
  // The row is cut to the space left: with 20 points available, a 30 point row is 20 high. The
  // caller fills the child and then hands it back with take, as the row is made from the available
  // rect without claiming it here.
  const pennox::Rect a = ui.available_rect();
  return ui.child(pennox::Rect{a.x0, a.y0, a.x1, std::min(a.y1, a.y0 + height)}, layout);
}

// An icon-and-text button on a row of its own, registered under `id`.
bool action_button(Ui& ui, std::string_view id, std::string_view icon, std::string_view text) {
  // The click is read from the response after the row has been handed back, so the layout moves on
  // whether or not the button was pressed.
  Ui row = bounded_row(ui, 30.0f);
  const pennox::Response r = widgets::icon_text_button(row, icon, text);
  widgets::register_widget(row, "button", id, r);
  ui.take(row);
  return r.clicked;
}

// What a kind's rows share while they draw. It holds references only, so it must not outlive the
// kind_section call that builds it; a change to the outcome through it is a change to the frame's
// own.
struct Section {
  app::AppState& app;
  Ui& ui;
  PropertyFrame& f;
  // The minimum comes before the speed here but after it in bound_value_row, so the two are
  // swapped on the way through. The key names the value for its parameter binding, and the row's
  // result is folded into the outcome instead of replacing what earlier rows reported.
  void number(std::string_view label, std::string_view key, double& value, double min, double speed = 0.1) {
    f.outcome = dlg::later(f.outcome, dlg::bound_value_row(f.bind, ui, label, key, value, speed, min));
  }
  // Folds a yes or no row into the outcome, for choices and check boxes that have no half-finished
  // state to report.
  void edited(bool changed) { f.outcome = dlg::edited_if(f.outcome, changed); }
  void space(float points) { ui.add_space(points); }
  void hint(std::string_view text) { dlg::info_callout(ui, text); }
  void value(std::string_view label, std::string_view text) { dlg::header_value_row(ui, label, text); }
};

// The sketch's geometry is not edited here: the offset is the one value that changes in place, and
// the button asks for the sketch editor through a deferred flag, read after the window has been
// drawn.
void sketch_section(Section& s, doc::SketchFeature& sketch) {
  const doc::Part* part = app::active_part_record(s.app);
  s.value(tr("Plan", "Plane"), part ? app::sketch_plane_text(*part, sketch.plane) : std::string());
  // Only a sketch on a base plane has an offset of its own; other planes get no such row. The
  // negative minimum lets it lie on either side of the plane.
  if (auto* base = std::get_if<doc::sketch_plane::Base>(&sketch.plane))
    s.number(tr("Decalage", "Offset"), "offset", base->offset, -dlg::kMaxValue);
  s.value(tr("Contraintes", "Constraints"), std::to_string(sketch.sketch.constraints.size()));
  s.space(6.0f);
  if (action_button(s.ui, "property-edit-sketch", "pencil", tr("Editer l'esquisse", "Edit sketch")))
    s.f.deferred.edit_sketch = true;
}

// One branch draws the sizes of the shape held, then the position and the operation follow for all
// shapes. Sizes start at 0.001 so that a solid cannot be made flat, while positions may be
// negative.
void primitive_section(Section& s, doc::PrimitiveFeature& p) {
  namespace pr = doc::primitive;
  const std::string_view height = tr("Hauteur", "Height"), radius = tr("Rayon", "Radius");
  if (auto* box = std::get_if<pr::Box>(&p.shape)) {
    s.number(tr("Largeur", "Width"), "width", box->width, 0.001);
    s.number(tr("Profondeur", "Depth"), "depth", box->depth, 0.001);
    s.number(height, "height", box->height, 0.001);
  } else if (auto* cylinder = std::get_if<pr::Cylinder>(&p.shape)) {
    s.number(radius, "radius", cylinder->radius, 0.001);
    s.number(height, "height", cylinder->height, 0.001);
  } else if (auto* sphere = std::get_if<pr::Sphere>(&p.shape)) {
    s.number(radius, "radius", sphere->radius, 0.001);
  } else if (auto* cone = std::get_if<pr::Cone>(&p.shape)) {
    // Either cone radius may go down to 0, unlike the other sizes, so that the cone can end in a
    // point.
    s.number(tr("Rayon bas", "Bottom r."), "bottom_radius", cone->bottom_radius, 0.0);
    s.number(tr("Rayon haut", "Top r."), "top_radius", cone->top_radius, 0.0);
    s.number(height, "height", cone->height, 0.001);
  } else if (auto* torus = std::get_if<pr::Torus>(&p.shape)) {
    s.number(tr("Grand rayon", "Major r."), "major_radius", torus->major_radius, 0.001);
    s.number(tr("Petit rayon", "Minor r."), "minor_radius", torus->minor_radius, 0.001);
  }
  s.number("X", "x", p.translation[0], -dlg::kMaxValue);
  s.number("Y", "y", p.translation[1], -dlg::kMaxValue);
  s.number("Z", "z", p.translation[2], -dlg::kMaxValue);
  s.edited(dlg::operation_choice(s.ui, p.op));
}

// A selectable list button: the main list or an edge set, lit while it is the active one.
bool set_button(Ui& ui, std::string_view id, const std::string& text, bool on) {
  // The fill is the one sign of the active button, and the same flag is registered with the widget
  // so that both tell the same state.
  const theme::Palette& p = theme::active_palette();
  widgets::ButtonOptions b;
  b.text = text;
  b.text_color = p.text();
  b.fill = on ? p.accent_soft() : pennox::kTransparent;
  b.no_stroke = true;
  b.radius = 4.0f;
  const pennox::Response r = widgets::button(ui, b);
  widgets::register_widget(ui, "button", id, r, on);
  return r.clicked;
}

// Serves fillets and chamfers alike; the flag picks the styles offered and the wording. Top to
// bottom: the style, its one or two values, the main edge list, then the sets with a value of
// their own.
void finish_section(Section& s, doc::FinishFeature& finish, bool chamfer) {
  using B = doc::BlendStyle;
  // The choice is made on a local copy, so choose_finish_style still finds the old style in the
  // feature when it is given the new one.
  B style = finish.style;
  const bool changed = chamfer ? dlg::choice_of<B>(s.ui, style,
                                                   {{B::Equal, tr("Egale", "Equal")},
                                                    {B::TwoDistances, tr("2 distances", "Two distances")},
                                                    {B::DistanceAngle, "Dist. + angle"}})
                               : dlg::choice_of<B>(s.ui, style, {{B::Equal, "Constant"}, {B::Variable, "Variable"}});
  if (changed) {
    app::choose_finish_style(finish, style);
    s.f.outcome = RowOutcome::Edited;
  }
  // The labels follow the style just chosen, in the same frame. A chamfer by distance and angle
  // reads "Distance" then "Angle (deg)"; a constant fillet reads "Radius" and leaves the second
  // label empty.
  std::string_view first = "Distance", second;
  if (finish.style == B::Variable) first = tr("Rayon de debut", "Start radius");
  else if (finish.style == B::TwoDistances) first = "Distance 1";
  else if (!chamfer) first = tr("Rayon", "Radius");
  s.number(first, "value", finish.value, 0.001, 0.05);
  if (finish.style == B::Variable) second = tr("Rayon de fin", "End radius");
  else if (finish.style == B::TwoDistances) second = "Distance 2";
  else if (finish.style == B::DistanceAngle) second = "Angle (deg)";
  // An empty second label means the style has one value, so both the second field and the flip box
  // are left out.
  if (!second.empty()) {
    s.number(second, "value2", finish.value2, 0.001, finish.style == B::DistanceAngle ? 0.5 : 0.05);
    // The field is given no upper bound, so an angle is capped here before the copy is committed:
    // 120 typed becomes 89. A second distance or radius shares the same member and is not capped.
    if (finish.style == B::DistanceAngle) finish.value2 = std::min(finish.value2, 89.0);
    s.edited(dlg::checkbox_row(s.ui, "finish-flip", tr("Inverser le cote", "Flip side"), finish.flip));
  }
  // An empty list rounds no edge (the feature leaves the body as it is), so it reads 0, never "all".
  s.value(tr("Aretes", "Edges"), std::to_string(finish.edges.size()));
  s.space(4.0f);
  {
    Ui row = bounded_row(s.ui, 30.0f);
    if (dlg::selected_edges_button(row, app::selected_edge_refs(s.app), finish.edges))
      s.f.outcome = RowOutcome::Edited;
    s.ui.take(row);
  }
  s.space(6.0f);
  (void)s.ui.label(tr("Groupes d'aretes (valeur propre)", "Edge sets (own value)"),
                   widgets::font(s.ui, theme::PROPORTIONAL, 12.0f), theme::active_palette().text_secondary());
  // A reference into the dialog session, so a click on a button below lasts to the next frame. 0
  // stands for the main list and k + 1 for sets[k], the same numbering as in the widget ids.
  std::size_t& active_set = s.app.dialog->edge_set;
  // With 2 sets and a stored index of 5, the last set, number 2, is lit.
  const std::size_t active = std::min(active_set, finish.sets.size());  // shown clamped, not written back
  {
    Ui row = bounded_row(s.ui, kit::kDialogRowHeight);
    const std::string text = fmt::format("{} {} : {}", tr("Principal", "Main"), widgets::trimmed_number(finish.value, 6),
                                         app::edge_count_text(finish.edges.size()));
    if (set_button(row, "edge-set:0", text, active == 0)) active_set = 0;
    s.ui.take(row);
  }
  // The set to remove is only noted in the loop and dropped after it: erasing at once would shift
  // the later sets while their rows are still being drawn. It holds the plain index k, not the
  // button's k + 1.
  std::optional<std::size_t> drop;
  for (std::size_t k = 0; k < finish.sets.size(); ++k) {
    Ui row = bounded_row(s.ui, kit::kDialogRowHeight);
    const std::string text =
        fmt::format("{} {} : {}", tr("Groupe", "Set"), k + 1, app::edge_count_text(finish.sets[k].edges.size()));
    if (set_button(row, fmt::format("edge-set:{}", k + 1), text, active == k + 1)) active_set = k + 1;
    // Laid out from the right, so the remove button, added first, stands at the far end and the
    // value field at its left.
    Ui right = row.child(row.available_rect(), pennox::Layout::rtl());
    const pennox::Response remove = widgets::small_icon_button(right, "x", theme::active_palette().text_muted());
    widgets::register_widget(right, "button", fmt::format("edge-set-remove:{}", k + 1), remove);
    kit::tooltip(right, remove, tr("Retirer le groupe", "Remove the set"));
    if (remove.clicked) drop = k;
    s.f.outcome = dlg::later(s.f.outcome, dlg::drag_value(right, fmt::format("edge-set-value:{}", k + 1), finish.sets[k].value,
                                                          80.0f, {.speed = 0.05, .min = 0.001, .max = dlg::kMaxValue}));
    // The inner child goes back to the row before the row goes back to the window, so that the
    // row's extent includes the button and the field.
    row.take(right);
    s.ui.take(row);
  }
  if (drop) {
    // Passed the active index too, since removing a set changes the number of those after it.
    app::remove_edge_set(finish, *drop, active_set);
    s.f.outcome = RowOutcome::Edited;
  }
  {
    Ui row = bounded_row(s.ui, 30.0f);
    const pennox::Response add = widgets::icon_text_button(row, "", tr("+ Groupe a valeur propre", "+ Set with its own value"));
    widgets::register_widget(row, "button", "edge-set-add", add);
    if (add.clicked) {
      app::add_edge_set(finish, active_set);
      s.f.outcome = RowOutcome::Edited;
    }
    s.ui.take(row);
  }
  if (!finish.sets.empty())
    s.hint(tr("Les clics dans la vue ajoutent l'arete au groupe actif (et la retirent des autres). Les groupes sont "
              "arrondis l'un apres l'autre, du plus grand au plus petit (pas de conge en coin).",
              "Clicks in the view add the edge to the active set (and remove it from the others). The sets are "
              "rounded one after the other, largest first (no corner setback)."));
}

// The shell's and the face deletion's rows are the dialogs' own: thickness, side, click mode, walls and open
// faces; the faces to delete with those the deletion cannot remove in red.
void shell_section(Section& s, doc::ShellFeature& shell) {
  // The dialogs' rows get the feature's id beside the shell, as they work from the copy and not
  // from the stored feature.
  s.f.outcome = dlg::later(s.f.outcome, dlg::shell_rows(s.app, s.ui, s.f.copy.id, shell, s.f.bind));
}

void delete_face_section(Section& s, doc::DeleteFaceFeature& d) {
  s.f.outcome = dlg::later(s.f.outcome, dlg::delete_face_rows(s.app, s.ui, s.f.copy.id, d));
}

// The rows change the copy's item, options and operation; the two link buttons at the end raise
// deferred flags, because replacing an import changes the feature's very kind, which cannot be
// done while its rows are drawing.
void import_section(Section& s, doc::ImportFeature& import) {
  {
    // The row shows the bare file name to fit the window; the full path is in the tooltip.
    const std::string name = std::filesystem::path(import.path).filename().string();
    Ui row = bounded_row(s.ui, kit::kDialogRowHeight);
    (void)row.label(tr("Fichier", "File"), widgets::font(row, theme::PROPORTIONAL, 12.0f), theme::active_palette().text_secondary());
    Ui right = row.child(row.available_rect(), pennox::Layout::rtl());
    const pennox::Response label =
        right.label(name, widgets::font(right, theme::PROPORTIONAL, 12.0f), theme::active_palette().text());
    kit::tooltip(right, label, import.path);
    row.take(right);
    s.ui.take(row);
  }
  const std::string_view formats[] = {"STEP", "IGES", "STL"};
  // The format's number indexes the table and is held to 2, so a value past the last name reads
  // "STL" and does not run off the array.
  s.value("Format", formats[std::min<std::size_t>(static_cast<std::size_t>(import.format), 2)]);
  // The names read from the file live in the browser state, made on first use, so they outlast the
  // frame and the file need not be read again for each one.
  std::shared_ptr<app::ImportItems>& kept = s.app.browser->import_items;
  if (!kept) kept = std::make_shared<app::ImportItems>();
  const std::optional<std::vector<std::string>>& read = app::import_item_names(*kept, import);
  // While the file is read again under new options, the row lists what the last read found.
  if (const std::optional<std::vector<std::string>>& names = read ? read : kept->earlier) {
    // Entry 0 is the whole file, so the file's items are shifted by one: item 2 is entry 3, and no
    // item at all is entry 0.
    std::vector<std::string> items{std::string(tr("Tout le fichier", "Whole file"))};
    items.insert(items.end(), names->begin(), names->end());
    std::size_t index = import.item ? static_cast<std::size_t>(*import.item) + 1 : 0;
    // An item the file no longer holds is shown as it is named until another is chosen.
    if (index >= items.size()) {
      // With 2 names the list has 3 entries; a stored item 5 would be entry 6, so its label is
      // added as entry 3 and shown there.
      items.push_back(app::import_item_label(*names, import.item));
      index = items.size() - 1;
    }
    // A choice counts only up to the number of names, so picking the extra entry of an item that
    // is gone changes nothing. The feature's id in the widget's name keeps the lists of two
    // imports apart.
    kit::labelled_row(s.ui, tr("Element", "Item"), [&](Ui& right) {
      if (widgets::drop_down(right, fmt::format("import-item{}", s.f.copy.id.value), index, items, 150.0f) &&
          index <= names->size()) {
        import.item = index == 0 ? std::nullopt : std::optional<doc::Index>(index - 1);
        s.f.outcome = RowOutcome::Edited;
      }
    });
  }
  s.edited(dlg::checkbox_row(s.ui, "import-heal", tr("Reparer la geometrie (ShapeFix)", "Heal geometry (ShapeFix)"),
                             import.options.heal));
  // Drawn with drag_value and not through number, so the tolerance has no binding key and takes a
  // plain value, from 1e-9 to 1.
  kit::labelled_row(s.ui, "Tolerance", [&](Ui& right) {
    s.f.outcome = dlg::later(s.f.outcome, dlg::drag_value(right, "import-tolerance", import.options.tolerance,
                                                          kit::kDialogFieldWidth,
                                                          {.speed = 1e-6, .min = 1e-9, .max = 1.0, .decimals = 8}));
  });
  s.edited(dlg::operation_choice(s.ui, import.op));
  s.hint(tr("Fichier modifie sur le disque : Reconstruire (Ctrl G) le relit.",
            "File changed on disk: Rebuild (Ctrl G) reloads it."));
  s.space(6.0f);
  {
    Ui row = bounded_row(s.ui, 30.0f);
    const pennox::Response r =
        widgets::icon_text_button(row, "scissors", tr("Couper le lien vers le fichier", "Break the link to the file"));
    widgets::register_widget(row, "button", "property-break-link", r);
    kit::tooltip(row, r,
                 tr("Remplace l'import par un solide stocke dans le document : il ne depend plus du fichier",
                    "Replaces the import by a solid stored in the document: it no longer depends on the file"));
    if (r.clicked) s.f.deferred.break_link = true;
    s.ui.take(row);
  }
  {
    Ui row = bounded_row(s.ui, 26.0f);
    const pennox::Response r = widgets::flat_icon_text_button(
        row, "", tr("Couper les liens de tous les imports", "Break the links of every import"));
    widgets::register_widget(row, "button", "property-break-all-links", r);
    if (r.clicked) s.f.deferred.break_all_links = true;
    s.ui.take(row);
  }
}

void solid_section(Section& s, doc::SolidFeature& solid) {
  // The origin is left out when none was recorded, so that no empty row shows.
  if (!solid.source.empty()) s.value(tr("Origine", "Origin"), solid.source);
  s.value(tr("Donnees", "Data"), app::solid_data_text(solid));
  s.edited(dlg::operation_choice(s.ui, solid.op));
  s.hint(tr("Solide stocke dans le document : il ne depend plus d'aucun fichier.",
            "Solid stored in the document: it no longer depends on any file."));
}

// Shows the cage and the body as text; only the smoothness and the operation are edited here, the
// shape itself through the deferred form editor.
void form_section(Section& s, doc::FormFeature& form) {
  s.value("Cage", app::form_cage_text(form));
  s.value(tr("Corps", "Body"), app::form_body_text(form));
  kit::labelled_row(s.ui, tr("Lissage", "Smoothness"), [&](Ui& right) {
    // A stored level outside 1 to 4 is shown at the nearest end but not written back until the
    // slider is used.
    const std::uint32_t shown = std::clamp<std::uint32_t>(form.smoothness, 1, 4);
    // The slider shows no number: the level stands at its right.
    (void)kit::value_label(right, std::to_string(shown));
    right.add_space(6.0f);
    double level = shown;
    if (widgets::slider(right, "form-smoothness", level, 1.0, 4.0, 120.0f)) {
      // The slider moves smoothly while the level is a whole number: 2.6 rounds to 3. The clamp
      // keeps the result within the slider's ends.
      const auto next = static_cast<std::uint32_t>(std::clamp(std::lround(level), 1L, 4L));
      // Dragging within one step gives the same level again, and comparing first avoids a commit
      // for it.
      if (next != form.smoothness) {
        form.smoothness = next;
        s.f.outcome = RowOutcome::Edited;
      }
    }
  });
  s.edited(dlg::operation_choice(s.ui, form.op));
  s.space(6.0f);
  if (action_button(s.ui, "property-edit-form", "pencil", tr("Modifier la forme", "Edit form"))) s.f.deferred.edit_form = true;
}

// Counts only, hence the const reference: points, curves and points with an anchor. Changes go
// through the 3D sketch editor.
void sketch3d_section(Section& s, const doc::Sketch3dFeature& sketch) {
  const auto attached = std::ranges::count_if(sketch.points, [](const doc::Point3d& p) { return p.anchor.has_value(); });
  s.value("Points", std::to_string(sketch.points.size()));
  s.value(tr("Courbes", "Curves"), std::to_string(sketch.curves.size()));
  s.value(tr("Points accroches", "Attached points"), std::to_string(attached));
  s.space(6.0f);
  if (action_button(s.ui, "property-edit-sketch3d", "pencil", tr("Editer l'esquisse 3D", "Edit 3D sketch")))
    s.f.deferred.edit_sketch3d = true;
}

// "Esquisse" / "Sketch" and the sketch's name, "F" and its id when the part has no such feature, and
// "(a choisir)" / "(to pick)" while none is chosen: a feature added with no sketch selected waits for a pick.
void sketch_row(Section& s, doc::FeatureId sketch) {
  s.value(tr("Esquisse", "Sketch"), app::construction_label(s.app, sketch));
}

// The rows depend on the limit, so it is chosen first and the rest reads the new one in the same
// frame: depths for a distance, a target for "To", an end offset for "To" and "Next", neither for
// "All".
void extrude_section(Section& s, doc::ExtrudeFeature& x) {
  namespace el = doc::extrude_limit;
  sketch_row(s, x.sketch);
  std::size_t limit = app::extrude_limit_option(x.limit);
  if (dlg::choice_of<std::size_t>(s.ui, limit, {{0, "Distance"}, {1, tr("Tout", "All")}, {2, tr("Jusqu'a", "To")},
                                                {3, tr("Suivante", "Next")}})) {
    app::choose_extrude_limit(x, limit);
    s.f.outcome = RowOutcome::Edited;
  }
  if (std::holds_alternative<el::Next>(x.limit))
    s.hint(tr("S'arrete a la premiere face du corps rencontree dans le sens choisi (normal ou inverse).",
              "Stops at the first body face met in the chosen direction (normal or reversed)."));
  s.number(tr("Decalage de depart", "Start offset"), "start", x.start, -dlg::kMaxValue);
  s.edited(dlg::closed_profile_choice_row(s.ui, x.profiles));
  // Taken after the limit choice: changing the variant's alternative would leave an earlier
  // pointer into it dangling.
  if (auto* to = std::get_if<el::To>(&x.limit)) {
    const app::DialogChoices choices = app::dialog_choices(s.app, s.f.copy.id);
    s.edited(dlg::ref_choice_row(s.ui, fmt::format("extrude-to{}", s.f.copy.id.value), tr("Jusqu'a", "Up to"),
                                 to->value, choices.planes, app::plane_ref_label(s.app, to->value), false));
    s.hint(tr("Ou cliquez dans la vue un plan ou une face : une face plane vaut                              son plan, "
              "une face courbe doit couper toute l'extrusion.",
              "Or click a plane or a face in the view: a planar face stands for                              its "
              "plane, a curved face must cut the whole extrusion."));
  }
  if (std::holds_alternative<el::To>(x.limit) || std::holds_alternative<el::Next>(x.limit)) {
    s.number(tr("Decalage d'arrivee", "End offset"), "end_offset", x.end_offset, -dlg::kMaxValue);
    s.hint(tr("Positif : l'extrusion depasse la cible ; negatif : elle s'arrete avant.",
              "Positive: the extrusion goes past the target; negative: it stops short."));
  }
  const bool distance = std::holds_alternative<el::Distance>(x.limit);
  // Read before the side choice below, so a new side changes the depth rows on the next frame.
  const bool two = x.extent == doc::Extent::TwoSides;
  if (distance)
    s.number(two ? tr("Cote 1", "Side 1") : tr("Profondeur", "Depth"), "depth", x.depth, two ? 0.0 : 0.001);
  s.number(tr("Depouille (deg)", "Taper (deg)"), "taper", x.taper, -89.0, 0.5);
  if (distance && two) s.number(tr("Cote 2", "Side 2"), "depth2", x.depth2, 0.0);
  s.space(4.0f);
  // A local copy again, so choose_extrude_side can compare the side picked with the one the
  // feature still has.
  doc::Extent extent = x.extent;
  if (dlg::extrude_side_choice(s.ui, extent)) {
    app::choose_extrude_side(x, extent);
    s.f.outcome = RowOutcome::Edited;
  }
  s.edited(dlg::operation_choice(s.ui, x.op));
}

void revolve_section(Section& s, doc::RevolveFeature& v) {
  sketch_row(s, v.sketch);
  s.number("Angle (deg)", "angle", v.angle, 0.1, 1.0);
  // The field sets only the lower bound; a full turn is the upper one, so 400 typed becomes 360.
  v.angle = std::min(v.angle, 360.0);
  s.edited(dlg::closed_profile_choice_row(s.ui, v.profiles));
  const doc::Part* part = app::active_part_record(s.app);
  if (!part) return;
  // More than one centerline leaves the axis ambiguous, so the warning appears from 2 on; with
  // none or one there is nothing to say.
  if (const std::size_t lines = app::revolve_centerlines(*part, v); lines > 1) {
    const std::string text = fmt::format(
        fmt::runtime(tr("L'esquisse a {} traits d'axe : le premier sert d'axe. Gardez-en un seul, ou choisissez un "
                        "axe de construction.",
                        "The sketch has {} centerlines: the first one is used. Keep only one, or pick a construction "
                        "axis.")),
        lines);
    const pennox::Response r = widgets::wrapped_label(s.ui, text, theme::active_palette().warning());
    widgets::register_widget(s.ui, "label", "revolve-centerlines", r);
  }
  s.space(4.0f);
  // The options and their labels are built in the same order, so the index picked in the list is
  // also the index into the options.
  const std::vector<app::AxisOption> options = app::revolve_axis_options(*part, s.f.copy.id);
  std::vector<std::string> labels;
  for (const app::AxisOption& o : options) labels.push_back(o.label);
  std::size_t index = app::revolve_axis_option(options, v.axis);
  // The axis changes only for an index within the options and an axis that differs, so choosing
  // the current entry again makes no edit.
  kit::labelled_row(s.ui, tr("Axe", "Axis"), [&](Ui& right) {
    if (widgets::drop_down(right, fmt::format("revolve-axis{}", s.f.copy.id.value), index, labels, 150.0f) &&
        index < options.size() && !(options[index].axis == v.axis)) {
      v.axis = options[index].axis;
      s.f.outcome = RowOutcome::Edited;
    }
  });
  s.edited(dlg::operation_choice(s.ui, v.op));
}

// The button is offered only to constructions that yield planes; axes and points have no plane to
// sketch on.
void construction_section(Section& s) {
  if (app::feature_object_kind(s.f.copy) != doc::ObjectKind::Planes) return;
  s.space(6.0f);
  if (action_button(s.ui, "property-sketch-on-plane", "pencil-ruler", tr("Esquisser sur ce plan", "Sketch on this plane")))
    s.f.deferred.sketch_on_plane = true;
}

// The kinds whose rows the feature dialogs already draw: the parameter kinds.
bool dialog_rows_kind(const doc::FeatureKind& kind) { return dlg::has_params_section(kind); }

// Sends the copy to the rows of its kind. The parameter kinds leave early with the dialogs' rows;
// the others share a Section. Each pointer taken from the variant leads into the copy, so the rows
// edit it in place, and a kind with no branch draws nothing.
void kind_section(app::AppState& app, Ui& ui, PropertyFrame& f) {
  if (dialog_rows_kind(f.copy.kind)) {
    f.outcome = dlg::later(f.outcome, dlg::feature_rows(app, ui, f.copy, f.bind));
    return;
  }
  Section s{app, ui, f};
  doc::FeatureKind& kind = f.copy.kind;
  if (auto* k = std::get_if<fk::Sketch>(&kind)) sketch_section(s, k->value);
  else if (auto* e = std::get_if<fk::Extrude>(&kind)) extrude_section(s, e->value);
  else if (auto* r = std::get_if<fk::Revolve>(&kind)) revolve_section(s, r->value);
  else if (std::holds_alternative<fk::Combine>(kind) || std::holds_alternative<fk::RemoveBody>(kind))
    f.outcome = dlg::later(f.outcome, dlg::body_operation_panel(app, ui, f.copy));
  else if (auto* p = std::get_if<fk::Primitive>(&kind)) primitive_section(s, p->value);
  else if (auto* fi = std::get_if<fk::Fillet>(&kind)) finish_section(s, fi->value, false);
  else if (auto* ch = std::get_if<fk::Chamfer>(&kind)) finish_section(s, ch->value, true);
  else if (auto* sh = std::get_if<fk::Shell>(&kind)) shell_section(s, sh->value);
  else if (auto* d = std::get_if<fk::DeleteFace>(&kind)) delete_face_section(s, d->value);
  else if (auto* i = std::get_if<fk::Import>(&kind)) import_section(s, i->value);
  else if (auto* so = std::get_if<fk::Solid>(&kind)) solid_section(s, so->value);
  else if (auto* fo = std::get_if<fk::Form>(&kind)) form_section(s, fo->value);
  else if (auto* k3 = std::get_if<fk::Sketch3d>(&kind)) sketch3d_section(s, k3->value);
  else if (auto* c = std::get_if<fk::Construction>(&kind)) {
    // The construction's own rows come first, so the plane test that follows sees the copy as they
    // left it.
    f.outcome = dlg::later(f.outcome, dlg::construct_ui(app, ui, f.copy.id, c->value, f.bind));
    construction_section(s);
  }
}

// The open dialog's feature, when it is the selected one of the active part.
const doc::Feature* open_feature(const app::AppState& app) {
  const std::optional<doc::FeatureId> open = app::dialog_feature(app);
  if (!open || app.selected_feature != open) return nullptr;
  const doc::Part* part = app::active_part_record(app);
  return part ? doc::find_feature(*part, *open) : nullptr;
}

}  // namespace

// The state rows take the outcome so far and return the new one; the kind's rows then fold theirs
// into it, which is why this order must stay.
void feature_property_rows(app::AppState& app, Ui& ui, PropertyFrame& f) {
  f.outcome = dlg::feature_state_rows(app, ui, f.copy, f.outcome);
  kind_section(app, ui, f);
}

// Only reports the button clicked; the caller applies it once the window is drawn, because moving
// or deleting the feature here would change the list under the rows.
FeatureAction feature_action_bar(Ui& ui, bool suppressed) {
  FeatureAction action = FeatureAction::None;
  struct Button {
    std::string_view id, icon, text;
    FeatureAction action;
  };
  const Button buttons[] = {
      {"feature-suppress", "eye-off", suppressed ? tr("Reactiver", "Resume") : tr("Suspendre", "Suppress"),
       FeatureAction::Suppress},
      {"feature-up", "chevron-left", tr("Monter", "Move up"), FeatureAction::Up},
      {"feature-down", "chevron-right", tr("Descendre", "Move down"), FeatureAction::Down},
      {"feature-delete", "trash-2", tr("Supprimer", "Delete"), FeatureAction::Delete},
  };
  // A button that would reach past the window's side starts the next row.
  const pennox::Style& style = ui.style();
  const pennox::FontId font = style.font("Button");
  // The width must be known before the button is drawn. A text 50 wide with a padding of 6 gives
  // 13 + 4 + 50 + 12 = 79.
  const auto width = [&](const Button& b) {
    return 13.0f + 4.0f + ui.text_size(font, b.text).x + 2.0f * style.spacing.button_padding.x;
  };
  // Empty until the first button, and again after a wrap. A button is tested only against a row
  // already begun, so one wider than the window still gets a row of its own.
  std::optional<Ui> row;
  for (const Button& b : buttons) {
    // With the cursor at 250, a side at 300 and a button of 79, 329 is past 300.5 and a new row
    // starts. The half point keeps a rounding error from wrapping a button that just fits.
    if (row && row->cursor().x + width(b) > row->max_rect().x1 + 0.5f) {
      ui.take(*row);
      row.reset();
    }
    if (!row) row.emplace(bounded_row(ui, 28.0f));
    const pennox::Response r = widgets::icon_text_button_alt(*row, b.icon, b.text);
    widgets::register_widget(*row, "button", b.id, r);
    if (r.clicked) action = b.action;
    row->add_space(4.0f);
  }
  // The loop hands a row back only when it wraps, so the last one is still open here.
  if (row) ui.take(*row);
  return action;
}

// Acts on the selected feature, which is also the window's own, since the window shows only while
// the two agree. A selection that is gone from the part does nothing.
void apply_feature_action(app::AppState& app, FeatureAction action) {
  if (action == FeatureAction::None || !app.selected_feature) return;
  const doc::Part* part = app::active_part_record(app);
  if (!part) return;
  const auto it = std::ranges::find_if(part->features, [&](const doc::Feature& f) { return f.id == app.selected_feature; });
  if (it == part->features.end()) return;
  const auto position = static_cast<doc::Index>(it - part->features.begin());
  switch (action) {
    case FeatureAction::Suppress: app::toggle_suppressed(app); break;
    // Moves by one place and stops at the ends: with 3 features, position 0 cannot go up and
    // position 2 cannot go down, as 2 + 1 is not below 3.
    case FeatureAction::Up:
      if (position > 0) (void)app::move_feature(app, *app.selected_feature, position - 1);
      break;
    case FeatureAction::Down:
      if (position + 1 < part->features.size()) (void)app::move_feature(app, *app.selected_feature, position + 1);
      break;
    case FeatureAction::Delete: (void)app::delete_selection(app); break;
    case FeatureAction::None: break;
  }
}

void feature_window(app::AppState& app, pennox::Context& ctx, const pennox::Rect& view) {
  const doc::Feature* stored = open_feature(app);
  if (!stored) return;
  // The frame's working copy: the rows write to it and the document keeps its own until the
  // commits at the end, so an unchanged frame leaves the document alone.
  PropertyFrame f{*stored, dlg::binding_context(app, stored->id), RowOutcome::Unchanged, {}};
  std::uint8_t answer = 2;
  FeatureAction action = FeatureAction::None;
  app::DialogSession& session = *app.dialog;
  const std::array<float, 4> rect{view.x0, view.y0, view.x1, view.y1};
  // The size is known only after drawing, so the place comes from the heights the last frames
  // measured. With no side chosen yet the window stands at the right.
  const app::FeatureWindowPlace place =
      app::feature_window_place(rect, session.window_content_height + session.window_chrome_height, 300.0f,
                                session.window_at_left.value_or(false));
  const std::array<float, 2> corner = app::feature_window_corner(session, rect, place);
  // The View band as the last frame drew it over this view: the window's body ends above it where they meet.
  std::optional<std::array<float, 4>> band;
  // The band counts only if it was drawn over this same rect; one noted for a view of another size
  // would cut the body at the wrong height.
  if (const auto& shown = app.menus->view_band_shown; shown && shown->view == rect) band = shown->bar;
  const float limit = app::feature_window_body_limit(rect, corner[1], session.window_chrome_height, band,
                                                     {corner[0], corner[0] + place.width});
  // Starts from the stored heights, so if the area's contents do not run this frame, the old
  // values are noted again and nothing appears to have moved.
  float content = session.window_content_height;
  float shown = 0.0f;
  float chrome = session.window_chrome_height;
  pennox::Rect shown_rect;
  pennox::AreaOptions area;
  area.name = "feature-properties";
  area.id = pennox::hash_id<"feature-properties">(0);
  // Starts with no height; auto sizing lets the contents set it, while the minimum size holds the
  // width.
  area.rect = {corner[0], corner[1], corner[0] + place.width, corner[1]};
  area.layer = pennox::Layer::Floating;
  area.auto_size = true;
  area.min_size = {place.width, 0.0f};
  (void)pennox::show_area(ctx, area, pennox::Layout::column(), [&](Ui& ui) {
    // A sizing pass only measures, so another pass is asked for to draw the window at the size
    // found.
    if (ui.sizing_pass()) ctx.request_pass();
    const theme::Palette& p = theme::active_palette();
    ui.paint(pennox::Shape::filled(ui.max_rect(), p.window(), 6.0f));
    ui.paint(pennox::Shape::stroked(ui.max_rect(), p.border(), 1.0f, 6.0f));
    Ui body = ui.child(ui.available_rect().shrink(10.0f, 8.0f, 10.0f, 0.0f), pennox::Layout::column());
    pennox::Rect handle;
    answer = kit::panel_title(body, f.copy.name, {}, &handle, app::feature_icon(f.copy.kind));
    // The title row moves the window; the buttons on it came first and keep their clicks.
    const pennox::Vec2 origin = ui.max_rect().min();
    // The origin is where the window stands now, so the drag's target is a new corner and not a
    // distance. Nothing is repainted until that target differs and the session accepts the move.
    const pennox::AreaDrag drag =
        pennox::drag_area(body, handle, pennox::hash_id<"title">(area.id), origin);
    widgets::register_widget(body, "drag-handle", "feature-properties-title", drag.response);
    if (drag.moving && drag.to != origin &&
        app::move_feature_window(session, rect, {drag.to.x, drag.to.y}, place.width))
      ctx.repaint().request_now();
    body.add_space(2.0f);
    widgets::scroll_area(body, "feature-properties-body", limit, [&](Ui& inside) {
      const float top = inside.max_rect().y0;
      // What the window holds besides its body lies above it. Measured here, not from the window's size,
      // which the toolkit takes from the pass before: with the body's limit moving (the window dragged
      // lower, a view made shorter), that lag would swing the stored height from frame to frame.
      chrome = top - origin.y;
      // The title row names the feature; the rows name its kind.
      inside.add_space(4.0f);
      dlg::feature_note_callouts(app, inside, f.copy);
      feature_property_rows(app, inside, f);
      inside.add_space(8.0f);
      // The stored feature is read here, which is valid because nothing has been committed yet in
      // this frame.
      action = feature_action_bar(inside, stored->suppressed);
      // Measured from the body's top to the end of its contents, scrolled part included, so the
      // window can grow to its full need when there is room.
      content = inside.min_rect().y1 - top;
    });
    shown = std::isnan(std::min(content, limit)) ? content : std::min(content, limit);
    ui.take(body);
    ui.add_space(8.0f);
    pennox::Response whole;
    whole.rect = ui.max_rect();
    shown_rect = whole.rect;
    widgets::register_widget(ui, "window", "feature-properties", whole);
  });
  // An area that was not laid out has no width, and its rect must not replace the last place
  // known.
  if (shown_rect.width() > 0.0f)
    session.window_shown = app::DialogSession::ShownWindow{
        f.copy.id, rect, {shown_rect.x0, shown_rect.y0, shown_rect.x1, shown_rect.y1}};
  // Placed and scrolled next frame from what this one measured.
  if (app::note_feature_window_heights(session, content, chrome)) {
    // While the heights still change, the window is only redrawn; choosing a side or moving the
    // model waits for a frame where they hold, since both rest on where the window really stands.
    ctx.repaint().request_now();
  } else if (content > 0.0f && shown_rect.width() > 0.0f) {
    const std::array<float, 4> shown_at{shown_rect.x0, shown_rect.y0, shown_rect.x1, shown_rect.y1};
    // The side is an optional: unset means not chosen yet, false means chosen and staying right. A
    // window the user has dragged gets no choice at all. Without a model on screen it stays unset
    // and is tried again on a later frame.
    if (!session.window_at_left && !session.window_moved) {
      // Once it stands at its place, the window goes beside the model rather than the model beside the
      // window: a camera moved when the window opened made the next click aimed at a face hit empty space.
      // Chosen once for the edit, so that the window never moves under the pointer later on.
      if (const auto model = app::model_screen_box(app, rect)) {
        session.window_at_left = app::feature_window_goes_left(rect, shown_at, *model);
        if (*session.window_at_left) ctx.repaint().request_now();
      }
    } else if (app::set_first_model_beside_window(app, rect, shown_at)) {
      // The first solid came in framed at the view's middle, under the window at whichever side it stands.
      ctx.repaint().request_now();
    } else if (!std::exchange(session.model_set_aside, true) && session.is_new && !session.control_added &&
               !app::in_place_shown(app) &&
               app::set_shown_model_beside_window(app, rect, shown_at)) {
      // At its side the window of the user's new feature still covers the model (one about the view's middle
      // is covered from either side, a sweep's profile at the origin with it): the model goes beside it as
      // the edit starts. A control call's feature keeps the framing the call gave it; edited in place, the
      // part stands among the other components as the user framed them, whose next click the view keeps.
      ctx.repaint().request_now();
    }
  }
  const auto close = static_cast<app::DialogAnswer>(answer);
  // Taken from the copy, because the stored pointer may no longer be valid once the commits below
  // have changed the document.
  const doc::FeatureId id = f.copy.id;
  // With no answer the dialog stays open and this frame's edits are applied; any other answer goes
  // to apply_dialog_answer below and the copy is left aside.
  if (close == app::DialogAnswer::None) {
    // The feature first, its bindings second: two undo steps when a frame changes both.
    app::keep_unbound_values(app, f.copy, f.bind.changes);
    if (f.outcome != RowOutcome::Unchanged && !app::only_retyped_bindings(app, id, f.bind.changes))
      app::commit_feature_edit(app, f.copy, f.outcome == RowOutcome::Editing);
    app::commit_property_bindings(app, id, f.bind.changes);
    // A deferred step wins over the action bar, so one frame runs one or the other, and both come
    // after the values and bindings are in the document.
    if (f.deferred.any()) app::run_property_deferred(app, id, f.deferred);
    else apply_feature_action(app, action);
    return;
  }
  app::apply_dialog_answer(app, close);
}

}  // namespace vx::browser
