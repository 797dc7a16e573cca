#include "gui/sketch/sketch_panels.hpp"

#include <algorithm>
#include <numbers>

#include <fmt/format.h>

#include "app/sketch/constraints_panel.hpp"
#include "app/sketch/dimension_tool.hpp"
#include "app/sketch/selection_details.hpp"
#include "app/sketch/select_tool.hpp"
#include "app/sketch/sketch_tools.hpp"
#include "gui/sketch/sketch_passes.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/callouts.hpp"
#include "pennox/widgets/drag_field.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/fields.hpp"
#include "pennox/widgets/labels.hpp"
#include "sketch/model/constraint_info.hpp"
#include "sketch/text/fonts.hpp"

namespace vx::gui::sketch {

namespace {

using pennox::Ui;

bool among(const std::vector<std::size_t>& list, std::size_t i) { return std::ranges::find(list, i) != list.end(); }

pennox::Color row_colour(const app::SketchEditor& e, std::size_t i) {
  const theme::Palette& p = theme::active_palette();
  const auto& c = e.sketch.constraints[i];
  if (e.report && among(e.report->conflicting, i)) return p.danger();
  if (e.selected_constraint == i || app::constraint_touches_selection(e, c)) return kOrange;
  if (e.report && among(e.report->redundant, i)) return p.warning();
  return p.text_secondary();
}

// One constraint: its title (a click selects it), then its value field and remove button.
void constraint_row(const app::SketchEditor& e, Ui& pane, std::size_t i, app::ConstraintPanelRequests& requests) {
  const theme::Palette& p = theme::active_palette();
  const auto& c = e.sketch.constraints[i];
  const pennox::Rect place = pane.allocate({pane.available_size().x, 24.0f});
  Ui row = pane.child(place, pennox::Layout::row(), static_cast<pennox::Id>(i + 1));
  const std::string title = std::string(vx::sketch::constraint_label(c));
  const pennox::FontId font = widgets::font(row, theme::PROPORTIONAL, 12.0f);
  const pennox::Response label = row.label(title, font, row_colour(e, i), 0.0f, pennox::Sense::Click,
                                           pennox::hash_id(row.id(), std::string_view("title")));
  widgets::register_widget(row, "sketch-constraint-row", fmt::format("{} #{}", title, i), label,
                           e.selected_constraint == i);
  if (label.clicked) requests.row_click = i;
  Ui right = row.child(row.available_rect(), pennox::Layout::rtl());
  const pennox::Response remove = widgets::small_icon_button(right, "trash-2", p.text_muted());
  widgets::register_widget(right, "button", fmt::format("sketch-remove-{}", i), remove);
  if (remove.clicked) requests.remove = i;
  if (vx::sketch::is_dimensional(c)) {
    double value = c.index() == 17 ? app::shown_dimension_value(e.sketch, c) : vx::sketch::dimension_value(c).value_or(0.0);
    // A drag holds the gesture open like typing does, so that it is one undo step.
    const widgets::DragFieldResponse field =
        widgets::drag_field(right, fmt::format("sketch-value{}", i), value, 56.0f, {.speed = 0.25, .decimals = 4});
    if (field.changed) requests.value = std::pair{static_cast<std::uint64_t>(i), value};
    requests.field_active = requests.field_active || field.active || field.dragging;
  }
  row.take(right);
}


// A label and its value on one 22 point row.
void property(Ui& pane, std::string_view key, std::string_view value) {
  const pennox::Rect place = pane.allocate({pane.available_size().x, 22.0f});
  Ui row = pane.child(place, pennox::Layout::row(), pennox::hash_id(pane.id(), key));
  widgets::property_row(row, key, value);
}

// A caption at the left and a control at the right, on one 26 point row.
template <class Control>
auto captioned(Ui& pane, std::string_view caption, pennox::Id id, Control&& control) {
  const theme::Palette& p = theme::active_palette();
  const pennox::Rect place = pane.allocate({pane.available_size().x, 26.0f});
  Ui row = pane.child(place, pennox::Layout::row(), id);
  row.label(caption, widgets::font(row, theme::PROPORTIONAL, 11.0f), p.text_secondary());
  Ui right = row.child(row.available_rect(), pennox::Layout::rtl());
  auto out = control(right);
  row.take(right);
  return out;
}

bool number_row(Ui& pane, std::string_view caption, std::string_view id, double& value, double lo, double hi) {
  widgets::NumberFieldOptions options;
  options.min = lo;
  options.max = hi;
  options.decimals = 3;
  return captioned(pane, caption, pennox::hash_id(pane.id(), id),
                   [&](Ui& right) { return widgets::number_field(right, id, value, 96.0f, options).changed; });
}

const std::vector<std::string>& font_families() {
  static const std::vector<std::string> families = vx::sketch::available_text_fonts();
  return families;
}

// The one selected text's fields; true when a field holds the keyboard.
bool text_section(app::SketchEditor& e, Ui& pane, std::uint64_t index) {
  vx::sketch::Text t = e.sketch.texts[index];
  widgets::section_heading(pane, i18n::ui("Texte", "Text"));
  pane.add_space(4.0f);
  widgets::TextFieldOptions content_options;
  content_options.rows = 2;
  const widgets::FieldResponse content = widgets::text_field(pane, "selected-text", t.content, pane.available_size().x, content_options);
  number_row(pane, i18n::ui("Hauteur", "Height"), "selected-text-height", t.height, 0.01, 10000.0);
  double degrees = t.angle * 180.0 / std::numbers::pi;
  if (number_row(pane, "Angle (deg)", "selected-text-angle", degrees, -1e9, 1e9)) t.angle = degrees * std::numbers::pi / 180.0;
  number_row(pane, i18n::ui("Espacement", "Spacing"), "selected-text-spacing", t.spacing, 0.2, 5.0);
  const std::vector<std::string>& families = font_families();
  const std::string shown = t.font.empty() ? std::string("Geist") : t.font;
  std::size_t chosen = static_cast<std::size_t>(std::ranges::find(families, shown) - families.begin());
  if (widgets::drop_down(pane, "selected-text-font", chosen, families, 160.0f) && chosen < families.size())
    t.font = families[chosen];
  widgets::check_box(pane, "selected-text-bold", i18n::ui("Gras", "Bold"), t.bold);
  widgets::check_box(pane, "selected-text-italic", i18n::ui("Italique", "Italic"), t.italic);
  const std::vector<std::string> aligns{std::string(i18n::ui("Gauche", "Left")), std::string(i18n::ui("Centre", "Center")),
                                        std::string(i18n::ui("Droite", "Right"))};
  std::size_t align = static_cast<std::size_t>(t.align);
  captioned(pane, i18n::ui("Alignement", "Alignment"), pennox::hash_id(pane.id(), std::string_view("selected-text-align")),
            [&](Ui& right) { return widgets::drop_down(right, "selected-text-align", align, aligns, 96.0f); });
  if (align < 3) t.align = static_cast<vx::sketch::TextAlign>(align);
  number_row(pane, i18n::ui("Interligne", "Line spacing"), "selected-text-line-spacing", t.line_spacing, 0.5, 10.0);
  if (t.path) {
    const theme::Palette& p = theme::active_palette();
    pane.label(i18n::ui("Suit une courbe", "Follows a curve"), widgets::font(pane, theme::PROPORTIONAL, 11.0f), p.text_muted());
    widgets::check_box(pane, "selected-text-flip", i18n::ui("Retourner", "Flip"), t.path->flip);
    const pennox::Response detach = widgets::icon_text_button(pane, "", i18n::ui("Detacher", "Detach"));
    widgets::register_widget(pane, "button", "selected-text-detach", detach);
    if (detach.clicked) t.path.reset();
  }
  app::apply_text_record(e, index, t, content.active);
  const pennox::Response explode = widgets::icon_text_button(pane, "", i18n::ui("Eclater le texte", "Explode text"));
  widgets::register_widget(pane, "button", "selected-text-explode", explode);
  pane.add_space(10.0f);
  if (explode.clicked) app::explode_text(e, index);
  return content.active;
}

// The selection block: what is selected, its editing sections and the Delete button. True when one of
// its fields holds the keyboard.
bool selection_inspector(app::SketchEditor& e, Ui& pane) {
  const theme::Palette& p = theme::active_palette();
  widgets::section_heading(pane, "Selection");
  pane.add_space(2.0f);
  const app::SelectionSummary sum = app::selection_summary(e);
  if (sum.spline_hint) widgets::show_callout(pane, widgets::StatusKind::Info, app::spline_hint_text());
  const pennox::FontId title_font = widgets::font(pane, theme::GEIST_SEMIBOLD, 13.0f);
  if (sum.nothing) {
    const pennox::Response r = pane.label(sum.title, title_font, p.text_muted());
    widgets::register_widget(pane, "sketch-inspector-title", sum.title, r);
    return false;
  }
  const pennox::Response title = pane.label(sum.title, title_font, p.text());
  widgets::register_widget(pane, "sketch-inspector-title", sum.title, title);
  for (const app::DetailRow& row : sum.rows) property(pane, row.label, row.value);
  if (!sum.names.empty()) widgets::wrapped_label(pane, sum.names, p.text_secondary());
  if (!sum.deletable) return false;
  pane.add_space(6.0f);
  bool active = false;
  if (sum.text) active = text_section(e, pane, *sum.text);
  if (sum.conic && *sum.conic < e.sketch.conics.size()) {
    widgets::section_heading(pane, i18n::ui("Conique", "Conic"));
    pane.add_space(4.0f);
    double rho = e.sketch.conics[*sum.conic].rho;
    if (number_row(pane, "Rho", "selected-conic-rho", rho, 0.01, 0.99)) app::apply_conic_rho(e, *sum.conic, rho);
    pane.label(app::conic_type_text(e.sketch.conics[*sum.conic].rho), widgets::font(pane, theme::PROPORTIONAL, 11.0f),
               p.text_muted());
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
  widgets::register_widget(pane, "button", "sketch-inspector-delete", del);
  if (del.clicked && !app::selection_is_empty(e.selection)) app::delete_selection(e);
  return active;
}

// Two choices side by side; true when the other one was clicked.
bool two_choice(Ui& pane, std::string_view id, std::string_view a, std::string_view b, bool& second) {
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

void inspector_note(Ui& pane, std::string_view text) {
  widgets::wrapped_label(pane, text, theme::active_palette().text_muted(), widgets::font(pane, theme::PROPORTIONAL, 11.0f));
}

bool degree_choice(Ui& pane, std::uint64_t& degree) {
  bool five = degree == 5;
  field_caption(pane, i18n::ui("Degre", "Degree"));
  const bool changed = two_choice(pane, "spline-degree", "3", "5", five);
  degree = five ? 5 : 3;
  return changed;
}

// The spline block: the selected spline's kind, degree, closure and handles, or the spline tools' form.
void spline_options(app::SketchEditor& e, Ui& pane) {
  const theme::Palette& p = theme::active_palette();
  app::SplinePanelRequests r;
  const std::string_view fit = i18n::ui("Par points", "Fit points"), control = i18n::ui("Controle", "Control");
  if (const std::optional<std::uint64_t> target = app::spline_panel_target(e)) {
    const vx::sketch::Spline& sp = e.sketch.splines[*target];
    pane.label(fmt::format("Spline {}", app::item_label(e, {app::SketchItemKind::Spline, *target})),
               widgets::font(pane, theme::GEIST_SEMIBOLD, 12.0f), p.text());
    bool is_control = sp.control;
    field_caption(pane, "Type");
    if (two_choice(pane, "spline-type", fit, control, is_control)) r.control = is_control;
    if (is_control) {
      std::uint64_t degree = sp.degree;
      if (degree_choice(pane, degree)) r.degree = degree;
    }
    pane.add_space(4.0f);
    bool closed = sp.closed;
    if (widgets::check_box(pane, "spline-closed", i18n::ui("Fermee", "Closed"), closed)) r.closed = closed;
    vx::sketch::Sketch probe = e.sketch;
    probe.splines[*target].control = is_control;
    probe.splines[*target].closed = closed;
    if (app::spline_handles_editable(probe, *target)) {
      field_caption(pane, i18n::ui("Poignees de tangente", "Tangent handles"));
      const pennox::Rect place = pane.allocate({pane.available_size().x, 26.0f});
      Ui row = pane.child(place, pennox::Layout::row(), pennox::hash_id(pane.id(), std::string_view("spline-handles")));
      const pennox::Response all = widgets::icon_text_button(row, "", i18n::ui("Sur tous les points", "On every point"));
      widgets::register_widget(row, "button", "spline-handles-all", all);
      r.handles_everywhere = all.clicked;
      if (app::spline_has_handles(e.sketch, *target)) {
        const pennox::Response remove = widgets::icon_text_button(row, "", i18n::ui("Retirer", "Remove"));
        widgets::register_widget(row, "button", "spline-handles-remove", remove);
        r.remove_handles = remove.clicked;
      }
      inspector_note(pane, i18n::ui("Glissez une poignee grise pour l'activer : elle regle la tangente du point (des deux cotes).",
                                    "Drag a grey handle to activate it: it sets the tangent at the point (on both sides)."));
    }
  } else {
    bool is_control = e.tool == app::SketchTool::ControlSpline;
    field_caption(pane, "Type");
    if (two_choice(pane, "spline-type", fit, control, is_control)) r.control = is_control;
    if (e.tool == app::SketchTool::ControlSpline) {
      std::uint64_t degree = e.options.spline_degree;
      if (degree_choice(pane, degree)) r.degree = degree;
    }
    inspector_note(pane, i18n::ui("Cliquer le premier point ferme la spline ; Entree ou Echap termine.",
                                  "Clicking the first point closes the spline; Enter or Esc ends."));
  }
  pane.add_space(6.0f);
  widgets::check_box(pane, "spline-comb", i18n::ui("Peigne de courbure", "Curvature comb"), e.curvature_comb);
  if (e.curvature_comb) number_row(pane, i18n::ui("Echelle", "Scale"), "spline-comb-scale", e.comb_scale, 0.1, 5.0);
  app::apply_spline_panel_requests(e, r);
}

}  // namespace

void sketch_constraints_panel(app::SketchEditor& e, Ui& pane) {
  const theme::Palette& p = theme::active_palette();
  const pennox::FontId small = widgets::font(pane, theme::PROPORTIONAL, 11.0f);
  pane.add_space(8.0f);
  // The tool, then what is selected; a drawing tool leaves only the selection.
  if (e.tool == app::SketchTool::Select) {
    widgets::section_heading(pane, i18n::ui("Outil", "Tool"));
    pane.label(app::sketch_tool_display_name(e), widgets::font(pane, theme::GEIST_SEMIBOLD, 12.0f), p.text());
    for (const std::string& line : widgets::wrap_lines(pane, small, app::sketch_tool_hint(e.tool), pane.available_size().x))
      pane.label(line, small, p.text_muted());
    pane.add_space(12.0f);
    widgets::separator_line(pane);
  }
  const bool inspector_active = selection_inspector(e, pane);
  if (app::spline_panel_shown(e)) {
    pane.add_space(12.0f);
    widgets::separator_line(pane);
    pane.add_space(8.0f);
    spline_options(e, pane);
  }
  pane.add_space(12.0f);
  widgets::separator_line(pane);

  // Constraints.
  widgets::section_heading(pane, fmt::format("{} ({})", i18n::ui("Contraintes", "Constraints"), e.sketch.constraints.size()));
  app::ConstraintPanelRequests requests;
  requests.field_active = inspector_active;  // the text being typed stays one step
  if (e.sketch.constraints.empty()) pane.label(i18n::ui("Aucune contrainte.", "No constraint."), small, p.text_muted());
  for (std::size_t i = 0; i < e.sketch.constraints.size(); ++i) constraint_row(e, pane, i, requests);
  e.scroll_constraints = false;
  pane.add_space(12.0f);
  widgets::separator_line(pane);

  // Reference dimensions.
  widgets::section_heading(pane, i18n::ui("Cotes de reference", "Reference dimensions"));
  if (e.sketch.driven.empty())
    pane.label(i18n::ui("Aucune cote de reference.", "No reference dimension."), small, p.text_muted());
  for (std::size_t j = 0; j < e.sketch.driven.size(); ++j) {
    const auto& c = e.sketch.driven[j];
    const pennox::Rect place = pane.allocate({pane.available_size().x, 24.0f});
    Ui row = pane.child(place, pennox::Layout::row(), static_cast<pennox::Id>(10000 + j));
    const std::string text = "(" + dimension_label_text(c, vx::sketch::dimension_value(c).value_or(0.0)) + ")";
    const pennox::Response label = row.label(text, widgets::font(row, theme::PROPORTIONAL, 12.0f), p.text_secondary());
    widgets::register_widget(row, "sketch-reference-row", text, label);
    Ui right = row.child(row.available_rect(), pennox::Layout::rtl());
    if (widgets::small_icon_button(right, "trash-2", p.text_muted()).clicked) requests.remove_reference = j;
    if (widgets::icon_text_button(right, "", i18n::ui("Piloter", "Drive")).clicked) requests.make_driving = j;
    row.take(right);
  }
  pane.add_space(12.0f);
  widgets::separator_line(pane);

  // Diagnostics.
  widgets::section_heading(pane, i18n::ui("Diagnostic", "Diagnostics"));
  if (e.report) {
    const auto [text, kind] = app::diagnostics_callout(*e.report);
    const pennox::Color colour = kind == 2 ? p.success() : kind == 3 ? p.warning() : p.danger();
    for (const std::string& line : widgets::wrap_lines(pane, small, text, pane.available_size().x)) {
      const pennox::Response r = pane.label(line, small, colour);
      widgets::register_widget(pane, "sketch-diagnostic", line, r);
    }
    property(pane, i18n::ui("Entites", "Entities"), app::entity_counts_text(e.sketch));
    property(pane, i18n::ui("Degres de liberte", "Degrees of freedom"), std::to_string(e.report->dof));
  }
  app::apply_constraint_panel_requests(e, requests);
}

}  // namespace vx::gui::sketch
