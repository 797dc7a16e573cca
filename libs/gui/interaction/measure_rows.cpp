/*
 * Lays out measurement rows by carving child layouts off the top of the column it is given and
 * handing each back with take, so the next row starts below it. The inertia block formats its
 * numbers into three texts first, then shows each through the same label and value row.
 */
#include "gui/interaction/measure_rows.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "pennox/i18n/number.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/widgets/draw.hpp"

namespace vx::gui::interaction {

namespace {

constexpr float kRowHeight = 20.0f;

// Near the bottom of the column the row shrinks to the height that is left instead of running past
// it.
pennox::Ui row_in(pennox::Ui& ui) {
  const pennox::Rect a = ui.available_rect();
  return ui.child(pennox::Rect{a.x0, a.y0, a.x1, std::min(a.y1, a.y0 + kRowHeight)}, pennox::Layout::row());
}

std::string three(double a, double b, double c) {
  return i18n::format_number(a, 3) + " ; " + i18n::format_number(b, 3) + " ; " + i18n::format_number(c, 3);
}

}  // namespace

void value_row(pennox::Ui& ui, std::string_view label, std::string_view value) {
  const theme::Palette& p = theme::active_palette();
  const pennox::FontId label_font = widgets::font(ui, theme::PROPORTIONAL, 13.0f);
  const pennox::FontId value_font = widgets::font(ui, theme::MONOSPACE, 12.0f);
  // A label 120 wide and a value 150 wide need 286: at 290 they share a line, at 280 the label
  // gets its own.
  const float needed = ui.text_size(label_font, label).x + ui.text_size(value_font, value).x + 16.0f;
  const bool one_line = ui.available_rect().width() >= needed;
  if (!one_line) {
    pennox::Ui line = row_in(ui);
    (void)line.label(label, label_font, p.text_secondary());
    ui.take(line);
  }
  pennox::Ui row = row_in(ui);
  if (one_line) (void)row.label(label, label_font, p.text_secondary());
  pennox::Ui right = row.child(row.available_rect(), pennox::Layout::rtl());
  (void)right.label(value, value_font, p.text());
  row.take(right);
  ui.take(row);
}

std::array<std::string, 3> inertia_texts(const InertiaRows& inertia) {
  // The matrix is read as symmetric: only the diagonal and the upper triangle (1, 2, 5) are shown,
  // and entries 3, 6 and 7 are ignored.
  const auto& m = inertia.matrix;
  return {three(m[0], m[4], m[8]), three(m[1], m[2], m[5]),
          three(inertia.principal[0], inertia.principal[1], inertia.principal[2])};
}

void inertia_section(pennox::Ui& ui, const std::array<std::string, 3>& texts) {
  ui.add_space(4.0f);
  (void)ui.label(i18n::ui("Inertie au centre de gravite (kg.mm2)", "Inertia at the center of mass (kg.mm2)"),
                 widgets::font(ui, theme::PROPORTIONAL, 11.0f), theme::active_palette().text_muted());
  value_row(ui, "Ixx ; Iyy ; Izz", texts[0]);
  value_row(ui, "Ixy ; Ixz ; Iyz", texts[1]);
  value_row(ui, i18n::ui("Moments principaux", "Principal moments"), texts[2]);
}

void inertia_section(pennox::Ui& ui, const InertiaRows& inertia) { inertia_section(ui, inertia_texts(inertia)); }

}  // namespace vx::gui::interaction
