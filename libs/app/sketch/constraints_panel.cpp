/*
 * Applies to the working sketch what the constraint rows asked for in one frame, and turns the
 * sketch and its last solve report into row colours, glyph keys and texts. Requests run in a fixed
 * order: the row click, the expression, then one of removal, value or demotion to a reference,
 * then one change to the driven list, and last the closing of the field's gesture. Rows are named
 * by their index in `constraints` or `driven`, so each request is checked against the list's
 * current size before use. The look and text helpers only read the editor or the report.
 */
#include "app/sketch/constraints_panel.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include <fmt/format.h>

#include "app/sketch/constraints.hpp"
#include "app/sketch/dimension_tool.hpp"
#include "app/sketch/select_tool.hpp"
#include "app/sketch/selection_details.hpp"
#include "app/sketch/sketch_edits.hpp"
#include "pennox/i18n/text.hpp"
#include "sketch/model/constraint_info.hpp"
#include "sketch/model/model.hpp"
#include "sketch/solve/residuals.hpp"

namespace vx::app {

namespace {

constexpr double kPi = std::numbers::pi;

// Brings an angle into one turn counted from 0. `fmod` keeps the sign of its argument, so a
// negative remainder gets a full turn added: -90 degrees becomes 270.
double wrap(double a) {
  a = std::fmod(a, 2.0 * kPi);
  return a < 0.0 ? a + 2.0 * kPi : a;
}

// The side terms of an angle dimension: s from its lines' senses, m from its stored value.
std::pair<double, double> angle_terms(const sketch::Sketch& s, const sketch::kind::Angle& a) {
  const sketch::AngleCorner c = sketch::angle_corner(s, a.l1, a.l2);
  // Opposite senses at the corner turn the angle by half a turn. `shown_dimension_value` adds the
  // same term, and the two must agree for a typed angle to read back unchanged.
  const double side = c.sense1 * c.sense2 < 0.0 ? kPi : 0.0;
  return {side, wrap(kPi - (a.v + side))};
}

// The constraint at `index` left the list: the texts, the focus and the selected constraint follow.
void renumber_after_removal(SketchEditor& e, std::uint64_t index) {
  drop_dimension_text(e, index);
  // The indices after the removed one have moved, so a kept selection could name another
  // constraint; it is dropped rather than renumbered.
  e.selected_constraint.reset();
}

}  // namespace

// Inverts `shown_dimension_value` for angles. With equal senses and 90 degrees stored, m is 90,
// and typing 60 gives 180 - wrap(0 - 60 + 180) = 60. With -90 stored, m is 270, the typed value is
// negated, and the result is 180 - 240 = -60, which still shows as 60.
double angle_value_from_degrees(const sketch::Sketch& s, const sketch::Constraint& c, double degrees) {
  const auto* a = std::get_if<sketch::kind::Angle>(&c);
  // Other dimensions pass through unchanged, so the caller need not ask which kind it has.
  if (!a) return degrees;
  const auto [side, m] = angle_terms(s, *a);
  double e = degrees * kPi / 180.0;
  if (m > kPi) e = -e;
  return kPi - wrap(side - e + kPi);
}

void apply_constraint_panel_requests(SketchEditor& e, const ConstraintPanelRequests& r) {
  sketch::Sketch& s = e.sketch;
  if (r.row_click && *r.row_click < s.constraints.size()) {
    // A click on the row already selected deselects it; a click on another row selects that one
    // and clears the entity selection.
    if (e.selected_constraint == *r.row_click) e.selected_constraint.reset();
    else {
      e.selected_constraint = *r.row_click;
      clear_selection(e.selection);
    }
  }
  // A field being edited gathers its frames into one step.
  if (r.field_active && (r.expression || r.value) && !e.gesture_open) {
    // `field_gesture` marks the gesture as opened here, so that the end of this function closes no
    // gesture begun elsewhere.
    begin_gesture(e);
    e.field_gesture = true;
  }
  if (r.expression && r.expression->first < s.constraints.size()) {
    const std::uint64_t i = r.expression->first;
    // The old text goes first, so a constraint never has two; an absent new expression then just
    // leaves it without one. The refresh evaluates the remaining texts and commits.
    std::erase_if(e.dimension_texts, [&](const auto& t) { return t.first == i; });
    if (r.expression->second) e.dimension_texts.emplace_back(i, *r.expression->second);
    refresh_dimension_expressions(e);
  }
  // One branch at most runs, as removal and demotion both shift the indices the other requests
  // were made with.
  if (r.remove && *r.remove < s.constraints.size()) {
    s.constraints.erase(s.constraints.begin() + static_cast<std::ptrdiff_t>(*r.remove));
    renumber_after_removal(e, *r.remove);
    commit_sketch_step(e);
  } else if (r.value && r.value->first < s.constraints.size() && sketch::is_dimensional(s.constraints[r.value->first])) {
    sketch::Constraint& c = s.constraints[r.value->first];
    // The two conversions act on different kinds: the inner one on angles, the outer one on
    // horizontal and vertical distances. A horizontal distance stored as -30 and typed as 45
    // becomes -45.
    sketch::set_dimension_value(c, dimension_value_on_its_side(c, angle_value_from_degrees(s, c, r.value->second)));
    commit_sketch_step(e);
  } else if (r.make_reference && *r.make_reference < s.constraints.size()) {
    // A demoted constraint leaves `constraints` just as a removed one does, so the texts need the
    // same renumbering; a refusal commits nothing.
    if (sketch::make_driven(s, *r.make_reference)) {
      renumber_after_removal(e, *r.make_reference);
      commit_sketch_step(e);
    }
  }
  if (r.make_driving && *r.make_driving < s.driven.size()) {
    sketch::Constraint c = s.driven[*r.make_driving];
    s.driven.erase(s.driven.begin() + static_cast<std::ptrdiff_t>(*r.make_driving));
    // The value is measured afresh so that the dimension starts from the present geometry; if
    // nothing can be measured, the old value stays.
    if (auto v = sketch::measure_dimension(s, c)) sketch::set_dimension_value(c, *v);
    // Appending keeps the existing constraint indices, and the texts tied to them, valid.
    s.constraints.push_back(std::move(c));
    commit_sketch_step(e);
  } else if (r.remove_reference && *r.remove_reference < s.driven.size()) {
    // Its own step: left uncommitted it would ride in whatever edit came next.
    s.driven.erase(s.driven.begin() + static_cast<std::ptrdiff_t>(*r.remove_reference));
    commit_sketch_step(e);
  }
  // This comes after the changes, so a last value arriving with the field's release still belongs
  // to the same step.
  if (!r.field_active && e.field_gesture) {
    e.field_gesture = false;
    end_gesture(e);
  }
}

// The first matching state wins: conflicts hide everything else, and remaining freedom hides
// redundancy. The redundancy text can therefore state DOF 0, since a positive count has already
// returned.
std::pair<std::string, int> diagnostics_callout(const sketch::SolveReport& r) {
  if (!r.conflicting.empty())
    return {fmt::format("{} {}", r.conflicting.size(),
                        i18n::ui("contrainte(s) en conflit \u2014 passez-la en reference ou retirez-la",
                                 "conflicting constraint(s) \u2014 make it a reference or remove it")),
            4};
  if (r.dof > 0)
    return {fmt::format("{} : {} {}", i18n::ui("Sous-contrainte", "Under-constrained"), r.dof,
                        i18n::ui("degre(s) de liberte", "degree(s) of freedom")),
            3};
  if (!r.redundant.empty())
    return {fmt::format("{} {}", r.redundant.size(),
                        i18n::ui("contrainte(s) redondante(s) \u2014 DDL 0", "redundant constraint(s) \u2014 DOF 0")),
            3};
  return {std::string(i18n::ui("Esquisse entierement contrainte", "Fully constrained sketch")), 2};
}

std::string entity_counts_text(const sketch::Sketch& s) {
  std::size_t points = 0;
  // The origin, the axis ends and the two axis lines are part of the sketch's own frame and are
  // not counted as drawn entities.
  for (std::size_t i = 0; i < s.points.size(); ++i) points += i != s.origin.index && !sketch::is_axis_end(s, i);
  std::size_t lines = 0;
  for (std::size_t i = 0; i < s.lines.size(); ++i) lines += i != s.axes.first.index && i != s.axes.second.index;
  // The word of one item is its plural less the final s, in both languages.
  const std::pair<std::size_t, std::string_view> counts[] = {
      {points, i18n::ui("points", "points")},        {lines, i18n::ui("segments", "lines")},
      {s.circles.size(), i18n::ui("cercles", "circles")}, {s.arcs.size(), i18n::ui("arcs", "arcs")},
      {s.splines.size(), i18n::ui("splines", "splines")}, {s.ellipses.size(), i18n::ui("ellipses", "ellipses")},
      {s.conics.size(), i18n::ui("coniques", "conics")}, {s.texts.size(), i18n::ui("textes", "texts")}};
  std::string out;
  // Kinds with no item are left out. Three points and one line give "3 points · 1 line".
  for (const auto& [n, word] : counts)
    if (n > 0)
      out += fmt::format("{}{} {}", out.empty() ? "" : " \u00b7 ", n, n == 1 ? word.substr(0, word.size() - 1) : word);
  return out.empty() ? std::string(i18n::ui("aucune", "none")) : out;
}

std::string_view constraint_glyph(std::size_t kind) {
  // By kind in declaration order; the kinds past the table (the transformed copies and the joins)
  // share the fixed glyph.
  static constexpr std::array<std::string_view, 49> keys{
      "coi",  "hv",   "hv",  "hv",   "hv",   "len",  "dist", "dist", "dist", "rad",  "dia",  "rad",  "coi",
      "par",  "perp", "eq",  "eq",   "ang",  "coi",  "ptl",  "ll",   "conc", "conc", "tan",  "col",  "mid",
      "sym",  "tan",  "coi", "coi",  "coi",  "tan",  "tan",  "tan",  "eq",   "conc", "mid",  "coi",  "rad",
      "rad",  "eq",   "ll",  "ll",   "fix",  "fix",  "fix",  "tan",  "tan",  "coi"};
  // The table is indexed by the variant's order, so a kind inserted in the middle needs its key at
  // the same place, or every later kind shows its neighbour's glyph.
  return kind < keys.size() ? keys[kind] : std::string_view("fix");
}

// An index past the list gets the plain look with no tooltip.
ConstraintRowLook constraint_row_look(const SketchEditor& e, std::size_t i) {
  ConstraintRowLook look;
  if (i >= e.sketch.constraints.size()) return look;
  const bool conflicting = e.report && std::ranges::find(e.report->conflicting, i) != e.report->conflicting.end();
  const bool redundant = e.report && std::ranges::find(e.report->redundant, i) != e.report->redundant.end();
  const bool selected = e.selected_constraint == i || constraint_touches_selection(e, e.sketch.constraints[i]);
  // A selected row that is also redundant keeps the warning colour on its glyph, so selecting it
  // does not hide the state.
  if (conflicting) look = {RowColour::Danger, RowColour::Danger, true, {}};
  else if (selected) look = {RowColour::Orange, redundant ? RowColour::Warning : RowColour::Accent, true, {}};
  else if (redundant) look = {RowColour::Warning, RowColour::Warning, false, {}};
  // Selection plays no part in the tooltip: the solver's state replaces the title, and conflict
  // comes before redundancy.
  look.tooltip = conflicting ? std::string(i18n::ui("En conflit", "Conflicting"))
                 : redundant ? std::string(i18n::ui("Redondante", "Redundant"))
                             : constraint_title(e, i);
  return look;
}

// With rows of 24 and a band from 100 to 400, a row is drawn for tops from 52 to 424.
bool constraint_row_drawn(float top, float view_top, float view_bottom) {
  return top <= view_bottom + kConstraintRowHeight && top + kConstraintRowHeight >= view_top - kConstraintRowHeight;
}

std::string residual_text(double r, int decimals) {
  std::string text = fmt::format("{:.{}e}", r, decimals);
  // fmt pads the exponent to two digits ("e-09"); the panel reads better without.
  const std::size_t e = text.find('e');
  // Infinity and NaN are printed without an exponent and are returned as they are.
  if (e == std::string::npos) return text;
  std::size_t digits = e + 1;
  if (digits < text.size() && (text[digits] == '-' || text[digits] == '+')) ++digits;
  // The plus sign is dropped and `digits` steps back with it. The loop after it strips leading
  // zeros but keeps the last digit, so "1.5e+03" becomes "1.5e3" and zero becomes "0.0e0".
  if (text[e + 1] == '+') text.erase(e + 1, 1), --digits;
  while (digits + 1 < text.size() && text[digits] == '0') text.erase(digits, 1);
  return text;
}

std::string constraint_titles(const SketchEditor& e, const std::vector<std::size_t>& indices) {
  std::string out;
  for (const std::size_t i : indices) {
    // An index past the list is skipped, and no separator is left in its place.
    if (i >= e.sketch.constraints.size()) continue;
    if (!out.empty()) out += ", ";
    out += constraint_title(e, i);
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> diagnostics_rows(const SketchEditor& e) {
  if (!e.report) return {};
  const sketch::SolveReport& r = *e.report;
  return {{std::string(i18n::ui("Entites", "Entities")), entity_counts_text(e.sketch)},
          {std::string(i18n::ui("Degres de liberte", "Degrees of freedom")), std::to_string(r.dof)},
          {std::string(i18n::ui("Residu max", "Max residual")), residual_text(r.max_residual, 1)},
          {"Iterations", std::to_string(r.iterations)},
          {std::string(i18n::ui("Sous-systemes", "Sub-systems")), std::to_string(r.groups.size())},
          {std::string(i18n::ui("Redondantes", "Redundant")), std::to_string(r.redundant.size())},
          {std::string(i18n::ui("En conflit", "Conflicting")), std::to_string(r.conflicting.size())}};
}

}  // namespace vx::app
