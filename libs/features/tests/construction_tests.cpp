/*
 * Checks how construction recipes (planes, axes, points, frames) become geometry, first alone and
 * then inside a part's history. The Datums tests call evaluate_construction with a hand-made map
 * of earlier results, which recipes refer to by feature id. The OnBodies tests append recipes to a
 * real plate or shaft and run evaluate_part, so that references to faces and to earlier
 * constructions are resolved on the way. The last test covers face_surface_point, the projection
 * of a point onto a face's surface, with hand-built faces.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "features/construction/face_point.hpp"
#include "features/evaluate.hpp"
#include "features/kind_hooks.hpp"
#include "features/tests/fixtures.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::features {
namespace {

namespace cv = construction_value;
namespace ck = doc::construction;
using doc::FeatureId;

// Compares each coordinate on its own; the default tolerance is for exact arithmetic, and callers
// loosen it for values measured on curved faces.
void expect_near(Point3 a, Point3 b, double tol = 1e-9) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// The enum type picks the overload, so the same short name gives a plane or an axis reference.
doc::PlaneRef base(doc::BasePlane p) { return doc::plane_ref::Base{p}; }
doc::AxisRef base(doc::BaseAxis a) { return doc::axis_ref::Base{a}; }
doc::PlaneRef datum_plane(std::uint32_t id) { return doc::plane_ref::Datum{FeatureId{id}}; }
doc::AxisRef datum_axis(std::uint32_t id) { return doc::axis_ref::Datum{FeatureId{id}}; }
doc::PointRef datum_point(std::uint32_t id) { return doc::point_ref::Datum{FeatureId{id}}; }

// A plane stores only its two in-plane directions. The normal follows from their order, so
// checking it also checks that x and y are not swapped.
Point3 normal_of(const cv::Plane& p) { return normalize_or_zero(cross(p.x_dir, p.y_dir)); }

// Supplies earlier results for recipes to refer to, without any body. F9, not listed below, is an
// axis along X at y = 3.
struct Datums : ::testing::Test {
  // F5: the plane z = 10 facing down; F6: an axis along Y at z = 2; F7, F8: points.
  ConstructionMap constructions{{FeatureId{5}, cv::Plane{{0, 0, 10}, {1, 0, 0}, {0, -1, 0}}},
                                {FeatureId{6}, cv::Axis{{0, 0, 2}, {0, 1, 0}}},
                                {FeatureId{7}, cv::Point{{1, 0, 0}}},
                                {FeatureId{8}, cv::Point{{0, 1, 0}}},
                                {FeatureId{9}, cv::Axis{{0, 3, 0}, {1, 0, 0}}}};
  // Only the construction map is set. The other pointers stay null, so a recipe that needs a face
  // has no body to look it up on.
  ReferenceContext context{&constructions, nullptr, nullptr, nullptr, nullptr};

  // Evaluates a recipe expected to be a plane. A failure is recorded with its text and a default
  // plane returned, so the test goes on to its other checks instead of reading a missing value.
  cv::Plane plane(const doc::Construction& r) {
    auto g = evaluate_construction(r, context);
    EXPECT_TRUE(g) << (g ? "" : g.error().text);
    return g ? std::get<cv::Plane>(*g) : cv::Plane{};
  }
  // The same for any result kind. T must be the kind the recipe yields, because std::get throws on
  // another one.
  template <class T>
  T value(const doc::Construction& r) {
    auto g = evaluate_construction(r, context);
    EXPECT_TRUE(g) << (g ? "" : g.error().text);
    return g ? std::get<T>(*g) : T{};
  }
};

TEST_F(Datums, PlanesFromPlanesAxesAndPoints) {
  const cv::Plane offset = plane(ck::OffsetPlane{base(doc::BasePlane::XZ), 10});
  expect_near(offset.origin, {0, -10, 0});  // the XZ normal is -Y
  expect_near(offset.x_dir, {1, 0, 0});

  const cv::Plane about_x = plane(ck::AnglePlane{base(doc::BaseAxis::X), base(doc::BasePlane::XY), 90});
  // By the right-hand rule a quarter turn about X takes the XY normal (0, 0, 1) to (0, -1, 0).
  expect_near(normal_of(about_x), {0, -1, 0});
  expect_near(about_x.x_dir, {1, 0, 0});
  // The axis along the plane's normal: the turn starts from (1, 0, 0).
  const cv::Plane about_z = plane(ck::AnglePlane{base(doc::BaseAxis::Z), base(doc::BasePlane::XY), 0});
  expect_near(normal_of(about_z), {1, 0, 0});
  // The plane's x direction follows the axis it turns about, here Z.
  expect_near(about_z.x_dir, {0, 0, 1});
  // A quarter turn from the starting normal (1, 0, 0) about Z gives (0, 1, 0), which shows the
  // angle is counted from there.
  expect_near(normal_of(plane(ck::AnglePlane{base(doc::BaseAxis::Z), base(doc::BasePlane::XY), 90})), {0, 1, 0});

  // F5 lies at z = 10 and faces down, yet the result is halfway, at z = 5, with the first plane's
  // directions: opposite normals still count as parallel.
  const cv::Plane mid = plane(ck::MidPlane{base(doc::BasePlane::XY), datum_plane(5)});
  expect_near(mid.origin, {0, 0, 5});
  expect_near(mid.x_dir, {1, 0, 0});
  expect_near(mid.y_dir, {0, 1, 0});
  const cv::Plane bisector = plane(ck::MidPlane{base(doc::BasePlane::XY), base(doc::BasePlane::YZ)});
  const double h = std::sqrt(0.5);
  // The normals (0, 0, 1) and (1, 0, 0) add up to (1, 0, 1), which has the unit form (h, 0, h).
  expect_near(normal_of(bisector), {h, 0, h});
  expect_near(bisector.x_dir, {0, 1, 0});  // along the common line

  // Two parallel distinct edges: the plane holding both.
  const cv::Plane two_edges = plane(ck::TwoEdgesPlane{base(doc::BaseAxis::X), datum_axis(9)});
  expect_near(normal_of(two_edges), {0, 0, 1});
  expect_near(two_edges.x_dir, {1, 0, 0});

  const cv::Plane three = plane(ck::ThreePointsPlane{datum_point(7), datum_point(8), doc::point_ref::Origin{}});
  expect_near(three.origin, {1.0 / 3, 1.0 / 3, 0});  // the centroid, not the first point
  // x runs from the first point (1, 0, 0) to the second (0, 1, 0); swapping the two would reverse
  // it.
  expect_near(three.x_dir, Point3{-1, 1, 0} * h);
  expect_near(normal_of(three), {0, 0, 1});
}

TEST_F(Datums, AxesPointsAndFrames) {
  const cv::Axis two_planes = value<cv::Axis>(ck::TwoPlanesAxis{base(doc::BasePlane::XY), base(doc::BasePlane::XZ)});
  expect_near(two_planes.origin, {0, 0, 0});
  expect_near(two_planes.direction, {1, 0, 0});  // XY normal × XZ normal
  const cv::Axis two_points = value<cv::Axis>(ck::TwoPointsAxis{datum_point(7), datum_point(8)});
  expect_near(two_points.direction, Point3{-1, 1, 0} * std::sqrt(0.5));
  // An edge axis that refers to a datum takes over that datum's origin.
  expect_near(value<cv::Axis>(ck::EdgeAxis{datum_axis(6)}).origin, {0, 0, 2});

  // Skew axes: the midpoint of their common perpendicular, on neither of them.
  expect_near(value<cv::Point>(ck::TwoEdgesPoint{base(doc::BaseAxis::X), datum_axis(6)}).position, {0, 0, 1});
  // The planes z = 10, y = 0 and x = 0 meet in one point.
  expect_near(value<cv::Point>(ck::ThreePlanesPoint{datum_plane(5), base(doc::BasePlane::XZ), base(doc::BasePlane::YZ)})
                  .position,
              {0, 0, 10});
  // The line is infinite: the crossing lies beyond the edge.
  expect_near(value<cv::Point>(ck::EdgePlanePoint{base(doc::BaseAxis::Z), datum_plane(5)}).position, {0, 0, 10});
  expect_near(value<cv::Point>(ck::CoordinatesPoint{1, 2, 3}).position, {1, 2, 3});
  expect_near(value<cv::Point>(ck::VertexPoint{datum_point(7)}).position, {1, 0, 0});
  // Measured from the plane's point nearest the origin.
  const ConstructionMap shifted{{FeatureId{5}, cv::Plane{{40, 30, 10}, {1, 0, 0}, {0, 1, 0}}}};
  ReferenceContext far{&shifted, nullptr, nullptr, nullptr, nullptr};
  // The nearest point is (0, 0, 10), and adding 2 and 3 along the axes gives (2, 3, 10). Counting
  // from the stored origin (40, 30, 10) would give (42, 33, 10).
  expect_near(std::get<cv::Point>(*evaluate_construction(ck::PlanePoint{datum_plane(5), 2, 3}, far)).position,
              {2, 3, 10});

  // With no axis references the frame keeps the world directions and only its origin moves to F7.
  ck::CoordinateSystem world{doc::point_ref::Origin{}, {}, {}, {}, {}, {}, {}};
  world.origin = datum_point(7);
  const cv::Frame plain = value<cv::Frame>(world);
  expect_near(plain.origin, {1, 0, 0});
  expect_near(plain.x_dir, {1, 0, 0});
  expect_near(plain.z_dir, {0, 0, 1});
  // The fourth field refers the z axis to Y and the third flag reverses it, so z = (0, -1, 0). x
  // stays on the world X, and y = z × x = (0, 0, 1) completes a right-handed frame.
  ck::CoordinateSystem flipped{doc::point_ref::Origin{}, {}, {}, base(doc::BaseAxis::Y), {false, false, true}, {}, {}};
  const cv::Frame f = value<cv::Frame>(flipped);
  expect_near(f.z_dir, {0, -1, 0});
  expect_near(f.x_dir, {1, 0, 0});
  expect_near(f.y_dir, {0, 0, 1});
  // The last field holds rotations in degrees: 90 about z turns x onto Y.
  ck::CoordinateSystem turned{doc::point_ref::Origin{}, {}, {}, {}, {}, {}, {0, 0, 90}};
  expect_near(value<cv::Frame>(turned).x_dir, {0, 1, 0});

  doc::ExternalRef external;
  // The direction has length 5 to show that external geometry passes through untouched; code that
  // uses it cannot count on a unit vector.
  external.geometry = doc::external_geometry::Axis{{1, 2, 3}, {0, 0, 5}};
  const cv::Axis stored = value<cv::Axis>(ck::External{external});
  expect_near(stored.direction, {0, 0, 5});  // as stored, not made unit
}

TEST_F(Datums, FailureTextsInBothLanguages) {
  const ConstructionMap degenerate{{FeatureId{7}, cv::Point{{1, 0, 0}}}};
  struct Case {
    doc::Construction r;
    const char* fr;
    const char* en;
  };
  // The recipes refer to the fixture's datums. XY and F5 are parallel, at z = 0 and 10, so three
  // planes with them share no point. F9 runs parallel to X, while an edge paired with itself is
  // coincident. F3 and F4 are both absent from the map, and only F3, the first one read, is named.
  // F6 exists but is an axis.
  const std::vector<Case> cases = {
      {ck::TwoEdgesPlane{base(doc::BaseAxis::X), base(doc::BaseAxis::X)}, "les aretes sont confondues",
       "the edges are coincident"},
      {ck::ThreePointsPlane{datum_point(7), datum_point(7), doc::point_ref::Origin{}}, "les trois points sont alignes",
       "the three points are collinear"},
      {ck::TwoPointsAxis{datum_point(7), datum_point(7)}, "les deux points sont confondus",
       "the two points are coincident"},
      {ck::ThreePlanesPoint{base(doc::BasePlane::XY), datum_plane(5), base(doc::BasePlane::XZ)},
       "les trois plans n'ont pas de point commun", "the three planes have no common point"},
      {ck::TangentPlane{{"F2/C0", {}}, base(doc::BasePlane::XY), 0}, "aucun solide pour la reference",
       "no body for the reference"},
      {ck::TwoPlanesAxis{base(doc::BasePlane::XY), datum_plane(5)}, "les plans sont paralleles",
       "the planes are parallel"},
      {ck::TwoEdgesPoint{base(doc::BaseAxis::X), datum_axis(9)}, "les aretes sont paralleles",
       "the edges are parallel"},
      {ck::EdgePlanePoint{base(doc::BaseAxis::X), base(doc::BasePlane::XY)}, "l'arete est parallele au plan",
       "the edge is parallel to the plane"},
      // The first failing reference decides.
      {ck::AnglePlane{datum_axis(3), datum_plane(4), 0}, "element de construction F3 indisponible",
       "construction element F3 unavailable"},
      {ck::OffsetPlane{datum_plane(6), 1}, "F6 n'est pas un plan", "F6 is not a plane"},
      {ck::CoordinateSystem{doc::point_ref::Origin{}, base(doc::BaseAxis::X), {}, base(doc::BaseAxis::X), {}, {}, {}},
       "les axes du repere sont paralleles", "the frame axes are parallel"},
  };
  // The language scope is open during both the evaluation and the comparison, and each recipe runs
  // once per language.
  for (const Case& c : cases) {
    for (const bool english : {false, true}) {
      i18n::LanguageScope scope(english);
      const auto g = evaluate_construction(c.r, context);
      // The English text labels the row, so a recipe that wrongly succeeds can be found in the
      // table.
      ASSERT_FALSE(g) << c.en;
      EXPECT_EQ(g.error().text, english ? c.en : c.fr);
    }
  }
}

// Constructions on real bodies, inside the history: later features see them by id.
struct OnBodies : ::testing::Test {
  // Wraps a recipe as a feature whose name is built from its id; the id is what later recipes use
  // to refer to it.
  static doc::Feature construction(std::uint32_t id, doc::Construction r) {
    return doc::Feature{FeatureId{id}, "Work" + std::to_string(id), false,
                        doc::feature_kind::Construction{std::move(r)}, std::nullopt};
  }
  // Returns a reference into the evaluation, so the PartEvaluation has to outlive it.
  static const ConstructionGeometry& at(const PartEvaluation& e, std::uint32_t id) {
    return e.construction.at(FeatureId{id});
  }
};

TEST_F(OnBodies, PlateFacesAndChainedDatums) {
  doc::Part part = testing::plate();  // 40 × 30 × 10
  part.features.push_back(construction(3, ck::PlanePoint{doc::plane_ref::Face{{"F2/end", {20, 15, 10}}}, 0, 0}));
  // Feature 4 lies 5 above the top face, at z = 15; feature 5 then takes the middle between it and
  // the bottom, at (0 + 15) / 2 = 7.5.
  part.features.push_back(construction(4, ck::OffsetPlane{doc::plane_ref::Face{{"F2/end", {}}}, 5}));
  part.features.push_back(construction(5, ck::MidPlane{doc::plane_ref::Face{{"F2/start", {}}}, datum_plane(4)}));
  part.features.push_back(construction(6, ck::VertexPoint{doc::point_ref::Datum{FeatureId{3}}}));
  // Feature 6 is a point, so asking for it as a plane must fail. This feature has to stay last,
  // since the test reads its result from the end of the status list.
  part.features.push_back(construction(7, ck::OffsetPlane{datum_plane(6), 1}));
  EvaluationCache cache;
  // Set before the evaluation because the text kept in the status is compared in English.
  i18n::LanguageScope english(true);
  const PartEvaluation e = evaluate_part(cache, part, {});
  // The foot of the origin on the top face, not the face's centre.
  expect_near(std::get<cv::Point>(at(e, 3)).position, {0, 0, 10});
  expect_near(std::get<cv::Plane>(at(e, 4)).origin, {20, 15, 15});
  // The bottom face faces down: the second normal is flipped and the planes are parallel.
  expect_near(std::get<cv::Plane>(at(e, 5)).origin, {20, 15, 7.5});
  expect_near(std::get<cv::Point>(at(e, 6)).position, {0, 0, 10});
  const auto* failed = std::get_if<feature_status::Failed>(&e.statuses.back().second);
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->text, "F6 is not a plane");
  // A failed construction leaves no entry, so a later feature cannot pick up a stale or default
  // value; the results before it are unaffected.
  EXPECT_FALSE(e.construction.contains(FeatureId{7}));
}

TEST_F(OnBodies, ShaftCylinder) {
  doc::Part part = testing::shaft();  // radius 5 along Z, length 50
  // The reference names the side face and gives a point on it at half height.
  const doc::FaceRef side{"F2/C0", {5, 0, 25}};
  part.features.push_back(construction(3, ck::CylinderAxis{side}));
  // The angle is counted around the axis from the reference plane: 0 touches at x = 5 with normal
  // X, and 90 a quarter turn further.
  part.features.push_back(construction(4, ck::TangentPlane{side, base(doc::BasePlane::YZ), 0}));
  part.features.push_back(construction(5, ck::TangentPlane{side, base(doc::BasePlane::YZ), 90}));
  part.features.push_back(construction(6, ck::CoordinatesPoint{8, 0, 12}));
  part.features.push_back(construction(7, ck::PerpendicularAxis{side, datum_point(6)}));
  // The picked point (0, 9, 12) lies outside the shaft. It is brought to radius 5 along its own
  // radius, at the same height: (0, 5, 12).
  part.features.push_back(construction(8, ck::FacePoint{side, {0, 9, 12}, {0, 0, 0}}));
  // Uses the point made by feature 8, so the plane touches at (0, 5, 12) and its normal is Y.
  part.features.push_back(construction(9, ck::TangentAtPointPlane{side, datum_point(8)}));
  // The end cap is flat, so a tangent plane has no cylinder to touch. It must remain the last
  // feature for the status check below.
  part.features.push_back(construction(10, ck::TangentPlane{{"F2/end", {}}, base(doc::BasePlane::XY), 0}));
  EvaluationCache cache;
  i18n::LanguageScope english(true);
  const PartEvaluation e = evaluate_part(cache, part, {});
  const auto axis = std::get<cv::Axis>(at(e, 3));
  // The axis may point either way along Z, so only the size of the component is compared.
  EXPECT_NEAR(std::abs(axis.direction.z), 1, 1e-9);
  EXPECT_NEAR(axis.origin.x, 0, 1e-6);
  EXPECT_NEAR(axis.origin.y, 0, 1e-6);
  EXPECT_NEAR(axis.origin.z, 25, 1e-3);  // the foot of the face's centre

  const auto touch = std::get<cv::Plane>(at(e, 4));
  expect_near(normal_of(touch), {1, 0, 0}, 1e-6);
  expect_near(touch.origin, {5, 0, 25}, 1e-3);
  EXPECT_NEAR(std::abs(touch.x_dir.z), 1, 1e-9);  // x along the axis
  const auto turned = std::get<cv::Plane>(at(e, 5));
  // The turned plane must still touch the cylinder, so its origin is 5 from the axis on whichever
  // side the turn leads to.
  EXPECT_NEAR(std::hypot(turned.origin.x, turned.origin.y), 5, 1e-6);
  EXPECT_NEAR(std::abs(normal_of(turned).y), 1, 1e-6);

  const auto perpendicular = std::get<cv::Axis>(at(e, 7));
  // The axis starts at the given point, 8 from the centre line, not at the surface, and points
  // away from the axis.
  expect_near(perpendicular.origin, {8, 0, 12});
  expect_near(perpendicular.direction, {1, 0, 0}, 1e-6);
  expect_near(std::get<cv::Point>(at(e, 8)).position, {0, 5, 12}, 1e-6);
  expect_near(normal_of(std::get<cv::Plane>(at(e, 9))), {0, 1, 0}, 1e-6);
  const auto* failed = std::get_if<feature_status::Failed>(&e.statuses.back().second);
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->text, "the face is not cylindrical");
}

// Each row projects p onto one kind of surface and compares the result with a value worked out by
// hand.
TEST(FaceSurfacePoint, ProjectsOntoEachSurfaceKind) {
  // Builds a face from just the fields the projection needs. The kinds used below are 0 plane, 1
  // cylinder, 2 cone, 3 sphere, 4 torus and 5 for another surface.
  const auto face = [](std::uint8_t kind, Point3 mid, Point3 normal, std::optional<kernel::adapter::AxisData> axis) {
    TopologyFace f;
    f.kind = kind;
    f.mid_point = mid;
    f.normal = normal;
    f.axis = axis;
    return f;
  };
  // The direction has length 3 on purpose, as the plane's normal below has length 2: the
  // projection must not assume unit vectors.
  const auto z_axis = [](Point3 o, double r) { return kernel::adapter::AxisData{o, {0, 0, 3}, r}; };
  const TopologyFace plane = face(0, {0, 0, 4}, {0, 0, 2}, std::nullopt);
  const TopologyFace cylinder = face(1, {5, 0, 0}, {1, 0, 0}, z_axis({0, 0, 0}, 5));
  // The axis now stands at x = 2, so a point at height 3 lands at 2 + 5 = 7.
  const TopologyFace moved = face(1, {7, 0, 9}, {1, 0, 0}, z_axis({2, 0, 9}, 5));
  const TopologyFace sphere = face(3, {0, 0, 2}, {0, 0, 1}, z_axis({0, 0, 0}, 2));
  // The axis data holds the radius of the circle of tube centres, 10. The tube's own radius comes
  // from the middle point: 12 - 10 = 2.
  const TopologyFace torus = face(4, {12, 0, 0}, {1, 0, 0}, z_axis({0, 0, 0}, 10));  // tube radius 2
  // A cone with apex at the origin, opening at 45° upwards: mid (5, 0, 5), outward normal (1, 0, -1).
  const TopologyFace cone = face(2, {5, 0, 5}, {1, 0, -1}, z_axis({0, 0, 0}, 0));
  const TopologyFace other = face(5, {1, 1, 1}, {0, 0, 1}, std::nullopt);
  const TopologyFace bare_cylinder = face(1, {1, 1, 1}, {0, 0, 1}, std::nullopt);
  // The face is held by reference, so the faces above must outlive the table.
  struct Case {
    const char* what;
    const TopologyFace& f;
    Point3 p, anchor, expected;
  };
  // For the cone, (10, 0, 0) falls at a right angle onto the 45° line at (5, 0, 5). For (1, 0, -9)
  // the foot would have radius -4 at height -4; the expected point keeps the height and has radius
  // 0. The sphere's centre and a torus tube centre have no direction to follow and stay put. The
  // last two rows only move p by mid minus anchor: (1, 0, 0) + (1, 1, 1) - (1, 1, 0) = (1, 0, 1).
  const std::vector<Case> cases = {
      {"plane, anchor unused", plane, {3, 2, 9}, {100, 100, 100}, {3, 2, 4}},
      {"cylinder", cylinder, {10, 0, 3}, {0, 0, 0}, {5, 0, 3}},
      {"cylinder, on the axis", cylinder, {0, 0, 7}, {0, 0, 0}, {5, 0, 7}},
      {"cylinder moved since the anchor", moved, {10, 0, 3}, {0, 0, 0}, {7, 0, 3}},
      {"sphere", sphere, {0, 0, 10}, {0, 0, 0}, {0, 0, 2}},
      {"sphere centre", sphere, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
      {"torus, on the tube centres", torus, {0, 10, 0}, {0, 0, 0}, {0, 10, 0}},
      {"torus", torus, {0, 15, 0}, {0, 0, 0}, {0, 12, 0}},
      {"cone", cone, {10, 0, 0}, {0, 0, 0}, {5, 0, 5}},
      {"cone beyond the apex", cone, {1, 0, -9}, {0, 0, 0}, {0, 0, -4}},
      {"other kind, carried only", other, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
      {"no axis data, carried only", bare_cylinder, {1, 0, 0}, {1, 1, 0}, {1, 0, 1}},
  };
  for (const Case& c : cases) {
    // Adds the row's label to failures reported inside expect_near, which would otherwise all
    // point to the same lines.
    SCOPED_TRACE(c.what);
    expect_near(face_surface_point(c.f, c.p, c.anchor), c.expected);
  }
}

}  // namespace
}  // namespace vx::features
