/*
 * Checks extrude, revolve and boolean_op on small shapes whose sizes can be worked out by hand. A
 * successful result carries a shape and a list of face origins, and the tests look at both: the
 * geometry through bounding box, area, volume or topology, the origins by counting tags. Refusals
 * are compared as whole error values whose text follows the current language, so a LanguageScope
 * is opened before them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "kernel/adapter/adapter_sections.hpp"
#include "kernel/adapter/measurement.hpp"
#include "kernel/adapter/profile_ops.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::kernel::adapter {
namespace {

namespace bridge = kernel::bridge;
namespace kt = kernel::traits;
namespace profile = kt::profile;
using T = FaceOriginTag;

// Four lines joined end to end, so the contour closes: each starts where the one before it stops,
// and the last returns to (x0, y0).
kt::ProfileRegion rectangle(double x0, double y0, double x1, double y1) {
  kt::ProfileRegion r;
  r.outer = {profile::Line{{x0, y0}, {x1, y0}}, profile::Line{{x1, y0}, {x1, y1}},
             profile::Line{{x1, y1}, {x0, y1}}, profile::Line{{x0, y1}, {x0, y0}}};
  return r;
}

// A 4 by 4 square with a hole of radius 1 at its middle, so the net area is 16 - pi. Its five
// curves, four lines and a circle, give the face counts expected below.
kt::ProfileInput square_with_hole() {
  kt::ProfileRegion r = rectangle(0, 0, 4, 4);
  r.holes = {{profile::Circle{{2, 2}, 1, true}}};
  return {{r}, kt::Placement{}};
}

// EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value.
// Without a box the failure is recorded and the caller goes on with a default one.
bridge::KernelBox box_of(const ShapeHandle& shape) {
  auto box = bridge::kernel_bounding_box(shape);
  EXPECT_TRUE(box.has_value());
  return box.value_or(bridge::KernelBox{});
}

int count(const std::vector<FaceOrigin>& origins, FaceOriginTag tag) {
  int n = 0;
  for (const FaceOrigin& o : origins) n += o.tag == tag;
  return n;
}

TEST(Extrude, EncodedRegionsBetweenTheOffsets) {
  struct Case {
    double start, end, zmin, zmax;
  };
  // The second case runs downwards: start 0 and end -5 must still give a box from -5 to 0.
  for (const Case& c : {Case{1, 3, 1, 3}, Case{0, -5, -5, 0}, Case{0, 10, 0, 10}}) {
    auto solid = extrude(square_with_hole(), c.start, c.end);
    ASSERT_TRUE(solid.has_value()) << c.start << " " << c.end;
    const bridge::KernelBox box = box_of(solid->shape);
    EXPECT_NEAR(box.min.z, c.zmin, 1e-6);
    EXPECT_NEAR(box.max.z, c.zmax, 1e-6);
    // Four sides, the hole's wall, two caps.
    EXPECT_EQ(solid->origins.size(), 7u);
    EXPECT_EQ(count(solid->origins, T::FromProfile), 5);
    EXPECT_EQ(count(solid->origins, T::StartCap), 1);
    EXPECT_EQ(count(solid->origins, T::EndCap), 1);
    for (const FaceOrigin& o : solid->origins) {
      if (o.tag == T::FromProfile) {
        // The index tells the profile's curves apart, the hole's circle included, so five curves
        // allow 0 to 4.
        EXPECT_LT(o.index, 5u);
      }
    }
  }
  const double area = bridge::shape_area(extrude(square_with_hole(), 0, 10)->shape);
  // Two caps less the hole, four sides of 4 by 10, and the wall of a hole of circumference 2 pi
  // over a height of 10.
  EXPECT_NEAR(area, 2 * (16 - std::numbers::pi) + 4 * 40 + 2 * std::numbers::pi * 10, 1e-6);
}

// The start cap lies at the span's start and the end cap at its end, whichever way the span runs and
// from wherever the profile is swept: a span ending on the sketch plane is swept from it, backwards.
TEST(Extrude, CapsLieAtTheirEndsOfTheSpan) {
  struct Case {
    double start, end;
  };
  // Spans that end on the sketch plane, lie above it, run downwards from it, straddle it and lie
  // wholly below it.
  for (const Case& c : {Case{-5, 0}, Case{1, 3}, Case{0, -5}, Case{-2, 4}, Case{-7, -3}}) {
    auto solid = extrude(square_with_hole(), c.start, c.end);
    ASSERT_TRUE(solid.has_value()) << c.start << " " << c.end;
    auto topology = read_shape_topology(solid->shape);
    ASSERT_TRUE(topology.has_value());
    // Origins and topology faces are matched by position below, so both lists must have the same
    // length.
    ASSERT_EQ(topology->faces.size(), solid->origins.size());
    int caps = 0;
    for (std::size_t i = 0; i < solid->origins.size(); ++i) {
      const FaceOrigin& o = solid->origins[i];
      if (o.tag != T::StartCap && o.tag != T::EndCap) continue;
      ++caps;
      // For the span 0 to -5 the start cap is at z = 0 and, being the higher one, faces up; the
      // end cap at -5 faces down.
      const double z = o.tag == T::StartCap ? c.start : c.end;
      EXPECT_NEAR(topology->faces[i].centroid.z, z, 1e-9) << c.start << " " << c.end;
      EXPECT_EQ(o.index, o.tag == T::StartCap ? 0u : 1u);
      // Outward: up at the upper cap, down at the lower one.
      EXPECT_NEAR(topology->faces[i].normal.z, z == std::max(c.start, c.end) ? 1.0 : -1.0, 1e-9);
    }
    // Without this count the loop would pass even if no face were tagged as a cap.
    EXPECT_EQ(caps, 2);
    EXPECT_NEAR(measure_volume(solid->shape).volume, (16 - std::numbers::pi) * std::abs(c.end - c.start), 1e-6);
  }
}

TEST(Extrude, Refusals) {
  i18n::LanguageScope english(true);
  EXPECT_EQ(extrude(square_with_hole(), 2, 2).error(), BuildError::failed("zero depth"));
  // An expression's NaN or infinity never reaches the kernel.
  EXPECT_EQ(extrude(square_with_hole(), 0, std::nan("")).error(), BuildError::failed("zero depth"));
  EXPECT_EQ(extrude(square_with_hole(), 0, HUGE_VAL).error(), BuildError::failed("zero depth"));
  // No region at all, as against the next case: one region whose outer contour has no curves.
  EXPECT_EQ(extrude({{}, {}}, 0, 1).error(), BuildError::failed("empty profile"));
  EXPECT_EQ(extrude({{kt::ProfileRegion{}}, {}}, 0, 1).error(), BuildError::failed("empty contour"));
  // A degenerate curve is refused by the kernel side: the operation's own text.
  kt::ProfileInput broken{{kt::ProfileRegion{{profile::Circle{{0, 0}, -1, false}}, {}}}, {}};
  EXPECT_EQ(extrude(broken, 0, 1).error(), BuildError::failed("extrude failed"));
  // The same refusals again, now with the French texts.
  i18n::LanguageScope french(false);
  EXPECT_EQ(extrude(broken, 0, 1).error(), BuildError::failed("extrusion impossible"));
  EXPECT_EQ(extrude(square_with_hole(), 2, 2).error(), BuildError::failed("profondeur nulle"));
}

TEST(Revolve, AboutAnAxisInTheSketchPlane) {
  // A rectangle from x = 2 to 3 revolved about the sketch's y axis: a ring.
  const kt::ProfileInput ring{{rectangle(2, 0, 3, 1)}, kt::Placement{}};
  auto full = revolve(ring, {0, 0}, {0, 1}, 2 * std::numbers::pi);
  ASSERT_TRUE(full.has_value());
  const bridge::KernelBox box = box_of(full->shape);
  EXPECT_NEAR(box.max.x, 3, 1e-6);
  EXPECT_NEAR(box.min.z, -3, 1e-6);
  // One face at least for each of the four edges; a lower bound leaves room for a surface split
  // into several faces.
  EXPECT_GE(count(full->origins, T::FromProfile), 4);

  auto half = revolve(ring, {0, 0}, {0, 1}, std::numbers::pi);
  ASSERT_TRUE(half.has_value());
  // A half turn leaves the ring open at both ends, so each end gets a cap.
  EXPECT_EQ(count(half->origins, T::StartCap), 1);
  EXPECT_EQ(count(half->origins, T::EndCap), 1);

  i18n::LanguageScope english(true);
  // An angle this close to zero is refused as if it were zero, and NaN gets the same text.
  EXPECT_EQ(revolve(ring, {0, 0}, {0, 1}, 1e-10).error(), BuildError::failed("zero angle"));
  EXPECT_EQ(revolve(ring, {0, 0}, {0, 1}, std::nan("")).error(), BuildError::failed("zero angle"));
  // The axis direction has no length, so there is nothing to turn about.
  EXPECT_EQ(revolve(ring, {0, 0}, {0, 0}, 1).error(), BuildError::failed("revolve failed"));
}

TEST(BooleanOp, KindsAndRefusals) {
  i18n::LanguageScope english(true);
  const ShapeHandle body = bridge::make_box({0, 0, 0}, {2, 2, 2});
  const ShapeHandle tool = bridge::make_box({1, 1, 1}, {3, 3, 3});
  EXPECT_EQ(boolean_op(body, tool, BooleanOp::NewBody).error(), BuildError::failed("a new body is not combined"));

  struct Case {
    BooleanOp kind;
    double area;
  };
  // Union: 2 * 24 - 3 * 2 hidden squares; difference: 24; intersection: a unit cube.
  for (const Case& c : {Case{BooleanOp::Union, 42}, Case{BooleanOp::Difference, 24}, Case{BooleanOp::Intersection, 6}}) {
    auto result = boolean_op(body, tool, c.kind);
    ASSERT_TRUE(result.has_value()) << static_cast<int>(c.kind);
    EXPECT_NEAR(bridge::shape_area(result->shape), c.area, 1e-6);
    // Every face of the result must be traced back to one of the operands.
    EXPECT_EQ(count(result->origins, T::NoSource), 0);
  }
  auto cut = boolean_op(body, tool, BooleanOp::Difference);
  // The cut notches one corner: all six body faces survive, three of them smaller by a unit
  // square, and the tool's faces at x = 1, y = 1 and z = 1 line the notch. That is why the area
  // stays 24.
  EXPECT_EQ(count(cut->origins, T::FromBody), 6);
  EXPECT_EQ(count(cut->origins, T::FromTool), 3);

  const ShapeHandle far = bridge::make_box({10, 10, 10}, {11, 11, 11});
  // The boxes do not touch, so there is no common volume; either of two errors is accepted, but
  // not an empty success.
  auto nothing = boolean_op(body, far, BooleanOp::Intersection);
  ASSERT_FALSE(nothing.has_value());
  EXPECT_TRUE(nothing.error() == BuildError::empty_solid() ||
              nothing.error() == BuildError::failed("boolean operation failed"));
}

}  // namespace
}  // namespace vx::kernel::adapter
