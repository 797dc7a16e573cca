// The measure tool's window in the widget harness, and the measurement overlays as shape lists.
#include "gui/interaction/measure_panel.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>

#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "app/state/interface_state.hpp"
#include "doc-model/document/document.hpp"
#include "gui/interaction/measure_overlay.hpp"
#include "gui/interaction/part_view_measures.hpp"
#include "gui/kit/tests/title_buttons.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/callouts.hpp"
#include "render/camera_ops.hpp"
#include "render/projection.hpp"

namespace vx::gui::interaction {
namespace {

using pennox::Ui;

struct Panel {
  pennox::Harness h;
  app::MeasurePanelState state;
  app::MeasurePanelState shown;  // what the last frame asked
  Panel() { theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper}); }
  void draw(int n = 2) {
    h.frames(n, [&](Ui& root) {
      app::MeasurePanelState frame = state;
      Ui column = root.child({10, 10, 10 + kMeasurePanelWidth, 790}, pennox::Layout::column());
      measure_panel(column, frame);
      // What any frame of the click asked.
      if (frame.pin_request) shown.pin_request = frame.pin_request;
      if (frame.remove_request) shown.remove_request = frame.remove_request;
      shown.close = shown.close || frame.close;
      if (frame.decimals != state.decimals) shown.decimals = frame.decimals;
    });
  }
  std::vector<std::string> labels(std::string_view role) const {
    std::vector<std::string> out;
    for (const pennox::WidgetInfo& w : h.ctx().widgets())
      if (w.role == role) out.push_back(w.label);
    return out;
  }
  void click(std::string_view role, std::string_view label) {
    const auto* w = h.widget(role, label);
    ASSERT_TRUE(w) << label;
    h.click(w->rect.center());
    draw(2);
  }
};

TEST(MeasurePanel, ItemsResultsPinsAndRemovals) {
  i18n::LanguageScope english(true);
  Panel p;
  p.draw();
  EXPECT_EQ(p.labels("measure-item"), (std::vector<std::string>{"to pick", "to pick"}));
  EXPECT_TRUE(p.labels("measure-row").empty());

  p.state.item_labels = {"Face (plane)", "Face (plane)", "Edge"};  // a third is measured, not named
  p.state.rows = {{"Min distance", "10.000 mm"}, {"Angle", "180.000 deg"}};
  p.state.keys = {"Distance mini", "Angle"};
  p.state.pinned_keys = {"Angle"};
  p.state.views = {{std::nullopt, std::nullopt, "Mesure1", {}}, {std::nullopt, std::nullopt, "Mesure2", {{"Angle", "90.0 deg"}}}};
  p.draw();
  EXPECT_EQ(p.labels("measure-item"), (std::vector<std::string>{"Face (plane)", "Face (plane)"}));
  EXPECT_EQ(p.labels("measure-row"), (std::vector<std::string>{"Min distance: 10.000 mm", "Angle: 180.000 deg"}));
  ASSERT_TRUE(p.h.widget("check-box", "measure-pin:Angle"));
  EXPECT_TRUE(p.h.widget("check-box", "measure-pin:Angle")->selected);
  EXPECT_FALSE(p.h.widget("check-box", "measure-pin:Distance mini")->selected);
  EXPECT_EQ(p.labels("measure-pinned"), (std::vector<std::string>{"Mesure1 : not found", "Mesure2 : Angle 90.0 deg"}));

  p.click("check-box", "measure-pin:Distance mini");
  EXPECT_EQ(p.shown.pin_request, "Distance mini");
  p.click("button", "measure-remove:1");
  EXPECT_EQ(p.shown.remove_request, 1u);
  kit::testing::expect_title_buttons(p.h, "measure-tool-close", "measure-tool-confirm");
  p.click("button", "measure-tool-close");
  EXPECT_TRUE(p.shown.close);
  // The check ends the tool as well: what was measured is already kept.
  p.shown.close = false;
  p.click("button", "measure-tool-confirm");
  EXPECT_TRUE(p.shown.close);

  // The Body filter's rows have nothing to tick.
  p.state.keys.clear();
  p.draw();
  EXPECT_FALSE(p.h.widget("check-box", "measure-pin:Distance mini"));
  EXPECT_EQ(p.labels("measure-row").size(), 2u);

  // In French the lost measure reads "introuvable" and the empty item rows "a choisir".
  i18n::LanguageScope french(false);
  p.state.item_labels.clear();
  p.draw();
  EXPECT_EQ(p.labels("measure-pinned"), (std::vector<std::string>{"Mesure1 : introuvable", "Mesure2 : Angle 90.0 deg"}));
  EXPECT_EQ(p.labels("measure-item"), (std::vector<std::string>{"a choisir", "a choisir"}));
}

// The help, the pin hint and the report's note are the framework's information callouts: the Info kind's
// fill and border at corners of 6 under their text in the kind's colour (the fill painted first).
TEST(MeasurePanel, TheHintsAreInformationCallouts) {
  i18n::LanguageScope english(true);
  Panel p;
  p.state.item_labels = {"Face (plane)", "Face (plane)", "Edge"};
  p.state.rows = {{"Angle", "180.000 deg"}};
  p.state.keys = {"Angle"};
  p.state.note = "Totals of the three items.";
  p.draw();
  const widgets::KindColours info = widgets::kind_colours(widgets::StatusKind::Info);
  const auto& log = p.h.ctx().shape_log();
  for (const std::string_view start : {"Click two items", "Tick a dimension to pin it in the view.", "Totals of the three items."}) {
    SCOPED_TRACE(start);
    const pennox::WidgetInfo* box = nullptr;
    for (const pennox::WidgetInfo& w : p.h.ctx().widgets())
      if (w.role == "callout" && w.label.starts_with(start)) box = &w;
    ASSERT_TRUE(box);
    const auto fill = std::ranges::find_if(log, [&](const pennox::Shape& s) {
      return s.kind == pennox::ShapeKind::Fill && s.color == info.fill && s.rect == box->rect && s.radius == 6.0f;
    });
    ASSERT_NE(fill, log.end());
    EXPECT_NE(std::ranges::find_if(log, [&](const pennox::Shape& s) {
                return s.kind == pennox::ShapeKind::Stroke && s.color == info.border && s.rect == box->rect;
              }),
              log.end());
    const auto text = std::ranges::find_if(log, [&](const pennox::Shape& s) {
      return s.kind == pennox::ShapeKind::Text && s.color == info.text && box->rect.contains(s.rect.center()) &&
             start.starts_with(s.text.substr(0, std::min(s.text.size(), start.size())));
    });
    ASSERT_NE(text, log.end());
    EXPECT_LT(fill - log.begin(), text - log.begin());
  }
}

TEST(MeasurePanel, PrecisionEntriesFollowTheLanguage) {
  Panel p;
  for (const bool english : {true, false}) {
    i18n::LanguageScope language(english);
    p.state.decimals = 4;
    p.draw();
    p.click("drop-down", "measure-precision");
    // The open list shows 0 to six decimals; the fifth entry reads 0.0000 (0,0000 in French).
    bool found = false;
    for (const pennox::WidgetInfo& w : p.h.ctx().widgets())
      if (w.label == (english ? "0.0000" : "0,0000")) found = true;
    EXPECT_TRUE(found) << english;
    const pennox::WidgetInfo* three = nullptr;
    for (const pennox::WidgetInfo& w : p.h.ctx().widgets())
      if (w.label == (english ? "0.000" : "0,000")) three = &w;
    ASSERT_TRUE(three);
    p.h.click(three->rect.center());
    p.draw(2);
    EXPECT_EQ(p.shown.decimals, 3u);
  }
}

pennox::Vec2 measure_text(pennox::FontId f, std::string_view t) { return {0.5f * f.size * float(t.size()), f.size}; }

std::vector<pennox::Shape> of_kind(const std::vector<pennox::Shape>& shapes, pennox::ShapeKind kind) {
  std::vector<pennox::Shape> out;
  for (const auto& s : shapes)
    if (s.kind == kind) out.push_back(s);
  return out;
}

// The tool's window over the part view ends 8 points above the View band where the band lies under it,
// and in a view as narrow as a phone's within its upper half, whatever its rows; its title row stays.
TEST(MeasureWindow, EndsAboveTheViewBandAndInANarrowViewsUpperHalf) {
  i18n::LanguageScope english(true);
  struct Case {
    const char* what;
    pennox::Rect view;
    std::optional<std::array<float, 4>> band;
    float bottom;  // the most the window may reach down to
  };
  const Case cases[] = {
      {"desktop, the band under the window", {272, 174, 1012, 500}, std::array<float, 4>{280, 420, 700, 460}, 412},
      {"phone", {0, 60, 390, 560}, std::nullopt, 60 + 250 + 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pennox::Harness h{{1280, 800}};
    theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
    app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
    app.commands.measure_mode = true;
    app.edit_mode = app::EditMode::Part;
    if (c.band)
      app.menus->view_band_shown = app::InterfaceState::ShownBar{{c.view.x0, c.view.y0, c.view.x1, c.view.y1}, *c.band};
    h.frames(4, [&](Ui& root) { measure_tool_window(app, root.ctx(), c.view); });
    const pennox::WidgetInfo* window = h.widget("window", "measure-tool");
    ASSERT_TRUE(window);
    EXPECT_LE(window->rect.y1, c.bottom + 0.5f);
    EXPECT_TRUE(h.widget("button", "measure-tool-close")) << "the title row's close";
    ASSERT_TRUE(app.menus->measure_window_shown);
    EXPECT_EQ(app.menus->measure_window_shown->bar,
              (std::array<float, 4>{window->rect.x0, window->rect.y0, window->rect.x1, window->rect.y1}));
  }
}

TEST(MeasureOverlay, DimensionLineDotsAndLabel) {
  i18n::LanguageScope french(false);
  theme::PALETTE_INDEX = 0;
  const render::OrbitCamera camera;
  const render::ScreenRect rect{0, 0, 800, 600};
  const OverlayFonts fonts{{1, 12.0f}, {0, 11.0f}};
  app::MeasureReport report;
  report.line = app::MeasureLine{12.5, {0, 0, 0}, {12.5, 0, 0}};
  const auto shapes = measurement_shapes(camera, rect, report, 3, fonts, measure_text);
  ASSERT_EQ(of_kind(shapes, pennox::ShapeKind::Line).size(), 1u);
  const auto texts = of_kind(shapes, pennox::ShapeKind::Text);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "12,500 mm");
  EXPECT_EQ(of_kind(shapes, pennox::ShapeKind::Fill).size(), 3u);  // two dots and the label's box

  report.line->distance = 0;
  EXPECT_TRUE(measurement_shapes(camera, rect, report, 3, fonts, measure_text).empty());

  // An end behind the eye: the segment is clipped at the near plane, that end gets no dot, and nothing
  // lands mirrored across the view.
  const auto eye = render::camera_eye(camera);
  const auto d = render::camera_direction(camera);
  report.line = app::MeasureLine{100, {0, 0, 0}, {eye[0] + 40 * d[0], eye[1] + 40 * d[1], eye[2] + 40 * d[2]}};
  const auto behind = measurement_shapes(camera, rect, report, 3, fonts, measure_text);
  EXPECT_EQ(of_kind(behind, pennox::ShapeKind::Fill).size(), 2u);
}

TEST(MeasureOverlay, PinnedLabels) {
  i18n::LanguageScope english(true);
  const render::OrbitCamera camera;
  const render::ScreenRect rect{0, 0, 800, 600};
  const OverlayFonts fonts{{1, 12.0f}, {0, 11.0f}};
  std::vector<app::PinnedMeasureView> views = {
      {std::nullopt, app::MeasurePoint{0, 0, 0}, "Mesure1", {{"Radius", "5.00 mm"}}},
      {app::MeasureLine{10, {0, 0, 0}, {10, 0, 0}}, app::MeasurePoint{5, 0, 0}, "Mesure2", {{"Min distance", "10.00 mm"}}},
      {app::MeasureLine{0, {1, 1, 1}, {1, 1, 1}}, app::MeasurePoint{1, 1, 1}, "Mesure3",
       {{"Distance", "0.00 mm"}, {"dX ; dY ; dZ", "0.0 ; 0.0 ; 0.0"}}},
      {std::nullopt, std::nullopt, "Lost", {}},
  };
  const auto shapes = pinned_measure_shapes(camera, rect, views, fonts, measure_text);
  std::vector<std::string> texts;
  for (const auto& s : of_kind(shapes, pennox::ShapeKind::Text)) texts.push_back(s.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Mesure1 - Radius : 5.00 mm", "Mesure2 : 10.00 mm",
                                             "Mesure3\nDistance : 0.00 mm\ndX ; dY ; dZ : 0.0 ; 0.0 ; 0.0"}));
  EXPECT_EQ(of_kind(shapes, pennox::ShapeKind::Line).size(), 1u);  // the zero distance draws no segment
  // The one-row label without a line sits above its dot.
  const auto anchor = render::project_point(camera, rect, {0, 0, 0});
  const auto first = of_kind(shapes, pennox::ShapeKind::Text)[0];
  EXPECT_LT(first.rect.y1, anchor[1]);
}

// A pinned measure of the items measured now has its anchor at the live dimension's middle: its label goes
// under the live value's box, 4 points clear, rather than over it with an edge of the value showing above
// and below; a second pinned label at that anchor goes under the first. Elsewhere a label stays at its anchor.
TEST(MeasureOverlay, APinnedLabelAtTheLiveValueGoesUnderIt) {
  i18n::LanguageScope english(true);
  const render::OrbitCamera camera;
  const render::ScreenRect rect{0, 0, 800, 600};
  const OverlayFonts fonts{{1, 12.0f}, {0, 11.0f}};
  app::MeasureReport report;
  report.line = app::MeasureLine{12.5, {0, 0, 0}, {12.5, 0, 0}};
  pennox::Rect live{};
  const auto shapes = measurement_shapes(camera, rect, report, 2, fonts, measure_text, &live);
  const auto live_text = of_kind(shapes, pennox::ShapeKind::Text);
  ASSERT_EQ(live_text.size(), 1u);
  EXPECT_TRUE(live.contains(live_text[0].rect.center())) << "the value's box";
  // The value stands at the middle of the drawn line, the pinned anchor where the line's middle in space is
  // seen: in perspective a few points apart, so that the two boxes overlapped off by that much.
  const auto a = render::project_point(camera, rect, {0, 0, 0}), b = render::project_point(camera, rect, {12.5f, 0, 0});
  EXPECT_NEAR(live.center().x, (a[0] + b[0]) / 2, 0.01f);
  EXPECT_NEAR(live.center().y, (a[1] + b[1]) / 2, 0.01f);
  const auto middle = render::project_point(camera, rect, {6.25f, 0, 0});

  const app::MeasureLine line{12.5, {0, 0, 0}, {12.5, 0, 0}};
  const std::vector<app::PinnedMeasureView> views = {
      {line, app::MeasurePoint{6.25, 0, 0}, "Mesure1", {{"Distance", "12.50 mm"}}},
      {line, app::MeasurePoint{6.25, 0, 0}, "Mesure2", {{"Point 1", "0.000 ; 0.000 ; 0.000"}, {"Distance", "12.50 mm"}}},
      {std::nullopt, app::MeasurePoint{-40, 0, 0}, "Mesure3", {{"Radius", "5.00 mm"}}},
  };
  const auto boxes = [](const std::vector<pennox::Shape>& all) {
    std::vector<pennox::Rect> out;
    for (const auto& s : of_kind(all, pennox::ShapeKind::Fill))
      if (s.rect.width() > 10.0f) out.push_back(s.rect);  // the label boxes, not the dots
    return out;
  };
  const auto pinned = boxes(pinned_measure_shapes(camera, rect, views, fonts, measure_text, std::span(&live, 1)));
  ASSERT_EQ(pinned.size(), 3u);
  EXPECT_NEAR(pinned[0].y0, live.y1 + 4.0f, 0.01f) << "the first under the live value";
  EXPECT_NEAR(pinned[1].y0, pinned[0].y1 + 4.0f, 0.01f) << "the second under the first";
  for (const pennox::Rect& b : {pinned[0], pinned[1]}) EXPECT_NEAR(b.center().x, middle[0], 0.01f);
  // Alone, the same measures' labels stay where they were: the first at its anchor, the third above its dot.
  const auto alone = boxes(pinned_measure_shapes(camera, rect, views, fonts, measure_text));
  ASSERT_EQ(alone.size(), 3u);
  EXPECT_NEAR(alone[0].center().y, middle[1], 0.01f);
  EXPECT_EQ(alone[2], pinned[2]);
}

// A thread's circle in front of the eye is 72 thin segments; one about the eye keeps only the segments in front of
// it, never mirrored ones. The lit origin axis is one wide segment from the origin, in the accent darkened.
TEST(MeasureOverlay, ThreadCirclesAndTheLitOriginAxis) {
  render::OrbitCamera camera;
  camera.orthographic = false;
  const render::ScreenRect rect{0, 0, 800, 600};
  const app::ThreadCircle ahead = app::thread_circle({0, 0, 0}, {0, 0, 1}, 3);
  const auto lines = of_kind(thread_shapes(camera, rect, std::span(&ahead, 1)), pennox::ShapeKind::Line);
  ASSERT_EQ(lines.size(), 72u);
  EXPECT_EQ(lines[0].color, theme::active_palette().text_secondary());
  EXPECT_FLOAT_EQ(lines[0].width, 1.2f);
  // Centred on the eye, across the view's right axis: half of it lies behind the eye.
  const render::Point3f eye = render::camera_eye(camera), right = render::camera_view(camera);
  const app::ThreadCircle about = app::thread_circle({eye[0], eye[1], eye[2]}, {right[0], right[1], right[2]}, 5);
  const auto cut = of_kind(thread_shapes(camera, rect, std::span(&about, 1)), pennox::ShapeKind::Line);
  EXPECT_GT(cut.size(), 0u);
  EXPECT_LT(cut.size(), 40u);
  for (const pennox::Shape& s : cut)
    for (const float v : {s.rect.x0, s.rect.y0, s.rect.x1, s.rect.y1}) EXPECT_TRUE(std::isfinite(v));

  const auto axis = origin_axis_shapes(camera, rect, 1);
  ASSERT_EQ(axis.size(), 1u);
  EXPECT_FLOAT_EQ(axis[0].width, 5.0f);
  EXPECT_EQ(axis[0].color, theme::active_palette().accent().scaled(0.6f));
  EXPECT_TRUE(origin_axis_shapes(camera, rect, 255).empty());
}

// A picked point is a disc in the pick orange ringed in the panel colour; a hovered line is segments 3 wide at 60 %.
TEST(MeasureOverlay, ReferenceMarks) {
  const std::vector<app::ReferenceMark> marks = {{{{10, 20}}, true}, {{{0, 0}, {10, 0}, {10, 10}}, false}};
  const auto shapes = reference_mark_shapes(marks);
  const auto fills = of_kind(shapes, pennox::ShapeKind::Fill), rings = of_kind(shapes, pennox::ShapeKind::Stroke);
  const auto lines = of_kind(shapes, pennox::ShapeKind::Line);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].color, (pennox::Color{240, 140, 32, 255}));
  EXPECT_FLOAT_EQ(fills[0].rect.x1 - fills[0].rect.x0, 9.0f);
  ASSERT_EQ(rings.size(), 1u);
  EXPECT_EQ(rings[0].color, theme::active_palette().panel());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].color, (pennox::Color{144, 84, 19, 153}));
  EXPECT_FLOAT_EQ(lines[0].width, 3.0f);
}

}  // namespace
}  // namespace vx::gui::interaction
