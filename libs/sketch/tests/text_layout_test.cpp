/*
 * Checks how text becomes outlines, from scaling and closing single glyph contours, through pen
 * positions and line breaks, to placement straight or along a polyline. Most layout tests compare
 * two outlines point by point: one layout is the reference and the other must equal it after a
 * known map, so few raw coordinates are written down. Expected widths come from the font units of
 * the embedded Geist faces times height / 710. Placement along bends and circles uses a hand-made
 * probe glyph instead, which keeps those numbers independent of the font.
 */
#include "sketch/text/layout.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <thread>

#include "tool_fixtures.hpp"

namespace vx::sketch {
namespace {

using outline::Cubic;
using outline::Line;
using outline::Quad;

// No sketch exists in these tests, so the anchor id is only a filler: the layout calls get the
// anchor's position as separate coordinates.
Text text_of(std::string content, double height = 10) { return testing::make_text(PointId(0), std::move(content), height); }

// Every point of every segment, in order.
std::vector<DVec2> all_points(const std::vector<OutlineContour>& contours) {
  // A joint between two segments appears twice, as the end of one and the start of the next: a
  // closed triangle gives six points, not three.
  std::vector<DVec2> out;
  for (const OutlineContour& c : contours)
    for (const OutlineSegment& s : c)
      std::visit(
          [&](const auto& seg) {
            using S = std::decay_t<decltype(seg)>;
            if constexpr (std::is_same_v<S, Line>) out.insert(out.end(), {seg.start, seg.end});
            else if constexpr (std::is_same_v<S, Quad>) out.insert(out.end(), {seg.start, seg.control, seg.end});
            else out.insert(out.end(), {seg.start, seg.control1, seg.control2, seg.end});
          },
          s);
  return out;
}

// The outline of `b` is the outline of `a` with every point mapped by f.
void expect_mapped(const std::vector<OutlineContour>& a, const std::vector<OutlineContour>& b,
                   const std::function<DVec2(DVec2)>& f) {
  // The shapes are compared first so that the two flat point lists below line up index by index. A
  // failed ASSERT returns from this helper only; the calling test carries on.
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(a[i].size(), b[i].size());
    for (std::size_t j = 0; j < a[i].size(); ++j) EXPECT_EQ(a[i][j].index(), b[i][j].index());
  }
  const auto pa = all_points(a), pb = all_points(b);
  for (std::size_t i = 0; i < pa.size(); ++i) {
    const DVec2 m = f(pa[i]);
    EXPECT_NEAR(m.x, pb[i].x, 1e-9) << "point " << i;
    EXPECT_NEAR(m.y, pb[i].y, 1e-9) << "point " << i;
  }
}

// Passing no polyline gives straight placement even when t.path is set, so the path tests can use
// the same text as their own reference.
std::vector<OutlineContour> straight(const Text& t, double x = 0, double y = 0) {
  return layout_text_outline(t, x, y, std::nullopt);
}

// Font units go in and scaled, shifted contours come out. take_contours also finishes a contour
// that was never closed explicitly, as the triangle case shows.
TEST(GlyphOutlineBuilder, ContoursAreClosedAndDegenerateOnesDropped) {
  struct Case {
    const char* name;
    std::function<void(GlyphOutlineBuilder&)> draw;
    std::vector<OutlineContour> expected;
  };
  const std::vector<Case> cases{
      {"triangle closes with a line",
       [](GlyphOutlineBuilder& b) {
         // At scale 0.1 the corners become (0, 0), (1, 0) and (0, 1). Only two lines are drawn;
         // the third, from (0, 1) back to the start, has to be added.
         b.outline_move_to(0, 0);
         b.outline_line_to(10, 0);
         b.outline_line_to(0, 10);
       },
       {{Line{{0, 0}, {1, 0}}, Line{{1, 0}, {0, 1}}, Line{{0, 1}, {0, 0}}}}},
      {"points within 1e-9 draw nothing",
       [](GlyphOutlineBuilder& b) {
         b.outline_move_to(0, 0);
         b.outline_line_to(0, 0);
         b.outline_line_to(0, 0);
         b.outline_close();
       },
       {}},
      {"short steps that end as one straight segment are dropped",
       [](GlyphOutlineBuilder& b) {
         // Each step is 8e-10 long, under the 1e-9 threshold, but the end lies 1.6e-9 from the
         // start, which is over it. The contour must still vanish, as a single straight segment
         // encloses nothing.
         b.outline_move_to(0, 0);
         b.outline_line_to(8e-10f, 0);
         b.outline_line_to(16e-10f, 0);
       },
       {}},
      {"a quad back to its start stays alone",
       [](GlyphOutlineBuilder& b) {
         // One curved segment that returns to its start can enclose an area, so it is kept, and no
         // zero-length closing line follows it.
         b.outline_move_to(0, 0);
         b.outline_quad_to(10, 10, 0, 0);
       },
       {{Quad{{0, 0}, {1, 1}, {0, 0}}}}},
      {"a quad ending elsewhere gets a closing line; move starts a new contour",
       [](GlyphOutlineBuilder& b) {
         // The second move comes without a close, so it must finish the quad's contour with the
         // line from (2, 0) to (0, 0). The cubic ends where it began and gets no line.
         b.outline_move_to(0, 0);
         b.outline_quad_to(10, 10, 20, 0);
         b.outline_move_to(0, 0);
         b.outline_cubic_to(0, 10, 10, 10, 0, 0);
       },
       {{Quad{{0, 0}, {1, 1}, {2, 0}}, Line{{2, 0}, {0, 0}}}, {Cubic{{0, 0}, {0, 1}, {1, 1}, {0, 0}}}}},
  };
  for (const Case& c : cases) {
    GlyphOutlineBuilder b(0.1, {0, 0});
    // The case is recognised by the start of its name, so renaming it changes its scale. It needs
    // scale 1: at 0.1 the whole run would shrink to 1.6e-10 and no longer exceed the threshold.
    if (std::string(c.name).starts_with("short")) b = GlyphOutlineBuilder(1.0, {0, 0});
    c.draw(b);
    const auto got = b.take_contours();
    const auto pg = all_points(got), pe = all_points(c.expected);
    ASSERT_EQ(got.size(), c.expected.size()) << c.name;
    ASSERT_EQ(pg.size(), pe.size()) << c.name;
    for (std::size_t i = 0; i < pg.size(); ++i) {
      EXPECT_NEAR(pg[i].x, pe[i].x, 1e-12) << c.name;
      EXPECT_NEAR(pg[i].y, pe[i].y, 1e-12) << c.name;
    }
  }
  // The offset is added after scaling: 2 * (1, 1) + (5, 1) = (7, 3). Adding it first would give
  // (12, 4).
  GlyphOutlineBuilder shifted(2, {5, 1});
  shifted.outline_move_to(1, 1);
  shifted.outline_quad_to(2, 2, 3, 1);
  EXPECT_EQ(all_points(shifted.take_contours()).front(), (DVec2{7, 3}));
}

TEST(TextScale, CapitalHeightOrSevenTenthsOfAnEm) {
  EXPECT_DOUBLE_EQ(text_scale(1000, 710, 10), 10.0 / 710);
  // Without a capital height, 0.7 of the em stands in: 0.7 * 2048 = 1433.6 units.
  EXPECT_DOUBLE_EQ(text_scale(2048, std::nullopt, 10), 10.0 / (0.7 * 2048));
  // A capital height of zero counts as absent, which avoids dividing by zero: 0.7 * 1000 = 700.
  EXPECT_DOUBLE_EQ(text_scale(1000, 0, 7), 7.0 / 700);
  // Zero and negative heights are raised to 1e-6, so the scale stays positive and the outline is
  // never mirrored.
  EXPECT_DOUBLE_EQ(text_scale(1000, 710, 0), 1e-6 / 710);
  EXPECT_DOUBLE_EQ(text_scale(1000, 710, -3), 1e-6 / 710);
}

TEST(TextLayout, GlyphsFollowThePenAndLines) {
  const auto ab = layout_text_glyphs(text_of("AB"));
  ASSERT_TRUE(ab);
  // Geist: capital height 710 in 1000 units, A 668 and B 680 units wide.
  EXPECT_DOUBLE_EQ(ab->scale, 10.0 / 710);
  ASSERT_EQ(ab->glyphs.size(), 2u);
  // 668 units at scale 10 / 710 give about 9.408, which is also where the pen stands for B.
  const double adv_a = ab->glyphs[0].advance;
  EXPECT_DOUBLE_EQ(adv_a, 668 * 10.0 / 710);
  EXPECT_DOUBLE_EQ(ab->glyphs[1].advance, 680 * 10.0 / 710);
  EXPECT_EQ(ab->glyphs[0].contours.size(), 2u);
  EXPECT_EQ(ab->glyphs[1].contours.size(), 3u);
  EXPECT_EQ(ab->glyphs[0].x, 0);
  EXPECT_DOUBLE_EQ(ab->glyphs[1].x, adv_a);
  // The outline of AB must be A's contours followed by those of a B laid out on its own at x =
  // adv_a. This fixes both the contour order and the spacing between the pair.
  const auto a = straight(text_of("A")), b = straight(text_of("B"));
  auto both = a;
  const auto b_shifted = straight(text_of("B"), adv_a, 0);
  both.insert(both.end(), b_shifted.begin(), b_shifted.end());
  expect_mapped(both, straight(text_of("AB")), [](DVec2 p) { return p; });
  // The first glyph's pen position is the anchor.
  expect_mapped(a, straight(text_of("A"), 3, 4), [](DVec2 p) { return DVec2{p.x + 3, p.y + 4}; });

  EXPECT_EQ(layout_text_glyphs(text_of("A\n"))->glyphs.size(), 1u);
  const auto gap = layout_text_glyphs(text_of("A\n\nB"));
  ASSERT_EQ(gap->glyphs.size(), 2u);
  EXPECT_EQ(gap->glyphs[1].line, 2u);
  EXPECT_DOUBLE_EQ(gap->line_advance, 16.0);
}

TEST(TextLayout, EmbeddedGeistFacesGiveTheirOwnMetrics) {
  // Advances in Geist's units (1000 per em, capital height 710) of its regular and semi-bold faces.
  struct Case {
    const char* content;
    bool bold;
    double height, advance_units;
    std::size_t contours;
  };
  // At height 7.1 the scale is exactly a hundredth, so the bold B advances 695 * 7.1 / 710 = 6.95.
  for (const Case& c : {Case{"A", false, 10, 668, 2}, Case{"B", false, 10, 680, 3}, Case{" ", false, 10, 250, 0},
                        Case{"A", true, 10, 709, 2}, Case{"B", true, 7.1, 695, 3}, Case{" ", true, 10, 236, 0}}) {
    Text t = text_of(c.content, c.height);
    t.bold = c.bold;
    const auto l = layout_text_glyphs(t);
    ASSERT_TRUE(l) << c.content;
    EXPECT_DOUBLE_EQ(l->scale, c.height / 710) << c.content;
    ASSERT_EQ(l->glyphs.size(), 1u) << c.content;
    EXPECT_DOUBLE_EQ(l->glyphs[0].advance, c.advance_units * c.height / 710) << c.content << (c.bold ? " bold" : "");
    EXPECT_EQ(l->glyphs[0].contours.size(), c.contours) << c.content;
  }
  // A capital letter stands on the baseline and is the text's height tall.
  const auto box = outline_bounds(layout_text_outline(text_of("H", 10), 0, 0, std::nullopt));
  // The bounds are empty when there are no contours, so this must hold before box is dereferenced.
  ASSERT_TRUE(box);
  EXPECT_NEAR(box->min_y, 0, 1e-9);
  EXPECT_NEAR(box->max_y, 10, 1e-9);
}

TEST(TextLayout, LineWidthIsTheSumOfTheRegularAdvances) {
  // Geist regular: A 668, B 680, space 250 units; capitals 710 units high; a missing character half an em.
  struct Case {
    const char* text;
    double units;
  };
  // AB at height 3.5 is 1348 * 3.5 / 710, about 6.645. The four escaped bytes form one character
  // without a glyph, which adds 500 units once and not once a byte.
  for (const Case& c : {Case{"AB", 668 + 680}, Case{"A B", 668 + 250 + 680}, Case{"", 0},
                        Case{"A\xF4\x8F\xBF\xBD", 668 + 500}})
    EXPECT_NEAR(text_line_width(c.text, 3.5), c.units * 3.5 / 710, 1e-12) << c.text;
  // Proportional, unlike a fixed width a character: a run of i is far narrower than one of W.
  EXPECT_LT(text_line_width("iiii", 2.5), 0.5 * text_line_width("WWWW", 2.5));
}

TEST(TextLayout, LineBreaksCarriageReturnsAndEmptyText) {
  // The carriage returns must leave no glyph and no gap, so the two outlines are equal exactly,
  // not just within a tolerance.
  const auto lf = straight(text_of("A\n\nB")), crlf = straight(text_of("A\r\n\r\nB"));
  EXPECT_EQ(lf, crlf);
  const auto a = straight(text_of("A")), b = straight(text_of("B"));
  // Contours come in text order, so skipping as many as A has leaves those of B. They sit two line
  // advances of 16 below the baseline, since y points up and the blank line takes its full
  // advance.
  std::vector<OutlineContour> lower(lf.begin() + long(a.size()), lf.end());
  expect_mapped(b, lower, [](DVec2 p) { return DVec2{p.x, p.y - 2 * 16.0}; });
  Text spaced = text_of("A\nB");
  spaced.line_spacing = 0.01;  // raised to 0.1
  // 0.1 times the height of 10.
  EXPECT_DOUBLE_EQ(layout_text_glyphs(spaced)->line_advance, 1.0);
  EXPECT_TRUE(straight(text_of("")).empty());
  // Empty text has no bounds at all, rather than a box of zero size at the anchor.
  EXPECT_FALSE(outline_bounds(straight(text_of(""))));
  // A space has a glyph record but no contour.
  const auto space = layout_text_glyphs(text_of(" "));
  ASSERT_EQ(space->glyphs.size(), 1u);
  EXPECT_TRUE(space->glyphs[0].contours.empty());
}

TEST(TextLayout, AlignmentSpacingAndMissingCharacters) {
  const double adv_a = layout_text_glyphs(text_of("A"))->glyphs[0].advance;
  const double adv_b = layout_text_glyphs(text_of("B"))->glyphs[0].advance;
  struct Case {
    TextAlign align;
    double spacing;
    double first, second;
  };
  // Spacing multiplies each advance, the last one included, so the line is 1.5 * (9.408 + 9.577),
  // about 28.479 wide. Centred, A starts at -14.239 and B at -14.239 + 14.113 = -0.127.
  const double w15 = 1.5 * (adv_a + adv_b);
  // Spacing is not clamped: 0 puts both glyphs at the same place, and -1 runs the pen backwards,
  // so that B lands at -adv_a.
  for (const Case& c : {Case{TextAlign::Center, 1.5, -w15 / 2, -w15 / 2 + 1.5 * adv_a},
                        Case{TextAlign::Right, 1.5, -w15, -w15 + 1.5 * adv_a}, Case{TextAlign::Left, 0, 0, 0},
                        Case{TextAlign::Left, -1, 0, -adv_a}}) {
    Text t = text_of("AB");
    t.align = c.align;
    t.spacing = c.spacing;
    const auto l = layout_text_glyphs(t);
    EXPECT_NEAR(l->glyphs[0].x, c.first, 1e-12);
    EXPECT_NEAR(l->glyphs[1].x, c.second, 1e-12);
  }
  // A character the font lacks leaves half an em and no record.
  const auto gap = layout_text_glyphs(text_of("A\xF4\x8F\xBF\xBD" "B"));
  // The literal above is split before the B because a hex escape takes every hex digit that
  // follows, and B is one.
  ASSERT_EQ(gap->glyphs.size(), 2u);
  // 500 units are about 7.042 here, so B starts at 9.408 + 7.042 = 16.451.
  EXPECT_NEAR(gap->glyphs[1].x, adv_a + 0.5 * 1000 * gap->scale, 1e-12);
  // Malformed UTF-8 reads as U+FFFD rather than failing; Geist has no glyph for it, so it leaves half an em.
  const auto bad = layout_text_glyphs(text_of("\xC3" "B"));
  ASSERT_TRUE(bad);
  ASSERT_EQ(bad->glyphs.size(), 1u);
  EXPECT_NEAR(bad->glyphs[0].x, 0.5 * 1000 * bad->scale, 1e-12);
}

TEST(TextLayout, RotationAndSyntheticItalic) {
  Text upright = text_of("A\nB");
  Text turned = upright;
  turned.angle = std::numbers::pi / 2;
  // A quarter turn takes (x, y) to (-y, x) before the anchor (1, 2) is added: (0, 10) lands on
  // (-9, 2). Both lines turn as one block about the anchor.
  expect_mapped(straight(upright), straight(turned, 1, 2), [](DVec2 p) { return DVec2{1 - p.y, 2 + p.x}; });

  Text italic = upright;
  italic.italic = true;  // the embedded font has no italic: sheared by 0.2
  // Here the shear uses y measured from the first baseline, so the second line, 16 lower, also
  // shifts left by 3.2. Text along a path differs: there each line is sheared from its own
  // baseline.
  expect_mapped(straight(upright), straight(italic), [](DVec2 p) { return DVec2{p.x + 0.2 * p.y, p.y}; });
}

TEST(TextOnPath, StraightPathFlipAndCentre) {
  const CurvePolyline path{{{0, 0}, {100, 0}}, false};
  Text t = text_of("AB\nC");
  t.path = TextPath{path_curve::Line(LineId(0)), false};
  // Nonzero on purpose: if the angle leaked into path placement, the comparison with flat, whose
  // angle is 0, would fail.
  t.angle = 1.0;  // not used along a path
  Text flat = t;
  flat.angle = 0;
  // Upright on the path, baseline on it, starting at the anchor's foot.
  expect_mapped(straight(flat, 10, 0), layout_text_outline(t, 10, 5, path), [](DVec2 p) { return p; });
  // Flipping is a half turn about the foot (10, 0): a point at (13, 2) moves to (7, -2).
  t.path->flip = true;
  expect_mapped(straight(flat, 10, 0), layout_text_outline(t, 10, 5, path),
                [](DVec2 p) { return DVec2{20 - p.x, -p.y}; });
  t.path->flip = false;
  // The anchor now lies below the path. Only its foot (50, 0) matters; the side it is on does not
  // turn the text over.
  t.align = flat.align = TextAlign::Center;
  expect_mapped(straight(flat, 50, 0), layout_text_outline(t, 50, -3, path), [](DVec2 p) { return p; });
  // With fewer than two points the text is placed straight, rotated.
  expect_mapped(straight(t, 1, 1), layout_text_outline(t, 1, 1, CurvePolyline{{{5, 5}}, false}),
                [](DVec2 p) { return p; });
}

// A glyph of one closed contour through (0, 0) and (0, 1) (its left edge), advance 2.
TextGlyph probe_glyph(double x, unsigned line = 0) {
  // With advance 2 the glyph's middle is one unit past its left edge. That middle picks the spot
  // and direction on the path, so the left edge lands one unit before it along the tangent.
  return TextGlyph{{{Line{{0, 0}, {0, 1}}, Line{{0, 1}, {1, 0}}, Line{{1, 0}, {0, 0}}}}, x, 2.0, line};
}
// std::get throws for another segment kind, so these helpers suit the probe glyph only, whose
// contour is all lines.
DVec2 first_point(const OutlineContour& c) { return std::get<Line>(c[0]).start; }
DVec2 second_point(const OutlineContour& c) { return std::get<Line>(c[0]).end; }

TEST(TextOnPath, PlacementAlongPolylines) {
  const std::vector<DVec2> bend{{0, 0}, {10, 0}, {10, 10}};
  // Lays one probe glyph with a line advance of 3 and returns its only contour.
  auto at = [](const std::vector<DVec2>& path, bool closed, bool flip, double x, DVec2 anchor = {0, 0},
               unsigned line = 0, double slant = 0) {
    return place_text_on_path({probe_glyph(x, line)}, anchor, path, closed, flip, slant, 3.0)[0];
  };
  struct Case {
    const char* name;
    OutlineContour contour;
    DVec2 base, top;  // where (0, 0) and (0, 1) of the glyph land
  };
  // Pen 13 puts the middle at 14, which is (10, 4) on the upward segment; the left edge is one
  // unit back at (10, 3) and the top points left. In the flip case the foot is at length 15 and
  // the middle two units back at (10, 3), heading down, so the edge is at (10, 4). On the closed
  // square, 41 + 1 wraps from 42 to 2. On the degenerate path the pen 7 has no effect.
  const std::vector<Case> cases{
      {"centred on its pen position", at(bend, false, false, 3), {3, 0}, {3, 1}},
      {"turned on the second segment", at(bend, false, false, 13), {10, 3}, {9, 3}},
      {"past the end along the last segment", at(bend, false, false, 25), {10, 15}, {9, 15}},
      {"before the start along the first", at(bend, false, false, -6), {-6, 0}, {-6, 1}},
      {"second line on the minus-normal side", at(bend, false, false, 3, {0, 0}, 1), {3, -3}, {3, -2}},
      {"shear uses the glyph's own y", at(bend, false, false, 3, {0, 0}, 1, 0.2), {3, -3}, {3.2, -2}},
      {"flip runs backwards from the foot", at(bend, false, true, 1, {10, 5}), {10, 4}, {11, 4}},
      {"equidistant anchor takes the earlier segment", at(bend, false, false, -1, {5, 5}), {4, 0}, {4, 1}},
      {"closed path wraps", at({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, true, false, 41), {1, 0}, {1, 1}},
      {"degenerate path stacks on its first point", at({{4, 4}, {4, 4}}, false, true, 7), {5, 4}, {5, 3}},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(first_point(c.contour).x, c.base.x, 1e-12) << c.name;
    EXPECT_NEAR(first_point(c.contour).y, c.base.y, 1e-12) << c.name;
    EXPECT_NEAR(second_point(c.contour).x, c.top.x, 1e-12) << c.name;
    EXPECT_NEAR(second_point(c.contour).y, c.top.y, 1e-12) << c.name;
  }
  // A zero-length segment gives the direction (dir, 0).
  const auto zero = at({{0, 0}, {0, 0}, {10, 0}}, false, false, -1);
  // The middle is at length 0, on the zero-length segment, which has no direction of its own.
  // Taking +x puts the edge at (-1, 0) and the top at (-1, 1).
  EXPECT_NEAR(first_point(zero).x, -1, 1e-12);
  EXPECT_NEAR(second_point(zero).x, -1, 1e-12);
  EXPECT_NEAR(second_point(zero).y, 1, 1e-12);
}

// The foot of text along a curve is found on the segment this orders first.
TEST(TextOnPath, SegmentsOrderedByDistanceNaNLast) {
  const std::vector<DVec2> bottom = {{0, 0}, {10, 0}, {99, 99}};  // only the first two points count
  const std::vector<DVec2> top = {{0, 5}, {10, 5}};
  const std::vector<DVec2> dot = {{3, 1}, {3, 1}};  // degenerate: the distance to its first point
  const std::vector<DVec2> nan = {{std::nan(""), 0}, {1, 0}};
  // The distances are 1 and 4 here, 4 and 1 in the next line, then 2.5 each. Equivalence in a tie
  // is what lets the earlier segment win.
  EXPECT_EQ(compare_segment_distance({5, 1}, bottom, top), std::weak_ordering::less);
  EXPECT_EQ(compare_segment_distance({5, 4}, bottom, top), std::weak_ordering::greater);
  EXPECT_EQ(compare_segment_distance({5, 2.5}, bottom, top), std::weak_ordering::equivalent);
  EXPECT_EQ(compare_segment_distance({3, 1.5}, dot, bottom), std::weak_ordering::less);
  EXPECT_EQ(compare_segment_distance({20, 0}, bottom, top), std::weak_ordering::less);  // clamped to the end
  // A NaN distance ranks behind any real one, whichever side it is on. Plain comparisons with NaN
  // are all false and would make it look equivalent to everything.
  EXPECT_EQ(compare_segment_distance({0, 0}, nan, top), std::weak_ordering::greater);
  EXPECT_EQ(compare_segment_distance({0, 0}, top, nan), std::weak_ordering::less);
  // A single point is no segment and ranks last as well.
  EXPECT_EQ(compare_segment_distance({0, 0}, std::vector<DVec2>{{1, 1}}, top), std::weak_ordering::greater);
}

TEST(TextOnPath, CircleTextStandsInsideFlipOutside) {
  std::vector<DVec2> circle;
  // 257 samples run counter-clockwise from the lowest point, and the last repeats the first to
  // close the ring. The foot therefore falls on the seam, where wrapping matters.
  for (int i = 0; i <= 256; ++i) {
    const double a = 2 * std::numbers::pi * i / 256 - std::numbers::pi / 2;
    circle.push_back({10 * std::cos(a), 10 * std::sin(a)});
  }
  const DVec2 foot{0, -12};  // nearest the circle's lowest point, where it is sampled from
  auto radius = [](DVec2 p) { return std::hypot(p.x, p.y); };
  // Pen -1 puts the glyph's middle right at the foot. Its edge is near (-1, -10), radius 10.05,
  // hence the tolerance of 0.1; its top is near (-1, -9), radius 9.06. The second line's edge is
  // near (-1, -13).
  const auto in = place_text_on_path({probe_glyph(-1), probe_glyph(-1, 1)}, foot, circle, true, false, 0, 3);
  EXPECT_NEAR(radius(first_point(in[0])), 10, 0.1);  // on the tangent, one unit before the foot
  EXPECT_LT(radius(second_point(in[0])), 10);  // the glyph's top points to the centre
  EXPECT_GT(radius(first_point(in[1])), 10);   // a second line lies further out
  // Reversed, the top is near (1, -11) and the second line's edge near (1, -7), so inside and
  // outside trade places.
  const auto out = place_text_on_path({probe_glyph(-1), probe_glyph(-1, 1)}, foot, circle, true, true, 0, 3);
  EXPECT_GT(radius(second_point(out[0])), 10);
  EXPECT_LT(radius(first_point(out[1])), 10);
}

TEST(TextLayout, SeveralThreadsLayOutAtOnce) {
  // The window and the rebuild worker lay text out at the same time, each with its own parser.
  Text t = text_of("Vextrel\n12 AB");
  t.italic = true;
  const auto expected = straight(t, 1, 2);
  ASSERT_FALSE(expected.empty());
  // Each thread writes only its own element, so the counters need no lock. Elements of a
  // vector<bool> could share a byte and would race.
  std::vector<int> same(4, 0);
  std::vector<std::thread> threads;
  for (int k = 0; k < 4; ++k)
    threads.emplace_back([&, k] {
      // k is captured by value because the loop changes it while the threads run; the text and the
      // expected outline are shared but only read.
      for (int i = 0; i < 10; ++i) same[k] += straight(t, 1, 2) == expected;
    });
  // The counts may be read only after the joins, and destroying a thread that is still joinable
  // would end the program.
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(same, (std::vector<int>{10, 10, 10, 10}));
}

}  // namespace
}  // namespace vx::sketch
