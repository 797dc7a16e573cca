/*
 * Checks the text an editor shows for the current selection, and the text and spline edits made
 * from there. Tests build a sketch by hand, hand it to an editor with some items picked, then read
 * labels and summaries or apply an edit. Where an edit is applied, the depth of the undo list
 * before and after shows how many steps it cost. Items and constraints are addressed by their
 * place in the sketch's lists, so the order in which a test adds them matters.
 */
#include "app/sketch/selection_details.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>

#include "app/sketch/constraints_panel.hpp"
#include "app/sketch/sketch_tools.hpp"
#include "pennox/i18n/text.hpp"
#include "sketch/model/model.hpp"
#include "sketch_editor_fixture.hpp"

namespace vx::app {
namespace {

using sketch_fixture::editor_on;

// Takes the sketch by value, so a caller can pass the same one again and get a fresh editor with
// the same indices. The picks must name entries of that sketch.
SketchEditor selecting(sketch::Sketch s, std::vector<SketchItem> picks) {
  SketchEditor e = editor_on(std::move(s));
  for (const SketchItem& it : picks) select_add(e.selection, it);
  return e;
}

// Labels count from one and leave out the entries an empty sketch already holds: the first added
// line is L1 although the axes are lines too. T2 is asked for with no text in the sketch, so that
// label comes from the index alone.
TEST(SketchSelectionDetails, LabelsSkipTheOriginAndAxesAndTitlesNameTheItems) {
  i18n::LanguageScope english(true);
  sketch::Sketch s = sketch::empty_sketch();
  const auto a = sketch::add_point(s, 0, 0.5);
  const auto b = sketch::add_point(s, 10, 0.5);
  const auto l = sketch::add_line(s, a, b);
  s.constraints.push_back(sketch::kind::Horizontal{l});
  sketch::add_circle(s, a, 3);
  SketchEditor e = editor_on(std::move(s));
  EXPECT_EQ(point_label(e, e.sketch.origin.index), "Origin");
  EXPECT_EQ(point_label(e, a.index), "P1");
  EXPECT_EQ(point_label(e, b.index), "P2");
  EXPECT_EQ(item_label(e, {SketchItemKind::Line, l.index}), "L1");
  EXPECT_EQ(item_label(e, {SketchItemKind::Line, e.sketch.axes.second.index}), "Y axis");
  EXPECT_EQ(item_label(e, {SketchItemKind::Circle, 0}), "C1");
  EXPECT_EQ(item_label(e, {SketchItemKind::Text, 1}), "T2");
  EXPECT_EQ(constraint_title(e, e.sketch.constraints.size() - 1), "Horizontal (L1)");
  // The language is read when a label is made, so the same editor now answers in French.
  i18n::LanguageScope french(false);
  EXPECT_EQ(point_label(e, e.sketch.origin.index), "Origine");
}

TEST(SketchSelectionDetails, OneItemShowsItsRowsInBothLanguages) {
  sketch::Sketch s = sketch::empty_sketch();
  const auto a = sketch::add_point(s, 20, 5);
  const auto b = sketch::add_point(s, -1.5, 5);  // drawn right to left
  const auto l = sketch::add_line(s, a, b);
  const auto up = sketch::add_line(s, sketch::add_point(s, 3, 0), sketch::add_point(s, 3, 8));
  // The end angle is below the start angle, so the sweep is negative: 0 minus a quarter turn gives
  // the -90.0 degrees expected below.
  const auto [arc, s0, s1] = sketch::add_arc(s, a, 4, std::numbers::pi / 2, 0.0);
  struct Case {
    bool english;
    SketchItem item;
    std::string title;
    std::vector<DetailRow> rows;
  };
  // The first line runs from x 20 to -1.5, so its length is 21.5. Its direction is 180 degrees,
  // yet the row says 0.0: the angle ignores which way the line was drawn, while Start still gives
  // its first point. Negative numbers carry the typographic minus U+2212, not a hyphen, and French
  // uses a decimal comma.
  const Case cases[] = {
      {true, {SketchItemKind::Line, l.index}, "Line L1",
       {{"Length", "21.50 mm"}, {"Angle", "0.0\u00b0"}, {"Start", "20.00 ; 5.00"}, {"Construction", "no"}}},
      {true, {SketchItemKind::Line, up.index}, "Line L2",
       {{"Length", "8.00 mm"}, {"Angle", "90.0\u00b0"}, {"Start", "3.00 ; 0.00"}, {"Construction", "no"}}},
      {false, {SketchItemKind::Point, b.index}, "Point P2", {{"X", "\u22121,50 mm"}, {"Y", "5,00 mm"}}},
      {true, {SketchItemKind::Arc, arc.index}, "Arc A1",
       {{"Radius", "4.00 mm"}, {"Center", "20.00 ; 5.00"}, {"Sweep", "\u221290.0\u00b0"}}},
  };
  for (const Case& c : cases) {
    i18n::LanguageScope language(c.english);
    const SelectionSummary sum = selection_summary(selecting(s, {c.item}));
    EXPECT_EQ(sum.title, c.title);
    EXPECT_EQ(sum.rows, c.rows) << c.title;
    EXPECT_TRUE(sum.deletable);
    EXPECT_FALSE(sum.spline_hint);
  }
  i18n::LanguageScope english(true);
  // Point 0 is the sketch's origin, so its title carries the name instead of a number.
  SketchEditor origin = selecting(s, {{SketchItemKind::Point, 0}});
  EXPECT_EQ(selection_summary(origin).title, "Point Origin");
}

TEST(SketchSelectionDetails, GroupsConstraintsNothingAndSections) {
  i18n::LanguageScope english(true);
  sketch::Sketch s = sketch::empty_sketch();
  const auto p = sketch::add_point(s, 1, 1);
  const auto l = sketch::add_line(s, p, sketch::add_point(s, 9, 2));
  const auto l2 = sketch::add_line(s, sketch::add_point(s, 0, 5), sketch::add_point(s, 9, 7));
  sketch::Text t;
  t.anchor = p;
  t.height = 5;
  t.content = "o";
  s.texts.push_back(t);
  // The angle goes in first and the parallel second; the selected_constraint values 0 and 1 below
  // rely on that order.
  s.constraints.push_back(sketch::kind::Angle{l, l2, 0.2});
  s.constraints.push_back(sketch::kind::Parallel{l, l2});
  const auto sp = sketch::add_spline(s, {sketch::add_point(s, 0, 10), sketch::add_point(s, 5, 12), sketch::add_point(s, 9, 10)});

  // With two items there are no rows, only a count and the names, but the summary still gives the
  // index of the text among them.
  const SelectionSummary two = selection_summary(selecting(s, {{SketchItemKind::Line, l.index}, {SketchItemKind::Text, 0}}));
  EXPECT_EQ(two.title, "2 entities");
  EXPECT_EQ(two.names, "L1, T1");
  EXPECT_TRUE(two.rows.empty());
  EXPECT_EQ(two.text, 0u);
  EXPECT_FALSE(two.conic);

  // A point of a spline brings the hint.
  EXPECT_TRUE(selection_summary(selecting(s, {{SketchItemKind::Point, s.splines[sp.index].points[1].index}})).spline_hint);

  SketchEditor dim = selecting(s, {});
  dim.selected_constraint = 0;
  SelectionSummary sum = selection_summary(dim);
  EXPECT_EQ(sum.rows, (std::vector<DetailRow>{{"Type", "Driving dimension"}}));
  // Compares from the bracket on, so the wording before it is left open. Without a bracket, find
  // returns npos and substr throws, which fails the test.
  EXPECT_EQ(sum.title.substr(sum.title.find('(')), "(L1, L2)");
  EXPECT_FALSE(sum.deletable);
  dim.selected_constraint = 1;
  EXPECT_EQ(selection_summary(dim).rows, (std::vector<DetailRow>{{"Type", "Geometric"}}));
  dim.selected_constraint.reset();
  sum = selection_summary(dim);
  EXPECT_TRUE(sum.nothing);
  EXPECT_EQ(sum.title, "Nothing selected");

  struct Rho {
    double rho;
    const char* text;
  };
  // 0.4999999995 is only 5e-10 below one half and still counts as a parabola, so the comparison
  // has a tolerance.
  for (const Rho r : {Rho{0.4, "ellipse"}, Rho{0.5, "parabola"}, Rho{0.4999999995, "parabola"}, Rho{0.7, "hyperbola"}})
    EXPECT_EQ(conic_type_text(r.rho), r.text) << r.rho;
}

TEST(SketchSelectionDetails, ExplodedTextSharesItsJointsAndIsOneStep) {
  sketch::Sketch s = sketch::empty_sketch();
  sketch::Text t;
  t.anchor = sketch::add_point(s, 0, 0);
  t.height = 10;
  t.content = "L";
  s.texts.push_back(t);
  SketchEditor e = selecting(std::move(s), {{SketchItemKind::Text, 0}});
  const std::size_t undo = e.undo.size();
  explode_text(e, 0);
  EXPECT_TRUE(e.sketch.texts.empty());
  EXPECT_TRUE(selection_is_empty(e.selection));
  EXPECT_EQ(e.undo.size(), undo + 1);
  std::size_t lines = 0, splines = e.sketch.splines.size();
  // The two axes stay in the line list and are not part of the outline; each other line adds one.
  for (std::size_t i = 0; i < e.sketch.lines.size(); ++i) lines += i != e.sketch.axes.first.index && i != e.sketch.axes.second.index;
  // Makes sure there are curves to check, as the loops below would pass on an empty sketch.
  ASSERT_GT(lines + splines, 2u);
  // Each end point of the closed outline is shared by exactly two curves.
  std::map<std::uint64_t, int> uses;
  for (std::size_t i = 0; i < e.sketch.lines.size(); ++i)
    if (i != e.sketch.axes.first.index && i != e.sketch.axes.second.index) {
      // Counts by point index, not position: two separate points at the same place would count one
      // each and fail the check for two.
      ++uses[e.sketch.lines[i].a.index];
      ++uses[e.sketch.lines[i].b.index];
    }
  for (const sketch::Spline& sp : e.sketch.splines) {
    EXPECT_TRUE(sp.control);
    EXPECT_TRUE(sp.degree == 2 || sp.degree == 3);
    // Only the ends join neighbouring curves; the control points between them are left out of the
    // count.
    ++uses[sp.points.front().index];
    ++uses[sp.points.back().index];
  }
  for (const auto& [point, n] : uses) EXPECT_EQ(n, 2) << "point " << point;
  ASSERT_TRUE(sketch_undo(e));
  EXPECT_EQ(e.sketch.texts.size(), 1u);
}

TEST(SketchSelectionDetails, TypingIntoTheTextIsOneStep) {
  sketch::Sketch s = sketch::empty_sketch();
  sketch::Text t;
  t.anchor = sketch::add_point(s, 0, 0);
  t.height = 5;
  t.content = "a";
  s.texts.push_back(t);
  SketchEditor e = selecting(std::move(s), {{SketchItemKind::Text, 0}});
  const std::size_t undo = e.undo.size();
  for (const char* typed : {"ab", "abc", "abcd"}) {
    // Starts from the record as it now stands, so only the content changes with each keystroke.
    sketch::Text edited = e.sketch.texts[0];
    edited.content = typed;
    apply_text_record(e, 0, edited, true);
  }
  EXPECT_EQ(e.sketch.texts[0].content, "abcd");
  // The three edits are already in the sketch but have added no undo step yet.
  EXPECT_EQ(e.undo.size(), undo);
  apply_constraint_panel_requests(e, {});  // the field let the keyboard go
  EXPECT_EQ(e.undo.size(), undo + 1);
  ASSERT_TRUE(sketch_undo(e));
  // Undo returns to the content before the first keystroke, not to "abc".
  EXPECT_EQ(e.sketch.texts[0].content, "a");
}

TEST(SplinePanel, EditsTheSelectedSplineOrChoosesTheTool) {
  i18n::LanguageScope english(true);
  sketch::Sketch s = sketch::empty_sketch();
  const auto sp = sketch::add_spline(s, {sketch::add_point(s, 0, 0), sketch::add_point(s, 5, 4), sketch::add_point(s, 10, 0)});
  const auto l = sketch::add_line(s, sketch::add_point(s, 0, -5), sketch::add_point(s, 10, -5));
  SketchEditor e = selecting(s, {{SketchItemKind::Spline, sp.index}});
  ASSERT_EQ(spline_panel_target(e), sp.index);
  ASSERT_TRUE(spline_handles_editable(e.sketch, sp.index));

  // Handles on every point, then removed with what was bound to them.
  const std::size_t points = e.sketch.points.size();
  apply_spline_panel_requests(e, {.handles_everywhere = true});
  // One handle point is added for each of the spline's three points.
  EXPECT_EQ(e.sketch.points.size(), points + 3);
  ASSERT_TRUE(spline_has_handles(e.sketch, sp.index));
  // The handles were added last, so the last point is one of them.
  const std::uint64_t handle = e.sketch.points.size() - 1;
  e.sketch.constraints.push_back(sketch::kind::Distance{sketch::PointId{handle}, sketch::PointId{0}, 4.0});
  // This constraint has nothing to do with the handles and sits after the one that does, so it
  // must survive the removal and move up a place.
  e.sketch.constraints.push_back(sketch::kind::Horizontal{l});
  // Texts are keyed by constraint index, and size minus two is the distance just added. Once that
  // goes, a leftover entry would point at another constraint.
  e.dimension_texts = {{e.sketch.constraints.size() - 2, "d"}};
  // Commits the changes made by hand before the undo depth is read, so that the one step expected
  // below is the removal alone.
  commit_sketch_step(e);
  const std::size_t undo = e.undo.size();
  apply_spline_panel_requests(e, {.remove_handles = true});
  EXPECT_FALSE(spline_has_handles(e.sketch, sp.index));
  EXPECT_EQ(e.sketch.points.size(), points);
  EXPECT_EQ(e.sketch.constraints.back(), (sketch::Constraint{sketch::kind::Horizontal{l}}));
  EXPECT_TRUE(e.dimension_texts.empty());
  EXPECT_EQ(e.undo.size(), undo + 1);

  // Closed: no handle block; a control spline keeps its degree when switched back.
  apply_spline_panel_requests(e, {.control = true, .degree = 5});
  EXPECT_FALSE(spline_handles_editable(e.sketch, sp.index));
  apply_spline_panel_requests(e, {.control = false});
  EXPECT_EQ(e.sketch.splines[sp.index].degree, 5u);
  // Control mode was switched off first, so this checks the effect of closing and not that of
  // control mode.
  apply_spline_panel_requests(e, {.closed = true});
  EXPECT_FALSE(spline_handles_editable(e.sketch, sp.index));

  // Two splines selected, or a spline tool: the tool form.
  SketchEditor tools = selecting(s, {});
  set_sketch_tool(tools, SketchTool::Spline);
  EXPECT_TRUE(spline_panel_shown(tools));
  EXPECT_FALSE(spline_panel_target(tools));
  // With no target spline the same request changes the tool and its options instead of the sketch.
  apply_spline_panel_requests(tools, {.control = true, .degree = 5});
  EXPECT_EQ(tools.tool, SketchTool::ControlSpline);
  EXPECT_EQ(tools.options.spline_degree, 5u);
  EXPECT_NE(tools.status_text.find(sketch_tool_hint(SketchTool::ControlSpline)), std::string::npos);
  set_sketch_tool(tools, SketchTool::Select);
  EXPECT_FALSE(spline_panel_shown(tools));
}

}  // namespace
}  // namespace vx::app
