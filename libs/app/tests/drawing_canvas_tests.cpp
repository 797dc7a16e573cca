// The drawing canvas without a window: fit, zoom and resize; the tools' clicks on a scripted input (base
// and projected views, section, detail and break steps); a view drag as one undo step; Escape, Delete
// and the ribbon's commands; the caches forgotten when another document is shown.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/commands/run_command.hpp"
#include "app/documents/file_actions.hpp"
#include "app/drawing/drawing_canvas.hpp"
#include "app/drawing/drawing_commands.hpp"
#include "app/drawing/drawing_export.hpp"
#include "app/drawing/drawing_projection.hpp"
#include "app/drawing/drawing_state.hpp"
#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/edits/sheet_edits.hpp"
#include "pennox/i18n/text.hpp"
#include "testing/temp_folder.hpp"

namespace vx::app {
namespace {

namespace dt = drawing_tool;

TEST(DrawingCanvas, FitZoomAndResize) {
  DrawingUiState state;
  // A landscape A4 sheet in 440 × 250 pixels: zoom 1 and the sheet centred.
  fit_canvas(state, 0, 0, {297, 210}, {440, 250});
  EXPECT_FLOAT_EQ(state.zoom, 1.0f);
  EXPECT_FLOAT_EQ(state.pan[0], 71.5f);
  EXPECT_FLOAT_EQ(state.pan[1], 230.0f);
  // Wider by 100: the sheet moves by half of it and keeps its zoom.
  fit_canvas(state, 0, 0, {297, 210}, {540, 250});
  EXPECT_FLOAT_EQ(state.zoom, 1.0f);
  EXPECT_FLOAT_EQ(state.pan[0], 121.5f);
  // Another sheet fits anew; a canvas narrower than its margins still shows the sheet at 0.05.
  fit_canvas(state, 0, 1, {297, 210}, {30, 250});
  EXPECT_FLOAT_EQ(state.zoom, 0.05f);

  fit_canvas(state, 0, 2, {297, 210}, {440, 250});
  const ScreenPoint q{200, 100};
  const Vec2 under = screen_to_sheet(state, {0, 0}, q);
  zoom_canvas(state, 120.0f, q);
  EXPECT_GT(state.zoom, 1.0f);
  const Vec2 after = screen_to_sheet(state, {0, 0}, q);
  EXPECT_NEAR(after[0], under[0], 1e-3);
  EXPECT_NEAR(after[1], under[1], 1e-3);
  for (int i = 0; i < 100; ++i) zoom_canvas(state, 1000.0f, q);
  EXPECT_FLOAT_EQ(state.zoom, 200.0f);
  for (int i = 0; i < 100; ++i) zoom_canvas(state, -1000.0f, q);
  EXPECT_FLOAT_EQ(state.zoom, 0.05f);
}

TEST(DrawingCanvas, ProjectedSidesAndDetailScales) {
  const std::pair<Vec2, std::array<std::int8_t, 2>> sides[] = {
      {{10, 3}, {1, 0}}, {{10, 5}, {1, 1}}, {{0, -10}, {0, -1}}, {{0, 0}, {1, 0}}, {{-10, -10}, {-1, -1}}, {{-10, 0}, {-1, 0}}};
  for (const auto& [offset, side] : sides) EXPECT_EQ(projected_side(offset), side) << offset[0] << ", " << offset[1];
  const std::pair<double, double> scales[] = {{1, 2}, {0.3, 1}, {0.12, 0.5}, {15, 30}, {0.001, 0.002}};
  for (const auto& [scale, step] : scales) EXPECT_DOUBLE_EQ(detail_scale_step(scale), step) << scale;
}

// A drawing of the default part with an empty first sheet, shown in a 1000 × 700 canvas at (50, 80).
struct Canvas {
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  CanvasInput input;

  Canvas() {
    new_drawing(app);
    app.drawing->arrangement_pending = false;
    doc::Drawing copy = app.document->drawings[0];
    copy.sheets[0].views.clear();
    EXPECT_TRUE(commit_drawing_change(app, copy, "reset", false));
    input.rect = {50, 80, 1050, 780};
    input.hovered = true;
    frame();
  }
  const doc::Sheet& sheet() const { return app.document->drawings[0].sheets[0]; }
  ScreenPoint screen(Vec2 p) const { return sheet_to_screen(*app.drawing, {input.rect[0], input.rect[1]}, p); }
  void frame() {
    ASSERT_TRUE(drawing_canvas_frame(app, input));
    input.primary_click = input.escape = input.del = false;
    input.primary.started = input.primary.stopped = false;
    input.primary.delta = {};
  }
  void click(Vec2 p) {
    input.pointer = screen(p);
    input.primary_click = true;
    frame();
  }
  std::string last_step() const { return doc::history_step_label(app.journal->done.back()); }
};

TEST(DrawingCanvas, BaseAndProjectedViewsByClicks) {
  i18n::LanguageScope english(true);
  Canvas c;
  // Landscape A3 in 1000 × 700: the height decides.
  EXPECT_FLOAT_EQ(c.app.drawing->zoom, 660.0f / 297.0f);
  c.app.drawing->tool = dt::Base{};
  EXPECT_EQ(drawing_status_prompt(c.app), "Click on the sheet to place the base view (Esc to finish)");
  const std::size_t steps = c.app.journal->done.size();
  c.click({100, 150});
  ASSERT_EQ(c.sheet().views.size(), 1u);
  const doc::DrawingView base = c.sheet().views[0];
  EXPECT_NEAR(base.at[0], 100, 1e-3);
  EXPECT_NEAR(base.at[1], 150, 1e-3);
  EXPECT_EQ(base.scale, 1.0);
  EXPECT_FALSE(c.app.drawing->tool);
  EXPECT_EQ(c.app.drawing->selection.view, base.id);
  EXPECT_EQ(c.app.journal->done.size(), steps + 1);
  EXPECT_EQ(c.last_step(), "Add view");

  // A second base view takes the first one's scale.
  doc::Drawing copy = c.app.document->drawings[0];
  copy.sheets[0].views[0].scale = 0.5;
  ASSERT_TRUE(commit_drawing_change(c.app, copy, "scale", false));
  c.app.drawing->tool = dt::Base{};
  c.click({300, 150});
  EXPECT_EQ(c.sheet().views.back().scale, 0.5);

  // The projected tool stays: right, below and upper right of the parent.
  c.app.drawing->tool = dt::Projected{base.id};
  for (const Vec2 p : {Vec2{200, 152}, Vec2{100, 60}, Vec2{200, 230}}) c.click(p);
  ASSERT_EQ(c.sheet().views.size(), 5u);
  const std::array<std::int8_t, 2> sides[] = {{1, 0}, {0, -1}, {1, 1}};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& kind = std::get<doc::view_kind::Projected>(c.sheet().views[2 + i].kind);
    EXPECT_EQ(kind.side, sides[i]);
    EXPECT_EQ(kind.parent, base.id);
    EXPECT_EQ(c.sheet().views[2 + i].scale, 0.5);
  }
  EXPECT_TRUE(c.app.drawing->tool);
  c.input.escape = true;
  c.frame();
  EXPECT_FALSE(c.app.drawing->tool);
  EXPECT_FALSE(drawing_status_prompt(c.app));
}

TEST(DrawingCanvas, SectionDetailAndBreakSteps) {
  i18n::LanguageScope english(true);
  Canvas c;
  c.app.drawing->tool = dt::Base{};
  c.click({200, 150});
  const std::uint32_t base = c.sheet().views[0].id;
  // Placeholder anchor: view point = sheet point − (200, 150) at scale 1.

  // A cutting line 20 right and 1 up snaps horizontal; then the section lands beside it.
  c.app.drawing->tool = dt::SectionLine{base, std::nullopt};
  c.click({190, 150});
  c.click({210, 151});
  ASSERT_TRUE(std::holds_alternative<dt::Section>(*c.app.drawing->tool));
  const auto line = std::get<dt::Section>(*c.app.drawing->tool).line;
  EXPECT_NEAR(line[1][1], line[0][1], 1e-9);
  c.click({200, 100});
  ASSERT_EQ(c.sheet().views.size(), 2u);
  const auto& section = std::get<doc::view_kind::Section>(c.sheet().views[1].kind);
  EXPECT_EQ(section.letter, "A");
  EXPECT_EQ(section.look, -1);  // below a line drawn to the right
  EXPECT_FALSE(c.app.drawing->tool);

  // A slanted line stays slanted; a line under 1 mm is ignored and keeps its start.
  c.app.drawing->tool = dt::SectionLine{base, std::nullopt};
  c.click({190, 150});
  c.click({190.5, 150});
  EXPECT_TRUE(std::holds_alternative<dt::SectionLine>(*c.app.drawing->tool));
  c.click({210, 152});
  const auto slanted = std::get<dt::Section>(*c.app.drawing->tool).line;
  EXPECT_NEAR(slanted[1][1] - slanted[0][1], 2.0, 1e-3);
  c.app.drawing->tool.reset();

  // Detail: centre, a radius under 1 mm ignored, the radius, the place: twice the parent's scale.
  c.app.drawing->tool = dt::DetailCenter{base};
  c.click({205, 150});
  c.click({205.5, 150});
  EXPECT_TRUE(std::holds_alternative<dt::DetailRadius>(*c.app.drawing->tool));
  c.click({210, 150});
  ASSERT_TRUE(std::holds_alternative<dt::Detail>(*c.app.drawing->tool));
  EXPECT_NEAR(std::get<dt::Detail>(*c.app.drawing->tool).radius, 5.0, 1e-3);
  c.click({300, 80});
  ASSERT_EQ(c.sheet().views.size(), 3u);
  EXPECT_EQ(c.sheet().views[2].scale, 2.0);
  const auto& detail = std::get<doc::view_kind::Detail>(c.sheet().views[2].kind);
  EXPECT_EQ(detail.letter, "B");
  EXPECT_NEAR(detail.center[0], 5.0, 1e-3);

  // Break: a band of 8 mm is refused and keeps its start; 12 mm from it is kept; an overlapping one is
  // refused, a vertical one over it is not.
  c.app.drawing->tool = dt::Break{base, std::nullopt};
  c.click({190, 150});
  c.click({198, 150});
  EXPECT_EQ(c.app.status.current->text, "Break refused: band too narrow or overlapping another break");
  ASSERT_TRUE(c.app.drawing->tool);
  c.click({202, 150});
  EXPECT_FALSE(c.app.drawing->tool);
  ASSERT_EQ(c.sheet().views[0].breaks.size(), 1u);
  const doc::ViewBreak kept = c.sheet().views[0].breaks[0];
  EXPECT_FALSE(kept.vertical);
  EXPECT_NEAR(kept.start, -10.0, 1e-3);
  EXPECT_NEAR(kept.end, 2.0, 1e-3);
  EXPECT_EQ(c.last_step(), "Break");
  c.app.drawing->tool = dt::Break{base, std::nullopt};
  c.click({195, 150});
  c.click({215, 150});
  EXPECT_EQ(c.sheet().views[0].breaks.size(), 1u);
  c.app.drawing->tool = dt::Break{base, std::nullopt};
  c.click({195, 140});
  c.click({195, 160});
  EXPECT_EQ(c.sheet().views[0].breaks.size(), 2u);
  EXPECT_TRUE(c.sheet().views[0].breaks[1].vertical);
}

TEST(DrawingCanvas, ADragIsOneStepAndClicksSelect) {
  i18n::LanguageScope english(true);
  Canvas c;
  c.app.drawing->tool = dt::Base{};
  c.click({200, 150});
  const std::uint32_t id = c.sheet().views[0].id;
  const std::size_t steps = c.app.journal->done.size();

  // Paper clears the selection; the view's frame (its placeholder, 2 mm around) selects it.
  c.click({20, 20});
  EXPECT_EQ(c.app.drawing->selection, DrawingSelection{});
  c.click({216.5, 150});
  EXPECT_EQ(c.app.drawing->selection.view, id);

  // Twenty frames of dragging by 2 pixels each: one step, the view moved by the whole travel.
  c.input.pointer = c.screen({200, 150});
  c.input.any_button_down = true;
  c.input.primary = {.started = true, .active = true, .press = *c.input.pointer};
  for (int i = 0; i < 20; ++i) {
    c.input.primary.delta = {2, 0};
    c.input.primary.active = true;
    c.frame();
  }
  c.input.primary = {.stopped = true};
  c.input.any_button_down = false;
  c.frame();
  EXPECT_FALSE(c.app.drawing->drag);
  EXPECT_EQ(c.app.journal->done.size(), steps + 1);
  EXPECT_EQ(c.last_step(), "Move view");
  EXPECT_NEAR(c.sheet().views[0].at[0], 200 + 40 / c.app.drawing->zoom, 1e-3);
  ASSERT_TRUE(doc::undo_history_step(*c.app.journal, *c.app.document));
  EXPECT_NEAR(c.sheet().views[0].at[0], 200, 1e-3);

  // A middle-button drag pans and moves nothing, whatever the tool.
  c.app.drawing->tool = dt::Base{};
  const auto pan = c.app.drawing->pan;
  c.input.pan = {.active = true, .delta = {10, -5}};
  c.frame();
  c.input.pan = {};
  EXPECT_FLOAT_EQ(c.app.drawing->pan[0], pan[0] + 10);
  EXPECT_FLOAT_EQ(c.app.drawing->pan[1], pan[1] - 5);
  EXPECT_NEAR(c.sheet().views[0].at[0], 200, 1e-3);
  c.app.drawing->tool.reset();

  // Delete removes the selected view unless a text field holds the keyboard.
  c.app.drawing->selection.view = id;
  c.input.del = true;
  c.input.keyboard_free = false;
  c.frame();
  EXPECT_EQ(c.sheet().views.size(), 1u);
  c.input.del = true;
  c.input.keyboard_free = true;
  c.frame();
  EXPECT_TRUE(c.sheet().views.empty());
  EXPECT_EQ(c.last_step(), "Delete view");
}

TEST(DrawingCanvas, RibbonCommandsStartAndEndTools) {
  Canvas c;
  namespace dc = drawing_command;
  ASSERT_TRUE(run_drawing_command(c.app, dc::Place{placement_mode::Base{}}));
  EXPECT_EQ(c.app.drawing->tool, DrawingTool(dt::Base{}));
  ASSERT_TRUE(run_drawing_command(c.app, dc::Place{placement_mode::Base{}}));
  EXPECT_FALSE(c.app.drawing->tool);
  ASSERT_TRUE(run_drawing_command(c.app, dc::Place{placement_mode::DetailCenter{3}}));
  ASSERT_TRUE(run_drawing_command(c.app, dc::Cancel{}));
  EXPECT_FALSE(c.app.drawing->tool);
  ASSERT_TRUE(run_drawing_command(c.app, dc::AddSheet{}));
  EXPECT_EQ(c.app.document->drawings[0].sheets.size(), 2u);
  // The marking tools are not the canvas's yet.
  EXPECT_FALSE(run_drawing_command(c.app, dc::Place{placement_mode::Dimension{}}));
}

TEST(DrawingCanvas, ExportsThroughTheirSaveDialogs) {
  i18n::LanguageScope english(true);
  Canvas c;
  ASSERT_TRUE(run_drawing_command(c.app, drawing_command::Export{DrawingFormat::Dxf}));
  ASSERT_TRUE(c.app.files->dialog);
  EXPECT_TRUE(c.app.files->dialog->save);
  EXPECT_EQ(c.app.files->dialog->title, "Export the drawing");
  EXPECT_EQ(c.app.files->dialog->proposed_name, "MiseEnPlan1.dxf");
  EXPECT_EQ(c.app.files->dialog->id, "vextrel-drawing-export");
  ASSERT_EQ(c.app.files->dialog->filters.size(), 1u);
  EXPECT_EQ(c.app.files->dialog->filters[0].name, "DXF");

  testing::TempFolder folder;
  ASSERT_TRUE(confirm_drawing_dialog(c.app, folder.path() / "plan"));
  EXPECT_FALSE(c.app.files->dialog);
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "plan.dxf"));
  EXPECT_NE(c.app.status.current->text.find("plan.dxf"), std::string::npos) << c.app.status.current->text;

  ASSERT_TRUE(run_drawing_command(c.app, drawing_command::PartsCsv{}));
  EXPECT_EQ(c.app.files->dialog->id, "vextrel-csv");
  EXPECT_EQ(c.app.files->dialog->proposed_name, "MiseEnPlan1.csv");
  // A dialog of another purpose is left to the documents' answer.
  c.app.files->dialog->purpose = DialogPurpose::SaveAs;
  EXPECT_FALSE(confirm_drawing_dialog(c.app, folder.path() / "other"));
  EXPECT_TRUE(c.app.files->dialog);
}

TEST(DrawingCanvas, AnotherDocumentForgetsTheCanvasState) {
  Canvas c;
  c.app.drawing->tool = dt::Base{};
  c.app.drawing->selection.view = 4;
  poll_drawing_projections(c.app);
  c.app.document_key += 1;
  poll_drawing_projections(c.app);
  EXPECT_FALSE(c.app.drawing->tool);
  EXPECT_EQ(c.app.drawing->selection, DrawingSelection{});
  EXPECT_FALSE(c.app.drawing->fitted_for);
  reset_drawing_state(c.app);
}

}  // namespace
}  // namespace vx::app
