/*
 * Checks how a sketch follows geometry outside it, from the plane helpers up to a full part
 * rebuild. The lower tests cover intersections, the projection of edges to sketch curves and the
 * choice of curves from a sketch. The middle ones build sketches with linked_sketch and pass them
 * to apply_sketch_links, whose result holds an updated sketch, a warning, both or neither. The
 * last ones run evaluate_part with a shared cache, so that links are resolved again after the
 * model changes. A linked point names a link and a slot, the slot being the point of the projected
 * curve it takes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "features/evaluate.hpp"
#include "features/links/plane_helpers.hpp"
#include "features/links/projection.hpp"
#include "features/links/sketch_links.hpp"
#include "features/tests/fixtures.hpp"
#include "pennox/i18n/text.hpp"
#include "sketch/model/model.hpp"

namespace vx::features {
namespace {

namespace profile = kernel::traits::profile;
namespace ls = doc::link_source;
namespace cv = construction_value;

// The type of the first argument picks the 2D or the 3D overload, so the expected point can be a
// bare braced list.
void expect_near(Point2 a, Point2 b, double tol = 1e-9) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
}
void expect_near(Point3 a, Point3 b, double tol = 1e-9) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

const PlaneFrame xy{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

// The circle data is attached as given and is not checked against the points, so a caller has to
// keep the two consistent. The remaining fields keep their defaults.
TopologyEdge edge(std::vector<Point3> points, std::optional<kernel::adapter::CircleData> circle = std::nullopt) {
  TopologyEdge e;
  e.points = std::move(points);
  e.circle = circle;
  return e;
}

// Samples a circle or an arc about c. The axes u and v have to be perpendicular unit vectors for
// the result to be round with radius r. An open arc needs n of at least 2, because it is divided
// into n - 1 steps.
std::vector<Point3> ring(Point3 c, Point3 u, Point3 v, double r, std::size_t n, bool closed, double sweep = 2 * M_PI) {
  std::vector<Point3> out;
  // An open arc reaches its full sweep at the last point: 7 points over a half turn are 30 degrees
  // apart. A closed ring stops one step short, so 12 points over a full turn are also 30 degrees
  // apart.
  const std::size_t steps = closed ? n : n - 1;
  for (std::size_t i = 0; i < n; ++i) {
    const double a = sweep * static_cast<double>(i) / static_cast<double>(steps);
    out.push_back(c + u * (r * std::cos(a)) + v * (r * std::sin(a)));
  }
  // Repeats the first point itself instead of computing the angle 2π, so that the ends are exactly
  // equal. A closed ring therefore has n + 1 points.
  if (closed) out.push_back(out.front());
  return out;
}

TEST(PlaneHelpers, LinesCrossingsArcsAndFrames) {
  const PlaneFrame yz{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // The planes share the Y axis, and the last argument is how far the segment reaches to each side
  // of its middle: 1 gives y from -1 to 1.
  const auto line = plane_intersection_line(xy, yz, 1);
  ASSERT_TRUE(line);
  expect_near(line->first, {0, -1, 0});
  expect_near(line->second, {0, 1, 0});
  EXPECT_FALSE(plane_intersection_line(xy, PlaneFrame{{0, 0, 5}, {0, 1, 0}, {1, 0, 0}}, 1));  // reversed normal
  // An axis of length zero leaves the plane without a normal, so there is no line.
  EXPECT_FALSE(plane_intersection_line(xy, PlaneFrame{{}, {0, 0, 0}, {0, 1, 0}}, 1));

  // A line meets the plane anywhere along it, beyond the two points too; a line along the plane, or a
  // frame whose axes are parallel, meets nothing.
  const auto crossing = line_plane_crossing(xy, {0, 0, 1}, {0, 0, 2});
  ASSERT_TRUE(crossing);
  expect_near(*crossing, {0, 0, 0});
  const PlaneFrame raised{{0, 0, 3}, {1, 0, 0}, {0, 1, 0}};
  // Each step along the line adds 1 to both x and z, so z = 3 is reached three steps from the
  // start, at x = 4, well past the second point.
  expect_near(*line_plane_crossing(raised, {1, 1, 0}, {2, 1, 1}), {4, 1, 3});
  EXPECT_FALSE(line_plane_crossing(xy, {0, 0, 1}, {5, 2, 1}));
  EXPECT_FALSE(line_plane_crossing(PlaneFrame{{}, {1, 0, 0}, {2, 0, 0}}, {0, 0, 1}, {0, 0, 2}));
  // A point's sketch coordinates are its offsets along the axes, off the plane or not.
  const PlaneFrame side{{1, 2, 3}, {0, 1, 0}, {0, 0, 1}};
  // The offset from the origin is (6, 2, 5); the axes are Y and Z, so 2 and 5 remain and the 6
  // along the normal is dropped.
  EXPECT_EQ(to_sketch_coords(side, {7, 4, 8}), (Point2{2, 5}));

  // A vertex on the plane once; a touching vertex; two crossings closer than 1e-7 as one.
  EXPECT_EQ(edge_plane_crossings(xy, edge({{0, 0, -1}, {1, 0, 0}, {2, 0, 1}})), (std::vector<Point3>{{1, 0, 0}}));
  EXPECT_EQ(edge_plane_crossings(xy, edge({{0, 0, 1}, {1, 0, 0}, {2, 0, 1}})), (std::vector<Point3>{{1, 0, 0}}));
  EXPECT_EQ(edge_plane_crossings(xy, edge({{0, 0, -1}, {0, 0, 1}, {1e-8, 0, -1}})).size(), 1u);
  // A circle crossing the plane: points on the circle, not on its chords.
  const auto tilted = ring({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 2, 7, true);
  const auto on_circle = edge_plane_crossings(xy, edge(tilted, kernel::adapter::CircleData{{0, 0, 0}, {0, 1, 0}, 2}));
  ASSERT_EQ(on_circle.size(), 2u);
  for (const Point3& p : on_circle) EXPECT_NEAR(length(p), 2, 1e-12);

  // The first two points are equally near, and the earlier one wins.
  EXPECT_EQ(*nearest_point_2d({{1, 0}, {-1, 0}, {0, 3}}, {0, 0}), (Point2{1, 0}));
  EXPECT_FALSE(nearest_point_2d({}, {0, 0}));

  // Both directions of travel through (0, 1) must give the same arc, stored counterclockwise from
  // angle 0 to π. For the second pair this means that start and end are exchanged.
  for (const auto& [p1, p3] : {std::pair{Point2{1, 0}, Point2{-1, 0}}, std::pair{Point2{-1, 0}, Point2{1, 0}}}) {
    const auto arc = arc_through_points(p1, {0, 1}, p3);
    ASSERT_TRUE(arc);
    expect_near(arc->center, {0, 0});
    EXPECT_NEAR(arc->radius, 1, 1e-12);
    expect_near(arc->start, {1, 0});
    expect_near(arc->end, {-1, 0});
    EXPECT_NEAR(arc->start_angle, 0, 1e-12);
    EXPECT_NEAR(arc->end_angle, M_PI, 1e-12);
  }
  EXPECT_FALSE(arc_through_points({0, 0}, {1, 1}, {2, 2}));

  const ConstructionGeometry axis = cv::Axis{{1, 2, 3}, {0, 0, 1}};
  // A point in a frame is measured from the frame's origin: (2, 2, 2) less (1, 2, 3) is (1, 0,
  // -1).
  expect_near(point_in_frame(axis, {2, 2, 2}), {1, 0, -1});
  const ConstructionGeometry plane = cv::Plane{{1, 1, 1}, {0, 1, 0}, {0, 0, 1}};
  expect_near(point_from_frame(plane, point_in_frame(plane, {4, -2, 7})), {4, -2, 7});
  // A vector ignores the frame's origin. The plane's axes are Y and Z and its normal is X, so the
  // world X direction becomes the third component.
  expect_near(vector_in_frame(plane, {1, 0, 0}), {0, 0, 1});
}

TEST(ProjectEdges, CurveKindsByEdgeShape) {
  const auto arc_points = [](std::size_t n) { return ring({0, 0, 3}, {1, 0, 0}, {0, 1, 0}, 2, n, false, M_PI); };
  struct Case {
    const char* what;
    TopologyEdge e;
    // Empty means that the edge must give no curve at all.
    std::optional<ProfileCurve> expected;
  };
  // The arc's middle point is the one at index n / 2, rounded down: 3 of 7 points, 4 of 8. An odd
  // and an even count cover both situations.
  const auto a7 = arc_points(7), a8 = arc_points(8);
  const auto flat = [](Point3 p) { return Point2{p.x, p.y}; };
  std::vector<Point3> ten, nine;
  for (int i = 0; i < 10; ++i) ten.push_back({double(i), double(i * i), 0});
  nine.assign(ten.begin(), ten.begin() + 9);
  std::vector<Point2> ten_kept;
  // More than nine points are thinned to nine, and the last is kept. The indices equal i * 9 / 8
  // rounded down for i from 0 to 8: 7 gives 7 and 8 gives 9, so point 8 is the one left out.
  for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 9}) ten_kept.push_back({double(i), double(i * i)});
  std::vector<Point2> nine_kept;
  for (const Point3& p : nine) nine_kept.push_back(flat(p));
  TopologyEdge excluded = edge({{0, 0, 0}, {5, 0, 0}});
  // The points alone would project to a line of length 5, so only this flag can be the reason that
  // nothing comes out.
  excluded.degenerate = true;
  const std::vector<Case> cases = {
      {"circle facing the sketch",
       edge(ring({1, 2, 5}, {1, 0, 0}, {0, 1, 0}, 3, 12, true), kernel::adapter::CircleData{{1, 2, 5}, {0, 0, 1}, 3}),
       profile::Circle{{1, 2}, 3, false}},
      {"circle facing away",
       edge(ring({1, 2, 5}, {1, 0, 0}, {0, 1, 0}, 3, 12, true), kernel::adapter::CircleData{{1, 2, 5}, {0, 0, -1}, 3}),
       profile::Circle{{1, 2}, 3, false}},
      {"arc of 7 points", edge(a7, kernel::adapter::CircleData{{0, 0, 3}, {0, 0, 1}, 2}),
       profile::Arc{flat(a7[0]), flat(a7[3]), flat(a7[6])}},
      {"arc of 8 points", edge(a8, kernel::adapter::CircleData{{0, 0, 3}, {0, 0, 1}, 2}),
       profile::Arc{flat(a8[0]), flat(a8[4]), flat(a8[7])}},
      {"straight edge end-on", edge({{3, 3, 0}, {3, 3, 9}}), std::nullopt},
      {"points all together", edge({{3, 3, 0}, {3, 3 + 1e-7, 0}, {3, 3, 0}}), std::nullopt},
      {"two points", edge({{0, 0, 0}, {4, 3, 1}}), profile::Line{{0, 0}, {4, 3}}},  // within rounding
      {"back and forth", edge({{2, 0, 0}, {5, 0, 0}, {0, 0, 0}, {3, 0, 0}}), profile::Line{{0, 0}, {5, 0}}},
      {"ten points", edge(ten), profile::Polyline{ten_kept}},
      {"nine points", edge(nine), profile::Polyline{nine_kept}},
      {"excluded from naming", excluded, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto curves = project_edges_to_sketch({c.e}, xy);
    if (!c.expected) {
      EXPECT_TRUE(curves.empty());
      continue;
    }
    ASSERT_EQ(curves.size(), 1u);
    // Lines and circles are computed, so they are compared with a tolerance. If the expected curve
    // is of another kind, std::get throws and the test fails.
    if (const auto* l = std::get_if<profile::Line>(&curves[0])) {
      expect_near(l->start, std::get<profile::Line>(*c.expected).start);
      expect_near(l->end, std::get<profile::Line>(*c.expected).end, 1e-12);
    } else if (const auto* k = std::get_if<profile::Circle>(&curves[0])) {
      const auto& want = std::get<profile::Circle>(*c.expected);
      expect_near(k->centre, want.centre);
      EXPECT_NEAR(k->radius, want.radius, 1e-12);
      // The direction is the same whether the circle's normal points towards the sketch or away
      // from it.
      EXPECT_FALSE(k->clockwise);
    } else {
      // Arcs and polylines take over the coordinates of chosen edge points, so exact equality is
      // expected.
      EXPECT_EQ(curves[0], *c.expected);
    }
  }
  // A circle at 45° to the sketch is neither a circle nor an ellipse: nine points.
  const double h = std::sqrt(0.5);
  // The normal (0, -h, h) is perpendicular to both ring axes, as the circle data requires. The
  // ring has 17 points, more than the nine that are kept.
  const auto slanted = project_edges_to_sketch(
      {edge(ring({}, {1, 0, 0}, {0, h, h}, 3, 16, true), kernel::adapter::CircleData{{}, {0, -h, h}, 3})}, xy);
  ASSERT_EQ(slanted.size(), 1u);
  EXPECT_EQ(std::get<profile::Polyline>(slanted[0]).points.size(), 9u);
}

TEST(CurveSets, ChosenCurvesAndTheFallbackOfABranchingSketch) {
  sketch::Sketch s = sketch::empty_sketch();
  const auto centre = sketch::add_point(s, 0, 0);
  sketch::add_line(s, centre, sketch::add_point(s, 5, 0));
  sketch::add_line(s, centre, sketch::add_point(s, 0, 5));
  // Three lines meeting at one point cannot form a single chain, so the set has to fall back to
  // the separate curves.
  sketch::add_line(s, centre, sketch::add_point(s, -5, 0));
  const doc::Part part = testing::part_of({testing::sketch_feature(1, s)});
  const FeatureMap<SketchFrame> frames{{doc::FeatureId{1}, xy}};
  const auto set = sketch_chain_or_curves(part, frames, doc::FeatureId{1});
  ASSERT_TRUE(set);
  EXPECT_EQ(set->curves.size(), 3u);
  // An empty choice keeps every curve.
  EXPECT_EQ(keep_chosen_curves(*set, {})->curves.size(), 3u);
  const std::string second = set->curves[1].name;
  // A name that is not in the set is ignored as long as another one matches.
  const auto one = keep_chosen_curves(*set, {second, "L99"});
  ASSERT_TRUE(one);
  ASSERT_EQ(one->curves.size(), 1u);
  EXPECT_EQ(one->curves[0].name, second);
  for (const bool english : {false, true}) {
    i18n::LanguageScope scope(english);
    // When no name matches, the result is an error and not an empty set.
    EXPECT_EQ(keep_chosen_curves(*set, {"l1"}).error().text, english
                                                                 ? "none of the chosen curves is in the sketch"
                                                                 : "aucune des courbes choisies n'est dans l'esquisse");
    // The points and axes that an empty sketch starts with do not count as curves.
    const doc::Part empty = testing::part_of({testing::sketch_feature(1, sketch::empty_sketch())});
    EXPECT_EQ(sketch_curve_set(empty, frames, doc::FeatureId{1}).error().text,
              english ? "no curve in the sketch" : "aucune courbe dans l'esquisse");
  }
}

// A sketch on XY at z = 20 with linked points and the links given; the linked points follow the
// sketch's own points (the origin and the axes' far ends), from index 3.
constexpr std::size_t kFirst = 3;
// Builds a sketch whose linked points follow the order of slots, so pair number i becomes point
// kFirst + i. In a pair, the first number is the index into links and the second the slot: {0, 1}
// takes the second point of link 0.
doc::SketchFeature linked_sketch(std::vector<doc::SketchLink> links,
                                 std::vector<std::pair<std::size_t, std::size_t>> slots) {
  doc::SketchFeature f;
  f.plane = doc::sketch_plane::Base{doc::BasePlane::XY, 20};
  f.sketch = sketch::empty_sketch();
  // Guards the constant above: if an empty sketch had another number of points, the tests would
  // read the wrong ones.
  EXPECT_EQ(f.sketch.points.size(), kFirst);
  for (const auto& [link, slot] : slots) {
    // No link in these tests leads to (0.5, 0.5), so a point still there was not moved.
    const auto p = sketch::add_point(f.sketch, 0.5, 0.5);
    f.sketch.points[p.index].link = sketch::Link{link, slot};
  }
  f.links = std::move(links);
  return f;
}

// Makes a link that carries its own geometry, so it can be resolved without a part or a body. The
// shape is the kind of curve that the projection is expected to have.
doc::SketchLink external(std::vector<Point3> points, std::optional<doc::ExternalCircle> circle, doc::LinkShape shape) {
  doc::ExternalEdge e;
  for (const Point3& p : points) e.points.push_back({p.x, p.y, p.z});
  e.circle = circle;
  return doc::SketchLink{ls::External{e}, shape};
}

TEST(SketchLinks, WarningsInBothLanguages) {
  const ConstructionMap constructions{{doc::FeatureId{7}, cv::Axis{{0, 0, 0}, {1, 0, 0}}},
                                      {doc::FeatureId{8}, cv::Point{{0, 0, 0}}}};
  // Only the constructions are supplied; links that need a body or another sketch find nothing
  // here.
  const ReferenceContext context{&constructions, nullptr, nullptr, nullptr, nullptr};
  const PlaneFrame plane{{0, 0, 20}, {1, 0, 0}, {0, 1, 0}};
  const std::vector<Point3> five{{0, 0, 0}, {1, 2, 0}, {2, 0, 0}, {3, 2, 0}, {4, 0, 0}};
  struct Case {
    const char* what;
    doc::SketchFeature f;
    const char* fr;
    const char* en;
  };
  // Each case breaks a link in one way. The tilted circle and the straightened arc still project
  // to something, but not to the stored shape. In the case with two failing links, the first point
  // uses link 1, yet the text of link 0 is expected: links are taken in their own order, not in
  // that of the points.
  const std::vector<Case> cases = {
      {"end-on", linked_sketch({external({{3, 3, 0}, {3, 3, 9}}, {}, doc::LinkShape::Segment)}, {{0, 0}}),
       "projection : la projection est vide (courbe vue de bout)",
       "projection: the projection is empty (curve seen end-on)"},
      {"circle tilted",
       linked_sketch({external(ring({}, {1, 0, 0}, {0, 0.6, 0.8}, 3, 16, true),
                               doc::ExternalCircle{{}, {0, -0.8, 0.6}, 3}, doc::LinkShape::Circle)},
                     {{0, 0}}),
       "projection : la projection a change de nature", "projection: the projection changed its kind"},
      {"arc gone straight",
       linked_sketch(
           {external({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, doc::ExternalCircle{{}, {0, 0, 1}, 1}, doc::LinkShape::Arc)},
           {{0, 0}}),
       "projection : la projection a change de nature", "projection: the projection changed its kind"},
      {"slot 7 of 5", linked_sketch({external(five, {}, doc::LinkShape::Spline)}, {{0, 1}, {0, 7}}),
       "projection : la source n'a plus autant de points", "projection: the source no longer has as many points"},
      {"first warning only",
       linked_sketch({doc::SketchLink{ls::Axis{doc::FeatureId{9}, {0, 1}}, doc::LinkShape::Segment},
                      doc::SketchLink{ls::Edge{}, doc::LinkShape::Segment}},
                     {{1, 0}, {0, 0}}),
       "projection : axe F9 indisponible", "projection: axis F9 unavailable"},
      {"axis parallel to the sketch",
       linked_sketch({doc::SketchLink{ls::Crossing{doc::Box<doc::LinkSource>{ls::Axis{doc::FeatureId{7}, {}}}, {}},
                                      doc::LinkShape::Point}},
                     {{0, 0}}),
       "projection : l'intersection avec le plan de l'esquisse a disparu",
       "projection: the intersection with the sketch plane is gone"},
      {"parallel cut",
       linked_sketch({doc::SketchLink{ls::PlaneCut{doc::plane_ref::Base{}, {}}, doc::LinkShape::Segment}}, {{0, 0}}),
       "projection : l'intersection avec le plan de l'esquisse a disparu",
       "projection: the intersection with the sketch plane is gone"},
      {"no body",
       linked_sketch({doc::SketchLink{ls::Edge{{{"F2/end", "F2/L2"}, {}}}, doc::LinkShape::Segment}}, {{0, 0}}),
       "projection : aucun solide pour la projection", "projection: no body for the projection"},
      {"no edge",
       linked_sketch(
           {doc::SketchLink{ls::Crossing{doc::Box<doc::LinkSource>{ls::BodySection{}}, {}}, doc::LinkShape::Point}},
           {{0, 0}}),
       "projection : source sans arete", "projection: source without an edge"},
      {"assembly edge without points", linked_sketch({external({{1, 1, 1}}, {}, doc::LinkShape::Segment)}, {{0, 0}}),
       "projection : reference d'assemblage sans geometrie", "projection: assembly reference without geometry"},
      {"datum not a point",
       linked_sketch({doc::SketchLink{ls::Point{doc::point_ref::Datum{doc::FeatureId{7}}}, doc::LinkShape::Point}},
                     {{0, 0}}),
       "projection : F7 n'est pas un point", "projection: F7 is not a point"},
  };
  for (const Case& c : cases) {
    for (const bool english : {false, true}) {
      SCOPED_TRACE(c.what);
      // The warning is worded while the links are applied, so the language has to be set before
      // the call.
      i18n::LanguageScope scope(english);
      const AppliedLinks applied = apply_sketch_links(c.f, plane, context, {});
      ASSERT_TRUE(applied.warning);
      EXPECT_EQ(*applied.warning, english ? c.en : c.fr);
    }
  }
  // Lower slots of the spline link still move; the point past the end stays.
  const AppliedLinks spline = apply_sketch_links(cases[3].f, plane, context, {});
  ASSERT_TRUE(spline.sketch);
  // Slot 1 is the second of the five points, (1, 2).
  EXPECT_EQ(spline.sketch->points[kFirst].pos, (sketch::DVec2{1, 2}));
  EXPECT_EQ(spline.sketch->points[kFirst + 1].pos, (sketch::DVec2{0.5, 0.5}));
  // Links that no point uses are not evaluated, even when they would fail.
  doc::SketchFeature unused = linked_sketch({doc::SketchLink{ls::Edge{}, doc::LinkShape::Segment}}, {});
  sketch::add_point(unused.sketch, 1, 1);
  // Equality with an empty result means neither a sketch nor a warning; evaluating this link would
  // have given a warning.
  EXPECT_EQ(apply_sketch_links(unused, plane, context, {}), AppliedLinks{});
  // A point already in place is no change: no sketch, no solve.
  doc::SketchFeature still = linked_sketch(
      {doc::SketchLink{ls::Point{doc::point_ref::Datum{doc::FeatureId{8}}}, doc::LinkShape::Point}}, {{0, 0}});
  // The target is (0, 0), and a distance of 1e-10 counts as being there already.
  still.sketch.points[kFirst].pos = {0, 1e-10};
  EXPECT_EQ(apply_sketch_links(still, plane, context, {}), AppliedLinks{});
}

TEST(SketchLinks, RadiiArcsAxesAndCuts) {
  // The direction has length 2, so distances along the axis come out right only if it is brought
  // to unit length first.
  const ConstructionMap constructions{{doc::FeatureId{7}, cv::Axis{{0, 0, 20}, {2, 0, 0}}}};
  const ReferenceContext context{&constructions, nullptr, nullptr, nullptr, nullptr};
  const PlaneFrame plane{{0, 0, 20}, {1, 0, 0}, {0, 1, 0}};

  // A circle whose centre follows a circle link: radius 5 becomes 6, its diameter dimension 12.
  doc::SketchFeature f = linked_sketch({external(ring({3, 4, 0}, {1, 0, 0}, {0, 1, 0}, 6, 24, true),
                                                 doc::ExternalCircle{{3, 4, 0}, {0, 0, 1}, 6}, doc::LinkShape::Circle)},
                                       {{0, 0}});
  const auto circle = sketch::add_circle(f.sketch, sketch::PointId{kFirst}, 5);
  // The dimension has to follow the new radius. If it stayed at 10, it would contradict the radius
  // of 6 taken from the link.
  f.sketch.constraints.push_back(sketch::kind::Diameter{circle, 10});
  AppliedLinks a = apply_sketch_links(f, plane, context, {});
  ASSERT_TRUE(a.sketch);
  EXPECT_FALSE(a.warning);
  EXPECT_NEAR(a.sketch->circles[0].radius, 6, 1e-9);
  EXPECT_EQ(std::get<sketch::kind::Diameter>(a.sketch->constraints.back()).v, 12);
  EXPECT_NEAR(a.sketch->points[kFirst].pos.x, 3, 1e-9);
  EXPECT_NEAR(a.sketch->points[kFirst].pos.y, 4, 1e-9);

  // An axis piece between 1 and 3 along the doubled direction: unit steps.
  doc::SketchFeature piece =
      linked_sketch({doc::SketchLink{ls::Axis{doc::FeatureId{7}, {1, 3}}, doc::LinkShape::Segment}}, {{0, 0}, {0, 1}});
  a = apply_sketch_links(piece, plane, context, {});
  ASSERT_TRUE(a.sketch);
  // With the direction left at length 2, the ends would be at 2 and 6 instead of 1 and 3.
  EXPECT_EQ(a.sketch->points[kFirst].pos, (sketch::DVec2{1, 0}));
  EXPECT_EQ(a.sketch->points[kFirst + 1].pos, (sketch::DVec2{3, 0}));

  // A cut by YZ keeps its ends at the feet of the stored points along the new line.
  doc::SketchFeature cut = linked_sketch(
      {doc::SketchLink{ls::PlaneCut{doc::plane_ref::Base{doc::BasePlane::YZ}, {doc::Vec2{4, -2}, doc::Vec2{1, 6}}},
                       doc::LinkShape::Segment}},
      {{0, 0}, {0, 1}});
  a = apply_sketch_links(cut, plane, context, {});
  ASSERT_TRUE(a.sketch);
  EXPECT_NEAR(a.sketch->points[kFirst].pos.x, 0, 1e-12);
  EXPECT_NEAR(a.sketch->points[kFirst].pos.y, -2, 1e-12);
  EXPECT_NEAR(a.sketch->points[kFirst + 1].pos.y, 6, 1e-12);

  // Of two section pieces of the wanted kind, the one nearer the stored position.
  const std::vector<TopologyEdge> pieces = {edge({{0, 0, 20}, {10, 0, 20}}), edge({{0, 8, 20}, {10, 8, 20}})};
  doc::SketchFeature section = linked_sketch(
      {doc::SketchLink{ls::FaceSection{{"F2/L3", {}}, {5, 7}}, doc::LinkShape::Segment}}, {{0, 0}, {0, 1}});
  a = apply_sketch_links(section, plane, context, {pieces});
  ASSERT_TRUE(a.sketch);
  EXPECT_EQ(a.sketch->points[kFirst + 1].pos, (sketch::DVec2{10, 8}));
  // Stays in force to the end of the test, so the call below gives the English text.
  i18n::LanguageScope english(true);
  EXPECT_EQ(*apply_sketch_links(section, plane, context, {}).warning,
            "projection: the intersection with the sketch plane is gone");
}

TEST(SketchLinks, CurvesOfOtherSketches) {
  sketch::Sketch text_sketch = sketch::empty_sketch();
  sketch::Text t;
  t.anchor = sketch::add_point(text_sketch, 0, 0);
  t.content = "AB";
  t.height = 5;
  text_sketch.texts.push_back(t);
  // This line is the one the second link calls L2.
  sketch::add_line(text_sketch, sketch::add_point(text_sketch, 0, -3), sketch::add_point(text_sketch, 8, -3));
  const doc::Part part = testing::part_of({testing::sketch_feature(12, text_sketch)});
  const FeatureMap<SketchFrame> frames{{doc::FeatureId{12}, SketchFrame{{0, 0, 2}, {1, 0, 0}, {0, 1, 0}}}};
  const ReferenceContext context{nullptr, nullptr, &part, &frames, nullptr};
  const PlaneFrame plane{{0, 0, 20}, {1, 0, 0}, {0, 1, 0}};
  // The failing link comes first on purpose of order: the second must still be applied, so one
  // result holds both a warning and a sketch.
  doc::SketchFeature f = linked_sketch({doc::SketchLink{ls::Curve{doc::FeatureId{12}, "T0"}, doc::LinkShape::Spline},
                                        doc::SketchLink{ls::Curve{doc::FeatureId{12}, "L2"}, doc::LinkShape::Segment}},
                                       {{0, 0}, {1, 1}});
  for (const bool english : {false, true}) {
    i18n::LanguageScope scope(english);
    const AppliedLinks a = apply_sketch_links(f, plane, context, {});
    EXPECT_EQ(*a.warning, english ? "projection: curve T0 not found in sketch F12"
                                  : "projection : courbe T0 introuvable dans l'esquisse F12");
    ASSERT_TRUE(a.sketch);
    // The source sketch lies at z = 2 and the target at z = 20; projecting along the normal keeps
    // x and y, so slot 1 is the line's end (8, -3).
    EXPECT_NEAR(a.sketch->points[kFirst + 1].pos.x, 8, 1e-9);
    EXPECT_NEAR(a.sketch->points[kFirst + 1].pos.y, -3, 1e-9);
  }
}

TEST(SketchLinks, FollowTheModelAtEachRebuild) {
  // A sketch on z = 20 projecting the plate's top edge along y = 0, with a line between its points.
  doc::Part part = testing::plate();  // 40 × 30 × 10
  // The edge is named by two faces and a nearby point. No point uses the second link, so it should
  // not affect the result.
  doc::SketchFeature f =
      linked_sketch({doc::SketchLink{ls::Edge{{{"F2/end", "F2/L2"}, {20, 0, 10}}}, doc::LinkShape::Segment},
                     doc::SketchLink{ls::BodySection{{20, 15}}, doc::LinkShape::Segment}},
                    {{0, 0}, {0, 1}});
  f.plane = doc::sketch_plane::Base{doc::BasePlane::XZ, 0};  // x along X, y along Z
  sketch::add_line(f.sketch, sketch::PointId{kFirst}, sketch::PointId{kFirst + 1});
  part.features.push_back(
      doc::Feature{doc::FeatureId{3}, "Sketch3", false, doc::feature_kind::Sketch{f}, std::nullopt});
  EvaluationCache cache;
  // Reads the two linked points from the evaluated copy of the sketch, since the part's own sketch
  // keeps the stored positions. The entry has to exist, because at() throws otherwise.
  const auto ends = [](const PartEvaluation& e) {
    const auto& s = e.linked_sketches.at(doc::FeatureId{3})->sketch;
    return std::pair{s.points[kFirst].pos, s.points[kFirst + 1].pos};
  };
  const PartEvaluation first = evaluate_part(cache, part, {});
  ASSERT_TRUE(first.linked_sketches.contains(doc::FeatureId{3}));
  auto [a, b] = ends(first);
  // Which end of the edge comes first is not fixed, so the smaller and the larger x are compared.
  EXPECT_NEAR(std::min(a.x, b.x), 0, 1e-9);
  EXPECT_NEAR(std::max(a.x, b.x), 40, 1e-9);
  EXPECT_NEAR(a.y, 10, 1e-9);
  // Changes both the profile and the depth while keeping the cache. The edge must be found again
  // by its face names, now 55 long and at height 12, although the stored point at height 10 no
  // longer lies on it.
  part.features[0] = testing::sketch_feature(1, testing::rectangle(0, 0, 55, 30));
  std::get<doc::feature_kind::Extrude>(part.features[1].kind).value.depth = 12;
  const PartEvaluation second = evaluate_part(cache, part, {});
  std::tie(a, b) = ends(second);
  EXPECT_NEAR(std::max(a.x, b.x), 55, 1e-9);
  EXPECT_NEAR(b.y, 12, 1e-9);
  // The sketch was added last, so the last status is its own.
  const auto* status = std::get_if<feature_status::Failed>(&second.statuses.back().second);
  EXPECT_EQ(status, nullptr);
}

// A link that cannot follow the model fails the sketch with its text, while the points its other links
// moved still carry the later features; a run that reuses the cached sketch keeps the failure.
TEST(SketchLinks, AFailingLinkFailsTheSketchAndTheUpdatedSketchIsStillUsed) {
  doc::Part part = testing::plate();  // 40 × 30 × 10
  // Points 0 and 1 follow an edge that exists, while point 2 depends on axis F9, which the part
  // does not have.
  doc::SketchFeature f =
      linked_sketch({doc::SketchLink{ls::Edge{{{"F2/end", "F2/L2"}, {20, 0, 10}}}, doc::LinkShape::Segment},
                     doc::SketchLink{ls::Axis{doc::FeatureId{9}, {0, 1}}, doc::LinkShape::Segment}},
                    {{0, 0}, {0, 1}, {1, 0}});
  f.plane = doc::sketch_plane::Base{doc::BasePlane::XZ, 0};
  part.features.push_back(
      doc::Feature{doc::FeatureId{3}, "Sketch3", false, doc::feature_kind::Sketch{f}, std::nullopt});
  EvaluationCache cache;
  int run = 0;
  // The second run changes only the language, and the failure must come out in English. The third
  // changes nothing, so it has to be served from the cache with the same failure.
  for (const bool english : {false, true, true}) {
    i18n::LanguageScope scope(english);
    const PartEvaluation e = evaluate_part(cache, part, {});
    if (++run == 3) {
      EXPECT_EQ(e.recomputed, 0u);
    }
    ASSERT_EQ(e.statuses.size(), 3u);
    const auto* failed = std::get_if<feature_status::Failed>(&e.statuses.back().second);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->text, english ? "projection: axis F9 unavailable" : "projection : axe F9 indisponible");
    // The frame and the updated sketch have to be there in spite of the failed status, since later
    // features build on them.
    ASSERT_TRUE(e.sketch_frames.contains(doc::FeatureId{3}));
    ASSERT_TRUE(e.linked_sketches.contains(doc::FeatureId{3}));
    const auto& points = e.linked_sketches.at(doc::FeatureId{3})->sketch.points;
    EXPECT_NEAR(std::max(points[kFirst].pos.x, points[kFirst + 1].pos.x), 40, 1e-9);
  }
}

TEST(SketchLinks, AnUnsatisfiedResolveWarnsAndKeepsTheSolvedSketch) {
  // External links bring their own points, so no reference is needed.
  const ReferenceContext context{};
  const PlaneFrame plane{{0, 0, 20}, {1, 0, 0}, {0, 1, 0}};
  // Two projected (fixed) points 10 apart by a dimension; the edge under them is now 20 long.
  doc::SketchFeature f =
      linked_sketch({external({{0, 0, 0}, {20, 0, 0}}, {}, doc::LinkShape::Segment)}, {{0, 0}, {0, 1}});
  // Fixed points cannot be moved by the solver, so the dimension of 10 has no way to hold once the
  // links put them 20 apart. That makes exactly one conflict.
  for (std::size_t i : {kFirst, kFirst + 1}) f.sketch.points[i].fixed = true;
  f.sketch.constraints.push_back(sketch::kind::Distance{sketch::PointId{kFirst}, sketch::PointId{kFirst + 1}, 10});
  for (const bool english : {false, true}) {
    i18n::LanguageScope scope(english);
    const AppliedLinks a = apply_sketch_links(f, plane, context, {});
    ASSERT_TRUE(a.sketch);
    // The projected position wins over the dimension, and the sketch is returned together with the
    // warning.
    EXPECT_EQ(a.sketch->points[kFirst + 1].pos, (sketch::DVec2{20, 0}));
    ASSERT_TRUE(a.warning);
    EXPECT_EQ(*a.warning,
              english ? "projection: 1 conflicting constraint(s)" : "projection : 1 contrainte(s) en conflit");
  }
}

}  // namespace
}  // namespace vx::features
