/*
 * Draws help illustrations into a fixed rectangle with a fixed palette and checks the returned
 * shapes, without a window. A drawing depends on its number, a phase that runs from 0 towards 1,
 * the rectangle and the colours, so expected coordinates can be worked out by hand. Shapes are
 * picked out by their stroke colour or by their place in the list, which makes the drawing order
 * part of what is tested. The last tests check the colour scaling and the point projection that
 * the other expectations build on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/help/help_illustrations.hpp"

namespace vx::app {
namespace {

// The three colours differ from one another, so a stroke or fill colour is enough to tell which
// role a shape plays.
const HelpPalette kPaper{{0x3A, 0x3F, 0x4E, 255}, {0x1E, 0x3A, 0x8A, 255}, {0x5A, 0x60, 0x72, 255}};
constexpr HelpRect kSheet{10, 20, 310, 170};  // 300 x 150, centre (160, 95)

using Kind = HelpShape::Kind;

std::vector<HelpShape> of_kind(const std::vector<HelpShape>& shapes, Kind kind) {
  std::vector<HelpShape> out;
  std::ranges::copy_if(shapes, std::back_inserter(out), [kind](const HelpShape& s) { return s.kind == kind; });
  return out;
}

// Finds the highest point drawn in one colour; y grows downwards, so that is the smallest y.
// Shapes without points add nothing, and the result stays 1e9 if no point matches.
float top_of(const std::vector<HelpShape>& shapes, HelpRgba stroke) {
  float top = 1e9f;
  for (const HelpShape& s : shapes)
    if (s.stroke == stroke)
      for (const HelpPoint& p : s.points) top = std::min(top, p.y);
  return top;
}

// The three phases take in the start of the loop, its middle and the end of growth, where a
// drawing is most likely to have an empty or a full set of shapes.
TEST(HelpIllustrations, EveryIllustrationDrawsFiniteShapesAtEachPhase) {
  for (int id = 0; id < kHelpIllustrationCount; ++id)
    for (float phase : {0.0f, 0.5f, 0.8f}) {
      const auto shapes = draw_help_illustration(kSheet, static_cast<HelpIllustration>(id), phase, kPaper);
      EXPECT_FALSE(shapes.empty()) << id << " at " << phase;
      for (const HelpShape& s : shapes) {
        for (const HelpPoint& p : s.points) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << id << " at " << phase;
        if (s.kind != Kind::Path) continue;
        // A filled path needs at least four points here, while a plain line does with two.
        EXPECT_GE(s.points.size(), s.fill.a != 0 ? 4u : 2u) << id;
        // A path with neither a fill nor a width would be in the list and show nothing.
        EXPECT_TRUE(s.fill.a != 0 || s.width > 0.0f) << id;
      }
    }
}

TEST(HelpIllustrations, AtPhaseZeroTheGrowingDrawingsAreEmptyOrMinimal) {
  const auto at0 = [](HelpIllustration id) { return draw_help_illustration(kSheet, id, 0.0f, kPaper); };
  // The traced line: one point, no segment, only its dot, on the first point of the flat scene.
  for (HelpIllustration id : {26, 27}) {
    const auto shapes = at0(id);
    // An assertion rather than an expectation, since shapes[0] is read next.
    ASSERT_EQ(shapes.size(), 1u) << int(id);
    EXPECT_EQ(shapes[0].kind, Kind::Circle);
    EXPECT_EQ(shapes[0].fill, kPaper.line);
  }
  // The flat scale is 48 for a height of 150, so the dot sits at (160 - 67.2, 95 + 28.8) = (92.8,
  // 123.8).
  EXPECT_EQ(at0(26)[0].centre, (HelpPoint{160 - 1.4f * 48, 95 + 0.6f * 48}));
  EXPECT_EQ(at0(30).size(), 2u);
  ASSERT_EQ(at0(4).size(), 1u);  // the axis alone
  EXPECT_EQ(at0(4)[0].stroke, kPaper.muted);
  const auto pattern = at0(18);
  // A box has 12 edges, so this count also proves that no copy is drawn yet.
  EXPECT_EQ(pattern.size(), 12u);  // the seed box's edges
  EXPECT_TRUE(std::ranges::all_of(pattern, [](const HelpShape& s) { return s.stroke == kPaper.line; }));
  EXPECT_TRUE(of_kind(at0(24), Kind::Text).empty());
  EXPECT_EQ(of_kind(at0(24), Kind::Circle).size(), 2u);
}

TEST(HelpIllustrations, AtHalfAPhaseEveryPulseIsAtItsExtreme) {
  const auto at = [](HelpIllustration id, float t) { return draw_help_illustration(kSheet, id, t, kPaper); };
  // Extrude: the top face at z 1.45, its far corner (-1, -1) shows at origin.y + (-1 - 1.45) * scale.
  const auto extrude = at(0, 0.5f);
  const HelpShape& top = extrude[extrude.size() - 4];  // the top face, before the arrow's three strokes
  ASSERT_NE(top.fill.a, 0);
  // With the origin at y 113 and a scale of 40.5, this is 113 - 2.45 * 40.5 = 13.775.
  EXPECT_NEAR(top.points[0].y, 113 + (-1 - 1.45f) * 40.5f, 1e-3f);
  // Scale: the accent box's half-size reaches 1.1, its top at z 1.32 over the far corner.
  EXPECT_NEAR(top_of(at(15, 0.5f), kPaper.accent), 113 + (-1.1f - 1.32f) * 40.5f, 1e-3f);
  // Mirror: the copy fully opaque; Trim: the piece gone.
  const auto mirror = at(17, 0.5f);
  // The mirrored copy is drawn last, so the last shape is enough to judge its colour and width.
  EXPECT_EQ(mirror.back().stroke, kPaper.accent);
  EXPECT_EQ(mirror.back().width, 2.0f);
  EXPECT_EQ(at(32, 0.5f).size(), 2u);
  EXPECT_EQ(at(32, 0.0f).size(), 3u);
  // Shell: the opening at c = 0.78, its near corner (c, c) at origin.y + (c - 1.2) * scale.
  const auto shell = at(10, 0.5f);
  // The opening is the first accent shape in the list; drawing another accent shape before it
  // would make this find the wrong one.
  const auto opening = std::ranges::find_if(shell, [](const HelpShape& s) { return s.stroke == kPaper.accent; });
  ASSERT_NE(opening, shell.end());
  // 113 - 0.42 * 40.5 = 95.99, read from the third point of the opening.
  EXPECT_NEAR(opening->points[2].y, 113 + (0.78f - 1.2f) * 40.5f, 1e-3f);
}

TEST(HelpIllustrations, FromGrowthsEndTheDrawingsAreCompleteAndStill) {
  const auto at = [](HelpIllustration id, float t) { return draw_help_illustration(kSheet, id, t, kPaper); };
  // Gives the first label's text, or "-" when the drawing has no label, so that a missing label
  // can be compared like any other text.
  const auto text = [&](HelpIllustration id, float t) {
    const auto labels = of_kind(at(id, t), Kind::Text);
    return labels.empty() ? std::string("-") : labels[0].text;
  };
  EXPECT_EQ(text(35, 0.8f), "Vextrel");
  // The word is typed out letter by letter and starts with its first letter already there.
  EXPECT_EQ(text(35, 0.0f), "V");
  EXPECT_EQ(text(24, 0.8f), "2.48 mm");
  EXPECT_EQ(text(34, 0.8f), "24");
  // This label is still absent halfway and present at 0.8, unlike the word above, which shows from
  // the start.
  EXPECT_EQ(text(34, 0.5f), "-");
  // Revolve: a full turn, its arcs closing on their first points.
  const auto revolve = at(1, 0.8f);
  const HelpShape& arc = revolve[1];
  EXPECT_NEAR(arc.points.front().x, arc.points.back().x, 1e-3f);
  EXPECT_NEAR(arc.points.front().y, arc.points.back().y, 1e-3f);
  // Nothing grows any more between 0.8 and 0.95 for the drawings that only grow.
  for (HelpIllustration id : {4, 18, 19, 26, 27, 28, 29, 30, 31, 35}) {
    const auto a = at(id, 0.8f), b = at(id, 0.95f);
    // The sizes must agree before the loop, which indexes b with a's count.
    ASSERT_EQ(a.size(), b.size()) << int(id);
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].points, b[i].points) << int(id);
  }
}

TEST(HelpIllustrations, PrimitiveChangesShapeByThirdsAndRipplesCentreOnTheRectangle) {
  // The phases 0.2, 0.5 and 0.8 fall in the first, second and last third of the loop, one for each
  // solid.
  const auto kinds = [](float t) { return of_kind(draw_help_illustration(kSheet, 22, t, kPaper), Kind::Circle).size(); };
  // 12 edges and one top face make 13.
  EXPECT_EQ(draw_help_illustration(kSheet, 22, 0.2f, kPaper).size(), 13u);  // box edges and its top
  EXPECT_EQ(kinds(0.5f), 0u);                                                // rings as paths
  EXPECT_EQ(kinds(0.8f), 1u);                                                // the sphere's outline
  const auto ripples = draw_help_illustration(kSheet, kRipplesIllustration, 0.5f, kPaper);
  ASSERT_EQ(ripples.size(), 3u);
  EXPECT_EQ(ripples[0].centre, (HelpPoint{160, 95}));
  // At half a phase the first ring has a radius of 10 + 0.4 * 150 * 0.5 = 40, the 150 being the
  // height of the sheet.
  EXPECT_NEAR(ripples[0].radius, 10 + 0.4f * 150 * 0.5f, 1e-4f);
  // The ring fades as it grows: at 0.5 the accent is down to half, alpha included.
  EXPECT_EQ(ripples[0].stroke, scale_colour(kPaper.accent, 0.5f));
}

TEST(HelpIllustrations, ScenesScaleWithTheHeightWhilePixelSizesStay) {
  // Twice the height of kSheet, so the scene's scale doubles. The origin's shift below the centre
  // does not: it is 18 px in both, 95 + 18 = 113 and 150 + 18 = 168.
  const HelpRect tall{0, 0, 600, 300};
  const auto small = draw_help_illustration(kSheet, 0, 0.3f, kPaper);
  const auto big = draw_help_illustration(tall, 0, 0.3f, kPaper);
  ASSERT_EQ(small.size(), big.size());
  // The arrow's head: 7 px back and 4 px aside whatever the scale.
  for (const auto* shapes : {&small, &big}) {
    // The arrow's head is the last shape, so its place is counted from the end of the list.
    const HelpShape& head = (*shapes)[shapes->size() - 1];
    EXPECT_NEAR(std::hypot(head.points[1].x - head.points[0].x, head.points[1].y - head.points[0].y), std::hypot(7.0f, 4.0f), 1e-3f);
    EXPECT_EQ(head.width, 2.0f);
  }
  // The base square's corners twice as far from the shifted origin.
  const HelpPoint o_small{160, 113}, o_big{300, 168};
  // Offsets are taken from each sheet's own origin before comparing, as the two origins differ.
  EXPECT_NEAR(big[0].points[1].x - o_big.x, 2 * (small[0].points[1].x - o_small.x), 1e-3f);
  EXPECT_NEAR(big[0].points[1].y - o_big.y, 2 * (small[0].points[1].y - o_small.y), 1e-3f);
}

TEST(HelpIllustrations, TheFaintFillIs28PercentOfTheAccentAlphaIncluded) {
  // 255 * 0.28 = 71.4 becomes 71, and alpha is scaled like the three colour channels.
  EXPECT_EQ(scale_colour({100, 200, 255, 255}, 0.28f), (HelpRgba{28, 56, 71, 71}));
  EXPECT_EQ(scale_colour({10, 10, 10, 10}, 2.0f), (HelpRgba{20, 20, 20, 20}));
  // 200 * 2 = 400 is held at 255 instead of wrapping round.
  EXPECT_EQ(scale_colour({200, 0, 0, 200}, 2.0f).r, 255);
  // The accent has an alpha of 200 instead of 255, so a fill that ignored the palette's alpha
  // would be caught.
  const HelpPalette night{{200, 200, 210, 255}, {90, 160, 255, 200}, {120, 120, 130, 255}};
  const auto extrude = draw_help_illustration(kSheet, 0, 0.5f, night);
  EXPECT_EQ(extrude[extrude.size() - 4].fill, scale_colour(night.accent, 0.28f));
  // The base square, drawn first, has a fainter fill than the top face: 0.12 against 0.28.
  EXPECT_EQ(extrude[0].fill, scale_colour(night.accent, 0.12f));
}

TEST(HelpIllustrations, PointsGoFlatOrIsometricAboutTheOrigin) {
  const std::vector<HelpPoint3> points{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {2, -1, 0.5f}};
  const HelpPoint origin{100, 50};
  EXPECT_EQ(illustration_points(points, true, 10, origin),
            (std::vector<HelpPoint>{{100, 50}, {110, 50}, {100, 40}, {100, 50}, {120, 60}}))
      << "flat: y up, z ignored";
  // On screen x is origin.x + (x - y) * 0.866 * scale, and y is origin.y + ((x + y) / 2 - z) *
  // scale. For (2, -1, 0.5) that gives 100 + 3 * 8.66 = 125.98 and 50 + (0.5 - 0.5) * 10 = 50.
  const std::vector<HelpPoint> iso = illustration_points(points, false, 10, origin);
  ASSERT_EQ(iso.size(), points.size());
  const HelpPoint expected[] = {{100, 50}, {108.66f, 55}, {91.34f, 55}, {100, 40}, {100 + 25.98f, 50}};
  for (std::size_t i = 0; i < iso.size(); ++i) {
    EXPECT_NEAR(iso[i].x, expected[i].x, 1e-3f) << i;
    EXPECT_NEAR(iso[i].y, expected[i].y, 1e-3f) << i;
  }
  EXPECT_TRUE(illustration_points({}, false, 10, origin).empty());
}

}  // namespace
}  // namespace vx::app
