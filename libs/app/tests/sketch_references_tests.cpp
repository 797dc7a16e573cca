// What the sketcher offers besides the body's edges, over a plate with an earlier sketch's circle and
// construction points, axes and a plane before the edited sketch: gathered with the sketches the view
// hides left out, snapped to (a construction point, an axis, the circle), brought in by Project and
// Intersect with their references (a curve, a datum point, an axis seen end-on, a plane's cut line), and
// a face of the body projected as its outline or cut along the sketch plane.
#include "app/sketch/sketch_references.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "app/edit/open_edit.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/sketch/projection.hpp"
#include "app/sketch/sketch_input.hpp"
#include "app/sketch/sketch_tools.hpp"
#include "app/sketch/sketch_view.hpp"
#include "app/sketch/snap_detail.hpp"
#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "app/view/view_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/edits/sketch3d_edit.hpp"
#include "features/evaluate.hpp"
#include "features/tests/fixtures.hpp"
#include "pennox/i18n/text.hpp"
#include "sketch/model/model.hpp"

namespace vx::app {
namespace {

constexpr ViewRect kRect{0, 0, 800, 600};
// The plate is 40 × 30 × 10: construction axes reach 0.6 of its diagonal each side.
const double kAxisHalf = 0.6 * std::sqrt(40.0 * 40.0 + 30.0 * 30.0 + 10.0 * 10.0);
using sketch::DVec2;
namespace ck = doc::construction;
namespace ls = doc::link_source;

doc::Feature construction(std::uint32_t id, doc::Construction r) {
  return doc::Feature{doc::FeatureId{id}, "Work" + std::to_string(id), false,
                      doc::feature_kind::Construction{std::move(r)}, std::nullopt};
}
doc::PointRef datum(std::uint32_t id) { return doc::point_ref::Datum{doc::FeatureId{id}}; }

// The plate (sketch 1, extrusion 2), a circle of radius 5 at (20, 15) in sketch 3 on XY, construction
// points 4 (50, -10, 0), 5 (60, -10, 0), 7 (70, 20, 5) and 8 (70, 20, 15), axes 6 (through 4 and 5,
// in the plane) and 9 (through 7 and 8, across it); the edited sketch 10 on XY.
struct References {
  AppState app;
  SketchEditor e;
  explicit References(SketchPlaneFrame plane = xy_plane_frame) {
    doc::Part part = features::testing::plate();
    part.features.push_back(features::testing::sketch_feature(3, features::testing::circle(20, 15, 5)));
    part.features.push_back(construction(4, ck::CoordinatesPoint{50, -10, 0}));
    part.features.push_back(construction(5, ck::CoordinatesPoint{60, -10, 0}));
    part.features.push_back(construction(6, ck::TwoPointsAxis{datum(4), datum(5)}));
    part.features.push_back(construction(7, ck::CoordinatesPoint{70, 20, 5}));
    part.features.push_back(construction(8, ck::CoordinatesPoint{70, 20, 15}));
    part.features.push_back(construction(9, ck::TwoPointsAxis{datum(7), datum(8)}));
    part.features.push_back(features::testing::sketch_feature(10, sketch::empty_sketch()));
    part.next_id = 11;
    doc::Document d = doc::new_document();
    d.parts[0] = std::move(part);
    app = init_app_state(doc::Settings{}, std::move(d));
    wait_for_rebuild(app);
    app.editing_feature = doc::FeatureId{10};
    load_sketch(e, sketch::empty_sketch());
    EXPECT_TRUE(prepare_sketch_view(e, plane, kRect));
    e.model = app.evaluation ? app.evaluation->model : nullptr;
    e.model_mesh = app.viewport.mesh;
    refresh_sketch_references(app, e);
  }
  ScreenPoint at(double u, double v) const { return sketch_to_screen(e, u, v, kRect); }
  void click(SketchTool tool, double u, double v) {
    set_sketch_tool(e, tool);
    const ScreenPoint s = at(u, v);
    if (tool == SketchTool::Project) project_click(e, kRect, s[0], s[1]);
    else if (tool == SketchTool::Intersect) intersect_click(e, kRect, s[0], s[1]);
    else sketch_viewport_input(e, kRect, s[0], s[1], false);
  }
};

TEST(SketchReferences, GatheredFromTheFeaturesBeforeTheSketch) {
  References r;
  ASSERT_TRUE(r.e.references);
  const SketchReferences& refs = *r.e.references;
  // The plate's sketch is used by its extrusion, so the view hides it.
  EXPECT_EQ(refs.hidden_curve_ids, (std::vector<std::uint32_t>{1}));
  std::size_t circles = 0;
  for (const ReferenceCurve& c : refs.curves)
    if (c.id == 3) {
      ++circles;
      ASSERT_TRUE(c.centre);
      EXPECT_NEAR(c.radius, 5.0, 1e-9);
      ASSERT_TRUE(c.source);
      EXPECT_EQ(std::get<ls::Curve>(*c.source).sketch, doc::FeatureId{3});
    }
  EXPECT_EQ(circles, 1u);
  ASSERT_EQ(refs.construction.size(), 6u);
  // The axis as the part view draws it: 0.6 of the plate's diagonal each side of the foot of its centre
  // (20, 15, 5), which stands 30 before the axis's origin (50, -10, 0).
  EXPECT_EQ(refs.construction[2].kind, ConstructionKind::Axis);
  const auto& axis = std::get<ls::Axis>(*refs.construction[2].source);
  EXPECT_EQ(axis.axis, doc::FeatureId{6});
  EXPECT_NEAR(axis.span[0], -30 - kAxisHalf, 1e-9);
  EXPECT_NEAR(axis.span[1], -30 + kAxisHalf, 1e-9);
  EXPECT_NEAR(refs.construction[2].a[0], 20 - kAxisHalf, 1e-9);
  EXPECT_NEAR(refs.construction[2].b[0], 20 + kAxisHalf, 1e-9);
  EXPECT_EQ(refs.construction[0].source, (doc::LinkSource{ls::Point{datum(4)}}));
  // The circle's centre is a point of sketch 3 the sketch may take.
  bool centre = false;
  for (const VertexSource& v : refs.vertices)
    centre |= v.source == doc::LinkSource{ls::Point{doc::point_ref::SketchPoint{doc::FeatureId{3}, 3}}};
  EXPECT_TRUE(centre);

  // Gathered again only when what they come from changes.
  const auto kept = r.e.references;
  refresh_sketch_references(r.app, r.e);
  EXPECT_EQ(r.e.references, kept);
  r.app.editing_feature = doc::FeatureId{5};
  refresh_sketch_references(r.app, r.e);
  ASSERT_TRUE(r.e.references);
  EXPECT_EQ(r.e.references->construction.size(), 1u);  // only point 4 comes before feature 5
  EXPECT_EQ(r.e.references->sketch, 5u);
}

// An earlier sketch's construction line is offered too, flagged to be drawn dashed; its other curves are not.
TEST(SketchReferences, ConstructionCurvesAreOfferedDashed) {
  sketch::Sketch drawn = features::testing::circle(20, 15, 5);
  const sketch::LineId line = sketch::add_line(drawn, sketch::add_point(drawn, 0, 40), sketch::add_point(drawn, 30, 40));
  drawn.lines[line.index].construction = true;
  doc::Part part = features::testing::plate();
  part.features.push_back(features::testing::sketch_feature(3, std::move(drawn)));
  part.features.push_back(features::testing::sketch_feature(4, sketch::empty_sketch()));
  part.next_id = 5;
  doc::Document d = doc::new_document();
  d.parts[0] = std::move(part);
  AppState app = init_app_state(doc::Settings{}, std::move(d));
  wait_for_rebuild(app);
  app.editing_feature = doc::FeatureId{4};
  SketchEditor e;
  load_sketch(e, sketch::empty_sketch());
  ASSERT_TRUE(prepare_sketch_view(e, xy_plane_frame, kRect));
  refresh_sketch_references(app, e);
  ASSERT_TRUE(e.references);
  std::size_t dashed = 0, solid = 0;
  for (const ReferenceCurve& c : e.references->curves) {
    if (c.id != 3) continue;
    if (c.dashed) {
      ++dashed;
      EXPECT_NEAR(c.points.front()[1], 40.0, 1e-9);
    } else {
      ++solid;
      EXPECT_TRUE(c.centre) << "the circle";
    }
  }
  EXPECT_EQ(dashed, 1u);
  EXPECT_EQ(solid, 1u);
}

// A 3D sketch's circle is offered as a circle (centre, normal, radius), so that Project brings it in as
// one circle linked to it, as the rebuild resolves it; an elliptical arc, drawn in pieces that share its
// name, is offered without a link, which the rebuild could not resolve to one of them.
TEST(SketchReferences, ThreeDCirclesAreCirclesAndSharedNamesAreNotLinks) {
  i18n::LanguageScope english(true);
  doc::Sketch3dFeature loop;
  doc::add_point3d(loop, {65, 15, 0});
  doc::add_point3d(loop, {60, 20, 0});
  doc::add_point3d(loop, {55, 15, 0});
  doc::add_curve3d(loop, doc::Curve3dKind::Circle, {0, 1, 2});
  sketch::Sketch arc = sketch::empty_sketch();
  const sketch::PointId centre = sketch::add_point(arc, 20, 50);
  const sketch::PointId major = sketch::add_point(arc, 30, 50);
  const sketch::PointId end = sketch::add_point(arc, 10, 50);
  arc.ellipses.push_back(sketch::Ellipse{centre, major, 4.0, false, std::pair{major, end}});
  doc::Part part = features::testing::plate();
  part.features.push_back(doc::Feature{doc::FeatureId{3}, "Sketch3D3", false, doc::feature_kind::Sketch3d{loop}, std::nullopt});
  part.features.push_back(features::testing::sketch_feature(4, std::move(arc)));
  part.features.push_back(features::testing::sketch_feature(5, sketch::empty_sketch()));
  part.next_id = 6;
  doc::Document d = doc::new_document();
  d.parts[0] = std::move(part);
  AppState app = init_app_state(doc::Settings{}, std::move(d));
  wait_for_rebuild(app);
  app.editing_feature = doc::FeatureId{5};
  SketchEditor e;
  load_sketch(e, sketch::empty_sketch());
  ASSERT_TRUE(prepare_sketch_view(e, xy_plane_frame, kRect));
  e.model = app.evaluation ? app.evaluation->model : nullptr;
  refresh_sketch_references(app, e);
  ASSERT_TRUE(e.references);
  std::size_t circles = 0, pieces = 0;
  for (const ReferenceCurve& c : e.references->curves) {
    if (c.id == 3) {
      ++circles;
      ASSERT_TRUE(c.centre);
      EXPECT_NEAR((*c.centre)[0], 60, 1e-9);
      EXPECT_NEAR(c.radius, 5, 1e-9);
      EXPECT_NEAR(std::abs(c.normal[2]), 1, 1e-9);
    } else if (c.id == 4) {
      ++pieces;
      EXPECT_FALSE(c.source) << "E0 names both pieces";
    }
  }
  EXPECT_EQ(circles, 1u);
  EXPECT_EQ(pieces, 2u);

  set_sketch_tool(e, SketchTool::Project);
  const ScreenPoint at = sketch_to_screen(e, 55, 15, kRect);
  project_click(e, kRect, at[0], at[1]);
  ASSERT_EQ(e.sketch.circles.size(), 1u) << "one circle, not a polyline";
  EXPECT_NEAR(e.sketch.circles[0].radius, 5, 1e-6);
  ASSERT_FALSE(e.links.empty());
  EXPECT_EQ(e.links.back().shape, doc::LinkShape::Circle);
  EXPECT_EQ(std::get<ls::Curve>(e.links.back().source).sketch, doc::FeatureId{3});
}

// An earlier sketch's ellipse is reached only within the snap distance: 8 mm outside it, where the line
// through one of its segments passes by, a text's anchor and a point stay where they are clicked and
// nothing comes into the sketch; beside it, a point still snaps onto it. A text placed on it brings no
// edge in.
TEST(SketchReferences, AModelCurveIsReachedOnlyWithinTheSnapDistance) {
  i18n::LanguageScope english(true);
  sketch::Sketch oval = sketch::empty_sketch();
  const sketch::PointId centre = sketch::add_point(oval, 100, 60), major = sketch::add_point(oval, 120, 60);
  oval.ellipses.push_back(sketch::Ellipse{centre, major, 10.0, false, std::nullopt});
  doc::Part part = features::testing::plate();
  part.features.push_back(features::testing::sketch_feature(3, std::move(oval)));
  part.features.push_back(features::testing::sketch_feature(4, sketch::empty_sketch()));
  part.next_id = 5;
  doc::Document d = doc::new_document();
  d.parts[0] = std::move(part);
  AppState app = init_app_state(doc::Settings{}, std::move(d));
  wait_for_rebuild(app);
  app.editing_feature = doc::FeatureId{4};
  SketchEditor e;
  load_sketch(e, sketch::empty_sketch());
  ASSERT_TRUE(prepare_sketch_view(e, xy_plane_frame, kRect));
  e.show[static_cast<std::size_t>(SketchLayer::Snap)] = false;
  e.model = app.evaluation ? app.evaluation->model : nullptr;
  refresh_sketch_references(app, e);
  ASSERT_TRUE(e.references);
  const auto click = [&](SketchTool tool, double u, double v) {
    set_sketch_tool(e, tool);
    const ScreenPoint at = sketch_to_screen(e, u, v, kRect);
    sketch_viewport_input(e, kRect, at[0], at[1], false);
  };
  const sketch::Sketch empty = e.sketch;
  for (const DVec2 off : {DVec2{100, 78}, DVec2{131, 60}, DVec2{70, 52}}) {
    SCOPED_TRACE(::testing::Message() << off.x << ", " << off.y);
    EXPECT_EQ(snap_sketch_point(e, off.x, off.y, false).kind, SnapKind::None);
    EXPECT_EQ(snap_sketch_point_scan(e, off.x, off.y, false).kind, SnapKind::None);
  }
  click(SketchTool::Text, 100, 78);
  ASSERT_EQ(e.sketch.texts.size(), 1u);
  const DVec2 anchor = e.sketch.points[e.sketch.texts[0].anchor.index].pos;
  EXPECT_NEAR(anchor.x, 100, 1e-3);
  EXPECT_NEAR(anchor.y, 78, 1e-3);
  EXPECT_EQ(e.sketch.ellipses.size() + e.sketch.splines.size(), 0u) << "an edge came in";
  EXPECT_EQ(e.sketch.constraints, empty.constraints);

  // Beside the ellipse, within the snap distance: on it.
  const double near = 0.3 / e.pixels_per_unit;
  EXPECT_EQ(snap_sketch_point(e, 100, 70 + near, false).kind, SnapKind::ModelEdge);
  // A text anchored there brings nothing in either.
  click(SketchTool::Text, 100, 70 + near);
  ASSERT_EQ(e.sketch.texts.size(), 2u);
  EXPECT_EQ(e.sketch.ellipses.size() + e.sketch.splines.size(), 0u) << "an edge came in";
  EXPECT_EQ(e.sketch.constraints, empty.constraints);
}

TEST(SketchReferences, PointsSnapToThemAndKeepIt) {
  i18n::LanguageScope english(true);
  References r;
  struct Case {
    DVec2 at;
    SnapKind kind;
    DVec2 snapped;
    std::string_view label;
  };
  const Case cases[] = {
      {{50.05, -10.05}, SnapKind::ModelPoint, {50, -10}, "Construction point"},
      {{90, -10.05}, SnapKind::ModelEdge, {90, -10}, "On axis"},
      {{20.05, 15.05}, SnapKind::ModelPoint, {20, 15}, "Sketch point"},
      {{20, 20.05}, SnapKind::ModelEdge, {20, 20}, "On edge"},
  };
  for (const Case& c : cases) {
    const SnapResult s = snap_sketch_point(r.e, c.at.x, c.at.y, false);
    EXPECT_EQ(s, snap_sketch_point_scan(r.e, c.at.x, c.at.y, false));
    EXPECT_EQ(s.kind, c.kind) << c.label;
    EXPECT_NEAR(s.at.x, c.snapped.x, 1e-3) << c.label;  // on the circle, near the sampled foot
    EXPECT_NEAR(s.at.y, c.snapped.y, 1e-3) << c.label;
    EXPECT_EQ(snap_label(s), c.label);
  }
  // Hiding the Others layer takes the circle away; the construction stays.
  r.e.show[static_cast<std::size_t>(SketchLayer::Others)] = false;
  EXPECT_NE(snap_sketch_point(r.e, 20, 20.05, false).kind, SnapKind::ModelEdge);
  EXPECT_EQ(snap_sketch_point(r.e, 50.05, -10.05, false).kind, SnapKind::ModelPoint);
  r.e.show[static_cast<std::size_t>(SketchLayer::Others)] = true;

  // A point on the construction point is fixed and linked to it; two on the axis bring it in once as a
  // construction line they are held on; one on the circle holds to the circle brought in.
  r.click(SketchTool::Point, 50.05, -10.05);
  const sketch::Point& p = r.e.sketch.points.back();
  EXPECT_TRUE(p.fixed);
  ASSERT_TRUE(p.link);
  EXPECT_EQ(r.e.links.at(p.link->source).source, (doc::LinkSource{ls::Point{datum(4)}}));
  const std::size_t lines = r.e.sketch.lines.size();
  r.click(SketchTool::Point, 90, -10.05);
  r.click(SketchTool::Point, 100, -9.95);
  ASSERT_EQ(r.e.sketch.lines.size(), lines + 1);
  EXPECT_TRUE(r.e.sketch.lines.back().construction);
  const std::size_t circles = r.e.sketch.circles.size();
  r.click(SketchTool::Point, 20, 20.05);
  ASSERT_EQ(r.e.sketch.circles.size(), circles + 1);
  EXPECT_TRUE(r.e.sketch.circles.back().construction);
  ASSERT_EQ(r.e.snap_projections.size(), 2u);
  EXPECT_EQ(r.e.snap_projections[0].kind, 7);
  EXPECT_EQ(r.e.snap_projections[1].kind, 5);
  std::size_t on_line = 0, on_circle = 0;
  for (const sketch::Constraint& c : r.e.sketch.constraints) {
    on_line += std::holds_alternative<sketch::kind::PointOnLine>(c);
    on_circle += std::holds_alternative<sketch::kind::PointOnCircle>(c);
  }
  EXPECT_EQ(on_line, 2u);
  EXPECT_GE(on_circle, 1u);
}

TEST(SketchReferences, ProjectAndIntersectBringThemInLinked) {
  i18n::LanguageScope english(true);
  References r;
  // The earlier sketch's circle: a fixed circle following that curve.
  const std::size_t circles = r.e.sketch.circles.size();
  r.click(SketchTool::Project, 15, 15);
  ASSERT_EQ(r.e.sketch.circles.size(), circles + 1);
  EXPECT_NEAR(r.e.sketch.circles.back().radius, 5.0, 1e-6);
  ASSERT_FALSE(r.e.links.empty());
  EXPECT_TRUE(std::holds_alternative<ls::Curve>(r.e.links.back().source));
  EXPECT_EQ(r.e.links.back().shape, doc::LinkShape::Circle);

  // The in-plane axis: a line following the axis.
  const std::size_t lines = r.e.sketch.lines.size();
  r.click(SketchTool::Project, 40, -10);
  ASSERT_EQ(r.e.sketch.lines.size(), lines + 1);
  EXPECT_EQ(r.e.links.back().shape, doc::LinkShape::Segment);
  EXPECT_TRUE(std::holds_alternative<ls::Axis>(r.e.links.back().source));

  // Intersect: where the axis across the plane crosses it, a point linked as its crossing.
  const std::size_t steps = r.e.undo.size(), points = r.e.sketch.points.size();
  r.click(SketchTool::Intersect, 70, 20);
  ASSERT_EQ(r.e.sketch.points.size(), points + 1);
  EXPECT_NEAR(r.e.sketch.points.back().pos.x, 70, 1e-6);
  EXPECT_NEAR(r.e.sketch.points.back().pos.y, 20, 1e-6);
  EXPECT_TRUE(r.e.sketch.points.back().fixed);
  const auto& crossing = std::get<ls::Crossing>(r.e.links.back().source);
  const auto& crossed = std::get<ls::Axis>(*crossing.source);
  EXPECT_EQ(crossed.axis, doc::FeatureId{9});
  EXPECT_NEAR(crossed.span[0], -kAxisHalf, 1e-9);  // the foot of the plate's centre is the axis's origin
  EXPECT_NEAR(crossed.span[1], kAxisHalf, 1e-9);
  EXPECT_EQ(r.e.undo.size(), steps + 1);

  // Project on the construction point over it: that point, fixed and linked, not a second one.
  r.click(SketchTool::Project, 70, 20);
  EXPECT_EQ(r.e.sketch.points.size(), points + 1);
}

TEST(SketchReferences, IntersectWithAConstructionPlaneAddsItsCutLine) {
  i18n::LanguageScope english(true);
  SketchEditor e;
  load_sketch(e, sketch::empty_sketch());
  ASSERT_TRUE(prepare_sketch_view(e, xy_plane_frame, kRect));
  // A plane tilted about X through y = 5 (its square seen from above), and one parallel to the sketch.
  auto refs = std::make_shared<SketchReferences>();
  const double s = std::sqrt(0.5);
  refs->construction.push_back(
      {ConstructionKind::Plane, {-30, 5 - 20 * s, -20 * s}, {60, 0, 0}, {0, 40 * s, 40 * s}, doc::FeatureId{4},
       ls::PlaneCut{doc::plane_ref::Datum{doc::FeatureId{4}}, {}}, "Work4"});
  refs->construction.push_back({ConstructionKind::Plane, {-30, 30, 5}, {20, 0, 0}, {0, 20, 0}, doc::FeatureId{5},
                                ls::PlaneCut{doc::plane_ref::Datum{doc::FeatureId{5}}, {}}, "Work5"});
  e.references = refs;
  set_sketch_tool(e, SketchTool::Intersect);
  const ScreenPoint on_tilted = sketch_to_screen(e, 10, 8, kRect);
  intersect_click(e, kRect, on_tilted[0], on_tilted[1]);
  ASSERT_EQ(e.sketch.lines.size(), 3u);
  const sketch::Line& l = e.sketch.lines.back();
  EXPECT_NEAR(e.sketch.points[l.a.index].pos.y, 5.0, 1e-9);
  EXPECT_NEAR(e.sketch.points[l.b.index].pos.y, 5.0, 1e-9);
  ASSERT_EQ(e.links.size(), 1u);
  const auto& cut = std::get<ls::PlaneCut>(e.links[0].source);
  EXPECT_NEAR(cut.near[0][1], 5.0, 1e-9);
  EXPECT_EQ(e.links[0].shape, doc::LinkShape::Segment);

  const ScreenPoint on_parallel = sketch_to_screen(e, -20, 40, kRect);
  intersect_click(e, kRect, on_parallel[0], on_parallel[1]);
  EXPECT_EQ(e.status_text, "No intersection with the sketch plane");
  EXPECT_EQ(e.sketch.lines.size(), 3u);
}

TEST(SketchReferences, AFaceProjectsAsItsOutlineAndIntersectsAlongThePlane) {
  i18n::LanguageScope english(true);
  {
    References r;
    ASSERT_TRUE(r.e.model_mesh);
    const std::size_t lines = r.e.sketch.lines.size();
    r.click(SketchTool::Project, 10, 25);  // the plate's top face
    EXPECT_EQ(r.e.sketch.lines.size(), lines + 4);
    EXPECT_EQ(r.e.status_text.rfind("4 element(s) imported \u00b7 ", 0), 0u) << r.e.status_text;
    EXPECT_EQ(r.e.links.size(), 4u);
    EXPECT_EQ(r.e.undo.size(), 1u);
  }
  {
    // Through (0, 15, 10), tilted 45 degrees about X: intersecting the top face asks the frame for its
    // section (the SketchSection tests cut it) and adds nothing yet.
    const double s = std::sqrt(0.5);
    References r({0, 15, 10, 1, 0, 0, 0, s, s});
    const std::size_t lines = r.e.sketch.lines.size();
    r.click(SketchTool::Intersect, 10, 0);
    ASSERT_TRUE(r.e.section_face_request);
    EXPECT_NEAR(r.e.model->topology.faces.at(*r.e.section_face_request).centroid.z, 10.0, 1e-6);  // the top face
    EXPECT_EQ(r.e.sketch.lines.size(), lines);
    EXPECT_TRUE(r.e.links.empty());
  }
}

// Opening a sketch sizes the editor from the model box (its largest side; 60 without a model), and the
// construction planes it offers are the part view's: centred on the model, 0.35 of its diagonal to each
// side, or as large as the user resized them; a plane the view hides is not offered.
TEST(SketchReferences, TheEditorTakesTheModelsSizeAndThePlanesAsTheViewDrawsThem) {
  doc::Part part = features::testing::plate();
  part.features.push_back(construction(3, ck::OffsetPlane{doc::plane_ref::Base{doc::BasePlane::XY}, 5}));
  part.features.push_back(features::testing::sketch_feature(4, sketch::empty_sketch()));
  part.next_id = 5;
  doc::Document d = doc::new_document();
  d.parts[0] = std::move(part);
  AppState app = init_app_state(doc::Settings{}, std::move(d));
  wait_for_rebuild(app);
  ASSERT_TRUE(app.model_bounds);
  ASSERT_TRUE(open_feature_editor(app, doc::FeatureId{4}, true));
  SketchEditor& e = *app.sketch_editor;
  EXPECT_DOUBLE_EQ(e.default_extent, 40.0);
  refresh_sketch_references(app, e);
  ASSERT_TRUE(e.references);
  ASSERT_EQ(e.references->construction.size(), 1u);
  const double half = 0.35 * std::sqrt(2600.0);
  const ConstructionElement& plane = e.references->construction[0];
  EXPECT_EQ(plane.kind, ConstructionKind::Plane);
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_NEAR(plane.a[k], (ModelPoint{20 - half, 15 - half, 5})[k], 1e-9) << k;
    EXPECT_NEAR(plane.b[k], (ModelPoint{2 * half, 0, 0})[k], 1e-9) << k;
    EXPECT_NEAR(plane.c[k], (ModelPoint{0, 2 * half, 0})[k], 1e-9) << k;
  }

  app.document->parts[0].plane_views.push_back(doc::PlaneView{doc::FeatureId{3}, {1, 2}, {3, 4}});
  e.references.reset();
  refresh_sketch_references(app, e);
  ASSERT_EQ(e.references->construction.size(), 1u);
  EXPECT_EQ(e.references->construction[0].a, (ModelPoint{-2, -2, 5}));
  EXPECT_EQ(e.references->construction[0].b, (ModelPoint{6, 0, 0}));
  EXPECT_EQ(e.references->construction[0].c, (ModelPoint{0, 8, 0}));

  app.tree_view->toggled.insert({0, 3});
  refresh_sketch_references(app, e);
  EXPECT_TRUE(e.references->construction.empty());

  // A sketch on an empty part: no model box.
  close_sketch_edit(app, true);
  AppState blank = init_app_state(doc::Settings{}, doc::new_document());
  blank.document->parts[0].features.push_back(features::testing::sketch_feature(1, features::testing::circle(0, 0, 3)));
  blank.document->parts[0].next_id = 2;
  request_rebuild(blank);
  wait_for_rebuild(blank);
  EXPECT_FALSE(blank.model_bounds);
  blank.sketch_editor->default_extent = 5.0;
  ASSERT_TRUE(open_feature_editor(blank, doc::FeatureId{1}, true));
  EXPECT_DOUBLE_EQ(blank.sketch_editor->default_extent, 60.0);
}

}  // namespace
}  // namespace vx::app
