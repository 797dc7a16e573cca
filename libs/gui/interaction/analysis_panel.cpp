/*
 * Draws the inspect pane from the application state and writes the user's edits back in the same
 * frame. The panel function tests which analysis exists before it calls a block, so section_block
 * and surface_block dereference their state without a test of their own. Rows are child areas cut
 * by row_of and handed back to the parent with take once filled. The section block edits local
 * copies and applies them at its end, when it is known whether the section was closed.
 */
#include "gui/interaction/analysis_panel.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "app/browser/property_panel.hpp"
#include "app/interaction/analysis_state.hpp"
#include "app/selection/selection.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "gui/kit/dialog_rows.hpp"
#include "gui/kit/part_properties.hpp"
#include "gui/interaction/inspect_figures.hpp"
#include "gui/kit/tooltip.hpp"
#include "gui/kit/value_rows.hpp"
#include "pennox/i18n/number.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/callouts.hpp"
#include "pennox/widgets/drag_field.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/fields.hpp"
#include "pennox/widgets/slider.hpp"
#include "pennox/widgets/labels.hpp"

namespace vx::gui::interaction {
namespace {

using pennox::Ui;

constexpr float kRowHeight = 26.0f;

// Cuts a row from the top of the free area, cut short where less height is left. The caller gives
// it back with ui.take when its widgets are placed.
Ui row_of(Ui& ui) {
  const pennox::Rect a = ui.available_rect();
  return ui.child(pennox::Rect{a.x0, a.y0, a.x1, std::min(a.y1, a.y0 + kRowHeight)}, pennox::Layout::row());
}

void muted(Ui& row, std::string_view text) {
  (void)row.label(text, widgets::font(row, theme::PROPORTIONAL, 12.0f), theme::active_palette().text_muted());
  row.add_space(6);
}

// A value row's label: secondary, a step above the muted captions of the choices.
void value_label(Ui& row, std::string_view text) {
  (void)row.label(text, widgets::font(row, theme::PROPORTIONAL, 12.0f), theme::active_palette().text_secondary());
  row.add_space(6);
}

// The view shades the analysis in linear light and shows it sRGB-encoded: the swatch is encoded the same
// way, so that it reads as the colour on the model.
std::uint8_t srgb_byte(float linear) {
  // Clamped before the power, which has no real result for a negative base. For example 0.5 takes
  // the power branch, gives about 0.735 and so the byte 188.
  const float c = std::clamp(linear, 0.0f, 1.0f);
  const float s = c <= 0.0031308f ? 12.92f * c : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
  return static_cast<std::uint8_t>(std::lround(std::clamp(s, 0.0f, 1.0f) * 255.0f));
}

// A swatch and its label; colours linear.
void legend_row(Ui& ui, float r, float g, float b, std::string_view text) {
  // The swatch is a 12 point square centred on the row's height. It is allocated before it is
  // painted, so that the label starts to its right and not on it.
  Ui row = row_of(ui);
  const pennox::Rect a = row.available_rect();
  const float y = (a.y0 + a.y1) / 2;
  const pennox::Color c{srgb_byte(r), srgb_byte(g), srgb_byte(b), 255};
  const pennox::Rect swatch{a.x0, y - 6, a.x0 + 12, y + 6};
  row.allocate_rect(swatch);
  row.paint(pennox::Shape::filled(swatch, c, 2.0f));
  row.add_space(8);
  const pennox::Response label =
      row.label(text, widgets::font(row, theme::PROPORTIONAL, 12.0f), theme::active_palette().text_secondary());
  widgets::register_widget(row, "legend", text, label);
  ui.take(row);
}

// The plane choices in a drop-down; the chosen plane, or none when the choice stayed.
std::optional<doc::PlaneRef> plane_drop_down(app::AppState& app, Ui& ui, std::string_view id, std::string_view caption,
                                             const doc::PlaneRef& current) {
  // The list is made again in each call, so an index from the widget is valid for this call alone;
  // the plane itself is returned, not its position.
  const std::vector<app::PlaneChoiceItem> items = app::plane_choice_items(app, current);
  std::vector<std::string> labels;
  // Stays at the first entry when no item equals the current plane.
  std::size_t index = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    labels.push_back(items[i].label);
    if (items[i].plane == current) index = i;
  }
  Ui row = row_of(ui);
  muted(row, caption);
  // The list keeps a width of at least 120 points, even in a narrower pane.
  const bool chosen = widgets::drop_down(row, id, index, labels, std::max(120.0f, row.available_rect().width()));
  ui.take(row);
  if (chosen && index < items.size()) return items[index].plane;
  return std::nullopt;
}

void block_end(Ui& ui) {
  ui.add_space(10);
  widgets::separator_line(ui);
  ui.add_space(8);
}

// Needs app.section.plane to be set. The widgets work on copies of the offset, the side and the
// pick state; the stored section changes at the end, after the whole block is drawn.
void section_block(app::AppState& app, Ui& ui) {
  widgets::section_heading(ui, i18n::ui("Analyse de section", "Section analysis"));
  ui.add_space(4);
  const auto chosen = plane_drop_down(app, ui, "section-plane", i18n::ui("Plan", "Plane"), *app.section.plane);

  // Read once, so that the icon, the hint and the comparison at the end agree on the state the
  // frame began with.
  const bool pick_on = app::section_pick_on(app);
  bool ask_pick = pick_on;
  {
    Ui row = row_of(ui);
    const pennox::Response r = widgets::icon_button(row, "crosshair", pick_on);
    widgets::register_widget(row, "section-pick", pick_on ? "on" : "off", r, pick_on);
    kit::tooltip(row, r, i18n::ui("Choisir le plan par un clic dans la vue ou l'arbre",
                                  "Choose the plane by a click in the view or the tree"));
    // A click asks for the opposite state; without one the request equals the current state and
    // nothing is called below.
    if (r.clicked) ask_pick = !pick_on;
    row.add_space(6);
    (void)row.label(pick_on ? i18n::ui("Cliquez un plan ou une face plane", "Click a plane or a planar face")
                            : i18n::ui("Choisir dans la vue", "Pick in the view"),
                    widgets::font(row, theme::PROPORTIONAL, 12.0f),
                    pick_on ? theme::active_palette().accent() : theme::active_palette().text_muted());
    ui.take(row);
  }

  // The field and the slider edit this one copy in turn, so the slider already shows a value typed
  // in the field this frame.
  double offset = app.section.offset;
  // The range sets both controls. With lo = 5 and hi = 30 the field gets a span of 25 and the
  // slider runs from 0 to 30; a span of 1 or less is raised to 1 for the field.
  const auto [lo, hi] = app::section_offset_range(app);
  {
    Ui row = row_of(ui);
    value_label(row, i18n::ui("Decalage", "Offset"));
    row.add_space(6);
    // The model's depth along the normal in 400 points.
    (void)kit::section_offset_field(row, offset, hi - lo > 1 ? hi - lo : 1.0);
    ui.take(row);
  }
  // The slider reaches 0 even when the whole model lies on one side of the plane.
  (void)widgets::slider(ui, "section-offset-slider", offset, std::min(lo, 0.0), std::max(hi, 0.0),
                        std::max(120.0f, ui.available_rect().width()));
  bool flip = app.section.flip;
  (void)widgets::check_box(ui, "section-flip", i18n::ui("Inverser le cote", "Flip side"), flip);
  if (!app::section_plane_found(app))
    (void)widgets::show_callout(ui, widgets::StatusKind::Info,
                                i18n::ui("Plan introuvable dans le modele courant", "Plane not found in the current model"));
  ui.add_space(4);
  const pennox::Response close = widgets::icon_text_button(ui, "x", i18n::ui("Fermer la coupe", "Close section"));
  widgets::register_widget(ui, "button", "section-close", close);
  // Closing wins over the other edits of the frame: writing a plane or an offset after it would
  // put values back into a section that has just been closed.
  if (close.clicked) {
    app::close_section(app);
  } else {
    // A newly chosen plane goes before the offset, since the copy was read for the plane that was
    // there until now. An offset that is infinite or not a number is dropped and the stored one
    // stays.
    if (chosen) app::choose_section_plane(app, *chosen);
    else if (std::isfinite(offset)) app.section.offset = offset;
    app.section.flip = flip;
    // Called on a change alone, and after the plane is chosen, so that the user's request about
    // the pick is applied last.
    if (ask_pick != pick_on) app::set_section_pick(app, ask_pick);
  }
  block_end(ui);
}

// Needs app.surface_analysis to be set. Curvature has a fixed legend without figures; the other
// branch treats the analysis as a draft and edits its pull plane, side and least angle directly in
// the state.
void surface_block(app::AppState& app, Ui& ui) {
  app::SurfaceAnalysis& analysis = *app.surface_analysis;
  if (analysis.kind == app::AnalysisKind::Curvature) {
    widgets::section_heading(ui, i18n::ui("Analyse de courbure", "Curvature analysis"));
    ui.add_space(4);
    legend_row(ui, 0.15f, 0.30f, 0.85f, i18n::ui("Plan", "Flat"));
    legend_row(ui, 0.30f, 0.75f, 0.25f, i18n::ui("Courbe", "Curved"));
    legend_row(ui, 0.90f, 0.20f, 0.15f, i18n::ui("Tres courbe", "Strongly curved"));
  } else {
    widgets::section_heading(ui, i18n::ui("Analyse de depouille", "Draft analysis"));
    ui.add_space(4);
    // The drop-down gives a value in the frame of a choice. The colouring is dropped with the old
    // reference, since it was made for the former direction.
    if (const auto pull = plane_drop_down(app, ui, "draft-pull", i18n::ui("Normale de", "Normal of"), analysis.reference)) {
      analysis.reference = *pull;
      analysis.colouring.reset();
    }
    (void)widgets::check_box(ui, "draft-flip", i18n::ui("Inverser la direction", "Flip direction"), analysis.flip_pull);
    // Edited on a copy, within 0 to 89 degrees, and handed to set_draft_min_angle in each frame,
    // moved or not.
    double angle = analysis.min_angle;
    {
      Ui row = row_of(ui);
      value_label(row, i18n::ui("Angle mini (deg)", "Min angle (deg)"));
      (void)widgets::drag_field(row, "draft-min-angle", angle, 70.0f, {.speed = 0.1, .min = 0, .max = 89, .decimals = 3});
      ui.take(row);
    }
    app::set_draft_min_angle(app, angle);
    // Read back from the state after the setter, so the legend shows the angle in force and not
    // the one asked for.
    const std::string a = i18n::format_number(app.surface_analysis->min_angle, 1) + "\u00B0";
    const std::string word(i18n::ui("Depouille", "Draft"));
    legend_row(ui, 0.20f, 0.62f, 0.25f, word + " \u2265 " + a);
    legend_row(ui, 0.95f, 0.78f, 0.10f, word + " < " + a);
    legend_row(ui, 0.80f, 0.16f, 0.14f, i18n::ui("Contre-depouille", "Undercut"));
  }
  if (!app::analysis_direction_found(app))
    (void)widgets::show_callout(
        ui, widgets::StatusKind::Info, i18n::ui("Direction introuvable dans le modele courant", "Direction not found in the current model"));
  ui.add_space(4);
  const pennox::Response close = widgets::icon_text_button(ui, "x", i18n::ui("Fermer l'analyse", "Close analysis"));
  widgets::register_widget(ui, "button", "analysis-close", close);
  // Left to the end, since the analysis reference taken at the top refers to nothing once the
  // state is reset.
  if (close.clicked) app.surface_analysis.reset();
  block_end(ui);
}

// The part's descriptive texts, edited on a copy written back in the frame that typed.
void part_properties_block(app::AppState& app, Ui& ui) {
  // Without an active part the block draws nothing, not even its separator.
  const doc::Part* part = app::active_part_record(app);
  if (!part) return;
  ui.add_space(10);
  widgets::separator_line(ui);
  ui.add_space(8);
  widgets::section_heading(ui, i18n::ui("Proprietes de la piece", "Part properties"));
  ui.add_space(4);
  doc::PartProperties copy = part->properties;
  // The rows hold pointers into the copy, which must therefore outlive the call that edits them.
  // The part stays untouched until write_part_properties gets the whole copy, even when a single
  // text changed.
  const std::array<kit::PropertyText, 4> rows{{{"Designation", &copy.designation},
                                               {i18n::ui("Reference", "Part number"), &copy.reference},
                                               {i18n::ui("Fournisseur", "Supplier"), &copy.supplier},
                                               {i18n::ui("Ref. fournisseur", "Supplier part number"), &copy.supplier_reference}}};
  if (kit::part_properties_rows(ui, rows)) app::write_part_properties(app, copy);
}

}  // namespace

// The two analyses are independent and can be shown together, the section above. The tests here
// are what lets the blocks dereference their state.
void analysis_panel(app::AppState& app, Ui& ui) {
  if (app.section.plane) section_block(app, ui);
  if (app.surface_analysis) surface_block(app, ui);
  // body_section returns false without drawing when no body is shown; the feature hint then takes
  // its place, so one of the two is called on to fill it.
  if (!body_section(app, ui)) feature_hint_section(app, ui);
  part_properties_block(app, ui);
  physical_properties_section(app, ui);
  selection_section(app, ui);
  measure_section(app, ui);
}

}  // namespace vx::gui::interaction
