/*
 * Checks how a nominal metric size becomes hole dimensions. One test pins the row lookup by
 * nearest size; the other passes a hole with fixed dimensions through resolve_hole_dimensions.
 * Fields that the kind and fit do not govern must come back as given.
 */
#include <gtest/gtest.h>

#include "doc-model/tables/hole_sizes.hpp"

namespace vx::doc {
namespace {

TEST(HoleSizes, NearestRow) {
  // Sizes beyond the rows still get one: 0 gives the 1.6 row, 36 the 24 row.
  const struct {
    double in;
    MetricHoleRow row;
  } cases[] = {
      {14, {12, 13.5, 20, 12.6}}, {36, {24, 26, 40, 24.6}}, {0, {1.6, 1.8, 3.7, 2.1}},
      {10, {10, 11, 18, 10.8}},   {5.6, {6, 6.6, 11, 6.5}},
  };
  for (const auto& c : cases) EXPECT_EQ(metric_hole_row(c.in), c.row) << c.in;
}

HoleFeature hole(HoleKind kind, std::optional<HoleStandard> standard) {
  HoleFeature h;
  h.kind = kind;
  // These values differ from the resolved ones below, so an overwritten field shows.
  h.diameter = 3.0;
  h.depth = 7.0;
  h.head_diameter = 4.0;
  h.head_depth = 1.0;
  h.head_angle = 82.0;
  h.standard = standard;
  return h;
}

TEST(HoleSizes, ResolveFromStandard) {
  const HoleStandard tapped{HoleFit::Tapped, 10, 1.5, true};
  const HoleStandard clear{HoleFit::Clearance, 10, 1.5, false};

  const HoleFeature none = hole(HoleKind::Counterbore, std::nullopt);
  EXPECT_EQ(resolve_hole_dimensions(none), none);

  const HoleFeature t = resolve_hole_dimensions(hole(HoleKind::Simple, tapped));
  // A tapped bore takes the thread's minor diameter: 10 - 1.0825 x 1.5 = 8.376.
  EXPECT_NEAR(t.diameter, 8.376, 1e-3);
  EXPECT_EQ(t.head_diameter, 4.0);
  EXPECT_EQ(t.head_depth, 1.0);
  EXPECT_EQ(t.head_angle, 82.0);
  EXPECT_EQ(t.depth, 7.0);
  EXPECT_EQ(t.standard, tapped);

  EXPECT_EQ(resolve_hole_dimensions(hole(HoleKind::Simple, clear)).diameter, 11.0);

  const HoleFeature cb = resolve_hole_dimensions(hole(HoleKind::Counterbore, clear));
  EXPECT_EQ(cb.head_diameter, 18.0);
  EXPECT_EQ(cb.head_depth, 10.8);
  EXPECT_EQ(cb.head_angle, 82.0);

  const HoleFeature cs = resolve_hole_dimensions(hole(HoleKind::Countersink, tapped));
  EXPECT_EQ(cs.head_diameter, 20.0);
  EXPECT_EQ(cs.head_angle, 90.0);
  EXPECT_EQ(cs.head_depth, 1.0);

  const HoleStandard small{HoleFit::Clearance, 1.6, 0.35, false};
  // The countersink head is twice the nominal size, 2 x 1.6, not the row's 3.7.
  EXPECT_DOUBLE_EQ(resolve_hole_dimensions(hole(HoleKind::Countersink, small)).head_diameter, 3.2);
}

}  // namespace
}  // namespace vx::doc
