/*
 * Checks how links keep 3D sketch curves in step with the model. A link holds an operation, here
 * an intersection or a projection, and the curves it drives. evaluate_link asks a LinkModel for
 * planes, faces and meshes and returns LinkCurve polylines, with a circle where one is known;
 * add_link_curves makes new sketch curves from such results, while refit_link moves the existing
 * ones. These steps are tested on their own, with a hand-made model, with an evaluated plate, and
 * through evaluate_part, where the sketch must follow a changed depth.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "doc-model/edits/sketch3d_edit.hpp"
#include "features/evaluate.hpp"
#include "features/sketch3d/link_curves.hpp"
#include "features/sketch3d/link_eval.hpp"
#include "features/sketch3d/part_link_model.hpp"
#include "features/tests/fixtures.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::features {
namespace {

using doc::Curve3dKind;
namespace space = kernel::traits::space;

Point3 at(const doc::Sketch3dFeature& s, std::size_t i) {
  const auto& p = s.points[i].position;
  return {p[0], p[1], p[2]};
}

// The points run counter-clockwise seen from +Z, starting on the +X side. A closed loop repeats
// its first point and so has n + 1 entries; that repeat is what tells closed from open in the
// cases below.
std::vector<Point3> circle_points(Point3 c, double r, std::size_t n, bool closed) {
  std::vector<Point3> out;
  for (std::size_t i = 0; i < n; ++i) {
    const double a = 2 * M_PI * static_cast<double>(i) / static_cast<double>(n);
    out.push_back(c + Point3{r * std::cos(a), r * std::sin(a), 0});
  }
  if (closed) out.push_back(out.front());
  return out;
}

TEST(LinkCurves, Classification) {
  const space::Circle unit{{0, 0, 0}, {0, 0, 1}, 1};
  struct Case {
    LinkCurve c;
    Curve3dKind kind;
    bool closed;
  };
  // With a circle, the repeated end point separates Circle from Arc. Without one, points that stay
  // straight within a small tolerance make a Line: 1e-7 off over a length of 2 passes, 0.1 does
  // not. One point, or two points 1e-10 apart, give no direction and fall to Spline.
  const std::vector<Case> cases = {
      {{std::nullopt, {{0, 0, 0}}}, Curve3dKind::Spline, false},
      {{std::nullopt, {{0, 0, 0}, {1, 0, 0}}}, Curve3dKind::Line, false},
      {{std::nullopt, {{0, 0, 0}, {1e-10, 0, 0}}}, Curve3dKind::Spline, false},
      {{unit, {{1, 0, 0}, {0, 1, 0}}}, Curve3dKind::Arc, false},
      {{unit, circle_points({}, 1, 12, true)}, Curve3dKind::Circle, true},
      {{unit, circle_points({}, 1, 12, false)}, Curve3dKind::Arc, false},
      {{std::nullopt, circle_points({}, 1, 12, true)}, Curve3dKind::Spline, true},
      {{std::nullopt, {{0, 0, 0}, {1, 1e-7, 0}, {2, 0, 0}}}, Curve3dKind::Line, false},
      {{std::nullopt, {{0, 0, 0}, {1, 0.1, 0}, {2, 0, 0}}}, Curve3dKind::Spline, false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(classify_link_curve(cases[i].c), (LinkCurveClass{cases[i].kind, cases[i].closed})) << i;
  }
}

TEST(LinkCurves, NewCurvesFromResults) {
  doc::Sketch3dFeature s;
  const std::vector<LinkCurve> results = {
      {std::nullopt, circle_points({}, 5, 39, true)},  // 40 points, closed, no circle
      {std::nullopt, circle_points({}, 5, 3, true)},   // 4 points closed
      {std::nullopt, {{0, 0, 0}}},                     // too short: no curve
      {std::nullopt, {{0, 0, 0}, {0, 0, 4}}},
  };
  // The returned indices are those of the curves made: four results give three, as the single
  // point is skipped.
  const auto made = add_link_curves(s, results);
  ASSERT_EQ(made, (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(s.curves[0].kind, Curve3dKind::Spline);
  // A long polyline is thinned, here from 40 entries to 25. First and last entry share one point
  // id, so a closed curve adds one point fewer than it has entries: 24 and 3 for the two loops,
  // plus 2 for the line.
  EXPECT_EQ(s.curves[0].points.size(), 25u);
  EXPECT_EQ(s.curves[0].points.front(), s.curves[0].points.back());
  EXPECT_EQ(s.curves[1].points.size(), 4u);
  EXPECT_EQ(s.curves[2].kind, Curve3dKind::Line);
  EXPECT_EQ(s.points.size(), 24u + 3u + 2u);
  EXPECT_EQ(at(s, s.curves[2].points[1]), (Point3{0, 0, 4}));
  EXPECT_FALSE(s.points[0].anchor);
}

TEST(LinkCurves, RefitKeepsIndicesStartsAndSense) {
  doc::Sketch3dFeature s;
  // A braced list is evaluated left to right, so ids follow the order of the calls: 0 and 1 for
  // the line, 2 to 4 for the circle, 5 to 7 for the arc. The checks below rely on these numbers.
  const auto p = [&](double x, double y, double z) { return doc::add_point3d(s, {x, y, z}); };
  doc::add_curve3d(s, Curve3dKind::Line, {p(0, 0, 0), p(10, 0, 0)});
  doc::add_curve3d(s, Curve3dKind::Circle, {p(5, 0, 5), p(-2.5, 4.33, 5), p(-2.5, -4.33, 5)});
  doc::add_curve3d(s, Curve3dKind::Arc, {p(0, 20, 0), p(5, 25, 0), p(10, 20, 0)});
  s.links = {doc::Link3d{doc::link_op3d::Intersect{}, {0, 1, 2}}};
  // The arc's edge became straight: the Line result carries the penalty but is still taken.
  const std::vector<LinkCurve> results = {
      {space::Circle{{0, 0, 6}, {0, 0, -1}, 2}, circle_points({0, 0, 6}, 2, 24, true)},
      {std::nullopt, {{11, 0.5, 0}, {1, 0.5, 0}}},  // reversed
      {std::nullopt, {{0, 21, 0}, {10, 21, 0}}},
  };
  // The results come in another order than the curves and are matched by likeness, not by
  // position: result 1 goes to curve 0 and result 0 to curve 1. Point ids stay; only positions
  // change.
  ASSERT_TRUE(refit_link(s, 0, results));
  EXPECT_EQ(at(s, 0), (Point3{1, 0.5, 0}));  // the line keeps its start
  EXPECT_EQ(at(s, 1), (Point3{11, 0.5, 0}));
  // The circle's first point stays on the side of the old one, the second near the old second.
  EXPECT_NEAR(distance(at(s, 2), {2, 0, 6}), 0, 1e-9);
  // The old second point stood at 120° on a circle of radius 5; on radius 2 that is (-1, 1.732).
  // The result's axis points to -Z, yet the points keep their old sense.
  EXPECT_LT(distance(at(s, 3), {-1, 1.732, 6}), 1e-2);
  EXPECT_NEAR(distance(at(s, 4), {-1, -1.732, 6}), 0, 1e-2);
  EXPECT_EQ(at(s, 6), (Point3{5, 21, 0}));  // the middle of the polyline
  EXPECT_EQ(at(s, 7), (Point3{10, 21, 0}));

  // Three curves, two results: the third is not found, the first two are already moved.
  const std::vector<LinkCurve> two(results.begin(), results.begin() + 2);
  // As a Line over points 5 and 7, curve 2 could take a straight result, but the only one left in
  // the list goes to curve 0. The message counts from one, so index 2 appears as 3.
  s.curves[2].kind = Curve3dKind::Line;
  s.curves[2].points = {5, 7};
  for (const bool english : {false, true}) {
    i18n::LanguageScope scope(english);
    EXPECT_EQ(refit_link(s, 0, two).error().text,
              english ? "3D sketch: curve 3 not found (the intersection or projection changed)"
                      : "esquisse 3D : courbe 3 introuvable (l'intersection ou la projection a change)");
  }
  EXPECT_TRUE(refit_link(s, 7, {}));  // no such link: nothing
}

TEST(LinkCurves, ClosedSplineFollowsItsOldStartAndSense) {
  doc::Sketch3dFeature s;
  std::vector<doc::Index> ids;
  // Old loop: starts at (0, 5), runs clockwise.
  for (const Point3 q : {Point3{0, 5, 0}, Point3{5, 0, 0}, Point3{0, -5, 0}, Point3{-5, 0, 0}})
    ids.push_back(doc::add_point3d(s, {q.x, q.y, q.z}));
  // Reusing the first id, instead of adding a fifth point, closes the loop.
  ids.push_back(ids.front());
  doc::add_curve3d(s, Curve3dKind::Spline, ids);
  update_curve_from_link(s, 0, LinkCurve{std::nullopt, circle_points({}, 6, 24, true)});  // counter-clockwise
  // The new loop steps by 15°, so it has a point at 90°, (0, 6), straight above the old start.
  // Going clockwise from there x grows; the other way it would turn negative.
  EXPECT_NEAR(distance(at(s, 0), {0, 6, 0}), 0, 1e-9);
  EXPECT_GT(at(s, 1).x, 0);  // still clockwise
  // An invalid point id leaves the curve alone.
  s.curves[0].points.back() = 99;
  // Id 99 lies past the four points. Ids must be checked before the first write, or point 0 would
  // already have moved from radius 6 to 9.
  const Point3 before = at(s, 0);
  update_curve_from_link(s, 0, LinkCurve{std::nullopt, circle_points({}, 9, 24, true)});
  EXPECT_EQ(at(s, 0), before);
}

// A model of two unit squares meeting along Y, for the mesh paths.
class SquaresModel : public LinkModel {
 public:
  // References other than a datum get the same default frame, so two such planes can differ by
  // their offset only and are parallel.
  Outcome<PlaneFrame> plane_placement(const doc::PlaneRef& ref) const override {
    if (std::holds_alternative<doc::plane_ref::Datum>(ref)) return failure("no such plane");
    return PlaneFrame{};
  }
  Outcome<LinkFace> face_by_ref(const doc::FaceRef& ref) const override {
    TopologyFace f;
    f.kind = 5;
    return LinkFace{ref.name == "a" ? 0u : 1u, f};
  }
  // With no shared edges and empty plane sections, the intersection of two faces has to come from
  // the triangle meshes.
  std::vector<LinkCurve> common_edges(std::size_t, std::size_t) const override { return {}; }
  Outcome<std::vector<LinkCurve>> plane_section(const PlaneFrame&, std::size_t) const override {
    return std::vector<LinkCurve>{};
  }
  // Face 0 lies in z = 0 and face 1 in x = 0, both with y from 0 to 1, so they meet in a segment
  // of length 1 along Y.
  Outcome<std::vector<Triangle3>> face_triangles(std::size_t face) const override {
    ++mesh_requests;
    if (face == 0)  // z = 0, x in [-1, 1]
      return std::vector<Triangle3>{{{{-1, 0, 0}, {1, 0, 0}, {1, 1, 0}}}, {{{-1, 0, 0}, {1, 1, 0}, {-1, 1, 0}}}};
    return std::vector<Triangle3>{{{{0, 0, -1}, {0, 1, -1}, {0, 1, 1}}}, {{{0, 0, -1}, {0, 1, 1}, {0, 0, 1}}}};
  }
  Outcome<std::vector<Point3>> path_points(const doc::PathRef&) const override {
    return std::vector<Point3>{{0, 0, 5}, {4, 0, 5}};
  }
  Outcome<Point3> axis_direction(const doc::AxisRef&) const override { return Point3{1, 0, 0}; }
  ModelBounds model_bounds() const override { return {}; }
  // Mutable because the const face_triangles counts its calls; the test reads it to see whether a
  // mesh was asked for.
  mutable int mesh_requests = 0;
};

TEST(LinkEvaluation, PlanesFacesAndMeshes) {
  SquaresModel model;
  const doc::Sketch3dFeature none;
  const doc::element3d::Plane xy{doc::plane_ref::Base{}, 0};
  // Reads error() without a check, so it suits only operations that must fail.
  const auto text = [&](const doc::LinkOp3d& op) { return evaluate_link(none, op, model).error().text; };
  for (const bool english : {false, true}) {
    i18n::LanguageScope scope(english);
    EXPECT_EQ(text(doc::link_op3d::Intersect{xy, doc::element3d::Plane{doc::plane_ref::Base{}, 4}}),
              english ? "the planes are parallel" : "les plans sont paralleles");
    EXPECT_EQ(text(doc::link_op3d::Intersect{doc::element3d::Face{{"a", {}}}, doc::element3d::Face{{"a", {}}}}),
              english ? "both elements are the same face" : "les deux elements sont la meme face");
  }
  // Parallel planes and a face paired with itself must be refused before any mesh is requested.
  EXPECT_EQ(model.mesh_requests, 0);
  EXPECT_EQ(text(doc::link_op3d::Intersect{doc::element3d::Plane{doc::plane_ref::Datum{}, 0}, xy}), "no such plane");

  const auto meet = evaluate_link(
      none, doc::link_op3d::Intersect{doc::element3d::Face{{"a", {}}}, doc::element3d::Face{{"b", {}}}}, model);
  ASSERT_TRUE(meet);
  ASSERT_EQ(meet->size(), 1u);
  const auto& line = (*meet)[0].points;
  // Triangle borders may add points along the line, and either end may come first, so the test
  // checks the span and the straightness, not a fixed list.
  ASSERT_GE(line.size(), 2u);
  EXPECT_NEAR(std::abs(line.front().y - line.back().y), 1, 1e-9);
  for (const Point3& q : line) {
    EXPECT_NEAR(q.x, 0, 1e-12);
    EXPECT_NEAR(q.z, 0, 1e-12);
  }
  EXPECT_FALSE((*meet)[0].circle);  // surfaces not usable
}

TEST(LinkEvaluation, ChainsAndCircles) {
  const std::vector<Segment3> segments = {
      {{1, 0, 0}, {2, 0, 0}}, {{0, 0, 0}, {1, 0, 0}}, {{2, 0, 0}, {1, 0, 0}},  // a repeat, reversed
      {{5, 5, 5}, {5, 5, 5}},                                                  // too short
      {{2, 0, 0}, {3, 1, 0}},
  };
  // The repeat and the segment of no length are dropped. The other three join end to end into one
  // chain of four points, although the input lists them out of order.
  EXPECT_EQ(chain_segments(segments, 1e-9),
            (std::vector<std::vector<Point3>>{{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 1, 0}}}));
  const auto four = circle_points({1, 2, 3}, 2, 4, false);
  // Four points on a circle give a fit; three are refused, and so are four in a row on a line.
  const auto fitted = fit_circle_points(four);
  ASSERT_TRUE(fitted);
  EXPECT_NEAR(fitted->radius, 2, 1e-12);
  EXPECT_FALSE(fit_circle_points(std::vector<Point3>(four.begin(), four.begin() + 3)));
  EXPECT_FALSE(fit_circle_points(std::vector<Point3>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}));
}

TEST(LinkEvaluation, Projections) {
  SquaresModel model;
  doc::Sketch3dFeature s;
  const auto p = [&](double x, double y, double z) { return doc::add_point3d(s, {x, y, z}); };
  doc::add_curve3d(s, Curve3dKind::Circle, {p(3, 0, 7), p(0, 3, 7), p(-3, 0, 7)});
  doc::add_curve3d(s, Curve3dKind::Arc, {p(0, 0, 0), p(1, 1, 0), p(2, 0, 0)});
  // Curve 2 has no length and serves as a direction below; curve 1, an Arc, is the direction that
  // must be refused.
  doc::add_curve3d(s, Curve3dKind::Line, {p(0, 0, 0), p(0, 0, 0)});
  const doc::element3d::Plane xy{doc::plane_ref::Base{}, 2};
  // With no direction given, the circle drops straight onto the plane at offset 2: its centre goes
  // from z = 7 to z = 2 and the radius stays 3.
  const auto own_circle = evaluate_link(s, doc::link_op3d::Project{{doc::projected3d::Own{0}}, xy, {}}, model);
  ASSERT_TRUE(own_circle);
  ASSERT_EQ(own_circle->size(), 1u);
  const LinkCurve& c = (*own_circle)[0];
  EXPECT_EQ(c.points.front(), c.points.back());
  ASSERT_TRUE(c.circle);
  EXPECT_NEAR(c.circle->radius, 3, 1e-6);
  EXPECT_NEAR(c.circle->centre.z, 2, 1e-12);
  // Along a direction in the target plane nothing projects.
  const auto parallel =
      evaluate_link(s, doc::link_op3d::Project{{doc::projected3d::Path{}}, xy, doc::direction3d::Axis{}}, model);
  // Success with no curves, not an error: the model's axis is +X and the target plane is z = 2.
  ASSERT_TRUE(parallel);
  EXPECT_TRUE(parallel->empty());
  // A zero-length line direction projects to the nearest points.
  const auto nearest =
      evaluate_link(s, doc::link_op3d::Project{{doc::projected3d::Path{}}, xy, doc::direction3d::Line{2}}, model);
  ASSERT_TRUE(nearest);
  EXPECT_NEAR((*nearest)[0].points.front().z, 2, 1e-12);
  for (const bool english : {false, true}) {
    i18n::LanguageScope scope(english);
    EXPECT_EQ(
        evaluate_link(s, doc::link_op3d::Project{{doc::projected3d::Path{}}, xy, doc::direction3d::Line{1}}, model)
            .error()
            .text,
        english ? "the direction is not a line" : "la direction n'est pas une ligne");
  }
}

TEST(LinkEvaluation, OnARealPart) {
  doc::Part part = testing::plate();  // 40 × 30 × 10
  EvaluationCache cache;
  const PartEvaluation e = evaluate_part(cache, part, {});
  // The context holds addresses of the part and of members of e, so both must outlive its use by
  // the model.
  const ReferenceContext refs{&e.construction, &e.snapshot->topology, &part, &e.sketch_frames, &e.sketches3d};
  const PartLinkModel model(refs, e.snapshot.get());
  const doc::Sketch3dFeature none;
  const doc::element3d::Face top{{"F2/end", {}}}, bottom{{"F2/start", {}}}, side{{"F2/L2", {}}};
  const auto common = evaluate_link(none, doc::link_op3d::Intersect{top, side}, model);
  ASSERT_TRUE(common);
  ASSERT_EQ(common->size(), 1u);
  EXPECT_NEAR((*common)[0].points.front().z, 10, 1e-9);
  EXPECT_NEAR((*common)[0].points.front().y, 0, 1e-9);
  // Faces apart: the meshes are cut and give nothing.
  const auto apart = evaluate_link(none, doc::link_op3d::Intersect{top, bottom}, model);
  ASSERT_TRUE(apart);
  EXPECT_TRUE(apart->empty());
  // The model's size: the box diagonal of the plate.
  const ModelBounds b = model.model_bounds();
  EXPECT_NEAR(b.size, std::sqrt(40.0 * 40 + 30 * 30 + 10 * 10), 1e-9);
  const auto planes =
      evaluate_link(none,
                    doc::link_op3d::Intersect{doc::element3d::Plane{doc::plane_ref::Base{doc::BasePlane::XZ}, 0},
                                              doc::element3d::Plane{doc::plane_ref::Base{doc::BasePlane::YZ}, 0}},
                    model);
  ASSERT_TRUE(planes);
  const auto& seg = (*planes)[0].points;
  // Two planes meet in an endless line, which is cut to one model size on either side of its
  // middle, about 102 in all. The plate's centre is (20, 15, 5), so the nearest point on the Z
  // axis is (0, 0, 5).
  EXPECT_NEAR(distance(seg[0], seg[1]), 2 * b.size, 1e-9);
  EXPECT_NEAR((seg[0] + seg[1]).z * 0.5, 5, 1e-9);  // centred on the point nearest the model centre
  const auto section = evaluate_link(
      none, doc::link_op3d::Intersect{doc::element3d::Plane{doc::plane_ref::Base{doc::BasePlane::XY}, 4}, side}, model);
  ASSERT_TRUE(section);
  ASSERT_EQ(section->size(), 1u);
  EXPECT_NEAR((*section)[0].points.front().z, 4, 1e-9);
  // Projected onto the top face from above.
  doc::Sketch3dFeature s;
  doc::add_curve3d(s, Curve3dKind::Line, {doc::add_point3d(s, {5, 5, 30}), doc::add_point3d(s, {35, 25, 30})});
  // The line at z = 30 lands on the face at z = 10 with its x and y unchanged and its direction
  // kept, so the last point is still at x = 35.
  const auto down = evaluate_link(s, doc::link_op3d::Project{{doc::projected3d::Own{0}}, top, {}}, model);
  ASSERT_TRUE(down);
  ASSERT_EQ(down->size(), 1u);
  EXPECT_NEAR((*down)[0].points.back().z, 10, 1e-9);
  EXPECT_NEAR((*down)[0].points.back().x, 35, 1e-9);

  const PartLinkModel empty(ReferenceContext{}, nullptr);
  // Without a body the size falls back to 100, which still gives plane intersections a length.
  EXPECT_EQ(empty.model_bounds().size, 100);
  i18n::LanguageScope english(true);
  EXPECT_EQ(empty.face_by_ref({"F2/end", {}}).error().text, "no body");
  EXPECT_EQ(empty.face_triangles(0).error().text, "no body");
  EXPECT_EQ(model.face_by_ref({"F9/x", {}}).error().text, "face not found: F9/x");
  EXPECT_EQ(model.face_triangles(999).error().text, "face not meshed");
}

TEST(LinkEvaluation, AThreeDSketchFollowsTheModel) {
  doc::Part part = testing::plate();
  doc::Sketch3dFeature s;
  // The stored line lies at z = 0, away from the edge it follows, so a height of 10 can come only
  // from the link.
  doc::add_curve3d(s, Curve3dKind::Line, {doc::add_point3d(s, {0, 0, 0}), doc::add_point3d(s, {1, 0, 0})});
  s.links = {doc::Link3d{
      doc::link_op3d::Intersect{doc::element3d::Face{{"F2/end", {}}}, doc::element3d::Face{{"F2/L3", {}}}}, {0}}};
  part.features.push_back(
      doc::Feature{doc::FeatureId{3}, "Sketch3d", false, doc::feature_kind::Sketch3d{s}, std::nullopt});
  EvaluationCache cache;
  const auto edge_z = [&](const PartEvaluation& e) {
    const auto& solved = e.sketches3d.at(doc::FeatureId{3});
    return std::get<space::Line>(solved->curves.at(0).geometry).start.z;
  };
  const PartEvaluation first = evaluate_part(cache, part, {});
  ASSERT_TRUE(first.sketches3d.contains(doc::FeatureId{3}));
  EXPECT_NEAR(edge_z(first), 10, 1e-9);
  EXPECT_EQ(first.sketches3d.at(doc::FeatureId{3})->curves[0].name, "C0");
  // Entry 1 is the plate's extrusion. The same cache is passed again, so the second run must
  // notice the new depth and not hand back the sketch solved at z = 10.
  std::get<doc::feature_kind::Extrude>(part.features[1].kind).value.depth = 17;
  const PartEvaluation second = evaluate_part(cache, part, {});
  EXPECT_NEAR(edge_z(second), 17, 1e-9);
}

TEST(LinkEvaluation, PlanesWithoutABody) {
  const PartLinkModel model(ReferenceContext{}, nullptr);
  const auto line =
      evaluate_link(doc::Sketch3dFeature{},
                    doc::link_op3d::Intersect{doc::element3d::Plane{doc::plane_ref::Base{doc::BasePlane::XY}, 0},
                                              doc::element3d::Plane{doc::plane_ref::Base{doc::BasePlane::YZ}, 0}},
                    model);
  ASSERT_TRUE(line);
  ASSERT_EQ(line->size(), 1u);
  const auto& seg = (*line)[0].points;
  EXPECT_NEAR(distance(seg[0], seg[1]), 200, 1e-9);
  EXPECT_NEAR(seg[0].y, -100, 1e-9);  // along XY × YZ normals = +Y, centred on the origin
}

TEST(LinkEvaluation, AnchoredPointsInTheHistory) {
  // A point held at the plate's corner and one sliding on its top front edge, 25 from the corner.
  doc::Part part = testing::plate();
  doc::Sketch3dFeature s;
  const doc::EdgeRef front{{"F2/end", "F2/L2"}, {20, 0, 10}};
  // Both points are stored at the origin; their anchors bring them to the edge at y = 0, z = 10.
  // Point 0 is held there, while the Distance relation settles where point 1 stops.
  doc::add_point3d(s, {0, 0, 0}, doc::point_ref::Start{front});
  doc::add_point3d(s, {0, 0, 0}, doc::point_ref::OnEdge{front, 0.9});
  doc::add_relation3d(s, doc::constraint3d::Distance{0, 1, 25});
  part.features.push_back(
      doc::Feature{doc::FeatureId{3}, "Sketch3d", false, doc::feature_kind::Sketch3d{s}, std::nullopt});
  EvaluationCache cache;
  const PartEvaluation e = evaluate_part(cache, part, {});
  ASSERT_TRUE(e.sketches3d.contains(doc::FeatureId{3}));
  const auto& points = e.sketches3d.at(doc::FeatureId{3})->points;
  EXPECT_NEAR(points[1].z, 10, 1e-9);
  EXPECT_NEAR(points[1].y, 0, 1e-9);
  EXPECT_NEAR(distance(points[0], points[1]), 25, 1e-7);
  // An anchor that no longer resolves fails the feature with its text.
  std::get<doc::feature_kind::Sketch3d>(part.features.back().kind).value.points[0].anchor =
      doc::point_ref::Start{{{"F2/end", "F9/gone"}, {}}};
  i18n::LanguageScope english(true);
  const PartEvaluation broken = evaluate_part(cache, part, {});
  // The sketch is the last feature, so the last status is its own. get_if gives null for another
  // kind of status, and the assertion ends the test before the pointer is read.
  const auto* failed = std::get_if<feature_status::Failed>(&broken.statuses.back().second);
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->text, "edge not found: F2/end | F9/gone");
}

}  // namespace
}  // namespace vx::features
