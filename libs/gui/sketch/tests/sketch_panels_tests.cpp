// The constraints panel in the widget harness over the starter rectangle: a row click selects its
// constraint and a second one clears it, the value field sets a dimension, the remove button takes the
// constraint out as one undo step, and the diagnostics follow the solve.
#include "gui/sketch/sketch_panels.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include "app/sketch/editor.hpp"
#include "app/sketch/selection_details.hpp"
#include "app/sketch/sketch_tools.hpp"
#include "pennox/i18n/quantity.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/containers.hpp"
#include "pennox/widgets/fields.hpp"
#include "pennox/widgets/scroll.hpp"
#include "sketch/model/model.hpp"
#include "sketch/model/constraint_info.hpp"

namespace vx::gui::sketch {
namespace {

using pennox::Ui;

class Panel : public ::testing::Test {
 protected:
  void SetUp() override {
    i18n::UI_ENGLISH.store(1);
    theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
    frames(2);
  }
  void TearDown() override { i18n::UI_ENGLISH.store(0); }
  void frames(int n) {
    h.frames(n, [&](Ui& root) {
      Ui pane = root.child({0, 0, 300, 800}, pennox::Layout::column());
      sketch_constraints_panel(editor, pane);
    });
  }
  void click(const pennox::WidgetInfo* w) {
    ASSERT_TRUE(w);
    h.click({(w->rect.x0 + w->rect.x1) / 2, (w->rect.y0 + w->rect.y1) / 2});
    frames(3);
  }
  std::size_t first_dimension() const {
    for (std::size_t i = 0; i < editor.sketch.constraints.size(); ++i)
      if (vx::sketch::is_dimensional(editor.sketch.constraints[i])) return i;
    return 0;
  }
  const pennox::WidgetInfo* row(std::size_t i) const {
    for (const auto& w : h.ctx().widgets())
      if (w.role == "sketch-constraint-row" && w.label.ends_with("#" + std::to_string(i))) return &w;
    return nullptr;
  }
  pennox::Harness h{{400.0f, 800.0f}};
  app::SketchEditor editor = app::new_sketch_editor();
};

TEST_F(Panel, RowClicksSelectAndClearTheConstraint) {
  click(row(0));
  EXPECT_EQ(editor.selected_constraint, std::optional<std::uint64_t>(0));
  click(row(0));
  EXPECT_FALSE(editor.selected_constraint);
  EXPECT_TRUE(h.widget("sketch-diagnostic", "Fully constrained sketch"));
}

TEST_F(Panel, TheValueFieldSetsADimensionAndRemoveTakesItOut) {
  const std::size_t d = first_dimension();
  const auto* field = h.widget("drag-field", "sketch-value" + std::to_string(d));
  ASSERT_TRUE(field);
  const pennox::Vec2 at = field->rect.center();
  h.click(at);
  frames(4);
  h.type("45");
  frames(1);
  h.key(257);
  frames(3);
  EXPECT_DOUBLE_EQ(*vx::sketch::dimension_value(editor.sketch.constraints[d]), 45.0);

  // Dragged 40 points to the right: 0.25 a point, the whole drag one undo step.
  const std::size_t typed = editor.undo.size();
  h.move(at);
  h.press();
  frames(2);
  for (float dx : {6.0f, 20.0f, 40.0f}) {
    h.move({at.x + dx, at.y});
    frames(1);
  }
  h.release();
  frames(3);
  EXPECT_DOUBLE_EQ(*vx::sketch::dimension_value(editor.sketch.constraints[d]), 55.0);
  EXPECT_EQ(editor.undo.size(), typed + 1);

  const std::size_t before = editor.sketch.constraints.size();
  const std::size_t steps = editor.undo.size();
  click(h.widget("button", "sketch-remove-" + std::to_string(d)));
  EXPECT_EQ(editor.sketch.constraints.size(), before - 1);
  EXPECT_EQ(editor.undo.size(), steps + 1);
  // The rectangle lost a dimension: it is free again.
  EXPECT_TRUE(h.widget("sketch-diagnostic", "Under-constrained : 1 degree(s) of freedom"));
}

// A row's trash button: a 20-point cell with the 13-point icon in the muted colour; hovered, it fills with
// the hover colour at corners of 4, shows the pointing hand and says what it does.
TEST_F(Panel, TheRemoveButtonLightsUnderThePointer) {
  const pennox::WidgetInfo* trash = h.widget("button", "sketch-remove-" + std::to_string(first_dimension()));
  ASSERT_TRUE(trash);
  EXPECT_FLOAT_EQ(trash->rect.width(), 20.0f);
  EXPECT_FLOAT_EQ(trash->rect.height(), 20.0f);
  const theme::Palette& p = theme::active_palette();
  const auto lit = [&] {
    for (const pennox::Shape& s : h.shapes(pennox::ShapeKind::Fill, p.hover_fill()))
      if (s.rect == trash->rect && s.radius == 4.0f) return true;
    return false;
  };
  bool icon = false;
  for (const pennox::Shape& s : h.shapes(pennox::ShapeKind::Image, p.text_muted()))
    icon = icon || (trash->rect.contains(s.rect.center()) && s.rect.width() == 13.0f && s.rect.height() == 13.0f);
  EXPECT_TRUE(icon);
  EXPECT_FALSE(lit());
  h.move(trash->rect.center());
  frames(3);
  EXPECT_TRUE(lit());
  EXPECT_EQ(ImGui::GetMouseCursor(), ImGuiMouseCursor_Hand);
  EXPECT_TRUE(h.widget("tooltip", "Remove"));
}

// The selection block names what is picked, and its Delete button deletes it as one step.
// With Select the panel names the tool and its hint, the selection being described over the view; a
// drawing tool's panel describes the selection in their place.
TEST_F(Panel, TheToolWithSelectTheSelectionWithADrawingTool) {
  std::uint64_t line = 0;
  while (line == editor.sketch.axes.first.index || line == editor.sketch.axes.second.index) ++line;
  app::select_add(editor.selection, {app::SketchItemKind::Line, line});
  frames(2);
  ASSERT_EQ(editor.tool, app::SketchTool::Select);
  EXPECT_TRUE(h.widget("sketch-tool-heading", app::sketch_tool_display_name(editor)));
  bool inspected = false;
  for (const auto& w : h.ctx().widgets()) inspected = inspected || w.role == "sketch-inspector-title";
  EXPECT_FALSE(inspected) << "the selection is the floating area's under Select";
  EXPECT_FALSE(h.widget("button", "sketch-inspector-delete"));

  editor.tool = app::SketchTool::Line;  // set as such: choosing the tool would let the selection go
  frames(2);
  EXPECT_TRUE(h.widget("sketch-inspector-title", "Line L1"));
  EXPECT_FALSE(h.widget("sketch-tool-heading", app::sketch_tool_display_name(editor)));
}

// The side panel describes the selection while a drawing tool is active.
TEST_F(Panel, TheInspectorDescribesAndDeletesTheSelection) {
  editor.tool = app::SketchTool::Line;
  frames(2);
  EXPECT_TRUE(h.widget("sketch-inspector-title", "Nothing selected"));
  std::uint64_t line = 0;
  while (line == editor.sketch.axes.first.index || line == editor.sketch.axes.second.index) ++line;
  app::select_add(editor.selection, {app::SketchItemKind::Line, line});
  frames(2);
  EXPECT_TRUE(h.widget("sketch-inspector-title", "Line L1"));
  const std::size_t lines = editor.sketch.lines.size(), steps = editor.undo.size();
  const auto* del = h.widget("button", "sketch-inspector-delete");
  ASSERT_TRUE(del);
  h.move(del->rect.center());
  frames(2);
  EXPECT_TRUE(h.widget("tooltip", "Delete the selection (Del)")) << "the Delete key named on hover";
  click(h.widget("button", "sketch-inspector-delete"));
  EXPECT_EQ(editor.sketch.lines.size(), lines - 1);
  EXPECT_EQ(editor.undo.size(), steps + 1);
  EXPECT_TRUE(h.widget("sketch-inspector-title", "Nothing selected"));
}

// Typing into a selected text is one step, recorded once the field lets the keyboard go.
TEST_F(Panel, TypingIntoTheSelectedTextIsOneStep) {
  vx::sketch::Text t;
  t.anchor = vx::sketch::PointId{0};
  t.height = 5;
  t.content = "a";
  editor.sketch.texts.push_back(t);
  app::commit_sketch_step(editor);
  editor.tool = app::SketchTool::Line;  // the side panel's inspector
  app::select_add(editor.selection, {app::SketchItemKind::Text, 0});
  frames(2);
  const std::size_t steps = editor.undo.size();
  const auto* field = h.widget("text-field", "selected-text");
  ASSERT_TRUE(field);
  h.click({field->rect.x1 - 4, (field->rect.y0 + field->rect.y1) / 2});
  frames(2);
  h.type("bc");
  frames(2);
  EXPECT_EQ(editor.sketch.texts[0].content.substr(0, 1), "a");
  EXPECT_EQ(editor.sketch.texts[0].content.size(), 3u);
  EXPECT_EQ(editor.undo.size(), steps);
  h.click({390, 790});  // elsewhere: the field lets go
  frames(3);
  EXPECT_EQ(editor.undo.size(), steps + 1);
}

// The selected text's alignment: a framed box of the three choices; a click on another is one step.
TEST_F(Panel, TheSelectedTextsAlignmentIsABoxOfThreeChoices) {
  vx::sketch::Text t;
  t.anchor = vx::sketch::PointId{0};
  t.height = 5;
  t.content = "a";
  editor.sketch.texts.push_back(t);
  app::commit_sketch_step(editor);
  editor.tool = app::SketchTool::Line;  // the side panel's inspector
  app::select_add(editor.selection, {app::SketchItemKind::Text, 0});
  frames(2);
  for (const char* label : {"Left", "Center", "Right"}) ASSERT_TRUE(h.widget("segment", label)) << label;
  EXPECT_TRUE(h.widget("segment", "Left")->selected);
  const std::size_t steps = editor.undo.size();
  click(h.widget("segment", "Center"));
  EXPECT_EQ(editor.sketch.texts[0].align, vx::sketch::TextAlign::Center);
  EXPECT_EQ(editor.undo.size(), steps + 1);
  ASSERT_TRUE(h.widget("segment", "Center"));
  EXPECT_TRUE(h.widget("segment", "Center")->selected);
}

// Dragging a selected text's height or a conic's rho is one undo step, however many frames it takes.
TEST_F(Panel, DraggingATextsOrAConicsValueIsOneStep) {
  vx::sketch::Text t;
  t.anchor = vx::sketch::PointId{0};
  t.height = 5;
  t.content = "a";
  editor.sketch.texts.push_back(t);
  const auto a = vx::sketch::add_point(editor.sketch, 0, 0), b = vx::sketch::add_point(editor.sketch, 20, 0);
  const auto apex = vx::sketch::add_point(editor.sketch, 10, 10);
  editor.sketch.conics.push_back({a, b, apex, 0.5, false});
  app::commit_sketch_step(editor);
  editor.tool = app::SketchTool::Line;  // the side panel's inspector
  struct Case {
    app::SketchItem item;
    const char* field;
  };
  for (const Case& c : {Case{{app::SketchItemKind::Text, 0}, "selected-text-height"},
                        Case{{app::SketchItemKind::Conic, 0}, "selected-conic-rho"}}) {
    SCOPED_TRACE(c.field);
    app::clear_selection(editor.selection);
    app::select_add(editor.selection, c.item);
    frames(3);
    const auto* field = h.widget("drag-field", c.field);
    ASSERT_TRUE(field);
    const pennox::Vec2 at = field->rect.center();
    const vx::sketch::Sketch before = editor.sketch;
    const std::size_t steps = editor.undo.size();
    h.move(at);
    h.press();
    frames(2);
    for (float dx : {6.0f, 12.0f, 20.0f}) {
      h.move({at.x + dx, at.y});
      frames(1);
    }
    h.release();
    frames(3);
    EXPECT_NE(editor.sketch, before) << "the drag changed nothing";
    EXPECT_EQ(editor.undo.size(), steps + 1);
  }
  // A dragged value's caption is muted.
  app::clear_selection(editor.selection);
  app::select_add(editor.selection, {app::SketchItemKind::Text, 0});
  frames(2);
  bool muted = false;
  for (const pennox::Shape& shape : h.shapes(pennox::ShapeKind::Text))
    muted = muted || (shape.text == "Height" && shape.color == theme::active_palette().text_muted());
  EXPECT_TRUE(muted);
}

// Ref. turns a dimension into a reference one, listed with its kind and the title as its tooltip;
// Drive brings it back.
TEST_F(Panel, RefAndDriveMoveADimensionBetweenTheLists) {
  const std::size_t d = first_dimension();
  const std::size_t before = editor.sketch.constraints.size();
  click(h.widget("button", "sketch-make-reference-" + std::to_string(d)));
  ASSERT_EQ(editor.sketch.driven.size(), 1u);
  EXPECT_EQ(editor.sketch.constraints.size(), before - 1);
  const auto* kind = h.widget("sketch-reference-kind", vx::sketch::constraint_label(editor.sketch.driven[0]));
  ASSERT_TRUE(kind);
  const pennox::WidgetInfo* row = nullptr;
  for (const auto& w : h.ctx().widgets())
    if (w.role == "sketch-reference-row") row = &w;
  ASSERT_TRUE(row);
  EXPECT_TRUE(row->label.starts_with("(") && row->label.ends_with(")")) << row->label;
  h.move(row->rect.center());
  frames(2);
  EXPECT_TRUE(h.widget("tooltip", app::constraint_title(editor, editor.sketch.driven[0]))) << "no title on hover";
  click(h.widget("button", "sketch-make-driving-0"));
  EXPECT_TRUE(editor.sketch.driven.empty());
  EXPECT_EQ(editor.sketch.constraints.size(), before);
}

// ƒx starts an expression from the value; typing a parameter's first letters offers it, Tab takes it,
// and the dimension follows the parameter; ƒx again goes back to a fixed value.
TEST_F(Panel, TheExpressionSwitchBindsADimensionToAParameter) {
  editor.parameter_values = {{"width", 42.0}};
  editor.parameter_names = {"width"};
  const std::size_t d = first_dimension();
  const std::string fx = "sketch-expression-" + std::to_string(d);
  const double value = *vx::sketch::dimension_value(editor.sketch.constraints[d]);
  click(h.widget("button", fx));
  ASSERT_EQ(editor.dimension_texts.size(), 1u);
  EXPECT_EQ(editor.dimension_texts[0], (std::pair<std::uint64_t, std::string>{d, i18n::format_trimmed(value)}));
  const auto* field = h.widget("text-field", "sketch-expr" + std::to_string(d));
  ASSERT_TRUE(field);
  const std::size_t steps = editor.undo.size();
  h.click({field->rect.x1 - 3, field->rect.center().y});
  frames(4);
  for (std::size_t i = 0; i < editor.dimension_texts[0].second.size() + 2; ++i) {
    h.key(259);  // Backspace
    frames(1);
  }
  h.type("wi");
  frames(3);
  EXPECT_EQ(editor.dimension_texts[0].second, "wi");
  EXPECT_TRUE(h.widget("label", "Tab \u2192 width")) << "no completion offered";
  h.key(258);  // Tab
  frames(3);
  EXPECT_EQ(editor.dimension_texts[0].second, "width");
  EXPECT_DOUBLE_EQ(*vx::sketch::dimension_value(editor.sketch.constraints[d]), 42.0);
  // The whole typing is one step, recorded once the field lets go.
  EXPECT_EQ(editor.undo.size(), steps);
  h.click({390, 790});
  frames(3);
  EXPECT_EQ(editor.undo.size(), steps + 1);
  click(h.widget("button", fx));
  EXPECT_TRUE(editor.dimension_texts.empty());
}

// A long list draws the rows near the view only; a constraint selected elsewhere is scrolled to.
TEST_F(Panel, ALongListIsCulledAndScrollsToTheSelectedConstraint) {
  vx::sketch::Sketch s = vx::sketch::empty_sketch();
  for (int i = 0; i < 250; ++i) {
    const auto a = vx::sketch::add_point(s, 0, i * 2.0), b = vx::sketch::add_point(s, 10, i * 2.0);
    const auto l = vx::sketch::add_line(s, a, b);
    s.constraints.push_back(vx::sketch::kind::Horizontal{l});
    s.constraints.push_back(vx::sketch::kind::Length{l, 10.0});
  }
  app::load_sketch(editor, std::move(s));
  const auto scrolled = [&](int n) {
    h.frames(n, [&](Ui& root) {
      Ui pane = root.child({0, 0, 300, 600}, pennox::Layout::column());
      widgets::scroll_area(pane, "panel", 600.0f, [&](Ui& body) { sketch_constraints_panel(editor, body); });
    });
  };
  scrolled(3);
  int drawn = 0;
  for (const auto& w : h.ctx().widgets()) drawn += w.role == "sketch-constraint-row";
  EXPECT_GT(drawn, 5);
  EXPECT_LT(drawn, 40);
  EXPECT_FALSE(row(400));
  editor.selected_constraint = 400;
  editor.scroll_constraints = true;
  scrolled(4);
  EXPECT_FALSE(editor.scroll_constraints);
  const auto* selected = row(400);
  ASSERT_TRUE(selected) << "the list did not scroll to constraint 400";
  EXPECT_TRUE(selected->selected);
  EXPECT_GT(selected->rect.y0, 0.0f);
  EXPECT_LT(selected->rect.y1, 600.0f);
  EXPECT_FALSE(row(0));
}

// In the inspector at its default width, each row shows its kind's name whole, in both languages: the
// item list gives way first.
TEST_F(Panel, RowsShowTheKindsNameWholeAtTheDefaultWidth) {
  vx::sketch::Sketch s = editor.sketch;
  const auto centre = vx::sketch::add_point(s, 80, 80);
  const auto circle = vx::sketch::add_circle(s, centre, 6);
  s.constraints.push_back(vx::sketch::kind::Diameter{circle, 12});
  const auto [arc, a0, a1] = vx::sketch::add_arc(s, vx::sketch::add_point(s, 120, 80), 5, 0.0, 1.5);
  s.constraints.push_back(vx::sketch::kind::ArcRadius{arc, 5});
  s.constraints.push_back(vx::sketch::kind::HorizontalDistance{a0, a1, 5});
  s.constraints.push_back(vx::sketch::kind::VerticalDistance{a0, a1, 5});
  app::load_sketch(editor, std::move(s));
  // A selected row's title is bold, and wider.
  for (std::size_t i = 0; i < editor.sketch.constraints.size(); ++i)
    if (std::holds_alternative<vx::sketch::kind::HorizontalDistance>(editor.sketch.constraints[i]))
      editor.selected_constraint = i;
  for (const bool english : {true, false}) {
    i18n::UI_ENGLISH.store(english ? 1 : 0);
    h.frames(3, [&](Ui& root) { widgets::inspector(root, 280.0f, [&](Ui& pane) { sketch_constraints_panel(editor, pane); }); });
    std::size_t rows = 0;
    for (std::size_t i = 0; i < editor.sketch.constraints.size(); ++i) {
      const auto* w = row(i);
      if (!w) continue;
      ++rows;
      const std::string name(vx::sketch::constraint_label(editor.sketch.constraints[i]));
      bool whole = false;
      for (const pennox::Shape& t : h.shapes(pennox::ShapeKind::Text))
        if (t.rect.x0 >= w->rect.x0 - 0.5f && t.rect.x0 <= w->rect.x1 && t.rect.y0 >= w->rect.y0 - 0.5f &&
            t.rect.y0 <= w->rect.y1)
          whole = whole || t.text.starts_with(name);
      EXPECT_TRUE(whole) << name << (english ? " (English)" : " (French)");
    }
    EXPECT_GE(rows, 8u);
  }
}

// A title with no room for its whole item list shows the kind's name alone, never a list cut short
// ("Length (…").
TEST_F(Panel, ARowsItemListShowsWholeOrNotAtAll) {
  vx::sketch::Sketch s = editor.sketch;
  const auto a = vx::sketch::add_point(s, 80, 80), b = vx::sketch::add_point(s, 120, 80);
  const auto line = vx::sketch::add_line(s, a, b);
  s.constraints.push_back(vx::sketch::kind::Length{line, 40});
  s.constraints.push_back(vx::sketch::kind::Distance{a, b, 40});
  app::load_sketch(editor, std::move(s));
  std::size_t whole = 0, named = 0;
  // The last width is a pane narrower than the inspector lets itself be made.
  for (const float width : {280.0f, 240.0f, 200.0f}) {
    h.frames(3, [&](Ui& root) {
      if (width >= 240.0f) {
        widgets::inspector(root, width, [&](Ui& pane) { sketch_constraints_panel(editor, pane); });
      } else {
        Ui pane = root.child({0, 0, width, 800}, pennox::Layout::column());
        sketch_constraints_panel(editor, pane);
      }
    });
    for (std::size_t i = 0; i < editor.sketch.constraints.size(); ++i) {
      const auto* w = row(i);
      if (!w) continue;
      const std::string title = app::constraint_title(editor, i);
      const std::string name(vx::sketch::constraint_label(editor.sketch.constraints[i]));
      for (const pennox::Shape& t : h.shapes(pennox::ShapeKind::Text))
        if (t.rect.x0 >= w->rect.x0 - 0.5f && t.rect.x0 <= w->rect.x1 && t.rect.y0 >= w->rect.y0 - 0.5f &&
            t.rect.y0 <= w->rect.y1 && t.text.starts_with(name)) {
          EXPECT_TRUE(t.text == title || t.text == name) << t.text << " at " << width;
          whole += t.text == title;
          named += t.text == name && t.text != title;
        }
    }
  }
  EXPECT_GT(whole, 0u);
  EXPECT_GT(named, 0u);  // some titles did not fit
}

// The Constraints heading counts the sketch's constraints at the right end of its row: decimal digits
// at 11 in the muted text colour.
TEST_F(Panel, TheConstraintsHeadingCountsThem) {
  const std::string digits = std::to_string(editor.sketch.constraints.size());
  const auto* count = h.widget("count-label", digits);
  ASSERT_TRUE(count);
  bool drawn = false;
  for (const pennox::Shape& t : h.shapes(pennox::ShapeKind::Text))
    drawn = drawn || (t.text == digits && t.font.size == 11.0f && t.color == theme::active_palette().text_muted() &&
                      t.rect.x0 >= count->rect.x0 - 0.5f);
  EXPECT_TRUE(drawn);
  EXPECT_GT(count->rect.x0, 200.0f) << "at the right end of the row";
}

// The tool heading and the legend, in both languages; a redundant row's tooltip says so.
TEST_F(Panel, HeadingLegendAndTooltips) {
  for (const bool english : {true, false}) {
    i18n::LanguageScope language(english);
    frames(2);
    EXPECT_TRUE(h.widget("sketch-tool-heading", app::sketch_tool_display_name(editor)));
    for (const char* word : {english ? "Constrained" : "Contraint", english ? "Under-constrained" : "Sous-contraint",
                             english ? "Conflicting" : "En conflit", english ? "Selected" : "Selection"})
      EXPECT_TRUE(h.widget("legend-entry", word)) << word;
    EXPECT_TRUE(h.widget("sketch-diagnostic-row", english ? "Sub-systems: " + std::to_string(editor.report->groups.size())
                                                          : "Sous-systemes: " + std::to_string(editor.report->groups.size())));
    editor.report->redundant = {0};
    frames(2);
    const auto* r = row(0);
    ASSERT_TRUE(r);
    h.move(r->rect.center());
    frames(2);
    EXPECT_TRUE(h.widget("tooltip", english ? "Redundant" : "Redondante"));
    EXPECT_TRUE(h.widget("sketch-diagnostic-names",
                         std::string(english ? "Redundant: " : "Redondantes: ") + app::constraint_title(editor, 0)));
    editor.report->redundant.clear();
    h.move({390, 790});
  }
}

// The colour legend at the inspector's widths, in both languages: each dot has its word beside it, inside
// the pane; entries that do not fit go on to the next line.
TEST_F(Panel, EveryLegendDotHasItsWordInsideThePane) {
  for (const bool english : {true, false})
    for (const float width : {280.0f, 240.0f, 200.0f}) {
      SCOPED_TRACE(std::string(english ? "English" : "French") + " at " + std::to_string(width));
      i18n::LanguageScope language(english);
      pennox::Rect pane;
      h.frames(3, [&](Ui& root) {
        widgets::inspector(root, width, [&](Ui& body) {
          pane = body.available_rect();
          sketch_constraints_panel(editor, body);
        });
      });
      for (const char* word : {english ? "Constrained" : "Contraint", english ? "Under-constrained" : "Sous-contraint",
                               english ? "Conflicting" : "En conflit", english ? "Selected" : "Selection"}) {
        const auto* entry = h.widget("legend-entry", word);
        ASSERT_TRUE(entry) << word;
        bool whole = false;
        for (const pennox::Shape& t : h.shapes(pennox::ShapeKind::Text))
          whole = whole || (t.text == word && t.rect.x1 <= pane.x1 + 0.5f && t.rect.x0 >= pane.x0 - 0.5f);
        EXPECT_TRUE(whole) << word << " is past the pane's edge at " << entry->rect.x0;
      }
    }
}

// A dimension driven by an expression keeps its line in its title at the default width, as a fixed one
// does: the expression field is wider than the value field, and that must not cost the row its items.
TEST_F(Panel, ARowBoundToAnExpressionStillNamesItsLine) {
  vx::sketch::Sketch s = editor.sketch;
  // An outline of a dozen lines, as a bracket's is: the bound line's name has two digits.
  for (int k = 0; k < 8; ++k)
    (void)vx::sketch::add_line(s, vx::sketch::add_point(s, 0, 10.0 * k), vx::sketch::add_point(s, 5, 10.0 * k));
  const auto a = vx::sketch::add_point(s, 80, 80), b = vx::sketch::add_point(s, 120, 80);
  const auto line = vx::sketch::add_line(s, a, b);
  s.constraints.push_back(vx::sketch::kind::Length{line, 40});
  app::load_sketch(editor, std::move(s));
  const std::size_t bound = editor.sketch.constraints.size() - 1;
  editor.dimension_texts.push_back({bound, "t"});
  const std::string title = app::constraint_title(editor, bound);
  ASSERT_EQ(title.size(), std::string_view("Length (L13)").size()) << title;
  for (const bool english : {true, false})
    for (const float width : {280.0f, 250.0f}) {
    SCOPED_TRACE(width);
    i18n::LanguageScope language(english);
    const std::string named = app::constraint_title(editor, bound);
    // Twice: the first frames of a language measure its text before its glyphs are made.
    for (int pass = 0; pass < 2; ++pass)
      h.frames(3, [&](Ui& root) { widgets::inspector(root, width, [&](Ui& pane) { sketch_constraints_panel(editor, pane); }); });
    ASSERT_TRUE(h.widget("text-field", "sketch-expr" + std::to_string(bound)) ||
                h.widget("button", "sketch-expression-" + std::to_string(bound)));
    const auto* w = row(bound);
    ASSERT_TRUE(w);
    bool whole = false;
    for (const pennox::Shape& t : h.shapes(pennox::ShapeKind::Text))
      whole = whole || (t.text == named && t.rect.y0 >= w->rect.y0 - 0.5f && t.rect.y0 <= w->rect.y1);
    std::string shown;
    for (const pennox::Shape& t : h.shapes(pennox::ShapeKind::Text))
      if (t.rect.y0 >= w->rect.y0 - 0.5f && t.rect.y0 <= w->rect.y1) shown += "[" + t.text + "]";
    EXPECT_TRUE(whole) << named << (english ? " (English)" : " (French)") << ", the row shows " << shown;
  }
}

// A reference angle reads in degrees, in the language's number form.
TEST_F(Panel, AReferenceAngleReadsInDegrees) {
  std::uint64_t first = 0;
  while (first == editor.sketch.axes.first.index || first == editor.sketch.axes.second.index) ++first;
  std::uint64_t second = first + 1;
  while (second == editor.sketch.axes.first.index || second == editor.sketch.axes.second.index) ++second;
  vx::sketch::Constraint angle = vx::sketch::kind::Angle{vx::sketch::LineId{first}, vx::sketch::LineId{second}, 0.0};
  vx::sketch::set_dimension_value(angle, *vx::sketch::measure_dimension(editor.sketch, angle));
  editor.sketch.driven.push_back(angle);
  app::commit_sketch_step(editor);
  frames(2);
  EXPECT_TRUE(h.widget("sketch-reference-row", "(A90.0\u00b0)"));
  i18n::LanguageScope french(false);
  frames(2);
  EXPECT_TRUE(h.widget("sketch-reference-row", "(A90,0\u00b0)"));
}

}  // namespace
}  // namespace vx::gui::sketch
