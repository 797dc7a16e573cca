/*
 * Checks that bodies are moved, scaled, mirrored and repeated with both the kernel shape and the
 * topology records (faces, edges, names, solid numbers) kept in step. The tests climb from bare
 * transforms, through records and single bodies, to joined copies, the transforms that patterns,
 * moves and scales produce, and finally whole parts run through evaluation. Expected numbers come
 * mostly from two fixtures: a 40 × 30 × 10 plate of volume 12000 with a corner at the origin, and
 * a shaft of radius 5 and length 50. Failures are compared by their exact text, often in French
 * and in English, so rewording a message breaks tests here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "features/bodies.hpp"
#include "features/modify/body_transform.hpp"
#include "features/modify/patterns.hpp"
#include "features/modify/transforms.hpp"
#include "features/target.hpp"
#include "features/tests/modify_fixtures.hpp"
#include "kernel/bridge/shape.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::features {
namespace {

using namespace testing;

// Uses EXPECT rather than ASSERT, so one failing point reports each coordinate that is off and the
// calling test goes on.
void expect_point(Point3 a, Point3 b, double tolerance = 1e-9) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// The matrix is three rows of four, stored row by row, and a default one is the identity: m[3],
// m[7] and m[11] are the x, y and z translation.
AffineTransform shift_x(double x) {
  AffineTransform t;
  t.m[3] = x;
  return t;
}

// The result holds pointers into both arguments, so they must be named objects that outlive it; a
// temporary part or evaluation would leave it dangling. An evaluation without a snapshot gives a
// null topology.
ReferenceContext context_of(const PartEvaluation& e, const doc::Part& part) {
  return ReferenceContext{&e.construction, e.snapshot ? &e.snapshot->topology : nullptr, &part, &e.sketch_frames,
                          &e.sketches3d};
}

TEST(Transforms, RotationsAndReflections) {
  // Arguments are a point on the axis, the axis, degrees, then a translation applied after the
  // turn. The axis need not have unit length. (2,0,0) lies 1 from the axis along X, turns to 1
  // along Y, giving (1,1,0), and is then lifted to (1,1,5).
  const AffineTransform quarter = axis_rotation({1, 0, 0}, {0, 0, 2}, 90, {0, 0, 5});
  expect_point(quarter.apply({2, 0, 0}), {1, 1, 5});
  // Opposite vectors have a zero cross product, so the turn's axis cannot be taken from it and has
  // to be chosen. The three points below pin that choice to Z, and the length 2 of the target must
  // not scale anything.
  const AffineTransform half = rotation_between({1, 0, 0}, {-2, 0, 0});
  expect_point(half.apply({1, 0, 0}), {-1, 0, 0});
  expect_point(half.apply({0, 1, 0}), {0, -1, 0});  // about the axis perpendicular to both: X × Y
  expect_point(half.apply({0, 0, 1}), {0, 0, 1});
  // Vectors of one direction but different lengths must give the identity exactly; no tolerance is
  // allowed here.
  EXPECT_EQ(rotation_between({0, 3, 0}, {0, 1, 0}), AffineTransform{});
  expect_point(rotation_between({1, 0, 0}, {0, 1, 0}).apply({1, 0, 0}), {0, 1, 0});
  // The plane is given by a point and two directions lying in it, here z = 4. A point at z = 1 is
  // 3 below it and lands 3 above, at 7.
  const AffineTransform mirror = mirror_transform({0, 0, 4}, {1, 0, 0}, {0, 1, 0});
  expect_point(mirror.apply({1, 2, 1}), {1, 2, 7});

  // The quarter turn sends (x, y) to (1 - y, x - 1). With x in 0..1 and y in 0..2 that gives x in
  // -1..1 and y in -1..0, so the minimum and maximum must be taken afresh after the turn, not by
  // moving the two old corners.
  const Box3 box = transformed_box({{0, 0, 0}, {1, 2, 3}}, quarter);
  expect_point(box.min, {-1, -1, 5});
  expect_point(box.max, {1, 0, 8});
  // For a pure shift the box must be exact, so the expected values repeat the same additions: 0.2
  // + 0.1 is not the double 0.3.
  AffineTransform shift = shift_x(0.1);
  shift.m[11] = -3;
  const Box3 shifted = transformed_box({{0.2, -1, 0}, {1, 2, 3}}, shift);
  EXPECT_EQ(shifted.min, (Point3{0.2 + 0.1, -1, -3}));
  EXPECT_EQ(shifted.max, (Point3{1 + 0.1, 2, 0}));
  // Coincident points have no direction, so the result is empty. Otherwise the flag picks the end,
  // true for the first point and false for the last, and the unit direction points out of the
  // polyline: a line running along +X leaves its start along -X.
  EXPECT_FALSE(polyline_end_direction({{1, 1, 1}, {1, 1, 1}}, true));
  expect_point(*polyline_end_direction({{0, 0, 0}, {2, 0, 0}, {2, 3, 0}}, false), {0, 1, 0});
  expect_point(*polyline_end_direction({{0, 0, 0}, {2, 0, 0}}, true), {-1, 0, 0});
}

TEST(Transforms, TopologyFollowsSimilaritiesOnly) {
  const PartEvaluation e = evaluate_ok(shaft());
  const BodyTopology& t = e.model->topology;
  // Doubling the whole matrix also doubles the translation column, which is harmless because the
  // turn is about the origin. The result is a turn with a uniform factor 2: lengths double, areas
  // grow fourfold.
  AffineTransform turned_and_doubled = axis_rotation({0, 0, 0}, {1, 0, 0}, 90, {0, 0, 0});
  for (double& v : turned_and_doubled.m) v *= 2;
  const auto moved = transform_topology(t, turned_and_doubled);
  ASSERT_TRUE(moved);
  std::size_t side = 0;
  for (std::size_t i = 0; i < t.faces.size(); ++i) {
    // Kind 1 is the shaft's curved face, the one whose axis record carries a radius.
    if (t.faces[i].kind == 1) side = i;
  }
  EXPECT_NEAR(moved->faces[side].axis->radius, 10, 1e-9);
  EXPECT_NEAR(moved->faces[side].area, t.faces[side].area * 4, 1e-6);
  // The shaft's axis turns from Z onto Y. Only the line is checked, since the sign of the stored
  // direction is not part of the rule.
  EXPECT_NEAR(std::abs(moved->faces[side].axis->direction.y), 1, 1e-9);
  EXPECT_EQ(moved->names, t.names);
  // A stretch along X alone would make circles into ellipses, which the records cannot follow by a
  // single factor, so no topology is returned.
  EXPECT_FALSE(transform_topology(t, AffineTransform{{2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}}));
}

// A shift (the pattern's usual copy) and a turn move every point of the records, the edges' polylines
// and circles included; the shift gives the very values of the full product.
TEST(Transforms, RecordsMoveWithTheirPolylines) {
  const PartEvaluation e = evaluate_ok(shaft());
  const BodyTopology& t = e.model->topology;
  AffineTransform turned = axis_rotation({0, 0, 0}, {0, 1, 0}, 30, {4, 5, 6});
  for (const AffineTransform& motion : {shift_x(12.5), turned}) {
    const auto moved = transform_topology(t, motion);
    ASSERT_TRUE(moved);
    ASSERT_EQ(moved->edges.size(), t.edges.size());
    // Guards against an empty success: without an edge that has a circle, the circle checks in the
    // loop would never run.
    bool circle_seen = false;
    for (std::size_t i = 0; i < t.edges.size(); ++i) {
      const TopologyEdge &a = t.edges[i], &b = moved->edges[i];
      // The sizes must agree before the points are read by index.
      ASSERT_EQ(b.points.size(), a.points.size());
      for (std::size_t k = 0; k < a.points.size(); ++k) expect_point(b.points[k], motion.apply(a.points[k]), 1e-12);
      expect_point(b.mid_point, motion.apply(a.mid_point), 1e-12);
      // Faces keep their order under a motion, so the face indices stored in an edge stay valid
      // unchanged.
      EXPECT_EQ(b.face_a, a.face_a);
      EXPECT_EQ(b.face_b, a.face_b);
      ASSERT_EQ(b.circle.has_value(), a.circle.has_value());
      if (a.circle) {
        circle_seen = true;
        expect_point(b.circle->centre, motion.apply(a.circle->centre), 1e-12);
        // Directions go through the linear part only; adding the translation to an axis or a
        // normal would spoil it.
        expect_point(b.circle->axis, motion.linear(a.circle->axis), 1e-12);
      }
    }
    EXPECT_TRUE(circle_seen);
    for (std::size_t i = 0; i < t.faces.size(); ++i) {
      expect_point(moved->faces[i].centroid, motion.apply(t.faces[i].centroid), 1e-12);
      expect_point(moved->faces[i].normal, motion.linear(t.faces[i].normal), 1e-12);
    }
  }
}

TEST(BodyTransform, NamesRecordsAndKernelReads) {
  const PartEvaluation e = evaluate_ok(plate());
  const BodyData& body = *e.model;
  AffineTransform shift;
  shift.m[3] = 10;
  // An empty suffix leaves the names as they are. The last argument asks for the shape to be
  // placed as a rigid motion instead of having its geometry transformed.
  auto moved = transform_body(body, shift, "", true);
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->topology.names, body.topology.names);
  for (std::size_t i = 0; i < body.topology.faces.size(); ++i)
    EXPECT_EQ(moved->topology.faces[i].mid_point, (body.topology.faces[i].mid_point + Point3{10, 0, 0}));
  EXPECT_NEAR(kernel::adapter::bounding_box(moved->shape).min.x, 10, 1e-6);
  // The records are carried, not read again: a marked record comes back marked, scaled with a similarity.
  BodyData marked{body.topology, kernel::bridge::clone_shape_handle(body.shape)};
  // Values that the geometry could not yield, so that finding them again after the move proves the
  // records were not measured anew.
  marked.topology.faces[0].area = 1234.5;
  marked.topology.edges[0].length = 77.25;
  auto carried = transform_body(marked, shift, "", true);
  ASSERT_TRUE(carried);
  EXPECT_EQ(carried->topology.faces[0].area, 1234.5);
  EXPECT_EQ(carried->topology.edges[0].length, 77.25);
  // A uniform factor 2 takes the marked area to 1234.5 × 4 and the marked length to 77.25 × 2. The
  // rigid flag is false because the size changes.
  auto doubled = transform_body(marked, AffineTransform{{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0}}, "", false);
  ASSERT_TRUE(doubled);
  EXPECT_NEAR(doubled->topology.faces[0].area, 1234.5 * 4, 1e-9);
  EXPECT_NEAR(doubled->topology.edges[0].length, 77.25 * 2, 1e-9);

  // transform_topology gives nothing for this stretch, yet the body must still come out with names
  // and true measures: the volume doubles to 24000 and the top face becomes 80 × 30 = 2400.
  auto stretched = transform_body(body, AffineTransform{{2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}}, "#1", false);
  ASSERT_TRUE(stretched);
  EXPECT_NEAR(kernel::adapter::measure_volume(stretched->shape).volume, 24000, 1e-6);
  EXPECT_EQ(count_named(stretched->topology, "F2/end#1"), 1u);
  EXPECT_NEAR(stretched->topology.faces[face_named(stretched->topology, "F2/end#1")].area, 2400, 1e-6);

  // A reflection is not a rigid motion: it is applied, not placed.
  auto mirrored = transform_body(body, mirror_transform({0, 0, 0}, {0, 1, 0}, {0, 0, 1}), "#m", true);
  ASSERT_TRUE(mirrored);
  // Mirrored in x = 0, the plate's span 0..40 becomes -40..0, so its largest x is 0. The volume
  // stays a positive 12000.
  EXPECT_NEAR(kernel::adapter::bounding_box(mirrored->shape).max.x, 0, 1e-6);
  EXPECT_NEAR(kernel::adapter::measure_volume(mirrored->shape).volume, 12000, 1e-6);
}

TEST(BodyTransform, SlabPushOnACylinder) {
  const PartEvaluation e = evaluate_ok(shaft());
  std::uint64_t side = 0;
  for (std::size_t i = 0; i < e.model->topology.faces.size(); ++i) {
    if (e.model->topology.faces[i].kind == 1) side = i;
  }
  // A distance of 1 outwards grows the radius from 5 to 6, hence π · 36 · 50; a distance of -1
  // shrinks it to 4, hence π · 16 · 50.
  auto out = push_faces_by_slab(doc::FeatureId{6}, e.model, {side}, 1);
  ASSERT_TRUE(out);
  EXPECT_NEAR(volume_of(*out), M_PI * 36 * 50, 1e-3);
  auto in = push_faces_by_slab(doc::FeatureId{6}, e.model, {side}, -1);
  ASSERT_TRUE(in);
  EXPECT_NEAR(volume_of(*in), M_PI * 16 * 50, 1e-3);
  for (const bool english : {false, true}) {
    i18n::LanguageScope scope(english);
    // Distances this small count as zero and are refused, so the test for zero has a tolerance and
    // is not a plain comparison with 0.
    EXPECT_EQ(push_faces_by_slab(doc::FeatureId{6}, e.model, {side}, 1e-10).error().text,
              english ? "zero distance" : "distance nulle");
  }
}

TEST(InstanceCombiner, ApartTouchingAndOverlapping) {
  const PartEvaluation e = evaluate_ok(plate());
  // With no copies the result is the source body itself, so nothing is joined or renamed.
  auto none = combine_instances(doc::FeatureId{5}, e.model, {});
  ASSERT_TRUE(none);
  EXPECT_EQ(*none, e.model);

  // The plate is 40 long, so steps of 50 leave gaps of 10 and three separate solids: 3 × 12000 in
  // volume and 3 × 6 names. Solids are numbered from 0, so the last face belongs to solid 2.
  auto apart = combine_instances(doc::FeatureId{5}, e.model, {{shift_x(50), "#1"}, {shift_x(100), "#2"}});
  ASSERT_TRUE(apart);
  EXPECT_NEAR(volume_of(*apart), 36000, 1e-6);
  EXPECT_EQ((*apart)->topology.names.size(), 18u);
  EXPECT_EQ(count_named((*apart)->topology, "F2/end#2"), 1u);
  EXPECT_EQ((*apart)->topology.faces.back().solid, std::optional<std::uint64_t>(2));

  // Copies set apart carry the source's records moved, named with their suffixes: the same records as
  // moving each copy's body and joining them, and what the kernel reads from the joined shape.
  AffineTransform turned = axis_rotation({0, 0, 0}, {0, 0, 1}, 90, {0, 0, 0});
  // Sets the turned plate, which spans x from -30 to 0 after its turn, at -230..-200, well away
  // from the rest. The list is deliberately not in order along X: results follow the list, not the
  // position.
  turned.m[3] = -200;
  const std::vector<Instance> copies{{shift_x(50), "#1"}, {turned, "#2"}, {shift_x(100), "#3"}};
  auto joined = combine_instances(doc::FeatureId{5}, e.model, copies);
  ASSERT_TRUE(joined);
  BodyTopology expected;
  std::uint64_t solids = 0;
  // The source goes first, then the copies in list order. The comparison below covers the whole
  // topology, so a change of order in combine_instances shows up here.
  append_topology(expected, e.model->topology, solids);
  for (const Instance& c : copies) {
    auto body = transform_body(*e.model, c.transform, c.suffix, true);
    ASSERT_TRUE(body);
    append_topology(expected, std::move(body->topology), solids);
  }
  EXPECT_EQ((*joined)->topology, expected);
  // The first copy's names start right after the source's, in the same order, each with the suffix
  // added.
  EXPECT_EQ((*joined)->topology.names[e.model->topology.names.size()], e.model->topology.names[0] + "#1");
  // Reading the joined shape back checks the carried records against the kernel index by index:
  // faces and edges must stand in the order in which the kernel lists them, or references by index
  // would point at the wrong ones. Tolerances are wider because these values are measured.
  const auto read = kernel::adapter::read_shape_topology((*joined)->shape);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->faces.size(), expected.faces.size());
  ASSERT_EQ(read->edges.size(), expected.edges.size());
  for (std::size_t i = 0; i < read->faces.size(); ++i) {
    expect_point(read->faces[i].centroid, expected.faces[i].centroid, 1e-6);
    expect_point(read->faces[i].normal, expected.faces[i].normal, 1e-9);
    EXPECT_NEAR(read->faces[i].area, expected.faces[i].area, 1e-6);
    EXPECT_EQ(read->faces[i].solid, expected.faces[i].solid);
  }
  for (std::size_t i = 0; i < read->edges.size(); ++i) {
    expect_point(read->edges[i].mid_point, expected.edges[i].mid_point, 1e-6);
    EXPECT_EQ(read->edges[i].face_a, expected.edges[i].face_a);
    EXPECT_EQ(read->edges[i].face_b, expected.edges[i].face_b);
  }

  // Touching within the tolerance and overlapping: one solid.
  auto fused = combine_instances(doc::FeatureId{5}, e.model, {{shift_x(40 + 1e-8), "#1"}, {shift_x(60), "#2"}});
  ASSERT_TRUE(fused);
  EXPECT_NEAR(volume_of(*fused), 12000 * 2.5, 1e-3);
  for (const TopologyFace& f : (*fused)->topology.faces) EXPECT_EQ(f.solid.value_or(0), 0u);
}

// Copies that join the body continue its faces across the seams: a union leaves one face per surface, named
// as the body's own face, so a pattern or a mirror of a plate is a plate of six faces bearing the body's
// names, but for the far end, the last copy's own.
TEST(InstanceCombiner, JoinedCopiesLeaveOneFacePerSurfaceWithTheBodysNames) {
  const PartEvaluation e = evaluate_ok(plate());
  struct Case {
    const char* what;
    std::vector<Instance> copies;
    double volume;
    std::vector<std::string> names;
  };
  // The row covers 0..80, so its far end at x = 80 comes from the last copy and is named
  // F2/L3#2.0, while the body's own end at 40 vanishes inside. The mirror covers -40..40: F2/L5
  // lies in the mirror plane and disappears, and both ends are images of F2/L3. The volume is
  // 24000 in both cases.
  const Case cases[] = {
      {"a row of three",
       {{shift_x(20), "#1.0"}, {shift_x(40), "#2.0"}},
       12000 * 2,
       {"F2/L2", "F2/L3#2.0", "F2/L4", "F2/L5", "F2/end", "F2/start"}},
      {"a mirror",
       {{mirror_transform({0, 0, 0}, {0, 1, 0}, {0, 0, 1}), "#m"}},
       12000 * 2,
       {"F2/L2", "F2/L3", "F2/L3#m", "F2/L4", "F2/end", "F2/start"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto joined = combine_instances(doc::FeatureId{5}, e.model, c.copies);
    ASSERT_TRUE(joined) << joined.error().text;
    EXPECT_NEAR(volume_of(*joined), c.volume, 1e-3);
    std::vector<std::string> got = (*joined)->topology.names;
    // The order of names is not part of the rule, so they are sorted; the expected lists must be
    // written in byte order, with capitals before small letters.
    std::ranges::sort(got);
    EXPECT_EQ(got, c.names);
    const auto read = kernel::adapter::read_shape_topology((*joined)->shape);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->faces.size(), 6u);
  }
}

// Faces the body itself has apart on one surface stay apart in the union of its copies, each under its own
// name: a later feature that names either still finds it.
TEST(InstanceCombiner, FacesTheBodyHadApartStayApart) {
  // Two blocks side by side, 40 and 20 long, whose tops lie in one plane but belong to different
  // extrusions.
  const PartEvaluation e = evaluate_ok(
      part_of({sketch_feature(1, rectangle(0, 0, 40, 30)), extrude_feature(2, extrusion(1, 10)),
               sketch_feature(3, rectangle(40, 0, 20, 30)), extrude_feature(4, extrusion(3, 10))}));
  // Both tops must exist apart before the copy is made, otherwise the checks after the join would
  // say nothing about keeping them apart.
  ASSERT_EQ(count_named(e.model->topology, "F2/end"), 1u);
  ASSERT_EQ(count_named(e.model->topology, "F4/end"), 1u) << "the body's top is one face already";
  auto joined = combine_instances(doc::FeatureId{5}, e.model, {{shift_x(60), "#1.0"}});  // touching its end
  ASSERT_TRUE(joined) << joined.error().text;
  // The body spans 0..60 and its copy 60..120, so the two meet without a gap.
  EXPECT_NEAR(volume_of(*joined), 120 * 30 * 10, 1e-3);
  for (const char* name : {"F2/end", "F4/end", "F2/start", "F4/start"}) EXPECT_EQ(count_named((*joined)->topology, name), 1u) << name;
}

// Leaves the second direction, path and orientation at their defaults; tests set those on the
// returned value.
doc::PatternFeature pattern(bool circular, doc::PatternDirection first) {
  doc::PatternFeature r;
  r.circular = circular;
  r.first = std::move(first);
  return r;
}

TEST(Patterns, CircularSpacing) {
  const doc::AxisRef z = doc::axis_ref::Base{doc::BaseAxis::Z};
  struct Case {
    std::uint64_t count;
    double spacing;
    std::vector<double> angles;
  };
  // A full turn, either way round, is divided by the count, because a copy at 360 would fall on
  // the body: 360 / 4 = 90. A smaller angle is divided by the count less one, so the last copy
  // sits at its end: 180 / 3 = 60. The count includes the body, hence three angles for four.
  const Case cases[] = {
      {4, 360, {90, 180, 270}}, {4, -360, {-90, -180, -270}}, {4, 180, {60, 120, 180}}, {4, 90, {30, 60, 90}}};
  for (const Case& c : cases) {
    // Base axes need no lookup in the part, so an empty context is enough.
    auto instances = pattern_instances(pattern(true, {z, c.count, c.spacing}), {});
    ASSERT_TRUE(instances);
    ASSERT_EQ(instances->size(), c.angles.size());
    for (std::size_t k = 0; k < c.angles.size(); ++k) {
      const double a = c.angles[k] * M_PI / 180;
      expect_point((*instances)[k].transform.apply({1, 0, 0}), {std::cos(a), std::sin(a), 0});
      EXPECT_EQ((*instances)[k].suffix, "#" + std::to_string(k + 1));
    }
  }
}

TEST(Patterns, LinearOrderAndSuffixes) {
  // For a straight pattern the spacing is the step between neighbours, not the total length.
  doc::PatternFeature r = pattern(false, {doc::axis_ref::Base{doc::BaseAxis::X}, 3, 50});
  r.second = doc::PatternDirection{doc::axis_ref::Base{doc::BaseAxis::Y}, 2, 40};
  auto instances = pattern_instances(r, {});
  ASSERT_TRUE(instances);
  std::vector<std::string> suffixes;
  for (const Instance& i : *instances) suffixes.push_back(i.suffix);
  // Suffixes give the index along each direction, the second running fastest. #0.0 would be the
  // body itself and is left out, so 3 × 2 gives five copies. The last is at 2 × 50 = 100 and 1 ×
  // 40 = 40.
  EXPECT_EQ(suffixes, (std::vector<std::string>{"#0.1", "#1.0", "#1.1", "#2.0", "#2.1"}));
  expect_point(instances->back().transform.translation(), {100, 40, 0});
  // A second count of zero acts as a single row instead of failing, and the suffixes keep their
  // two-part form.
  r.second->count = 0;
  instances = pattern_instances(r, {});
  ASSERT_TRUE(instances);
  ASSERT_EQ(instances->size(), 2u);
  EXPECT_EQ(instances->front().suffix, "#1.0");
}

// The bound is checked before any instance is made: a count of 10^9 fails at once instead of allocating.
TEST(Patterns, CopiesAboveTheBoundFailBeforeAnyInstance) {
  i18n::LanguageScope en(true);
  const doc::AxisRef x = doc::axis_ref::Base{doc::BaseAxis::X};
  doc::PatternFeature linear = pattern(false, {x, 1'000'000'000, 5});
  auto refused = pattern_instances(linear, {});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text, "1000000000 copies: at most 10,000 per feature");
  // Each count is under the bound by itself; it is the product, 101 × 100 = 10100, that is
  // refused.
  linear.first.count = 101;
  linear.second = doc::PatternDirection{doc::axis_ref::Base{doc::BaseAxis::Y}, 100, 5};
  refused = pattern_instances(linear, {});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text, "10100 copies: at most 10,000 per feature");
  // Exactly 100 × 100 = 10,000 still passes. The bound counts the body too, so 9,999 instances
  // come back.
  linear.first.count = 100;
  auto most = pattern_instances(linear, {});
  ASSERT_TRUE(most);
  EXPECT_EQ(most->size(), 9'999u);
  refused = pattern_instances(pattern(true, {doc::axis_ref::Base{doc::BaseAxis::Z}, 10'001, 360}), {});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text, "10001 copies: at most 10,000 per feature");
}

TEST(Patterns, AlongAPath) {
  sketch::Sketch s = sketch::empty_sketch();
  // Lines are named from L2 onwards in the order they are added, so this sketch has L2 and the one
  // below has L2, L3 and L4.
  const auto a = sketch::add_point(s, 0, 0), b = sketch::add_point(s, 100, 0);
  sketch::add_line(s, a, b);
  sketch::Sketch u = sketch::empty_sketch();
  const auto p0 = sketch::add_point(u, 0, 0), p1 = sketch::add_point(u, 10, 0), p2 = sketch::add_point(u, 10, 10),
             p3 = sketch::add_point(u, 0, 10);
  sketch::add_line(u, p0, p1);
  sketch::add_line(u, p1, p2);
  sketch::add_line(u, p2, p3);
  // Kept as named objects because the context points into both the part and its evaluation.
  const doc::Part part = part_of({sketch_feature(1, s), sketch_feature(2, u)});
  const PartEvaluation e = evaluate_ok(part);
  const ReferenceContext context = context_of(e, part);
  const doc::PathRef line = doc::path_ref::Sketch{doc::FeatureId{1}, {"L2"}};
  struct Case {
    double spacing;
    std::vector<double> at;
  };
  // A spacing of 0 spreads the count over the whole path: 100 / (5 - 1) = 25. With 30, the fifth
  // place would be at 120, past the end of the path, and is dropped without an error, leaving
  // three copies.
  for (const Case& c : {Case{0, {25, 50, 75, 100}}, Case{30, {30, 60, 90}}}) {
    doc::PatternFeature r = pattern(false, {doc::axis_ref::Base{doc::BaseAxis::X}, 5, c.spacing});
    r.path = line;
    auto instances = pattern_instances(r, context);
    ASSERT_TRUE(instances) << instances.error().text;
    ASSERT_EQ(instances->size(), c.at.size());
    for (std::size_t k = 0; k < c.at.size(); ++k)
      expect_point((*instances)[k].transform.translation(), {c.at[k], 0, 0});
  }
  // Oriented along a path that comes back: the copy at the end is turned half round.
  doc::PatternFeature r = pattern(false, {doc::axis_ref::Base{doc::BaseAxis::X}, 2, 0});
  // The three lines make a U of length 30 from (0,0) to (0,10). With two places and no spacing,
  // the only copy falls at its end.
  r.path = doc::path_ref::Sketch{doc::FeatureId{2}, {"L2", "L3", "L4"}};
  r.orient = true;
  auto instances = pattern_instances(r, context);
  ASSERT_TRUE(instances) << instances.error().text;
  ASSERT_EQ(instances->size(), 1u);
  const AffineTransform& t = instances->front().transform;
  expect_point(t.apply({0, 0, 0}), {0, 10, 0});
  expect_point(t.linear({1, 0, 0}), {-1, 0, 0});
  // Start and end directions are opposite, so a half turn about another axis could also match
  // them; keeping Z in place shows the copy turns within the sketch plane and is not flipped over.
  expect_point(t.linear({0, 0, 1}), {0, 0, 1});
}

TEST(Patterns, CountTexts) {
  const doc::AxisRef x = doc::axis_ref::Base{doc::BaseAxis::X};
  for (const bool english : {false, true}) {
    i18n::LanguageScope scope(english);
    EXPECT_EQ(pattern_instances(pattern(false, {x, 0, 10}), {}).error().text,
              english ? "zero instance count" : "nombre d'exemplaires nul");
    const std::string one =
        english ? "the pattern contains only one instance" : "le reseau ne contient qu'un exemplaire";
    // A count of one means the body alone, which is reported differently from a count of zero, and
    // the same way for straight and circular patterns.
    EXPECT_EQ(pattern_instances(pattern(false, {x, 1, 10}), {}).error().text, one);
    EXPECT_EQ(pattern_instances(pattern(true, {x, 1, 360}), {}).error().text, one);
  }
}

TEST(Scale, CentreFactorsAndZero) {
  doc::ScaleFeature r;
  r.factor = 2;
  r.center = {1, 0, 0};
  // The point lies 1 from the centre at x = 1; doubled, that distance puts it at x = 3.
  expect_point(scale_transform(r, {})->apply({2, 0, 0}), {3, 0, 0});
  // The zero among the separate factors does no harm while non_uniform is off, since only the
  // single factor is read then. Switching it on makes the same values an error.
  r.factors = {1, 0, 1};
  r.factor = 1;
  EXPECT_TRUE(scale_transform(r, {}));
  r.non_uniform = true;
  for (const bool english : {false, true}) {
    i18n::LanguageScope scope(english);
    EXPECT_EQ(scale_transform(r, {}).error().text, english ? "zero scale factor" : "facteur d'echelle nul");
  }
}

// Takes the part by value, so the caller's part is not changed. The feature is added at the end
// and therefore acts on the body built by those before it.
doc::Part with(doc::Part part, std::uint32_t id, doc::FeatureKind kind) {
  part.features.push_back(feature(id, std::move(kind)));
  return part;
}

TEST(MoveAndScale, WholeBodies) {
  doc::ScaleFeature negative;
  negative.non_uniform = true;
  // Mirrors in x and doubles y, so the plate covers -40..0 by 0..60 and its volume is 24000
  // despite the negative factor.
  negative.factors = {-1, 2, 1};
  const PartEvaluation scaled = evaluate_ok(with(plate(), 3, doc::feature_kind::Scale{negative}));
  EXPECT_NEAR(volume_of(scaled.model), 24000, 1e-6);
  // A valid solid: a cut through it removes what it should.
  doc::Part cut = with(plate(), 3, doc::feature_kind::Scale{negative});
  // The cut covers x from -40 to -20 over the full depth and height: 20 × 60 × 10 = 12000, exactly
  // half of the scaled plate.
  cut.features.push_back(sketch_feature(4, rectangle(-40, 0, 20, 60)));
  cut.features.push_back(extrude_feature(5, extrusion(4, 10, doc::BooleanOp::Difference)));
  EXPECT_NEAR(volume_of(evaluate_ok(cut).model), 12000, 1e-6);

  doc::MoveBodyFeature move;
  move.axis = doc::axis_ref::Base{doc::BaseAxis::Z};
  // A quarter turn about Z sends y to -x, so the depth of 30 becomes the span -30..0; the lift of
  // 5 then sets the lowest z. A plain move keeps the names, while the copy made further down takes
  // a suffix.
  move.angle = 90;
  move.translation = {0, 0, 5};
  const PartEvaluation moved = evaluate_ok(with(plate(), 3, doc::feature_kind::Move{move}));
  EXPECT_EQ(moved.model->topology.names, evaluate_ok(plate()).model->topology.names);
  const kernel::adapter::BoundingBox box = kernel::adapter::bounding_box(moved.model->shape);
  EXPECT_NEAR(box.min.x, -30, 1e-6);
  EXPECT_NEAR(box.min.z, 5, 1e-6);

  // With copy set, the source stays and the moved plate is added at 100..140, so the volume is
  // that of two plates.
  move.copy = true;
  move.angle = 0;
  move.translation = {100, 0, 0};
  const PartEvaluation copied = evaluate_ok(with(plate(), 3, doc::feature_kind::Move{move}));
  EXPECT_NEAR(volume_of(copied.model), 24000, 1e-6);
  EXPECT_EQ(count_named(copied.model->topology, "F2/end#1"), 1u);

  doc::MoveBodyFeature lost;
  lost.axis = doc::axis_ref::Datum{doc::FeatureId{9}};
  // Even at angle 0, where the axis would have no effect, a reference to a missing element must be
  // reported.
  for (const double angle : {0.0, 30.0}) {
    lost.angle = angle;
    for (const bool english : {false, true}) {
      i18n::LanguageScope scope(english);
      EXPECT_EQ(status_of(evaluate_any(with(plate(), 3, doc::feature_kind::Move{lost})), 3),
                english ? "construction element F9 unavailable" : "element de construction F9 indisponible");
    }
  }
}

TEST(MoveAndScale, AlignFacesAndEdges) {
  const PartEvaluation e = evaluate_ok(two_blocks());
  const doc::Part part = two_blocks();
  const ReferenceContext context = context_of(e, part);
  const BodyTopology& t = e.snapshot->topology;
  // The first block's top face onto the second block's side face at x = 30.
  const std::size_t top = *plane_face(t, {0, 0, 1}, 10), side = *plane_face(t, {-1, 0, 0}, -30);
  doc::MoveBodyFeature move;
  move.mode = doc::MoveMode::Align;
  move.align_from = doc::axis_ref::Face{*face_ref_of(t, top)};
  move.align_to = doc::axis_ref::Face{*face_ref_of(t, side)};
  for (const bool flip : {false, true}) {
    move.flip = flip;
    auto m = move_transform(move, context);
    ASSERT_TRUE(m) << m.error().text;
    // Unflipped, the moved face's normal ends up against the target's, as for two blocks laid face
    // to face: the target looks along -X, so the result is +X. Flipped, both look the same way.
    // The face lands in the plane x = 30 either way.
    expect_point(m->linear({0, 0, 1}), flip ? Point3{-1, 0, 0} : Point3{1, 0, 0});
    EXPECT_NEAR(m->apply(t.faces[top].mid_point).x, 30, 1e-9);
  }
  // An edge onto an edge: the axis lands on the other line, the same way round.
  move.flip = false;
  move.align_from = doc::axis_ref::Base{doc::BaseAxis::Z};
  move.align_to = doc::axis_ref::Base{doc::BaseAxis::X};
  auto edge = move_transform(move, context);
  ASSERT_TRUE(edge);
  expect_point(edge->linear({0, 0, 1}), {1, 0, 0});
  move.mode = doc::MoveMode::PointToPoint;
  move.from = doc::point_ref::Origin{};
  const std::size_t front = *plane_face(t, {0, -1, 0}, 0);
  // The edge shared by the top and the front face, found by its two faces so that the test does
  // not depend on edge order.
  const std::size_t edge_index = *edge_between(t, top, front);
  move.to = doc::point_ref::Start{*edge_ref_of(t, edge_index)};
  // Added after the two points have been matched. Since the source point is the origin, the whole
  // translation is the edge's start plus this offset.
  move.translation = {1, 0, 0};
  auto to_point = move_transform(move, context);
  ASSERT_TRUE(to_point) << to_point.error().text;
  expect_point(to_point->translation(), t.edges[edge_index].points.front() + Point3{1, 0, 0});
}

TEST(ModifyingKinds, NeedATargetBody) {
  const doc::Part empty;
  // The inputs are wrong on purpose, with a count of zero and references to a missing F9: the
  // absence of a body must be reported ahead of those errors.
  doc::PatternFeature p = pattern(false, {doc::axis_ref::Datum{doc::FeatureId{9}}, 0, 1});
  doc::MirrorFeature m{doc::plane_ref::Datum{doc::FeatureId{9}}};
  doc::ScaleFeature s;
  doc::MoveBodyFeature v;
  v.axis = doc::axis_ref::Datum{doc::FeatureId{9}};
  for (const bool english : {false, true}) {
    i18n::LanguageScope scope(english);
    const doc::Part part = part_of({feature(1, doc::feature_kind::Pattern{p}), feature(2, doc::feature_kind::Mirror{m}),
                                    feature(3, doc::feature_kind::Scale{s}), feature(4, doc::feature_kind::Move{v})});
    const PartEvaluation e = evaluate_any(part);
    for (std::uint32_t id = 1; id <= 4; ++id)
      EXPECT_EQ(status_of(e, id), english ? "no body to modify" : "aucun solide a modifier") << id;
  }
}

TEST(ModifyingKinds, OtherKindsAreNotConstructions) {
  const doc::Part part = plate();
  const SharedBody none;
  const FeatureMap<SketchFrame> frames;
  const ConstructionMap construction;
  const Sketch3dMap sketches3d;
  const FeatureContext context{part, none, frames, construction, sketches3d};
  for (const bool english : {false, true}) {
    i18n::LanguageScope scope(english);
    // The features that build a plate are not construction elements, so construct_feature must
    // refuse each of them with a message.
    for (const doc::Feature& f : part.features)
      EXPECT_EQ(construct_feature(context, f, none).error().text,
                english ? "unsupported feature" : "fonction non prise en charge");
  }
}

TEST(Mirror, CopyFusedAcrossItsPlane) {
  const PartEvaluation e = evaluate_ok(
      with(plate(), 3, doc::feature_kind::Mirror{doc::MirrorFeature{doc::plane_ref::Base{doc::BasePlane::YZ}}}));
  // The plate has a face in the plane x = 0, so it and its image touch there and merge into one
  // body from -40 to 40.
  EXPECT_NEAR(volume_of(e.model), 24000, 1e-6);
  EXPECT_EQ(e.bodies.size(), 1u);
  const kernel::adapter::BoundingBox box = kernel::adapter::bounding_box(e.model->shape);
  EXPECT_NEAR(box.min.x, -40, 1e-6);
}

}  // namespace
}  // namespace vx::features
