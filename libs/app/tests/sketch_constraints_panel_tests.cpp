// The constraints panel's requests applied to the sketch, and its diagnostics texts.
#include "app/sketch/constraints_panel.hpp"

#include <numbers>

#include <gtest/gtest.h>

#include "app/sketch/dimension_tool.hpp"
#include "app/sketch/selection_details.hpp"
#include "app/sketch/select_tool.hpp"
#include "pennox/i18n/text.hpp"
#include "sketch/model/constraint_info.hpp"
#include "sketch/model/model.hpp"

namespace vx::app {
namespace {

namespace k = sketch::kind;

// A free rectangle (its four sides levelled) with a width, a height and an angle between two free lines.
struct Panel {
  SketchEditor e;
  // Indices into the sketch's constraints, not values. They hold until a constraint before them is
  // removed or turned into a reference.
  std::uint64_t width = 0, height = 0, angle = 0;
  Panel() {
    sketch::Sketch s = sketch::empty_sketch();
    const sketch::Rectangle r = sketch::add_rectangle(s, 10, 10, 30, 20);
    // The size is read before the push, so it is the index the new constraint gets. The rectangle
    // brings constraints of its own, so the width is not at a fixed place.
    width = s.constraints.size();
    s.constraints.push_back(k::HorizontalDistance{r.p0, r.p1, 30});
    height = s.constraints.size();
    s.constraints.push_back(k::VerticalDistance{r.p1, r.p2, 20});
    const auto l1 = sketch::add_line(s, sketch::add_point(s, 60, 0), sketch::add_point(s, 80, 0));
    const auto l2 = sketch::add_line(s, sketch::add_point(s, 60, 5), sketch::add_point(s, 70, 15));
    angle = s.constraints.size();
    s.constraints.push_back(k::Angle{l1, l2, 0.0});
    // The angle is pushed with 0 and then measured from its lines, so the sketch loads with it
    // already satisfied: the first line is level and the second rises 10 over 10, which gives 45
    // degrees.
    std::get<k::Angle>(s.constraints[angle]).v = *sketch::measure_dimension(s, s.constraints[angle]);
    load_sketch(e, std::move(s));
  }
};

TEST(SketchConstraintsPanel, RowsSelectRemoveAndRenumber) {
  Panel p;
  SketchEditor& e = p.e;
  select_add(e.selection, {SketchItemKind::Line, 2});
  // A click on a row selects its constraint and drops the canvas selection.
  apply_constraint_panel_requests(e, {.row_click = p.height});
  EXPECT_EQ(e.selected_constraint, p.height);
  EXPECT_TRUE(selection_is_empty(e.selection));
  select_add(e.selection, {SketchItemKind::Line, 2});
  // The second click on the same row toggles it off, and this time the canvas selection stays.
  apply_constraint_panel_requests(e, {.row_click = p.height});
  EXPECT_FALSE(e.selected_constraint);
  EXPECT_FALSE(selection_is_empty(e.selection));

  // Removing the width: the height's and the angle's texts move down, the width's goes.
  e.dimension_texts = {{p.width, "w"}, {p.angle, "a"}};
  // Texts are keyed by constraint index, so a removal must renumber them too. The angle sits after
  // the width and its key drops by one; a key left as it was would attach the text to another
  // constraint.
  const std::size_t steps = e.undo.size();
  apply_constraint_panel_requests(e, {.remove = p.width});
  EXPECT_EQ(e.dimension_texts, (std::vector<std::pair<std::uint64_t, std::string>>{{p.angle - 1, "a"}}));
  EXPECT_EQ(e.undo.size(), steps + 1);
  // Out of range: ignored.
  apply_constraint_panel_requests(e, {.remove = 99});
  // An ignored request must not leave an empty undo step behind.
  EXPECT_EQ(e.undo.size(), steps + 1);
}

TEST(SketchConstraintsPanel, AnAngleTypedInDegreesReadsBackOnItsSide) {
  Panel p;
  SketchEditor& e = p.e;
  const double before = shown_dimension_value(e.sketch, e.sketch.constraints[p.angle]);
  EXPECT_NEAR(before, 45.0, 1e-6);
  // The request carries degrees while the constraint stores radians, so the value is converted on
  // the way in and again when shown.
  apply_constraint_panel_requests(e, {.value = std::pair{p.angle, 30.0}});
  EXPECT_NEAR(shown_dimension_value(e.sketch, e.sketch.constraints[p.angle]), 30.0, 1e-6);
}

TEST(SketchConstraintsPanel, ADraggedValueIsOneStepAndReferencesMoveBothWays) {
  Panel p;
  SketchEditor& e = p.e;
  const std::size_t steps = e.undo.size();
  // Each frame writes a new value while the field stays active, and the last one is 30 + 30 * 0.5
  // = 45. No undo step is recorded until a frame comes without the active field.
  for (int frame = 1; frame <= 30; ++frame)
    apply_constraint_panel_requests(e, {.value = std::pair{p.width, 30.0 + frame * 0.5}, .field_active = true});
  EXPECT_EQ(e.undo.size(), steps);
  // An empty request means the field is no longer active, which closes the drag as a single step.
  apply_constraint_panel_requests(e, {});
  EXPECT_EQ(e.undo.size(), steps + 1);
  EXPECT_EQ(std::get<k::HorizontalDistance>(e.sketch.constraints[p.width]).v, 45.0);
  ASSERT_TRUE(sketch_undo(e));
  // Undo goes back to the value before the drag, 30, and not to the previous frame's 44.5.
  EXPECT_EQ(std::get<k::HorizontalDistance>(e.sketch.constraints[p.width]).v, 30.0);

  // To a reference and back; removing a reference is a step of its own.
  apply_constraint_panel_requests(e, {.make_reference = p.width});
  ASSERT_EQ(e.sketch.driven.size(), 1u);
  // This index counts in the driven list, whereas make_reference takes an index in the
  // constraints.
  apply_constraint_panel_requests(e, {.make_driving = 0});
  EXPECT_TRUE(e.sketch.driven.empty());
  // A reference made driving again is appended at the end, so p.width no longer names it; the next
  // request uses the last index instead.
  EXPECT_TRUE(std::holds_alternative<k::HorizontalDistance>(e.sketch.constraints.back()));
  apply_constraint_panel_requests(e, {.make_reference = e.sketch.constraints.size() - 1});
  // Counted after the conversion, so that the check below sees the removal's step alone.
  const std::size_t before = e.undo.size();
  apply_constraint_panel_requests(e, {.remove_reference = 0});
  EXPECT_TRUE(e.sketch.driven.empty());
  EXPECT_EQ(e.undo.size(), before + 1);
}

TEST(SketchConstraintsPanel, DiagnosticsTexts) {
  i18n::LanguageScope english(true);
  sketch::SolveReport r;
  r.conflicting = {1, 2};
  r.redundant = {3};
  // The redundant entry is set as well, so this also shows that a conflict is reported first.
  EXPECT_EQ(diagnostics_callout(r), (std::pair<std::string, int>{"2 conflicting constraint(s) \u2014 make it a reference or remove it", 4}));
  r.conflicting.clear();
  r.dof = 3;
  // The redundant entry is still there: remaining degrees of freedom come before redundancy, which
  // shows once dof is 0.
  EXPECT_EQ(diagnostics_callout(r).first, "Under-constrained : 3 degree(s) of freedom");
  r.dof = 0;
  EXPECT_EQ(diagnostics_callout(r).second, 3);
  r.redundant.clear();
  EXPECT_EQ(diagnostics_callout(r), (std::pair<std::string, int>{"Fully constrained sketch", 2}));

  Panel p;
  EXPECT_EQ(entity_counts_text(p.e.sketch), "8 points \u00b7 6 lines");
  EXPECT_EQ(entity_counts_text(sketch::empty_sketch()), "none");
  // One of a kind reads in the singular, in both languages.
  sketch::Sketch one = sketch::empty_sketch();
  sketch::add_circle(one, sketch::add_point(one, 5, 5), 2);
  sketch::add_line(one, sketch::add_point(one, 0, 9), sketch::add_point(one, 9, 9));
  // The circle's centre is a point like any other: 1 + 2 line ends = 3.
  EXPECT_EQ(entity_counts_text(one), "3 points \u00b7 1 line \u00b7 1 circle");
  i18n::LanguageScope french(false);
  EXPECT_EQ(entity_counts_text(sketch::empty_sketch()), "aucune");
  sketch::Sketch single = sketch::empty_sketch();
  sketch::add_point(single, 1, 1);
  sketch::add_circle(single, sketch::add_point(single, 5, 5), 2);
  EXPECT_EQ(entity_counts_text(single), "2 points \u00b7 1 cercle");
  sketch::Sketch dot = sketch::empty_sketch();
  sketch::add_point(dot, 1, 1);
  EXPECT_EQ(entity_counts_text(dot), "1 point");
}

// The glyph keys by kind: every kind of a family shares its key, and the kinds past the table the fixed one.
TEST(SketchConstraintsPanel, GlyphKeys) {
  // The lookup uses the index of the variant's alternative and nothing inside it, so default-made
  // constraints are enough.
  const std::pair<sketch::Constraint, std::string_view> cases[] = {
      {k::Coincident{}, "coi"},        {k::PointOnConic{}, "coi"},     {k::VerticalPoints{}, "hv"},
      {k::Length{}, "len"},            {k::VerticalDistance{}, "dist"}, {k::EllipseMinor{}, "rad"},
      {k::Diameter{}, "dia"},          {k::EqualEllipses{}, "eq"},      {k::Angle{}, "ang"},
      {k::PointLineDistance{}, "ptl"}, {k::RadiusOffset{}, "ll"},       {k::ConcentricRounds{}, "conc"},
      {k::SplineTangentRound{}, "tan"}, {k::Collinear{}, "col"},        {k::MidpointArc{}, "mid"},
      {k::Symmetric{}, "sym"},         {k::PerpendicularPoints{}, "fix"}, {k::ArcRotated{}, "fix"},
      {k::SplineJoin{}, "fix"}};
  for (const auto& [c, key] : cases) EXPECT_EQ(constraint_glyph(c.index()), key) << sketch::constraint_kind_name(c);
  EXPECT_EQ(constraint_glyph(999), "fix");
}

// Conflicting wins over everything, selection over redundancy (the glyph still warns), redundancy
// over the rest; the tooltip names the fault, else the constraint.
TEST(SketchConstraintsPanel, RowStatusTable) {
  i18n::LanguageScope english(true);
  Panel p;
  SketchEditor& e = p.e;
  sketch::SolveReport r;
  // The width is in both lists on purpose: its row must show the conflict and not the redundancy.
  r.conflicting = {p.width};
  r.redundant = {p.width, p.height};
  e.report = r;
  const ConstraintRowLook conflicting = constraint_row_look(e, p.width);
  EXPECT_EQ(conflicting.label, RowColour::Danger);
  EXPECT_EQ(conflicting.glyph, RowColour::Danger);
  EXPECT_TRUE(conflicting.emphasised);
  EXPECT_EQ(conflicting.tooltip, "Conflicting");
  const ConstraintRowLook redundant = constraint_row_look(e, p.height);
  EXPECT_EQ(redundant.label, RowColour::Warning);
  EXPECT_EQ(redundant.glyph, RowColour::Warning);
  EXPECT_FALSE(redundant.emphasised);
  EXPECT_EQ(redundant.tooltip, "Redundant");
  // Selecting the redundant row recolours its label, but the glyph keeps the warning so the fault
  // stays visible.
  e.selected_constraint = p.height;
  const ConstraintRowLook selected = constraint_row_look(e, p.height);
  EXPECT_EQ(selected.label, RowColour::Orange);
  EXPECT_EQ(selected.glyph, RowColour::Warning);
  EXPECT_TRUE(selected.emphasised);
  e.selected_constraint = p.angle;
  EXPECT_EQ(constraint_row_look(e, p.angle).glyph, RowColour::Accent);
  e.selected_constraint.reset();
  const ConstraintRowLook plain = constraint_row_look(e, p.angle);
  EXPECT_EQ(plain.label, RowColour::SecondText);
  EXPECT_EQ(plain.glyph, RowColour::Accent);
  EXPECT_EQ(plain.tooltip, constraint_title(e, p.angle));
  EXPECT_TRUE(plain.tooltip.starts_with("Angle (L"));
  // A constraint on a selected line is drawn as selected.
  const auto& line = std::get<k::Angle>(e.sketch.constraints[p.angle]).l1;
  // No constraint is selected at this point; the orange label comes from the canvas selection
  // alone.
  select_add(e.selection, {SketchItemKind::Line, line.index});
  EXPECT_EQ(constraint_row_look(e, p.angle).label, RowColour::Orange);
  // Without a report even the width, conflicting a moment ago, has an ordinary label.
  e.report.reset();
  EXPECT_EQ(constraint_row_look(e, p.width).label, RowColour::SecondText);
}

// An angle reads between 0 and 180 degrees whichever way its value is stored.
TEST(SketchConstraintsPanel, AngleDisplay) {
  Panel p;
  sketch::Sketch& s = p.e.sketch;
  // A reference into the sketch: writing a.v changes the constraint the calls below read.
  auto& a = std::get<k::Angle>(s.constraints[p.angle]);
  const double pi = std::numbers::pi;
  // Stored values are radians and may lie outside one turn: 5.0 is about 286 degrees and -7.0
  // about -401, and both must still be folded into 0 to 180.
  for (const double stored : {pi / 4, -pi / 4, 3 * pi / 4, -3 * pi / 4, pi, 0.0, 5.0, -7.0}) {
    a.v = stored;
    const double shown = shown_dimension_value(s, s.constraints[p.angle]);
    EXPECT_GE(shown, 0.0) << stored;
    EXPECT_LE(shown, 180.0) << stored;
    // A whole extra turn must not change the reading. The tolerance is there because adding 2 pi
    // rounds.
    a.v = stored + 2 * pi;
    EXPECT_NEAR(shown_dimension_value(s, s.constraints[p.angle]), shown, 1e-9) << stored;
    // The stored form of what is shown reads back the same, on the same side.
    a.v = angle_value_from_degrees(s, s.constraints[p.angle], shown);
    EXPECT_NEAR(shown_dimension_value(s, s.constraints[p.angle]), shown, 1e-9) << stored;
  }
}

// Rows are drawn within one row's height of the visible band, not beyond.
TEST(SketchConstraintsPanel, CullingBounds) {
  const float h = kConstraintRowHeight;
  // The visible band runs from 100 to 600, and both limits are inclusive. Below, a top may reach
  // 600 + h. Above, a top of 100 - 2h puts the row's bottom at 100 - h, one row height outside the
  // band, and still counts as drawn.
  const std::pair<float, bool> cases[] = {{100, true},  {600, true},  {600 + h, true},  {600 + h + 1, false},
                                          {100 - 2 * h, true}, {100 - 2 * h - 1, false}, {-1e6f, false}};
  for (const auto& [top, drawn] : cases) EXPECT_EQ(constraint_row_drawn(top, 100, 600), drawn) << top;
}

TEST(SketchConstraintsPanel, DiagnosticsRowsNameTheFaults) {
  i18n::LanguageScope english(true);
  // The second argument is the number of decimals. The exponent has no padding, so it reads e-9
  // and not e-09.
  EXPECT_EQ(residual_text(1.2e-9, 1), "1.2e-9");
  EXPECT_EQ(residual_text(0.0, 1), "0.0e0");
  // 3.25 is a tie at one decimal and goes to the even digit, giving 3.2 and not 3.3.
  EXPECT_EQ(residual_text(3.25e12, 1), "3.2e12");
  EXPECT_EQ(residual_text(1.5e-9, 2), "1.50e-9");
  Panel p;
  p.e.report.reset();
  // With no report there are no rows at all, not rows of zeros.
  EXPECT_TRUE(diagnostics_rows(p.e).empty());
  sketch::SolveReport r;
  r.redundant = {p.height};
  r.conflicting = {p.width, p.angle};
  r.groups.resize(3);
  r.iterations = 7;
  r.max_residual = 2.5e-10;
  p.e.report = r;
  const auto rows = diagnostics_rows(p.e);
  // The first two rows are skipped here, so the tail starts with the residual; the French check
  // below reads that same row as index 2.
  const std::vector<std::pair<std::string, std::string>> tail(rows.begin() + 2, rows.end());
  EXPECT_EQ(tail, (std::vector<std::pair<std::string, std::string>>{
                      {"Max residual", "2.5e-10"}, {"Iterations", "7"}, {"Sub-systems", "3"}, {"Redundant", "1"},
                      {"Conflicting", "2"}}));
  // Titles are joined in the order of the list, width before angle.
  EXPECT_EQ(constraint_titles(p.e, r.conflicting),
            constraint_title(p.e, p.width) + ", " + constraint_title(p.e, p.angle));
  // The report is unchanged; the texts are made on each call, so the same faults now read in
  // French.
  i18n::LanguageScope french(false);
  EXPECT_EQ(diagnostics_rows(p.e)[2].first, "Residu max");
  EXPECT_EQ(constraint_row_look(p.e, p.height).tooltip, "Redondante");
  EXPECT_EQ(constraint_row_look(p.e, p.width).tooltip, "En conflit");
}

}  // namespace
}  // namespace vx::app
