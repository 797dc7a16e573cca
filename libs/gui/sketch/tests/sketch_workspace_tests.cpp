// The sketch workspace in the widget harness: clicks of the Line tool through the viewport become
// lines, Escape drops a pending click, the wheel zooms about the pointer, a middle drag pans without
// touching the sketch, and the finish bar leaves its choice for the frame.
#include "gui/sketch/sketch_workspace.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/browser/parameter_rows.hpp"
#include "app/edit/open_edit.hpp"
#include "app/sketch/curve_clicks.hpp"
#include "app/sketch/dimension_tool.hpp"
#include "app/sketch/drawing_insert.hpp"
#include "app/sketch/select_tool.hpp"
#include "app/sketch/selection_details.hpp"
#include "app/sketch/sketch_tools.hpp"
#include "app/sketch/sketch_view.hpp"
#include "app/touch/touch_bar.hpp"
#include "sketch/model/constraint_info.hpp"
#include "app/sketch/sketch_helpers.hpp"
#include "app/start/app_start.hpp"
#include "doc-model/document/document.hpp"
#include "features/tests/fixtures.hpp"
#include "gui/kit/finish_bar.hpp"
#include "gui/sketch/sketch_passes.hpp"
#include "gui/sketch/sketch_shapes.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/core/touch.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/theme.hpp"
#include "sketch/model/model.hpp"
#include "sketch/model/splines.hpp"

namespace vx::gui::sketch {
namespace {

using pennox::Ui;
using pennox::Vec2;

class Workspace : public ::testing::Test {
 protected:
  void SetUp() override {
    i18n::UI_ENGLISH.store(1);
    theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
    app::load_sketch(*app.sketch_editor, start_with_rectangle ? app::starter_sketch() : vx::sketch::empty_sketch());
    frames(2);
  }
  void TearDown() override { i18n::UI_ENGLISH.store(0); }
  void frames(int n) {
    h.frames(n, [&](Ui& root) {
      Ui view = root.child(root.max_rect(), pennox::Layout::column());
      sketch_workspace_ui(app, view);
    });
  }
  // The screen point of a sketch point through the mapping the registry gives.
  Vec2 at(double u, double v) const {
    const auto* w = h.widget("sketch-view", label());
    EXPECT_TRUE(w);
    const auto s = app::sketch_to_screen(*app.sketch_editor, u, v, {0, 0, 800, 600});
    return {s[0], s[1]};
  }
  std::string label() const {
    for (const auto& w : h.ctx().widgets())
      if (w.role == "sketch-view") return w.label;
    return {};
  }
  void click(Vec2 p, int mods = 0) {
    h.move(p);
    frames(1);
    if (mods) h.ctx().input().key(341, true, 0);  // left Ctrl
    h.press();
    frames(1);
    h.release();
    frames(2);
    if (mods) h.ctx().input().key(341, false, 0);
  }
  app::SketchEditor& editor() { return *app.sketch_editor; }
  bool start_with_rectangle = false;
  pennox::Harness h{{800.0f, 600.0f}};
  app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
};

TEST_F(Workspace, RegistersItsMappingAndDrawsClickedLines) {
  // The origin pixel and the scale in the registry agree with the editor's own mapping.
  std::istringstream in(label());
  float ox = 0, oy = 0, ppu = 0;
  in >> ox >> oy >> ppu;
  const Vec2 origin = at(0, 0);
  EXPECT_NEAR(ox, origin.x, 1e-2f);
  EXPECT_NEAR(oy, origin.y, 1e-2f);
  EXPECT_NEAR(ppu, editor().pixels_per_unit, 1e-4f);

  app::set_sketch_tool(editor(), app::SketchTool::Line);
  const std::size_t lines = editor().sketch.lines.size();
  click(at(10, 10));
  EXPECT_EQ(editor().clicked.size(), 1u);
  h.move(at(20, 12));
  frames(1);
  EXPECT_TRUE(h.widget("sketch-rubber-band", "Segment"));
  click(at(20, 12));
  ASSERT_EQ(editor().sketch.lines.size(), lines + 1);
  const auto& l = editor().sketch.lines.back();
  EXPECT_NEAR(editor().sketch.points[l.b.index].pos.x, 20.0, 0.5);
  bool registered = false;
  for (const auto& w : h.ctx().widgets()) registered = registered || w.role == "sketch-line";
  EXPECT_TRUE(registered);

  // Escape drops a pending first click and returns to Select.
  click(at(-10, 5));
  h.key(256);
  frames(2);
  EXPECT_TRUE(editor().clicked.empty());
  EXPECT_EQ(editor().tool, app::SketchTool::Select);
  EXPECT_EQ(editor().sketch.lines.size(), lines + 1);
}

TEST_F(Workspace, WheelZoomsAboutThePointerAndMiddleDragPans) {
  const Vec2 p = at(15, 5);
  h.move(p);
  frames(1);
  const float distance = editor().camera.distance;
  h.ctx().input().scroll({0, 1});
  frames(1);
  EXPECT_LT(editor().camera.distance, distance);
  const Vec2 q = at(15, 5);
  EXPECT_NEAR(q.x, p.x, 0.5f);
  EXPECT_NEAR(q.y, p.y, 0.5f);

  const auto target = editor().camera.target;
  const auto sketch_before = editor().sketch;
  h.press(2);
  frames(1);
  for (int i = 1; i <= 5; ++i) {
    h.move({p.x + 10.0f * static_cast<float>(i), p.y});
    frames(1);
  }
  h.release(2);
  frames(2);
  EXPECT_NE(editor().camera.target, target);
  EXPECT_EQ(editor().sketch, sketch_before);

  // The cube's home button refits the view to the sketch: an empty one about the origin.
  const auto* home = h.widget("button", "view-home-sketch");
  ASSERT_TRUE(home);
  h.click({(home->rect.x0 + home->rect.x1) / 2, (home->rect.y0 + home->rect.y1) / 2});
  frames(3);
  EXPECT_EQ(editor().camera.target, (std::array<float, 3>{0, 0, 0}));
  EXPECT_TRUE(editor().clicked.empty());
}

// A drawing waiting to be inserted shows its popup over the view; a click on the view does not insert
// it, Insert does, as one step.
TEST_F(Workspace, TheDrawingImportPopupInsertsOnItsButton) {
  const auto dir = std::filesystem::temp_directory_path() / ("vx-sketch-import-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "bar.svg";
  std::ofstream(file) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\">"
                         "<line x1=\"0\" y1=\"0\" x2=\"30\" y2=\"0\"/></svg>";
  const auto begin = [&] {
    auto drawing = io::import_drawing(file);
    ASSERT_TRUE(drawing) << drawing.error();
    app::begin_drawing_import(editor(), "bar.svg", std::move(*drawing));
  };
  begin();
  frames(3);
  ASSERT_TRUE(h.widget("area", "sketch-drawing-import"));
  EXPECT_FALSE(h.widget("area", "sketch-tool-options"));
  const std::size_t lines = editor().sketch.lines.size(), steps = editor().undo.size();
  click({600, 400});
  EXPECT_TRUE(editor().drawing_import);
  const auto* insert = h.widget("button", "drawing-import-insert");
  ASSERT_TRUE(insert);
  click({(insert->rect.x0 + insert->rect.x1) / 2, (insert->rect.y0 + insert->rect.y1) / 2});
  EXPECT_FALSE(editor().drawing_import);
  EXPECT_EQ(editor().sketch.lines.size(), lines + 1);
  EXPECT_EQ(editor().undo.size(), steps + 1);
  EXPECT_EQ(editor().status_text, "1 element(s) inserted \u00b7 bar.svg");
  frames(2);
  EXPECT_FALSE(h.widget("area", "sketch-drawing-import"));

  // Layers name their curve counts, a nameless one "(no layer)"; a unit factor no unit has reads as
  // the number of millimetres.
  i18n::LanguageScope english(true);
  begin();
  ASSERT_TRUE(editor().drawing_import);
  editor().drawing_import->drawing.layers = {"", "walls"};
  editor().drawing_import->unit_factor = 2.5;
  frames(3);
  const auto painted = [&](std::string_view text) {
    for (const pennox::Shape& shape : h.shapes(pennox::ShapeKind::Text))
      if (shape.text == text) return true;
    return false;
  };
  EXPECT_TRUE(painted("Layers"));
  EXPECT_TRUE(painted("(no layer) (1)"));
  EXPECT_TRUE(painted("walls (0)"));
  EXPECT_TRUE(painted("2.5000 mm"));
  // The scale drags a hundredth a point, never below 0.0001.
  const auto drag_scale = [&](std::initializer_list<float> travel) {
    const auto* field = h.widget("drag-field", "drawing-import-scale");
    ASSERT_TRUE(field);
    const Vec2 from = field->rect.center();
    h.move(from);
    frames(1);
    h.press();
    frames(1);
    for (const float dx : travel) {
      h.move({from.x + dx, from.y});
      frames(1);
    }
    h.release();
    frames(2);
  };
  drag_scale({5.0f, 10.0f, 20.0f});
  EXPECT_NEAR(editor().drawing_import->scale, 1.2, 1e-9);
  drag_scale({-100.0f, -400.0f});
  EXPECT_DOUBLE_EQ(editor().drawing_import->scale, 0.0001);
  app::cancel_drawing_import(editor());

  // A long file name and a long layer name leave the popup 280 wide: they are cut at its edge.
  {
    auto drawing = io::import_drawing(file);
    ASSERT_TRUE(drawing) << drawing.error();
    drawing->layers = {std::string(70, 'L')};
    app::begin_drawing_import(editor(), std::string(60, 'w') + ".svg", std::move(*drawing));
  }
  frames(3);
  const auto* area = h.widget("area", "sketch-drawing-import");
  ASSERT_TRUE(area);
  EXPECT_LE(area->rect.width(), 280.5f);
  app::cancel_drawing_import(editor());
  std::filesystem::remove_all(dir);
}

// A drawing tool's floating area opens with the tool's heading and the way back to selection: its Esc
// chip says so on hover, and a click on it, or on the words beside it, brings back the Select tool.
TEST_F(Workspace, TheToolHeadingLeadsBackToSelection) {
  for (const std::string_view which : {"sketch-back-to-selection-key", "sketch-back-to-selection"}) {
    app::set_sketch_tool(editor(), app::SketchTool::Line);
    frames(3);
    ASSERT_TRUE(h.widget("area", "sketch-tool-options"));
    EXPECT_TRUE(h.widget("sketch-tool-heading", app::sketch_tool_display_name(editor())));
    const auto* chip = h.widget("button", "sketch-back-to-selection-key");
    ASSERT_TRUE(chip);
    h.move(chip->rect.center());
    frames(2);
    EXPECT_TRUE(h.widget("tooltip", "Back to selection"));
    const auto* target = h.widget("button", which);
    ASSERT_TRUE(target) << which;
    click(target->rect.center());
    EXPECT_EQ(editor().tool, app::SketchTool::Select) << which;
    frames(2);
    EXPECT_FALSE(h.widget("area", "sketch-tool-options"));
  }
}

// With the Select tool the floating area is the selection's: the inspector for one or more picks, the
// spline block after it for a lone spline, nothing for none unless a dimension has the focus; no tool
// heading there.
TEST_F(Workspace, WithSelectTheFloatingAreaInspectsTheSelection) {
  vx::sketch::Sketch& s = editor().sketch;
  const auto a = vx::sketch::add_point(s, 10, 10), b = vx::sketch::add_point(s, 40, 10);
  const std::uint64_t line = vx::sketch::add_line(s, a, b).index;
  const std::uint64_t other = vx::sketch::add_line(s, vx::sketch::add_point(s, 10, 30), vx::sketch::add_point(s, 40, 30)).index;
  const std::uint64_t spline =
      vx::sketch::add_spline(s, {vx::sketch::add_point(s, 0, 50), vx::sketch::add_point(s, 15, 60),
                                 vx::sketch::add_point(s, 30, 50)})
          .index;
  app::commit_sketch_step(editor());
  ASSERT_EQ(editor().tool, app::SketchTool::Select);
  struct Case {
    const char* name;
    std::vector<app::SketchItem> picks;
    bool focused;
    const char* title;  // none: no area; empty: something selected
    bool spline_block;
  };
  const std::vector<Case> cases{
      {"nothing", {}, false, nullptr, false},
      {"one line", {{app::SketchItemKind::Line, line}}, false, "", false},
      {"two lines", {{app::SketchItemKind::Line, line}, {app::SketchItemKind::Line, other}}, false, "", false},
      {"a spline", {{app::SketchItemKind::Spline, spline}}, false, "", true},
      {"nothing, a dimension focused", {}, true, "Nothing selected", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app::clear_selection(editor().selection);
    for (const app::SketchItem& item : c.picks) app::select_add(editor().selection, item);
    editor().focused_dimension = c.focused ? std::optional<std::uint64_t>(0) : std::nullopt;
    frames(3);
    const pennox::WidgetInfo* area = h.widget("area", "sketch-tool-options");
    if (!c.title) {
      EXPECT_FALSE(area);
      continue;
    }
    ASSERT_TRUE(area);
    EXPECT_FALSE(h.widget("sketch-tool-heading", app::sketch_tool_display_name(editor())));
    const pennox::WidgetInfo* title = nullptr;
    for (const auto& w : h.ctx().widgets())
      if (w.role == "sketch-inspector-title") title = &w;
    ASSERT_TRUE(title);
    if (*c.title) {
      EXPECT_EQ(title->label, c.title);
    } else {
      EXPECT_NE(title->label, "Nothing selected");
    }
    EXPECT_TRUE(area->rect.contains(title->rect.center()));
    const pennox::WidgetInfo* comb = h.widget("check-box", "spline-comb");
    EXPECT_EQ(comb != nullptr, c.spline_block);
    EXPECT_FLOAT_EQ(area->rect.width(), 250.0f);
    if (comb) {
      EXPECT_GT(comb->rect.y0, title->rect.y1) << "after the inspector";
      // 12, a separator line and 8 stand between the inspector and the spline block's heading.
      const pennox::Shape* heading = nullptr;
      for (const pennox::Shape& shape : h.ctx().shapes())
        if (shape.kind == pennox::ShapeKind::Text && shape.text.starts_with("Spline ") && area->rect.contains(shape.rect.center()) &&
            (!heading || shape.rect.y0 > heading->rect.y0))
          heading = &shape;
      ASSERT_TRUE(heading);
      float line = -1e9f;
      for (const pennox::Shape& shape : h.shapes(pennox::ShapeKind::Line, theme::active_palette().separator()))
        if (area->rect.contains({shape.rect.x0, shape.rect.y0}) && shape.rect.y0 < heading->rect.y0)
          line = std::max(line, shape.rect.y0);
      EXPECT_NEAR(heading->rect.y0 - line, 8.5f, 0.6f);
    }
  }
}

// The floating area's spline block: the spline tools' form switches between the two spline tools.
TEST_F(Workspace, TheSplineFormSwitchesTheSplineTool) {
  app::set_sketch_tool(editor(), app::SketchTool::Spline);
  frames(2);
  const auto press = [&](std::string_view id) {
    const pennox::WidgetInfo* w = h.widget("sketch-choice", id);
    ASSERT_TRUE(w) << id;
    click(w->rect.center());
  };
  press("spline-type/Control");
  EXPECT_EQ(editor().tool, app::SketchTool::ControlSpline);
  press("spline-degree/5");
  EXPECT_EQ(editor().options.spline_degree, 5u);
}

// The tangent-handle row of a spline picked under Select: Remove stays in the row, drawn disabled until
// the spline has a handle, and takes them all away once it has.
TEST_F(Workspace, RemoveHandlesIsDisabledUntilTheSplineHasOne) {
  vx::sketch::Sketch& s = editor().sketch;
  const auto spline = vx::sketch::add_spline(
      s, {vx::sketch::add_point(s, 0, 30), vx::sketch::add_point(s, 15, 40), vx::sketch::add_point(s, 30, 30)});
  app::commit_sketch_step(editor());
  app::select_add(editor().selection, {app::SketchItemKind::Spline, spline.index});
  frames(2);
  const auto press = [&](std::string_view id) {
    const pennox::WidgetInfo* w = h.widget("button", id);
    ASSERT_TRUE(w) << id;
    click(w->rect.center());
  };
  const pennox::WidgetInfo* remove = h.widget("button", "spline-handles-remove");
  ASSERT_TRUE(remove) << "Remove left out of the row";
  EXPECT_FALSE(remove->enabled);
  press("spline-handles-remove");
  EXPECT_FALSE(app::spline_has_handles(s, spline.index));

  press("spline-handles-all");
  ASSERT_TRUE(app::spline_has_handles(s, spline.index));
  remove = h.widget("button", "spline-handles-remove");
  ASSERT_TRUE(remove);
  EXPECT_TRUE(remove->enabled);
  press("spline-handles-remove");
  EXPECT_FALSE(app::spline_has_handles(s, spline.index));
}

// A long tool name and the way back share the heading without running into each other: the words stand
// only while the name keeps its whole width, and the key always does.
TEST_F(Workspace, TheToolHeadingsNameAndTheWayBackNeverOverlap) {
  const auto apart = [](const pennox::Rect& a, const pennox::Rect& b) {
    return a.x1 <= b.x0 || b.x1 <= a.x0 || a.y1 <= b.y0 || b.y1 <= a.y0;
  };
  for (const bool english : {false, true})
    for (const app::SketchTool tool : {app::SketchTool::Circle, app::SketchTool::Line, app::SketchTool::ControlSpline}) {
      i18n::UI_ENGLISH.store(english ? 1 : 0);
      app::set_sketch_tool(editor(), tool);
      frames(3);
      const std::string name(app::sketch_tool_display_name(editor()));
      const auto* heading = h.widget("sketch-tool-heading", name);
      const auto* key = h.widget("button", "sketch-back-to-selection-key");
      ASSERT_TRUE(heading && key) << name;
      EXPECT_TRUE(apart(heading->rect, key->rect)) << name;
      if (const auto* words = h.widget("button", "sketch-back-to-selection")) {
        EXPECT_TRUE(apart(heading->rect, words->rect)) << name;
      }
      bool whole = false;
      for (const pennox::Shape& t : h.shapes(pennox::ShapeKind::Text)) whole = whole || t.text == name;
      EXPECT_TRUE(whole) << name << " is cut";
    }
  i18n::UI_ENGLISH.store(1);
}

// Trim shows the piece its click would take under the pointer, and only over a curve it can cut.
TEST_F(Workspace, TrimShowsThePieceItWouldRemove) {
  vx::sketch::Sketch& s = editor().sketch;
  vx::sketch::add_line(s, vx::sketch::add_point(s, 10, 10), vx::sketch::add_point(s, 40, 10));
  vx::sketch::add_line(s, vx::sketch::add_point(s, 20, 0), vx::sketch::add_point(s, 20, 30));
  ++editor().revision;
  app::commit_sketch_step(editor());
  app::set_sketch_tool(editor(), app::SketchTool::Trim);
  h.move(at(14, 10));
  frames(2);
  EXPECT_TRUE(h.widget("sketch-trim-preview", "trim"));
  h.move(at(-20, -20));
  frames(2);
  EXPECT_FALSE(h.widget("sketch-trim-preview", "trim"));
  EXPECT_EQ(editor().sketch.lines.size(), 4u);  // the preview cut nothing
}

// A marker of a handle to add is found within 14 pixels with the mouse, within 28 once touch input has
// come to the window: a click 20 pixels beside it adds the handle only after a touch.
TEST_F(Workspace, TouchInputDoublesTheReachOfTheHandleMarkers) {
  vx::sketch::Sketch& s = editor().sketch;
  const std::uint64_t spline = vx::sketch::add_spline(s, {vx::sketch::add_point(s, 0, 0), vx::sketch::add_point(s, 15, 8),
                                                          vx::sketch::add_point(s, 30, 0)})
                                   .index;
  app::commit_sketch_step(editor());
  const auto beyond_marker = [&] {
    app::clear_selection(editor().selection);
    app::select_add(editor().selection, {app::SketchItemKind::Spline, spline});
    frames(2);
    const std::vector<app::HandleMarker> markers = app::tangent_handle_markers(editor());
    EXPECT_FALSE(markers.empty());
    if (markers.empty()) return Vec2{};
    // The first end's marker, and 20 pixels past it away from the spline's points (15, 8/3 their mean).
    const app::HandleMarker& m = markers.front();
    const Vec2 marker = at(m.at.x, m.at.y), from = at(15, 8.0 / 3);
    const float dx = marker.x - from.x, dy = marker.y - from.y, length = std::hypot(dx, dy);
    return Vec2{marker.x + 20.0f * dx / length, marker.y + 20.0f * dy / length};
  };
  const auto handles = [&] {
    std::size_t n = 0;
    for (const auto& h : vx::sketch::spline_handles(s, vx::sketch::SplineId{spline})) n += h.has_value();
    return n;
  };
  click(beyond_marker());
  EXPECT_EQ(handles(), 0u) << "the mouse reaches 14 pixels";
  pennox::note_touch_seen();
  h.advance(std::chrono::seconds(1));  // not a double click
  click(beyond_marker());
  EXPECT_TRUE(editor().touch_seen);
  EXPECT_EQ(handles(), 1u) << "a touch reaches 28 pixels";
}

// A parameter changed while its sketch is open: the dimensions whose expressions name it take the new
// value at the sketch's next frame, as one step of the sketch, and the others keep theirs.
TEST(SketchParameters, AParameterChangedDuringTheEditReachesItsDimensions) {
  i18n::UI_ENGLISH.store(1);
  pennox::Harness h{{800.0f, 600.0f}};
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  doc::Document d = doc::new_document();
  doc::Part& part = d.parts[0];
  vx::sketch::Sketch sk = vx::sketch::empty_sketch();
  const auto a = vx::sketch::add_point(sk, 0, 0), b = vx::sketch::add_point(sk, 30, 0);
  const auto c = vx::sketch::add_point(sk, 0, 10), e = vx::sketch::add_point(sk, 20, 10);
  vx::sketch::add_line(sk, a, b);
  vx::sketch::add_line(sk, c, e);
  sk.constraints.push_back(vx::sketch::kind::Distance{a, b, 30.0});
  sk.constraints.push_back(vx::sketch::kind::Distance{c, e, 20.0});
  part = features::testing::part_of({features::testing::sketch_feature(1, sk)});
  part.parameters = {{"w", "30"}};
  part.bindings = {{doc::FeatureId{1}, "c0", "w"}, {doc::FeatureId{1}, "c1", "20"}};
  app::AppState app = app::init_app_state(doc::Settings{}, std::move(d));
  ASSERT_TRUE(app::open_feature_editor(app, doc::FeatureId{1}, true));
  const auto frames = [&](int n) {
    h.frames(n, [&](Ui& root) {
      Ui view = root.child(root.max_rect(), pennox::Layout::column());
      sketch_workspace_ui(app, view);
    });
  };
  frames(2);
  const auto length = [&](std::size_t i) { return std::get<vx::sketch::kind::Distance>(app.sketch_editor->sketch.constraints[i]).v; };
  ASSERT_EQ(length(0), 30.0);
  const std::size_t steps = app.sketch_editor->undo.size();
  app::commit_parameters(app, doc::Scope::Part, {{"w", "45"}}, app::ChangeResult::NewStep);
  frames(1);
  EXPECT_EQ(length(0), 45.0);
  EXPECT_EQ(length(1), 20.0);
  const auto& s = app.sketch_editor->sketch;
  EXPECT_NEAR(std::hypot(s.points[b.index].pos.x - s.points[a.index].pos.x, s.points[b.index].pos.y - s.points[a.index].pos.y),
              45.0, 1e-6);
  EXPECT_EQ(app.sketch_editor->undo.size(), steps + 1);
  frames(2);
  EXPECT_EQ(app.sketch_editor->undo.size(), steps + 1) << "read again only when the document changed";
  i18n::UI_ENGLISH.store(0);
}

TEST_F(Workspace, TheFinishBarLeavesItsChoice) {
  const pennox::Rect finish = kit::finish_button_rect({0, 0, 800, 600});
  click({finish.x0 + 15, finish.y0 + 15});
  EXPECT_EQ(editor().finish_request, 1);
  editor().finish_request = 2;
  const pennox::Rect discard = kit::discard_button_rect({0, 0, 800, 600});
  click({discard.x0 + 15, discard.y0 + 15});
  EXPECT_EQ(editor().finish_request, 0);
  // The buttons took the clicks: no point was placed under them.
  EXPECT_TRUE(editor().clicked.empty());
}

// An arc's radius label that would land on the Cancel button steps clear of both buttons of the bar.
TEST_F(Workspace, ARadiusLabelStepsOutFromUnderTheFinishBar) {
  const pennox::Rect view{0, 0, 800, 600};
  const pennox::Rect finish = kit::finish_button_rect(view), discard = kit::discard_button_rect(view);
  // The label's middle goes 12 points past the point at 45 degrees on the arc's radius line (screen X).
  const app::ScreenPoint o = app::sketch_to_screen(editor(), 0, 0, {0, 0, 800, 600});
  const app::ScreenPoint d = app::sketch_to_screen(editor(), 1, 1, {0, 0, 800, 600});
  const float dl = std::hypot(d[0] - o[0], d[1] - o[1]);
  ASSERT_GT(dl, 0.0f);
  const Vec2 target{(discard.x0 + discard.x1) / 2 - 12 * (d[0] - o[0]) / dl,
                    (discard.y0 + discard.y1) / 2 - 12 * (d[1] - o[1]) / dl};
  const auto X = app::screen_to_sketch(editor(), target.x, target.y, {0, 0, 800, 600});
  ASSERT_TRUE(X);
  constexpr double r = 20.0, k = 0.7071067811865476;
  vx::sketch::Sketch& s = editor().sketch;
  const auto [arc, a0, a1] = vx::sketch::add_arc(s, vx::sketch::add_point(s, X->x - k * r, X->y - k * r), r, 0.0, 1.5);
  s.constraints.push_back(vx::sketch::kind::ArcRadius{arc, r});
  ++editor().revision;
  app::commit_sketch_step(editor());
  frames(3);
  const pennox::WidgetInfo* label = nullptr;
  for (const auto& w : h.ctx().widgets())
    if (w.role == "sketch-dimension" && w.label == "R20.0") label = &w;
  ASSERT_TRUE(label);
  for (const pennox::Rect& b : {finish, discard}) {
    const pennox::Rect& l = label->rect;
    EXPECT_FALSE(l.x0 < b.x1 && b.x0 < l.x1 && l.y0 < b.y1 && b.y0 < l.y1)
        << "label " << l.x0 << "," << l.y0 << " " << l.x1 << "," << l.y1 << " under " << b.x0 << "," << b.y0;
  }
  EXPECT_GE(label->rect.x0, 0.0f);
}

// The starter rectangle with its two dimensions.
class DimensionField : public Workspace {
 protected:
  void SetUp() override {
    start_with_rectangle = true;
    Workspace::SetUp();
    for (std::size_t i = 0; i < editor().sketch.constraints.size(); ++i)
      if (vx::sketch::is_dimensional(editor().sketch.constraints[i])) {
        dimension = i;
        break;
      }
  }
  double value() const { return *vx::sketch::dimension_value(app.sketch_editor->sketch.constraints[dimension]); }
  const pennox::WidgetInfo* label_widget() const {
    for (const auto& w : h.ctx().widgets())
      if (w.role == "sketch-dimension" && w.label.starts_with("H")) return &w;
    return nullptr;
  }
  void open(std::string text) {
    const auto* label = label_widget();
    ASSERT_TRUE(label);
    app::open_dimension_entry(editor(), dimension, label->rect.x1, label->rect.y1);
    editor().entry->text = std::move(text);
    frames(2);
    const auto* field = h.widget("text-field", "sketch-dimension-edit");
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->selected);  // it took the keyboard focus
  }
  std::size_t dimension = 0;
};

TEST_F(DimensionField, EnterCommitsAClickElsewhereCancelsAPressOnItsLabelKeepsIt) {
  const double before = value();
  open("45");
  h.key(257);
  frames(2);
  EXPECT_FALSE(editor().entry);
  EXPECT_DOUBLE_EQ(value(), 45.0);

  open("12");
  click(at(-20, -20));
  EXPECT_FALSE(editor().entry);
  EXPECT_DOUBLE_EQ(value(), 45.0);

  open("12");
  const auto* label = label_widget();
  ASSERT_TRUE(label);
  click({(label->rect.x0 + label->rect.x1) / 2, (label->rect.y0 + label->rect.y1) / 2});
  ASSERT_TRUE(editor().entry);
  frames(2);
  EXPECT_TRUE(h.widget("text-field", "sketch-dimension-edit")->selected);  // the focus is back
  h.key(256);  // Escape cancels the entry alone: the tool and the sketch stay
  frames(2);
  EXPECT_FALSE(editor().entry);
  EXPECT_DOUBLE_EQ(value(), 45.0);
  (void)before;
}

TEST_F(DimensionField, UndoKeysWaitWhileTheEntryIsOpen) {
  open("45");
  h.key(257);
  frames(2);
  ASSERT_DOUBLE_EQ(value(), 45.0);
  open("50");
  h.key(90, 0x2);  // Ctrl+Z goes nowhere while the field is open
  frames(2);
  EXPECT_DOUBLE_EQ(value(), 45.0);
  EXPECT_TRUE(editor().entry);
  h.key(256);
  frames(2);
  h.key(90, 0x2);
  frames(2);
  EXPECT_NE(value(), 45.0);
}

}  // namespace
}  // namespace vx::gui::sketch

namespace vx::gui::sketch {
namespace {

// A profile's fill is one mesh of its triangles, without a fringe around each: the fringes of the
// trapezoids it is cut into lay twice along their shared sides and showed as streaks.
TEST(PaintShapes, FilledTrianglesCarryNoFringe) {
  pennox::Harness h({800.0f, 600.0f});
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  Shapes shapes;
  shapes.triangles(even_odd_triangles({{{100, 100}, {300, 120}, {250, 300}, {120, 260}}}), kOrange.scaled(0.16f));
  const std::size_t corners = shapes.list.front().points.size();
  ASSERT_GE(corners, 6u);
  ShapeMesh mesh;
  h.frame([&](Ui& ui) { mesh = tessellate_shapes(ui, shapes); });
  EXPECT_EQ(mesh.vertices.size(), corners);
  EXPECT_EQ(mesh.indices.size(), corners);
}

// More shapes than one draw list's 16-bit indices hold go on in further lists instead of overflowing.
TEST(PaintShapes, ManyShapesSpillIntoFurtherDrawLists) {
  pennox::Harness h({800.0f, 600.0f});
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  Shapes shapes;
  for (int i = 0; i < 40000; ++i) shapes.circle({400, 300}, 5.0f + static_cast<float>(i % 50), kOrange, 1.6f);
  std::size_t lists = 0;
  h.frame([&](Ui& ui) { paint_shapes(ui, shapes); });
  ImGui::SetCurrentContext(h.ctx().imgui());
  const ImDrawData* data = ImGui::GetDrawData();
  ASSERT_TRUE(data);
  for (int i = 0; i < data->CmdListsCount; ++i) {
    EXPECT_LT(data->CmdLists[i]->VtxBuffer.Size, 1 << 16);
    lists += data->CmdLists[i]->VtxBuffer.Size > 0;
  }
  EXPECT_GT(lists, 2u);
}

// What a frame's draw lists hold, vertex by vertex, index by index and command by command.
struct DrawnFrame {
  std::vector<std::uint32_t> words;
  bool operator==(const DrawnFrame&) const = default;
};
DrawnFrame drawn(pennox::Harness& h) {
  ImGui::SetCurrentContext(h.ctx().imgui());
  DrawnFrame out;
  const ImDrawData* data = ImGui::GetDrawData();
  if (!data) return out;
  const auto put = [&](const void* p, std::size_t bytes) {
    const std::size_t at = out.words.size();
    out.words.resize(at + bytes / 4);
    std::memcpy(out.words.data() + at, p, bytes);
  };
  for (int l = 0; l < data->CmdListsCount; ++l) {
    const ImDrawList& list = *data->CmdLists[l];
    put(list.VtxBuffer.Data, sizeof(ImDrawVert) * static_cast<std::size_t>(list.VtxBuffer.Size));
    for (const ImDrawIdx i : list.IdxBuffer) out.words.push_back(i);
    for (const ImDrawCmd& c : list.CmdBuffer) {
      out.words.push_back(c.ElemCount);
      out.words.push_back(c.IdxOffset);
      put(&c.ClipRect, sizeof(c.ClipRect));
    }
  }
  return out;
}

// Shapes painted again unchanged are copied from the cache, and the frame is the very one painting them
// anew gives: after a shape moved (its vertices replaced where they were), after the list grew or a
// circle took more segments (the cache laid out again), after it shrank, and after the anti-aliasing
// was turned off, which changes ImGui's tessellation and so empties the cache.
TEST(PaintShapes, CachedShapesDrawTheVerticesImGuiMakes) {
  pennox::Harness h({800.0f, 600.0f});
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  const FontId font{0, 11.0f};
  const auto make = [&](float shift, int copies, float grow = 0.0f) {
    Shapes s;
    for (int i = 0; i < copies; ++i) {
      const float x = 40.0f * static_cast<float>(i);
      s.segment({x + 10, 20}, {x + 30, 60}, kOrange, 1.5f);
      s.path({{x + 5, 100}, {x + 25, 130}, {x + 12, 170}}, kOrange.scaled(0.5f), 2.0f, i % 2 == 0);
      s.circle({x + 20, 220}, 6.0f + static_cast<float>(i) + (i == 2 ? grow : 0.0f), kOrange, 1.0f);
      s.disc({x + 20 + (i == 1 ? shift : 0.0f), 260}, 3.5f, kOrange);
      s.rect({x + 4, 300, x + 36, 318}, kOrange.scaled(0.3f), 0.0f, 4.0f);
      s.rect({x + 4, 300, x + 36, 318}, kOrange, 1.0f, 4.0f);
      s.triangles({{x, 400}, {x + 30, 400}, {x + 15, 430}}, kOrange.scaled(0.2f));
      s.text({x + 4, 450}, "L5.0", font, kOrange);
    }
    return s;
  };
  ShapeCache cache;
  const auto frame = [&](const Shapes& s, ShapeCache* c) {
    h.frame([&](Ui& ui) { paint_shapes(ui, s, c); });
    return drawn(h);
  };
  const Shapes base = make(0.0f, 6);
  (void)frame(base, nullptr);  // bakes the font the texts ask for
  const std::size_t texts = 6, painted = base.list.size() - texts;
  struct Case {
    const char* what;
    Shapes shapes;
    bool anti_aliased;
    std::size_t reused;
  };
  const std::vector<Case> cases = {
      {"first", base, true, 0},
      {"again", base, true, painted},
      {"a disc moved", make(0.25f, 6), true, painted - 1},
      {"more shapes", make(0.25f, 7), true, painted},
      {"a circle grew", make(0.25f, 7, 30.0f), true, painted + 6},
      {"fewer shapes", make(0.25f, 5, 30.0f), true, 5 * 7},
      {"no anti-aliasing", make(0.25f, 5, 30.0f), false, 0},
      {"no anti-aliasing again", make(0.25f, 5, 30.0f), false, 5 * 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImGui::SetCurrentContext(h.ctx().imgui());
    ImGui::GetStyle().AntiAliasedLines = ImGui::GetStyle().AntiAliasedFill = c.anti_aliased;
    const DrawnFrame cached = frame(c.shapes, &cache);
    EXPECT_EQ(cache.reused, c.reused);
    EXPECT_EQ(cached, frame(c.shapes, nullptr));
  }
}

}  // namespace
}  // namespace vx::gui::sketch

namespace vx::gui::sketch {
namespace {

// The starter rectangle, boxed corner by corner with the Select tool.
class BoxSelection : public Workspace {
 protected:
  void SetUp() override {
    start_with_rectangle = true;
    Workspace::SetUp();
  }
  void TearDown() override {
    if (app::touch_multi_select()) app::toggle_touch_multi_select();
    Workspace::TearDown();
  }
  // A press on empty canvas 12 pixels above and left of the corner, dragged to 12 below and right.
  void box_around(double u, double v) {
    const Vec2 c = at(u, v);
    h.move({c.x - 12.0f, c.y - 12.0f});
    frames(1);
    h.press();
    frames(1);
    for (int i = 1; i <= 4; ++i) {
      h.move({c.x - 12.0f + 6.0f * static_cast<float>(i), c.y - 12.0f + 6.0f * static_cast<float>(i)});
      frames(1);
    }
    h.release();
    frames(2);
  }
  bool corner_selected(double u, double v) const {
    const auto& points = app.sketch_editor->sketch.points;
    for (std::size_t i = 0; i < points.size(); ++i)
      if (std::abs(points[i].pos.x - u) < 1e-6 && std::abs(points[i].pos.y - v) < 1e-6)
        return app::is_selected(app.sketch_editor->selection, {app::SketchItemKind::Point, i});
    ADD_FAILURE() << "no corner at " << u << ", " << v;
    return false;
  }
};

// A second box replaces the first one's selection, unless the touch layouts' "Multiple selection"
// toggle is on: then it adds, as Shift or Ctrl would.
TEST_F(BoxSelection, TheMultipleSelectionToggleMakesABoxAdd) {
  box_around(10, 10);
  ASSERT_TRUE(corner_selected(10, 10));
  box_around(40, 30);
  EXPECT_TRUE(corner_selected(40, 30));
  EXPECT_FALSE(corner_selected(10, 10)) << "without the toggle the box replaces";

  app::toggle_touch_multi_select();
  box_around(10, 10);
  EXPECT_TRUE(corner_selected(10, 10));
  EXPECT_TRUE(corner_selected(40, 30)) << "with the toggle the box adds";
}

}  // namespace
}  // namespace vx::gui::sketch
