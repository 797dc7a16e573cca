#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "features/evaluate.hpp"
#include "features/made/mappings.hpp"
#include "features/made/rib.hpp"
#include "features/tests/fixtures.hpp"
#include "features/tests/made_fixtures.hpp"
#include "kernel/adapter/measurement.hpp"
#include "pennox/i18n/text.hpp"
#include "sketch/model/model.hpp"

namespace vx::features {
namespace {

using namespace testing;
namespace fs = feature_status;
constexpr double pi = std::numbers::pi;

sketch::Sketch line(double x0, double y0, double x1, double y1) {
  sketch::Sketch s = sketch::empty_sketch();
  sketch::add_line(s, sketch::add_point(s, x0, y0), sketch::add_point(s, x1, y1));
  return s;
}

// A channel: a 40 × 30 × 5 base with walls 5 thick at both ends of X, 20 high. 6000 + 2 × 2250.
doc::Part channel() {
  return part_of({sketch_feature(1, rectangle(0, 0, 40, 30)), extrude_feature(2, extrusion(1, 5)),
                  sketch_feature(3, rectangle(0, 0, 5, 30)), extrude_feature(4, extrusion(3, 20)),
                  sketch_feature(5, rectangle(35, 0, 5, 30)), extrude_feature(6, extrusion(5, 20))});
}
constexpr double channel_volume = 6000 + 2 * 5 * 30 * 15;

doc::Feature rib_feature(std::uint32_t id, doc::RibFeature r) {
  return doc::Feature{doc::FeatureId{id}, "Rib", false, doc::feature_kind::Rib{std::move(r)}, std::nullopt};
}

doc::RibFeature rib(std::uint32_t sketch, double thickness) {
  doc::RibFeature r;
  r.sketch = doc::FeatureId{sketch};
  r.thickness = thickness;
  return r;
}

// The rib's sketch across the channel at y = 15: a line at height 15 short of both walls.
doc::Part channel_with_rib(doc::RibFeature r, sketch::Sketch s = line(10, 15, 30, 15)) {
  doc::Part part = channel();
  part.features.push_back(sketch_feature(7, std::move(s), doc::sketch_plane::Base{doc::BasePlane::XZ, -15}));
  part.features.push_back(rib_feature(8, r));
  return part;
}

TEST(Rib, AWallInTheSketchPlaneStoppedByTheBody) {
  const PartEvaluation e = run(channel_with_rib(rib(7, 2)));
  ASSERT_EQ(failure_of(e, 8), nullptr) << failure_of(e, 8)->text;
  // Between the walls (x 5 … 35), from the base (z 5) up to the curve (z 15), 2 thick.
  EXPECT_NEAR(volume(e.model), channel_volume + 30 * 10 * 2, 1e-3);
  ASSERT_EQ(e.bodies.size(), 1u);
  // Thickness on one side only, and the other side.
  for (bool other : {false, true}) {
    doc::RibFeature one = rib(7, 2);
    one.symmetric = false;
    one.other_side = other;
    const PartEvaluation s = run(channel_with_rib(one));
    ASSERT_EQ(failure_of(s, 8), nullptr);
    const auto box = kernel::adapter::measure_volume(s.model->shape);
    EXPECT_NEAR(volume(s.model), channel_volume + 600, 1e-3);
    (void)box;
  }
}

TEST(Rib, ADraftTapersBothWallFaces) {
  for (bool from_top : {false, true}) {
    doc::RibFeature r = rib(7, 2);
    r.draft = 3;
    r.from_top = from_top;
    const PartEvaluation e = run(channel_with_rib(r));
    ASSERT_EQ(failure_of(e, 8), nullptr) << failure_of(e, 8)->text;
    const double added = volume(e.model) - channel_volume;
    // The wall is 2 thick at its neutral side and thinner or thicker by 2 × 10 × tan 3° across its height.
    EXPECT_GT(std::abs(added - 600), 5) << from_top;
    EXPECT_NEAR(added, 600, 30 * 10 * 10 * std::tan(3 * 3.141592653589793 / 180) + 1) << from_top;
  }
}

TEST(Rib, RefusalsInBothLanguages) {
  doc::RibFeature flipped = rib(7, 2);
  flipped.flip = true;
  doc::RibFeature zero = rib(7, 0);
  struct Case {
    doc::Part part;
    const char* fr;
    const char* en;
  };
  const std::vector<Case> cases{
      {channel_with_rib(rib(7, 2), circle(20, 15, 3)), "la nervure demande une courbe ouverte",
       "a rib needs an open curve"},
      {channel_with_rib(zero), "epaisseur nulle", "zero thickness"},
      // Grown away from the body: the first attempt runs out of the channel, the second meets nothing.
      {channel_with_rib(flipped), "la nervure ne rencontre pas le corps (essayer Inverser)",
       "the rib does not meet the body (try Flip)"},
  };
  for (const Case& c : cases) {
    for (bool english : {false, true}) {
      i18n::LanguageScope language(english);
      const PartEvaluation e = run(c.part);
      ASSERT_NE(failure_of(e, 8), nullptr) << c.en;
      EXPECT_EQ(failure_of(e, 8)->text, english ? c.en : c.fr);
    }
  }
}

TEST(Rib, AShallowDepthStopsShortOfTheBody) {
  doc::Part part = plate();
  part.features.push_back(sketch_feature(3, line(10, 15, 30, 15), doc::sketch_plane::Base{doc::BasePlane::XZ, -15}));
  doc::RibFeature r = rib(3, 2);
  r.extent = doc::RibExtent::Depth;
  r.depth = 2;
  part.features.push_back(rib_feature(4, r));
  i18n::LanguageScope english(true);
  const PartEvaluation e = run(part);
  ASSERT_NE(failure_of(e, 4), nullptr);
  EXPECT_EQ(failure_of(e, 4)->text, "the rib does not meet the body (try Flip)");
}

// The draft's neutral point: the edge point farthest along the side, the later of equal ones, from every
// edge record alike (a seam's or a degenerate one's points count as any other).
TEST(Rib, TheFarthestEdgePointAlongADirection) {
  TopologyEdge a, b, empty;
  a.points = {{0, 0, 0}, {1, 0, 0}};
  b.degenerate = true;
  b.points = {{1, 0, 5}, {-3, 0, 0}};
  const std::vector<TopologyEdge> edges{a, b, empty};
  EXPECT_EQ(farthest_point_along(edges, {2, 0, 0}), (Point3{1, 0, 5}));
  EXPECT_EQ(farthest_point_along(edges, {-1, 0, 0}), (Point3{-3, 0, 0}));
  EXPECT_FALSE(farthest_point_along({}, {1, 0, 0}));
  EXPECT_FALSE(farthest_point_along(std::vector<TopologyEdge>{empty}, {1, 0, 0}));
}

TEST(Rib, WithoutABody) {
  for (bool web : {false, true}) {
    doc::RibFeature r = rib(1, 2);
    r.web = web;
    i18n::LanguageScope english(true);
    const PartEvaluation e = run(part_of({sketch_feature(1, line(0, 0, 10, 0)), rib_feature(2, r)}));
    ASSERT_NE(failure_of(e, 2), nullptr);
    EXPECT_EQ(failure_of(e, 2)->text, web ? "no body to stiffen" : "no body to modify");
  }
}

TEST(Web, EachOpenCurveGivesAWall) {
  // Two lines above the plate: each web stands on the sketch plane (z 20) and runs down to the plate.
  sketch::Sketch s = line(5, 10, 35, 10);
  sketch::add_line(s, sketch::add_point(s, 5, 20), sketch::add_point(s, 35, 20));
  doc::Part part = plate();
  part.features.push_back(sketch_feature(3, s, doc::sketch_plane::Base{doc::BasePlane::XY, 20}));
  doc::RibFeature r = rib(3, 2);
  r.web = true;
  part.features.push_back(rib_feature(4, r));
  const PartEvaluation e = run(part);
  ASSERT_EQ(failure_of(e, 4), nullptr) << failure_of(e, 4)->text;
  EXPECT_NEAR(volume(e.model), 12000 + 2 * 30 * 10 * 2, 1e-3);
  std::size_t walls = 0;
  for (const auto& n : e.model->topology.names) walls += n.starts_with("F4/w1") ? 1 : 0;
  EXPECT_GT(walls, 0u);
}

TEST(Web, ASketchOfClosedCurvesOnly) {
  doc::Part part = plate();
  part.features.push_back(sketch_feature(3, circle(20, 15, 4), doc::sketch_plane::Base{doc::BasePlane::XY, 20}));
  doc::RibFeature r = rib(3, 2);
  r.web = true;
  part.features.push_back(rib_feature(4, r));
  for (bool english : {false, true}) {
    i18n::LanguageScope language(english);
    const PartEvaluation e = run(part);
    ASSERT_NE(failure_of(e, 4), nullptr);
    EXPECT_EQ(failure_of(e, 4)->text,
              english ? "a web needs open curves in the sketch" : "l'ame demande des courbes ouvertes dans l'esquisse");
  }
}

TEST(RibGeometry, ExtensionDirections) {
  const Point2 u{1, 0};
  // Nearly across the chord: along the chord, signed; otherwise the end tangent.
  EXPECT_EQ(rib_extension_direction(u, {0.2, 0.98}), (Point2{1, 0}));
  EXPECT_EQ(rib_extension_direction(u, {-0.2, 0.98}), (Point2{-1, 0}));
  EXPECT_EQ(rib_extension_direction(u, {0, 1}), (Point2{1, 0}));
  EXPECT_EQ(rib_extension_direction(u, {0.6, 0.8}), (Point2{0.6, 0.8}));
}

TEST(Mappings, PolylineOffsetsAndLowestPoints) {
  const std::vector<Point2> line{{0, 0}, {1, 0}};
  EXPECT_EQ(offset_polyline_2d(line, 1), (std::vector<Point2>{{0, 1}, {1, 1}}));
  EXPECT_EQ(offset_polyline_2d(line, -1), (std::vector<Point2>{{0, -1}, {1, -1}}));
  const SketchFrame frame{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  EXPECT_EQ(lowest_point_along({5, 5, 5}, {}, frame, {0, 0, 1}), (Point3{5, 5, 5}));
  const std::vector<Point2> points{{3, 0}, {1, 0}, {1, 0}};
  EXPECT_EQ(lowest_point_along({2, 0, 0}, points, frame, {1, 0, 0}), (Point3{1, 0, 0}));
  EXPECT_EQ(space_to_plane(plane_to_space(points, frame), frame), points);
}

TEST(Mappings, EvenSamplesBoxCornersAndLegend) {
  const std::vector<Point3> p{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
  const std::vector<double> v{0, 10, 20, 30, 40};
  const auto s = sample_evenly(p, v, 3, 10);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[1].point, (Point3{2, 0, 0}));
  EXPECT_EQ(s[2].value, 4.0);
  const auto bands = result_colour_bands(false);
  EXPECT_EQ(bands[0], (std::array<std::uint8_t, 3>{23, 83, 219}));   // about (0.09, 0.33, 0.86)
  EXPECT_EQ(bands[11], (std::array<std::uint8_t, 3>{221, 66, 26}));  // about (0.87, 0.26, 0.10)
  EXPECT_EQ(bands[10], (std::array<std::uint8_t, 3>{230, 121, 26}));  // red 229.5 in single precision
  EXPECT_EQ(result_colour_bands(true)[0], bands[11]);
  EXPECT_TRUE(axis_flag({0, 1, 0}, {-1, 0, 0}));
  EXPECT_FALSE(axis_flag({1, 0, 0}, {-1, 0, 0}));
}

TEST(Mappings, LoftSectionDirectionsTakeTheOutlineDirectionAtTheNearestCandidate) {
  // The face direction here hands back the candidate's outline direction, so the test sees it.
  std::vector<std::size_t> seen;
  const FaceDirection echo = [&](std::size_t at, Point3, Point3 direction) {
    seen.push_back(at);
    return direction;
  };
  const double h = 1 / std::sqrt(2.0);
  const std::vector<Point3> open{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}};
  const std::vector<std::size_t> all{0, 1, 2, 3};
  // Clamped at the open ends; (1.5, 0) is as near to candidate 1 as to 2 and takes the first.
  EXPECT_EQ(
      loft_section_directions(std::vector<Point3>{{0.1, 0, 0}, {1.9, 0.2, 0}, {1.5, 0, 0}}, all, open, false, echo),
      (std::vector<Point3>{{1, 0, 0}, {h, h, 0}, {1, 0, 0}}));
  EXPECT_EQ(seen, (std::vector<std::size_t>{0, 2, 1}));
  // Around a closed outline the first point looks back to the last; only the candidates given count.
  const std::vector<Point3> square{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  const auto around = loft_section_directions(std::vector<Point3>{{0, 0.1, 0}}, all, square, true, echo);
  EXPECT_NEAR(around[0].x, h, 1e-12);
  EXPECT_NEAR(around[0].y, -h, 1e-12);
  EXPECT_EQ(
      loft_section_directions(std::vector<Point3>{{0, 0.9, 0}}, std::vector<std::size_t>{1, 2}, square, true, echo),
      (std::vector<Point3>{{-h, h, 0}}));
}

TEST(Rib, AJunctionFilletRoundsWhereTheWallMeetsTheBody) {
  doc::RibFeature r = rib(7, 2);
  r.fillet = 1;
  const PartEvaluation e = run(channel_with_rib(r));
  ASSERT_EQ(failure_of(e, 8), nullptr) << failure_of(e, 8)->text;
  EXPECT_GT(count_prefixed(e.model, "F8/blend("), 0u);
  EXPECT_GT(volume(e.model), channel_volume + 600);
}

// Planar faces only, at the face's mid-parameter point (not its centroid); the x axis comes from X unless
// X lies within 1e-6 of the normal, so a face tilted 18 degrees off +X still takes its x axis from X.
TEST(Mappings, FaceWorkPlanesOnPlanarFaces) {
  BodyTopology t;
  const auto face = [&](std::uint8_t kind, Point3 point, Point3 normal) {
    TopologyFace f;
    f.kind = kind;
    f.mid_point = point;
    f.centroid = point + Point3{5, 5, 5};
    f.normal = normal;
    t.faces.push_back(f);
    t.names.push_back("F1/" + std::to_string(t.faces.size()));
  };
  face(0, {0, 0, 10}, {0, 0, 2});
  face(1, {0, 0, 0}, {1, 0, 0});
  face(0, {3, 0, 0}, {1, 0, 0});
  const double c = std::cos(std::numbers::pi / 10), s = std::sin(std::numbers::pi / 10);
  face(0, {0, 0, 0}, {c, s, 0});
  const std::vector<FaceWorkPlane> planes = face_work_planes(t);
  ASSERT_EQ(planes.size(), 3u);
  EXPECT_EQ(planes[0].face, 0u);
  EXPECT_EQ(planes[0].name, "F1/1");
  EXPECT_EQ(planes[0].frame, (SketchFrame{{0, 0, 10}, {1, 0, 0}, {0, 1, 0}}));
  EXPECT_EQ(planes[1].face, 2u);
  EXPECT_EQ(planes[1].frame, (SketchFrame{{3, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
  EXPECT_EQ(planes[2].face, 3u);
  EXPECT_NEAR(planes[2].frame.x_axis.x, s, 1e-12);
  EXPECT_NEAR(planes[2].frame.x_axis.y, -c, 1e-12);
}

TEST(Mappings, NearestSketchPointSkipsTheAxesUnitPoints) {
  sketch::Sketch s = sketch::empty_sketch();
  const auto a = sketch::add_point(s, 1, 0.05);
  const auto b = sketch::add_point(s, 3, 3);
  // The X axis's unit point (1, 0) is nearer but never picked; the origin is.
  EXPECT_EQ(nearest_sketch_point(s, 0, {1, 0}, 0.1), std::optional<std::size_t>(a.index));
  EXPECT_EQ(nearest_sketch_point(s, 0, {0, 0}, 0.1), std::optional<std::size_t>(s.origin.index));
  EXPECT_EQ(nearest_sketch_point(s, b.index + 1, {3, 3}, 0.1), std::nullopt);
  EXPECT_EQ(nearest_sketch_point(s, 0, {3, 3.2}, 0.1), std::nullopt);
}

}  // namespace
}  // namespace vx::features
