// The tool options panel in the widget harness: which tools show options, values pulled back into range
// in the frame they are set, choices stored by a click, and buttons that act only when their
// selection allows it.
#include "gui/sketch/tool_options_panel.hpp"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <variant>

#include "app/sketch/sketch_tools.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/theme.hpp"
#include "sketch/model/model.hpp"

namespace vx::gui::sketch {
namespace {

using pennox::Ui;
namespace sk = vx::sketch;

// Fixture that draws the panel by itself, with no surrounding window. Tests write to `editor`
// directly or act through the harness, then run frames so that the panel sees the change and its
// widgets can be looked up again.
class ToolOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tests look up words such as "Left" and "Alignment", so the interface language has to be
    // fixed before the first frame. The flag outlives the fixture, which is why TearDown sets it
    // back to 0.
    i18n::UI_ENGLISH.store(1);
    theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
    sk::Sketch s = sk::empty_sketch();
    // Both lines share this point, giving a right-angled corner with sides 20 long. The fillet
    // test needs such a corner to round.
    const sk::PointId corner = sk::add_point(s, 10, 10);
    first = sk::add_line(s, corner, sk::add_point(s, 30, 10));
    second = sk::add_line(s, corner, sk::add_point(s, 10, 30));
    app::load_sketch(editor, std::move(s));
    frames(2);
  }
  void TearDown() override { i18n::UI_ENGLISH.store(0); }
  // Rebuilds the panel `n` times in a column 250 wide. Nothing set on the editor or the harness
  // reaches the panel until this runs.
  void frames(int n) {
    h.frames(n, [&](Ui& root) {
      Ui box = root.child({0, 0, 250, 600}, pennox::Layout::column());
      show_tool_options(editor, box);
    });
  }
  // Switches the tool and draws two frames, so the widgets of the new tool exist when the caller
  // looks them up.
  void use(app::SketchTool tool) {
    app::set_sketch_tool(editor, tool);
    frames(2);
  }
  // A press on the drag field `id`, moved `dx` points sideways in four frames, then released.
  void drag(std::string_view id, float dx) {
    const pennox::WidgetInfo* w = h.widget("drag-field", id);
    // A failed ASSERT leaves only this helper; the calling test carries on with its own checks.
    ASSERT_TRUE(w) << id;
    // The centre is copied before any frame runs, so the later moves do not depend on `w`.
    const pennox::Vec2 from = w->rect.center();
    h.move(from);
    h.press();
    frames(2);
    for (int i = 1; i <= 4; ++i) {
      // Each position is measured from the start, not from the last step: a `dx` of 40 gives
      // offsets of 10, 20, 30 and 40. The 3 points downwards stay constant and are not part of the
      // expected change.
      h.move({from.x + dx * float(i) / 4.0f, from.y + 3.0f});
      frames(1);
    }
    h.release();
    frames(2);
  }
  void click(std::string_view role, std::string_view label) {
    const pennox::WidgetInfo* w = h.widget(role, label);
    ASSERT_TRUE(w) << label;
    h.click({(w->rect.x0 + w->rect.x1) / 2, (w->rect.y0 + w->rect.y1) / 2});
    frames(3);
  }
  // Recognises options by a "tool-" label or the choice role. The alignment segments carry neither
  // mark, so this would not notice them.
  bool any_option_shown() const {
    for (const auto& w : h.ctx().widgets())
      if (w.label.starts_with("tool-") || w.role == "sketch-choice") return true;
    return false;
  }
  pennox::Harness h{{400.0f, 600.0f}};
  app::SketchEditor editor = app::new_sketch_editor();
  sk::LineId first, second;
};

TEST_F(ToolOptions, OnlyToolsWithSettingsShowThem) {
  for (const app::SketchTool tool : {app::SketchTool::Trim, app::SketchTool::Extend, app::SketchTool::Break,
                                     app::SketchTool::Spline, app::SketchTool::Line}) {
    use(tool);
    EXPECT_FALSE(any_option_shown()) << app::sketch_tool_name(tool);
  }
  use(app::SketchTool::Polygon);
  EXPECT_TRUE(h.widget("sketch-choice", "tool-polygon-kind/Circumscribed")->selected);
  click("sketch-choice", "tool-polygon-kind/Edge");
  EXPECT_EQ(editor.options.polygon_kind, app::PolygonKind::Edge);
  EXPECT_TRUE(h.widget("sketch-choice", "tool-polygon-kind/Edge")->selected);
}

// The text tool's alignment: a framed box of the three choices, the current one lit; a click stores another.
TEST_F(ToolOptions, TheTextsAlignmentIsABoxOfThreeChoices) {
  use(app::SketchTool::Text);
  for (const char* label : {"Left", "Center", "Right"}) ASSERT_TRUE(h.widget("segment", label)) << label;
  EXPECT_TRUE(h.widget("segment", "Left")->selected);
  click("segment", "Right");
  EXPECT_EQ(editor.options.text_align, sk::TextAlign::Right);
  ASSERT_TRUE(h.widget("segment", "Right") && h.widget("segment", "Left"));
  EXPECT_TRUE(h.widget("segment", "Right")->selected);
  EXPECT_FALSE(h.widget("segment", "Left")->selected);
  bool caption = false;
  // The caption is searched for among the drawn text shapes, not the widgets.
  for (const pennox::Shape& t : h.shapes(pennox::ShapeKind::Text)) caption = caption || t.text == "Alignment";
  EXPECT_TRUE(caption);
}

TEST_F(ToolOptions, ValuesComeBackIntoRangeInTheSameFrame) {
  struct Case {
    app::SketchTool tool;
    // A pointer to member lets one loop set and read a different option for each case.
    double app::SketchToolOptions::*value;
    double set, kept;
  };
  const Case cases[] = {
      {app::SketchTool::Conic, &app::SketchToolOptions::conic_rho, 1.5, 0.99},
      {app::SketchTool::Conic, &app::SketchToolOptions::conic_rho, 0.0, 0.01},
      {app::SketchTool::CircularPattern, &app::SketchToolOptions::circular_angle, 400.0, 360.0},
      {app::SketchTool::CircularPattern, &app::SketchToolOptions::circular_angle, 0.0, 1.0},
      {app::SketchTool::Scale, &app::SketchToolOptions::scale_factor, 0.0, 0.001},
  };
  for (const Case& c : cases) {
    use(c.tool);
    editor.options.*c.value = c.set;
    // Exactly one frame: with more, a correction that arrived a frame late would still pass.
    frames(1);
    EXPECT_EQ(editor.options.*c.value, c.kept) << app::sketch_tool_name(c.tool) << " " << c.set;
  }
  // The fillet radius and the chamfer distance are one value.
  use(app::SketchTool::Fillet);
  editor.options.corner_size = 3.0;
  // Drawing the chamfer's panel must also leave the 3.0 set under the fillet untouched.
  use(app::SketchTool::Chamfer);
  EXPECT_EQ(editor.options.corner_size, 3.0);
}

// The counts and numbers are drag fields at their own speeds (0.1 a point for a count), a count held to its
// range by the field, a number brought back into its range by the panel.
TEST_F(ToolOptions, CountsAndNumbersAreDraggedAtTheirSpeeds) {
  using O = app::SketchToolOptions;
  struct Case {
    app::SketchTool tool;
    const char* field;
    double start;
    float dx;
    double expected;
  };
  // Expected is start plus `dx` times the field's speed, then the limit. Six sides dragged 40 at
  // 0.1 give 10; dragged 2000 they would reach 206 and stop at 64. The grid extent moves 0.5 a
  // point (20 + 20 * 0.5 = 30), the rotation 1 and the line spacing 0.05.
  const Case cases[] = {
      {app::SketchTool::Polygon, "tool-polygon-sides", 6, 40, 10},
      {app::SketchTool::Polygon, "tool-polygon-sides", 6, 2000, 64},
      {app::SketchTool::RectPattern, "tool-grid-count-x", 5, -400, 1},
      {app::SketchTool::RectPattern, "tool-grid-extent-y", 20, 20, 30},
      {app::SketchTool::Fillet, "tool-fillet-radius", 2, 30, 5},
      {app::SketchTool::Fillet, "tool-fillet-radius", 2, -400, 0.01},
      {app::SketchTool::Move, "tool-move-rotation", 0, 25, 25},
      {app::SketchTool::Text, "tool-text-line-spacing", 1, 20, 2},
  };
  // Counts are unsigned integers and the rest doubles, hence the variant. Any name not listed
  // falls through to the line spacing, so a case for a new field needs its own branch here.
  const auto value = [](O& o, std::string_view field) -> std::variant<double*, std::uint32_t*> {
    if (field == "tool-polygon-sides") return &o.polygon_sides;
    if (field == "tool-grid-count-x") return &o.grid_count_x;
    if (field == "tool-grid-extent-y") return &o.grid_extent_y;
    if (field == "tool-fillet-radius") return &o.corner_size;
    if (field == "tool-move-rotation") return &o.move_rotation;
    return &o.text_line_spacing;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.dx));
    use(c.tool);
    // The start value is cast to the type of the option it is written to, so one table of doubles
    // serves both kinds.
    std::visit([&](auto* v) { *v = static_cast<std::remove_pointer_t<decltype(v)>>(c.start); }, value(editor.options, c.field));
    frames(1);
    drag(c.field, c.dx);
    std::visit([&](auto* v) { EXPECT_NEAR(double(*v), c.expected, 1e-9); }, value(editor.options, c.field));
  }
}

TEST_F(ToolOptions, ButtonsActOnlyWhenTheSelectionAllows) {
  use(app::SketchTool::Fillet);
  const std::size_t arcs = editor.sketch.arcs.size();
  // Taken before the disabled click, so the later check for `steps + 1` also proves that this
  // click left no undo step.
  const std::size_t steps = editor.undo.size();
  click("button", "tool-fillet-apply");  // nothing selected: disabled
  EXPECT_EQ(editor.sketch.arcs.size(), arcs);
  app::select_add(editor.selection, {app::SketchItemKind::Line, first.index});
  app::select_add(editor.selection, {app::SketchItemKind::Line, second.index});
  editor.options.corner_size = 4.0;
  // The selection was changed behind the panel's back; this frame lets the button become enabled
  // before it is clicked.
  frames(1);
  click("button", "tool-fillet-apply");
  EXPECT_EQ(editor.sketch.arcs.size(), arcs + 1);
  EXPECT_NEAR(editor.sketch.arcs.back().radius, 4.0, 1e-6);
  // Applying the fillet uses up the selection. The mirror part below relies on this, as it starts
  // with nothing selected.
  EXPECT_TRUE(app::selection_is_empty(editor.selection));
  EXPECT_EQ(editor.undo.size(), steps + 1);

  // The mirror line waits for something to mirror.
  use(app::SketchTool::Mirror);
  EXPECT_TRUE(h.widget("sketch-choice", "tool-mirror-stage/objects")->selected);
  click("sketch-choice", "tool-mirror-stage/line");
  // With an empty selection the click is ignored and the stage stays on objects. The same click
  // counts once a line is selected and a frame has been drawn.
  EXPECT_FALSE(editor.options.mirror_line_stage);
  app::select_add(editor.selection, {app::SketchItemKind::Line, first.index});
  frames(1);
  click("sketch-choice", "tool-mirror-stage/line");
  EXPECT_TRUE(editor.options.mirror_line_stage);
}

}  // namespace
}  // namespace vx::gui::sketch
