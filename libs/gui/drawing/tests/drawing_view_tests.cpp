// The drawing canvas in the toolkit's harness: the dimensions drawn from their kept screen shapes follow
// the pan, the zoom, the canvas's place, the palette and the language, and their texts turn with their
// lines; the side panel's typed values are one step each.
#include "gui/drawing/drawing_view.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/drawing/drawing_canvas.hpp"
#include "app/drawing/drawing_commands.hpp"
#include "app/drawing/drawing_state.hpp"
#include "app/drawing/sheet_painters.hpp"
#include "app/start/app_start.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/document/steps.hpp"
#include "doc-model/edits/drawing_frames.hpp"
#include "doc-model/edits/sheet_edits.hpp"
#include "io/drawing_view/view_helpers.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/theme.hpp"

namespace vx::gui::drawing {
namespace {

// Two centre marks 10.5 mm apart on a view and the horizontal dimension between them (or 12.345 mm
// apart, one above the other, and a vertical dimension to three places), the canvas at `offset` in a
// 1000 × 700 harness.
struct Canvas {
  app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
  pennox::Harness h{{1000.0f, 700.0f}};
  float offset = 0.0f;
  std::vector<ImDrawVert> vertices;  // the canvas's, as the last frame drew them

  explicit Canvas(doc::DimKind kind = doc::DimKind::Horizontal) {
    const bool vertical = kind == doc::DimKind::Vertical;
    theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
    app::new_drawing(app);
    app.drawing->arrangement_pending = false;
    doc::Drawing copy = app.document->drawings[0];
    doc::Sheet& sheet = copy.sheets[0];
    sheet.views.clear();
    const std::uint32_t view = doc::add_sheet_view(sheet, doc::view_kind::Base{doc::ViewOrientation::Front}, {50, 50}, 1);
    sheet.annotations.push_back({1, view, doc::annotation_kind::CenterMark{{0, 0}, 2.0, {}}});
    sheet.annotations.push_back(
        {2, view, doc::annotation_kind::CenterMark{vertical ? app::Vec2{0, 12.345} : app::Vec2{10.5, 0}, 2.0, {}}});
    doc::Dimension d;
    d.id = 1;
    d.view = view;
    d.kind = kind;
    d.precision = vertical ? 3 : 1;
    d.refs = {doc::DimRef{{}, doc::dim_target::Annotation{1}}, doc::DimRef{{}, doc::dim_target::Annotation{2}}};
    d.at = vertical ? app::Vec2{10, 5} : app::Vec2{5, 10};
    sheet.dimensions.push_back(std::move(d));
    EXPECT_TRUE(app::commit_drawing_change(app, std::move(copy), "marks", false));
  }
  // The dimension's text as the last frame drew it.
  std::optional<pennox::Shape> text() {
    h.frame([&](pennox::Ui& root) {
      const pennox::Rect r = root.max_rect();
      pennox::Ui canvas = root.child({r.x0 + offset, r.y0, r.x0 + offset + 900.0f, r.y0 + 600.0f}, pennox::Layout::column());
      drawing_workspace_view(app, canvas);
      const ImDrawList& list = canvas.draw_list();
      vertices.assign(list.VtxBuffer.Data, list.VtxBuffer.Data + list.VtxBuffer.Size);
    });
    for (const pennox::Shape& s : h.shapes(pennox::ShapeKind::Text))
      if (s.text == "10.5" || s.text == "10,5" || s.text == "12.345") return s;
    return std::nullopt;
  }
};

TEST(DrawingView, KeptDimensionsFollowThePanZoomPlacePaletteAndLanguage) {
  i18n::LanguageScope english(true);
  Canvas c;
  c.text();  // fits the sheet
  c.text();  // the fonts of that zoom are made
  const std::optional<pennox::Shape> first = c.text();
  ASSERT_TRUE(first);
  EXPECT_EQ(c.text()->rect, first->rect) << "a steady frame draws the same";

  c.app.drawing->pan[0] += 20.0f;
  EXPECT_FLOAT_EQ(c.text()->rect.x0, first->rect.x0 + 20.0f) << "pan";
  c.offset = 30.0f;
  EXPECT_FLOAT_EQ(c.text()->rect.x0, first->rect.x0 + 50.0f) << "the canvas's place";
  c.app.drawing->zoom *= 2.0f;
  c.text();
  EXPECT_GT(c.text()->font.size, first->font.size) << "zoom";

  c.app.drawing->selection.dimension = 1;
  c.text();
  const pennox::Color paper_accent = c.text()->color;
  EXPECT_NE(paper_accent, first->color) << "selection";
  theme::apply_theme(c.h.ctx(), theme::Settings{theme::ThemeChoice::Night});
  const pennox::Color night_accent = theme::active_palette().accent();
  ASSERT_NE(night_accent, paper_accent) << "the palettes' accents differ: the case shows no fault";
  c.text();  // the theme's fonts are made again
  EXPECT_EQ(c.text()->color, night_accent) << "palette";

  i18n::LanguageScope french(false);
  EXPECT_EQ(c.text()->text, "10,5") << "language";
}

// The title block's cells and the parts list's texts are written from zoom 1 (a cell 9 pixels high), their
// font never under 4 pixels, so the fitted A3 sheet of a common window (about 1.4) shows both. Below, only
// their lines are drawn.
TEST(DrawingView, TitleBlockAndPartsListTextsShowFromTheirZooms) {
  i18n::LanguageScope english(true);
  Canvas c;
  doc::Drawing copy = c.app.document->drawings[0];
  copy.sheets[0].tables.push_back(doc::PartsList{1, {230, 120}, {}});
  ASSERT_TRUE(app::commit_drawing_change(c.app, std::move(copy), "list", false));
  c.text();  // fits the sheet
  const auto shown = [&](float zoom, const char* word) {
    c.app.drawing->zoom = zoom;
    c.text();  // the fonts of that zoom are made
    c.text();
    const auto texts = c.h.shapes(pennox::ShapeKind::Text);
    return std::any_of(texts.begin(), texts.end(), [&](const pennox::Shape& s) { return s.text == word; });
  };
  const struct {
    float zoom;
    bool labels, values, list;
  } cases[] = {{0.9f, false, false, false},
               {1.0f, true, true, true},
               {1.4f, true, true, true},
               {1.55f, true, true, true},
               {2.25f, true, true, true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.zoom);
    EXPECT_EQ(shown(k.zoom, "Revision"), k.labels) << "a title block label";
    EXPECT_EQ(shown(k.zoom, "Size"), k.labels);
    EXPECT_EQ(shown(k.zoom, "A3"), k.values) << "a title block value";
    EXPECT_EQ(shown(k.zoom, "Item"), k.list) << "the parts list's heading";
  }
}

// A note 3.5 mm high is written with a font of 3.5 z / 0.7 pixels, never under 6: 6 at zoom 1 (not the
// 5 the sheet's rule alone gives), 20 at zoom 4. Under the pointer it is the accent at 65 %.
TEST(DrawingView, NotesKeepSixPixelsAndAHoveredOneIsTheAccentAtSixtyFivePercent) {
  i18n::LanguageScope english(true);
  Canvas c;
  doc::Drawing copy = c.app.document->drawings[0];
  copy.sheets[0].annotations.push_back({3, 0, doc::annotation_kind::Text{{200, 200}, "Note", 3.5}});
  ASSERT_TRUE(app::commit_drawing_change(c.app, std::move(copy), "note", false));
  c.text();  // fits the sheet
  const auto note = [&]() -> std::optional<pennox::Shape> {
    c.text();  // the fonts of that zoom are made
    c.text();
    for (const pennox::Shape& s : c.h.shapes(pennox::ShapeKind::Text))
      if (s.text == "Note") return s;
    return std::nullopt;
  };
  c.app.drawing->zoom = 1.0f;
  ASSERT_TRUE(note());
  EXPECT_FLOAT_EQ(note()->font.size, 6.0f);
  c.app.drawing->zoom = 4.0f;
  ASSERT_TRUE(note());
  EXPECT_FLOAT_EQ(note()->font.size, 20.0f);
  EXPECT_EQ(note()->color, pennox::Color::hex(0x1B1E23FF)) << "ink while not hovered";
  c.app.drawing->zoom = 1.0f;
  const app::ScreenPoint at = app::sheet_to_screen(*c.app.drawing, {0, 0}, {202, 199});
  c.h.move({at[0], at[1]});
  ASSERT_TRUE(note());
  ASSERT_TRUE(c.app.drawing->hovered);
  EXPECT_EQ(c.app.drawing->hovered->kind, app::SheetElementKind::Annotation);
  EXPECT_EQ(note()->color, theme::active_palette().accent().scaled(0.65f));
}

// A view's lines are tessellated once: a steady frame and a pan reuse them (moved by the pan, where a fresh
// build would put them); the zoom, the view's hidden edges shown, or a pan while they are shown (they are
// cut to the canvas), build them anew.
TEST(DrawingView, AViewsLinesAreBuiltOnceAndMovedByAPan) {
  Canvas c;
  doc::Drawing copy = c.app.document->drawings[0];
  doc::DrawingView& view = copy.sheets[0].views[0];
  view.hidden = false;
  const std::uint32_t id = view.id;
  ASSERT_TRUE(app::commit_drawing_change(c.app, copy, "flags", false));
  app::ViewProjection projection;
  projection.lines = {{{{-10, 0}, {10, 0}}, true, 0}, {{{-10, 5}, {10, 5}}, false, 0}};
  projection.min = {-10, 0};
  projection.max = {10, 5};
  const auto setup = io::view_projection_setup(c.app.document->drawings[0].sheets[0], id, false);
  ASSERT_TRUE(setup);
  c.app.drawing->projections[app::projection_slot(io::projection_setup_key(*setup))] =
      std::make_shared<const app::ViewProjection>(projection);
  c.text();
  c.text();
  const auto builds = [&] { return c.app.drawing->view_line_builds; };
  const std::uint64_t first = builds();
  ASSERT_GT(first, 0u);
  c.text();
  EXPECT_EQ(builds(), first) << "a steady frame";
  c.app.drawing->pan[0] += 37.0f;
  c.text();
  EXPECT_EQ(builds(), first) << "a pan";
  const std::vector<ImDrawVert> moved = c.vertices;
  c.app.drawing->zoom *= 2.0f;
  c.text();
  EXPECT_EQ(builds(), first + 1) << "the zoom";
  c.app.drawing->zoom /= 2.0f;
  c.text();
  c.text();
  ASSERT_EQ(builds(), first + 2);
  ASSERT_EQ(c.vertices.size(), moved.size());
  for (std::size_t i = 0; i < moved.size(); ++i) {
    EXPECT_NEAR(c.vertices[i].pos.x, moved[i].pos.x, 1e-3) << i;
    EXPECT_NEAR(c.vertices[i].pos.y, moved[i].pos.y, 1e-3) << i;
  }

  copy = c.app.document->drawings[0];
  copy.sheets[0].views[0].hidden = true;
  ASSERT_TRUE(app::commit_drawing_change(c.app, copy, "flags", false));
  const std::uint64_t before = builds();
  c.text();
  EXPECT_EQ(builds(), before + 1) << "the hidden edges shown";
  c.app.drawing->pan[1] += 20.0f;
  c.text();
  EXPECT_EQ(builds(), before + 2) << "a pan while the hidden edges, cut to the canvas, are shown";
}

// A vertical dimension's text reads along its line, as the export writes it: its glyphs, turned a
// quarter about their anchor, stand taller than wide beside the line.
TEST(DrawingView, AVerticalDimensionsTextIsTurnedWithIt) {
  i18n::LanguageScope english(true);
  Canvas c(doc::DimKind::Vertical);
  c.text();
  c.text();
  const std::optional<pennox::Shape> text = c.text();
  ASSERT_TRUE(text);
  const float width = text->rect.x1 - text->rect.x0, height = text->rect.y1 - text->rect.y0;
  ASSERT_GT(width, 1.5f * height) << "the unturned run is wider than tall";
  // Glyph corners near the anchor: neither the white pixel of fills nor the strip lines are drawn with.
  const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  ImVec4 strips = atlas.TexUvLines[0];
  for (const ImVec4& uv : atlas.TexUvLines)
    strips = {std::min(strips.x, uv.x), std::min(strips.y, uv.y), std::max(strips.z, uv.z), std::max(strips.w, uv.w)};
  const ImVec2 anchor{(text->rect.x0 + text->rect.x1) * 0.5f, text->rect.y0 + text->font.size * 0.8f};
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  int glyph_corners = 0;
  for (const ImDrawVert& v : c.vertices) {
    const bool white = v.uv.x == atlas.TexUvWhitePixel.x && v.uv.y == atlas.TexUvWhitePixel.y;
    const bool strip = v.uv.x >= strips.x && v.uv.x <= strips.z && v.uv.y >= strips.y && v.uv.y <= strips.w;
    if (white || strip || std::abs(v.pos.x - anchor.x) > width || std::abs(v.pos.y - anchor.y) > width) continue;
    ++glyph_corners;
    x0 = std::min(x0, v.pos.x), x1 = std::max(x1, v.pos.x);
    y0 = std::min(y0, v.pos.y), y1 = std::max(y1, v.pos.y);
  }
  ASSERT_GE(glyph_corners, 6 * 4) << "the six glyphs of \"12.345\"";
  EXPECT_GT(y1 - y0, 1.5f * (x1 - x0)) << "turned a quarter";
  EXPECT_LT((x0 + x1) * 0.5f, anchor.x) << "the glyphs' tops toward the left, where the text stands off the line";
}

// A pointer resting over a still sheet asks for no frame: the window sleeps until the next input.
TEST(DrawingView, APointerRestingOverAStillSheetAsksForNoFrame) {
  i18n::LanguageScope english(true);
  Canvas c;
  pennox::RepaintScheduler& repaint = c.h.ctx().repaint();
  c.h.move({450.0f, 300.0f});
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(c.text());
  const pennox::WidgetInfo* canvas = c.h.widget("canvas", "drawing-canvas");
  ASSERT_TRUE(canvas && canvas->hovered) << "the pointer is not over the canvas";
  // What the frames so far asked for is forgotten, and every later ask wakes the window: the next
  // frame's asks are counted.
  repaint.frame_drawn(pennox::RepaintScheduler::Clock::now() + std::chrono::hours(24));
  ASSERT_FALSE(repaint.due(c.h.ctx().now()));
  int wakes = 0;
  repaint.set_wake([&] { ++wakes; });
  ASSERT_TRUE(c.text());
  EXPECT_EQ(wakes, 0) << "the resting pointer asked for another frame";
  repaint.set_wake({});
}

// Typed into the side panel, a detail's radius and a dimension's deviation are each one step named for
// the element, whatever the frames in between.
// A view picked in the browser while a dimension stays selected: the view section's Delete view removes
// the view (and the dimension on it with it), never the dimension alone.
TEST(DrawingPanel, DeleteViewRemovesTheViewWhateverElseIsSelected) {
  i18n::LanguageScope english(true);
  app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
  pennox::Harness h{{1000.0f, 900.0f}};
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  app::new_drawing(app);
  app.drawing->arrangement_pending = false;
  doc::Drawing copy = app.document->drawings[0];
  doc::Sheet& sheet = copy.sheets[0];
  sheet.views.clear();
  const std::uint32_t kept = doc::add_sheet_view(sheet, doc::view_kind::Base{doc::ViewOrientation::Front}, {80, 80}, 1);
  const std::uint32_t gone = doc::add_sheet_view(sheet, doc::view_kind::Base{doc::ViewOrientation::Top}, {250, 80}, 1);
  sheet.annotations.push_back({1, kept, doc::annotation_kind::CenterMark{{0, 0}, 2.0, {}}});
  sheet.annotations.push_back({2, kept, doc::annotation_kind::CenterMark{{10, 0}, 2.0, {}}});
  doc::Dimension d;
  d.id = 1;
  d.view = kept;
  d.refs = {doc::DimRef{{}, doc::dim_target::Annotation{1}}, doc::DimRef{{}, doc::dim_target::Annotation{2}}};
  d.at = {5, 10};
  sheet.dimensions.push_back(std::move(d));
  ASSERT_TRUE(app::commit_drawing_change(app, std::move(copy), "set-up", false));
  app.drawing->selection.dimension = 1;
  app.drawing->selection.view = gone;

  const auto frames = [&](int n) {
    h.frames(n, [&](pennox::Ui& root) {
      pennox::Ui pane = root.child(pennox::Rect{600, 20, 900, 880}, pennox::Layout::column());
      drawing_side_panel(app, pane);
    });
  };
  frames(2);
  const pennox::WidgetInfo* button = h.widget("button", "Delete view");
  ASSERT_TRUE(button);
  const std::size_t steps = app.journal->done.size();
  h.click(button->rect.center());
  frames(2);
  const doc::Sheet& stored = app.document->drawings[0].sheets[0];
  ASSERT_EQ(app.journal->done.size(), steps + 1);
  EXPECT_EQ(doc::step_label(app.journal->done.back()), "Delete view");
  EXPECT_FALSE(doc::find_view(stored, gone)) << "the selected view stays";
  EXPECT_TRUE(doc::find_view(stored, kept));
  EXPECT_EQ(stored.dimensions.size(), 1u) << "the dimension of the other view was deleted";
  EXPECT_FALSE(app.drawing->selection.view);
  EXPECT_EQ(app.drawing->selection.dimension, 1u) << "the dimension's selection is not the view button's";
}

TEST(DrawingPanel, ARadiusOrADeviationTypedIsOneStep) {
  i18n::LanguageScope english(true);
  app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
  pennox::Harness h{{1000.0f, 900.0f}};
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  app::new_drawing(app);
  app.drawing->arrangement_pending = false;
  doc::Drawing copy = app.document->drawings[0];
  doc::Sheet& sheet = copy.sheets[0];
  sheet.views.clear();
  const std::uint32_t base = doc::add_sheet_view(sheet, doc::view_kind::Base{doc::ViewOrientation::Front}, {80, 80}, 1);
  const std::uint32_t detail = doc::add_sheet_view(sheet, doc::view_kind::Detail{base, {0, 0}, 5.0, "B"}, {200, 80}, 2);
  sheet.annotations.push_back({1, base, doc::annotation_kind::CenterMark{{0, 0}, 2.0, {}}});
  sheet.annotations.push_back({2, base, doc::annotation_kind::CenterMark{{10, 0}, 2.0, {}}});
  doc::Dimension d;
  d.id = 1;
  d.view = base;
  d.refs = {doc::DimRef{{}, doc::dim_target::Annotation{1}}, doc::DimRef{{}, doc::dim_target::Annotation{2}}};
  d.at = {5, 10};
  d.tolerance = app::Vec2{0.1, -0.1};
  sheet.dimensions.push_back(std::move(d));
  ASSERT_TRUE(app::commit_drawing_change(app, std::move(copy), "set-up", false));

  const auto frames = [&](int n) {
    h.frames(n, [&](pennox::Ui& root) {
      pennox::Ui pane = root.child(pennox::Rect{600, 20, 900, 880}, pennox::Layout::column());
      drawing_side_panel(app, pane);
    });
  };
  const auto type_into = [&](const std::string& id, const char* text) {
    frames(2);
    // The deviations are drag fields, which open for typing at a click.
    const bool drag = h.widget("drag-field", id) != nullptr;
    const pennox::WidgetInfo* field = h.widget(drag ? "drag-field" : "number-field", id);
    ASSERT_TRUE(field) << id;
    h.click(field->rect.center());
    frames(drag ? 4 : 2);
    h.type(text);
    frames(1);
    h.key(257);  // Enter
    frames(3);
  };
  struct Case {
    const char* what;
    app::DrawingSelection selection;
    std::string field;
    const char* typed;
    const char* step;
  };
  // The upper row ("Ecart superieur") writes the record's second number, the lower row its first.
  const Case cases[] = {
      {"detail radius", {detail, {}, {}, {}}, "detail-radius-" + std::to_string(detail), "0.25", "Edit view"},
      {"upper deviation", {{}, {}, 1, {}}, "dimension-deviation-1-1", "0.25", "Edit dimension"},
      {"lower deviation", {{}, {}, 1, {}}, "dimension-deviation-0-1", "-0.05", "Edit dimension"},
  };
  for (const Case& c : cases) {
    app.drawing->selection = c.selection;
    const std::size_t steps = app.journal->done.size();
    type_into(c.field, c.typed);
    ASSERT_EQ(app.journal->done.size(), steps + 1) << c.what;
    EXPECT_EQ(doc::step_label(app.journal->done.back()), c.step) << c.what;
  }
  const doc::Sheet& stored = app.document->drawings[0].sheets[0];
  EXPECT_EQ(std::get<doc::view_kind::Detail>(doc::find_view(stored, detail)->kind).radius, 0.25);
  EXPECT_EQ(*stored.dimensions[0].tolerance, (doc::Vec2{-0.05, 0.25}));
  EXPECT_EQ(app::dimension_text(stored.dimensions[0], {60.0, false}), "60.00 +0.25/-0.05");

  // Ticked off and on, the tolerance starts again from the symmetric 0.1, shown as such.
  const auto tick = [&] {
    frames(2);
    const pennox::WidgetInfo* box = h.widget("check-box", "dimension-tolerance-1");
    ASSERT_TRUE(box);
    h.click(box->rect.center());
    frames(3);
  };
  tick();
  EXPECT_FALSE(app.document->drawings[0].sheets[0].dimensions[0].tolerance);
  tick();
  const doc::Dimension& ticked = app.document->drawings[0].sheets[0].dimensions[0];
  EXPECT_EQ(*ticked.tolerance, (doc::Vec2{-0.1, 0.1}));
  EXPECT_EQ(app::dimension_text(ticked, {60.0, false}), "60.00 \u00B10.1");

  // Dragged 20 points to the right over several frames, the upper deviation moves by 0.01 a point, in
  // one step.
  frames(2);
  const pennox::WidgetInfo* upper = h.widget("drag-field", "dimension-deviation-1-1");
  ASSERT_TRUE(upper);
  const pennox::Vec2 at = upper->rect.center();
  const std::size_t before = app.journal->done.size();
  h.move(at);
  h.press();
  frames(2);
  for (const float dx : {5.0f, 10.0f, 20.0f}) {
    h.move({at.x + dx, at.y});
    frames(1);
  }
  h.release();
  frames(2);
  EXPECT_EQ(app.journal->done.size(), before + 1);
  EXPECT_EQ(doc::step_label(app.journal->done.back()), "Edit dimension");
  EXPECT_NEAR((*app.document->drawings[0].sheets[0].dimensions[0].tolerance)[1], 0.3, 1e-9);
  EXPECT_NEAR((*app.document->drawings[0].sheets[0].dimensions[0].tolerance)[0], -0.1, 1e-9);

  // The detail's radius drags the same way, 0.1 a point, one step "Edit view"; it never goes below 0.1.
  const auto drag_radius = [&](float dx) {
    app.drawing->selection = {detail, {}, {}, {}};
    frames(2);
    const pennox::WidgetInfo* radius = h.widget("drag-field", "detail-radius-" + std::to_string(detail));
    ASSERT_TRUE(radius);
    const pennox::Vec2 from = radius->rect.center();
    const std::size_t steps = app.journal->done.size();
    h.move(from);
    h.press();
    frames(2);
    for (const float f : {0.25f, 0.5f, 1.0f}) {
      h.move({from.x + f * dx, from.y});
      frames(1);
    }
    h.release();
    frames(2);
    EXPECT_EQ(app.journal->done.size(), steps + 1);
    EXPECT_EQ(doc::step_label(app.journal->done.back()), "Edit view");
  };
  const auto stored_radius = [&] {
    return std::get<doc::view_kind::Detail>(doc::find_view(app.document->drawings[0].sheets[0], detail)->kind).radius;
  };
  drag_radius(20.0f);
  EXPECT_NEAR(stored_radius(), 2.25, 1e-9);
  drag_radius(-60.0f);
  EXPECT_NEAR(stored_radius(), 0.1, 1e-9);
  app.drawing->selection = {{}, {}, 1, {}};

  // The decimals go up by one every four points dragged, a part step cut off, never past 4 nor below 0.
  const auto drag_decimals = [&](std::initializer_list<float> travel) {
    frames(2);
    const pennox::WidgetInfo* decimals = h.widget("drag-field", "dimension-decimals-1");
    EXPECT_TRUE(decimals);
    if (!decimals) return -1;
    const pennox::Vec2 from = decimals->rect.center();
    h.move(from);
    h.press();
    frames(2);
    for (const float dx : travel) {
      h.move({from.x + dx, from.y});
      frames(1);
    }
    h.release();
    frames(2);
    return int(app.document->drawings[0].sheets[0].dimensions[0].precision);
  };
  const int start = app.document->drawings[0].sheets[0].dimensions[0].precision;
  ASSERT_LE(start, 2);
  EXPECT_EQ(drag_decimals({4.0f, 7.0f}), start + 1);
  EXPECT_EQ(drag_decimals({4.0f, 8.0f}), std::min(start + 3, 4));
  EXPECT_EQ(drag_decimals({40.0f, 200.0f}), 4);
  EXPECT_EQ(drag_decimals({-40.0f, -200.0f}), 0);
}

// A note's and a leader's texts are edited in boxes of several lines across the panel: Enter starts a new
// line, and the typing is one step.
TEST(DrawingPanel, NoteAndLeaderTextsTakeSeveralLines) {
  i18n::LanguageScope english(true);
  for (const bool note : {true, false}) {
    SCOPED_TRACE(note ? "note" : "leader");
    app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
    pennox::Harness h{{1000.0f, 900.0f}};
    theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
    app::new_drawing(app);
    app.drawing->arrangement_pending = false;
    doc::Drawing copy = app.document->drawings[0];
    if (note) copy.sheets[0].annotations.push_back({1, 0, doc::annotation_kind::Text{{100, 100}, "", 3.5}});
    else copy.sheets[0].annotations.push_back({1, 0, doc::annotation_kind::Leader{{50, 50}, {80, 60}, ""}});
    ASSERT_TRUE(app::commit_drawing_change(app, std::move(copy), "set-up", false));
    app.drawing->selection.annotation = 1;
    const auto frames = [&](int n) {
      h.frames(n, [&](pennox::Ui& root) {
        pennox::Ui pane = root.child(pennox::Rect{600, 20, 900, 880}, pennox::Layout::column());
        drawing_side_panel(app, pane);
      });
    };
    frames(2);
    const pennox::WidgetInfo* field = h.widget("text-field", "annotation-text-1");
    ASSERT_TRUE(field);
    EXPECT_GT(field->rect.width(), 250.0f) << "across the panel";
    EXPECT_GT(field->rect.height(), 30.0f) << "more than one line high";
    h.click(field->rect.center());
    frames(2);
    const std::size_t steps = app.journal->done.size();
    h.type("M6");
    frames(1);
    h.key(257);  // Enter: a new line, not the end of the edit
    frames(1);
    h.type("x1");
    frames(2);
    EXPECT_EQ(app.journal->done.size(), steps + 1);
    const doc::Annotation& stored = app.document->drawings[0].sheets[0].annotations[0];
    const std::string typed = note ? std::get<doc::annotation_kind::Text>(stored.kind).text
                                   : std::get<doc::annotation_kind::Leader>(stored.kind).text;
    EXPECT_EQ(typed, "M6\nx1");
    if (!note) continue;

    // The note's height drags a tenth of a millimetre a point, as one step, within 1.8 to 20.
    const auto drag_height = [&](std::initializer_list<float> travel) {
      frames(2);
      const pennox::WidgetInfo* height = h.widget("drag-field", "annotation-height-1");
      ASSERT_TRUE(height);
      const pennox::Vec2 from = height->rect.center();
      h.move(from);
      h.press();
      frames(2);
      for (const float dx : travel) {
        h.move({from.x + dx, from.y});
        frames(1);
      }
      h.release();
      frames(2);
    };
    const auto height_now = [&] {
      return std::get<doc::annotation_kind::Text>(app.document->drawings[0].sheets[0].annotations[0].kind).height;
    };
    const std::size_t before = app.journal->done.size();
    drag_height({5.0f, 10.0f, 15.0f});
    EXPECT_NEAR(height_now(), 5.0, 1e-9);
    EXPECT_EQ(app.journal->done.size(), before + 1);
    drag_height({100.0f, 300.0f});
    EXPECT_NEAR(height_now(), 20.0, 1e-9);
    drag_height({-100.0f, -300.0f});
    EXPECT_NEAR(height_now(), 1.8, 1e-9);
  }
}

// Typing into one note's box and then another's, or into two rows of the title block, makes a step for
// each field (each undone alone), while a field's own typing stays one step.
TEST(DrawingPanel, EachFieldTypedIntoIsAStepOfItsOwn) {
  i18n::LanguageScope english(true);
  app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
  pennox::Harness h{{1000.0f, 900.0f}};
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  app::new_drawing(app);
  app.drawing->arrangement_pending = false;
  doc::Drawing copy = app.document->drawings[0];
  for (const std::uint32_t id : {1u, 2u})
    copy.sheets[0].annotations.push_back({id, 0, doc::annotation_kind::Text{{100.0 * id, 100}, "", 3.5}});
  ASSERT_TRUE(app::commit_drawing_change(app, std::move(copy), "set-up", false));
  const auto frames = [&](int n) {
    h.frames(n, [&](pennox::Ui& root) {
      pennox::Ui pane = root.child(pennox::Rect{600, 20, 900, 880}, pennox::Layout::column());
      drawing_side_panel(app, pane);
    });
  };
  const auto type_into = [&](const std::string& field, const std::string& text) {
    frames(2);
    const pennox::WidgetInfo* box = h.widget("text-field", field);
    ASSERT_TRUE(box) << field;
    h.click(box->rect.center());
    frames(2);
    for (const char c : text) {
      h.type(std::string(1, c));
      frames(1);
    }
    frames(1);
  };
  const std::size_t steps = app.journal->done.size();
  const auto note = [&](std::size_t k) {
    return std::get<doc::annotation_kind::Text>(app.document->drawings[0].sheets[0].annotations[k].kind).text;
  };
  app.drawing->selection.annotation = 1;
  type_into("annotation-text-1", "AB");
  app.drawing->selection.annotation = 2;
  type_into("annotation-text-2", "CD");
  app.drawing->selection.annotation.reset();
  const doc::TitleBlock before = app.document->drawings[0].sheets[0].title;
  type_into("title-block-0", "Plate");
  type_into("title-block-2", "Ann");
  ASSERT_EQ(app.journal->done.size(), steps + 4);
  const doc::TitleBlock& title = app.document->drawings[0].sheets[0].title;
  EXPECT_EQ(title.title, before.title + "Plate");
  EXPECT_EQ(title.author, before.author + "Ann");

  ASSERT_TRUE(doc::undo_history_step(*app.journal, *app.document));
  EXPECT_EQ(app.document->drawings[0].sheets[0].title.title, before.title + "Plate");
  EXPECT_EQ(app.document->drawings[0].sheets[0].title.author, before.author);
  ASSERT_TRUE(doc::undo_history_step(*app.journal, *app.document));
  EXPECT_EQ(app.document->drawings[0].sheets[0].title, before);
  ASSERT_TRUE(doc::undo_history_step(*app.journal, *app.document));
  EXPECT_EQ(note(0), "AB");
  EXPECT_EQ(note(1), "");
  ASSERT_TRUE(doc::undo_history_step(*app.journal, *app.document));
  EXPECT_EQ(note(0), "");
}

// A base view's scale box: closed, the view's scale as it is written, also one that is none of the
// thirteen factors; open, the thirteen only, drawn checked only where the factor equals the scale exactly.
// The label field beside it is 60 wide.
TEST(DrawingPanel, TheScaleListHoldsTheThirteenFactors) {
  i18n::LanguageScope english(true);
  const char* factors[] = {"20:1", "10:1", "5:1", "2:1", "1:1", "1:2", "1:5", "1:10", "1:20", "1:50", "1:100", "1:200", "1:500"};
  struct Case {
    double scale;
    const char* closed;
    const char* checked;  // none: no entry checked
  };
  for (const Case& c : {Case{0.5, "1:2", "1:2"}, Case{0.3, "1:3.3333333333333335", nullptr}, Case{2.0000000001, "2:1", nullptr}}) {
    SCOPED_TRACE(c.scale);
    app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
    pennox::Harness h{{1000.0f, 900.0f}};
    theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
    app::new_drawing(app);
    app.drawing->arrangement_pending = false;
    doc::Drawing copy = app.document->drawings[0];
    copy.sheets[0].views.clear();
    const std::uint32_t id = doc::add_sheet_view(copy.sheets[0], doc::view_kind::Base{doc::ViewOrientation::Front}, {80, 80}, c.scale);
    ASSERT_TRUE(app::commit_drawing_change(app, std::move(copy), "set-up", false));
    app.drawing->selection.view = id;
    const auto frames = [&](int n) {
      h.frames(n, [&](pennox::Ui& root) {
        pennox::Ui pane = root.child(pennox::Rect{600, 20, 900, 880}, pennox::Layout::column());
        drawing_side_panel(app, pane);
      });
    };
    frames(2);
    const pennox::WidgetInfo* label = h.widget("text-field", fmt::format("view-label-{}", id));
    ASSERT_TRUE(label);
    EXPECT_NEAR(label->rect.width(), 60.0f, 0.5f);
    const pennox::WidgetInfo* box = h.widget("drop-down", fmt::format("view-scale-{}", id));
    ASSERT_TRUE(box);
    const pennox::Rect closed = box->rect;
    bool shown = false;
    for (const pennox::Shape& s : h.shapes(pennox::ShapeKind::Text))
      shown = shown || (s.text == c.closed && closed.contains(s.rect.center()));
    EXPECT_TRUE(shown) << c.closed;
    h.click(closed.center());
    frames(2);
    for (const char* factor : factors) {
      const pennox::WidgetInfo* entry = h.widget("menu_check", factor);
      ASSERT_TRUE(entry) << factor;
      EXPECT_EQ(entry->selected, c.checked && std::string_view(c.checked) == factor) << factor;
    }
    EXPECT_FALSE(h.widget("menu_check", "1:3.3333333333333335")) << "no entry of its own";
    EXPECT_EQ(app.document->drawings[0].sheets[0].views[0].scale, c.scale) << "opening the list changes nothing";
  }
}

}  // namespace
}  // namespace vx::gui::drawing

namespace vx::gui::drawing {
namespace {

// The browser's two delete buttons are the quiet kind: their texts at 13 points in the secondary text
// colour, as the rows above them, not framed buttons in the primary text.
TEST(DrawingBrowserPane, TheDeleteButtonsAreQuiet) {
  i18n::LanguageScope english(true);
  app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
  pennox::Harness h{{1000.0f, 900.0f}};
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  app::new_drawing(app);
  app.drawing->arrangement_pending = false;
  app::add_sheet(app);
  ASSERT_EQ(app.drawing->active_sheet, 1u);
  h.frames(2, [&](pennox::Ui& root) {
    pennox::Ui pane = root.child(pennox::Rect{0, 0, 300, 880}, pennox::Layout::column());
    drawing_sheets_pane(app, pane);
  });
  for (const char* label : {"Delete this sheet", "Delete drawing"}) {
    int found = 0;
    for (const pennox::Shape& s : h.shapes(pennox::ShapeKind::Text)) {
      if (s.text != label) continue;
      ++found;
      EXPECT_EQ(s.color, theme::active_palette().text_secondary()) << label;
      EXPECT_FLOAT_EQ(s.font.size, 13.0f) << label;
    }
    EXPECT_EQ(found, 1) << label;
  }
}

}  // namespace
}  // namespace vx::gui::drawing
