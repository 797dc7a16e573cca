#include "gui/sketch/sketch_panels.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "app/sketch/constraints_panel.hpp"
#include "app/sketch/dimension_tool.hpp"
#include "app/sketch/select_tool.hpp"
#include "app/sketch/sketch_tools.hpp"
#include "gui/sketch/sketch_passes.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/fields.hpp"
#include "pennox/widgets/labels.hpp"
#include "sketch/model/constraint_info.hpp"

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
    widgets::NumberFieldOptions options;
    options.decimals = 4;
    const widgets::FieldResponse field = widgets::number_field(right, fmt::format("sketch-value{}", i), value, 70.0f, options);
    if (field.changed) requests.value = std::pair{static_cast<std::uint64_t>(i), value};
    requests.field_active = requests.field_active || field.active;
  }
  row.take(right);
}

}  // namespace

void sketch_constraints_panel(app::SketchEditor& e, Ui& pane) {
  const theme::Palette& p = theme::active_palette();
  const pennox::FontId small = widgets::font(pane, theme::PROPORTIONAL, 11.0f);
  pane.add_space(8.0f);
  widgets::section_heading(pane, i18n::ui("Outil", "Tool"));
  pane.label(app::sketch_tool_display_name(e), widgets::font(pane, theme::GEIST_SEMIBOLD, 12.0f), p.text());
  for (const std::string& line : widgets::wrap_lines(pane, small, app::sketch_tool_hint(e.tool), pane.available_size().x))
    pane.label(line, small, p.text_muted());
  pane.add_space(12.0f);
  widgets::separator_line(pane);

  // Constraints.
  widgets::section_heading(pane, fmt::format("{} ({})", i18n::ui("Contraintes", "Constraints"), e.sketch.constraints.size()));
  app::ConstraintPanelRequests requests;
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
    widgets::property_row(pane, i18n::ui("Entites", "Entities"), app::entity_counts_text(e.sketch));
    widgets::property_row(pane, i18n::ui("Degres de liberte", "Degrees of freedom"), std::to_string(e.report->dof));
  }
  app::apply_constraint_panel_requests(e, requests);
}

}  // namespace vx::gui::sketch
