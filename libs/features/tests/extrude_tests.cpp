/*
 * Checks the span, caps and failure texts of extrusions by calling distance_span and extrude_body
 * directly, without evaluating the extrusion as part of a document. Tests that build a body take a
 * record, adjust its limit, offset or taper, and pass it to run, which sweeps a 4 × 4 square as
 * feature 12 and measures the z range. Limits that refer to a plane or to existing material also
 * need the construction map or the base body handed to run. Texts compared in two languages are
 * produced inside a LanguageScope.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "features/evaluate.hpp"
#include "features/extrude.hpp"
#include "features/regions.hpp"
#include "features/tests/fixtures.hpp"
#include "kernel/adapter/measurement.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::features {
namespace {

using namespace testing;

// The square 0..4 on the plane z = `z`, with its frame.
SketchRegions square_at(double z) {
  // The frame's axes are world X and Y, so its normal is +Z and a span s0..s1 lands at z + s0..z +
  // s1.
  const SketchFrame frame{{0, 0, z}, {1, 0, 0}, {0, 1, 0}};
  return *closed_regions(rectangle(0, 0, 4, 4), frame, false);
}

// The plate of the fixtures as a body: 40 × 30 × 10 on XY.
SharedBody plate_body() {
  EvaluationCache cache;
  return evaluate_part(cache, plate(), {}).model;
}

// zmin and zmax stay 0 when the build fails, so a test must assert body before it trusts them.
struct Built {
  Outcome<BodyData> body;
  double zmin = 0, zmax = 0;
};

Built run(doc::ExtrudeFeature r, const SharedBody& base = nullptr, double z = 0,
          const ConstructionMap& constructions = {}) {
  // The context stores addresses. The default constructions is a temporary that lives only until
  // the call to run ends, so the context must stay local to this function.
  const ReferenceContext context{&constructions, base ? &base->topology : nullptr, nullptr, nullptr, nullptr};
  Built b{extrude_body(doc::FeatureId{12}, r, square_at(z), base, context)};
  if (b.body) {
    const auto box = kernel::adapter::bounding_box(b.body->shape);
    b.zmin = box.min.z;
    b.zmax = box.max.z;
  }
  return b;
}

doc::ExtrudeFeature record(double depth, doc::Extent extent = doc::Extent::OneSide, double start = 0) {
  doc::ExtrudeFeature r = extrusion(1, depth);
  r.extent = extent;
  r.start = start;
  return r;
}

TEST(DistanceSpan, ByExtent) {
  struct Case {
    doc::Extent extent;
    double depth, depth2, start;
    Span span;
  };
  // OneSide runs from start to start + depth and Reversed from start - depth to start (1 - 10 =
  // -9). Symmetric puts half the depth on either side of start (2 ± 5 gives -3..7), and TwoSides
  // goes from start - depth2 to start + depth (1 - 3 = -2, 1 + 5 = 6).
  const std::vector<Case> cases = {
      {doc::Extent::OneSide, 10, 0, 0, {0, 10}},   {doc::Extent::Reversed, 10, 0, 1, {-9, 1}},
      {doc::Extent::Symmetric, 10, 0, 2, {-3, 7}}, {doc::Extent::TwoSides, 5, 0, 0, {0, 5}},
      {doc::Extent::TwoSides, 5, 3, 1, {-2, 6}},
  };
  for (const Case& c : cases) {
    doc::ExtrudeFeature r = record(c.depth, c.extent, c.start);
    r.depth2 = c.depth2;
    EXPECT_EQ(*distance_span(r), c.span);
  }
  // The pair -1 and 10 adds up to a positive 9 and is still refused: a negative depth is not made
  // good by the other side.
  for (const auto& [d, d2] : std::vector<std::pair<double, double>>{{0, 0}, {-1, 10}}) {
    doc::ExtrudeFeature r = record(d, doc::Extent::TwoSides);
    r.depth2 = d2;
    i18n::LanguageScope english(true);
    EXPECT_EQ(distance_span(r).error().text, "zero or negative depth");
  }
}

TEST(ExtrudeBody, SymmetricWithAStartSweepsItsSpan) {
  const Built b = run(record(10, doc::Extent::Symmetric, 2));
  ASSERT_TRUE(b.body);
  EXPECT_NEAR(b.zmin, -3, 1e-6);
  EXPECT_NEAR(b.zmax, 7, 1e-6);
  const auto& names = b.body->topology.names;
  for (const char* n : {"F12/start", "F12/end", "F12/L2", "F12/L5"})
    EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
}

TEST(ExtrudeBody, ToAPlaneParallelToTheSketch) {
  // A plane is given by its origin and two in-plane axes. Feature 4 swaps them, and Y × X = -Z
  // turns its normal over; feature 5 coincides with the sketch plane.
  const ConstructionMap planes{{doc::FeatureId{3}, construction_value::Plane{{0, 0, 10}, {1, 0, 0}, {0, 1, 0}}},
                               {doc::FeatureId{4}, construction_value::Plane{{0, 0, -6}, {0, 1, 0}, {1, 0, 0}}},
                               {doc::FeatureId{5}, construction_value::Plane{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}};
  // The depth of 1 plays no part once a plane is the limit: the end at 7 below is the plane's 10
  // plus the offset of -3.
  doc::ExtrudeFeature r = record(1);
  r.limit = doc::extrude_limit::To{doc::plane_ref::Datum{doc::FeatureId{3}}};
  r.end_offset = -3;
  const Built short_of = run(r, nullptr, 0, planes);
  ASSERT_TRUE(short_of.body);
  EXPECT_NEAR(short_of.zmin, 0, 1e-6);
  EXPECT_NEAR(short_of.zmax, 7, 1e-6);
  // On the negative side, whatever the extent says, and with its normal turned over.
  r.limit = doc::extrude_limit::To{doc::plane_ref::Datum{doc::FeatureId{4}}};
  r.end_offset = 0;
  const Built below = run(r, nullptr, 0, planes);
  ASSERT_TRUE(below.body);
  EXPECT_NEAR(below.zmin, -6, 1e-6);
  EXPECT_NEAR(below.zmax, 0, 1e-6);

  for (const bool english : {false, true}) {
    i18n::LanguageScope scope(english);
    r.limit = doc::extrude_limit::To{doc::plane_ref::Datum{doc::FeatureId{3}}};
    // 10 - 12 = -2 lies behind the start at 0, seen in the direction of the plane.
    r.end_offset = -12;
    EXPECT_EQ(run(r, nullptr, 0, planes).body.error().text,
              english ? "the end offset brings the extrusion back before its start"
                      : "le decalage d'arrivee ramene l'extrusion avant son depart");
    r.limit = doc::extrude_limit::To{doc::plane_ref::Datum{doc::FeatureId{5}}};
    r.end_offset = 0;
    EXPECT_EQ(run(r, nullptr, 0, planes).body.error().text,
              english ? "the target plane contains the extrusion start"
                      : "le plan cible contient le depart de l'extrusion");
  }
}

TEST(ExtrudeBody, AllAndNextNeedABodyAndNextOneDirection) {
  for (const bool english : {false, true}) {
    i18n::LanguageScope scope(english);
    const char* nothing = english ? "All extent: no body to cut through" : "etendue Tout : aucun corps a traverser";
    doc::ExtrudeFeature all = record(1);
    all.limit = doc::extrude_limit::All{};
    EXPECT_EQ(run(all).body.error().text, nothing);
    doc::ExtrudeFeature next = record(1);
    next.limit = doc::extrude_limit::Next{};
    EXPECT_EQ(run(next).body.error().text, nothing);
    // Refused from the record alone: an empty body would fail in the kernel first.
    next.extent = doc::Extent::Symmetric;
    // A body that exists but is empty gets past the missing-body refusal, so the direction check
    // is what answers.
    const SharedBody no_shape = share(BodyData{});
    EXPECT_EQ(run(next, no_shape).body.error().text,
              english ? "to next: one direction only (normal or reversed)"
                      : "jusqu'a la suivante : une seule direction (sens normal ou inverse)");
  }
}

TEST(ExtrudeBody, AllAndNextReachAcrossThePart) {
  const SharedBody base = plate_body();
  doc::ExtrudeFeature all = record(1, doc::Extent::Symmetric);
  all.limit = doc::extrude_limit::All{};
  // The sketch at z = 5 lies inside the plate (0..10), so the tool must pass both faces; by how
  // much is left open.
  const Built through = run(all, base, 5);
  ASSERT_TRUE(through.body);
  EXPECT_LT(through.zmin, 0);
  EXPECT_GT(through.zmax, 10);

  // From below the plate up to the first face met: its bottom.
  doc::ExtrudeFeature next = record(1);
  next.limit = doc::extrude_limit::Next{};
  const Built up_to = run(next, base, -5);
  ASSERT_TRUE(up_to.body) << up_to.body.error().text;
  EXPECT_NEAR(up_to.zmin, -5, 1e-6);
  EXPECT_NEAR(up_to.zmax, 0, 1e-6);
  // Above the plate, nothing is met going up.
  i18n::LanguageScope english(true);
  EXPECT_EQ(run(next, base, 20).body.error().text, "to next: no face found");
}

TEST(ExtrudeBody, ATaperedSymmetricExtrusionIsTwoHalves) {
  doc::ExtrudeFeature r = record(10, doc::Extent::Symmetric);
  r.taper = 5;
  const Built b = run(r);
  ASSERT_TRUE(b.body) << b.body.error().text;
  EXPECT_NEAR(b.zmin, -5, 1e-6);
  EXPECT_NEAR(b.zmax, 5, 1e-6);
  const BodyTopology& t = b.body->topology;
  const auto at = [&](const char* name) {
    const auto it = std::find(t.names.begin(), t.names.end(), name);
    // A missing name is recorded as a failure and yields 0, so faces is not indexed past its end.
    EXPECT_NE(it, t.names.end()) << name;
    return it == t.names.end() ? 0.0 : t.faces[static_cast<std::size_t>(it - t.names.begin())].centroid.z;
  };
  EXPECT_NEAR(at("F12/start"), -5, 1e-6);
  EXPECT_NEAR(at("F12/end"), 5, 1e-6);
  // The halves meet at the sketch plane, and each has its own side face for line L2, hence two
  // faces of one name.
  EXPECT_EQ(std::count(t.names.begin(), t.names.end(), "F12/L2"), 2);
}

TEST(ExtrudeBody, ATaperedExtrusionBelowTheSketchDraftsDownwards) {
  // Pulled along -n, it is the mirror image of the same extrusion above the sketch.
  doc::ExtrudeFeature down = record(4, doc::Extent::Reversed);
  down.taper = 10;
  doc::ExtrudeFeature up = record(4);
  up.taper = 10;
  const Built below = run(down), above = run(up);
  ASSERT_TRUE(below.body) << below.body.error().text;
  ASSERT_TRUE(above.body) << above.body.error().text;
  EXPECT_NEAR(below.zmin, -4, 1e-6);
  EXPECT_NEAR(below.zmax, 0, 1e-6);
  const auto area = [](const BodyTopology& t, const char* name) {
    return t.faces[static_cast<std::size_t>(std::find(t.names.begin(), t.names.end(), name) - t.names.begin())].area;
  };
  // Start is the low end of the span. Below the sketch (-4..0) that is the far, drafted cap, so it
  // matches the end cap of the extrusion above.
  EXPECT_NEAR(area(below.body->topology, "F12/start"), area(above.body->topology, "F12/end"), 1e-6);
  EXPECT_NEAR(area(below.body->topology, "F12/end"), area(above.body->topology, "F12/start"), 1e-6);
  EXPECT_GT(std::abs(area(above.body->topology, "F12/end") - 16.0), 0.1);  // drafted, not straight
}

}  // namespace
}  // namespace vx::features
