/*
 * Checks how references in a document turn into geometry: planes, axes, points, sketch lines and
 * paths, plus the frames and intersections they are built from. The fixture holds a small part,
 * its sketch frames and its construction elements, and passes them to the resolvers through one
 * context of pointers. A reference that can't be resolved gives an error with a text in the
 * current language, so a LanguageScope has to be open before a text is compared.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <fmt/format.h>

#include "features/planes.hpp"
#include "features/references.hpp"
#include "features/space_curves.hpp"
#include "features/tests/fixtures.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::features {
namespace {

namespace space = kernel::traits::space;

void expect_near(Point3 a, Point3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-12);
  EXPECT_NEAR(a.y, b.y, 1e-12);
  EXPECT_NEAR(a.z, b.z, 1e-12);
}

TEST(PlaneFromNormal, PicksTheXDirection) {
  // The normal has length 2 on purpose, and the axes still come out as unit vectors.
  const auto z = plane_from_normal({}, {0, 0, 2}, std::nullopt);
  expect_near(z->x_axis, {1, 0, 0});
  expect_near(z->y_axis, {0, 1, 0});
  // World X is the usual first choice for the x axis, but here it is the normal itself, so Y takes
  // its place.
  const auto x = plane_from_normal({}, {1, 0, 0}, std::nullopt);
  expect_near(x->x_axis, {0, 1, 0});
  expect_near(x->y_axis, {0, 0, 1});
  // A hint along the normal has no part lying in the plane. It is ignored, and the result is the
  // same as with no hint.
  const auto parallel_hint = plane_from_normal({}, {1, 0, 0}, Point3{3, 0, 0});
  expect_near(parallel_hint->x_axis, {0, 1, 0});
  i18n::LanguageScope english(true);
  EXPECT_EQ(plane_from_normal({}, {0, 0, 0}, std::nullopt).error().text, "undefined normal");
}

TEST(FrameFromAxes, FromOneOrTwoDirections) {
  const auto z_only = frame_from_axes({std::nullopt, std::nullopt, Point3{0, 0, 5}});
  expect_near((*z_only)[0], {1, 0, 0});
  expect_near((*z_only)[2], {0, 0, 1});
  // Only x is given, as world Y. With z chosen as (0, 0, 1), y follows as z × x = (-1, 0, 0),
  // which keeps the frame right-handed.
  const auto x_only = frame_from_axes({Point3{0, 1, 0}, std::nullopt, std::nullopt});
  expect_near((*x_only)[1], {-1, 0, 0});
  expect_near((*x_only)[2], {0, 0, 1});
  // Two directions already fix the frame, so the skewed third one is neither used nor reported as
  // a conflict.
  const auto third_ignored = frame_from_axes({Point3{1, 0, 0}, Point3{0, 1, 0}, Point3{1, 1, 1}});
  expect_near((*third_ignored)[2], {0, 0, 1});
  i18n::LanguageScope english(true);
  EXPECT_EQ(frame_from_axes({Point3{1, 0, 0}, std::nullopt, Point3{1, 0, 0}}).error().text,
            "the frame axes are parallel");
  EXPECT_EQ(frame_from_axes({Point3{0, 0, 0}, std::nullopt, std::nullopt}).error().text, "undefined direction");
}

TEST(RotatedFrame, TurnsThenOffsetsAlongTheTurnedAxes) {
  const auto f = rotated_frame({Point3{1, 0, 0}, Point3{0, 1, 0}, Point3{0, 0, 1}}, {}, {0, 0, 10}, {90, 0, 0});
  expect_near(f.y_dir, {0, 0, 1});
  expect_near(f.z_dir, {0, -1, 0});
  // The offset of 10 goes along the turned z axis, which is (0, -1, 0) after 90 degrees about x.
  // Offsetting before the turn would have left the origin at (0, 0, 10).
  expect_near(f.origin, {0, -10, 0});
}

TEST(Intersections, PlanesAndLines) {
  const auto line = plane_plane_line({{5, 0, 0}, {1, 0, 0}}, {{0, 3, 0}, {0, 1, 0}});
  expect_near(line->point, {5, 3, 0});
  expect_near(line->direction, {0, 0, 1});
  // These lines never meet: one runs along x at height 0, the other along y at height 2. The
  // result is halfway between their closest points, hence z = 1.
  const auto mid = line_line_midpoint({{0, 0, 0}, {1, 0, 0}}, {{0, 0, 2}, {0, 1, 0}});
  expect_near(*mid, {0, 0, 1});
  i18n::LanguageScope english(true);
  // The directions differ in length but not in orientation, so the test for parallel lines must
  // not depend on length.
  EXPECT_EQ(line_line_midpoint({{0, 0, 0}, {1, 0, 0}}, {{0, 1, 0}, {2, 0, 0}}).error().text, "the edges are parallel");
  EXPECT_EQ(plane_plane_line({{}, {0, 0, 1}}, {{0, 0, 1}, {0, 0, 2}}).error().text, "the planes are parallel");
  EXPECT_EQ(line_plane_intersection({{}, {1, 0, 0}}, {{}, {0, 0, 1}}).error().text,
            "the edge is parallel to the plane");
}

TEST(SketchPlacement, FailuresBothLanguages) {
  doc::Part part = testing::plate();
  part.features.push_back(testing::extrude_feature(9, testing::extrusion(1, 1)));
  sketch::Sketch broken = testing::rectangle(0, 0, 1, 1);
  broken.lines.push_back(sketch::Line{sketch::PointId{0}, sketch::PointId{77}, false, false});
  part.features.push_back(testing::sketch_feature(8, broken));
  FeatureMap<SketchFrame> frames;
  // Feature 8 gets a frame so that its lookup passes and the failure comes from its line to the
  // missing point 77.
  frames[doc::FeatureId{8}] = {};
  struct Case {
    std::uint32_t id;
    const char* fr;
    const char* en;
  };
  // Three separate causes: no feature has id 5, feature 9 is an extrusion, and sketch 1 exists but
  // has no entry in the frames.
  const std::vector<Case> cases = {
      {5, "esquisse introuvable", "sketch not found"},
      {9, "la reference n'est pas une esquisse", "the reference is not a sketch"},
      {1, "Sketch1 indisponible", "Sketch1 unavailable"},
  };
  for (const Case& c : cases) {
    for (const bool english : {false, true}) {
      i18n::LanguageScope scope(english);
      EXPECT_EQ(sketch_placement(part, frames, doc::FeatureId{c.id}).error().text, english ? c.en : c.fr);
    }
  }
  // Ids read from a file: one out of range fails the feature, it never reaches the geometry.
  EXPECT_FALSE(sketch_placement(part, frames, doc::FeatureId{8}));
}

struct ReferenceFixture : ::testing::Test {
  doc::Part part = testing::part_of({testing::sketch_feature(1, [] {
    sketch::Sketch s = sketch::empty_sketch();
    sketch::add_line(s, sketch::add_point(s, 1, 2), sketch::add_point(s, 4, 6));  // L2
    return s;
  }())});
  // The sketch plane is raised by 10, so a sketch point (1, 2) resolves to (1, 2, 10).
  FeatureMap<SketchFrame> frames{{doc::FeatureId{1}, SketchFrame{{0, 0, 10}, {1, 0, 0}, {0, 1, 0}}}};
  ConstructionMap constructions{{doc::FeatureId{4}, construction_value::Axis{{0, 0, 0}, {0, 0, 1}}},
                                {doc::FeatureId{5}, construction_value::Frame{{1, 2, 3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}};
  // The context only points at the members above. A test may copy it and swap one pointer, but the
  // copy still refers to this fixture's data.
  ReferenceContext context{&constructions, nullptr, &part, &frames, nullptr};
};

TEST_F(ReferenceFixture, BasePlanesAndDatums) {
  const auto xz = resolve_plane(context, doc::plane_ref::Base{doc::BasePlane::XZ});
  // The normal is x × z = (0, -1, 0), not +Y, since the frame keeps X and Z as its axes.
  expect_near(xz->normal, {0, -1, 0});
  expect_near(xz->frame.x_axis, {1, 0, 0});
  expect_near(resolve_plane(context, doc::plane_ref::Base{doc::BasePlane::YZ})->normal, {1, 0, 0});
  // A frame element can stand in for a point, through its origin, but the checks below refuse it
  // as a plane or an axis.
  EXPECT_EQ(*resolve_point(context, doc::point_ref::Datum{doc::FeatureId{5}}), (Point3{1, 2, 3}));
  i18n::LanguageScope english(true);
  EXPECT_EQ(resolve_plane(context, doc::plane_ref::Datum{doc::FeatureId{4}}).error().text, "F4 is not a plane");
  EXPECT_EQ(resolve_plane(context, doc::plane_ref::Datum{doc::FeatureId{5}}).error().text, "F5 is not a plane");
  EXPECT_EQ(resolve_axis(context, doc::axis_ref::Datum{doc::FeatureId{5}}).error().text, "F5 is not an axis");
  // No element has id 6, which reads differently from one that exists with the wrong kind.
  EXPECT_EQ(resolve_plane(context, doc::plane_ref::Datum{doc::FeatureId{6}}).error().text,
            "construction element F6 unavailable");
  EXPECT_EQ(resolve_plane(context, doc::plane_ref::Face{doc::FaceRef{"F1/end", {}}}).error().text,
            "no body for the reference");
}

TEST_F(ReferenceFixture, SketchLineKeysAreReadStrictly) {
  const auto ends = sketch_line_ends(context, doc::FeatureId{1}, "L+2");
  ASSERT_TRUE(ends);
  EXPECT_EQ(ends->first, (Point3{1, 2, 10}));
  EXPECT_EQ(ends->second, (Point3{4, 6, 10}));
  const auto axis = resolve_axis(context, doc::axis_ref::SketchLine{doc::FeatureId{1}, "L2"});
  // The line goes from (1, 2) to (4, 6), a step of (3, 4) with length 5, so the unit direction is
  // (0.6, 0.8).
  expect_near(axis->direction, {0.6, 0.8, 0});
  for (const bool english : {false, true}) {
    i18n::LanguageScope scope(english);
    // Apart from L9, which is well formed but names no line, these keys are malformed. They all
    // end in the same text, with the key quoted as it was given.
    for (const char* key : {"L", "L+", "L-1", "l2", "L3a", "L9"}) {
      const std::string expected = english ? fmt::format("segment {} not found in the sketch", key)
                                           : fmt::format("segment {} introuvable dans l'esquisse", key);
      EXPECT_EQ(sketch_line_ends(context, doc::FeatureId{1}, key).error().text, expected) << key;
    }
  }
}

TEST_F(ReferenceFixture, SketchPointsOutOfRangeAndShadowedBy3dSketches) {
  i18n::LanguageScope english(true);
  // Indices count from zero but the message counts from one, so index 7 is reported as point 8.
  EXPECT_EQ(resolve_point(context, doc::point_ref::SketchPoint{doc::FeatureId{1}, 7}).error().text,
            "point 8 not found in the sketch");
  Sketch3dMap sketches3d{{doc::FeatureId{1}, std::make_shared<SolvedSketch3d>(SolvedSketch3d{{{9, 9, 9}}, {}})}};
  ReferenceContext with3d = context;
  with3d.sketches3d = &sketches3d;
  EXPECT_EQ(*resolve_point(with3d, doc::point_ref::SketchPoint{doc::FeatureId{1}, 0}), (Point3{9, 9, 9}));
  // Once a 3D sketch has the id, the flat sketch behind it is no longer consulted, so its L2 isn't
  // found even though it still exists.
  EXPECT_EQ(sketch_line_ends(with3d, doc::FeatureId{1}, "L2").error().text, "segment L2 not found in the sketch");
  ReferenceContext no_part = context;
  no_part.part = nullptr;
  EXPECT_EQ(resolve_point(no_part, doc::point_ref::SketchPoint{doc::FeatureId{1}, 0}).error().text,
            "sketches unavailable");
}

TEST_F(ReferenceFixture, PointsAlongPaths) {
  const doc::path_ref::Sketch path{doc::FeatureId{1}, {}};
  // Ratios outside 0 to 1 are clamped to the ends of the path: -1 gives the start and 2 the end.
  const auto start = path_point_at_ratio(context, path, -1);
  EXPECT_EQ(start->point, (Point3{1, 2, 10}));
  const auto end = path_point_at_ratio(context, path, 2);
  EXPECT_EQ(end->point, (Point3{4, 6, 10}));
  expect_near(end->tangent, {0.6, 0.8, 0});
  EXPECT_DOUBLE_EQ(path_length(context, path)->length, 5);
  EXPECT_FALSE(path_length(context, path)->closed);
}

// Three points make a circle unless they are collinear: |(b - a) x (c - a)|² under 1e-18 counts as a
// line, so a sliver of a triangle gives no circle of a huge radius.
TEST(Sketch3dCurves, CircleThroughThreePoints) {
  // The corner at (1, 1) is a right angle, so the centre is the middle of the opposite side, the
  // origin, and the radius is √2.
  const auto circle = circle_through_points({1, -1, 0}, {1, 1, 0}, {-1, 1, 0});
  ASSERT_TRUE(circle);
  expect_near(circle->centre, {0, 0, 0});
  EXPECT_NEAR(circle->radius, std::sqrt(2.0), 1e-12);
  expect_near(circle->axis, {0, 0, 1});
  EXPECT_EQ(circle_through_points({-1, 1, 0}, {1, 1, 0}, {1, -1, 0})->axis.z, -1.0) << "the order turns it";
  // With a at the origin and b at (1, 0, 0), the cross product's length is just the y of c. So
  // 0.999e-9 squares to 0.998e-18 and counts as a line, while 1.01e-9 gives 1.02e-18 and makes a
  // circle.
  const struct {
    Point3 c;
    bool circle;
  } cases[] = {{{2, 0, 0}, false}, {{0, 0, 0}, false}, {{0, 1e-10, 0}, false}, {{0, 0.999e-9, 0}, false},
               {{0, 1.01e-9, 0}, true}, {{0, 1e-8, 0}, true}};
  for (const auto& c : cases)
    EXPECT_EQ(circle_through_points({0, 0, 0}, {1, 0, 0}, c.c).has_value(), c.circle) << c.c.y;
}

TEST(Sketch3dCurves, HelixSamplingAndChaining) {
  doc::Sketch3dFeature s;
  s.points = {{{0, 0, 0}, {}}, {{3, 0, 0}, {}}};
  doc::Curve3d helix{doc::Curve3dKind::Helix, {0, 1}, false, doc::Helix3d{{0, 0, 1}, 2, 0.2, 0, false, {}, false}};
  s.curves = {helix};
  const std::vector<Point3> positions = {{0, 0, 0}, {3, 0, 0}};
  auto built = build_curve3d(s, positions, 0);
  ASSERT_TRUE(built);
  EXPECT_EQ(std::get<space::Spline>(*built).points.size(), 9u);
  s.curves[0].helix->turns = 10;
  // 241 points are 24 steps for each of the ten turns plus the start. The short helix above still
  // gets 9, so its curve isn't left too coarse.
  EXPECT_EQ(std::get<space::Spline>(*build_curve3d(s, positions, 0)).points.size(), 241u);

  const auto chained = chain_path_curves({space::Line{{0, 0, 0}, {1, 0, 0}}, space::Line{{2, 0, 0}, {1, 0, 0}},
                                          space::Line{{2, 0, 0}, {3, 0, 0}}});
  ASSERT_TRUE(chained);
  // The second line was given from (2, 0, 0) back to (1, 0, 0) and is turned round so that it
  // starts where the first one ends.
  EXPECT_EQ(std::get<space::Line>((*chained)[1]), (space::Line{{1, 0, 0}, {2, 0, 0}}));
  i18n::LanguageScope english(true);
  EXPECT_EQ(chain_path_curves({}).error().text, "empty path");
  EXPECT_EQ(chain_path_curves({space::Line{{0, 0, 0}, {1, 0, 0}}, space::Line{{5, 0, 0}, {6, 0, 0}}}).error().text,
            "branching or disconnected path");
  // A helix with one point left is refused before any geometry is built. The message numbers
  // curves from one, whereas the missing point below is reported by its plain index.
  s.curves[0].points = {0};
  EXPECT_EQ(build_curve3d(s, positions, 0).error().text, "3D sketch: curve 1 is incomplete");
  s.curves[0] = doc::Curve3d{doc::Curve3dKind::Line, {0, 4}, false, {}};
  EXPECT_EQ(build_curve3d(s, positions, 0).error().text, "3D sketch: point 4 not found");
  // The second and third points are the same, so the triangle has no area and no circle is
  // defined.
  s.curves[0] = doc::Curve3d{doc::Curve3dKind::Circle, {0, 1, 1}, false, {}};
  const std::vector<Point3> two = {{0, 0, 0}, {1, 1, 1}};
  EXPECT_EQ(build_curve3d(s, two, 0).error().text, "3D sketch: circle 1 is degenerate");
}

}  // namespace
}  // namespace vx::features
