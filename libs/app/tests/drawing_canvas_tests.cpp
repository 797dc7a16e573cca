// The drawing canvas without a window: fit, zoom and resize; the tools' clicks on a scripted input (base
// and projected views, section, detail and break steps); a view drag as one undo step; Escape, Delete
// and the ribbon's commands; the caches forgotten when another document is shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <numbers>
#include <set>
#include <thread>
#include <utility>
#include <variant>

#include "app/commands/run_command.hpp"
#include "app/documents/file_actions.hpp"
#include "app/drawing/drawing_browser.hpp"
#include "app/drawing/drawing_canvas.hpp"
#include "app/drawing/drawing_commands.hpp"
#include "app/drawing/drawing_export.hpp"
#include "app/drawing/drawing_projection.hpp"
#include "app/drawing/drawing_state.hpp"
#include "app/drawing/parts_list.hpp"
#include "app/drawing/sheet_painters.hpp"
#include "app/edit/edits.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/rebuild/rebuild.hpp"
#include "app/ribbon/ribbon.hpp"
#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "app/tests/two_box_assembly.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/document/resolve.hpp"
#include "doc-model/edits/model_helpers.hpp"
#include "doc-model/edits/sheet_edits.hpp"
#include "features/evaluate.hpp"
#include "io/drawing_view/view_helpers.hpp"
#include "kernel/bridge/shape.hpp"
#include "pennox/i18n/text.hpp"
#include "record/record.hpp"
#include "render/shade_image.hpp"
#include "testing/temp_folder.hpp"

namespace vx::app {
namespace {

namespace dt = drawing_tool;

Vec2 add_points(Vec2 a, Vec2 b) { return {a[0] + b[0], a[1] + b[1]}; }

// Box1, the plate 40 × 10 most drawings here are made of, `length` long.
doc::Feature plate_feature(double length) {
  doc::PrimitiveFeature box;
  box.shape = doc::primitive::Box{length, 40, 10};
  doc::Feature feature;
  feature.id = doc::FeatureId{1};
  feature.name = "Box1";
  feature.kind = doc::feature_kind::Primitive{box};
  return feature;
}

// Feature 1, a cylinder of `radius` standing `height` on XY.
doc::Feature cylinder_feature(std::string name, double radius, double height) {
  doc::PrimitiveFeature cylinder;
  cylinder.shape = doc::primitive::Cylinder{radius, height};
  doc::Feature feature;
  feature.id = doc::FeatureId{1};
  feature.name = std::move(name);
  feature.kind = doc::feature_kind::Primitive{cylinder};
  return feature;
}

// Feature `id`, a box or cylinder centred at `at`, joined to the part or cut from it.
doc::Feature primitive_feature(std::uint32_t id, doc::Primitive shape, doc::Vec3 at, doc::BooleanOp op) {
  doc::PrimitiveFeature p;
  p.shape = shape;
  p.translation = at;
  p.op = op;
  doc::Feature feature;
  feature.id = doc::FeatureId{id};
  feature.name = "Primitive" + std::to_string(id);
  feature.kind = doc::feature_kind::Primitive{p};
  return feature;
}

// The default part made of `feature`, drawn on a new drawing whose views are projected.
void draw_part(AppState& app, const doc::Feature& feature) {
  ASSERT_TRUE(insert_feature(app, feature));
  wait_for_rebuild(app);
  new_drawing(app);
  wait_for_drawing_projections(app);
}

// The canvas at the origin, 1200 × 900 and hovered, after its first frame.
void show_canvas(AppState& app, CanvasInput& input) {
  input.rect = {0, 0, 1200, 900};
  input.hovered = true;
  ASSERT_TRUE(drawing_canvas_frame(app, input));
}

// A click at `view_point` of the view that `map` places, in the canvas of show_canvas.
void click_in_view(AppState& app, CanvasInput& input, const ViewMap& map, Vec2 view_point) {
  input.pointer = sheet_to_screen(*app.drawing, {0, 0}, view_to_sheet(map, view_point));
  input.primary_click = true;
  ASSERT_TRUE(drawing_canvas_frame(app, input));
  input.primary_click = false;
}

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

// Steps the save dialog's exports as the frames would, 10 ms apart.
void finish_dialog_exports(AppState& app) {
  for (int frame = 0; frame < 6000 && step_dialog_exports(app); ++frame)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(app.drawing->dialog_exports.empty()) << "still exporting";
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

// A drawing edit changes the sheet, not the model: it starts no rebuild of the part.
TEST(DrawingCanvas, ADrawingEditStartsNoPartRebuild) {
  Canvas c;
  wait_for_rebuild(c.app);
  ASSERT_FALSE(c.app.part_state->running());
  doc::Drawing copy = c.app.document->drawings[0];
  copy.sheets[0].title.title = "Bracket";
  ASSERT_TRUE(commit_drawing_change(c.app, copy, "title", false));
  EXPECT_FALSE(c.app.part_state->running());
  EXPECT_EQ(c.app.document->drawings[0].sheets[0].title.title, "Bracket");
}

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

// While a section waits for its placing click its cut is projected ahead: the box that follows the pointer
// is the frame the view has once a click there places it, either side of the line (the 60 × 30 face of a
// plate cut through its height), where it was a fixed 40 × 28 pixel box.
TEST(DrawingCanvas, TheSectionsPlacingBoxIsTheFrameOfTheViewPlaced) {
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  ASSERT_NO_FATAL_FAILURE(draw_part(app, primitive_feature(1, doc::primitive::Box{60, 30, 12}, {0, 0, 6},
                                                           doc::BooleanOp::Union)));
  CanvasInput input;
  ASSERT_NO_FATAL_FAILURE(show_canvas(app, input));
  wait_for_drawing_projections(app);
  const auto sheet = [&]() -> const doc::Sheet& { return app.document->drawings[0].sheets[0]; };
  const std::uint32_t front = sheet().views[0].id;
  const auto front_map = view_map(app, app.document->drawings[0], sheet(), front);
  ASSERT_TRUE(front_map);
  const auto press = [&](Vec2 p, bool click) {
    input.pointer = sheet_to_screen(*app.drawing, {0, 0}, p);
    input.primary_click = click;
    ASSERT_TRUE(drawing_canvas_frame(app, input));
    input.primary_click = false;
  };
  for (const Vec2 offset : {Vec2{0, 60}, Vec2{0, -60}}) {
    SCOPED_TRACE(offset[1]);
    app.drawing->tool = dt::SectionLine{front, std::nullopt};
    press(view_to_sheet(*front_map, {-40, 6}), true);  // through the middle of the plate's height
    press(view_to_sheet(*front_map, {40, 6}), true);
    ASSERT_TRUE(std::holds_alternative<dt::Section>(*app.drawing->tool));
    const Vec2 at = add_points(front_map->at, offset);
    press(at, false);
    wait_for_drawing_projections(app);
    input.pointer = sheet_to_screen(*app.drawing, {0, 0}, at);
    const SheetShapes preview = drawing_tool_preview(app, input);
    std::optional<std::array<Vec2, 2>> box;
    for (const SheetShape& item : preview.items)
      if (const auto* line = std::get_if<shape::Line>(&item); line && line->closed && !line->dashed) {
        std::array<Vec2, 2> r{Vec2{1e300, 1e300}, Vec2{-1e300, -1e300}};
        for (const Vec2& q : line->points)
          r = {Vec2{std::min(r[0][0], q[0]), std::min(r[0][1], q[1])}, Vec2{std::max(r[1][0], q[0]), std::max(r[1][1], q[1])}};
        box = r;
      }
    ASSERT_TRUE(box) << "the placing box";
    press(at, true);
    ASSERT_TRUE(std::holds_alternative<doc::view_kind::Section>(sheet().views.back().kind));
    wait_for_drawing_projections(app);
    const auto placed = view_frame_rect(app, app.document->drawings[0], sheet(), sheet().views.back().id);
    ASSERT_TRUE(placed);
    EXPECT_NEAR((*placed)[1][0] - (*placed)[0][0], 60.0 * front_map->scale + 4.0, 0.1) << "the cut's width";
    EXPECT_NEAR((*placed)[1][1] - (*placed)[0][1], 30.0 * front_map->scale + 4.0, 0.1) << "the plate's depth";
    for (std::size_t corner = 0; corner < 2; ++corner)
      for (std::size_t axis = 0; axis < 2; ++axis)
        EXPECT_NEAR((*box)[corner][axis], (*placed)[corner][axis], 1e-6) << corner << " " << axis;
  }
}

// The cutting line's preview ends where the click would: 20 right and 1 up of the start lands level with
// it, 20 right and 2 up stays slanted; long dashes 1.5 pixels wide whatever the zoom.
TEST(DrawingCanvas, TheCuttingLinePreviewSnapsAsTheClickDoes) {
  Canvas c;
  c.app.drawing->tool = dt::Base{};
  c.click({200, 150});
  const std::uint32_t base = c.sheet().views[0].id;
  c.app.drawing->tool = dt::SectionLine{base, std::nullopt};
  c.click({190, 150});
  for (const auto& [to, level] : {std::pair{Vec2{210, 151}, true}, std::pair{Vec2{210, 152}, false}}) {
    c.input.pointer = c.screen(to);
    const SheetShapes preview = drawing_tool_preview(c.app, c.input);
    std::optional<shape::Line> cut;
    for (const SheetShape& item : preview.items)
      if (const auto* line = std::get_if<shape::Line>(&item); line && line->dashed) cut = *line;
    ASSERT_TRUE(cut) << to[1];
    ASSERT_EQ(cut->points.size(), 2u);
    EXPECT_NEAR(cut->points[0][1], 150, 1e-3);
    EXPECT_NEAR(cut->points[1][0], 210, 1e-3);
    EXPECT_NEAR(cut->points[1][1], level ? 150 : 152, 1e-3) << "the end the click would take";
    EXPECT_EQ(cut->stroke, Stroke::Frame);
    EXPECT_EQ(cut->dash, Dash::Long);
  }
}

// The base view's preview is a box 40 × 28 pixels round the pointer, one pixel wide, its corners rounded
// by 2 pixels: no point of it lies nearer a corner of the box than the rounding leaves.
TEST(DrawingCanvas, TheViewBoxPreviewHasRoundedCorners) {
  Canvas c;
  c.app.drawing->tool = dt::Base{};
  c.input.pointer = c.screen({150, 120});
  std::optional<shape::Line> box;
  for (const SheetShape& item : drawing_tool_preview(c.app, c.input).items)
    if (const auto* line = std::get_if<shape::Line>(&item); line && line->closed) box = *line;
  ASSERT_TRUE(box);
  EXPECT_EQ(box->stroke, Stroke::Hair);
  const double z = c.app.drawing->zoom;
  double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
  for (const Vec2& p : box->points)
    x0 = std::min(x0, p[0]), x1 = std::max(x1, p[0]), y0 = std::min(y0, p[1]), y1 = std::max(y1, p[1]);
  EXPECT_NEAR((x1 - x0) * z, 40.0, 1e-6);
  EXPECT_NEAR((y1 - y0) * z, 28.0, 1e-6);
  double nearest = 1e9;
  for (const Vec2& p : box->points)
    for (const Vec2& corner : {Vec2{x0, y0}, Vec2{x1, y0}, Vec2{x1, y1}, Vec2{x0, y1}})
      nearest = std::min(nearest, std::hypot(p[0] - corner[0], p[1] - corner[1]) * z);
  EXPECT_NEAR(nearest, 2.0 * (std::numbers::sqrt2 - 1.0), 1e-6) << "a corner of radius 2 pixels";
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

// A manual centre mark of radius 5 and a centre line on a base view at scale 1 (not projected: view
// point (x, y) sits at sheet (200 + x, 150 + y)). Their handles are 3 mm beyond the mark's circle and the
// line's ends; a drag stretches one arm or end in one step and never below 1 mm.
TEST(DrawingCanvas, CenterMarkAndLineHandlesStretch) {
  i18n::LanguageScope english(true);
  Canvas c;
  c.app.drawing->tool = dt::Base{};
  c.click({200, 150});
  const std::uint32_t view = c.sheet().views[0].id;
  doc::Drawing copy = c.app.document->drawings[0];
  copy.sheets[0].annotations.push_back({1, view, doc::annotation_kind::CenterMark{{0, 0}, 5, {}}});
  copy.sheets[0].annotations.push_back({2, view, doc::annotation_kind::CenterLine{{0, 40}, {30, 40}}});
  ASSERT_TRUE(commit_drawing_change(c.app, copy, "marks", false));
  c.app.drawing->selection = {};

  // The right arm's end at 8 mm: found from 1.9 mm away, not from 2.1 mm; the left arm and the line's ends.
  auto right = hit_handle(c.app, {209.9, 150});
  ASSERT_TRUE(right);
  EXPECT_EQ(right->annotation, 1u);
  EXPECT_EQ(right->end, 1u);
  EXPECT_TRUE(right->mark);
  EXPECT_NEAR(right->position[0], 208, 1e-3);
  EXPECT_FALSE(hit_handle(c.app, {210.1, 150}));
  EXPECT_EQ(hit_handle(c.app, {192, 150})->end, 0u);
  const auto finish = hit_handle(c.app, {233, 190});
  ASSERT_TRUE(finish);
  EXPECT_FALSE(finish->mark);
  EXPECT_EQ(finish->end, 1u);

  // Over a handle the marker is a filled square 7 pixels across in the accent colour; away from one, or
  // while a drag runs, there is none.
  const auto marker = [&](Vec2 at) {
    c.input.pointer = c.screen(at);
    const SheetShapes shapes = drawing_tool_preview(c.app, c.input);
    std::optional<shape::Fill> fill;
    for (const SheetShape& item : shapes.items)
      if (const auto* f = std::get_if<shape::Fill>(&item)) fill = *f;
    return fill;
  };
  const std::optional<shape::Fill> square = marker({209.9, 150});
  ASSERT_TRUE(square);
  EXPECT_EQ(square->ink, Ink::Accent);
  double low = 1e9, high = -1e9;
  for (const Vec2& p : square->points) low = std::min(low, p[0]), high = std::max(high, p[0]);
  EXPECT_NEAR((high - low) * c.app.drawing->zoom, 7.0, 1e-4);
  EXPECT_NEAR((high + low) / 2, 208, 1e-3);
  EXPECT_TRUE(hovered_handle(c.app, c.input));
  EXPECT_FALSE(marker({215, 150}));
  c.app.drawing->drag = DrawingDrag{.handle = right, .element = {}, .start = {}, .press = {208, 150}};
  EXPECT_FALSE(marker({209.9, 150}));
  c.app.drawing->drag.reset();

  // Dragging the right arm out to 20 mm from the centre over ten frames: extra 12, one step.
  const std::size_t steps = c.app.journal->done.size();
  const auto drag = [&](Vec2 from, Vec2 to) {
    c.input.pointer = c.screen(from);
    c.input.any_button_down = true;
    c.input.primary = {.started = true, .active = true, .press = *c.input.pointer};
    const ScreenPoint a = c.screen(from), b = c.screen(to);
    for (int i = 0; i < 10; ++i) {
      c.input.primary.delta = {(b[0] - a[0]) / 10, (b[1] - a[1]) / 10};
      c.input.primary.active = true;
      c.frame();
    }
    c.input.primary = {.stopped = true};
    c.input.any_button_down = false;
    c.frame();
  };
  drag({208, 150}, {220, 150});
  const auto mark = [&] { return std::get<doc::annotation_kind::CenterMark>(c.sheet().annotations[0].kind); };
  EXPECT_NEAR(mark().extra[1], 12, 1e-3);
  EXPECT_EQ(c.app.journal->done.size(), steps + 1);
  EXPECT_EQ(c.last_step(), "Stretch center mark");
  EXPECT_EQ(c.app.drawing->selection, DrawingSelection{}) << "a handle's drag selects nothing";
  // Pulled into the circle, the arm keeps 1 mm: 1 − 3 − 5.
  drag({220, 150}, {199, 150});
  EXPECT_NEAR(mark().extra[1], -7, 1e-9);

  // The line's finish dragged 10 mm further: its end moves to 3 mm short of the pointer.
  drag({233, 190}, {243, 190});
  const auto line = std::get<doc::annotation_kind::CenterLine>(c.sheet().annotations[1].kind);
  EXPECT_NEAR(line.to[0], 40, 1e-3);
  EXPECT_EQ(line.from, (Vec2{0, 40}));
  EXPECT_EQ(c.last_step(), "Stretch center line");

  // Away from its handles, a drag on the mark's arm moves the view under it (the mark has no place of its own).
  const Vec2 at = c.sheet().views[0].at;
  drag({203, 150}, {213, 150});
  EXPECT_EQ(c.app.drawing->selection.view, view);
  EXPECT_FALSE(c.app.drawing->selection.annotation);
  EXPECT_NEAR(c.sheet().views[0].at[0], at[0] + 10, 1e-3);
  EXPECT_EQ(c.last_step(), "Move view");
}

// The automatic centre mark (radius 5 at the view's origin) and axis line (-20, 40) to (20, 40) of a
// projection given to a base view at scale 1: their handles lie 3 mm beyond the circle and the line's
// ends, and a drag keeps the stretch in the view's own lists by key, appending the entry it lacks.
TEST(DrawingCanvas, AutomaticCentreHandlesStretchByKey) {
  i18n::LanguageScope english(true);
  Canvas c;
  c.app.drawing->tool = dt::Base{};
  c.click({200, 150});
  c.app.drawing->tool.reset();
  c.app.drawing->selection = {};
  const std::uint32_t view = c.sheet().views[0].id;
  const std::array<std::int64_t, 2> mark_key{1, 2}, line_key{3, 4};
  auto projection = std::make_shared<ViewProjection>();
  projection->auto_centers = {auto_center::Mark{5, {0, 0}, mark_key}, auto_center::Line{{-20, 40}, {20, 40}, line_key}};
  projection->min = {-50, -50};
  projection->max = {50, 50};
  const auto request = io::view_projection_setup(c.sheet(), view, false);
  ASSERT_TRUE(request);
  c.app.drawing->projections[projection_slot(io::projection_setup_key(*request))] = projection;
  ASSERT_TRUE(projection_of(c.app, c.sheet(), c.app.document->drawings[0], view));

  const auto right = hit_handle(c.app, {209.9, 150});
  ASSERT_TRUE(right);
  EXPECT_EQ(right->key, mark_key);
  EXPECT_FALSE(right->annotation);
  EXPECT_EQ(right->end, 1u);
  EXPECT_TRUE(right->mark);
  const auto finish = hit_handle(c.app, {223, 190});
  ASSERT_TRUE(finish);
  EXPECT_EQ(finish->key, line_key);
  EXPECT_FALSE(finish->mark);
  EXPECT_EQ(finish->end, 1u);
  EXPECT_EQ(hit_handle(c.app, {177, 190})->end, 0u);

  const auto drag = [&](Vec2 from, Vec2 to) {
    c.input.pointer = c.screen(from);
    c.input.any_button_down = true;
    c.input.primary = {.started = true, .active = true, .press = *c.input.pointer};
    const ScreenPoint a = c.screen(from), b = c.screen(to);
    for (int i = 0; i < 10; ++i) {
      c.input.primary.delta = {(b[0] - a[0]) / 10, (b[1] - a[1]) / 10};
      c.input.primary.active = true;
      c.frame();
    }
    c.input.primary = {.stopped = true};
    c.input.any_button_down = false;
    c.frame();
  };
  // The right arm to 20 mm from the centre: a new entry, three arms at zero, one step.
  const std::size_t steps = c.app.journal->done.size();
  drag({208, 150}, {220, 150});
  ASSERT_EQ(c.sheet().views[0].mark_ends.size(), 1u);
  EXPECT_EQ(c.sheet().views[0].mark_ends[0].key, mark_key);
  EXPECT_NEAR(c.sheet().views[0].mark_ends[0].extra[1], 12, 1e-3);
  EXPECT_EQ(c.sheet().views[0].mark_ends[0].extra[0], 0);
  EXPECT_EQ(c.app.journal->done.size(), steps + 1);
  EXPECT_EQ(c.last_step(), "Stretch center mark");
  EXPECT_EQ(c.app.drawing->selection, DrawingSelection{});
  // Its handle follows the stored stretch; the same entry takes the next drag.
  ASSERT_TRUE(hit_handle(c.app, {220, 150}));
  drag({220, 150}, {230, 150});
  ASSERT_EQ(c.sheet().views[0].mark_ends.size(), 1u);
  EXPECT_NEAR(c.sheet().views[0].mark_ends[0].extra[1], 22, 1e-3);

  // The line's finish 10 mm further, then back past the middle: it stops 1 mm short of the middle.
  drag({223, 190}, {233, 190});
  ASSERT_EQ(c.sheet().views[0].axis_ends.size(), 1u);
  EXPECT_EQ(c.sheet().views[0].axis_ends[0].key, line_key);
  EXPECT_NEAR(c.sheet().views[0].axis_ends[0].extra[1], 10, 1e-3);
  EXPECT_EQ(c.last_step(), "Stretch center line");
  drag({233, 190}, {195, 190});
  EXPECT_NEAR(c.sheet().views[0].axis_ends[0].extra[1], 1 - 20 - 3, 1e-9);
  EXPECT_EQ(c.sheet().views[0].axis_ends[0].extra[0], 0);

  // With the view's centres hidden, the automatic ones offer no handle.
  doc::Drawing copy = c.app.document->drawings[0];
  copy.sheets[0].views[0].centers = false;
  ASSERT_TRUE(commit_drawing_change(c.app, copy, "hide", false));
  EXPECT_FALSE(hit_handle(c.app, {230, 150}));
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
  // Every placement of the ribbon starts its tool on the canvas.
  namespace pm = placement_mode;
  for (const PlacementMode& mode : {PlacementMode{pm::Dimension{}}, PlacementMode{pm::CenterMark{}},
                                    PlacementMode{pm::CenterLine{}}, PlacementMode{pm::Balloon{}},
                                    PlacementMode{pm::Note{NoteKind::Datum, std::nullopt}}}) {
    ASSERT_TRUE(run_drawing_command(c.app, dc::Place{mode}));
    ASSERT_TRUE(c.app.drawing->tool);
    EXPECT_EQ(placement_of(*c.app.drawing->tool), mode);
  }
}

// The ribbon's parts list is placed where the sheet is clicked next, its top left corner there, as one
// step; asked for again on that sheet, the table is selected and nothing starts.
TEST(DrawingCanvas, ThePartsListLandsWhereTheSheetIsClicked) {
  i18n::LanguageScope english(true);
  Canvas c;
  namespace dc = drawing_command;
  ASSERT_TRUE(run_drawing_command(c.app, dc::Place{placement_mode::PartsList{}}));
  ASSERT_TRUE(c.app.drawing->tool);
  EXPECT_EQ(placement_of(*c.app.drawing->tool), PlacementMode{placement_mode::PartsList{}});
  EXPECT_EQ(drawing_status_prompt(c.app), "Parts list: click on the sheet to place its top left corner (Esc to cancel)");
  EXPECT_TRUE(c.sheet().tables.empty()) << "nothing placed before the click";
  ASSERT_TRUE(run_drawing_command(c.app, dc::Cancel{}));
  const std::size_t steps = c.app.journal->done.size();
  for (const Vec2 p : {Vec2{40, 250}, Vec2{230, 120}}) {
    SCOPED_TRACE(p[0]);
    doc::Drawing copy = c.app.document->drawings[0];
    copy.sheets[0].tables.clear();
    ASSERT_TRUE(commit_drawing_change(c.app, copy, "no list", false));
    ASSERT_TRUE(run_drawing_command(c.app, dc::Place{placement_mode::PartsList{}}));
    c.click(p);
    ASSERT_EQ(c.sheet().tables.size(), 1u);
    EXPECT_NEAR(c.sheet().tables[0].at[0], p[0], 1e-3);
    EXPECT_NEAR(c.sheet().tables[0].at[1], p[1], 1e-3);
    EXPECT_EQ(c.last_step(), "Parts list");
    EXPECT_EQ(c.app.drawing->selection.parts_list, c.sheet().tables[0].id);
    EXPECT_FALSE(c.app.drawing->tool) << "the tool ends";
  }
  const std::size_t placed = c.app.journal->done.size();
  EXPECT_GT(placed, steps);
  c.app.drawing->selection = {};
  ASSERT_TRUE(run_drawing_command(c.app, dc::Place{placement_mode::PartsList{}}));
  EXPECT_FALSE(c.app.drawing->tool);
  EXPECT_EQ(c.app.drawing->selection.parts_list, c.sheet().tables[0].id);
  EXPECT_EQ(c.app.journal->done.size(), placed);
  EXPECT_EQ(c.sheet().tables.size(), 1u);
}

TEST(DrawingCanvas, NotesOnTheSheetAndAtATarget) {
  i18n::LanguageScope english(true);
  Canvas c;
  c.app.drawing->tool = dt::Note{0, std::nullopt};
  EXPECT_EQ(drawing_status_prompt(c.app), "Text: click on the sheet to place it (Esc to cancel)");
  c.click({50, 250});
  ASSERT_EQ(c.sheet().annotations.size(), 1u);
  const auto& text = std::get<doc::annotation_kind::Text>(c.sheet().annotations[0].kind);
  EXPECT_EQ(text.text, "Text");
  EXPECT_NEAR(text.at[0], 50, 1e-3);
  EXPECT_EQ(c.sheet().annotations[0].view, 0u);
  EXPECT_FALSE(c.app.drawing->tool);
  EXPECT_EQ(c.app.drawing->selection.annotation, c.sheet().annotations[0].id);
  EXPECT_EQ(c.last_step(), "Annotation");

  // A datum: the target first (on the sheet, away from every view), then its place; the next letter.
  c.app.drawing->tool = dt::Note{4, std::nullopt};
  EXPECT_EQ(drawing_status_prompt(c.app), "Click the target (an edge of a view, or the sheet)");
  c.click({60, 60});
  EXPECT_EQ(drawing_status_prompt(c.app), "Click to place the text or symbol");
  c.click({70, 80});
  ASSERT_EQ(c.sheet().annotations.size(), 2u);
  const auto& datum = std::get<doc::annotation_kind::Datum>(c.sheet().annotations[1].kind);
  EXPECT_EQ(datum.letter, "A");
  EXPECT_NEAR(datum.target[0], 60, 1e-3);
  EXPECT_NEAR(datum.at[1], 80, 1e-3);

  // The text is hovered (painted in the hover colour), selected by a click near its anchor and dragged
  // in one step.
  const std::uint32_t text_id = c.sheet().annotations[0].id;
  c.click({20, 20});
  c.input.pointer = c.screen({51, 250});
  c.frame();
  EXPECT_EQ(c.app.drawing->hovered, (SheetElement{SheetElementKind::Annotation, text_id}));
  const PaintTarget target{shown_drawing(c.app), shown_sheet(c.app), 0, false};
  SheetShapes shapes;
  paint_annotations(c.app, target, shapes);
  EXPECT_TRUE(std::ranges::any_of(shapes.items, [](const SheetShape& item) {
    const auto* t = std::get_if<shape::Text>(&item);
    return t && t->text == "Text" && t->ink == Ink::Hover;
  }));
  c.click({51, 250});
  EXPECT_EQ(c.app.drawing->selection.annotation, text_id);
  const std::size_t steps = c.app.journal->done.size();
  c.input.any_button_down = true;
  c.input.primary = {.started = true, .active = true, .press = *c.input.pointer};
  for (int i = 0; i < 5; ++i) {
    c.input.primary.delta = {0, -4};
    c.input.primary.active = true;
    c.frame();
  }
  c.input.primary = {.stopped = true};
  c.input.any_button_down = false;
  c.frame();
  EXPECT_EQ(c.app.journal->done.size(), steps + 1);
  EXPECT_EQ(c.last_step(), "Move annotation");
  EXPECT_NEAR(std::get<doc::annotation_kind::Text>(c.sheet().annotations[0].kind).at[1], 250 + 20 / c.app.drawing->zoom,
              1e-3);
}

// Annotations are found by what is drawn of them, not by one anchor point; the later one wins.
TEST(DrawingCanvas, AnnotationsAreHitByTheirShape) {
  namespace ak = doc::annotation_kind;
  Canvas c;
  doc::Drawing copy = c.app.document->drawings[0];
  auto& notes = copy.sheets[0].annotations;
  notes.push_back({1, 0, ak::Balloon{{100, 100}, {140, 100}, "Box1"}});
  notes.push_back({2, 0, ak::CenterMark{{200, 100}, 5, {}}});
  notes.push_back({3, 0, ak::CenterLine{{200, 150}, {260, 150}}});
  notes.push_back({4, 0, ak::Tolerance{{300, 40}, {300, 60}, doc::GdtSymbol::Position, "0.05", true, {"A", "B"}}});
  notes.push_back({5, 0, ak::Leader{{60, 200}, {100, 220}, "Note"}});
  notes.push_back({6, 0, ak::Balloon{{146, 100}, {146, 100}, "Box1"}});  // over the first balloon's right side
  ASSERT_TRUE(commit_drawing_change(c.app, copy, "marks", false));
  const PaintTarget target{shown_drawing(c.app), shown_sheet(c.app), 0, false};
  struct Case {
    Vec2 at;
    std::optional<std::uint32_t> hit;
  };
  for (const Case& k : {Case{{137, 100}, 1},         // inside the balloon's circle
                        Case{{120, 101.1}, 1},       // within 1.2 mm of its leader
                        Case{{120, 102}, {}},        // beside it
                        Case{{146, 100}, 6},         // where both overlap: the later
                        Case{{195, 101.4}, 2},       // 1.4 mm beside a centre-mark arm
                        Case{{195, 101.6}, {}},      // 1.6 mm beside it
                        Case{{200, 108}, 2},         // the arm's end (radius + 3)
                        Case{{230, 151.4}, 3},       // along the centre line
                        Case{{265, 150}, {}},        // past its end: its overshoot does not count
                        Case{{315, 62}, 4},          // inside the frame
                        Case{{300, 50}, 4},          // on the frame's leader
                        Case{{103, 222}, 5},         // on the leader's text
                        Case{{80, 210}, 5}})         // on its line
    EXPECT_EQ(hit_annotation(c.app, target, k.at), k.hit) << k.at[0] << ", " << k.at[1];
  // A click on a balloon's circle away from its anchor selects it.
  c.click({135, 103});
  EXPECT_EQ(c.app.drawing->selection.annotation, 1u);
}

// The profile symbols of a tolerance frame: a half circle of 1.89 mm in 24 steps, closed for a surface.
TEST(DrawingCanvas, ProfileTolerancesDrawTheirHalfCircle) {
  namespace ak = doc::annotation_kind;
  for (const auto& [symbol, closed] : {std::pair{doc::GdtSymbol::LineProfile, false},
                                       std::pair{doc::GdtSymbol::SurfaceProfile, true}}) {
    Canvas c;
    doc::Drawing copy = c.app.document->drawings[0];
    copy.sheets[0].annotations.push_back({1, 0, ak::Tolerance{{300, 40}, {300, 60}, symbol, "0.05", false, {}}});
    ASSERT_TRUE(commit_drawing_change(c.app, copy, "profile", false));
    const PaintTarget target{shown_drawing(c.app), shown_sheet(c.app), 0, false};
    SheetShapes shapes;
    paint_annotations(c.app, target, shapes);
    std::vector<const shape::Line*> arcs;
    for (const SheetShape& item : shapes.items)
      if (const auto* l = std::get_if<shape::Line>(&item); l && l->points.size() == (closed ? 26u : 25u)) {
        arcs.push_back(l);
      }
    ASSERT_EQ(arcs.size(), 1u) << closed;
    const std::vector<Vec2>& pts = arcs[0]->points;
    const Vec2 centre{(pts[0][0] + pts[24][0]) / 2, (pts[0][1] + pts[24][1]) / 2};
    for (std::size_t i = 0; i <= 24; ++i)
      EXPECT_NEAR(std::hypot(pts[i][0] - centre[0], pts[i][1] - centre[1]), 1.89, 1e-9) << i;
    EXPECT_NEAR(pts[0][0] - centre[0], 1.89, 1e-9);
    EXPECT_NEAR(pts[12][1] - centre[1], 1.89, 1e-9);
    if (closed) {
      EXPECT_EQ(pts[25], pts[0]);
    }
  }
}

// A dimension is found near its text and along its lines, not at its text alone; an orphan only by its text.
TEST(DrawingCanvas, DimensionsAreHitByTheirTextAndLines) {
  namespace ak = doc::annotation_kind;
  Canvas c;
  doc::Drawing copy = c.app.document->drawings[0];
  doc::Sheet& sheet = copy.sheets[0];
  // A view at (100, 100), 1:1 and not projected: its point (x, y) is the sheet's (100 + x, 100 + y).
  const std::uint32_t view = doc::add_sheet_view(sheet, doc::view_kind::Base{doc::ViewOrientation::Front}, {100, 100}, 1);
  sheet.annotations.push_back({1, view, ak::CenterMark{{0, 0}, 2, {}}});
  sheet.annotations.push_back({2, view, ak::CenterMark{{40, 0}, 2, {}}});
  doc::Dimension d;
  d.id = 1;
  d.view = view;
  d.kind = doc::DimKind::Horizontal;
  d.refs = {doc::DimRef{{}, doc::dim_target::Annotation{1}}, doc::DimRef{{}, doc::dim_target::Annotation{2}}};
  d.at = {20, 10};
  sheet.dimensions.push_back(d);
  d.id = 2;
  d.refs = {doc::DimRef{{}, doc::dim_target::Annotation{1}}, doc::DimRef{{}, doc::dim_target::Annotation{9}}};
  d.at = {20, -30};
  sheet.dimensions.push_back(d);  // an orphan: the second mark is not there
  ASSERT_TRUE(commit_drawing_change(c.app, copy, "dimensions", false));
  const PaintTarget target{shown_drawing(c.app), shown_sheet(c.app), 0, false};
  struct Case {
    Vec2 at;
    std::optional<std::uint32_t> hit;
  };
  for (const Case& k : {Case{{120, 113.9}, 1},     // 3.9 mm from the text's place
                        Case{{120, 114.1}, {}},    // 4.1 mm
                        Case{{105, 111.1}, 1},     // 1.1 mm beside the dimension line, far from the text
                        Case{{105, 111.3}, {}},    // 1.3 mm beside it
                        Case{{140.9, 5 + 100}, 1},  // on the extension line at the second mark
                        Case{{120, 73}, 2},        // the orphan, by its text
                        Case{{105, 70}, {}}})      // where an orphan's line would be
    EXPECT_EQ(hit_dimension(c.app, target, k.at), k.hit) << k.at[0] << ", " << k.at[1];
  // A click on the line away from the text selects the dimension.
  c.click({105, 110.5});
  EXPECT_EQ(c.app.drawing->selection.dimension, 1u);
}

// A dimension selected, then undone: the selection left over names nothing on the sheet, so the ribbon's
// Delete is greyed and a Delete records no step, which would have emptied the redo list.
TEST(DrawingCanvas, ADeleteOfAnElementAnUndoTookAwayRecordsNothingAndKeepsTheRedo) {
  i18n::LanguageScope english(true);
  Canvas c;
  doc::Drawing copy = c.app.document->drawings[0];
  const std::uint32_t view = doc::add_sheet_view(copy.sheets[0], doc::view_kind::Base{doc::ViewOrientation::Front}, {100, 100}, 1);
  ASSERT_TRUE(commit_drawing_change(c.app, copy, "view", false));
  doc::Dimension d;
  d.id = 1;
  d.view = view;
  d.kind = doc::DimKind::Horizontal;
  copy.sheets[0].dimensions.push_back(d);
  ASSERT_TRUE(commit_drawing_change(c.app, copy, "dimension", false));
  const auto delete_enabled = [&] {
    for (const RibbonGroup& g : ribbon_content(c.app).groups)
      for (const RibbonTool& t : g.tools)
        if (t.label == "Delete") return t.enabled;
    ADD_FAILURE() << "no Delete tool";
    return false;
  };
  c.app.drawing->selection.dimension = 1u;
  EXPECT_TRUE(delete_enabled());

  undo(c.app);
  ASSERT_TRUE(c.sheet().dimensions.empty());
  EXPECT_FALSE(delete_enabled()) << "the undone dimension is no longer there to delete";
  const std::size_t done = c.app.journal->done.size();
  EXPECT_FALSE(delete_drawing_selection(c.app));
  EXPECT_EQ(c.app.journal->done.size(), done);
  ASSERT_EQ(c.app.journal->undone.size(), 1u) << "the redo list is kept";
  redo(c.app);
  EXPECT_EQ(c.sheet().dimensions.size(), 1u);

  // A view selected and undone likewise.
  c.app.drawing->selection = DrawingSelection{};
  c.app.drawing->selection.view = view;
  EXPECT_TRUE(delete_enabled());
  undo(c.app);
  undo(c.app);
  ASSERT_TRUE(c.sheet().views.empty());
  EXPECT_FALSE(delete_enabled());
  EXPECT_FALSE(delete_drawing_selection(c.app));
  EXPECT_EQ(c.app.journal->undone.size(), 2u);
}

// The annotation panel's rules: names in both languages, the datums as stored, balloons aligned.
TEST(DrawingCanvas, AnnotationPanelNamesDatumsAndBalloonAlignment) {
  namespace ak = doc::annotation_kind;
  {
    i18n::LanguageScope english(true);
    EXPECT_EQ(app::gdt_symbol_name(doc::GdtSymbol::Position), "Position");
    EXPECT_EQ(app::gdt_symbol_name(static_cast<doc::GdtSymbol>(99)), "Straightness");
    EXPECT_EQ(app::surface_process_name(doc::SurfaceProcess::NoRemoval), "No removal");
    EXPECT_EQ(app::annotation_kind_name(ak::Tolerance{}), "Feature control frame");
    i18n::LanguageScope french(false);
    EXPECT_EQ(app::gdt_symbol_name(doc::GdtSymbol::Angularity), "Inclinaison");
    EXPECT_EQ(app::annotation_kind_name(ak::Datum{}), "Reference");
  }
  EXPECT_TRUE(app::form_tolerance(doc::GdtSymbol::Cylindricity));
  EXPECT_FALSE(app::form_tolerance(doc::GdtSymbol::LineProfile));
  using L = std::vector<std::string>;
  EXPECT_EQ(app::stored_datums({"", "B", ""}), (L{"", "B"})) << "an empty first datum is kept before a second";
  EXPECT_EQ(app::stored_datums({"", "", ""}), L{});
  EXPECT_EQ(app::stored_datums({"A", "B", "C"}), (L{"A", "B", "C"}));

  // Three balloons of view 2, one of view 3 and a note of view 2: a row at the second balloon's height
  // moves only the balloons of its view.
  Canvas c;
  doc::Drawing copy = c.app.document->drawings[0];
  auto& notes = copy.sheets[0].annotations;
  notes.push_back({1, 2, ak::Balloon{{0, 0}, {10, 50}, "A"}});
  notes.push_back({2, 2, ak::Balloon{{0, 0}, {30, 70}, "B"}});
  notes.push_back({3, 3, ak::Balloon{{0, 0}, {50, 90}, "C"}});
  notes.push_back({4, 2, ak::Text{{70, 20}, "note", 3.5}});
  notes.push_back({5, 2, ak::Balloon{{0, 0}, {90, 10}, "D"}});
  ASSERT_TRUE(commit_drawing_change(c.app, copy, "balloons", false));
  c.app.drawing->selection = {};
  c.app.drawing->selection.annotation = 2;
  ASSERT_TRUE(app::align_balloons(c.app, true));
  EXPECT_EQ(c.last_step(), "Aligner les bulles");
  const auto at = [&](std::size_t i) {
    return std::visit([](const auto& a) -> Vec2 {
      if constexpr (requires { a.at; }) return a.at;
      else return Vec2{};
    }, c.sheet().annotations[i].kind);
  };
  EXPECT_EQ(at(0), (Vec2{10, 70}));
  EXPECT_EQ(at(1), (Vec2{30, 70}));
  EXPECT_EQ(at(2), (Vec2{50, 90})) << "another view";
  EXPECT_EQ(at(3), (Vec2{70, 20})) << "not a balloon";
  EXPECT_EQ(at(4), (Vec2{90, 70}));
  ASSERT_TRUE(app::align_balloons(c.app, false));
  EXPECT_EQ(at(0), (Vec2{30, 70}));
  EXPECT_EQ(at(4), (Vec2{30, 70}));
  // A selection that is no balloon aligns nothing and stores nothing.
  const std::size_t steps = c.app.journal->done.size();
  c.app.drawing->selection.annotation = 4;
  EXPECT_FALSE(app::align_balloons(c.app, true));
  c.app.drawing->selection.annotation = 77;
  EXPECT_FALSE(app::align_balloons(c.app, true));
  EXPECT_EQ(c.app.journal->done.size(), steps);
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
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "plan.dxf")) << "written inside the dialog's frame";
  finish_dialog_exports(c.app);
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

// The dialog's export never holds the frame: it paints each sheet between frames once the sheet is
// projected, one export after another, and one whose drawing is no longer shown reports so.
TEST(DrawingCanvas, DialogExportsWaitForTheirProjectionsBetweenFrames) {
  i18n::LanguageScope english(true);
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  ASSERT_NO_FATAL_FAILURE(draw_part(app, plate_feature(80)));
  ASSERT_TRUE(run_drawing_command(app, drawing_command::AddSheet{}));
  doc::Drawing copy = app.document->drawings[0];
  doc::add_sheet_view(copy.sheets[1], doc::view_kind::Base{doc::ViewOrientation::Top}, {100, 100}, 1);
  ASSERT_TRUE(commit_drawing_change(app, copy, "second", false));
  app.drawing->active_sheet = 0;
  poll_drawing_projections(app);

  testing::TempFolder folder;
  const auto choose = [&](DrawingFormat format, const char* name) {
    ASSERT_TRUE(run_drawing_command(app, drawing_command::Export{format}));
    ASSERT_TRUE(confirm_drawing_dialog(app, folder.path() / name));
  };
  choose(DrawingFormat::Pdf, "both");
  choose(DrawingFormat::Svg, "first");
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "both.pdf")) << "written inside the dialog's frame";
  int frames = 0;
  bool second_sheet_shown = false;
  for (; frames < 6000 && step_dialog_exports(app); ++frames) {
    second_sheet_shown = second_sheet_shown || (app.drawing->active_sheet == 1 && drawing_projections_busy(app));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(second_sheet_shown) << "the second sheet was projected inside one step";
  EXPECT_EQ(app.drawing->active_sheet, 0u);
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "both.pdf"));
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "first.svg"));
  EXPECT_EQ(app.status.current->text, "Drawing exported : " + (folder.path() / "first.svg").string());

  // Another drawing shown before the export ends: nothing is written.
  choose(DrawingFormat::Dxf, "stale");
  new_drawing(app);
  finish_dialog_exports(app);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "stale.dxf"));
  EXPECT_EQ(app.status.current->text, "No drawing");
  EXPECT_EQ(app.status.current->kind, StatusKind::Warn);
  reset_drawing_state(app);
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

TEST(DrawingDimensions, TextsByKindPrecisionAndTolerance) {
  i18n::LanguageScope english(true);
  const auto text = [](doc::DimKind kind, double value, std::uint8_t precision, std::optional<Vec2> tolerance = {},
                       std::string own = {}) {
    doc::Dimension d;
    d.kind = kind;
    d.precision = precision;
    d.tolerance = tolerance;
    d.text = std::move(own);
    return dimension_text(d, DimensionValue{value, false});
  };
  using K = doc::DimKind;
  // The value shows the decimals chosen, round values too: a 54 at 2, 1 and 0 decimals.
  EXPECT_EQ(text(K::Horizontal, 54, 2), "54.00");
  EXPECT_EQ(text(K::Horizontal, 54, 1), "54.0");
  EXPECT_EQ(text(K::Horizontal, 54, 0), "54");
  EXPECT_EQ(text(K::Horizontal, 12.5, 2), "12.50");
  EXPECT_EQ(text(K::Horizontal, 0.004, 2), "0.00");
  EXPECT_EQ(text(K::Horizontal, 120, 0), "120");
  EXPECT_EQ(text(K::Radius, 4, 2), "R4.00");
  EXPECT_EQ(text(K::Diameter, 8.25, 1), "\u00D88.2");
  EXPECT_EQ(text(K::Angle, 90, 0), "90\u00B0");
  // Tolerances keep one decimal more, their trailing zeros dropped.
  EXPECT_EQ(text(K::Horizontal, 80, 2, Vec2{-0.05, 0.05}), "80.00 \u00B10.05");
  EXPECT_EQ(text(K::Horizontal, 80, 1, Vec2{-0.1, 0.2}), "80.0 +0.2/-0.1");
  EXPECT_EQ(text(K::Horizontal, 80, 0, {}, "2 x <> / <>"), "2 x 80 / 80");
  EXPECT_EQ(text(K::Horizontal, 80, 2, {}, "typed"), "typed");
  i18n::LanguageScope french(false);
  EXPECT_EQ(text(K::Horizontal, 12.5, 2), "12,50");
}

// The strokes a dimension is drawn with, on a view at scale 2 placed at (100, 100) about the origin.
TEST(DrawingDimensions, ShapesOfLinearDiameterAndAngleDimensions) {
  using K = doc::DimKind;
  using S = ref_geometry::Segment;
  ViewMap map;
  map.at = {100, 100};
  map.scale = 2;
  const auto near = [](Vec2 a, Vec2 b) { return std::hypot(a[0] - b[0], a[1] - b[1]) < 1e-9; };
  const auto has_line = [&](const DimensionShapes& s, Vec2 a, Vec2 b) {
    return std::ranges::any_of(s.lines, [&](const auto& l) { return near(l[0], a) && near(l[1], b); });
  };

  // A horizontal dimension of a 10 mm edge with its text right of both extension lines: the dimension
  // line is carried out to the text.
  auto h = dimension_shapes(K::Horizontal, {S{{0, 0}, {10, 0}}}, {15, 5}, map);
  ASSERT_TRUE(h);
  EXPECT_DOUBLE_EQ(h->value, 10);
  EXPECT_TRUE(has_line(*h, {100, 101}, {100, 112})) << "extension line 1 mm off, 2 mm past";
  EXPECT_TRUE(has_line(*h, {100, 110}, {120, 110}));
  EXPECT_TRUE(has_line(*h, {120, 110}, {130, 110})) << "carried out to the text";
  ASSERT_EQ(h->arrows.size(), 2u);
  EXPECT_TRUE(near(h->arrows[0][1], {-1, 0}) && near(h->arrows[1][1], {1, 0}));
  EXPECT_TRUE(near(h->text_at, {130, 111}));
  // Text between the arrows: no line carried out; feet within 1 mm: no extension lines.
  auto inside = dimension_shapes(K::Horizontal, {S{{0, 0}, {10, 0.2}}}, {5, 0.3}, map);
  ASSERT_TRUE(inside);
  EXPECT_EQ(inside->lines.size(), 1u);
  // A vertical dimension reads upwards, 1 mm left of its line.
  auto v = dimension_shapes(K::Vertical, {S{{0, 0}, {0, 10}}}, {-5, 5}, map);
  ASSERT_TRUE(v);
  EXPECT_NEAR(v->text_angle, std::numbers::pi / 2, 1e-6);
  EXPECT_NEAR(v->text_at[0], 89, 1e-6);

  // A diameter with its text outside the circle: one line across the circle out to the text, an arrow at
  // each end of the diameter.
  auto d = dimension_shapes(K::Diameter, {ref_geometry::Circle{{0, 0}, 5}}, {10, 0}, map);
  ASSERT_TRUE(d);
  EXPECT_DOUBLE_EQ(d->value, 10);
  ASSERT_EQ(d->lines.size(), 1u);
  EXPECT_TRUE(has_line(*d, {90, 100}, {120, 100}));
  ASSERT_EQ(d->arrows.size(), 2u);
  EXPECT_TRUE(near(d->arrows[0][0], {90, 100}) && near(d->arrows[0][1], {-1, 0}));
  EXPECT_TRUE(near(d->arrows[1][0], {110, 100}) && near(d->arrows[1][1], {1, 0}));
  // A radius whose text lies inside: from the centre to the rim only.
  auto r = dimension_shapes(K::Radius, {ref_geometry::Circle{{0, 0}, 5}}, {0, 2}, map);
  ASSERT_TRUE(r);
  EXPECT_TRUE(has_line(*r, {100, 100}, {100, 110}));

  // An obtuse corner: the rays run to the far ends, so 135 degrees, not 45; the arc passes through the
  // text and extension lines join it to segments that stop short of it.
  const double c = std::cos(3 * std::numbers::pi / 4), s = std::sin(3 * std::numbers::pi / 4);
  auto a = dimension_shapes(K::Angle, {S{{1, 0}, {2, 0}}, S{{c, s}, {2 * c, 2 * s}}}, {0, 5}, map);
  ASSERT_TRUE(a);
  EXPECT_NEAR(a->value, 135, 1e-9);
  ASSERT_EQ(a->arcs.size(), 1u);
  ASSERT_EQ(a->arcs[0].size(), 33u);
  EXPECT_TRUE(near(a->arcs[0].front(), {110, 100}));
  EXPECT_TRUE(near(a->arcs[0].back(), {100 + 10 * c, 100 + 10 * s}));
  EXPECT_TRUE(near(a->arcs[0][16], {100 + 10 * std::cos(3 * std::numbers::pi / 8), 100 + 10 * std::sin(3 * std::numbers::pi / 8)}));
  EXPECT_TRUE(has_line(*a, {104, 100}, {110, 100}));
  EXPECT_EQ(a->lines.size(), 2u);
  ASSERT_EQ(a->arrows.size(), 2u);
  EXPECT_TRUE(near(a->arrows[0][1], {0, -1})) << "points away from the arc's middle";
  EXPECT_TRUE(near(a->text_at, {100, 110}));
  // Clicked 1 mm from the vertex: an arc of 2 mm.
  auto tight = dimension_shapes(K::Angle, {S{{1, 0}, {2, 0}}, S{{0, 1}, {0, 2}}}, {0.2, 0.3}, map);
  ASSERT_TRUE(tight);
  EXPECT_NEAR(tight->value, 90, 1e-9);
  EXPECT_TRUE(near(tight->arcs[0].front(), {102, 100}));
  EXPECT_TRUE(tight->lines.empty());
  // Parallel lines make no angle; a circle makes no angle.
  EXPECT_FALSE(dimension_shapes(K::Angle, {S{{0, 0}, {1, 0}}, S{{0, 1}, {1, 1}}}, {0, 5}, map));
  EXPECT_FALSE(dimension_shapes(K::Radius, {S{{0, 0}, {1, 0}}}, {0, 5}, map));
}

TEST(DrawingDimensions, KindFromThePicksAndThePlace) {
  using K = doc::DimKind;
  const auto seg = [](Vec2 a, Vec2 b) { return DimensionPick{{}, ref_geometry::Segment{a, b}}; };
  const auto kind = [](std::vector<DimensionPick> picks, Vec2 q) -> std::optional<K> {
    auto made = dimension_from_picks(picks, q);
    if (!made) return std::nullopt;
    return made->first;
  };
  // A 30° edge: above its box horizontal, beside it vertical, on it or in a corner aligned.
  const DimensionPick slanted = seg({0, 0}, {10, 5.7735});
  const std::pair<Vec2, std::optional<K>> places[] = {
      {{5, 9}, K::Horizontal}, {{14, 3}, K::Vertical}, {{5, 2.9}, K::Aligned}, {{14, 9}, K::Aligned}};
  for (const auto& [q, expected] : places) EXPECT_EQ(kind({slanted}, q), expected) << q[0] << ", " << q[1];
  EXPECT_EQ(kind({seg({0, 0}, {10, 0})}, {20, 20}), K::Horizontal);
  // Parallel edges measure their distance; edges 2° apart an angle, 1° apart still parallel.
  EXPECT_EQ(kind({seg({0, 0}, {10, 0}), seg({0, 5}, {10, 5})}, {20, 2}), K::Vertical);
  EXPECT_EQ(kind({seg({-40, -5}, {-40, 5}), seg({40, -5}, {40, 5})}, {0, 20}), K::Horizontal);
  // Parallel edges of other lengths, their middles at other heights: still the distance square to them.
  const DimensionPick left = seg({-30, -10}, {-30, 15}), right = seg({30, 12.5}, {30, -12.45});
  EXPECT_EQ(kind({left, right}, {0, -30}), K::Horizontal);
  EXPECT_EQ(kind({seg({0, 0}, {20, 1}), seg({5, 3}, {40, 4.75})}, {10, 20}), K::Aligned);
  const auto between = [](std::vector<PickedGeometry> g) { return measured_points(g); };
  const auto square = between({left.geometry, right.geometry});
  ASSERT_TRUE(square);
  EXPECT_EQ(square->first, (Vec2{-30, -10}));
  EXPECT_NEAR(square->second[0], 30, 1e-12);
  EXPECT_NEAR(square->second[1], -10, 1e-12);
  // Slanted parallel edges 5 apart measured along their normal; a point and a line by the point's foot.
  const double c = std::cos(0.3), sn = std::sin(0.3);
  const auto slant = between({ref_geometry::Segment{{0, 0}, {10 * c, 10 * sn}},
                              ref_geometry::Segment{{-5 * sn + 3 * c, 5 * c + 3 * sn}, {-5 * sn + 9 * c, 5 * c + 9 * sn}}});
  ASSERT_TRUE(slant);
  EXPECT_NEAR(std::hypot(slant->second[0] - slant->first[0], slant->second[1] - slant->first[1]), 5, 1e-9);
  const auto foot = between({ref_geometry::Point{{4, 7}}, ref_geometry::Segment{{0, 0}, {10, 0}}});
  ASSERT_TRUE(foot);
  EXPECT_EQ(foot->second, (Vec2{4, 0}));
  EXPECT_FALSE(between({ref_geometry::Segment{{0, 0}, {10, 0}}, ref_geometry::Segment{{0, 5}, {10, 8}}}));
  const double r2 = 2 * std::numbers::pi / 180, r1 = std::numbers::pi / 180;
  EXPECT_EQ(kind({seg({0, 0}, {10, 0}), seg({0, 5}, {10 * std::cos(r2), 5 + 10 * std::sin(r2)})}, {5, 9}), K::Angle);
  EXPECT_EQ(kind({seg({0, 0}, {10, 0}), seg({0, 5}, {10 * std::cos(r1), 5 + 10 * std::sin(r1)})}, {5, 9}), K::Aligned);
  // A point alone cannot be dimensioned; a circle alone gives its diameter; two circles their centres.
  EXPECT_EQ(kind({DimensionPick{{}, ref_geometry::Point{{1, 1}}}}, {5, 5}), std::nullopt);
  EXPECT_EQ(kind({DimensionPick{{}, ref_geometry::Circle{{0, 0}, 3}}}, {5, 5}), K::Diameter);
  doc::DimRef edge{{}, doc::dim_target::Edge{}};
  auto made = dimension_from_picks({DimensionPick{edge, ref_geometry::Circle{{0, 0}, 3}},
                                    DimensionPick{edge, ref_geometry::Circle{{20, 0}, 3}}},
                                   {10, 8});
  ASSERT_TRUE(made);
  EXPECT_EQ(made->first, K::Horizontal);
  for (const auto& ref : made->second)
    EXPECT_EQ(std::get<doc::dim_target::Edge>(ref.target).point, doc::DimPoint::Center);
}

// The plate 80 × 40 × 10 drawn: its front view's left and right edges picked, the dimension placed above
// reads 80, and 120 once the plate is widened.
TEST(DrawingDimensions, TheToolPicksEdgesAndTheValueFollowsTheModel) {
  i18n::LanguageScope english(true);
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  doc::Feature feature = plate_feature(80);
  ASSERT_NO_FATAL_FAILURE(draw_part(app, feature));
  CanvasInput input;
  ASSERT_NO_FATAL_FAILURE(show_canvas(app, input));
  const doc::Sheet& sheet = app.document->drawings[0].sheets[0];
  const std::uint32_t front = sheet.views[0].id;
  auto map = view_map(app, app.document->drawings[0], sheet, front);
  ASSERT_TRUE(map);
  const auto click = [&](Vec2 view_point) { click_in_view(app, input, *map, view_point); };
  const Vec2 c = map->anchor;
  app.drawing->tool = drawing_tool::Dimension{};
  EXPECT_EQ(drawing_status_prompt(app), "Dimension: click an edge, a vertex or a circle of a view (Esc to finish)");
  click({c[0] - 40, c[1] + 1});
  ASSERT_EQ(app.drawing->dimension_picks.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<ref_geometry::Segment>(app.drawing->dimension_picks[0].geometry));
  EXPECT_EQ(drawing_status_prompt(app), "Click a second element, or an empty spot to place the dimension");
  click({c[0] + 40, c[1] - 1});
  ASSERT_EQ(app.drawing->dimension_picks.size(), 2u);
  click({c[0], c[1] + 15});
  ASSERT_EQ(app.document->drawings[0].sheets[0].dimensions.size(), 1u);
  const doc::Dimension placed = app.document->drawings[0].sheets[0].dimensions[0];
  EXPECT_EQ(placed.kind, doc::DimKind::Horizontal);
  EXPECT_EQ(placed.view, front);
  EXPECT_EQ(app.drawing->selection.dimension, placed.id);
  EXPECT_TRUE(app.drawing->dimension_picks.empty());
  EXPECT_TRUE(app.drawing->tool) << "the tool stays";
  wait_for_drawing_projections(app);
  auto value = dimension_value(app, app.document->drawings[0].sheets[0].dimensions[0]);
  ASSERT_TRUE(value);
  EXPECT_NEAR(value->value, 80.0, 1e-6);

  feature = plate_feature(120);
  commit_feature_edit(app, feature, false);
  wait_for_rebuild(app);
  wait_for_drawing_projections(app);
  value = dimension_value(app, app.document->drawings[0].sheets[0].dimensions[0]);
  ASSERT_TRUE(value);
  EXPECT_FALSE(value->orphan);
  EXPECT_NEAR(value->value, 120.0, 1e-6);

  // The length toleranced ±0.1, and the corner of the left and top edges measured as an angle: the PDF's
  // text, read back by poppler, holds both.
  doc::Drawing toleranced = app.document->drawings[0];
  toleranced.sheets[0].dimensions[0].tolerance = Vec2{-0.1, 0.1};
  ASSERT_TRUE(commit_drawing_change(app, toleranced, "tolerance", false));
  map = view_map(app, app.document->drawings[0], app.document->drawings[0].sheets[0], front);
  ASSERT_TRUE(map);
  const Vec2 m = map->anchor;
  click({m[0] - 60, m[1] + 1});
  click({m[0] + 10, m[1] + 5});
  click({m[0] - 50, m[1] + 8});
  ASSERT_EQ(app.document->drawings[0].sheets[0].dimensions.size(), 2u);
  EXPECT_EQ(app.document->drawings[0].sheets[0].dimensions[1].kind, doc::DimKind::Angle);
  wait_for_drawing_projections(app);
  const auto pdf = build_drawing_export(app, DrawingExportFormat::Pdf, std::chrono::seconds(30));
  ASSERT_TRUE(pdf);
  testing::TempFolder folder;
  const auto file = folder.path() / "plate.pdf", text = folder.path() / "plate.txt";
  std::ofstream(file, std::ios::binary) << pdf->bytes;
  ASSERT_EQ(std::system(("pdftotext '" + file.string() + "' '" + text.string() + "'").c_str()), 0);
  std::ifstream read(text);
  const std::string words((std::istreambuf_iterator<char>(read)), std::istreambuf_iterator<char>());
  EXPECT_NE(words.find("120.00 \u00B10.1"), std::string::npos) << words;
  EXPECT_NE(words.find("90.00\u00B0"), std::string::npos) << words;

  // Nothing under the pointer with no pick: the tool says what it wants.
  click({c[0], c[1] + 60});
  EXPECT_EQ(app.status.current->text, "Click an edge, a vertex or a circle of a view");
  reset_drawing_state(app);
}

// With an edge picked and nothing under the pointer, the canvas shows the dimension a click there would
// place, in the accent: the plate's length above it, its thickness beside it once the two ends are picked.
TEST(DrawingDimensions, ThePreviewIsTheDimensionAClickWouldPlace) {
  i18n::LanguageScope english(true);
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  ASSERT_NO_FATAL_FAILURE(draw_part(app, plate_feature(80)));
  CanvasInput input;
  ASSERT_NO_FATAL_FAILURE(show_canvas(app, input));
  const doc::Sheet& sheet = app.document->drawings[0].sheets[0];
  const std::uint32_t front = sheet.views[0].id;
  auto map = view_map(app, app.document->drawings[0], sheet, front);
  ASSERT_TRUE(map);
  const Vec2 c = map->anchor;
  const auto texts_at = [&](Vec2 view_point) {
    input.pointer = sheet_to_screen(*app.drawing, {0, 0}, view_to_sheet(*map, view_point));
    std::vector<std::pair<std::string, Ink>> texts;
    for (const SheetShape& item : drawing_tool_preview(app, input).items)
      if (const auto* text = std::get_if<shape::Text>(&item)) texts.emplace_back(text->text, text->ink);
    return texts;
  };
  using Texts = std::vector<std::pair<std::string, Ink>>;
  app.drawing->tool = drawing_tool::Dimension{};
  EXPECT_EQ(texts_at({c[0], c[1] + 15}), Texts{}) << "nothing picked yet";
  click_in_view(app, input, *map, {c[0], c[1] + 5});  // the top edge
  ASSERT_EQ(app.drawing->dimension_picks.size(), 1u);
  EXPECT_EQ(texts_at({c[0], c[1] + 15}), (Texts{{"80.00", Ink::Accent}})) << "above the edge";
  EXPECT_EQ(texts_at({c[0], c[1] + 5}), Texts{}) << "over the edge: the candidate, no dimension";
  EXPECT_TRUE(app.document->drawings[0].sheets[0].dimensions.empty()) << "a preview places nothing";

  app.drawing->dimension_picks.clear();
  app.drawing->dimension_view.reset();
  click_in_view(app, input, *map, {c[0] + 40, c[1] + 1});  // the right end
  ASSERT_EQ(app.drawing->dimension_picks.size(), 1u);
  EXPECT_EQ(texts_at({c[0] + 55, c[1]}), (Texts{{"10.00", Ink::Accent}})) << "beside the end, its height";
  reset_drawing_state(app);
}

// A rod's references resolved in each view by what they are: its end circle measures as a circle seen
// face-on and as nothing seen side-on (not as its chord); its axis is a point end-on, a line across the
// line of sight and nothing at a slant, as its outline is.
TEST(DrawingDimensions, ReferencesResolveByHowTheViewSeesThem) {
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  ASSERT_NO_FATAL_FAILURE(draw_part(app, cylinder_feature("Rod", 10, 30)));
  const doc::Sheet& sheet = app.document->drawings[0].sheets[0];
  std::optional<doc::Frame> front, top, iso;
  std::optional<doc::DimRef> circle, outline;
  for (const doc::DrawingView& view : sheet.views) {
    const auto setup = io::view_projection_setup(sheet, view.id, false);
    ASSERT_TRUE(setup);
    const doc::Frame& f = setup->frame.frame;
    const auto found = app.drawing->projections.find(projection_slot(io::projection_setup_key(*setup)));
    ASSERT_NE(found, app.drawing->projections.end());
    if (std::abs(f.n[2]) > 0.999) {
      top = f;
      for (const LineReference& r : found->second->line_references)
        if (!circle && std::holds_alternative<doc::dim_target::Edge>(r.reference.target)) circle = r.reference;
    } else if (std::abs(f.n[2]) < 1e-9 && !front) {
      front = f;
      for (const LineReference& r : found->second->line_references)
        if (std::holds_alternative<doc::dim_target::Outline>(r.reference.target)) outline = r.reference;
    } else if (std::abs(f.n[0]) > 0.1 && std::abs(f.n[1]) > 0.1 && std::abs(f.n[2]) > 0.1) {
      iso = f;
    }
  }
  ASSERT_TRUE(front && top && iso && circle && outline);
  const doc::DimRef axis{{}, doc::dim_target::Axis{std::get<doc::dim_target::Outline>(outline->target).face}};
  enum class Seen { None, Point, Segment, Circle };
  const struct {
    const char* what;
    doc::Frame frame;
    doc::DimRef ref;
    Seen seen;
  } cases[] = {{"circle from the top", *top, *circle, Seen::Circle},  {"circle from the front", *front, *circle, Seen::None},
               {"axis from the top", *top, axis, Seen::Point},        {"axis from the front", *front, axis, Seen::Segment},
               {"axis at a slant", *iso, axis, Seen::None},           {"outline from the front", *front, *outline, Seen::Segment},
               {"outline from the top", *top, *outline, Seen::None},  {"outline at a slant", *iso, *outline, Seen::None}};
  auto job = shown_sheet_job(app);
  ASSERT_TRUE(job);
  job->refs = {*circle, axis, *outline};
  PartEvaluationCaches caches;
  const auto result = run_projection_job(*job, caches, [] { return false; }, nullptr);
  ASSERT_TRUE(result && !result->error);
  ASSERT_EQ(result->reference_geometry.size(), job->refs.size());
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto resolved =
        std::ranges::find(result->reference_geometry, cases[i].ref, [](const auto& r) { return r.first; });
    ASSERT_NE(resolved, result->reference_geometry.end()) << cases[i].what;
    const auto g = project_dimension_target(resolved->second, cases[i].ref.target, cases[i].frame);
    const Seen seen = !g                                               ? Seen::None
                      : std::holds_alternative<ref_geometry::Point>(*g)   ? Seen::Point
                      : std::holds_alternative<ref_geometry::Segment>(*g) ? Seen::Segment
                                                                          : Seen::Circle;
    EXPECT_EQ(seen, cases[i].seen) << cases[i].what;
  }
  reset_drawing_state(app);
}

// A reference is resolved once for the whole sheet, in the model: the rod's axis measured in two views
// across it is one entry that each view sees as its own line, and its end circle one that the top view
// measures and the front view cannot. Once the face it names is gone from the model it resolves to
// nothing and its dimension is an orphan, while the others keep their values.
TEST(DrawingDimensions, OneResolutionServesEveryViewOfTheSheet) {
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  ASSERT_NO_FATAL_FAILURE(draw_part(app, cylinder_feature("Rod", 10, 30)));
  doc::Drawing copy = app.document->drawings[0];
  std::vector<std::uint32_t> across;  // views that see the axis side-on
  std::optional<std::uint32_t> top;
  std::optional<doc::DimRef> circle, axis;
  for (const doc::DrawingView& view : copy.sheets[0].views) {
    const auto setup = io::view_projection_setup(copy.sheets[0], view.id, false);
    ASSERT_TRUE(setup);
    const doc::Frame& f = setup->frame.frame;
    const auto found = app.drawing->projections.find(projection_slot(io::projection_setup_key(*setup)));
    ASSERT_NE(found, app.drawing->projections.end());
    if (std::abs(f.n[2]) > 0.999) {
      top = view.id;
      for (const LineReference& r : found->second->line_references)
        if (!circle && std::holds_alternative<doc::dim_target::Edge>(r.reference.target)) circle = r.reference;
    } else if (std::abs(f.n[2]) < 1e-9) {
      across.push_back(view.id);
      for (const LineReference& r : found->second->line_references)
        if (const auto* o = std::get_if<doc::dim_target::Outline>(&r.reference.target); o && !axis)
          axis = doc::DimRef{{}, doc::dim_target::Axis{o->face}};
    }
  }
  ASSERT_TRUE(top && circle && axis);
  ASSERT_GE(across.size(), 2u);
  const auto dimension = [](std::uint32_t id, std::uint32_t view, doc::DimKind kind, doc::DimRef ref) {
    doc::Dimension d;
    d.id = id;
    d.view = view;
    d.kind = kind;
    d.refs = {std::move(ref)};
    d.at = {0, 25};
    return d;
  };
  copy.sheets[0].dimensions = {dimension(1, across[0], doc::DimKind::Aligned, *axis),
                               dimension(2, across[1], doc::DimKind::Aligned, *axis),
                               dimension(3, *top, doc::DimKind::Diameter, *circle),
                               dimension(4, across[0], doc::DimKind::Diameter, *circle)};
  ASSERT_TRUE(commit_drawing_change(app, copy, "dimensions", false));
  EXPECT_EQ(shown_sheet_job(app)->refs.size(), 2u) << "one resolution for every view that measures it";
  wait_for_drawing_projections(app);
  ASSERT_EQ(app.drawing->reference_geometry.size(), 2u);
  const auto& resolved = app.drawing->reference_geometry;
  EXPECT_TRUE(std::holds_alternative<ref_model::Axis>(resolved.at(record::text_form(*axis))));
  EXPECT_TRUE(std::holds_alternative<ref_model::Circle>(resolved.at(record::text_form(*circle))));
  const auto value_of = [&](std::size_t i) {
    return dimension_value(app, app.document->drawings[0].sheets[0].dimensions[i]);
  };
  const struct {
    const char* what;
    bool orphan;
    double value;
  } expected[] = {{"axis across the first view", false, 30.0},
                  {"axis across the second view", false, 30.0},
                  {"circle from the top", false, 20.0},
                  {"circle from the side", true, 0.0}};
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const auto value = value_of(i);
    ASSERT_TRUE(value) << expected[i].what;
    EXPECT_EQ(value->orphan, expected[i].orphan) << expected[i].what;
    if (!expected[i].orphan) {
      EXPECT_NEAR(value->value, expected[i].value, 1e-6) << expected[i].what;
    }
  }

  doc::DimRef gone = *axis;
  std::get<doc::dim_target::Axis>(gone.target).face.name = "Nowhere";
  copy = app.document->drawings[0];
  copy.sheets[0].dimensions[1].refs = {gone};
  ASSERT_TRUE(commit_drawing_change(app, copy, "gone", false));
  wait_for_drawing_projections(app);
  EXPECT_TRUE(std::holds_alternative<ref_model::Unresolved>(resolved.at(record::text_form(gone))));
  const auto orphan = value_of(1);
  ASSERT_TRUE(orphan);
  EXPECT_TRUE(orphan->orphan);
  const auto kept = value_of(0);
  ASSERT_TRUE(kept);
  EXPECT_FALSE(kept->orphan);
  EXPECT_NEAR(kept->value, 30.0, 1e-6);
  reset_drawing_state(app);
}

// A cylinder seen from the side has no model edge along its outline: a click on the outline picks that side
// of the face, and the two sides make a dimension of its diameter, which follows the radius.
TEST(DrawingDimensions, ACylindersOutlineIsPickedBySide) {
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  doc::Feature feature = cylinder_feature("Rod", 10, 30);
  ASSERT_NO_FATAL_FAILURE(draw_part(app, feature));
  CanvasInput input;
  ASSERT_NO_FATAL_FAILURE(show_canvas(app, input));
  const doc::Sheet& sheet = app.document->drawings[0].sheets[0];
  const std::uint32_t front = sheet.views[0].id;
  const auto map = view_map(app, app.document->drawings[0], sheet, front);
  ASSERT_TRUE(map);
  const Vec2 c = map->anchor;
  // The outline's sides in view coordinates: the projection's extent across. One side is a projected line
  // that stands for it; along the other lies the face's seam, which the removal draws instead.
  const auto slot = projection_slot(io::projection_setup_key(*io::view_projection_setup(sheet, front, false)));
  const ViewProjection& projection = *app.drawing->projections.at(slot);
  const std::vector<double> sides{projection.min[0], projection.max[0]};
  ASSERT_NEAR(sides[1] - sides[0], 20.0, 1e-6);
  EXPECT_TRUE(std::ranges::any_of(projection.line_references, [](const LineReference& r) {
    return std::holds_alternative<doc::dim_target::Outline>(r.reference.target);
  }));

  const auto click = [&](Vec2 view_point) { click_in_view(app, input, *map, view_point); };
  app.drawing->tool = drawing_tool::Dimension{};
  for (const double x : sides) {
    // Beside the line, between the two end circles' lines, where no vertex is near.
    click({x + 0.5, c[1] + 2});
    ASSERT_FALSE(app.drawing->dimension_picks.empty());
    const DimensionPick& pick = app.drawing->dimension_picks.back();
    const auto* outline = std::get_if<doc::dim_target::Outline>(&pick.reference.target);
    ASSERT_TRUE(outline) << "an outline, not the seam";
    EXPECT_TRUE(std::holds_alternative<ref_geometry::Segment>(pick.geometry));
  }
  const auto& picks = app.drawing->dimension_picks;
  ASSERT_EQ(picks.size(), 2u);
  EXPECT_NE(std::get<doc::dim_target::Outline>(picks[0].reference.target).side,
            std::get<doc::dim_target::Outline>(picks[1].reference.target).side);
  click({c[0], c[1] + 30});
  ASSERT_EQ(app.document->drawings[0].sheets[0].dimensions.size(), 1u);
  EXPECT_EQ(app.document->drawings[0].sheets[0].dimensions[0].kind, doc::DimKind::Horizontal);
  wait_for_drawing_projections(app);
  auto value = dimension_value(app, app.document->drawings[0].sheets[0].dimensions[0]);
  ASSERT_TRUE(value);
  EXPECT_NEAR(value->value, 20.0, 1e-6);
  // Each side is the silhouette over the face's own length, from one end circle to the other.
  std::size_t outlines = 0;
  const doc::Frame seen_from =
      io::view_projection_setup(app.document->drawings[0].sheets[0], front, false)->frame.frame;
  for (const doc::DimRef& ref : app.document->drawings[0].sheets[0].dimensions[0].refs) {
    const std::string key = record::text_form(ref);
    const auto geometry = project_dimension_target(app.drawing->reference_geometry.at(key), ref.target, seen_from);
    const auto* segment = geometry ? std::get_if<ref_geometry::Segment>(&*geometry) : nullptr;
    if (!segment) continue;
    ++outlines;
    EXPECT_NEAR(std::min(segment->a[1], segment->b[1]), projection.min[1], 1e-6) << key;
    EXPECT_NEAR(std::max(segment->a[1], segment->b[1]), projection.max[1], 1e-6) << key;
    EXPECT_NEAR(segment->a[0], segment->b[0], 1e-9) << key;
  }
  EXPECT_EQ(outlines, 2u);

  feature = cylinder_feature("Rod", 15, 30);
  commit_feature_edit(app, feature, false);
  wait_for_rebuild(app);
  wait_for_drawing_projections(app);
  value = dimension_value(app, app.document->drawings[0].sheets[0].dimensions[0]);
  ASSERT_TRUE(value);
  EXPECT_FALSE(value->orphan);
  EXPECT_NEAR(value->value, 30.0, 1e-6);
  reset_drawing_state(app);
}

// A base view takes the scale of the sheet's first base view wherever it is placed, 1:1 on a sheet without
// one, and the tool ends: a 120 mm plate placed near the left edge of a sheet at 2:1 stays at 2:1 once
// projected, and its placing is one step.
TEST(DrawingCanvas, ANewBaseViewTakesTheFirstBaseViewsScale) {
  i18n::LanguageScope english(true);
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  ASSERT_NO_FATAL_FAILURE(draw_part(app, plate_feature(120)));
  doc::Drawing copy = app.document->drawings[0];
  copy.sheets[0].views.clear();
  ASSERT_TRUE(commit_drawing_change(app, copy, "empty", false));
  CanvasInput input;
  ASSERT_NO_FATAL_FAILURE(show_canvas(app, input));
  const auto place = [&](Vec2 p) {
    app.drawing->tool = drawing_tool::Base{};
    input.pointer = sheet_to_screen(*app.drawing, {0, 0}, p);
    input.primary_click = true;
    const std::size_t steps = app.journal->done.size();
    ASSERT_TRUE(drawing_canvas_frame(app, input));
    input.primary_click = false;
    EXPECT_FALSE(app.drawing->tool) << "the tool ends";
    wait_for_drawing_projections(app);
    ASSERT_TRUE(drawing_canvas_frame(app, input));
    EXPECT_EQ(app.journal->done.size(), steps + 1) << "one step places the view";
  };
  place({210, 160});
  copy = app.document->drawings[0];
  ASSERT_EQ(copy.sheets[0].views.size(), 1u);
  EXPECT_EQ(copy.sheets[0].views[0].scale, 1.0);
  copy.sheets[0].views[0].scale = 2;
  ASSERT_TRUE(commit_drawing_change(app, copy, "scale", false));
  place({80, 160});
  place({210, 200});
  const auto& views = app.document->drawings[0].sheets[0].views;
  ASSERT_EQ(views.size(), 3u);
  EXPECT_EQ(views[1].scale, 2.0) << "near the edge too";
  EXPECT_EQ(views[2].scale, 2.0);
  EXPECT_EQ(doc::history_step_label(app.journal->done.back()), "Add view");
  reset_drawing_state(app);
}

// A cylinder standing on its base: the view looking down its axis takes a centre mark on its circle;
// a balloon points at an edge of the side view and names the part.
TEST(DrawingMarks, CenterMarkOnACircleAndABalloonOnAnEdge) {
  i18n::LanguageScope english(true);
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  ASSERT_NO_FATAL_FAILURE(draw_part(app, cylinder_feature("Cylinder1", 10, 20)));
  CanvasInput input;
  ASSERT_NO_FATAL_FAILURE(show_canvas(app, input));
  const auto click = [&](std::uint32_t view, Vec2 offset) {
    const doc::Sheet& sheet = app.document->drawings[0].sheets[0];
    auto map = view_map(app, app.document->drawings[0], sheet, view);
    ASSERT_TRUE(map);
    click_in_view(app, input, *map, add_points(map->anchor, offset));
  };

  app.drawing->tool = drawing_tool::CenterMark{};
  std::vector<std::uint32_t> ids;
  for (const auto& view : app.document->drawings[0].sheets[0].views) ids.push_back(view.id);
  std::size_t marks = 0;
  for (std::uint32_t id : ids) {
    click(id, {10.5, 0});
    const auto& annotations = app.document->drawings[0].sheets[0].annotations;
    if (annotations.size() == marks) continue;
    ++marks;
    const auto& mark = std::get<doc::annotation_kind::CenterMark>(annotations.back().kind);
    EXPECT_NEAR(mark.radius, 10.0, 1e-3);
    EXPECT_EQ(annotations.back().view, id);
    EXPECT_EQ(app.drawing->selection.annotation, annotations.back().id);
  }
  EXPECT_EQ(marks, 1u) << "one standard view looks along the axis";
  EXPECT_TRUE(app.drawing->tool) << "the tool stays";
  click(ids[0], {60, 60});
  EXPECT_EQ(app.status.current->text, "No circle under the cursor");

  // The front view's two vertical sides: a centre line midway, along the axis.
  app.drawing->tool = drawing_tool::CenterLine{};
  EXPECT_EQ(drawing_status_prompt(app), "Center line: click a first straight edge (Esc to finish)");
  click(ids[0], {-10, 1});
  EXPECT_EQ(drawing_status_prompt(app), "Click the parallel edge in the same view");
  click(ids[0], {10, -1});
  const auto& line_mark = app.document->drawings[0].sheets[0].annotations.back();
  ASSERT_TRUE(std::holds_alternative<doc::annotation_kind::CenterLine>(line_mark.kind));
  const auto& axis = std::get<doc::annotation_kind::CenterLine>(line_mark.kind);
  auto front_map = view_map(app, app.document->drawings[0], app.document->drawings[0].sheets[0], ids[0]);
  EXPECT_NEAR(axis.from[0], front_map->anchor[0], 1e-6);
  EXPECT_NEAR(std::abs(axis.to[1] - axis.from[1]), 20.0, 1e-6);
  EXPECT_EQ(doc::history_step_label(app.journal->done.back()), "Center line");

  app.drawing->tool = drawing_tool::Balloon{};
  EXPECT_EQ(drawing_status_prompt(app), "Balloon: click an edge of the part in a view (Esc to finish)");
  click(ids[0], {-10, 0});
  ASSERT_TRUE(std::get<drawing_tool::Balloon>(*app.drawing->tool).target);
  EXPECT_EQ(drawing_status_prompt(app), "Click to place the balloon");
  click(ids[0], {-30, 20});
  const auto& placed = app.document->drawings[0].sheets[0].annotations.back();
  const auto& balloon = std::get<doc::annotation_kind::Balloon>(placed.kind);
  EXPECT_EQ(balloon.part, app.document->parts[0].name);
  EXPECT_EQ(placed.view, ids[0]);
  EXPECT_FALSE(std::get<drawing_tool::Balloon>(*app.drawing->tool).target) << "ready for the next balloon";
  EXPECT_EQ(doc::history_step_label(app.journal->done.back()), "Balloon");
  reset_drawing_state(app);
}

TEST(DrawingMarks, CenterLineBetweenParallelEdges) {
  const auto edge = [](Vec2 a, Vec2 b) { return drawing_tool::StraightEdge{1, a, b}; };
  auto line = center_line_between(edge({0, 0}, {20, 0}), edge({5, 10}, {30, 10}));
  ASSERT_TRUE(line);
  EXPECT_NEAR((*line)[0][0], 0, 1e-9);
  EXPECT_NEAR((*line)[1][0], 30, 1e-9);
  EXPECT_NEAR((*line)[0][1], 5, 1e-9);
  EXPECT_NEAR((*line)[1][1], 5, 1e-9);
  EXPECT_FALSE(center_line_between(edge({0, 0}, {20, 0}), edge({30, 0}, {40, 0}))) << "on one line";
  EXPECT_FALSE(center_line_between(edge({0, 0}, {20, 0}), edge({0, 5}, {20, 6}))) << "about 3 degrees apart";
  EXPECT_TRUE(center_line_between(edge({0, 0}, {20, 0}), edge({20, 5}, {0, 5.2}))) << "within 0.02, either way round";
}

// A job superseded once its views are projected sends nothing, but those views serve the next job of the same
// model; an edit of the model projects afresh.
TEST(DrawingProjection, ASupersededJobKeepsItsFinishedViews) {
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  doc::Feature feature = plate_feature(80);
  ASSERT_TRUE(insert_feature(app, feature));
  wait_for_rebuild(app);
  new_drawing(app);
  app.drawing->arrangement_pending = false;
  auto job = shown_sheet_job(app);
  ASSERT_TRUE(job);
  ASSERT_EQ(job->views.size(), 4u);

  PartEvaluationCaches evaluations;
  ViewCache views;
  int asked = 0;
  // Asked after the evaluation, before the views and once they are done: the four views, projected
  // together, are finished when the job is found stale.
  const auto stale_once_projected = [&] { return ++asked > 2; };
  EXPECT_FALSE(run_projection_job(*job, evaluations, stale_once_projected, &views));
  ASSERT_EQ(views.views.size(), 4u);
  const SharedProjection first = views.views.at(projection_slot(job->views[0].first));

  auto result = run_projection_job(*job, evaluations, [] { return false; }, &views);
  ASSERT_TRUE(result);
  ASSERT_EQ(result->views.size(), 4u);
  EXPECT_EQ(result->views[0].second, first) << "the finished view is not projected again";
  EXPECT_EQ(views.views.size(), 4u);

  feature = plate_feature(120);
  commit_feature_edit(app, feature, false);
  wait_for_rebuild(app);
  auto wider = shown_sheet_job(app);
  ASSERT_TRUE(wider);
  result = run_projection_job(*wider, evaluations, [] { return false; }, &views);
  ASSERT_TRUE(result);
  EXPECT_NE(result->views[0].second, first);
  EXPECT_NEAR(result->views[0].second->max[0] - result->views[0].second->min[0], 120.0, 1e-6);
  reset_drawing_state(app);
}


// A new drawing's four views wait to be arranged while another drawing is shown and the workspace is
// left for the part; shown again, they are laid out as the first drawing's were, in their own step.
TEST(DrawingProjection, AnArrangementWaitsWhileAnotherDrawingIsShown) {
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  ASSERT_NO_FATAL_FAILURE(draw_part(app, plate_feature(80)));
  const auto positions = [&](std::size_t drawing) {
    std::vector<Vec2> at;
    for (const auto& view : app.document->drawings[drawing].sheets[0].views) at.push_back(view.at);
    return at;
  };
  const std::vector<Vec2> arranged = positions(0);
  ASSERT_EQ(arranged.size(), 4u);

  new_drawing(app);
  ASSERT_EQ(app.active_drawing, 1u);
  const std::vector<Vec2> placed = positions(1);
  ASSERT_NE(placed, arranged) << "the fixture's views are laid out before their projections";
  activate_drawing(app, 0);  // before the second drawing's views were projected
  wait_for_drawing_projections(app, std::chrono::seconds(30));
  app.edit_mode = EditMode::Part;
  poll_drawing_projections(app);
  EXPECT_EQ(positions(1), placed) << "arranged while not shown";
  EXPECT_FALSE(drawing_projections_busy(app)) << "a wait outside the drawing holds on an arrangement";

  const std::size_t steps = app.journal->done.size();
  activate_drawing(app, 1);
  wait_for_drawing_projections(app, std::chrono::seconds(30));
  EXPECT_FALSE(app.drawing->arrangement_pending);
  EXPECT_EQ(positions(1), arranged) << "the second drawing's views were never arranged";
  EXPECT_EQ(app.journal->done.size(), steps) << "the layout merges into the drawing's creation";
  reset_drawing_state(app);
}

// A section plane that misses the plate keeps the whole of it when the plate lies behind the plane and
// nothing when it lies in front, neither an error; a plane across it keeps the half behind with its
// outline. A drawing of a part that is not there, or that has no solid, says so.
TEST(DrawingProjection, SectionPlanesMissingTheModelAndModelsThatCannotBeProjected) {
  i18n::LanguageScope english(true);
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  ASSERT_TRUE(insert_feature(app, plate_feature(80)));
  wait_for_rebuild(app);
  new_drawing(app);
  app.drawing->arrangement_pending = false;
  auto job = shown_sheet_job(app);
  ASSERT_TRUE(job && !job->views.empty());
  PartEvaluationCaches evaluations;
  const auto whole = run_projection_job(*job, evaluations, [] { return false; }, nullptr);
  ASSERT_TRUE(whole && !whole->error && whole->views[0].second && whole->model_centre);
  const ViewProjection& uncut = *whole->views[0].second;
  const auto centre = *whole->model_centre;

  const auto section_at = [&](double offset) {
    ProjectionJob one = *job;
    one.views = {job->views[0]};
    one.shaded.clear();
    one.refs.clear();
    doc::ViewFrame& frame = one.views[0].second.frame;
    frame.state = doc::FrameState::Cut;
    for (int k = 0; k < 3; ++k) frame.cut_origin[k] = centre[k] + offset * frame.frame.n[k];
    return run_projection_job(one, evaluations, [] { return false; }, nullptr);
  };
  const auto behind = section_at(1000);
  ASSERT_TRUE(behind && !behind->error && behind->views[0].second);
  EXPECT_FALSE(behind->views[0].second->lines.empty());
  for (int k = 0; k < 2; ++k) {
    EXPECT_NEAR(behind->views[0].second->min[k], uncut.min[k], 1e-6) << "the whole plate";
    EXPECT_NEAR(behind->views[0].second->max[k], uncut.max[k], 1e-6) << "the whole plate";
  }
  EXPECT_TRUE(behind->views[0].second->section_outlines.empty());
  const auto in_front = section_at(-1000);
  ASSERT_TRUE(in_front && !in_front->error && in_front->views[0].second);
  EXPECT_TRUE(in_front->views[0].second->lines.empty());
  EXPECT_EQ(in_front->views[0].second->min, (Vec2{0, 0}));
  EXPECT_EQ(in_front->views[0].second->max, (Vec2{0, 0}));
  const auto across = section_at(0);
  ASSERT_TRUE(across && !across->error && across->views[0].second);
  EXPECT_FALSE(across->views[0].second->lines.empty());
  EXPECT_FALSE(across->views[0].second->section_outlines.empty());

  ProjectionJob missing = *job;
  missing.source = doc::drawing_source::Part{99};
  const auto not_found = run_projection_job(missing, evaluations, [] { return false; }, nullptr);
  ASSERT_TRUE(not_found);
  EXPECT_EQ(not_found->error, "model not found");
  auto empty_part = std::make_shared<doc::Document>(*job->document);
  const auto* drawn = std::get_if<doc::drawing_source::Part>(&job->source);
  ASSERT_TRUE(drawn);
  empty_part->parts[drawn->value].features.clear();
  ProjectionJob no_solid = *job;
  no_solid.document = empty_part;
  const auto nothing = run_projection_job(no_solid, evaluations, [] { return false; }, nullptr);
  ASSERT_TRUE(nothing);
  EXPECT_EQ(nothing->error, "no solid to project");
  reset_drawing_state(app);
}

// A result replaces the views whole: once the part's body is gone, the error stands alone, with no
// lines left from the plate under it.
TEST(DrawingProjection, AResultWithAnErrorLeavesNoEarlierViews) {
  i18n::LanguageScope english(true);
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  ASSERT_NO_FATAL_FAILURE(draw_part(app, plate_feature(80)));
  ASSERT_FALSE(app.drawing->projections.empty());
  ASSERT_FALSE(app.drawing->projection_error);
  ASSERT_TRUE(remove_feature_by_id(app, doc::FeatureId{1}));
  wait_for_rebuild(app);
  wait_for_drawing_projections(app);
  EXPECT_EQ(app.drawing->projection_error, "no solid to project");
  EXPECT_TRUE(app.drawing->projections.empty()) << "the plate's views stayed";
  EXPECT_FALSE(app.drawing->model_centre);
  reset_drawing_state(app);
}

// The fingerprint takes the sheet's views and measured references as sets: a second dimension on the
// same edge, or the views listed in another order, sends no job; another edge does.
TEST(DrawingProjection, TheFingerprintIgnoresRepeatedReferencesAndTheViewsOrder) {
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  ASSERT_TRUE(insert_feature(app, plate_feature(80)));
  wait_for_rebuild(app);
  new_drawing(app);
  app.drawing->arrangement_pending = false;
  doc::Drawing copy = app.document->drawings[0];
  doc::Sheet& sheet = copy.sheets[0];
  ASSERT_GE(sheet.views.size(), 2u);
  const auto edge_ref = [](std::string face) {
    return doc::DimRef{{}, doc::dim_target::Edge{doc::EdgeRef{{std::move(face), "Box1.Top"}, {}}, doc::DimPoint::Whole}};
  };
  const auto dimension = [&](std::uint32_t id, doc::DimRef ref) {
    doc::Dimension d;
    d.id = id;
    d.view = sheet.views[0].id;
    d.refs = {std::move(ref)};
    return d;
  };
  sheet.dimensions = {dimension(1, edge_ref("Box1.Front"))};
  ASSERT_TRUE(commit_drawing_change(app, copy, "one", false));
  const std::uint64_t once = projection_fingerprint(*shown_sheet_job(app));
  sheet.dimensions.push_back(dimension(2, edge_ref("Box1.Front")));
  ASSERT_TRUE(commit_drawing_change(app, copy, "twice", false));
  const auto twice = shown_sheet_job(app);
  EXPECT_EQ(twice->refs.size(), 1u) << "the same reference is resolved once";
  EXPECT_EQ(projection_fingerprint(*twice), once);
  std::swap(sheet.views[0], sheet.views[1]);
  ASSERT_TRUE(commit_drawing_change(app, copy, "swapped", false));
  EXPECT_EQ(projection_fingerprint(*shown_sheet_job(app)), once);
  sheet.dimensions.push_back(dimension(3, edge_ref("Box1.Back")));
  ASSERT_TRUE(commit_drawing_change(app, copy, "another", false));
  EXPECT_NE(projection_fingerprint(*shown_sheet_job(app)), once);
  reset_drawing_state(app);
}

// A front view, a section along the same direction and a third view with no outcome: two records, the
// section keyed apart by its plane, the failed worker's view with its text, the other's curves kept.
TEST(DrawingProjection, ViewProjectionRecords) {
  ViewRequest front;
  front.frame.frame = doc::Frame{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
  front.frame.state = doc::FrameState::Resolved;
  ViewRequest section = front;
  section.frame.state = doc::FrameState::Cut;
  section.frame.cut_normal = {0, -1, 0};
  section.frame.cut_origin = {0, 2.5, 0};
  const std::vector<ViewRequest> views = {front, section, front};
  ViewProjection one_line;
  one_line.lines = {{{{0, 0}, {10, 0}}, true, 0}};
  const auto curves = std::make_shared<const ViewProjection>(one_line);
  const std::vector<SharedProjection> outcomes = {curves, nullptr};
  for (const bool english : {false, true}) {
    i18n::LanguageScope language(english);
    const auto records = view_projection_records(views, outcomes);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(std::get<SharedProjection>(records[0].projection), curves);
    EXPECT_EQ(std::get<std::string>(records[1].projection), english ? "projection failed" : "projection impossible");
    EXPECT_NE(records[0].key, records[1].key);
    EXPECT_EQ(records[0].key.numbers[9], std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(records[1].key.numbers[7], -1000000);
    EXPECT_EQ(records[1].key.numbers[9], -2500000);
  }
}

// A shaded front view of the plate: the job draws its picture once per state of the model, the
// workspace paints it in one piece over the view, and the export plots it.
// Three jobs of the plate's four views at once, as the projection thread's two models and a second
// drawing would run them, while a rebuild of the part goes on: twelve hidden-line removals side by side,
// each view the same as when it is projected alone.
TEST(DrawingProjection, ViewsProjectedSideBySideMatchThoseProjectedAlone) {
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  ASSERT_TRUE(insert_feature(app, plate_feature(80)));
  wait_for_rebuild(app);
  new_drawing(app);
  app.drawing->arrangement_pending = false;
  auto job = shown_sheet_job(app);
  ASSERT_TRUE(job);
  ASSERT_EQ(job->views.size(), 4u);

  doc::Feature longer = plate_feature(90);
  commit_feature_edit(app, longer, false);
  std::vector<std::optional<ProjectionResult>> together(3);
  {
    std::vector<std::jthread> threads;
    for (auto& result : together)
      threads.emplace_back([&job, &result] {
        kernel::bridge::init_kernel_thread();
        PartEvaluationCaches evaluations;
        result = run_projection_job(*job, evaluations, [] { return false; }, nullptr);
      });
  }
  wait_for_rebuild(app);

  PartEvaluationCaches evaluations;
  for (std::size_t v = 0; v < job->views.size(); ++v) {
    ProjectionJob one = *job;
    one.views = {job->views[v]};
    const auto alone = run_projection_job(one, evaluations, [] { return false; }, nullptr);
    ASSERT_TRUE(alone && alone->views.size() == 1u && alone->views[0].second);
    const ViewProjection& expected = *alone->views[0].second;
    EXPECT_FALSE(expected.lines.empty());
    for (const auto& result : together) {
      ASSERT_TRUE(result && !result->error && result->views.size() == 4u);
      ASSERT_TRUE(result->views[v].second) << "view " << v;
      EXPECT_EQ(result->views[v].second->lines, expected.lines) << "view " << v;
      EXPECT_EQ(result->views[v].second->line_references, expected.line_references) << "view " << v;
    }
  }
  reset_drawing_state(app);
}

TEST(DrawingProjection, AShadedViewIsPicturedOnceAndPaintedOverItsView) {
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  doc::Feature feature = plate_feature(80);
  ASSERT_NO_FATAL_FAILURE(draw_part(app, feature));
  auto plain = shown_sheet_job(app);
  ASSERT_TRUE(plain);
  EXPECT_TRUE(plain->shaded.empty());
  doc::Drawing copy = app.document->drawings[0];
  copy.sheets[0].views[0].shaded = true;
  ASSERT_TRUE(commit_drawing_change(app, copy, "shaded", false));
  auto job = shown_sheet_job(app);
  ASSERT_TRUE(job);
  ASSERT_EQ(job->shaded.size(), 1u);
  EXPECT_NE(projection_fingerprint(*job), projection_fingerprint(*plain)) << "shading a view projects again";

  PartEvaluationCaches evaluations;
  ViewCache views;
  auto result = run_projection_job(*job, evaluations, [] { return false; }, &views);
  ASSERT_TRUE(result);
  ASSERT_EQ(result->images.size(), 1u);
  const SharedShadedImage image = result->images[0].second;
  ASSERT_TRUE(image);
  EXPECT_EQ(std::max(image->width, image->height), 1600u);
  const auto pixel = [&](std::uint32_t x, std::uint32_t y) { return &image->pixels[4 * (std::size_t{y} * image->width + x)]; };
  EXPECT_EQ(pixel(0, 0)[3], 0) << "the margin around the plate is uncovered";
  const std::uint8_t* middle = pixel(image->width / 2, image->height / 2);
  EXPECT_EQ(middle[3], 255);
  EXPECT_GT(middle[0], 20);
  EXPECT_LT(middle[0], 250) << "shaded, not blank";
  result = run_projection_job(*job, evaluations, [] { return false; }, &views);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->images[0].second, image) << "drawn again for the same model";

  wait_for_drawing_projections(app);
  ASSERT_EQ(app.drawing->shaded_images.size(), 1u);
  const doc::Drawing& drawing = app.document->drawings[0];
  SheetShapes shapes;
  paint_sheet(app, PaintTarget{&drawing, &drawing.sheets[0], 0, false}, shapes);
  std::vector<shape::Image> pieces;
  for (const SheetShape& item : shapes.items)
    if (const auto* piece = std::get_if<shape::Image>(&item)) pieces.push_back(*piece);
  ASSERT_EQ(pieces.size(), 1u);
  const doc::DrawingView& front = drawing.sheets[0].views[0];
  const auto map = view_map(app, drawing, drawing.sheets[0], front.id);
  ASSERT_TRUE(map);
  EXPECT_NEAR((pieces[0].min[0] + pieces[0].max[0]) / 2, map->at[0], 1e-6) << "centred on the view";
  EXPECT_NEAR(pieces[0].max[0] - pieces[0].min[0], 80 * 1.04 * map->scale, 1e-6) << "the plate and its margins";
  const io::PlotPage page = plot_shapes(shapes, 420, 297);
  EXPECT_TRUE(std::ranges::any_of(page.items, [](const io::PlotItem& item) { return std::holds_alternative<io::plot::Image>(item); }));
  reset_drawing_state(app);
}


// Each part of an assembly keeps its own evaluation between jobs: after one job, neither needs a feature
// evaluated again. A component whose placement the kernel refuses (a rotation of length 0) makes the
// drawing say so, not show the assembly without it.
TEST(DrawingProjection, AssemblyPartsKeepTheirEvaluationsAndAFailedPlacementIsAnError) {
  i18n::LanguageScope english(true);
  AppState app = test::two_box_assembly({"cube", "plate"});
  new_drawing(app);
  app.drawing->arrangement_pending = false;
  auto job = shown_sheet_job(app);
  ASSERT_TRUE(job);
  PartEvaluationCaches caches;
  const auto first = run_projection_job(*job, caches, [] { return false; }, nullptr);
  ASSERT_TRUE(first && !first->error);
  ASSERT_EQ(caches.size(), 2u);
  for (std::uint64_t part = 0; part < 2; ++part) {
    auto resolved = doc::resolve_part(*job->document, part);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(features::evaluate_part(caches[part], resolved->part, {}).recomputed, 0u) << part;
  }

  auto broken = std::make_shared<doc::Document>(*job->document);
  broken->assemblies[0].components[1].transform.rotation = {0, 0, 0, 0};
  ProjectionJob refused = *job;
  refused.document = broken;
  const auto failed = run_projection_job(refused, caches, [] { return false; }, nullptr);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->error, "the build failed: transform failed");
  EXPECT_TRUE(std::ranges::none_of(failed->views, [](const auto& v) { return v.second != nullptr; }));
  reset_drawing_state(app);
}

// The projection samples curves to the model's size: a cylinder 1000 mm across is drawn with its
// circle in steps of the kernel's angle, not in chords 0.01 mm off the arc (some 500 points a half).
TEST(DrawingProjection, CurvesAreSampledToTheModelsSize) {
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  ASSERT_TRUE(insert_feature(app, cylinder_feature("Cylinder1", 500, 10)));
  wait_for_rebuild(app);
  new_drawing(app);
  app.drawing->arrangement_pending = false;
  auto job = shown_sheet_job(app);
  ASSERT_TRUE(job);
  PartEvaluationCaches caches;
  const auto result = run_projection_job(*job, caches, [] { return false; }, nullptr);
  ASSERT_TRUE(result && !result->error);
  std::size_t most = 0;
  for (const auto& [key, view] : result->views) {
    ASSERT_TRUE(view);
    for (const ProjectedLine& line : view->lines) most = std::max(most, line.points.size());
  }
  EXPECT_GT(most, 20u) << "a circle is drawn";
  EXPECT_LT(most, 200u);
  reset_drawing_state(app);
}

// An assembly of a 20 mm cube and an 80 × 40 × 10 plate 100 mm beside it: its front view is projected
// from both placed parts, each line knows its part, the balloon tool's pick names the part clicked, and a
// dimension between the plate's ends measures 80.
TEST(DrawingProjection, AnAssemblyViewKnowsThePartOfEachLine) {
  AppState app = test::two_box_assembly({"cube", "plate"});
  new_drawing(app);
  wait_for_drawing_projections(app);
  ASSERT_FALSE(app.drawing->projection_error) << *app.drawing->projection_error;
  const doc::Drawing& drawing = app.document->drawings[0];
  ASSERT_TRUE(std::holds_alternative<doc::drawing_source::Assembly>(drawing.source));
  const doc::Sheet& sheet = drawing.sheets[0];
  const std::uint32_t front = sheet.views[0].id;
  auto setup = io::view_projection_setup(sheet, front, false);
  ASSERT_TRUE(setup);
  const auto found = app.drawing->projections.find(projection_slot(io::projection_setup_key(*setup)));
  ASSERT_NE(found, app.drawing->projections.end());
  const ViewProjection& view = *found->second;

  // Each part's lines, by the component of the edge each comes from, span its own width, 20 for the
  // cube and 80 for the plate, centred 100 apart.
  const std::vector<Occurrence> occurrences = drawing_occurrences(*app.document, drawing.source);
  std::array<std::pair<double, double>, 2> spans{{{1e300, -1e300}, {1e300, -1e300}}};
  std::array<const ProjectedLine*, 2> visible{};
  ASSERT_EQ(view.line_references.size(), view.lines.size());
  for (std::size_t i = 0; i < view.lines.size(); ++i) {
    const ProjectedLine& line = view.lines[i];
    const std::optional<std::uint64_t> part = occurrence_part(occurrences, view.line_references[i].reference.component);
    ASSERT_TRUE(part) << "a line matched to no part";
    ASSERT_LT(*part, 2u);
    for (const Vec2& p : line.points) {
      spans[*part].first = std::min(spans[*part].first, p[0]);
      spans[*part].second = std::max(spans[*part].second, p[0]);
    }
    if (line.visible && line.points.size() >= 2) visible[*part] = &line;
  }
  EXPECT_NEAR(spans[0].second - spans[0].first, 20, 1e-6);
  EXPECT_NEAR(spans[1].second - spans[1].first, 80, 1e-6);
  EXPECT_NEAR((spans[1].first + spans[1].second - spans[0].first - spans[0].second) / 2, 100, 1e-6) << "centre to centre";

  const auto map = view_map(app, drawing, sheet, front);
  ASSERT_TRUE(map);
  for (std::uint64_t part : {0u, 1u}) {
    ASSERT_TRUE(visible[part]);
    const Vec2 a = visible[part]->points[0], b = visible[part]->points[1];
    const auto target = pick_part_edge(app, view_to_sheet(*map, {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2}));
    ASSERT_TRUE(target) << part;
    EXPECT_EQ(target->part, part);
    EXPECT_EQ(target->view, front);
  }

  // The dimension tool picks the plate's two ends (x 60 and 140 in the view) by its component, and the
  // job measures them through the plate's placement.
  CanvasInput input;
  ASSERT_NO_FATAL_FAILURE(show_canvas(app, input));
  const auto click = [&](Vec2 view_point) { click_in_view(app, input, *map, view_point); };
  app.drawing->tool = drawing_tool::Dimension{};
  click({60, 1});
  click({140, -1});
  ASSERT_EQ(app.drawing->dimension_picks.size(), 2u);
  EXPECT_EQ(app.drawing->dimension_picks[0].reference.component, std::vector<doc::ComponentId>{doc::ComponentId{2}});
  click({100, 15});
  ASSERT_EQ(app.document->drawings[0].sheets[0].dimensions.size(), 1u);
  wait_for_drawing_projections(app);
  const auto value = dimension_value(app, app.document->drawings[0].sheets[0].dimensions[0]);
  ASSERT_TRUE(value);
  EXPECT_FALSE(value->orphan);
  EXPECT_NEAR(value->value, 80, 1e-6);
  reset_drawing_state(app);
}

// A line belongs to the part whose component its model edge names, wherever it lies: the balloon pick
// and the automatic balloons read that, and a line matched to no edge belongs to no part.
TEST(DrawingProjection, BalloonsFindALinesPartByTheComponentOfItsEdge) {
  i18n::LanguageScope english(true);
  AppState app = test::two_box_assembly({"cube", "plate"});
  new_drawing(app);
  wait_for_drawing_projections(app);
  ASSERT_FALSE(app.drawing->projection_error) << *app.drawing->projection_error;
  const doc::Drawing& drawing = app.document->drawings[0];
  const doc::Sheet& sheet = drawing.sheets[0];
  const std::uint32_t front = sheet.views[0].id;
  auto setup = io::view_projection_setup(sheet, front, false);
  ASSERT_TRUE(setup);
  const auto found = app.drawing->projections.find(projection_slot(io::projection_setup_key(*setup)));
  ASSERT_NE(found, app.drawing->projections.end());
  const ViewProjection original = *found->second;
  const std::vector<doc::ComponentId> cube{doc::ComponentId{1}}, plate{doc::ComponentId{2}};
  std::size_t edge = original.lines.size();
  for (std::size_t i = 0; i < original.lines.size() && i < original.line_references.size(); ++i)
    if (original.lines[i].visible && original.lines[i].points.size() >= 2 &&
        original.line_references[i].reference.component == cube)
      edge = i;
  ASSERT_LT(edge, original.lines.size()) << "a visible line of the cube";
  const auto map = view_map(app, drawing, sheet, front);
  ASSERT_TRUE(map);
  const Vec2 a = original.lines[edge].points[0], b = original.lines[edge].points[1];
  const Vec2 middle = view_to_sheet(*map, {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2});
  const auto shown_with = [&](const std::function<void(ViewProjection&)>& change) {
    ViewProjection changed = original;
    change(changed);
    found->second = std::make_shared<const ViewProjection>(std::move(changed));
  };

  // The cube's line named as the plate's edge: the pick says the plate, though it lies on the cube.
  shown_with([&](ViewProjection& v) { v.line_references[edge].reference.component = plate; });
  auto target = pick_part_edge(app, middle);
  ASSERT_TRUE(target);
  EXPECT_EQ(target->part, 1u);
  // Matched to no edge, or to a component the assembly does not hold: nothing is picked there.
  shown_with([&](ViewProjection& v) { v.line_references[edge].shape = LineShape::Unmatched; });
  EXPECT_FALSE(pick_part_edge(app, middle));
  shown_with([&](ViewProjection& v) { v.line_references[edge].reference.component = {doc::ComponentId{9}}; });
  EXPECT_FALSE(pick_part_edge(app, middle));

  // Every line of the cube unmatched: the automatic balloons give the plate one, the cube none.
  shown_with([&](ViewProjection& v) {
    for (LineReference& r : v.line_references)
      if (r.reference.component == cube) r.shape = LineShape::Unmatched;
  });
  ASSERT_TRUE(add_automatic_balloons(app, front));
  std::vector<std::string> balloons;
  for (const doc::Annotation& n : app.document->drawings[0].sheets[0].annotations)
    if (const auto* balloon = std::get_if<doc::annotation_kind::Balloon>(&n.kind)) balloons.push_back(balloon->part);
  EXPECT_EQ(balloons, std::vector<std::string>{"plate"});
  reset_drawing_state(app);
}


// An L bracket, a flange 80 x 40 x 5 with a leg 40 high at its left end and a counterbored hole through the
// flange, drawn in its standard views, with a section through the hole right of the front view and a
// detail of the hole: every view is hit where it is drawn (its lines lie in its frame, a press at their
// middle finds it). The section shows the flange alone, a 5 mm strip whose hole's axis runs 3 mm out of
// it either side: a press in the section's frame just under the strip, 1.5 mm from the axis's lower
// handle, moves the section; the handle is taken from beyond the frame.
TEST(DrawingCanvas, AViewIsHitWhereItIsDrawnAndAPressInItsFrameMovesIt) {
  i18n::LanguageScope english(true);
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  namespace pr = doc::primitive;
  using doc::BooleanOp;
  ASSERT_TRUE(insert_feature(app, primitive_feature(1, pr::Box{80, 40, 5}, {0, 0, 2.5}, BooleanOp::Union)));
  ASSERT_TRUE(insert_feature(app, primitive_feature(2, pr::Box{5, 40, 40}, {-37.5, 0, 20}, BooleanOp::Union)));
  ASSERT_TRUE(insert_feature(app, primitive_feature(3, pr::Cylinder{3, 30}, {10, 0, 0}, BooleanOp::Difference)));
  ASSERT_TRUE(insert_feature(app, primitive_feature(4, pr::Cylinder{5, 4}, {10, 0, 5}, BooleanOp::Difference)));
  wait_for_rebuild(app);
  new_drawing(app);
  wait_for_drawing_projections(app);
  CanvasInput input;
  ASSERT_NO_FATAL_FAILURE(show_canvas(app, input));
  wait_for_drawing_projections(app);
  const auto drawing = [&]() -> const doc::Drawing& { return app.document->drawings[0]; };
  const auto sheet = [&]() -> const doc::Sheet& { return drawing().sheets[0]; };
  const auto press = [&](Vec2 p, bool click) {
    input.pointer = sheet_to_screen(*app.drawing, {0, 0}, p);
    input.primary_click = click;
    ASSERT_TRUE(drawing_canvas_frame(app, input));
    input.primary_click = false;
  };
  const std::uint32_t front = sheet().views[0].id;
  const auto front_map = view_map(app, drawing(), sheet(), front);
  ASSERT_TRUE(front_map);
  // The cutting line down through the hole, the section clicked right of the front view.
  app.drawing->tool = dt::SectionLine{front, std::nullopt};
  press(view_to_sheet(*front_map, {10, 30}), true);
  press(view_to_sheet(*front_map, {10, -10}), true);
  press(add_points(front_map->at, {90, 7}), true);
  const std::uint32_t section = sheet().views.back().id;
  ASSERT_TRUE(std::holds_alternative<doc::view_kind::Section>(sheet().views.back().kind));
  // The hole's detail, 8 around its top, placed right of the side view.
  app.drawing->tool = dt::DetailCenter{front};
  press(view_to_sheet(*front_map, {10, 5}), true);
  press(view_to_sheet(*front_map, {18, 5}), true);
  press(add_points(front_map->at, {250, 0}), true);
  ASSERT_TRUE(std::holds_alternative<doc::view_kind::Detail>(sheet().views.back().kind));
  wait_for_drawing_projections(app);

  std::set<std::size_t> kinds;
  for (const doc::DrawingView& view : sheet().views) {
    kinds.insert(view.kind.index());
    const auto map = view_map(app, drawing(), sheet(), view.id);
    const auto frame = view_frame_rect(app, drawing(), sheet(), view.id);
    const ViewProjection* projection = projection_of(app, sheet(), drawing(), view.id);
    ASSERT_TRUE(map && frame && projection) << view.id;
    SheetShapes lines;
    paint_view_lines(view, *map, *projection, Ink::Ink, lines);
    Vec2 lo{1e300, 1e300}, hi{-1e300, -1e300};
    for (const SheetShape& item : lines.items)
      if (const auto* line = std::get_if<shape::Line>(&item))
        for (const Vec2& q : line->points) {
          lo = {std::min(lo[0], q[0]), std::min(lo[1], q[1])};
          hi = {std::max(hi[0], q[0]), std::max(hi[1], q[1])};
        }
    ASSERT_LE(lo[0], hi[0]) << "view " << view.id << " draws nothing";
    EXPECT_GE(lo[0], (*frame)[0][0]) << view.id;
    EXPECT_GE(lo[1], (*frame)[0][1]) << view.id;
    EXPECT_LE(hi[0], (*frame)[1][0]) << view.id;
    EXPECT_LE(hi[1], (*frame)[1][1]) << view.id;
    EXPECT_EQ(hit_view(app, {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2}), view.id) << "where it is drawn";
  }
  EXPECT_EQ(kinds.size(), 4u) << "base, projected, section and detail views";

  const auto map = view_map(app, drawing(), sheet(), section);
  const ViewProjection* projection = projection_of(app, sheet(), drawing(), section);
  ASSERT_TRUE(map && projection);
  ASSERT_NEAR(projection->max[1] - projection->min[1], 5.0, 1e-6) << "the flange alone";
  std::optional<auto_center::Line> axis;
  for (const AutoCenter& centre : projection->auto_centers)
    if (const auto* line = std::get_if<auto_center::Line>(&centre)) axis = *line;
  ASSERT_TRUE(axis) << "the hole's axis";
  const Vec2 under_strip = view_to_sheet(*map, {axis->from[0], projection->min[1]});
  const Vec2 lower_handle{under_strip[0], under_strip[1] - 3.0};
  const Vec2 in_frame{under_strip[0], under_strip[1] - 1.5};
  EXPECT_EQ(hit_view(app, in_frame), section);
  EXPECT_FALSE(hit_handle(app, in_frame)) << "a press inside the section's frame";
  const auto beyond = hit_handle(app, {lower_handle[0], lower_handle[1] - 0.5});
  ASSERT_TRUE(beyond) << "the lower handle, from under the frame";
  EXPECT_EQ(beyond->view, section);
  EXPECT_NEAR(beyond->position[1], lower_handle[1], 1e-6);

  // A drag from inside the frame, 40 right: the section moves, as one step, and no line is stretched.
  const Vec2 at = doc::find_view(sheet(), section)->at;
  const std::size_t steps = app.journal->done.size();
  const ScreenPoint from = sheet_to_screen(*app.drawing, {0, 0}, in_frame);
  const ScreenPoint to = sheet_to_screen(*app.drawing, {0, 0}, add_points(in_frame, {40, 0}));
  input.pointer = from;
  input.any_button_down = true;
  input.primary = {.started = true, .active = true, .press = from};
  for (int i = 0; i < 10; ++i) {
    input.primary.delta = {(to[0] - from[0]) / 10, (to[1] - from[1]) / 10};
    ASSERT_TRUE(drawing_canvas_frame(app, input));
    input.primary.started = false;
  }
  input.primary = {.stopped = true};
  input.any_button_down = false;
  ASSERT_TRUE(drawing_canvas_frame(app, input));
  const doc::DrawingView& moved = *doc::find_view(sheet(), section);
  EXPECT_NEAR(moved.at[0], at[0] + 40, 1e-3);
  EXPECT_NEAR(moved.at[1], at[1], 1e-3);
  EXPECT_TRUE(moved.axis_ends.empty()) << "a centre line was stretched";
  EXPECT_EQ(app.journal->done.size(), steps + 1);
  EXPECT_EQ(doc::history_step_label(app.journal->done.back()), "Move view");
  reset_drawing_state(app);
}

}  // namespace
}  // namespace vx::app

