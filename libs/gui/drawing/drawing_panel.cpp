// The drawing side panel: the selected parts list, dimension, annotation or view, then the drawing's
// standard, the sheet's size and its title block. Each section edits a copy and stores it, when it
// differs, as one step through commit_drawing_change on a fresh copy of the drawing.
#include <algorithm>
#include <cmath>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "app/drawing/drawing_browser.hpp"
#include "app/drawing/drawing_canvas.hpp"
#include "app/drawing/drawing_commands.hpp"
#include "app/drawing/drawing_state.hpp"
#include "app/drawing/parts_list.hpp"
#include "app/drawing/sheet_painters.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/edits/drawing_frames.hpp"
#include "doc-model/edits/sheet_edits.hpp"
#include "gui/drawing/drawing_view.hpp"
#include "gui/kit/tooltip.hpp"
#include "pennox/i18n/number.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/callouts.hpp"
#include "pennox/widgets/choice.hpp"
#include "pennox/widgets/drag_field.hpp"
#include "pennox/widgets/fields.hpp"
#include "pennox/widgets/labels.hpp"
#include "pennox/widgets/rows.hpp"
#include "pennox/widgets/scroll.hpp"

namespace vx::gui::drawing {
namespace {

using pennox::Rect;
using pennox::Ui;

// Returns an owned string in the interface language, because the callers keep the result in
// vectors, pairs and step labels, where a view would depend on the lifetime of what i18n::ui
// points at.
std::string text(std::string_view fr, std::string_view en) { return std::string(i18n::ui(fr, en)); }

// One line: the label on the left, the control right-aligned in a cell 26 points high.
void control_row(Ui& column, std::string_view key, const std::function<void(Ui&)>& body) {
  // The row is a child laid over the top 28 points of the free room. The body fills a
  // right-to-left cell inside it, so the first widget it adds sits at the right edge. The body
  // runs before this function returns, which is why the callers' lambdas can capture their locals
  // by reference. allocate_rect moves the column past the line.
  const Rect room = column.available_rect();
  const Rect line{room.x0, room.y0, room.x1, room.y0 + 28.0f};
  Ui row = column.child(line, pennox::Layout::row());
  row.label(key, row.style().font("Body"), theme::active_palette().text_secondary());
  Ui right = row.child(row.available_rect(), pennox::Layout::rtl());
  body(right);
  row.take(right);
  column.allocate_rect(line);
}

pennox::Response value_row(Ui& column, std::string_view key, std::string_view value) {
  const Rect room = column.available_rect();
  const Rect line{room.x0, room.y0, room.x1, room.y0 + 22.0f};
  Ui row = column.child(line, pennox::Layout::row());
  widgets::property_row(row, key, value);
  column.allocate_rect(line);
  pennox::Response response;
  response.rect = line;
  return response;
}

// Reports the click only. The deletion is left to the caller, since a view is deleted through
// another call than a parts list, dimension or annotation.
bool delete_button(Ui& column, std::string_view label) {
  column.add_space(6.0f);
  Ui buttons = panel_row(column);
  const bool clicked = widgets::icon_text_button(buttons, "trash-2", label).clicked;
  column.take(buttons);
  return clicked;
}

// Replaces the element of the shown sheet that has the edited one's id, in a fresh copy of the drawing.
template <class Element>
void commit_element(app::AppState& app, std::vector<Element> doc::Sheet::*list, const Element& edited,
                    std::string label, bool merge) {
  // Starts from the document's present drawing and not from the copy the panel took at the start
  // of the frame, so a commit made by an earlier section in the same frame is kept. Only the
  // element with the matching id is replaced. With no drawing, or an active sheet past the end,
  // nothing is committed.
  const doc::Drawing* shown = app::shown_drawing(app);
  if (!shown || app.drawing->active_sheet >= shown->sheets.size()) return;
  doc::Drawing copy = *shown;
  for (Element& e : copy.sheets[app.drawing->active_sheet].*list)
    if (e.id == edited.id) e = edited;
  (void)app::commit_drawing_change(app, std::move(copy), std::move(label), merge);
}

// Typing extends the step the same field's typing made last, when no step came between: typing into
// another note's box, or another row, is a step of its own.
struct LastTyping {
  // Empty until the first typing, so it can't match a field's name then.
  std::string field;
  // How many steps the journal's done list held just after that typing was committed. Any other
  // count later means a step was made or undone in between.
  std::size_t steps = 0;
};

// One record for the whole panel, kept in the interface context's memory because the panel's own
// locals last a single frame. The reference lets commit_typing update the record in place.
LastTyping& last_typing(Ui& column) {
  return column.ctx().memory().get<LastTyping>(pennox::hash_id<"drawing-panel-typing">(0),
                                               LastTyping{});
}

// Commits through `commit(merge)` the edit a frame made; `typed`, the field typed into (empty: none),
// extends its own typing's step.
template <class Commit>
void commit_typing(app::AppState& app, Ui& column, const std::string& typed, bool merge, Commit&& commit) {
  // Say a first letter typed into a note brings the journal to 5 steps: the record becomes that
  // field with 5. The next letter finds the same field and still 5 steps, so it merges. If another
  // edit has brought the count to 6, or an undo to 4, the letter starts a new step. The record is
  // written after the commit, so that it counts the step just made. Edits without typing leave it
  // alone and merge only when `merge` says so.
  LastTyping& last = last_typing(column);
  const bool extends = !typed.empty() && last.field == typed && last.steps == app.journal->done.size();
  commit(extends || merge);
  if (!typed.empty()) last = {typed, app.journal->done.size()};
}

// Commits a section's edit; the field typed into names the step.
template <class Element>
void commit_typed(app::AppState& app, Ui& column, std::vector<Element> doc::Sheet::*list, const Element& edited,
                  const std::string& typed, std::string typing_label, std::string edit_label, bool dragged_on) {
  // The wrapped call runs once and before this function returns, so moving from the labels
  // captured by reference is sound. Only the label that is used is moved.
  commit_typing(app, column, typed, dragged_on, [&](bool merge) {
    commit_element(app, list, edited, typed.empty() ? std::move(edit_label) : std::move(typing_label), merge);
  });
}

// A drop-down over (value, text) pairs; true when another value was chosen.
template <class T>
bool choice_field(Ui& cell, const std::string& id, T& value, const std::vector<std::pair<T, std::string>>& options,
                  float width) {
  std::vector<std::string> items;
  // One past the last option stands for "no option matches". With Radius and Diameter offered, a
  // stored Diameter gives 1, and a value that is not offered gives 2.
  std::size_t index = options.size();
  for (std::size_t i = 0; i < options.size(); ++i) {
    items.push_back(options[i].second);
    if (options[i].first == value) index = i;
  }
  // The second test guards the array access: the index may still be the "no match" one, and
  // `value` must then stay as it was.
  if (!widgets::drop_down(cell, id, index, items, width) || index >= options.size()) return false;
  value = options[index].first;
  return true;
}

// Offered in this order, from the largest factor to the smallest. The current entry is found by
// exact comparison, so a stored scale must be the same double as the literal here to be shown as
// chosen.
constexpr std::array<double, 13> kScales{20, 10, 5, 2, 1, 0.5, 0.2, 0.1, 0.05, 0.02, 0.01, 0.005, 0.002};

// The scale's drop-down: an item is current only when exactly equal; the closed box names any scale.
bool scale_field(Ui& cell, const std::string& id, double& scale) {
  std::vector<std::string> items;
  for (double f : kScales) items.push_back(doc::format_scale(f));
  // Another scale than the thirteen is shown closed only: no entry stands for it.
  std::size_t index = static_cast<std::size_t>(std::ranges::find(kScales, scale) - kScales.begin());
  // A scale of 0.5 gives index 5. One of 0.3 gives 13, which is past the end, so the closed box
  // shows the text passed last. `scale` is written only when an entry is picked, so an unlisted
  // scale survives being displayed.
  if (!widgets::drop_down(cell, id, index, items, 130.0f, doc::format_scale(scale)) || index >= kScales.size())
    return false;
  scale = kScales[index];
  return true;
}

// Built on each call and not kept in a static, so the names follow the interface language in use.
std::vector<std::pair<doc::ViewOrientation, std::string>> orientations() {
  using O = doc::ViewOrientation;
  return {{O::Front, text("Face", "Front")},         {O::Back, text("Arriere", "Back")},
          {O::Top, text("Dessus", "Top")},           {O::Bottom, text("Dessous", "Bottom")},
          {O::Left, text("Gauche", "Left")},         {O::Right, text("Droite", "Right")},
          {O::Iso, text("Isometrique", "Isometric")}};
}

// The rows are worked out anew from the drawing's source on each frame and are read-only.
// `drawing` and `list` belong to the panel's frame copies, so they stay valid after the buttons
// have changed the document. Renumber and Delete are handed no list: they work from the
// application state.
void parts_list_section(app::AppState& app, Ui& column, const doc::Drawing& drawing, const doc::PartsList& list) {
  widgets::section_heading(column, i18n::ui("Nomenclature", "Parts list"));
  column.add_space(4.0f);
  for (const app::PartsListRow& row : app::parts_list_rows(app, drawing.source, &list))
    value_row(column, fmt::format("{}  \u00D7{}", row.number, row.quantity), row.name);
  column.add_space(6.0f);
  Ui buttons = panel_row(column);
  if (widgets::icon_text_button(buttons, "list-ordered", i18n::ui("Renumeroter", "Renumber")).clicked)
    app::renumber_parts_list(app);
  // The response is kept because it is needed twice: to attach the tooltip and to test for the
  // click.
  const pennox::Response csv = widgets::icon_text_button(buttons, "sheet", "CSV");
  vx::kit::tooltip(buttons, csv, i18n::ui("Exporter la nomenclature en CSV", "Export the parts list as CSV"));
  if (csv.clicked) (void)app::run_drawing_workspace_command(app, app::drawing_command::PartsCsv{});
  column.take(buttons);
  if (delete_button(column, i18n::ui("Supprimer", "Delete"))) (void)app::delete_drawing_selection(app);
}

// The widgets write into `edited`, and one comparison near the end decides whether there is
// anything to store. `dimension` is the state at the start of the frame and must stay untouched
// for that comparison to work.
void dimension_section(app::AppState& app, Ui& column, const doc::Dimension& dimension) {
  widgets::section_heading(column, i18n::ui("Cote", "Dimension"));
  column.add_space(4.0f);
  // The value is measured on the document's own dimension, which knows its sheet.
  std::optional<app::DimensionValue> value;
  // The loop finds the live dimension by its id. If it is gone, `value` stays empty and the row
  // below shows "..." instead of a measurement.
  if (const doc::Sheet* live = app::shown_sheet(app))
    for (const doc::Dimension& d : live->dimensions)
      if (d.id == dimension.id) value = app::dimension_value(app, d);
  // An orphan still gets all the controls below, so it can be edited or deleted. Only its value
  // row is replaced by the callout.
  if (value && value->orphan) {
    const std::string orphan = text("Cote orpheline : l'element du modele n'existe plus",
                                    "Orphan dimension: the model element no longer exists");
    widgets::register_widget(column, "callout", orphan,
                             widgets::show_callout(column, widgets::StatusKind::Critical, orphan));
  } else {
    const std::string shown = value ? app::dimension_text(dimension, *value) : std::string("...");
    widgets::register_widget(column, "value", shown, value_row(column, i18n::ui("Valeur", "Value"), shown));
  }
  doc::Dimension edited = dimension;
  std::string typed;        // the text field typed into this frame
  bool dragged_on = false;  // a deviation drag's later frames join the step its first frame made
  using K = doc::DimKind;
  // A kind can be changed only within its own family: Radius with Diameter, or Horizontal,
  // Vertical and Aligned among themselves. Angle has no alternative. The stored kind is therefore
  // in the list it is offered with.
  std::vector<std::pair<K, std::string>> kinds;
  if (dimension.kind == K::Radius || dimension.kind == K::Diameter)
    kinds = {{K::Radius, text("Rayon", "Radius")}, {K::Diameter, text("Diametre", "Diameter")}};
  else if (dimension.kind == K::Angle) kinds = {{K::Angle, "Angle"}};
  else
    kinds = {{K::Horizontal, text("Horizontale", "Horizontal")},
             {K::Vertical, text("Verticale", "Vertical")},
             {K::Aligned, text("Alignee", "Aligned")}};
  control_row(column, "Type", [&](Ui& cell) {
    (void)choice_field(cell, fmt::format("dimension-kind-{}", dimension.id), edited.kind, kinds, 130.0f);
  });
  control_row(column, i18n::ui("Decimales", "Decimals"), [&](Ui& cell) {
    // Four points per decimal; a value typed between two steps keeps the step below it.
    double decimals = edited.precision;
    // The field works on a double while the record holds a small integer. A typed 2.7 is stored as
    // 2, and the clamp keeps the result within 0 to 4 before the narrowing cast.
    if (widgets::drag_field(cell, fmt::format("dimension-decimals-{}", dimension.id), decimals, 70.0f,
                            {.speed = 0.25, .min = 0, .max = 4, .decimals = 0, .truncate = true})
            .changed)
      edited.precision = static_cast<std::uint8_t>(std::clamp(std::trunc(decimals), 0.0, 4.0));
  });
  // The check box needs a plain bool, while the record says "toleranced" by having a value at all.
  // Ticking starts from -0.1 and +0.1; unticking drops both deviations, so ticking again does not
  // bring back the old ones.
  bool toleranced = edited.tolerance.has_value();
  {
    Ui row = panel_row(column);
    if (widgets::check_box(row, fmt::format("dimension-tolerance-{}", dimension.id), "Tolerance", toleranced))
      edited.tolerance = toleranced ? std::optional<doc::Vec2>(doc::Vec2{-0.1, 0.1}) : std::nullopt;
    column.take(row);
  }
  if (edited.tolerance) {
    // Dragged sideways or typed. A drag is one step: its first frame stores it, the later ones join it. The
    // record holds (lower, upper); the upper row comes first.
    for (const auto& [index, label] :
         {std::pair{1, text("Ecart superieur", "Upper")}, std::pair{0, text("Ecart inferieur", "Lower")}})
      control_row(column, label, [&](Ui& cell) {
        // The field edits the pair in `edited` directly: with (-0.1, 0.1) stored, the upper row
        // has index 1 and shows 0.1. The index is also part of the widget's id, which keeps the
        // two rows apart.
        const widgets::DragFieldResponse r =
            widgets::drag_field(cell, fmt::format("dimension-deviation-{}-{}", index, dimension.id),
                                (*edited.tolerance)[static_cast<std::size_t>(index)], 90.0f,
                                {.speed = 0.01, .decimals = 4});
        // On a drag's first frame drag_started is set, so that frame makes a new step. Typed
        // values have no drag and also make their own. The flag is only ever raised here: a plain
        // assignment would let the lower row, drawn second, clear what the upper row had set.
        if (r.changed && r.dragging && !r.drag_started) dragged_on = true;
      });
  }
  control_row(column, i18n::ui("Texte", "Text"), [&](Ui& cell) {
    widgets::TextFieldOptions options;
    options.hint = "<>";
    const std::string id = fmt::format("dimension-text-{}", dimension.id);
    // The field's id doubles as the name of the typing step. It contains the dimension's id, so
    // typing into another dimension's text is not merged with this one.
    if (widgets::text_field(cell, id, edited.text, 130.0f, options).changed) typed = id;
  });
  if (!(edited == dimension))
    commit_typed(app, column, &doc::Sheet::dimensions, edited, typed, text("Texte de cote", "Dimension text"),
                 text("Modifier la cote", "Edit dimension"), dragged_on);
  if (delete_button(column, i18n::ui("Supprimer", "Delete"))) {
    // The deletion is given no dimension and goes by the selection. An annotation can be selected
    // at the same time, since the panel shows a section for each, so it is taken out of the
    // selection first.
    app.drawing->selection.annotation.reset();
    (void)app::delete_drawing_selection(app);
  }
}

// Each kind of annotation brings its own controls, which write into `edited`. Kinds without a
// branch, such as CenterMark and CenterLine, have nothing to edit here and get only the rows
// common to all, with their measure. Those rows read `annotation`, so an edit shows in them from
// the next frame on.
void annotation_section(app::AppState& app, Ui& column, const doc::Sheet& sheet, const doc::Annotation& annotation) {
  namespace ak = doc::annotation_kind;
  widgets::section_heading(column, i18n::ui("Annotation", "Annotation"));
  column.add_space(4.0f);
  doc::Annotation edited = annotation;
  std::string typed;  // the text field typed into this frame
  const auto text_row = [&](std::string_view label, const std::string& id, std::string& value, float width) {
    control_row(column, label, [&](Ui& cell) {
      // Several kinds use the prefix "annotation-text" for their main text. The ids don't clash,
      // because an annotation has one kind and so draws one such field, and its own id completes
      // the name.
      const std::string field = fmt::format("{}-{}", id, edited.id);
      if (widgets::text_field(cell, field, value, width).changed) typed = field;
    });
  };
  bool dragged_on = false;  // a drag's later frames join the step its first frame made
  // Three states: empty when neither button was clicked, true for a row, false for a column.
  // Testing only the value would lose the difference between "column" and "nothing".
  std::optional<bool> align_row;
  // A note's text across the panel, on several lines (Enter starts a new one).
  const auto text_box = [&](std::string& value, int rows) {
    widgets::TextFieldOptions options;
    options.rows = rows;
    const std::string field = fmt::format("annotation-text-{}", edited.id);
    if (widgets::text_field(column, field, value, column.available_size().x, options).changed) typed = field;
  };
  if (auto* t = std::get_if<ak::Text>(&edited.kind)) {
    text_box(t->text, 3);
    control_row(column, i18n::ui("Hauteur (mm)", "Height (mm)"), [&](Ui& cell) {
      // The height stays between 1.8 and 20. As this is the only draggable field of an annotation,
      // the flag can be assigned outright, with no other field's result to preserve.
      const widgets::DragFieldResponse r = widgets::drag_field(cell, fmt::format("annotation-height-{}", edited.id),
                                                               t->height, 90.0f,
                                                               {.speed = 0.1, .min = 1.8, .max = 20.0, .decimals = 1});
      dragged_on = r.changed && r.dragging && !r.drag_started;
    });
  } else if (auto* l = std::get_if<ak::Leader>(&edited.kind)) {
    text_box(l->text, 2);
  } else if (auto* f = std::get_if<ak::Surface>(&edited.kind)) {
    using P = doc::SurfaceProcess;
    std::vector<std::pair<P, std::string>> processes;
    for (P p : {P::Any, P::Removal, P::NoRemoval}) processes.emplace_back(p, std::string(app::surface_process_name(p)));
    control_row(column, i18n::ui("Procede", "Process"), [&](Ui& cell) {
      (void)choice_field(cell, fmt::format("surface-process-{}", edited.id), f->process, processes, 150.0f);
    });
    text_row(i18n::ui("Rugosite", "Roughness"), "annotation-text", f->roughness, 110.0f);
    // The check box writes straight into `edited`, so its return value is not needed: the
    // comparison at the end finds the change.
    Ui row = panel_row(column);
    (void)widgets::check_box(row, fmt::format("surface-all-around-{}", edited.id), i18n::ui("Tout autour", "All around"),
                             f->all_around);
    column.take(row);
  } else if (auto* g = std::get_if<ak::Tolerance>(&edited.kind)) {
    std::vector<std::pair<doc::GdtSymbol, std::string>> symbols;
    // The loop relies on the symbols being numbered from 0 without gaps and on TotalRunout being
    // the last one. A symbol added after it would not be offered until this bound is changed.
    for (int k = 0; k <= static_cast<int>(doc::GdtSymbol::TotalRunout); ++k) {
      const auto symbol = static_cast<doc::GdtSymbol>(k);
      symbols.emplace_back(symbol, std::string(app::gdt_symbol_name(symbol)));
    }
    control_row(column, i18n::ui("Caracteristique", "Characteristic"), [&](Ui& cell) {
      (void)choice_field(cell, fmt::format("gdt-symbol-{}", edited.id), g->symbol, symbols, 150.0f);
    });
    text_row("Tolerance", "annotation-text", g->value, 110.0f);
    {
      Ui row = panel_row(column);
      (void)widgets::check_box(row, fmt::format("gdt-zone-{}", edited.id),
                               i18n::ui("Zone cylindrique (\u00D8)", "Cylindrical zone (\u00D8)"), g->diameter);
      column.take(row);
    }
    // Three fields whatever is stored; the empty ones at the end are not kept.
    g->datums.resize(3);
    // The position is part of each field's id, so typing in the second datum is a step apart from
    // typing in the first.
    for (std::size_t k = 0; k < 3; ++k)
      text_row(fmt::format("{} {}", i18n::ui("Reference", "Datum"), k + 1), fmt::format("gdt-datum-{}", k + 1),
               g->datums[k], 60.0f);
    // This must come before the comparison with `annotation`. A stored list holding just "A" has
    // become "A" and two empty strings for the three fields. Left that way it would differ from
    // the stored one, and a step would be committed without the user having touched anything.
    g->datums = app::stored_datums(std::move(g->datums));
    // Only a notice: the datums are kept and stored as typed.
    if (!g->datums.empty() && app::form_tolerance(g->symbol)) {
      const std::string warning = text("Une tolerance de forme n'a pas de reference.", "A form tolerance takes no datum.");
      widgets::register_widget(column, "callout", warning,
                               widgets::show_callout(column, widgets::StatusKind::Info, warning));
    }
  } else if (auto* d = std::get_if<ak::Datum>(&edited.kind)) {
    text_row(i18n::ui("Lettre", "Letter"), "annotation-text", d->letter, 60.0f);
  } else if (const auto* b = std::get_if<ak::Balloon>(&edited.kind)) {
    // A balloon's part is shown and not edited. Its two buttons note the wish in `align_row`,
    // which is acted on after the controls.
    value_row(column, i18n::ui("Piece", "Part"), b->part);
    column.add_space(4.0f);
    Ui buttons = panel_row(column);
    const pennox::Response in_row =
        widgets::icon_text_button(buttons, "align-center-horizontal", i18n::ui("Aligner en ligne", "Align in a row"));
    vx::kit::tooltip(buttons, in_row,
                 i18n::ui("Met les bulles de la meme vue a la hauteur de celle-ci",
                          "Puts the balloons of the same view at this height"));
    if (in_row.clicked) align_row = true;
    if (widgets::icon_text_button(buttons, "align-center", i18n::ui("Aligner en colonne", "Align in a column")).clicked)
      align_row = false;
    column.take(buttons);
  }
  // Aligning changes the document through its own call and not through `edited`, so a frame does
  // one or the other: it aligns, or it stores the edited annotation.
  if (align_row) (void)app::align_balloons(app, *align_row);
  else if (!(edited == annotation))
    commit_typed(app, column, &doc::Sheet::annotations, edited, typed, text("Texte d'annotation", "Annotation text"),
                 text("Modifier l'annotation", "Edit annotation"), dragged_on);
  column.add_space(4.0f);
  const std::string_view kind_name = app::annotation_kind_name(annotation.kind);
  widgets::register_widget(column, "value", kind_name, value_row(column, "Type", kind_name));
  // Stays empty for kinds that have no measure to show, and then no row is drawn. A centre line
  // from (0, 0) to (30, 40) gives a length of 50.
  std::string geometry;
  if (const auto* m = std::get_if<ak::CenterMark>(&annotation.kind)) geometry = "R " + i18n::format_number(m->radius, 2);
  if (const auto* c = std::get_if<ak::CenterLine>(&annotation.kind))
    geometry = "L " + i18n::format_number(std::hypot(c->to[0] - c->from[0], c->to[1] - c->from[1]), 2);
  if (const auto* g = std::get_if<ak::Tolerance>(&annotation.kind)) geometry = app::gdt_symbol_name(g->symbol);
  if (const auto* b = std::get_if<ak::Balloon>(&annotation.kind)) geometry = b->part;
  if (!geometry.empty()) value_row(column, i18n::ui("Geometrie", "Geometry"), geometry);
  // The lookup gives null when the annotation's view is not on this sheet, and the row then names
  // the sheet itself.
  const doc::DrawingView* view = doc::find_view(sheet, annotation.view);
  value_row(column, i18n::ui("Vue", "View"),
            view ? app::view_display_name(sheet, *view) : std::string(i18n::ui("Feuille", "Sheet")));
  if (delete_button(column, i18n::ui("Supprimer", "Delete"))) (void)app::delete_drawing_selection(app);
}

// What can be edited depends on the kind. A base view has its orientation and scale, a detail its
// scale, radius and letter, a section its letter and direction. Projected and section views show a
// scale that can't be changed here. Breaks, style, check boxes and label follow, and all the
// changes of a frame are stored by one commit.
void view_section(app::AppState& app, Ui& column, const doc::Sheet& sheet, const doc::DrawingView& view) {
  widgets::section_heading(column, i18n::ui("Vue", "View"));
  column.add_space(4.0f);
  doc::DrawingView edited = view;
  std::string typed;        // the text field typed into this frame
  bool dragged_on = false;  // the radius drag's later frames
  // A parent that is no longer on the sheet leaves the value empty; the row is still drawn.
  const auto parent_row = [&](std::uint32_t parent) {
    const doc::DrawingView* p = doc::find_view(sheet, parent);
    value_row(column, i18n::ui("Parente", "Parent"), p ? app::view_display_name(sheet, *p) : std::string());
  };
  const auto letter_row = [&](std::string& letter) {
    control_row(column, i18n::ui("Lettre", "Letter"), [&](Ui& cell) {
      const std::string field = fmt::format("view-letter-{}", view.id);
      if (widgets::text_field(cell, field, letter, 60.0f).changed) typed = field;
    });
  };
  if (auto* base = std::get_if<doc::view_kind::Base>(&edited.kind)) {
    control_row(column, "Orientation", [&](Ui& cell) {
      (void)choice_field(cell, fmt::format("view-orientation-{}", view.id), base->orientation, orientations(), 130.0f);
    });
    control_row(column, i18n::ui("Echelle", "Scale"),
                [&](Ui& cell) { (void)scale_field(cell, fmt::format("view-scale-{}", view.id), edited.scale); });
  } else if (auto* projected = std::get_if<doc::view_kind::Projected>(&edited.kind)) {
    parent_row(projected->parent);
    // Shows the scale worked out for the view on this sheet, not its own `scale` field, which this
    // kind gives no means to edit.
    value_row(column, i18n::ui("Echelle", "Scale"), doc::format_scale(doc::effective_view_scale(sheet, view.id)));
  } else if (auto* section = std::get_if<doc::view_kind::Section>(&edited.kind)) {
    parent_row(section->parent);
    value_row(column, i18n::ui("Echelle", "Scale"), doc::format_scale(doc::effective_view_scale(sheet, view.id)));
    letter_row(section->letter);
    Ui row = panel_row(column);
    // The direction is kept as a sign, so a second click restores the first: 1 becomes -1, then 1
    // again. The cast is needed because negation yields an int.
    if (widgets::icon_text_button(row, "arrow-right-left", i18n::ui("Inverser le sens de vue", "Flip viewing direction")).clicked)
      section->look = static_cast<std::int8_t>(-section->look);
    column.take(row);
  } else if (auto* detail = std::get_if<doc::view_kind::Detail>(&edited.kind)) {
    parent_row(detail->parent);
    control_row(column, i18n::ui("Echelle", "Scale"),
                [&](Ui& cell) { (void)scale_field(cell, fmt::format("detail-scale-{}", view.id), edited.scale); });
    // Dragged sideways or typed; a drag's later frames join the step its first frame made.
    control_row(column, i18n::ui("Rayon", "Radius"), [&](Ui& cell) {
      // The lower limit of 0.1 keeps the radius above zero, whether dragged or typed.
      const widgets::DragFieldResponse r =
          widgets::drag_field(cell, fmt::format("detail-radius-{}", view.id), detail->radius, 90.0f,
                              {.speed = 0.1, .min = 0.1, .max = 100000, .decimals = 2});
      if (r.changed && r.dragging && !r.drag_started) dragged_on = true;
    });
    letter_row(detail->letter);
  }
  if (!std::holds_alternative<doc::view_kind::Detail>(view.kind) && !view.breaks.empty()) {
    column.add_space(4.0f);
    // The break to remove is noted in the loop and erased after it. The index comes from
    // `view.breaks` but is used on `edited.breaks`: this holds because `edited` began as a copy
    // and nothing changes its breaks in between. Keep it so when adding controls for breaks.
    std::optional<std::size_t> removed;
    for (std::size_t i = 0; i < view.breaks.size(); ++i) {
      const doc::ViewBreak& b = view.breaks[i];
      const std::string label = fmt::format(
          "{} {} \u2192 {}",
          b.vertical ? text("Rupture verticale", "Vertical break") : text("Rupture horizontale", "Horizontal break"),
          i18n::format_number(b.start, 1), i18n::format_number(b.end, 1));
      control_row(column, label, [&](Ui& cell) {
        const pennox::Response remove = widgets::small_icon_button(cell, "x", theme::active_palette().text_muted());
        kit::tooltip(cell, remove, i18n::ui("Retirer la rupture", "Remove the break"));
        widgets::register_widget(cell, "remove-break", label, remove);
        if (remove.clicked) removed = i;
      });
    }
    if (removed) edited.breaks.erase(edited.breaks.begin() + static_cast<std::ptrdiff_t>(*removed));
  }
  // Each pair is (hidden, shaded), in the order used again when the choice is read and written
  // back. All four combinations are listed, so the view's present style is found in the list.
  const std::vector<std::pair<std::pair<bool, bool>, std::string>> styles{
      {{false, false}, text("Aretes visibles", "Visible edges")},
      {{true, false}, text("Aretes visibles et cachees", "Visible and hidden edges")},
      {{false, true}, text("Ombre", "Shaded")},
      {{true, true}, text("Ombre avec aretes cachees", "Shaded with hidden edges")}};
  control_row(column, "Style", [&](Ui& cell) {
    // The view stores two flags while the drop-down edits a single value, so they are joined in a
    // local pair and written back together, only when another style is chosen.
    std::pair<bool, bool> style{edited.hidden, edited.shaded};
    if (choice_field(cell, fmt::format("view-style-{}", view.id), style, styles, 170.0f))
      std::tie(edited.hidden, edited.shaded) = style;
  });
  {
    Ui row = column.child(pennox::Layout::column());
    (void)widgets::check_box(row, fmt::format("view-tangent-{}", view.id),
                             i18n::ui("Aretes tangentes", "Tangent edges"), edited.tangent);
    (void)widgets::check_box(row, fmt::format("view-centers-{}", view.id),
                             i18n::ui("Reperes de centre et axes", "Center marks and lines"), edited.centers);
    column.take(row);
  }
  control_row(column, i18n::ui("Etiquette", "Label"), [&](Ui& cell) {
    const std::string field = fmt::format("view-label-{}", view.id);
    if (widgets::text_field(cell, field, edited.label, 60.0f).changed) typed = field;
  });
  // Compares the whole view, so any of the controls above can cause the commit. A typed letter or
  // label gives the step its typing label; everything else is stored as a plain edit.
  if (!(edited == view))
    commit_typed(app, column, &doc::Sheet::views, edited, typed, text("Etiquette de vue", "View label"),
                 text("Modifier la vue", "Edit view"), dragged_on);
  if (delete_button(column, i18n::ui("Supprimer la vue", "Delete view"))) (void)app::delete_selected_view(app);
}

// The drawing and sheet are taken by value on purpose. The caller passes references into the live
// document, and the commits below replace that drawing, which would leave references pointing at
// what is gone. The copies also serve as the state each control is compared with.
void drawing_sections(app::AppState& app, Ui& column, const doc::Drawing drawing, const doc::Sheet sheet) {
  widgets::section_heading(column, i18n::ui("Mise en plan", "Drawing"));
  column.add_space(4.0f);
  doc::DrawingStandard standard = drawing.standard;
  const std::array<std::pair<doc::DrawingStandard, std::string>, 2> standards{
      std::pair{doc::DrawingStandard::Iso, text("ISO (1er diedre)", "ISO (1st angle)")},
      std::pair{doc::DrawingStandard::Asme, text("ASME (3e diedre)", "ASME (3rd angle)")}};
  {
    Ui row = panel_row(column);
    if (widgets::segmented_choice(row, standard,
                                  std::span<const std::pair<doc::DrawingStandard, std::string>>(standards))) {
      // Taken from the live drawing again, here and in the blocks below, and not from the
      // `drawing` parameter: otherwise a second commit in the same frame would undo the first.
      doc::Drawing copy = *app::shown_drawing(app);
      copy.standard = standard;
      (void)app::commit_drawing_change(app, std::move(copy), text("Norme", "Standard"), false);
    }
    column.take(row);
  }
  column.add_space(14.0f);

  widgets::section_heading(column, i18n::ui("Feuille", "Sheet"));
  column.add_space(4.0f);
  // Size and orientation are edited as locals and stored by one commit, so a frame that changes
  // either makes a single step.
  doc::SheetFormat format = sheet.format;
  bool portrait = sheet.portrait;
  using F = doc::SheetFormat;
  control_row(column, i18n::ui("Format", "Size"), [&](Ui& cell) {
    (void)choice_field(cell, "sheet-size", format,
                       {{F::A4, "A4"}, {F::A3, "A3"}, {F::A2, "A2"}, {F::A1, "A1"}, {F::A0, "A0"}}, 90.0f);
  });
  {
    Ui row = panel_row(column);
    (void)widgets::check_box(row, "sheet-portrait", "Portrait", portrait);
    column.take(row);
  }
  if (format != sheet.format || portrait != sheet.portrait) {
    // The remembered fit belongs to the sheet's old dimensions, so it is dropped along with them.
    app.drawing->fitted_for.reset();
    doc::Drawing copy = *app::shown_drawing(app);
    copy.sheets[app.drawing->active_sheet].format = format;
    copy.sheets[app.drawing->active_sheet].portrait = portrait;
    (void)app::commit_drawing_change(app, std::move(copy), text("Format de feuille", "Sheet size"), false);
  }
  column.add_space(14.0f);

  widgets::section_heading(column, i18n::ui("Cartouche", "Title block"));
  column.add_space(4.0f);
  doc::TitleBlock title = sheet.title;
  std::string typed;  // the row typed into this frame
  // The pointers lead into the local `title`, which must outlive the loop. A row's position is
  // part of its widget id and of its typing step's name, so the order of the entries matters for
  // more than looks.
  const std::pair<std::string, std::string*> fields[] = {{text("Titre", "Title"), &title.title},
                                                         {text("Numero", "Number"), &title.number},
                                                         {text("Auteur", "Author"), &title.author},
                                                         {"Date", &title.date},
                                                         {"Revision", &title.revision},
                                                         {text("Societe", "Company"), &title.company}};
  for (std::size_t i = 0; i < std::size(fields); ++i)
    control_row(column, fields[i].first, [&](Ui& cell) {
      // The sheet's index goes into the step's name though not into the widget's id. Typing a
      // title on sheet 0 and then one on sheet 1 therefore gives two steps, even with nothing done
      // in between.
      if (widgets::text_field(cell, fmt::format("title-block-{}", i), *fields[i].second, 150.0f).changed)
        typed = fmt::format("title-block-{}-{}", app.drawing->active_sheet, i);
    });
  if (!typed.empty() && !(title == sheet.title)) {
    doc::Drawing copy = *app::shown_drawing(app);
    copy.sheets[app.drawing->active_sheet].title = title;
    // commit_typing calls this function exactly once, which is what allows the copy to be moved
    // out of it.
    commit_typing(app, column, typed, false, [&](bool merge) {
      (void)app::commit_drawing_change(app, std::move(copy), text("Cartouche", "Title block"), merge);
    });
  }
}

}  // namespace

// Unlike control_row, this does not advance the column. The caller has to hand the row back with
// column.take once it is filled, or the next widget would be laid over it.
Ui panel_row(Ui& column, float height) {
  const Rect room = column.available_rect();
  return column.child(Rect{room.x0, room.y0, room.x1, room.y0 + height}, pennox::Layout::row());
}

// Runs once per frame. It finds the selected elements in copies of the sheet and selection, draws
// a section for each one found, then the drawing's own sections, which need no selection. Without
// a shown drawing, or with an active sheet past the end, it draws nothing.
void drawing_side_panel(app::AppState& app, Ui& ui) {
  const doc::Drawing* shown = app::shown_drawing(app);
  if (!shown || app.drawing->active_sheet >= shown->sheets.size()) return;
  // Copies: a section's commit replaces the document's drawing within the frame.
  const doc::Drawing drawing = *shown;
  const doc::Sheet sheet = drawing.sheets[app.drawing->active_sheet];
  // Copied as well, because a section's Delete may change the selection while the later sections
  // still have to be looked up.
  const app::DrawingSelection selection = app.drawing->selection;
  // Returns null for an empty id as well as for one not on the sheet. The pointer leads into the
  // `sheet` copy, so it stays valid through the commits made by the sections.
  const auto find = [](const auto& list, const std::optional<std::uint32_t>& id) {
    const auto it = std::ranges::find_if(list, [&](const auto& e) { return id && e.id == *id; });
    return it == list.end() ? nullptr : &*it;
  };
  widgets::scroll_area(ui, "drawing-side-panel", ui.available_rect().height(), [&](Ui& column) {
    // The tests are independent of each other: when the selection names several elements, their
    // sections appear one below the other in this order.
    if (const auto* list = find(sheet.tables, selection.parts_list)) {
      parts_list_section(app, column, drawing, *list);
      column.add_space(14.0f);
    }
    if (const auto* dimension = find(sheet.dimensions, selection.dimension)) {
      dimension_section(app, column, *dimension);
      column.add_space(14.0f);
    }
    if (const auto* annotation = find(sheet.annotations, selection.annotation)) {
      annotation_section(app, column, sheet, *annotation);
      column.add_space(14.0f);
    }
    if (const auto* view = find(sheet.views, selection.view)) {
      view_section(app, column, sheet, *view);
      column.add_space(14.0f);
    }
    // The document is asked again because a section above may have committed or deleted something
    // in this frame. The start-of-frame copy would show the old state, and the drawing or sheet
    // index is no longer certain to be valid.
    if (app::shown_drawing(app) && app.drawing->active_sheet < app::shown_drawing(app)->sheets.size())
      drawing_sections(app, column, *app::shown_drawing(app),
                       app::shown_drawing(app)->sheets[app.drawing->active_sheet]);
  });
}

}  // namespace vx::gui::drawing
