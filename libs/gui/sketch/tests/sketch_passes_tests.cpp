// The sketch passes as shape lists over a real editor: the dashed and clipped strokes, the
// status colours, the dimensions and glyph chips with the label rectangles they leave for the hit
// tests, the profile fill and the header.
#include "gui/sketch/sketch_passes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "app/sketch/curve_clicks.hpp"
#include "app/sketch/editor.hpp"
#include "app/sketch/profiles.hpp"
#include "app/sketch/sketch_helpers.hpp"
#include "app/sketch/sketch_references.hpp"
#include "app/sketch/sketch_tools.hpp"
#include "app/sketch/sketch_transforms.hpp"
#include "app/sketch/tool_drag.hpp"
#include "pennox/i18n/number.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/theme.hpp"
#include "sketch/model/constraint_info.hpp"
#include "sketch/model/model.hpp"
#include "sketch/tools/shapes.hpp"
#include "tessellate/workspace_helpers.hpp"

namespace vx::gui::sketch {
namespace {

using pennox::Rect;
namespace k = vx::sketch::kind;

class Passes : public ::testing::Test {
 protected:
  void SetUp() override {
    i18n::UI_ENGLISH.store(1);
    theme::PALETTE_INDEX = 0;
    editor = app::new_sketch_editor();  // the 30 × 20 starter rectangle, fully constrained
    prepare();
  }
  void TearDown() override { i18n::UI_ENGLISH.store(0); }
  void prepare() { ASSERT_TRUE(app::prepare_sketch_view(editor, editor.plane, {0, 0, 800, 600})); }
  Painter painter() {
    Painter p;
    p.rect = {0, 0, 800, 600};
    p.measure = [](FontId f, std::string_view t) { return Vec2{0.6f * f.size * static_cast<float>(t.size()), f.size}; };
    return p;
  }
  std::vector<SketchShape> of(const Painter& p, ShapeKind kind) const {
    std::vector<SketchShape> out;
    for (const auto& s : p.shapes.list)
      if (s.kind == kind) out.push_back(s);
    return out;
  }
  Vec2 screen(double u, double v) const {
    const auto s = app::sketch_to_screen(editor, u, v, {0, 0, 800, 600});
    return {s[0], s[1]};
  }
  app::SketchEditor editor;
};

TEST(SketchPath, DashesClipsAndDrawsNothingWithoutInk) {
  const Rect view{0, 0, 100, 100};
  Shapes solid, dashed, none;
  paint_sketch_path(solid, view, {{10, 50}, {70, 50}}, kOrange, 1.6f);
  ASSERT_EQ(solid.list.size(), 1u);
  EXPECT_EQ(solid.list[0].points.size(), 2u);
  // 60 points in dashes of 7 with gaps of 5: five whole periods.
  paint_sketch_path(dashed, view, {{10, 50}, {70, 50}}, kOrange, 1.6f, 7.0f, 5.0f);
  ASSERT_EQ(dashed.list.size(), 5u);
  EXPECT_NEAR(dashed.list[1].points.front().x - dashed.list[0].points.front().x, 12.0f, 1e-4f);
  EXPECT_NEAR(dashed.list[0].points.back().x - dashed.list[0].points.front().x, 7.0f, 1e-4f);
  // A line far off the view is cut at the 32-point margin.
  Shapes cut;
  paint_sketch_path(cut, view, {{-1000, 50}, {1000, 50}}, kOrange, 1.0f);
  ASSERT_EQ(cut.list.size(), 1u);
  EXPECT_NEAR(cut.list[0].points.front().x, -32.0f, 1e-3f);
  EXPECT_NEAR(cut.list[0].points.back().x, 132.0f, 1e-3f);
  paint_sketch_path(none, view, {{10, 50}, {70, 50}}, kOrange, 0.0f);
  paint_sketch_path(none, view, {{10, 50}, {70, 50}}, pennox::kTransparent, 2.0f);
  EXPECT_TRUE(none.list.empty());
}

TEST_F(Passes, SolvedLinesInSuccessSelectedInOrangeUnsolvedInWarning) {
  const theme::Palette& pal = theme::active_palette();
  Painter p = painter();
  entity_pass(editor, p);
  auto paths = of(p, ShapeKind::Path);
  ASSERT_EQ(paths.size(), 4u);  // the rectangle; the axes are not drawn unselected
  for (const auto& s : paths) {
    EXPECT_EQ(s.color, pal.success());
    EXPECT_EQ(s.width, 1.6f);
  }
  app::select_add(editor.selection, {app::SketchItemKind::Line, 2});
  Painter q = painter();
  entity_pass(editor, q);
  paths = of(q, ShapeKind::Path);
  ASSERT_EQ(paths.size(), 4u);
  EXPECT_EQ(paths[0].color, kOrange);
  EXPECT_EQ(paths[0].width, 3.0f);
  // Without a solve nothing is known: every item is in the warning colour.
  app::clear_selection(editor.selection);
  editor.report.reset();
  Painter r = painter();
  entity_pass(editor, r);
  for (const auto& s : of(r, ShapeKind::Path)) EXPECT_EQ(s.color, pal.warning());
  // The four corners are registered, the fixed one drawn as a success dot and a stroke.
  int points = 0;
  for (const auto& reg : r.registry) points += reg.role == "sketch-point";
  EXPECT_EQ(points, 4);
}

TEST_F(Passes, ConstructionAndCenterlinesDashed) {
  editor.sketch.lines[2].construction = true;
  editor.sketch.lines[3].centerline = true;
  editor.sketch.lines[3].construction = true;  // a centerline wins
  Painter p = painter();
  entity_pass(editor, p);
  std::size_t whole = 0;
  float construction_dash = 0, centre_dash = 0;
  const Vec2 a = screen(editor.sketch.points[editor.sketch.lines[2].a.index].pos.x,
                        editor.sketch.points[editor.sketch.lines[2].a.index].pos.y);
  const Vec2 c = screen(editor.sketch.points[editor.sketch.lines[3].a.index].pos.x,
                        editor.sketch.points[editor.sketch.lines[3].a.index].pos.y);
  for (const auto& s : of(p, ShapeKind::Path)) {
    const float len = std::hypot(s.points.back().x - s.points.front().x, s.points.back().y - s.points.front().y);
    if (std::hypot(s.points.front().x - a.x, s.points.front().y - a.y) < 1e-3f) construction_dash = len;
    else if (std::hypot(s.points.front().x - c.x, s.points.front().y - c.y) < 1e-3f) centre_dash = len;
    else if (len > 20.0f) ++whole;
  }
  EXPECT_NEAR(construction_dash, 7.0f, 1e-3f);
  EXPECT_NEAR(centre_dash, 14.0f, 1e-3f);
  EXPECT_EQ(whole, 2u);
  // With the Construction layer hidden the construction line goes; the centerline stays.
  editor.show[static_cast<std::size_t>(app::SketchLayer::Construction)] = false;
  Painter q = painter();
  entity_pass(editor, q);
  bool construction_drawn = false;
  for (const auto& s : of(q, ShapeKind::Path))
    construction_drawn = construction_drawn || std::hypot(s.points.front().x - a.x, s.points.front().y - a.y) < 1e-3f;
  EXPECT_FALSE(construction_drawn);
}

TEST(DimensionText, PrefixesDecimalsAndAngles) {
  i18n::UI_ENGLISH.store(1);
  struct Case {
    vx::sketch::Constraint c;
    double v;
    std::string text;
  };
  const std::vector<Case> cases{
      {k::Length{}, 25.0, "L25.0"},        {k::HorizontalDistance{}, 30.0, "H30.0"},
      {k::VerticalDistance{}, 20.04, "V20.0"}, {k::Diameter{}, 12.5, "\xC3\x98" "12.5"},
      {k::Radius{}, 4.0, "R4.0"},           {k::EllipseMinor{}, 3.0, "r3.0"},
      {k::Angle{}, 90.0, "A90.0\xC2\xB0"},  {k::PointLineDistance{}, 2.0, "D2.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(dimension_label_text(c.c, c.v), c.text);
  i18n::UI_ENGLISH.store(0);
  EXPECT_EQ(dimension_label_text(k::Length{}, 25.0), "L25,0");
}

TEST_F(Passes, DimensionsLeaveTheirLabelsAndReferenceOnesAreNotHit) {
  Painter p = painter();
  dimension_pass(editor, p);
  // The starter's horizontal 30 and vertical 20.
  ASSERT_EQ(editor.label_rects.size(), 2u);
  std::vector<std::string> texts;
  for (const auto& s : of(p, ShapeKind::Text)) texts.push_back(s.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"H30.0", "V20.0"}));
  for (const auto& s : of(p, ShapeKind::Text)) EXPECT_EQ(s.font.size, 11.0f);
  // A horizontal dimension line 18 points above the higher of its two points.
  const Vec2 top = screen(10, 10);
  bool found = false;
  for (const auto& s : of(p, ShapeKind::Segment))
    found = found || (std::abs(s.points[0].y - (top.y - 18.0f)) < 1e-3f && std::abs(s.points[1].y - s.points[0].y) < 1e-3f);
  EXPECT_TRUE(found);

  // A reference length is drawn in parentheses but leaves no label to click.
  editor.sketch.driven.push_back(k::Length{vx::sketch::LineId{2}, 30.0});
  Painter q = painter();
  dimension_pass(editor, q);
  EXPECT_EQ(editor.label_rects.size(), 2u);
  bool driven = false;
  for (const auto& s : of(q, ShapeKind::Text)) driven = driven || s.text == "(L30.0)";
  EXPECT_TRUE(driven);
}

// The label of a vertical dimension lies beyond its line, away from the side it measures and clear of
// that side's glyph chips (centred 9 points off the line, it covered the side).
TEST_F(Passes, AVerticalDimensionsLabelClearsItsLineTheSideAndTheChips) {
  Painter p = painter();
  dimension_pass(editor, p);
  glyph_pass(editor, p);
  std::optional<pennox::Rect> label;
  std::vector<pennox::Rect> chips;
  for (const auto& r : p.registry) {
    if (r.role == "sketch-dimension" && r.label == "V20.0") label = r.rect;
    if (r.role == "sketch-chip") chips.push_back(r.rect);
  }
  ASSERT_TRUE(label);
  ASSERT_FALSE(chips.empty());
  const float side = screen(40, 20).x;  // the starter's right side, which the 20 measures
  EXPECT_GT(label->x0, side + 18.0f) << "the label sits over its dimension line or the side";
  for (const pennox::Rect& c : chips)
    EXPECT_FALSE(c.x0 < label->x1 && label->x0 < c.x1 && c.y0 < label->y1 && label->y0 < c.y1)
        << "a chip under the label";
}

// Two close circles of one size: the second radius label steps below the first instead of covering it.
TEST_F(Passes, LabelsOfCloseCirclesDoNotCoverEachOther) {
  for (const double x : {60.0, 60.6}) {
    const vx::sketch::CircleId c = vx::sketch::add_circle(editor.sketch, vx::sketch::add_point(editor.sketch, x, 20), 4);
    editor.sketch.constraints.push_back(k::Radius{c, 4});
  }
  Painter p = painter();
  dimension_pass(editor, p);
  std::vector<pennox::Rect> radii;
  for (const auto& r : p.registry)
    if (r.role == "sketch-dimension" && r.label == "R4.0") radii.push_back(r.rect);
  ASSERT_EQ(radii.size(), 2u);
  const pennox::Rect& a = radii[0];
  const pennox::Rect& b = radii[1];
  EXPECT_FALSE(a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1) << "the labels overlap";
  EXPECT_EQ(editor.label_rects.size(), 4u);  // the starter's two, and the two radii, each where it is drawn
}

TEST_F(Passes, LabelRectanglesDoNotPileUpWithDimensionsHidden) {
  editor.show[static_cast<std::size_t>(app::SketchLayer::Dimensions)] = false;
  std::size_t chips = 0;
  for (int frame = 0; frame < 3; ++frame) {
    Painter p = painter();
    dimension_pass(editor, p);
    glyph_pass(editor, p);
    if (frame == 0) chips = editor.label_rects.size();
    EXPECT_EQ(editor.label_rects.size(), chips) << frame;  // the chips alone, every frame
    for (const auto& r : editor.label_rects) EXPECT_FALSE(vx::sketch::is_dimensional(editor.sketch.constraints[r.constraint]));
  }
  EXPECT_GT(chips, 0u);
  editor.show[static_cast<std::size_t>(app::SketchLayer::Constraints)] = false;
  Painter p = painter();
  dimension_pass(editor, p);
  glyph_pass(editor, p);
  EXPECT_TRUE(editor.label_rects.empty());
}

TEST_F(Passes, GlyphsAtOnePlaceSpreadSideways) {
  const vx::sketch::LineId side{2};
  editor.sketch.constraints.clear();
  editor.sketch.constraints.push_back(k::Horizontal{side});
  editor.sketch.constraints.push_back(k::Parallel{side, vx::sketch::LineId{4}});
  editor.sketch.constraints.push_back(k::EqualLength{side, vx::sketch::LineId{4}});
  editor.sketch.constraints.push_back(k::Horizontal{editor.sketch.axes.first});  // the axes never
  const auto& l = editor.sketch.lines[side.index];
  const auto a = editor.sketch.points[l.a.index].pos, b = editor.sketch.points[l.b.index].pos;
  const Vec2 anchor = screen((a.x + b.x) / 2, (a.y + b.y) / 2);
  editor.label_rects.clear();
  Painter p = painter();
  glyph_pass(editor, p);
  std::vector<std::pair<std::string, Vec2>> texts;
  for (const auto& s : of(p, ShapeKind::Text)) texts.push_back({s.text, s.points[0]});
  ASSERT_EQ(texts.size(), 3u);
  const char* expected[] = {"H", "//", "="};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(texts[i].first, expected[i]);
    EXPECT_NEAR(texts[i].second.x, anchor.x + 10.0f + 18.0f * static_cast<float>(i) + 3.0f, 1e-3f);
    EXPECT_NEAR(texts[i].second.y, anchor.y - 14.0f + 1.0f, 1e-3f);
    EXPECT_EQ(of(p, ShapeKind::Text)[i].font.size, 9.5f);
  }
  EXPECT_EQ(editor.label_rects.size(), 3u);
}

// A hexagon's five equal sides all name its first side: their chips stand three to a row, in rows above,
// instead of one row running out across the drawing; none covers another.
TEST_F(Passes, AHexagonsChipsStackInShortRows) {
  editor.sketch.constraints.clear();
  ASSERT_EQ(vx::sketch::add_polygon_at_center(editor.sketch, {25, 20}, {25, 28}, 6, false).size(), 6u);
  Painter p = painter();
  glyph_pass(editor, p);
  std::vector<Rect> equal;
  for (const auto& r : p.registry)
    if (r.role == "sketch-chip" && r.label.ends_with(" =")) equal.push_back(r.rect);
  ASSERT_EQ(equal.size(), 5u);
  float left = equal[0].x0, right = equal[0].x1, top = equal[0].y0, bottom = equal[0].y1;
  for (const Rect& r : equal) {
    left = std::min(left, r.x0), right = std::max(right, r.x1);
    top = std::min(top, r.y0), bottom = std::max(bottom, r.y1);
  }
  EXPECT_LE(right - left, 3 * 18.0f);
  EXPECT_GT(bottom - top, 2 * (equal[0].y1 - equal[0].y0));
  for (std::size_t i = 0; i < equal.size(); ++i)
    for (std::size_t j = i + 1; j < equal.size(); ++j)
      EXPECT_FALSE(equal[i].x0 < equal[j].x1 && equal[j].x0 < equal[i].x1 && equal[i].y0 < equal[j].y1 &&
                   equal[j].y0 < equal[i].y1)
          << i << " covers " << j;
}

// A chip moves aside for every earlier one whose anchor lies within 14 points, in the anchor's cell of
// 14 points or a neighbouring one, and for no farther one.
TEST_F(Passes, GlyphsSpreadForNeighboursAcrossCells) {
  editor.sketch.constraints.clear();
  // Short horizontal lines centred on these screen points: 139 and 147 lie in neighbouring cells,
  // 8 apart; 170 is 23 from the nearer.
  for (const float x : {139.0f, 147.0f, 170.0f}) {
    const auto a = app::screen_to_sketch(editor, x - 3.0f, 300.0f, {0, 0, 800, 600});
    const auto b = app::screen_to_sketch(editor, x + 3.0f, 300.0f, {0, 0, 800, 600});
    ASSERT_TRUE(a && b);
    const vx::sketch::PointId pa{editor.sketch.points.size()}, pb{editor.sketch.points.size() + 1};
    editor.sketch.points.push_back({*a, false, {}});
    editor.sketch.points.push_back({*b, false, {}});
    const vx::sketch::LineId l{editor.sketch.lines.size()};
    editor.sketch.lines.push_back({pa, pb, false, false});
    editor.sketch.constraints.push_back(k::Horizontal{l});
  }
  Painter p = painter();
  glyph_pass(editor, p);
  const auto texts = of(p, ShapeKind::Text);
  ASSERT_EQ(texts.size(), 3u);
  const float expected[] = {139.0f + 13.0f, 147.0f + 13.0f + 18.0f, 170.0f + 13.0f};
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(texts[i].points[0].x, expected[i], 1e-2f) << i;
}

// However the anchors crowd, no chip covers another: a wide chip beside its neighbour at one place, a
// chip of an anchor just past the sideways step's reach, a point's chip close under a line's.
TEST_F(Passes, GlyphChipsNeverCoverEachOther) {
  editor.sketch.constraints.clear();
  const auto line_at = [&](float x0, float y0, float x1, float y1) {
    const auto a = app::screen_to_sketch(editor, x0, y0, {0, 0, 800, 600});
    const auto b = app::screen_to_sketch(editor, x1, y1, {0, 0, 800, 600});
    EXPECT_TRUE(a && b);
    const vx::sketch::PointId pa{editor.sketch.points.size()}, pb{editor.sketch.points.size() + 1};
    editor.sketch.points.push_back({*a, false, {}});
    editor.sketch.points.push_back({*b, false, {}});
    editor.sketch.lines.push_back({pa, pb, false, false});
    return vx::sketch::LineId{editor.sketch.lines.size() - 1};
  };
  for (const float x : {139.0f, 147.0f, 170.0f}) editor.sketch.constraints.push_back(k::Horizontal{line_at(x - 3, 300, x + 3, 300)});
  const vx::sketch::LineId l1 = line_at(397, 200, 403, 200), l2 = line_at(400, 190, 400, 210);
  editor.sketch.constraints.push_back(k::Perpendicular{l1, l2});
  editor.sketch.constraints.push_back(k::Collinear{l1, l1});
  editor.sketch.constraints.push_back(k::Horizontal{l1});
  const vx::sketch::LineId l3 = line_at(600, 400, 600, 420);
  editor.sketch.constraints.push_back(k::Vertical{l3});
  const vx::sketch::LineId l4 = line_at(610, 421, 640, 421);
  editor.sketch.constraints.push_back(k::PointOnLine{editor.sketch.lines[l4.index].a, l3});
  Painter p = painter();
  glyph_pass(editor, p);
  std::vector<Rect> chips;
  for (const auto& r : p.registry)
    if (r.role == "sketch-chip") chips.push_back(r.rect);
  ASSERT_EQ(chips.size(), 8u);
  for (std::size_t i = 0; i < chips.size(); ++i)
    for (std::size_t j = i + 1; j < chips.size(); ++j) {
      const Rect& a = chips[i];
      const Rect& b = chips[j];
      EXPECT_FALSE(a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1) << i << " covers " << j;
    }
}

// A label that would land under what stands over the view moves out towards the view's middle: left
// of the view cube at the top right, right of the floating options at the top left, below what spans
// the view; the others stay where they were.
TEST_F(Passes, ALabelMovesOutFromUnderWhatStandsOverTheView) {
  const auto labels = [&](std::vector<Rect> keep_clear) {
    Painter p = painter();
    p.keep_clear = std::move(keep_clear);
    dimension_pass(editor, p);
    std::vector<std::pair<std::string, Rect>> out;
    for (const auto& r : p.registry)
      if (r.role == "sketch-dimension") out.emplace_back(r.label, r.rect);
    return out;
  };
  const auto free = labels({});
  ASSERT_GE(free.size(), 2u);
  const Rect under = free.front().second;
  enum class Way { Left, Right, Below };
  for (const Way way : {Way::Left, Way::Right, Way::Below}) {
    SCOPED_TRACE(static_cast<int>(way));
    // Over the label, reaching to the view's right edge, its left edge, or both.
    const Rect over{way == Way::Left ? under.x0 - 10.0f : 0.0f, under.y0 - 10.0f,
                    way == Way::Right ? under.x1 + 10.0f : 800.0f, under.y1 + 10.0f};
    const auto moved = labels({over});
    ASSERT_EQ(moved.size(), free.size());
    const Rect& r = moved.front().second;
    EXPECT_FALSE(r.x0 < over.x1 && over.x0 < r.x1 && r.y0 < over.y1 && over.y0 < r.y1) << "the label is under it";
    EXPECT_GE(r.x0, 0.0f);
    EXPECT_LE(r.x1, 800.0f);
    switch (way) {
      case Way::Left: EXPECT_LE(r.x1, over.x0); break;
      case Way::Right: EXPECT_GE(r.x0, over.x1); break;
      case Way::Below: EXPECT_GE(r.y0, over.y1); break;
    }
    for (std::size_t i = 1; i < moved.size(); ++i) {
      const Rect& f = free[i].second;
      if (!(f.x0 < over.x1 + 2 && over.x0 < f.x1 + 2 && f.y0 < over.y1 + 2 && over.y0 < f.y1 + 2)) {
        EXPECT_EQ(moved[i].second.x0, f.x0) << moved[i].first;
      }
    }
  }
}

// A slot with its width and end radius dimensioned: the chips of its four tangent joints step clear of
// the dimensions' labels instead of covering them.
TEST_F(Passes, ChipsStepClearOfTheDimensionLabels) {
  for (const double width : {4.0, 6.0, 10.0}) {
    SCOPED_TRACE(width);
    editor = app::new_sketch_editor();
    vx::sketch::Sketch s = editor.sketch;
    const auto ends = vx::sketch::add_slot(s, {60, 10}, {90, 10}, width);
    ASSERT_TRUE(ends);
    s.constraints.push_back(k::ArcRadius{ends->first, width / 2});
    // The slot's two sides: its new lines that are not construction, level from x 60 to 90.
    std::vector<vx::sketch::LineId> sides;
    for (std::size_t l = editor.sketch.lines.size(); l < s.lines.size(); ++l) {
      const auto& line = s.lines[l];
      const auto a = s.points[line.a.index].pos, b = s.points[line.b.index].pos;
      if (!line.construction && std::abs(a.y - b.y) < 1e-9 && std::abs(std::abs(a.x - b.x) - 30.0) < 1e-9)
        sides.push_back(vx::sketch::LineId{l});
    }
    ASSERT_EQ(sides.size(), 2u);
    s.constraints.push_back(k::LineLineDistance{sides[0], sides[1], width});
    app::load_sketch(editor, std::move(s));
    prepare();
    Painter p = painter();
    dimension_pass(editor, p);
    glyph_pass(editor, p);
    std::vector<Rect> labels, chips;
    for (const auto& r : p.registry) {
      if (r.role == "sketch-dimension") labels.push_back(r.rect);
      if (r.role == "sketch-chip") chips.push_back(r.rect);
    }
    ASSERT_GE(chips.size(), 4u);
    ASSERT_GE(labels.size(), 2u);
    for (const Rect& c : chips)
      for (const Rect& l : labels)
        EXPECT_FALSE(c.x0 < l.x1 && l.x0 < c.x1 && c.y0 < l.y1 && l.y0 < c.y1)
            << "a chip at " << c.x0 << "," << c.y0 << " covers the label at " << l.x0 << "," << l.y0;
  }
}

// The Move tool's gizmo over a selection: its arrows thicken under the pointer, a ghost only once the
// move is not zero, the readout only while dragged.
TEST_F(Passes, TheMoveGizmoItsHoverGhostAndReadout) {
  std::uint64_t line = 0;
  while (line == editor.sketch.axes.first.index || line == editor.sketch.axes.second.index) ++line;
  app::select_add(editor.selection, {app::SketchItemKind::Line, line});
  editor.tool = app::SketchTool::Move;
  const auto g = app::move_gizmo_layout(editor, {0, 0, 800, 600});
  ASSERT_TRUE(g);
  const auto widths = [&](const Painter& p, Color c) {
    std::vector<float> out;
    for (const auto& s : of(p, ShapeKind::Segment))
      if (s.color == c) out.push_back(s.width);
    return out;
  };
  const theme::Palette& pal = theme::active_palette();
  Painter still = painter();
  transform_overlay_pass(editor, still, std::nullopt);
  EXPECT_EQ(widths(still, pal.danger()), std::vector<float>{2.0f});
  std::size_t dashed = 0;
  for (const auto& s : still.shapes.list) dashed += s.color == kOrange && s.kind == ShapeKind::Path;
  EXPECT_EQ(dashed, 0u);  // no ghost of a zero move
  EXPECT_TRUE(of(still, ShapeKind::Text).empty());

  Painter hovered = painter();
  const app::ScreenPoint on_x{(g->centre_px[0] + g->x_tip[0]) / 2, (g->centre_px[1] + g->x_tip[1]) / 2};
  transform_overlay_pass(editor, hovered, on_x);
  EXPECT_EQ(widths(hovered, pal.danger()), std::vector<float>{3.5f});

  editor.options.move_dx = 5.0;
  editor.tool_drag.press = 0;
  Painter moved = painter();
  transform_overlay_pass(editor, moved, std::nullopt);
  dashed = 0;
  for (const auto& s : moved.shapes.list) dashed += s.color == kOrange && s.kind == ShapeKind::Path;
  EXPECT_GT(dashed, 0u);
  const auto texts = of(moved, ShapeKind::Text);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "dX 5.00  dY 0.00  0\u00b0");
}

// The Move gizmo's ring lies on the sketch's plane, 46 points about its centre, where its knob and its
// pick are: in a view turned off the plane it is the plane's circle seen aslant, through the knob.
TEST_F(Passes, TheMoveGizmosRingLiesOnTheSketchPlane) {
  std::uint64_t line = 0;
  while (line == editor.sketch.axes.first.index || line == editor.sketch.axes.second.index) ++line;
  app::select_add(editor.selection, {app::SketchItemKind::Line, line});
  editor.tool = app::SketchTool::Move;
  editor.camera.pitch -= 0.6f;
  prepare();
  const auto g = app::move_gizmo_layout(editor, {0, 0, 800, 600});
  ASSERT_TRUE(g);
  Painter p = painter();
  transform_overlay_pass(editor, p, std::nullopt);
  const theme::Palette& pal = theme::active_palette();
  std::optional<SketchShape> ring;
  for (const auto& s : of(p, ShapeKind::Path))
    if (s.color == pal.accent()) ring = s;
  ASSERT_TRUE(ring);
  ASSERT_EQ(ring->points.size(), 65u);
  for (std::size_t i = 0; i < ring->points.size(); i += 4) {
    const double a = 2.0 * std::numbers::pi * double(i) / 64.0;
    const Vec2 on = screen(g->centre.x + 46.0 * g->k * std::cos(a), g->centre.y + 46.0 * g->k * std::sin(a));
    EXPECT_NEAR(ring->points[i].x, on.x, 0.5f) << i;
    EXPECT_NEAR(ring->points[i].y, on.y, 0.5f) << i;
  }
  EXPECT_NEAR(ring->points[8].x, g->knob[0], 0.5f) << "the knob at 45 degrees on the ring";
  EXPECT_NEAR(ring->points[8].y, g->knob[1], 0.5f);
}

// The Scale tool, once its base is set, shows the scaled selection and its factor at the pointer.
TEST_F(Passes, TheScaleGhostShowsItsFactor) {
  std::uint64_t line = 0;
  while (line == editor.sketch.axes.first.index || line == editor.sketch.axes.second.index) ++line;
  app::select_add(editor.selection, {app::SketchItemKind::Line, line});
  editor.tool = app::SketchTool::Scale;
  Painter none = painter();
  transform_overlay_pass(editor, none, app::ScreenPoint{500, 300});
  EXPECT_TRUE(none.shapes.list.empty());  // no base yet
  editor.options.scale_base = vx::sketch::DVec2{0, 0};
  const Vec2 at = screen(10, 0);
  Painter p = painter();
  transform_overlay_pass(editor, p, app::ScreenPoint{at.x, at.y});
  const auto texts = of(p, ShapeKind::Text);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "\u00d7 " + i18n::format_number(app::scale_factor_from(editor, {0, 0}, {10, 0}), 2));
  EXPECT_EQ(of(p, ShapeKind::Circle).size(), 1u);
}

TEST(Profiles, ChainedLoopsAndEvenOddFill) {
  const app::SketchEditor e = app::new_sketch_editor();
  const auto loops = app::profile_loops(e.sketch);
  ASSERT_EQ(loops.size(), 1u);
  EXPECT_EQ(loops[0].size(), 4u);
  // A square with a square hole: the fill covers the ring only.
  auto area = [](const std::vector<Vec2>& tris) {
    double a = 0;
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3)
      a += std::abs((tris[i + 1].x - tris[i].x) * (tris[i + 2].y - tris[i].y) -
                    (tris[i + 2].x - tris[i].x) * (tris[i + 1].y - tris[i].y)) / 2;
    return a;
  };
  const std::vector<Vec2> outer{{0, 0}, {100, 0}, {100, 100}, {0, 100}}, hole{{25, 25}, {75, 25}, {75, 75}, {25, 75}};
  EXPECT_NEAR(area(even_odd_triangles({outer})), 10000.0, 1e-3);
  EXPECT_NEAR(area(even_odd_triangles({outer, hole})), 7500.0, 1e-3);
  // A triangle.
  EXPECT_NEAR(area(even_odd_triangles({{{0, 0}, {100, 0}, {0, 50}}})), 2500.0, 1e-3);
  // An open chain is no profile.
  app::SketchEditor open = app::new_sketch_editor();
  open.sketch.lines.pop_back();
  EXPECT_TRUE(app::profile_loops(open.sketch).empty());
  // Nor is a loop one of whose corners a third line joins; a second closed chain beside the first is.
  app::SketchEditor tee = app::new_sketch_editor();
  auto& s = tee.sketch;
  const auto corner = s.lines.back().b;
  const vx::sketch::PointId tail{s.points.size()};
  s.points.push_back({{s.points[corner.index].pos.x - 10.0, s.points[corner.index].pos.y - 10.0}, false, {}});
  s.lines.push_back({corner, tail, false, false});
  EXPECT_TRUE(app::profile_loops(s).empty());
  app::SketchEditor two = app::new_sketch_editor();
  const std::size_t first = two.sketch.points.size();
  for (const vx::sketch::DVec2 q : {vx::sketch::DVec2{100, 0}, {110, 0}, {105, 10}})
    two.sketch.points.push_back({q, false, {}});
  for (std::size_t i = 0; i < 3; ++i)
    two.sketch.lines.push_back({vx::sketch::PointId{first + i}, vx::sketch::PointId{first + (i + 1) % 3}, false, false});
  const auto both = app::profile_loops(two.sketch);
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0].size() + both[1].size(), 7u);
}

// A loop's corners are the lines' polyline points to the bit, whichever way each line runs: a line's far
// end is its start plus its direction, which need not round to the far point itself.
TEST(Profiles, LoopCornersAreTheLinesPolylinePoints) {
  vx::sketch::Sketch s = vx::sketch::empty_sketch();
  const std::size_t first = s.points.size();
  for (const vx::sketch::DVec2 q : {vx::sketch::DVec2{0.1, 0.7}, {1000.3, 0.2}, {0.3, 777.7}})
    s.points.push_back({q, false, {}});
  const auto at = [&](std::size_t k) { return vx::sketch::PointId{first + k}; };
  const std::size_t line0 = s.lines.size();  // after the axes
  s.lines.push_back({at(0), at(1), false, false});
  s.lines.push_back({at(2), at(1), false, false});  // runs against the loop
  s.lines.push_back({at(2), at(0), false, false});
  std::vector<vx::sketch::DVec2> samples;
  bool rounded = false;
  for (std::size_t i = line0; i < s.lines.size(); ++i) {
    const auto pts = app::sketch_entity_polyline(s, 0, i);
    ASSERT_EQ(pts.size(), 2u);
    samples.insert(samples.end(), pts.begin(), pts.end());
    const vx::sketch::DVec2 b = s.points[s.lines[i].b.index].pos;
    rounded = rounded || pts[1].x != b.x || pts[1].y != b.y;
  }
  ASSERT_TRUE(rounded) << "the fixture must have a far end that rounds";
  const auto loops = app::profile_loops(s);
  ASSERT_EQ(loops.size(), 1u);
  ASSERT_EQ(loops[0].size(), 3u);
  std::vector<vx::sketch::DVec2> expected;
  expected.push_back(samples[0]);  // line 0 forward: its start
  expected.push_back(samples[3]);  // line 1 backward: its far end
  expected.push_back(samples[4]);  // line 2 forward: its start
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(loops[0][k].x, expected[k].x) << k;
    EXPECT_EQ(loops[0][k].y, expected[k].y) << k;
  }
}

// A shape's points read the same whether they are held in place or on the heap, however they were made.
TEST(ShapePoints, HeldAndHeapFormsAgree) {
  const std::vector<Vec2> three{{1, 2}, {3, 4}, {5, 6}};
  ShapePoints grown;
  for (const Vec2 q : three) grown.push_back(q);
  ShapePoints reserved;
  reserved.reserve(8);
  for (const Vec2 q : three) reserved.push_back(q);
  const ShapePoints listed{{1, 2}, {3, 4}, {5, 6}}, moved{std::vector<Vec2>(three)};
  ShapePoints assigned;
  assigned.assign(three.begin(), three.end());
  ShapePoints resized;
  resized.resize(2);
  resized.resize(3);
  for (std::size_t i = 0; i < 3; ++i) resized[i] = three[i];
  const std::initializer_list<const ShapePoints*> all{&grown, &reserved, &listed, &moved, &assigned, &resized};
  for (const ShapePoints* p : all) {
    ASSERT_EQ(p->size(), 3u);
    EXPECT_TRUE(std::equal(p->begin(), p->end(), three.begin()));
    EXPECT_EQ(*p, grown);
  }
  ShapePoints two{{1, 2}, {3, 4}};
  EXPECT_NE(two, grown);
  two.push_back({5, 6});
  EXPECT_EQ(two, grown);
  two.assign(three.begin(), three.begin() + 1);
  EXPECT_EQ(two.size(), 1u);
  EXPECT_EQ(two.back(), (Vec2{1, 2}));
  two.clear();
  EXPECT_TRUE(two.empty());
}

TEST_F(Passes, UnderlayShadesTheRectangleAndMarksTheOrigin) {
  editor.camera.target = {0, 0, 0};
  app::update_view_metrics(editor, {0, 0, 800, 600});
  Painter p = painter();
  underlay_pass(editor, p);
  const auto tris = of(p, ShapeKind::Triangles);
  ASSERT_EQ(tris.size(), 1u);
  EXPECT_EQ(tris[0].color, theme::active_palette().accent().scaled(0.16f));
  bool origin = false;
  for (const auto& s : of(p, ShapeKind::Text)) origin = origin || s.text == "Origin";
  EXPECT_TRUE(origin);
  // Grid lines at most 44 points apart, never more than 401 per axis.
  EXPECT_LE(of(p, ShapeKind::Segment).size(), 2u * 402u + 2u);
}

// Earlier sketches' curves in the secondary accent, a hidden sketch's not at all, the hovered one in
// orange with its name; construction elements only while Project or Intersect is the tool.
TEST_F(Passes, ModelUnderlayDrawsTheReferencesOnOffer) {
  auto refs = std::make_shared<app::SketchReferences>();
  refs->curves.push_back({2, {{12, 15, 0}, {38, 15, 0}}, std::nullopt, std::nullopt, {}, 0.0, "Sketch2 L0"});
  refs->curves.push_back({3, {{12, 25, 0}, {38, 25, 0}}, std::nullopt, std::nullopt, {}, 0.0, "Sketch3 L0"});
  refs->hidden_curve_ids = {3};
  refs->construction.push_back({app::ConstructionKind::Point, {20, 20, 0}, {}, {}, doc::FeatureId{4}, std::nullopt, "Work4"});
  refs->construction.push_back(
      {app::ConstructionKind::Plane, {14, 12, 0}, {20, 0, 0}, {0, 15, 0}, doc::FeatureId{5}, std::nullopt, "Work5"});
  editor.references = refs;
  const Color accent2 = theme::active_palette().colors[25];
  const auto paths_in = [&](const Painter& p, Color c) {
    std::size_t n = 0;
    for (const auto& s : p.shapes.list)
      n += (s.kind == ShapeKind::Path || s.kind == ShapeKind::Segment) && !s.closed && s.color == c;
    return n;
  };
  {
    Painter p = painter();
    model_underlay_pass(editor, p, {});
    EXPECT_EQ(paths_in(p, accent2), 1u);  // the hidden sketch's curve is not drawn
    EXPECT_TRUE(of(p, ShapeKind::Disc).empty());
    EXPECT_TRUE(of(p, ShapeKind::Triangles).empty());
  }
  {
    editor.show[static_cast<std::size_t>(app::SketchLayer::Others)] = false;
    Painter p = painter();
    model_underlay_pass(editor, p, {});
    EXPECT_TRUE(p.shapes.list.empty());
    editor.show[static_cast<std::size_t>(app::SketchLayer::Others)] = true;
  }
  {
    app::set_sketch_tool(editor, app::SketchTool::Project);
    app::SketchModelPick hovered;
    hovered.curve = 0;
    Painter p = painter();
    model_underlay_pass(editor, p, hovered);
    EXPECT_EQ(paths_in(p, accent2), 0u);
    ASSERT_EQ(paths_in(p, kOrange), 1u);
    bool named = false, plane_named = false;
    for (const auto& t : of(p, ShapeKind::Text)) {
      named |= t.text == "Sketch2 L0" && t.color == kOrange;
      plane_named |= t.text == "Work5";
    }
    EXPECT_TRUE(named);
    EXPECT_TRUE(plane_named);
    ASSERT_EQ(of(p, ShapeKind::Triangles).size(), 1u);
    EXPECT_EQ(of(p, ShapeKind::Triangles)[0].color, faded(kOrange, 0.1f));
    // The construction point: a disc and its ring at 70 %.
    bool ring = false;
    for (const auto& c : of(p, ShapeKind::Circle)) ring |= c.radius == 4.0f && c.color == faded(kOrange, 0.7f);
    EXPECT_TRUE(ring);
  }
}

// An earlier sketch's construction curve is offered dashed, 6 on and 4 off, thin and muted; hovered it is
// orange and whole like any other.
TEST_F(Passes, ModelUnderlayDashesConstructionReferences) {
  auto refs = std::make_shared<app::SketchReferences>();
  refs->curves.push_back({2, {{12, 15, 0}, {38, 15, 0}}, std::nullopt, std::nullopt, {}, 0.0, "Sketch2 L0", true});
  editor.references = refs;
  const Color muted = theme::active_palette().text_muted();
  {
    Painter p = painter();
    model_underlay_pass(editor, p, {});
    std::vector<float> lengths;
    for (const auto& s : p.shapes.list) {
      EXPECT_NE(s.color, theme::active_palette().colors[25]) << "not drawn solid";
      if (s.color != muted) continue;
      EXPECT_FLOAT_EQ(s.width, 1.2f);
      float length = 0.0f;
      for (std::size_t i = 0; i + 1 < s.points.size(); ++i)
        length += std::hypot(s.points[i + 1].x - s.points[i].x, s.points[i + 1].y - s.points[i].y);
      lengths.push_back(length);
    }
    ASSERT_GT(lengths.size(), 10u);
    EXPECT_NEAR(lengths.front(), 6.0f, 0.01f);
  }
  {
    app::SketchModelPick hovered;
    hovered.curve = 0;
    Painter p = painter();
    model_underlay_pass(editor, p, hovered);
    std::size_t orange = 0, dashes = 0;
    for (const auto& s : p.shapes.list) {
      orange += s.color == kOrange && s.kind != ShapeKind::Text;
      dashes += s.color == muted;
    }
    EXPECT_EQ(orange, 1u);
    EXPECT_EQ(dashes, 0u);
  }
}

TEST_F(Passes, HeaderLinesAtTheirPlaces) {
  editor.plane_name = "XY plane";
  app::set_sketch_tool(editor, app::SketchTool::Line);
  Painter p = painter();
  header_pass(editor, p);
  const auto texts = of(p, ShapeKind::Text);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "Sketch \xC2\xB7 XY plane");
  EXPECT_EQ(texts[0].points[0], (Vec2{14, 12}));
  EXPECT_EQ(texts[0].font.size, 10.0f);
  EXPECT_EQ(texts[1].points[0], (Vec2{14, 27}));
  EXPECT_EQ(texts[1].font.size, 11.0f);
}

TEST_F(Passes, BoxOutlineDashedOnlyForACrossingBox) {
  editor.box_start = app::ScreenPoint{300, 300};
  Painter window = painter();
  box_pass(editor, window, app::ScreenPoint{400, 350});
  EXPECT_EQ(of(window, ShapeKind::Path).size(), 1u);
  Painter crossing = painter();
  box_pass(editor, crossing, app::ScreenPoint{200, 350});
  EXPECT_GT(of(crossing, ShapeKind::Path).size(), 4u);
}

// The comb shows on the splines selected or with a point selected, on every spline when none is; its teeth
// stand on the convex side, the longest 40 points at scale 1, in the accent colour at 45 %.
TEST_F(Passes, CurvatureCombOnTheChosenSplinesOnTheirConvexSideScaledByItsField) {
  vx::sketch::Sketch& s = editor.sketch;
  // Two arches over the rectangle: each turns right, so its centre of curvature lies below it.
  const auto arch = [&](double x) {
    vx::sketch::add_spline(s, {vx::sketch::add_point(s, x, 30), vx::sketch::add_point(s, x + 15, 40),
                               vx::sketch::add_point(s, x + 30, 30)});
    return s.splines.size() - 1;
  };
  const std::uint64_t first = arch(0), second = arch(50);
  struct Teeth {
    float longest = 0.0f;
    bool up = true;
    std::vector<std::string> listed;
  };
  const auto teeth = [&] {
    Painter p = painter();
    entity_pass(editor, p);
    Teeth t;
    for (const auto& sh : of(p, ShapeKind::Segment)) {
      if (sh.color != theme::active_palette().accent().scaled(0.45f)) continue;
      t.longest = std::max(t.longest, std::hypot(sh.points[1].x - sh.points[0].x, sh.points[1].y - sh.points[0].y));
      t.up = t.up && sh.points[1].y <= sh.points[0].y + 1e-3f;
    }
    for (const Registered& r : p.registry)
      if (r.role == "sketch-comb") t.listed.push_back(r.label);
    return t;
  };
  const std::vector<std::string> both{std::to_string(first), std::to_string(second)};
  EXPECT_TRUE(teeth().listed.empty()) << "the box not ticked";
  editor.curvature_comb = true;
  editor.comb_scale = 1.0;
  const Teeth all = teeth();
  EXPECT_EQ(all.listed, both) << "no spline selected: every one";
  EXPECT_NEAR(all.longest, 40.0f, 0.5f);
  EXPECT_TRUE(all.up);
  app::select_add(editor.selection, {app::SketchItemKind::Spline, second});
  EXPECT_EQ(teeth().listed, std::vector<std::string>{std::to_string(second)});
  app::clear_selection(editor.selection);
  app::select_add(editor.selection, {app::SketchItemKind::Point, s.splines[first].points[1].index});
  EXPECT_EQ(teeth().listed, std::vector<std::string>{std::to_string(first)}) << "a point of it selected";
  editor.comb_scale = 2.5;
  EXPECT_NEAR(teeth().longest, 2.5f * all.longest, 0.5f);
  editor.curvature_comb = false;
  EXPECT_TRUE(teeth().listed.empty());
}

// An open fit-point spline shows its tangent handles in the accent colour: an end's from its point, an inner
// point's from the handle mirrored through it (a dot there), each ending in a filled diamond. Selected, it
// also shows a muted outlined diamond where a handle may be added, dashed from its point.
TEST_F(Passes, TangentHandlesAndTheMarkersWhereOneMayBeAdded) {
  vx::sketch::Sketch& s = editor.sketch;
  const auto a = vx::sketch::add_point(s, 0, 30), b = vx::sketch::add_point(s, 15, 40),
             c = vx::sketch::add_point(s, 30, 30);
  vx::sketch::add_spline(s, {a, b, c});
  const std::uint64_t spline = s.splines.size() - 1;
  s.splines[spline].handles.first = vx::sketch::add_point(s, -5, 35);
  s.splines[spline].inner.push_back({b, vx::sketch::add_point(s, 20, 40)});
  const Color accent = theme::active_palette().accent(), muted = theme::active_palette().text_muted();
  const auto near = [](Vec2 p, Vec2 q) { return std::hypot(p.x - q.x, p.y - q.y) < 0.01f; };
  const auto diamonds = [&](const Painter& p, Color colour) {
    std::vector<Vec2> out;  // the centres of the closed four-cornered outlines
    for (const auto& sh : of(p, ShapeKind::Path))
      if (sh.closed && sh.points.size() == 4 && sh.color == colour && sh.width == 1.2f)
        out.push_back({sh.points[0].x, sh.points[1].y});
    return out;
  };

  Painter p = painter();
  entity_pass(editor, p);
  const auto segment_from_to = [&](Vec2 from, Vec2 to) {
    const auto list = of(p, ShapeKind::Segment);
    return std::any_of(list.begin(), list.end(), [&](const SketchShape& sh) {
      return sh.color == accent && sh.width == 1.2f && near(sh.points[0], from) && near(sh.points[1], to);
    });
  };
  EXPECT_TRUE(segment_from_to(screen(0, 30), screen(-5, 35))) << "the start's handle";
  EXPECT_TRUE(segment_from_to(screen(10, 40), screen(20, 40))) << "the inner handle, from its mirror";
  const auto discs = of(p, ShapeKind::Disc);
  EXPECT_TRUE(std::any_of(discs.begin(), discs.end(), [&](const SketchShape& sh) {
    return sh.color == accent && sh.radius == 2.5f && near(sh.points[0], screen(10, 40));
  }));
  const auto filled = diamonds(p, accent);
  ASSERT_EQ(filled.size(), 2u);
  EXPECT_TRUE(near(filled[0], screen(-5, 35)));
  EXPECT_TRUE(near(filled[1], screen(20, 40)));
  EXPECT_EQ(of(p, ShapeKind::Triangles).size() >= 2, true) << "the diamonds are filled";
  EXPECT_TRUE(diamonds(p, muted).empty()) << "no marker while the spline is not worked on";

  app::select_add(editor.selection, {app::SketchItemKind::Spline, spline});
  Painter selected = painter();
  entity_pass(editor, selected);
  const auto markers = diamonds(selected, muted);
  ASSERT_EQ(markers.size(), 1u) << "the end without a handle";
  const auto spots = app::tangent_handle_markers(editor);
  ASSERT_EQ(spots.size(), 1u);
  EXPECT_TRUE(near(markers[0], screen(spots[0].at.x, spots[0].at.y)));
}

// A snap onto a model edge lights that edge 2 points wide in orange at 60 %: an earlier sketch's curve along
// its own polyline, a construction axis four default extents past both its ends (here across the whole view).
TEST_F(Passes, ASnapOntoAModelEdgeLightsTheEdge) {
  auto refs = std::make_shared<app::SketchReferences>();
  refs->curves.push_back({2, {{12, 15, 0}, {38, 15, 0}}, std::nullopt, std::nullopt, {}, 0.0, "Sketch2 L0"});
  refs->construction.push_back(
      {app::ConstructionKind::Axis, {0, 20, 0}, {4, 20, 0}, {}, doc::FeatureId{6}, std::nullopt, "Axis6"});
  editor.references = refs;
  editor.tool = app::SketchTool::Line;
  const Color lit = kOrange.scaled(0.6f);
  const auto lit_paths = [&](Vec2 pointer) {
    Painter p = painter();
    feedback_pass(editor, p, app::ScreenPoint{pointer.x, pointer.y}, false);
    std::vector<SketchShape> out;
    for (const auto& s : p.shapes.list)
      if ((s.kind == ShapeKind::Path || s.kind == ShapeKind::Segment) && s.color == lit && s.width == 2.0f) out.push_back(s);
    return out;
  };
  const auto span = [](const SketchShape& s) {
    float lo = 1e9f, hi = -1e9f;
    for (const Vec2 q : s.points) lo = std::min(lo, q.x), hi = std::max(hi, q.x);
    return std::pair{lo, hi};
  };
  const auto curve = lit_paths(screen(20, 15.02));
  ASSERT_EQ(curve.size(), 1u) << "on the earlier sketch's curve";
  EXPECT_NEAR(span(curve[0]).first, screen(12, 15).x, 0.5f);
  EXPECT_NEAR(span(curve[0]).second, screen(38, 15).x, 0.5f);
  const auto axis = lit_paths(screen(2, 20.02));
  ASSERT_EQ(axis.size(), 1u) << "on the axis";
  EXPECT_LE(span(axis[0]).first, -31.0f) << "past its start, to the view's clip";
  EXPECT_GE(span(axis[0]).second, 831.0f) << "past its end";
  EXPECT_TRUE(lit_paths(screen(25, 22)).empty()) << "no model edge under the pointer";
}

// The two-click rectangle and circle tools and the third click of the 3-point rectangle show the shape
// the next click makes, not a bare line to the pointer.
TEST_F(Passes, RubberBandsShowTheShapeTheNextClickMakes) {
  editor.show[static_cast<std::size_t>(app::SketchLayer::Snap)] = false;
  struct Case {
    const char* name;
    app::SketchTool tool;
    std::vector<vx::sketch::DVec2> clicks;
    vx::sketch::DVec2 pointer, low, high;  // the outline's extent in the sketch
  };
  using T = app::SketchTool;
  const Case cases[] = {
      {"rectangle", T::Rectangle, {{10, 12}}, {20, 16}, {10, 12}, {20, 16}},
      {"center rectangle", T::RectCenter, {{15, 10}}, {20, 13}, {10, 7}, {20, 13}},
      {"3-point rectangle", T::Rect3, {{10, 10}, {20, 10}}, {15, 14}, {10, 10}, {20, 14}},
      {"2-point circle", T::Circle2, {{10, 10}}, {20, 10}, {10, 5}, {20, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    editor.tool = c.tool;
    editor.clicked = c.clicks;
    Painter p = painter();
    const Vec2 at = screen(c.pointer.x, c.pointer.y);
    feedback_pass(editor, p, app::ScreenPoint{at.x, at.y}, false);
    std::vector<SketchShape> bands;
    for (const auto& s : of(p, ShapeKind::Path))
      if (s.color == theme::active_palette().text_muted() && s.width == 1.2f) bands.push_back(s);
    ASSERT_EQ(bands.size(), 1u);
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (const Vec2 q : bands[0].points) x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    const Vec2 a = screen(c.low.x, c.low.y), b = screen(c.high.x, c.high.y);
    EXPECT_NEAR(x0, std::min(a.x, b.x), 0.5f);
    EXPECT_NEAR(x1, std::max(a.x, b.x), 0.5f);
    EXPECT_NEAR(y0, std::min(a.y, b.y), 0.5f);
    EXPECT_NEAR(y1, std::max(a.y, b.y), 0.5f);
    if (c.tool == T::Circle2) continue;
    // The rectangles' first two sides say their lengths, outside the outline.
    std::vector<std::string> sides;
    for (const auto& s : of(p, ShapeKind::Text))
      if (s.color == kOrange) {
        sides.push_back(s.text);
        const bool outside = s.points[0].x > std::max(a.x, b.x) || s.points[0].x + 0.6f * 11 * s.text.size() < std::min(a.x, b.x) ||
                             s.points[0].y > std::max(a.y, b.y) || s.points[0].y + 11 < std::min(a.y, b.y);
        EXPECT_TRUE(outside) << s.text;
      }
    std::sort(sides.begin(), sides.end());
    const double w = c.high.x - c.low.x, h = c.high.y - c.low.y;
    std::vector<std::string> expected{i18n::format_number(w, 2), i18n::format_number(h, 2)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sides, expected);
  }
}

// After two clicks the three-point tools draw the clicks and the pointer joined, under what the next
// click makes: the whole circle through the three for the circle and the arc alike, the outline for the
// rectangle; clicks in a line draw the joined points alone.
TEST_F(Passes, ThreePointToolsJoinTheClicksAndThePointer) {
  editor.show[static_cast<std::size_t>(app::SketchLayer::Snap)] = false;
  using T = app::SketchTool;
  struct Case {
    const char* name;
    T tool;
    vx::sketch::DVec2 second, pointer;
    bool circle;
  };
  const Case cases[] = {
      {"3-point circle", T::Circle3, {15, 10}, {10, 15}, true},
      {"3-point arc", T::Arc3, {15, 10}, {10, 15}, true},
      {"3-point arc, in a line", T::Arc3, {15, 14}, {25, 18}, false},
      {"3-point rectangle", T::Rect3, {15, 10}, {10, 15}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    editor.tool = c.tool;
    editor.clicked = {{5, 10}, c.second};
    Painter p = painter();
    const Vec2 at = screen(c.pointer.x, c.pointer.y);
    feedback_pass(editor, p, app::ScreenPoint{at.x, at.y}, false);
    const Color muted = theme::active_palette().text_muted();
    const auto near = [](Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y) < 0.5f; };
    const auto joined = [&](Vec2 a, Vec2 b) {
      for (const auto& s : of(p, ShapeKind::Segment))
        if (s.color == muted && s.width == 1.2f && near(s.points[0], a) && near(s.points[1], b)) return true;
      return false;
    };
    EXPECT_TRUE(joined(screen(5, 10), screen(c.second.x, c.second.y))) << "the first click to the second";
    EXPECT_TRUE(joined(screen(c.second.x, c.second.y), at)) << "the second click to the pointer";
    // The shapes drawn in the band's style, beside the straight guides through the pointer.
    std::vector<SketchShape> paths;
    for (const auto& s : of(p, ShapeKind::Path))
      if (s.color == muted && s.width == 1.2f && s.points.size() > 2) paths.push_back(s);
    if (c.tool == T::Rect3) {
      ASSERT_EQ(paths.size(), 1u);
      EXPECT_EQ(paths[0].points.size(), 5u) << "the closed outline";
      continue;
    }
    ASSERT_EQ(paths.size(), c.circle ? 1u : 0u);
    if (!c.circle) continue;
    // Centred (10, 10), radius 5: every point on the rim, and round the whole way.
    const Vec2 centre = screen(10, 10);
    const float r = screen(15, 10).x - centre.x;
    float lowest = 1e9f, highest = -1e9f;
    for (const Vec2 q : paths[0].points) {
      EXPECT_NEAR(std::hypot(q.x - centre.x, q.y - centre.y), r, 0.5f);
      lowest = std::min(lowest, q.y), highest = std::max(highest, q.y);
    }
    EXPECT_NEAR(highest - lowest, 2 * r, 0.5f) << "both sides of the chord";
  }
}

// A circle or an arc under way shows its radius, or for the 2-point and 3-point circles and a polygon's
// circle its diameter, as a dashed orange line toward the pointer and a label 16 points past the rim.
TEST_F(Passes, CircleRubberBandsShowTheirValue) {
  editor.show[static_cast<std::size_t>(app::SketchLayer::Snap)] = false;
  struct Case {
    const char* name;
    app::SketchTool tool;
    vx::sketch::DVec2 click, pointer, centre, rim;
    const char* label;
  };
  const Case cases[] = {
      {"circle", app::SketchTool::Circle, {10, 10}, {14, 13}, {10, 10}, {14, 13}, "R 5.00"},
      {"polygon on its circle", app::SketchTool::Polygon, {10, 10}, {14, 13}, {10, 10}, {14, 13}, "\xC3\x98 10.00"},
      {"3-point circle", app::SketchTool::Circle3, {5, 10}, {10, 15}, {10, 10}, {10, 15}, "\xC3\x98 10.00"},
      {"3-point arc", app::SketchTool::Arc3, {5, 10}, {10, 15}, {10, 10}, {10, 15}, "R 5.00"},
      {"2-point circle", app::SketchTool::Circle2, {10, 10}, {20, 10}, {15, 10}, {20, 10}, "\xC3\x98 10.00"},
      {"arc, its centre placed", app::SketchTool::Arc, {10, 10}, {14, 13}, {10, 10}, {14, 13}, "R 5.00"},
      {"arc, its start placed", app::SketchTool::Arc, {10, 10}, {10, 18}, {10, 10}, {10, 15}, "R 5.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    editor.tool = c.tool;
    editor.clicked = {c.click};
    // The three-point tools' second click, across the circle from the first.
    if (c.tool == app::SketchTool::Circle3 || c.tool == app::SketchTool::Arc3) editor.clicked.push_back({15, 10});
    // The arc's start, 5 from its centre.
    if (c.tool == app::SketchTool::Arc && c.pointer.y == 18) editor.clicked.push_back({15, 10});
    Painter p = painter();
    const Vec2 at = screen(c.pointer.x, c.pointer.y);
    feedback_pass(editor, p, app::ScreenPoint{at.x, at.y}, false);
    std::vector<SketchShape> labels;
    for (const auto& s : of(p, ShapeKind::Text))
      if (s.text == c.label && s.color == kOrange) labels.push_back(s);
    ASSERT_EQ(labels.size(), 1u);
    const Vec2 centre = screen(c.centre.x, c.centre.y), rim = screen(c.rim.x, c.rim.y);
    const float d = std::hypot(rim.x - centre.x, rim.y - centre.y);
    EXPECT_NEAR(labels[0].points[0].x, rim.x + 16 * (rim.x - centre.x) / d, 0.5f);
    EXPECT_NEAR(labels[0].points[0].y, rim.y + 16 * (rim.y - centre.y) / d, 0.5f);
    bool dashed = false;
    for (const auto& s : p.shapes.list)
      dashed = dashed || ((s.kind == ShapeKind::Segment || s.kind == ShapeKind::Path) && s.color == kOrange && s.width == 1.0f);
    EXPECT_TRUE(dashed);
  }
}

// A spline under way: its pending points and the pointer drawn as the curve the tool makes, fine
// sampled, 1.2 wide in the muted colour; an interpolating one passes through the points.
TEST_F(Passes, ASplineUnderWayIsDrawnThroughItsPointsAndThePointer) {
  editor.show[static_cast<std::size_t>(app::SketchLayer::Snap)] = false;
  for (const app::SketchTool tool : {app::SketchTool::Spline, app::SketchTool::ControlSpline}) {
    SCOPED_TRACE(static_cast<int>(tool));
    editor.tool = tool;
    editor.options.spline_degree = 2;
    editor.spline_points = {vx::sketch::add_point(editor.sketch, 14, 15), vx::sketch::add_point(editor.sketch, 20, 24)};
    Painter p = painter();
    const Vec2 at = screen(27, 16);
    feedback_pass(editor, p, app::ScreenPoint{at.x, at.y}, false);
    std::vector<SketchShape> bands;
    for (const auto& s : of(p, ShapeKind::Path))
      if (s.color == theme::active_palette().text_muted() && s.width == 1.2f) bands.push_back(s);
    ASSERT_EQ(bands.size(), 1u);
    ASSERT_GT(bands[0].points.size(), 8u);
    const Vec2 first = screen(14, 15), middle = screen(20, 24);
    EXPECT_NEAR(bands[0].points.front().x, first.x, 0.5f);
    EXPECT_NEAR(bands[0].points.back().x, at.x, 0.5f);
    EXPECT_NEAR(bands[0].points.back().y, at.y, 0.5f);
    float nearest = 1e9f;
    for (std::size_t k = 0; k + 1 < bands[0].points.size(); ++k) {
      const Vec2 a = bands[0].points[k], b = bands[0].points[k + 1];
      const float dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
      const float t = l2 > 0.0f ? std::clamp(((middle.x - a.x) * dx + (middle.y - a.y) * dy) / l2, 0.0f, 1.0f) : 0.0f;
      nearest = std::min(nearest, std::hypot(a.x + t * dx - middle.x, a.y + t * dy - middle.y));
    }
    if (tool == app::SketchTool::Spline) {
      EXPECT_LT(nearest, 0.5f) << "through its middle point";
    }
    else EXPECT_GT(nearest, 1.0f) << "pulled toward its control point only";
    editor.spline_points.clear();
  }
}

// A text is drawn by its glyph outlines, one path per contour: 1.3 wide in the status colour of its
// anchor, 2.4 wide in orange once selected.
TEST_F(Passes, TextsAreDrawnByTheirOutlines) {
  const vx::sketch::PointId anchor = vx::sketch::add_point(editor.sketch, 15, 15);
  const std::size_t text = tessellate::add_text(editor.sketch, anchor, "AB", 5.0);
  const auto outline_paths = [&](Color colour, float width) {
    Painter p = painter();
    entity_pass(editor, p);
    std::size_t n = 0;
    for (const auto& s : of(p, ShapeKind::Path)) n += s.color == colour && s.width == width && s.points.size() > 2;
    return n;
  };
  editor.report.reset();  // no analysis: the warning colour
  EXPECT_GE(outline_paths(theme::active_palette().warning(), 1.3f), 3u);  // A's two contours, B's three
  app::select_add(editor.selection, {app::SketchItemKind::Text, text});
  EXPECT_GE(outline_paths(kOrange, 2.4f), 3u);
  EXPECT_EQ(outline_paths(theme::active_palette().warning(), 1.3f), 0u);
}

// The first edge of a 3-point rectangle or of a polygon on an edge says its length 14 points above its
// middle while the next click is awaited.
TEST_F(Passes, AnEdgeUnderWaySaysItsLength) {
  editor.show[static_cast<std::size_t>(app::SketchLayer::Snap)] = false;
  editor.options.polygon_kind = app::PolygonKind::Edge;
  struct Case {
    const char* name;
    app::SketchTool tool;
    std::vector<vx::sketch::DVec2> clicks;
    vx::sketch::DVec2 pointer, a, b;  // the edge measured
  };
  const Case cases[] = {
      {"3-point rectangle", app::SketchTool::Rect3, {{10, 10}}, {16, 18}, {10, 10}, {16, 18}},
      {"polygon, one click", app::SketchTool::Polygon, {{10, 10}}, {22, 15}, {10, 10}, {22, 15}},
      {"polygon, two clicks", app::SketchTool::Polygon, {{10, 10}, {13, 14}}, {20, 20}, {10, 10}, {13, 14}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    editor.tool = c.tool;
    editor.clicked = c.clicks;
    Painter p = painter();
    const Vec2 at = screen(c.pointer.x, c.pointer.y);
    feedback_pass(editor, p, app::ScreenPoint{at.x, at.y}, false);
    const std::string text = i18n::format_number(std::hypot(c.b.x - c.a.x, c.b.y - c.a.y), 2);
    std::vector<SketchShape> labels;
    for (const auto& s : of(p, ShapeKind::Text))
      if (s.color == kOrange) labels.push_back(s);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].text, text);
    const Vec2 sa = screen(c.a.x, c.a.y), sb = screen(c.b.x, c.b.y);
    const float w = 0.6f * 11 * static_cast<float>(text.size());
    EXPECT_NEAR(labels[0].points[0].x + w / 2, (sa.x + sb.x) / 2, 0.5f);
    EXPECT_NEAR(labels[0].points[0].y + 11.0f / 2, (sa.y + sb.y) / 2 - 14, 0.5f);
  }
}

// The items a tool has picked wear a 7-point orange ring: a point at itself, a line at its middle, a
// circle or an arc at its centre; a spline, which has no such place, none.
TEST_F(Passes, ToolPicksAreRingedWhereTheToolTakesThem) {
  vx::sketch::Sketch s = vx::sketch::empty_sketch();
  const auto point = vx::sketch::add_point(s, 3, 4);
  const auto line = vx::sketch::add_line(s, vx::sketch::add_point(s, 10, 10), vx::sketch::add_point(s, 20, 16));
  const auto circle = vx::sketch::add_circle(s, vx::sketch::add_point(s, -8, 6), 3);
  const auto [arc, start, end] = vx::sketch::add_arc(s, vx::sketch::add_point(s, 5, -9), 2, 0, 1);
  (void)start, (void)end;
  const auto spline = vx::sketch::add_spline(
      s, {vx::sketch::add_point(s, 30, 0), vx::sketch::add_point(s, 33, 4), vx::sketch::add_point(s, 36, 0)});
  app::load_sketch(editor, s);
  prepare();
  editor.tool = app::SketchTool::CircleTan3;
  using K = app::SketchItemKind;
  editor.tool_picks = {{K::Point, point.index}, {K::Line, line.index}, {K::Circle, circle.index}, {K::Arc, arc.index},
                       {K::Spline, spline.index}};
  Painter p = painter();
  feedback_pass(editor, p, std::nullopt, false);
  std::vector<Vec2> rings;
  for (const auto& sh : of(p, ShapeKind::Circle))
    if (sh.radius == 7.0f && sh.color == kOrange && sh.width == 2.0f) rings.push_back(sh.points[0]);
  const std::vector<Vec2> expected{screen(3, 4), screen(15, 13), screen(-8, 6), screen(5, -9)};
  ASSERT_EQ(rings.size(), expected.size());
  for (std::size_t i = 0; i < rings.size(); ++i) {
    EXPECT_NEAR(rings[i].x, expected[i].x, 0.01f) << i;
    EXPECT_NEAR(rings[i].y, expected[i].y, 0.01f) << i;
  }
}

// A slot under way counts its clicks beside the pointer: this click among the three of a straight slot or
// the four of a curved one.
TEST_F(Passes, ASlotUnderWayCountsItsClicks) {
  editor.show[static_cast<std::size_t>(app::SketchLayer::Snap)] = false;
  editor.tool = app::SketchTool::Slot;
  struct Case {
    app::SlotKind kind;
    std::size_t clicks;
    const char* count;
  };
  for (const Case& c : {Case{app::SlotKind::CenterToCenter, 1, "2/3"}, Case{app::SlotKind::Overall, 2, "3/3"},
                        Case{app::SlotKind::ThreePointArc, 2, "3/4"}, Case{app::SlotKind::CenterArc, 1, "2/4"}}) {
    SCOPED_TRACE(c.count);
    editor.options.slot_kind = c.kind;
    editor.clicked.assign(c.clicks, vx::sketch::DVec2{10, 10});
    editor.clicked.back() = {12, 10};
    Painter p = painter();
    const Vec2 at = screen(20, 17);
    feedback_pass(editor, p, app::ScreenPoint{at.x, at.y}, false);
    std::vector<SketchShape> counts;
    for (const auto& s : of(p, ShapeKind::Text))
      if (s.text == c.count) counts.push_back(s);
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_NEAR(counts[0].points[0].x, at.x + 14, 0.01f);
    EXPECT_NEAR(counts[0].points[0].y, at.y + 14, 0.01f);
  }
}

// With its two lines picked, the 2-tangent circle shows the circle the placing click would make, and its
// diameter.
TEST_F(Passes, TheTangentCircleShowsBeforeItsPlacingClick) {
  vx::sketch::Sketch s = vx::sketch::empty_sketch();
  const auto bottom = vx::sketch::add_line(s, vx::sketch::add_point(s, 0, 0), vx::sketch::add_point(s, 40, 0));
  const auto top = vx::sketch::add_line(s, vx::sketch::add_point(s, 0, 10), vx::sketch::add_point(s, 40, 10));
  app::load_sketch(editor, s);
  prepare();
  editor.show[static_cast<std::size_t>(app::SketchLayer::Snap)] = false;
  editor.tool = app::SketchTool::CircleTan2;
  editor.tool_picks = {{app::SketchItemKind::Line, bottom.index}, {app::SketchItemKind::Line, top.index}};
  Painter p = painter();
  const Vec2 at = screen(20, 4);
  feedback_pass(editor, p, app::ScreenPoint{at.x, at.y}, false);
  std::vector<SketchShape> circles;
  for (const auto& sh : of(p, ShapeKind::Path))
    if (sh.color == Color{192, 112, 26, 204} && sh.width == 1.6f) circles.push_back(sh);
  ASSERT_EQ(circles.size(), 1u);
  // The circle a click there builds.
  const auto made = vx::sketch::tangent_circle_geometry(editor.sketch, {bottom, top}, {20, 4});
  ASSERT_TRUE(made);
  float y0 = 1e9f, y1 = -1e9f;
  for (const Vec2 q : circles[0].points) y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
  const Vec2 high = screen(made->center.x, made->center.y + made->radius), low = screen(made->center.x, made->center.y - made->radius);
  EXPECT_NEAR(y0, std::min(high.y, low.y), 0.5f);
  EXPECT_NEAR(y1, std::max(high.y, low.y), 0.5f);
  bool diameter = false;
  for (const auto& sh : of(p, ShapeKind::Text))
    diameter = diameter || sh.text == "\xC3\x98 " + i18n::format_number(2 * made->radius, 2);
  EXPECT_TRUE(diameter);
}

// The extent of the rubber bands (muted, 1.2 points) and the value labels of one frame.
struct BandsAndValues {
  float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
  std::vector<std::string> values;
};
BandsAndValues bands_and_values(const Painter& p) {
  BandsAndValues out;
  for (const auto& s : p.shapes.list)
    if (s.kind == ShapeKind::Path && s.color == theme::active_palette().text_muted() && s.width == 1.2f)
      for (const Vec2 q : s.points)
        out.x0 = std::min(out.x0, q.x), out.x1 = std::max(out.x1, q.x), out.y0 = std::min(out.y0, q.y), out.y1 = std::max(out.y1, q.y);
  for (const auto& r : p.registry)
    if (r.role == "sketch-preview-value") out.values.push_back(r.label);
  std::sort(out.values.begin(), out.values.end());
  return out;
}

// A sketch whose view shows -25..25 both ways: two loose points at its corners.
vx::sketch::Sketch framed_sketch() {
  vx::sketch::Sketch s = vx::sketch::empty_sketch();
  (void)vx::sketch::add_point(s, -25, -25);
  (void)vx::sketch::add_point(s, 25, 25);
  return s;
}

// From a picked line end, the tangent arc tool shows the arc its end click makes and that arc's radius.
TEST_F(Passes, TheTangentArcShowsTheArcItsEndClickMakes) {
  vx::sketch::Sketch s = framed_sketch();
  const auto end = vx::sketch::add_point(s, 10, 0);
  (void)vx::sketch::add_line(s, vx::sketch::add_point(s, 0, 0), end);
  app::load_sketch(editor, s);
  prepare();
  editor.show[static_cast<std::size_t>(app::SketchLayer::Snap)] = false;
  editor.tool = app::SketchTool::ArcTangent;
  editor.tool_picks = {{app::SketchItemKind::Point, end.index}};
  Painter p = painter();
  const Vec2 at = screen(10, 10);
  feedback_pass(editor, p, app::ScreenPoint{at.x, at.y}, false);
  // The half circle about (10, 5) on the line's left, as a click there builds it.
  const BandsAndValues arc = bands_and_values(p);
  const Vec2 low = screen(10, 0), high = screen(15, 10);
  EXPECT_NEAR(arc.x0, low.x, 0.5f);
  EXPECT_NEAR(arc.x1, high.x, 0.5f);
  EXPECT_NEAR(arc.y0, std::min(low.y, high.y), 0.5f);
  EXPECT_NEAR(arc.y1, std::max(low.y, high.y), 0.5f);
  EXPECT_EQ(arc.values, std::vector<std::string>{"R 5.00"});
  vx::sketch::Sketch built = editor.sketch;
  const auto made = vx::sketch::add_tangent_arc(built, end, {10, 10});
  ASSERT_TRUE(made);
  EXPECT_NEAR(built.arcs[made->index].radius, 5.0, 1e-9);
}

// A slot under way shows what the next click makes: the length (or the arc's radius) from its first
// click, the arc of a curved slot from its second, then the whole slot with its length or radius and its
// width.
TEST_F(Passes, ASlotUnderWayShowsItsShapeAndValues) {
  app::load_sketch(editor, framed_sketch());
  prepare();
  editor.show[static_cast<std::size_t>(app::SketchLayer::Snap)] = false;
  editor.tool = app::SketchTool::Slot;
  using S = app::SlotKind;
  struct Case {
    const char* name;
    S kind;
    std::vector<vx::sketch::DVec2> clicks;
    vx::sketch::DVec2 pointer;
    std::vector<std::string> values;  // sorted
    std::optional<std::array<double, 4>> extent = std::nullopt;  // x0, y0, x1, y1 in the sketch
  };
  const std::string d = "\xC3\x98 ";
  const Case cases[] = {
      {"centre to centre, its length", S::CenterToCenter, {{0, 0}}, {8, 6}, {"L 10.00"}},
      {"centre point, the whole length", S::CenterPoint, {{0, 0}}, {8, 6}, {"L 20.00"}},
      {"centre arc, its radius", S::CenterArc, {{0, 0}}, {8, 6}, {"R 10.00"}},
      {"three-point arc, nothing yet", S::ThreePointArc, {{0, 0}}, {8, 6}, {}},
      {"centre arc under way", S::CenterArc, {{0, 0}, {10, 0}}, {0, 5}, {"R 10.00"}, std::array{0.0, 0.0, 10.0, 10.0}},
      {"three-point arc under way", S::ThreePointArc, {{10, 0}, {-10, 0}}, {0, 10}, {"R 10.00"}, std::array{-10.0, 0.0, 10.0, 10.0}},
      {"centre to centre", S::CenterToCenter, {{0, 0}, {20, 0}}, {10, 3}, {"L 20.00", d + "6.00"}, std::array{-3.0, -3.0, 23.0, 3.0}},
      {"overall", S::Overall, {{0, 0}, {20, 0}}, {10, 3}, {"L 14.00", d + "6.00"}, std::array{0.0, -3.0, 20.0, 3.0}},
      {"centre point", S::CenterPoint, {{10, 0}, {20, 0}}, {10, 3}, {"L 20.00", d + "6.00"}, std::array{-3.0, -3.0, 23.0, 3.0}},
      {"centre arc", S::CenterArc, {{0, 0}, {10, 0}, {0, 10}}, {12, 0}, {"R 10.00", d + "4.00"}, std::array{-2.0, -2.0, 12.0, 12.0}},
      {"three-point arc", S::ThreePointArc, {{10, 0}, {-10, 0}, {0, 10}}, {0, 12}, {"R 10.00", d + "4.00"}, std::array{-12.0, -2.0, 12.0, 12.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    editor.options.slot_kind = c.kind;
    editor.clicked = c.clicks;
    Painter p = painter();
    const Vec2 at = screen(c.pointer.x, c.pointer.y);
    feedback_pass(editor, p, app::ScreenPoint{at.x, at.y}, false);
    const BandsAndValues got = bands_and_values(p);
    std::vector<std::string> values;
    for (const std::string& v : got.values)
      if (v.find('/') == std::string::npos) values.push_back(v);  // the click count is another test's
    EXPECT_EQ(values, c.values);
    if (!c.extent) continue;
    const auto [x0, y0, x1, y1] = *c.extent;
    const Vec2 a = screen(x0, y0), b = screen(x1, y1);
    EXPECT_NEAR(got.x0, std::min(a.x, b.x), 0.5f);
    EXPECT_NEAR(got.x1, std::max(a.x, b.x), 0.5f);
    EXPECT_NEAR(got.y0, std::min(a.y, b.y), 0.5f);
    EXPECT_NEAR(got.y1, std::max(a.y, b.y), 0.5f);
  }
}

// The ellipse under way: its major axis and radius from the centre click, then the ellipse the third click
// makes with both radii and its size beside the pointer, the tool's fixed radii applied as the clicks apply
// them; a pointer at the major end's height takes its distance to the axis as the minor radius.
TEST_F(Passes, TheEllipseUnderWayShowsItsRadiiAndSize) {
  app::load_sketch(editor, framed_sketch());
  prepare();
  editor.show[static_cast<std::size_t>(app::SketchLayer::Snap)] = false;
  editor.tool = app::SketchTool::Ellipse;
  struct Case {
    const char* name;
    std::vector<vx::sketch::DVec2> clicks;
    vx::sketch::DVec2 pointer;
    std::optional<double> major, minor;  // fixed radii
    std::vector<std::string> values;     // sorted
    double b = 0.0;                      // the ellipse's minor radius, none drawn when 0
  };
  const std::string x = " \xC3\x97 ";
  const Case cases[] = {
      {"major axis", {{0, 0}}, {8, 6}, {}, {}, {"R 10.00"}},
      {"fixed major", {{0, 0}}, {8, 6}, 5.0, {}, {"R 5.00"}},
      {"third click", {{0, 0}, {10, 0}}, {0, 4}, {}, {}, {"20.00" + x + "8.00", "R 10.00", "r 4.00"}, 4.0},
      {"at the major end", {{0, 0}, {10, 0}}, {10, 2}, {}, {}, {"20.00" + x + "4.00", "R 10.00", "r 2.00"}, 2.0},
      {"fixed minor", {{0, 0}, {10, 0}}, {2, -1}, {}, 3.0, {"20.00" + x + "6.00", "R 10.00", "r 3.00"}, 3.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    editor.options.ellipse_radius_fixed[0] = c.major.has_value();
    editor.options.ellipse_radii[0] = c.major.value_or(0.0);
    editor.options.ellipse_radius_fixed[1] = c.minor.has_value();
    editor.options.ellipse_radii[1] = c.minor.value_or(0.0);
    editor.clicked = c.clicks;
    Painter p = painter();
    const Vec2 at = screen(c.pointer.x, c.pointer.y);
    feedback_pass(editor, p, app::ScreenPoint{at.x, at.y}, false);
    const BandsAndValues got = bands_and_values(p);
    EXPECT_EQ(got.values, c.values);
    if (c.b == 0.0) continue;
    const Vec2 top = screen(0, c.b), bottom = screen(0, -c.b);
    EXPECT_NEAR(got.y0, std::min(top.y, bottom.y), 0.5f);
    EXPECT_NEAR(got.y1, std::max(top.y, bottom.y), 0.5f);
    for (const auto& s : of(p, ShapeKind::Text)) {
      if (s.text.find(x) != std::string::npos) {
        EXPECT_NEAR(s.points[0].x, at.x + 14, 0.01f);
      }
    }
  }
}

// After its two ends the conic shows the curve the apex click makes with the tool's rho, and its control
// polygon dashed.
TEST_F(Passes, TheConicUnderWayShowsTheCurveAndItsControlPolygon) {
  app::load_sketch(editor, framed_sketch());
  prepare();
  editor.show[static_cast<std::size_t>(app::SketchLayer::Snap)] = false;
  editor.tool = app::SketchTool::Conic;
  editor.options.conic_rho = 0.5;
  editor.clicked = {{0, 0}, {20, 0}};
  Painter p = painter();
  const Vec2 at = screen(10, 10);
  feedback_pass(editor, p, app::ScreenPoint{at.x, at.y}, false);
  std::size_t dashes = 0;
  std::optional<SketchShape> curve;
  for (const auto& s : of(p, ShapeKind::Path)) {
    if (s.color != theme::active_palette().text_muted() || s.width != 1.2f) continue;
    if (s.points.size() > 8) curve = s;
    else ++dashes;
  }
  ASSERT_TRUE(curve);
  EXPECT_GT(dashes, 4u) << "the control polygon in dashes";
  // A parabola (rho 0.5): from end to end, its shoulder halfway from the chord to the apex.
  const Vec2 a = screen(0, 0), b = screen(20, 0), shoulder = screen(10, 5);
  EXPECT_NEAR(curve->points.front().x, a.x, 0.5f);
  EXPECT_NEAR(curve->points.back().x, b.x, 0.5f);
  float top = 1e9f;
  for (const Vec2 q : curve->points) top = std::min(top, q.y);
  EXPECT_NEAR(top, shoulder.y, 0.5f);
}

// The open-end analysis, once its layer is shown: a danger ring at each open end and its line at the view's
// bottom left, in the success colour while there is none.
TEST_F(Passes, TheOpenEndAnalysisRingsTheOpenEndsAndSaysHowMany) {
  const auto analysis = [&](std::vector<SketchShape>* rings) {
    Painter p = painter();
    underlay_pass(editor, p);
    if (rings)
      for (const auto& sh : of(p, ShapeKind::Circle))
        if (sh.radius == 7.0f && sh.color == theme::active_palette().danger() && sh.width == 2.0f) rings->push_back(sh);
    const auto texts = of(p, ShapeKind::Text);
    const auto line = std::find_if(texts.begin(), texts.end(), [](const SketchShape& t) { return t.text.starts_with("Analysis"); });
    return line == texts.end() ? SketchShape{} : *line;
  };
  EXPECT_TRUE(analysis(nullptr).text.empty()) << "the layer starts hidden";
  editor.show[static_cast<std::size_t>(app::SketchLayer::OpenEnds)] = true;
  const SketchShape none = analysis(nullptr);
  EXPECT_EQ(none.text, "Analysis: no open end") << "the starter rectangle is closed";
  EXPECT_EQ(none.color, theme::active_palette().success());
  EXPECT_EQ(none.font.size, 12.0f);
  EXPECT_NEAR(none.points[0].x, 14.0f, 1e-3f);

  vx::sketch::Sketch& s = editor.sketch;
  vx::sketch::add_line(s, vx::sketch::add_point(s, 50, 0), vx::sketch::add_point(s, 60, 10));
  std::vector<SketchShape> rings;
  const SketchShape two = analysis(&rings);
  EXPECT_EQ(two.text, "Analysis: 2 open end(s)");
  EXPECT_EQ(two.color, theme::active_palette().danger());
  ASSERT_EQ(rings.size(), 2u);
  for (const Vec2 end : {screen(50, 0), screen(60, 10)})
    EXPECT_TRUE(std::any_of(rings.begin(), rings.end(), [&](const SketchShape& r) {
      return std::hypot(r.points[0].x - end.x, r.points[0].y - end.y) < 0.01f;
    }));
  i18n::UI_ENGLISH.store(0);
  EXPECT_EQ(analysis(nullptr).text, "");
  {
    Painter p = painter();
    underlay_pass(editor, p);
    const auto texts = of(p, ShapeKind::Text);
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                            [](const SketchShape& t) { return t.text == "Analyse : 2 extremite(s) ouverte(s)"; }));
  }
  i18n::UI_ENGLISH.store(1);
}

}  // namespace
}  // namespace vx::gui::sketch
