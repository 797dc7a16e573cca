/*
 * Lays out the sketch side panel anew on every call and reads clicks and edits from the widgets as
 * it draws them. The constraint and reference rows do not change the sketch: they fill one request
 * record, which sketch_constraints_panel passes to the editor at its end, and spline_options_panel
 * works likewise for type, degree, closure and handles. The selection inspector instead applies
 * text, conic and delete edits while it draws, so its later steps must allow for a sketch that has
 * just changed. The fields also report whether they are in use, and that flag travels with the
 * edits up to the editor.
 */
#include "gui/sketch/sketch_panels.hpp"

#include <algorithm>
#include <limits>
#include <numbers>
#include <optional>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "app/sketch/constraints_panel.hpp"
#include "app/sketch/dimension_tool.hpp"
#include "app/sketch/selection_details.hpp"
#include "app/sketch/select_tool.hpp"
#include "app/sketch/sketch_tools.hpp"
#include "gui/chrome/expression_field.hpp"
#include "gui/kit/dialog_rows.hpp"
#include "gui/kit/tooltip.hpp"
#include "gui/kit/touch_widgets.hpp"
#include "gui/sketch/constraint_rows.hpp"
#include "gui/sketch/sketch_passes.hpp"
#include "gui/sketch/sketch_shapes.hpp"
#include "pennox/i18n/quantity.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/callouts.hpp"
#include "pennox/widgets/drag_field.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/fields.hpp"
#include "pennox/widgets/labels.hpp"
#include "pennox/widgets/scroll.hpp"
#include "pennox/widgets/slider.hpp"
#include "sketch/model/constraint_info.hpp"
#include "sketch/text/fonts.hpp"

namespace vx::gui::sketch {

namespace {

using pennox::Ui;

// SecondText leaves the switch and shares the final return with a value outside the enumeration.
// With no default case, a compiler can warn when a new RowColour is not handled here.
pennox::Color colour_of(app::RowColour c) {
  const theme::Palette& p = theme::active_palette();
  switch (c) {
    case app::RowColour::Accent: return p.accent();
    case app::RowColour::Warning: return p.warning();
    case app::RowColour::Danger: return p.danger();
    case app::RowColour::Orange: return kOrange;
    case app::RowColour::SecondText: break;
  }
  return p.text_secondary();
}

// Searches the (index, text) pairs in order and returns null when constraint i has no expression.
// The pointer leads into the editor's own storage, so it must not be kept across a change to
// dimension_texts.
const std::string* expression_of(const app::SketchEditor& e, std::size_t i) {
  for (const auto& [index, text] : e.dimension_texts)
    if (index == i) return &text;
  return nullptr;
}

// A row's remove button, the 20 x 20 of its icon: with Ref. hugging its word, a dimension driven by an
// expression (its field wider than a value's) keeps its items in its title at the inspector's width.
// A 20-point cell holding a 13-point muted icon; while hovered, a rounded hover fill, the pointing hand
// and the hover text.
pennox::Response inspector_icon_button(Ui& ui, std::string_view icon, std::string_view tip) {
  const theme::Palette& p = theme::active_palette();
  const pennox::Rect cell = ui.allocate({20.0f, 20.0f});
  const pennox::Response r = ui.interact(cell, ui.take_auto_id(), pennox::Sense::Click);
  if (r.hovered && r.enabled) {
    ui.paint(pennox::Shape::filled(cell, p.hover_fill(), 4.0f));
    ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  }
  const pennox::Vec2 c = cell.center();
  // Half of 13 is 6.5, so in the 20-point cell the icon runs from 3.5 to 16.5 on both axes.
  ui.paint(widgets::icon_shape(ui, icon, {c.x - 6.5f, c.y - 6.5f, c.x + 6.5f, c.y + 6.5f}, p.text_muted()));
  kit::tooltip(ui, r, tip);
  return r;
}

// The right-hand controls of a driving row, right to left: remove, then for a dimension Ref., the ƒx
// switch and the value (a drag field, or the expression driving it).
void constraint_row_controls(const app::SketchEditor& e, Ui& right, std::size_t i, app::ConstraintPanelRequests& requests,
                             std::vector<std::string>& candidates) {
  const theme::Palette& p = theme::active_palette();
  const auto& c = e.sketch.constraints[i];
  // The layout runs from right to left, so the control made first stands at the far right.
  // Changing the order of these calls changes the order on screen.
  const pennox::Response remove = inspector_icon_button(right, "trash-2", i18n::ui("Retirer", "Remove"));
  widgets::register_widget(right, "button", fmt::format("sketch-remove-{}", i), remove);
  if (remove.clicked) requests.remove = i;
  // Other constraints have no value to edit, so their rows end after the remove button.
  if (!vx::sketch::is_dimensional(c)) return;
  widgets::ButtonOptions ref;
  ref.text = "Ref.";
  ref.text_color = p.text_secondary();
  ref.font = widgets::font(right, theme::PROPORTIONAL, 11.0f);
  // The text "Ref." is the same in every dimension row, so the id is derived from the id of this
  // row's own Ui.
  ref.id = pennox::hash_id<"ref">(right.id());
  ref.padding_x = 4.0f;
  const pennox::Response make_ref = widgets::button(right, ref);
  widgets::register_widget(right, "button", fmt::format("sketch-make-reference-{}", i), make_ref);
  kit::tooltip(right, make_ref, i18n::ui("Passer en cote de reference", "Make it a reference dimension"));
  if (make_ref.clicked) requests.make_reference = i;
  const double shown = app::shown_dimension_value(e.sketch, c);
  const std::string* expression = expression_of(e, i);
  const pennox::Response fx = chrome::expression_toggle_button(right, expression != nullptr);
  widgets::register_widget(right, "button", fmt::format("sketch-expression-{}", i), fx, expression != nullptr);
  // With no expression the field edits a local copy of the value. The constraint keeps its old
  // value until the request is applied.
  if (!expression) {
    double value = shown;
    // A drag holds the gesture open like typing does, so that it is one undo step.
    const widgets::DragFieldResponse field =
        widgets::drag_field(right, fmt::format("sketch-value{}", i), value, 56.0f, {.speed = 0.25, .decimals = 4});
    if (field.changed) requests.value = std::pair{static_cast<std::uint64_t>(i), value};
    // The flag is combined with what it already held, because the inspector or an earlier row may
    // have set it. A plain assignment would let an idle row end another field's gesture.
    requests.field_active = requests.field_active || field.active || field.dragging;
    // The expression starts from the value shown, written with a point whatever the language.
    if (fx.clicked) requests.expression = std::pair{static_cast<std::uint64_t>(i), std::optional(i18n::format_trimmed(shown))};
    return;
  }
  // The field edits this copy, since the stored text belongs to the editor and is changed through
  // a request.
  std::string text = *expression;
  // The id comes from a fixed seed and the constraint's index, so it does not depend on the Ui
  // that the field is drawn in.
  const pennox::Id id = pennox::hash_id(pennox::hash_id<"sketch-expr">(0), static_cast<std::uint64_t>(i));
  const chrome::ExpressionFieldOutput out =
      chrome::expression_field(right, id, text, e.parameter_names, 70.0f, fmt::format("sketch-expr{}", i));
  if (out.changed) requests.expression = std::pair{static_cast<std::uint64_t>(i), std::optional(text)};
  // Rows without candidates leave the list alone, so the suggestions of the row being typed in
  // survive until the panel shows them below the list.
  if (!out.candidates.empty()) candidates = out.candidates;
  // Typing is one step for the whole text, recorded once the field lets the keyboard go.
  requests.field_active = requests.field_active || out.active;
  // An empty optional asks for the expression to be dropped, whereas a text sets one. This comes
  // after the test for a changed text, so if both happen in one frame the switch wins.
  if (fx.clicked) requests.expression = std::pair{static_cast<std::uint64_t>(i), std::optional<std::string>()};
}

// One constraint: its glyph, its title (a click selects it) and its controls.
void constraint_row(const app::SketchEditor& e, Ui& pane, std::size_t i, app::ConstraintPanelRequests& requests,
                    std::vector<std::string>& candidates) {
  const auto& c = e.sketch.constraints[i];
  const app::ConstraintRowLook look = app::constraint_row_look(e, i);
  // This height is the same one that the panel reserves for a row it does not draw, so the list
  // keeps its length while scrolling. Change both together.
  const pennox::Rect place = pane.allocate({pane.available_size().x, app::kConstraintRowHeight});
  // Painted before the row's content so that the glyph, title and controls lie on top of it. It
  // reaches 2 points past the row at the sides and 1 point above and below.
  if (e.selected_constraint == i)
    pane.paint(pennox::Shape::filled({place.x0 - 2.0f, place.y0 - 1.0f, place.x1 + 2.0f, place.y1 + 1.0f},
                                     theme::active_palette().accent_soft(), 4.0f));
  Ui row = pane.child(place, pennox::Layout::row(), static_cast<pennox::Id>(i + 1));
  paint_constraint_glyph(row, row.allocate({14.0f, 14.0f}), c.index(), colour_of(look.glyph));
  const std::string title = app::constraint_title(e, i);
  const pennox::FontId font = widgets::font(row, look.emphasised ? theme::GEIST_SEMIBOLD : theme::PROPORTIONAL, 12.0f);
  // The controls first, right to left, so that the title knows the room it has.
  Ui right = row.child(row.available_rect(), pennox::Layout::rtl());
  // The controls close together: at the inspector's width the title's room is what they leave, and a
  // kind's name ("H distance", "Arc radius") needs it whole.
  right.set_spacing({4.0f, right.spacing().y});
  constraint_row_controls(e, right, i, requests, candidates);
  // The title's room lies between the glyph and the leftmost control, less a 6-point gap. With the
  // cursor at 60 and the controls starting at 200 it is 200 - 60 - 6 = 134; the lower limit of 0
  // covers controls that leave no room.
  const float room = std::max(0.0f, right.min_rect().x0 - row.cursor().x - 6.0f);
  Ui left = row.child({row.cursor().x, place.y0, row.cursor().x + room, place.y1}, pennox::Layout::row());
  // A title longer than its room gives up its item list, so that the kind's name stays whole; only a
  // name wider than the whole room is cut. The tooltip has it all.
  const std::string shown = constraint_title_shown(left, font, title, vx::sketch::constraint_label(c), room);
  const pennox::Response label = left.label(shown, font, colour_of(look.label), 0.0f, pennox::Sense::Click,
                                            pennox::hash_id<"title">(row.id()));
  // Registered under the full title and the index, not the shortened text on screen, so the name
  // does not vary with the width of the panel.
  widgets::register_widget(row, "sketch-constraint-row", fmt::format("{} #{}", title, i), label, e.selected_constraint == i);
  kit::tooltip(row, label, look.tooltip);
  if (label.clicked) requests.row_click = i;
}


// A label and its value on one 22 point row.
void property(Ui& pane, std::string_view key, std::string_view value) {
  // The row's id is made from the key, so rows in the same pane need different keys to have
  // different ids.
  const pennox::Rect place = pane.allocate({pane.available_size().x, 22.0f});
  Ui row = pane.child(place, pennox::Layout::row(), pennox::hash_id(pane.id(), key));
  widgets::property_row(row, key, value);
}

// A caption at the left (in `colour`, the secondary text colour unless given) and a control at the right,
// on one 26 point row.
template <class Control>
auto captioned(Ui& pane, std::string_view caption, pennox::Id id, Control&& control,
               std::optional<pennox::Color> colour = std::nullopt) {
  // The control is called before this function returns, so a lambda that captures the caller's
  // locals by reference is fine here. Its result is passed on as the result of the whole row.
  const theme::Palette& p = theme::active_palette();
  const pennox::Rect place = pane.allocate({pane.available_size().x, 26.0f});
  Ui row = pane.child(place, pennox::Layout::row(), id);
  row.label(caption, widgets::font(row, theme::PROPORTIONAL, 11.0f), colour.value_or(p.text_secondary()));
  Ui right = row.child(row.available_rect(), pennox::Layout::rtl());
  auto out = control(right);
  row.take(right);
  return out;
}

// A value dragged `speed` a point within [lo, hi], typed on a click; `held` is set while a drag or a typing
// goes on, so that the caller makes one undo step of it.
bool drag_row(Ui& pane, std::string_view caption, std::string_view id, double& value, double speed, double lo, double hi,
              bool& held) {
  // A dragged value's caption is the small muted one, as the inspector's captions are.
  const widgets::DragFieldResponse r = captioned(
      pane, caption, pennox::hash_id(pane.id(), id),
      [&](Ui& right) {
        return widgets::drag_field(right, id, value, 96.0f, {.speed = speed, .min = lo, .max = hi, .decimals = 3});
      },
      theme::active_palette().text_muted());
  // The flag is raised here but never cleared, so a caller can start it at false and pass it
  // through several rows to learn whether one of them is in use.
  held = held || r.drag_started || r.dragging || r.editing;
  return r.changed;
}

// The list is built on the first call and kept while the program runs, so the panel does not ask
// for the fonts every frame. Fonts added later do not show up in it.
const std::vector<std::string>& font_families() {
  static const std::vector<std::string> families = vx::sketch::available_text_fonts();
  return families;
}

// The one selected text's fields; true when a field holds the keyboard.
bool text_section(app::SketchEditor& e, Ui& pane, std::uint64_t index) {
  // The fields edit a copy of the record, which is written back once below. The index is not
  // checked here, so the caller must pass one that lies within e.sketch.texts.
  vx::sketch::Text t = e.sketch.texts[index];
  widgets::section_heading(pane, i18n::ui("Texte", "Text"));
  pane.add_space(4.0f);
  widgets::TextFieldOptions content_options;
  content_options.rows = 2;
  const widgets::FieldResponse content = widgets::text_field(pane, "selected-text", t.content, pane.available_size().x, content_options);
  bool held = false;
  drag_row(pane, i18n::ui("Hauteur", "Height"), "selected-text-height", t.height, 0.1, 0.01, 10000.0, held);
  // The angle is stored in radians and shown in degrees: a stored pi / 2 appears as 90. It is
  // converted back only after an edit, so that merely showing the text cannot shift its angle by
  // rounding.
  double degrees = t.angle * 180.0 / std::numbers::pi;
  constexpr double kAny = std::numeric_limits<double>::infinity();
  if (drag_row(pane, "Angle (deg)", "selected-text-angle", degrees, 1.0, -kAny, kAny, held))
    t.angle = degrees * std::numbers::pi / 180.0;
  drag_row(pane, i18n::ui("Espacement", "Spacing"), "selected-text-spacing", t.spacing, 0.01, 0.2, 5.0, held);
  const std::vector<std::string>& families = font_families();
  // A text with no font name is shown as Geist in the list, but its record stays empty until a
  // family is picked.
  const std::string shown = t.font.empty() ? std::string("Geist") : t.font;
  // A family missing from the list gives an index equal to families.size(), which is no entry. The
  // range test on the next line then keeps the text's own font name from being replaced or read
  // out of bounds.
  std::size_t chosen = static_cast<std::size_t>(std::ranges::find(families, shown) - families.begin());
  if (widgets::drop_down(pane, "selected-text-font", chosen, families, 160.0f) && chosen < families.size())
    t.font = families[chosen];
  widgets::check_box(pane, "selected-text-bold", i18n::ui("Gras", "Bold"), t.bold);
  widgets::check_box(pane, "selected-text-italic", i18n::ui("Italique", "Italic"), t.italic);
  std::uint8_t align = static_cast<std::uint8_t>(t.align);
  // Values other than 0, 1 and 2 are refused before the cast, so the record keeps its former
  // alignment.
  if (kit::alignment_row(pane, align) && align < 3) t.align = static_cast<vx::sketch::TextAlign>(align);
  drag_row(pane, i18n::ui("Interligne", "Line spacing"), "selected-text-line-spacing", t.line_spacing, 0.05, 0.5,
           10.0, held);
  if (t.path) {
    kit::palette_label(pane, i18n::ui("Suit une courbe", "Follows a curve"));
    widgets::check_box(pane, "selected-text-flip", i18n::ui("Retourner", "Flip"), t.path->flip);
    const pennox::Response detach = widgets::icon_text_button(pane, "", i18n::ui("Detacher", "Detach"));
    widgets::register_widget(pane, "button", "selected-text-detach", detach);
    // The path is cleared after the flip box has used it, because t.path must hold a value for as
    // long as its members are read. The change reaches the sketch with the rest of the record just
    // below.
    if (detach.clicked) t.path.reset();
  }
  // Called on every frame, changed or not, with a flag saying whether a field is still in use, so
  // the call also tells the editor when the gesture has ended.
  app::apply_text_record(e, index, t, content.active || held);
  const pennox::Response explode = widgets::icon_text_button(pane, "", i18n::ui("Eclater le texte", "Explode text"));
  widgets::register_widget(pane, "button", "selected-text-explode", explode);
  pane.add_space(10.0f);
  // Comes last because explode_text receives the editor and an index, not the local copy: edits
  // made in this frame must have been applied first. Nothing after it uses the index.
  if (explode.clicked) app::explode_text(e, index);
  return content.active || held;
}

}  // namespace

bool sketch_selection_inspector(app::SketchEditor& e, Ui& pane) {
  const theme::Palette& p = theme::active_palette();
  widgets::section_heading(pane, "Selection");
  pane.add_space(2.0f);
  // This summary is taken once per call. Its indices describe the selection as it was before the
  // sections below apply their edits.
  const app::SelectionSummary sum = app::selection_summary(e);
  if (sum.spline_hint) widgets::show_callout(pane, widgets::StatusKind::Info, app::spline_hint_text());
  const pennox::FontId title_font = widgets::font(pane, theme::GEIST_MEDIUM, 13.0f);
  if (sum.nothing) {
    const pennox::Response r = pane.label(sum.title, title_font, p.text_muted());
    widgets::register_widget(pane, "sketch-inspector-title", sum.title, r);
    return false;
  }
  const pennox::Response title = pane.label(sum.title, title_font, p.text());
  widgets::register_widget(pane, "sketch-inspector-title", sum.title, title);
  for (const app::DetailRow& row : sum.rows) property(pane, row.label, row.value);
  if (!sum.names.empty()) widgets::wrapped_label(pane, sum.names, p.text_secondary());
  // A selection that cannot be deleted shows its title and details but gets no editing sections
  // and no Delete button.
  if (!sum.deletable) return false;
  pane.add_space(6.0f);
  bool active = false;
  if (sum.text) active = text_section(e, pane, *sum.text);
  // The text section above may already have changed the sketch, so the index from the summary is
  // checked against the present list before it is used.
  if (sum.conic && *sum.conic < e.sketch.conics.size()) {
    widgets::section_heading(pane, i18n::ui("Conique", "Conic"));
    pane.add_space(4.0f);
    double rho = e.sketch.conics[*sum.conic].rho;
    bool held = false;
    // The limits 0.01 and 0.99 keep rho strictly between 0 and 1, the open range in which it
    // describes a proper conic.
    if (drag_row(pane, "Rho", "selected-conic-rho", rho, 0.01, 0.01, 0.99, held)) app::apply_conic_rho(e, *sum.conic, rho, held);
    active = active || held;
    // Rho is read again from the sketch and not from the local value, so the type shown is that of
    // the stored conic after the edit.
    kit::palette_label(pane, app::conic_type_text(e.sketch.conics[*sum.conic].rho));
    pane.add_space(10.0f);
  }
  if (sum.ellipse) {
    widgets::section_heading(pane, "Ellipse");
    pane.add_space(4.0f);
    const auto [major, minor] = app::ellipse_radii_texts(e, *sum.ellipse);
    property(pane, i18n::ui("Grand rayon", "Major radius"), major);
    property(pane, i18n::ui("Petit rayon", "Minor radius"), minor);
    pane.add_space(10.0f);
  }
  const pennox::Response del = widgets::icon_text_button_alt(pane, "trash-2", i18n::ui("Supprimer", "Delete"));
  kit::tooltip(pane, del, i18n::ui("Supprimer la selection (Suppr)", "Delete the selection (Del)"));
  widgets::register_widget(pane, "button", "sketch-inspector-delete", del);
  // The selection is tested again at the click, because edits applied earlier in this call can
  // have altered it since the summary was made.
  if (del.clicked && !app::selection_is_empty(e.selection)) app::delete_selection(e);
  return active;
}

namespace {

// Two choices side by side; true when the other one was clicked.
bool two_choice(Ui& pane, std::string_view id, std::string_view a, std::string_view b, bool& second) {
  // The choice changes inside the loop. If the first button is clicked while the second is chosen,
  // the second is already drawn without its check mark in this frame; in the other direction the
  // first has been drawn with its mark and loses it in the next frame. Clicking the button already
  // chosen reports no change.
  bool changed = false;
  const pennox::Rect place = pane.allocate({pane.available_size().x, 26.0f});
  Ui row = pane.child(place, pennox::Layout::row(), pennox::hash_id(pane.id(), id));
  for (const bool which : {false, true}) {
    const std::string_view text = which ? b : a;
    const pennox::Response r = widgets::icon_text_button(row, which == second ? "check" : "", text);
    widgets::register_widget(row, "sketch-choice", fmt::format("{}/{}", id, text), r, which == second);
    if (r.clicked && which != second) {
      second = which;
      changed = true;
    }
  }
  return changed;
}

void field_caption(Ui& pane, std::string_view text) {
  pane.add_space(6.0f);
  pane.label(text, widgets::font(pane, theme::PROPORTIONAL, 11.0f), theme::active_palette().text_secondary());
  pane.add_space(2.0f);
}

// A degree other than 5 is shown as 3, and the argument is set to 3 or 5 even without a click.
// Callers therefore pass a copy and use it only when the result is true.
bool degree_choice(Ui& pane, std::uint64_t& degree) {
  bool five = degree == 5;
  field_caption(pane, i18n::ui("Degre", "Degree"));
  const bool changed = two_choice(pane, "spline-degree", "3", "5", five);
  degree = five ? 5 : 3;
  return changed;
}

}  // namespace

void spline_options_panel(app::SketchEditor& e, Ui& pane) {
  const theme::Palette& p = theme::active_palette();
  app::SplinePanelRequests r;
  const std::string_view fit = i18n::ui("Par points", "Fit points"), control = i18n::ui("Controle", "Control");
  if (const std::optional<std::uint64_t> target = app::spline_panel_target(e)) {
    // This reference leads into the editor's spline list, so nothing may change that list before
    // the panel has finished with it. It is one reason why the requests are applied at the end.
    const vx::sketch::Spline& sp = e.sketch.splines[*target];
    pane.label(fmt::format("Spline {}", app::item_label(e, {app::SketchItemKind::Spline, *target})),
               widgets::font(pane, theme::GEIST_SEMIBOLD, 12.0f), p.text());
    bool is_control = sp.control;
    field_caption(pane, "Type");
    // The local flag follows the click at once while the stored spline does not, so the degree
    // choice below appears or vanishes in the same frame.
    if (two_choice(pane, "spline-type", fit, control, is_control)) r.control = is_control;
    if (is_control) {
      std::uint64_t degree = sp.degree;
      if (degree_choice(pane, degree)) r.degree = degree;
    }
    pane.add_space(4.0f);
    bool closed = sp.closed;
    if (widgets::check_box(pane, "spline-closed", i18n::ui("Fermee", "Closed"), closed)) r.closed = closed;
    // The test for editable handles takes a whole sketch, so a copy is given the type and closure
    // just chosen. The handle section thus matches the new choice before the editor has applied
    // it.
    vx::sketch::Sketch probe = e.sketch;
    probe.splines[*target].control = is_control;
    probe.splines[*target].closed = closed;
    if (app::spline_handles_editable(probe, *target)) {
      field_caption(pane, i18n::ui("Poignees de tangente", "Tangent handles"));
      const pennox::Rect place = pane.allocate({pane.available_size().x, 26.0f});
      Ui row = pane.child(place, pennox::Layout::row(), pennox::hash_id<"spline-handles">(pane.id()));
      const pennox::Response all = widgets::icon_text_button(row, "", i18n::ui("Sur tous les points", "On every point"));
      widgets::register_widget(row, "button", "spline-handles-all", all);
      r.handles_everywhere = all.clicked;
      Ui rest = row.child(row.available_rect(), pennox::Layout::row());
      // Unlike the test above, this looks at the real sketch: what can be removed is what the
      // spline holds now, not what the probe would allow.
      const bool removable = app::spline_has_handles(e.sketch, *target);
      rest.set_enabled(removable);
      const pennox::Response remove = widgets::icon_text_button(rest, "", i18n::ui("Retirer", "Remove"));
      widgets::register_widget(rest, "button", "spline-handles-remove", remove);
      row.take(rest);
      // The click counts only if there were handles to remove, whatever the disabled button
      // reports.
      r.remove_handles = removable && remove.clicked;
      inspector_note(pane, i18n::ui("Glissez une poignee grise pour l'activer : elle regle la tangente du point (des deux cotes).",
                                    "Drag a grey handle to activate it: it sets the tangent at the point (on both sides)."));
    }
  } else {
    // With no spline picked, the type choice stands for the active tool and not for an existing
    // curve.
    bool is_control = e.tool == app::SketchTool::ControlSpline;
    field_caption(pane, "Type");
    if (two_choice(pane, "spline-type", fit, control, is_control)) r.control = is_control;
    // Tests the tool and not the local flag, so after a click on Control the degree appears once
    // the tool has been switched, not in the same frame. The degree shown is the one kept in the
    // tool options.
    if (e.tool == app::SketchTool::ControlSpline) {
      std::uint64_t degree = e.options.spline_degree;
      if (degree_choice(pane, degree)) r.degree = degree;
    }
    inspector_note(pane, i18n::ui("Cliquer le premier point ferme la spline ; Entree ou Echap termine.",
                                  "Clicking the first point closes the spline; Enter or Esc ends."));
  }
  pane.add_space(6.0f);
  // The comb and its scale are written straight into the editor, not through the requests.
  widgets::check_box(pane, "spline-comb", i18n::ui("Peigne de courbure", "Curvature comb"), e.curvature_comb);
  if (e.curvature_comb)
    captioned(pane, i18n::ui("Echelle", "Scale"), pennox::hash_id<"spline-comb-scale">(pane.id()),
              [&](Ui& right) { return widgets::slider(right, "spline-comb-scale", e.comb_scale, 0.1, 5.0, 120.0f); });
  // Called in both branches and on each frame; a field of the record that was left unset stands
  // for no request.
  app::apply_spline_panel_requests(e, r);
}

bool inspector_fields_held(Ui& ui, bool floating, bool held) {
  // Both ids are hashed from the fixed seed 0, so the pane and the floating area find the same two
  // memory slots even though they are drawn through different Ui objects.
  const pennox::Id pane_id = pennox::hash_id<"sketch-pane-fields">(0), floating_id = pennox::hash_id<"sketch-floating-fields">(0);
  const int now = ImGui::GetFrameCount();
  // The default of -10 makes a slot that was never written count as old even in frame 0, since -10
  // is less than -1.
  const int other = ui.ctx().memory().get<int>(floating ? pane_id : floating_id, -10);
  // Each side writes its own slot, and only while it is held, so a release needs no clearing: the
  // mark simply ages. A hold noted in frame 100 still counts for the other side in frame 101,
  // where 100 >= 100, and no longer in frame 102. The one-frame allowance makes the result
  // independent of which side is drawn first.
  if (held) ui.ctx().memory().get<int>(floating ? floating_id : pane_id, -10) = now;
  return held || other >= now - 1;
}

void sketch_constraints_panel(app::SketchEditor& e, Ui& pane) {
  const theme::Palette& p = theme::active_palette();
  const pennox::FontId small = widgets::font(pane, theme::PROPORTIONAL, 11.0f);
  pane.add_space(8.0f);
  // With Select the tool and its hint: what is selected shows in the floating area over the view. A
  // drawing tool's own area holds its options, so the selection is described here.
  bool inspector_active = false;
  if (e.tool == app::SketchTool::Select) {
    widgets::section_heading(pane, i18n::ui("Outil", "Tool"));
    pane.add_space(4.0f);
    tool_heading_row(pane, e);
    pane.add_space(2.0f);
    inspector_note(pane, app::sketch_tool_hint(e.tool));
  } else {
    inspector_active = sketch_selection_inspector(e, pane);
  }
  pane.add_space(12.0f);
  widgets::separator_line(pane);
  pane.add_space(8.0f);

  // Constraints: the rows out of view only keep their place, so that a long list costs little.
  inspector_heading_row(pane, i18n::ui("Contraintes", "Constraints"), e.sketch.constraints.size());
  pane.add_space(2.0f);
  app::ConstraintPanelRequests requests;
  requests.field_active = inspector_active;  // the text being typed stays one step
  const bool scroll = e.scroll_constraints;
  // The request to scroll is cleared as soon as it is read, so the list moves once and the user
  // can then scroll away from the selected row.
  e.scroll_constraints = false;
  std::vector<std::string> candidates;
  if (e.sketch.constraints.empty()) widgets::show_callout(pane, widgets::StatusKind::Info, i18n::ui("Aucune contrainte.", "No constraint."));
  const pennox::Rect view = pane.clip();
  for (std::size_t i = 0; i < e.sketch.constraints.size(); ++i) {
    // Works out where the next row will start before it is allocated, so that scrolling and the
    // visibility test can use it. Spacing is added from the second row on; the first starts at the
    // cursor.
    const float top = pane.cursor().y + (i == 0 ? 0.0f : pane.spacing().y);
    if (scroll && e.selected_constraint == i) widgets::scroll_into_sight(pane, top, top + app::kConstraintRowHeight);
    if (app::constraint_row_drawn(top, view.y0, view.y1)) constraint_row(e, pane, i, requests, candidates);
    else pane.allocate({pane.available_size().x, app::kConstraintRowHeight});
  }
  // Shown after the loop because a hint placed between rows would push the later ones down while
  // the user types.
  if (!candidates.empty()) chrome::completion_hint(pane, candidates);
  pane.add_space(12.0f);
  widgets::separator_line(pane);
  pane.add_space(8.0f);

  // Reference dimensions.
  inspector_heading_row(pane, i18n::ui("Cotes de reference", "Reference dimensions"), std::nullopt);
  pane.add_space(2.0f);
  if (e.sketch.driven.empty())
    widgets::show_callout(pane, widgets::StatusKind::Info, i18n::ui("Aucune cote de reference.", "No reference dimension."));
  for (std::size_t j = 0; j < e.sketch.driven.size(); ++j) {
    const auto& c = e.sketch.driven[j];
    const pennox::Rect place = pane.allocate({pane.available_size().x, app::kConstraintRowHeight});
    // These ids start at 10000 to keep clear of the constraint rows in the same pane, which count
    // up from 1.
    Ui row = pane.child(place, pennox::Layout::row(), static_cast<pennox::Id>(10000 + j));
    const std::string text = "(" + dimension_label_text(c, app::shown_dimension_value(e.sketch, c)) + ")";
    const pennox::Rect shown = row.label(text, widgets::font(row, theme::PROPORTIONAL, 12.0f), p.text_secondary()).rect;
    const pennox::Response label = row.interact(shown, pennox::hash_id<"value">(row.id()), pennox::Sense::Hover);
    widgets::register_widget(row, "sketch-reference-row", text, label);
    kit::tooltip(row, label, app::constraint_title(e, c));
    Ui right = row.child(row.available_rect(), pennox::Layout::rtl());
    const pennox::Response remove = inspector_icon_button(right, "trash-2", i18n::ui("Retirer", "Remove"));
    widgets::register_widget(right, "button", fmt::format("sketch-remove-reference-{}", j), remove);
    // Here j counts within the driven list, not the constraints, so reference rows have request
    // fields of their own.
    if (remove.clicked) requests.remove_reference = j;
    const pennox::Response drive = widgets::flat_icon_text_button(right, "", i18n::ui("Piloter", "Drive"));
    widgets::register_widget(right, "button", fmt::format("sketch-make-driving-{}", j), drive);
    kit::tooltip(right, drive, i18n::ui("Repasser en cote pilotante", "Make it a driving dimension"));
    if (drive.clicked) requests.make_driving = j;
    const std::string_view kind = vx::sketch::constraint_label(c);
    const pennox::Response kind_label = right.label(kind, small, p.text_muted());
    widgets::register_widget(right, "sketch-reference-kind", kind, kind_label);
    row.take(right);
  }
  pane.add_space(12.0f);
  widgets::separator_line(pane);
  pane.add_space(8.0f);

  // Diagnostics.
  widgets::section_heading(pane, i18n::ui("Diagnostic", "Diagnostics"));
  pane.add_space(4.0f);
  // Without a report this section shows its heading alone.
  if (e.report) {
    const auto [text, kind] = app::diagnostics_callout(*e.report);
    // The cast relies on the kind from diagnostics_callout being numbered like
    // widgets::StatusKind. Reordering either set of values would show the wrong kind of callout.
    const pennox::Response callout = widgets::show_callout(pane, static_cast<widgets::StatusKind>(kind), text);
    widgets::register_widget(pane, "sketch-diagnostic", text, callout);
    pane.add_space(4.0f);
    for (const auto& [label, value] : app::diagnostics_rows(e)) {
      property(pane, label, value);
      widgets::register_widget(pane, "sketch-diagnostic-row", label + ": " + value, {});
    }
    // Which constraints the counts are about, so that the rows in the list need no hunting.
    for (const auto* list : {&e.report->redundant, &e.report->conflicting}) {
      if (list->empty()) continue;
      const std::string names = app::constraint_titles(e, *list);
      // The loop goes over the addresses of the two lists, so comparing addresses tells which one
      // this is, even if their contents are equal.
      const std::string_view what = list == &e.report->redundant ? i18n::ui("Redondantes", "Redundant") : i18n::ui("En conflit", "Conflicting");
      inspector_note(pane, fmt::format("{} : {}", what, names));
      widgets::register_widget(pane, "sketch-diagnostic-names", fmt::format("{}: {}", what, names), {});
    }
    pane.add_space(8.0f);
    constraint_status_legend(pane);
  }
  // Asked after the inspector and the rows have all reported, so this side's flag is complete. A
  // field held in the floating area then keeps the gesture open here too.
  requests.field_active = inspector_fields_held(pane, false, requests.field_active);
  // Applied after both lists are drawn: removing constraint 2 during the loop would move
  // constraint 3 into its place and upset the indices already gathered. It runs even when nothing
  // was clicked, because field_active must also reach the editor when it falls back to false.
  app::apply_constraint_panel_requests(e, requests);
}

}  // namespace vx::gui::sketch
