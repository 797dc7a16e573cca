#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/drawing/drawing_view_rules.hpp"
#include "app/edit/loft_pick.hpp"
#include "app/simulation/simulation_rules.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

TEST(TangentContinuations, KeepsOnlyNearlyStraightContinuations) {
  const Point3 joint{0, 0, 0};
  const Point3 reference{1, 0, 0};  // the current segment leaves the joint along +x
  const std::vector<std::vector<Point3>> segments{
      {{0, 0, 0}, {-2, 0, 0}},                 // 0: straight on, by its first point
      {{-3, 0.01, 0}, {-1, 0, 0}, {0, 0, 0}},  // 1: straight on, by its last point
      {{0, 0, 0}, {0, 1, 0}},                  // 2: square corner, dot 0
      {{0, 0, 0}, {-3, 3, 0}},                 // 3: 45 degrees off
      {{0, 0, 0}, {0, 0, 0}},                  // 4: zero-length end piece
      {{0, 0, 0}},                             // 5: a single point
      {{0, 0, 0}, {-1, 0.1, 0}},               // 6: about 5.7 degrees off, kept
  };
  const auto kept = tangent_continuations({0, 1, 2, 3, 4, 5, 6}, segments, reference, joint);
  EXPECT_EQ(kept, (std::vector<std::uint64_t>{0, 1, 6}));
  EXPECT_TRUE(tangent_continuations({0, 1}, segments, std::nullopt, joint).empty());
  // Seen from a reference at exactly -0.98 to the straight candidate, it is dropped.
  const Point3 tilted{0.98, std::sqrt(1 - 0.98 * 0.98), 0};
  EXPECT_TRUE(tangent_continuations({0}, segments, tilted, joint).empty());
}

TEST(ViewRegions, WholePictureWithoutBreaks) {
  const std::vector<std::vector<SheetPoint>> polygons{{{0, 0}, {10, 0}, {10, 5}, {0, 5}}};
  const ViewPlacement placement{{100, 50}, 2.0, {5, 2.5}};
  const auto regions = place_view_regions(polygons, placement, {}, {0, 0, 10, 5});
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_EQ(regions[0].points, (std::vector<SheetPoint>{{90, 45}, {110, 45}, {110, 55}, {90, 55}}));
  EXPECT_EQ(regions[0].uv, (std::vector<std::array<float, 2>>{{0, 1}, {1, 1}, {1, 0}, {0, 0}}));
  EXPECT_EQ(regions[0].min, (SheetPoint{90, 45}));
  EXPECT_EQ(regions[0].max, (SheetPoint{110, 55}));
}

TEST(ViewRegions, BreaksMoveWholePiecesByTheirCentroid) {
  auto square = [](double x0) { return std::vector<SheetPoint>{{x0, 0}, {x0 + 2, 0}, {x0 + 2, 2}, {x0, 2}}; };
  const ViewPlacement unit{{0, 0}, 1.0, {0, 0}};
  struct Case {
    double centroid_x;
    double shift;
  };
  // One break on x from 4 to 6 with a gap of 3, then a second one from 8 to 20 with a gap of 1.
  const ViewClip clip{std::nullopt, {{0, 4, 6, 3}, {0, 8, 20, 1}}};
  const Case cases[] = {
      {3, 0},    // before the break
      {4, 0},    // exactly on start: stays
      {5, -1},   // inside: clamped to start
      {6, -3},   // exactly on end: the full gap
      {12, -4},  // beyond the first, the broken centroid 9 lies inside the second: clamped to 8
      {25, -4},  // beyond both
  };
  for (const Case& c : cases) {
    const std::vector<std::vector<SheetPoint>> polygons{square(c.centroid_x - 1)};
    const auto regions = place_view_regions(polygons, unit, clip, {0, 0, 30, 2});
    EXPECT_DOUBLE_EQ(regions[0].points[0][0], c.centroid_x - 1 + c.shift) << c.centroid_x;
    EXPECT_DOUBLE_EQ(regions[0].min[0], c.shift) << c.centroid_x;
  }
  // A crop circle's 48-gon has the circle's centre as centroid and moves as one piece.
  std::vector<SheetPoint> circle;
  for (int k = 0; k < 48; ++k) {
    const double a = 2 * M_PI * k / 48;
    circle.push_back({12 + 2 * std::cos(a), 1 + 2 * std::sin(a)});
  }
  const auto cropped = place_view_regions(std::vector<std::vector<SheetPoint>>{circle}, unit,
                                          ViewClip{CropCircle{12, 1, 2}, clip.breaks}, {0, 0, 30, 2});
  ASSERT_EQ(cropped[0].points.size(), 48u);
  for (int k = 0; k < 48; ++k) {
    EXPECT_NEAR(cropped[0].points[k][0], circle[k][0] - 4, 1e-12) << k;
    EXPECT_NEAR(cropped[0].points[k][1], circle[k][1], 1e-12) << k;
  }

  // A picture without width divides by 1e-12.
  const auto thin = place_view_regions(std::vector<std::vector<SheetPoint>>{square(0)}, unit, {}, {0, 0, 0, 2});
  EXPECT_FLOAT_EQ(thin[0].uv[1][0], static_cast<float>(2 / 1e-12));
}

TEST(DrawingLookups, PartsListEntries) {
  const std::vector<std::pair<ComponentPath, std::uint64_t>> entries{{{1, 2}, 10}, {{}, 20}, {{1}, 30}};
  EXPECT_EQ(find_parts_list_entry(entries, std::vector<std::uint32_t>{1})->second, 30u);  // a prefix is no match
  EXPECT_EQ(find_parts_list_entry(entries, std::vector<std::uint32_t>{})->second, 20u);
  EXPECT_EQ(find_parts_list_entry(entries, std::vector<std::uint32_t>{2}), std::nullopt);
}

TEST(SimulationRules, LoadCasesAllBearTheFirstCasesNameInBothLanguages) {
  for (bool english : {false, true}) {
    i18n::LanguageScope language(english);
    const auto cases = label_load_cases(std::vector<int>{7, 8, 9});
    ASSERT_EQ(cases.size(), 3u);
    for (const auto& c : cases) EXPECT_EQ(c.name, english ? "Case 1" : "Cas 1");
    EXPECT_EQ(cases[2].load, 9);
    EXPECT_EQ(label_load_cases(std::vector<int>{1})[0].name, english ? "Case 1" : "Cas 1");
  }
}

TEST(SimulationRules, OffsetsAndContactSides) {
  const std::vector<std::uint32_t> offsets{0, 120, 340};
  EXPECT_EQ(offset_body_indices(std::vector<std::uint32_t>{0, 5}, offsets, 2), (std::vector<std::uint32_t>{340, 345}));
  EXPECT_TRUE(offset_body_indices({}, {}, 7).empty());

  const std::vector<BodyRange> ranges{{0, 10}, {10, 20}};
  using Item = std::vector<std::uint32_t>;  // its face ids
  auto faces = [](const Item& item) { return std::span<const std::uint32_t>(item); };
  const std::vector<Item> items{{3}, {10}, {9, 12}, {}, {20}};  // 10 is the second body's; 20 is in none
  const auto [same, rest] = split_contact_sides(std::span(items), ranges, std::optional<std::size_t>(0), faces);
  EXPECT_EQ(same, (std::vector<Item>{{3}, {9, 12}}));
  EXPECT_EQ(rest, (std::vector<Item>{{10}, {}, {20}}));

  const std::vector<Item> loose{{}, {4}, {30}};
  const auto [no_body, with_body] = split_contact_sides(std::span(loose), ranges, std::nullopt, faces);
  EXPECT_EQ(no_body, (std::vector<Item>{{}, {30}}));
  EXPECT_EQ(with_body, (std::vector<Item>{{4}}));
}

}  // namespace
}  // namespace vx::app

namespace vx::app {
namespace {

TEST(SimulationRules, StructuralMaterialsByExactName) {
  const auto steel = find_structural_material("Acier S235");
  ASSERT_TRUE(steel);
  EXPECT_EQ(steel->name, "Acier S235");
  EXPECT_FALSE(find_structural_material("acier s235"));
  EXPECT_FALSE(find_structural_material("Acier S235 "));
}

}  // namespace
}  // namespace vx::app
