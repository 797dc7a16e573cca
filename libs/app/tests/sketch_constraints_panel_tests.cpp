// The constraints panel's requests applied to the sketch, and its diagnostics texts.
#include "app/sketch/constraints_panel.hpp"

#include <gtest/gtest.h>

#include "app/sketch/dimension_tool.hpp"
#include "pennox/i18n/text.hpp"
#include "sketch/model/model.hpp"

namespace vx::app {
namespace {

namespace k = sketch::kind;

// A free rectangle (its four sides levelled) with a width, a height and an angle between two free lines.
struct Panel {
  SketchEditor e;
  std::uint64_t width = 0, height = 0, angle = 0;
  Panel() {
    sketch::Sketch s = sketch::empty_sketch();
    const sketch::Rectangle r = sketch::add_rectangle(s, 10, 10, 30, 20);
    width = s.constraints.size();
    s.constraints.push_back(k::HorizontalDistance{r.p0, r.p1, 30});
    height = s.constraints.size();
    s.constraints.push_back(k::VerticalDistance{r.p1, r.p2, 20});
    const auto l1 = sketch::add_line(s, sketch::add_point(s, 60, 0), sketch::add_point(s, 80, 0));
    const auto l2 = sketch::add_line(s, sketch::add_point(s, 60, 5), sketch::add_point(s, 70, 15));
    angle = s.constraints.size();
    s.constraints.push_back(k::Angle{l1, l2, 0.0});
    std::get<k::Angle>(s.constraints[angle]).v = *sketch::measure_dimension(s, s.constraints[angle]);
    load_sketch(e, std::move(s));
  }
};

TEST(SketchConstraintsPanel, RowsSelectRemoveAndRenumber) {
  Panel p;
  SketchEditor& e = p.e;
  select_add(e.selection, {SketchItemKind::Line, 2});
  apply_constraint_panel_requests(e, {.row_click = p.height});
  EXPECT_EQ(e.selected_constraint, p.height);
  EXPECT_TRUE(selection_is_empty(e.selection));
  select_add(e.selection, {SketchItemKind::Line, 2});
  apply_constraint_panel_requests(e, {.row_click = p.height});
  EXPECT_FALSE(e.selected_constraint);
  EXPECT_FALSE(selection_is_empty(e.selection));

  // Removing the width: the height's and the angle's texts move down, the width's goes.
  e.dimension_texts = {{p.width, "w"}, {p.angle, "a"}};
  const std::size_t steps = e.undo.size();
  apply_constraint_panel_requests(e, {.remove = p.width});
  EXPECT_EQ(e.dimension_texts, (std::vector<std::pair<std::uint64_t, std::string>>{{p.angle - 1, "a"}}));
  EXPECT_EQ(e.undo.size(), steps + 1);
  // Out of range: ignored.
  apply_constraint_panel_requests(e, {.remove = 99});
  EXPECT_EQ(e.undo.size(), steps + 1);
}

TEST(SketchConstraintsPanel, AnAngleTypedInDegreesReadsBackOnItsSide) {
  Panel p;
  SketchEditor& e = p.e;
  const double before = shown_dimension_value(e.sketch, e.sketch.constraints[p.angle]);
  EXPECT_NEAR(before, 45.0, 1e-6);
  apply_constraint_panel_requests(e, {.value = std::pair{p.angle, 30.0}});
  EXPECT_NEAR(shown_dimension_value(e.sketch, e.sketch.constraints[p.angle]), 30.0, 1e-6);
}

TEST(SketchConstraintsPanel, ADraggedValueIsOneStepAndReferencesMoveBothWays) {
  Panel p;
  SketchEditor& e = p.e;
  const std::size_t steps = e.undo.size();
  for (int frame = 1; frame <= 30; ++frame)
    apply_constraint_panel_requests(e, {.value = std::pair{p.width, 30.0 + frame * 0.5}, .field_active = true});
  EXPECT_EQ(e.undo.size(), steps);
  apply_constraint_panel_requests(e, {});
  EXPECT_EQ(e.undo.size(), steps + 1);
  EXPECT_EQ(std::get<k::HorizontalDistance>(e.sketch.constraints[p.width]).v, 45.0);
  ASSERT_TRUE(sketch_undo(e));
  EXPECT_EQ(std::get<k::HorizontalDistance>(e.sketch.constraints[p.width]).v, 30.0);

  // To a reference and back; removing a reference is a step of its own.
  apply_constraint_panel_requests(e, {.make_reference = p.width});
  ASSERT_EQ(e.sketch.driven.size(), 1u);
  apply_constraint_panel_requests(e, {.make_driving = 0});
  EXPECT_TRUE(e.sketch.driven.empty());
  EXPECT_TRUE(std::holds_alternative<k::HorizontalDistance>(e.sketch.constraints.back()));
  apply_constraint_panel_requests(e, {.make_reference = e.sketch.constraints.size() - 1});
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
  EXPECT_EQ(diagnostics_callout(r), (std::pair<std::string, int>{"2 conflicting constraint(s) \u2014 make it a reference or remove it", 4}));
  r.conflicting.clear();
  r.dof = 3;
  EXPECT_EQ(diagnostics_callout(r).first, "Under-constrained : 3 degree(s) of freedom");
  r.dof = 0;
  EXPECT_EQ(diagnostics_callout(r).second, 3);
  r.redundant.clear();
  EXPECT_EQ(diagnostics_callout(r), (std::pair<std::string, int>{"Fully constrained sketch", 2}));

  Panel p;
  EXPECT_EQ(entity_counts_text(p.e.sketch), "8 points \u00b7 6 lines");
  EXPECT_EQ(entity_counts_text(sketch::empty_sketch()), "none");
}

}  // namespace
}  // namespace vx::app
