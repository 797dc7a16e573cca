#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <string_view>

#include "app/edit/rebuild_requests.hpp"
#include "app/interaction/hover_targets.hpp"
#include "app/interaction/reference_picks.hpp"
#include "app/state/dialog_session.hpp"
#include "app/start/app_start.hpp"
#include "app/view/view_state.hpp"
#include "doc-model/document/document.hpp"
#include "features/evaluate.hpp"
#include "features/tests/fixtures.hpp"
#include "render/projection.hpp"

namespace vx::app {
namespace {

using namespace features::testing;

const render::ScreenRect kRect{0, 0, 800, 600};

struct Plate {
  AppState app;
  Plate() {
    doc::Document d = doc::new_document();
    d.parts[0] = plate();
    app = init_app_state(doc::Settings{}, std::move(d));
    app.viewport.camera.target = {20, 15, 5};
  }
  ScreenPoint at(double x, double y, double z) const {
    return *render::visible_point(app.viewport.camera, kRect, {float(x), float(y), float(z)});
  }
};

// The pointer `along` points from the corner (0, 0) along the rectangle's bottom line and 1 point off it.
ScreenPoint beside_line(const Plate& p, float along) {
  const ScreenPoint a = p.at(0, 0, 0), b = p.at(40, 0, 0);
  const float dx = b[0] - a[0], dy = b[1] - a[1], n = std::hypot(dx, dy);
  const float ux = dx / n, uy = dy / n;
  return {a[0] + along * ux - uy, a[1] + along * uy + ux};
}

bool is_sketch_point(const std::optional<ElementRef>& e) {
  return e && std::holds_alternative<element_ref::Point>(*e) &&
         std::holds_alternative<doc::point_ref::SketchPoint>(std::get<element_ref::Point>(*e).value);
}
bool is_sketch_line(const std::optional<ElementRef>& e) {
  return e && std::holds_alternative<element_ref::Axis>(*e) &&
         std::holds_alternative<doc::axis_ref::SketchLine>(std::get<element_ref::Axis>(*e).value);
}

TEST(ReferencePicks, APointWinsWithinItsReachThenTheLine) {
  Plate p;
  // The sketch an extrusion uses is hidden: only the model's vertices are candidates.
  EXPECT_FALSE(is_sketch_point(reference_under_pointer(p.app, kRect, beside_line(p, 7.9f))));
  p.app.selected_feature = doc::FeatureId{1};
  EXPECT_TRUE(is_sketch_point(reference_under_pointer(p.app, kRect, beside_line(p, 7.9f))));
  EXPECT_TRUE(is_sketch_line(reference_under_pointer(p.app, kRect, beside_line(p, 8.1f))));
  EXPECT_FALSE(reference_under_pointer(p.app, kRect, {p.at(20, 15, 0)[0], p.at(20, 15, 0)[1]}));
}

// With the measure tool open its filter decides: a Face, Edge or Body filter takes no reference, so the
// face that lights beside a vertex is what the click takes; the Vertex filter takes points only.
TEST(ReferencePicks, TheMeasureFilterSaysWhichReferencesAClickMayTake) {
  struct Case {
    MeasureFilter filter;
    bool corner;  // the vertex at a corner of the plate
    bool line;    // the sketch's line 8.1 points along from its corner
  };
  const Case cases[] = {{MeasureFilter::All, true, true},    {MeasureFilter::Vertex, true, false},
                        {MeasureFilter::Face, false, false}, {MeasureFilter::Edge, false, false},
                        {MeasureFilter::Body, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.filter));
    Plate p;
    p.app.selected_feature = doc::FeatureId{1};
    p.app.commands.measure_mode = true;
    p.app.commands.measure_pick = c.filter;
    const ScreenPoint corner = p.at(40, 30, 10);
    EXPECT_EQ(reference_under_pointer(p.app, kRect, {corner[0] + 2.0f, corner[1] + 2.0f}).has_value(), c.corner);
    EXPECT_EQ(is_sketch_line(reference_under_pointer(p.app, kRect, beside_line(p, 8.1f))), c.line);
  }
  // The tool shut, its filter left at Face: every reference again.
  Plate p;
  p.app.commands.measure_pick = MeasureFilter::Face;
  const ScreenPoint corner = p.at(40, 30, 10);
  EXPECT_TRUE(reference_under_pointer(p.app, kRect, {corner[0] + 2.0f, corner[1] + 2.0f}));
}

// A vertex beside the pointer is a reference a fillet's dialog may take; a draft's takes a plane and faces
// only, so the click goes to the face under the pointer.
TEST(ReferencePicks, AnOpenDraftTakesNoReferenceAFilletDoes) {
  struct Case {
    std::string_view name;
    doc::FeatureKind kind;
    bool references;
  };
  const Case cases[] = {{"fillet", doc::feature_kind::Fillet{doc::FinishFeature{}}, true},
                        {"draft", doc::feature_kind::Draft{doc::DraftFeature{}}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Plate p;
    p.app.document->parts[0].features.push_back(
        doc::Feature{doc::FeatureId{3}, std::string(c.name), false, doc::FeatureKind(c.kind), std::nullopt});
    p.app.dialog->feature = p.app.selected_feature = doc::FeatureId{3};
    const ScreenPoint corner = p.at(40, 30, 10);
    EXPECT_EQ(reference_under_pointer(p.app, kRect, {corner[0] + 2.0f, corner[1] + 2.0f}).has_value(), c.references);
  }
}

TEST(ReferencePicks, ClicksToggleOrReplace) {
  Plate p;
  p.app.selected_feature = doc::FeatureId{1};
  const ScreenPoint on = beside_line(p, 20.0f);
  const std::vector<tessellate::ModelPick> kept{render::face_pick(3)};
  p.app.viewport.selection.picks = kept;
  EXPECT_TRUE(click_reference(p.app, kRect, on, kept, false));
  EXPECT_TRUE(p.app.viewport.selection.picks.empty());
  ASSERT_EQ(p.app.interaction->reference_picks.size(), 1u);
  EXPECT_TRUE(click_reference(p.app, kRect, beside_line(p, 0.5f), kept, true));  // the corner point joins
  EXPECT_EQ(p.app.interaction->reference_picks.size(), 2u);
  EXPECT_EQ(p.app.viewport.selection.picks, kept);
  EXPECT_TRUE(click_reference(p.app, kRect, on, kept, true));  // the line again: removed
  ASSERT_EQ(p.app.interaction->reference_picks.size(), 1u);
  EXPECT_TRUE(is_sketch_point(p.app.interaction->reference_picks[0]));
  const ScreenPoint empty{p.at(20, 15, 0)[0], p.at(20, 15, 0)[1]};
  EXPECT_FALSE(click_reference(p.app, kRect, empty, kept, true));
  EXPECT_EQ(p.app.interaction->reference_picks.size(), 1u);
  EXPECT_FALSE(click_reference(p.app, kRect, empty, kept, false));
  EXPECT_TRUE(p.app.interaction->reference_picks.empty());
}

// The plate with a free circle sketch of radius 10 on its top face: the circle gives no reference, its
// centre one point.
struct PlateWithRing : Plate {
  PlateWithRing() {
    doc::Document d = doc::new_document();
    d.parts[0] = plate();
    d.parts[0].features.push_back(sketch_feature(3, circle(20, 15, 10), doc::sketch_plane::Base{doc::BasePlane::XY, 10}));
    d.parts[0].next_id = 4;
    app = init_app_state(doc::Settings{}, std::move(d));
    app.viewport.camera.target = {20, 15, 5};
  }
};

TEST(ReferencePicks, AViewClickSelectsTheSketchUnderItOrPicksAReference) {
  const std::vector<tessellate::ModelPick> face{render::face_pick(3)};
  struct Case {
    const char* name;
    std::array<double, 3> at;
    bool additive;
    bool taken;
    std::optional<doc::FeatureId> selected;
    std::vector<tessellate::ModelPick> selection;
    bool vertex_picked;
  };
  const Case cases[] = {
      {"on the ring", {30, 15, 10}, false, true, doc::FeatureId{3}, {}, false},
      {"on the ring, adding", {30, 15, 10}, true, true, doc::FeatureId{3}, face, false},
      {"on a corner of the top", {40, 30, 10}, false, true, std::nullopt, {}, true},
      {"on a corner, adding", {40, 30, 10}, true, true, std::nullopt, face, true},
      {"inside the ring", {20, 20, 10}, false, false, std::nullopt, face, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlateWithRing p;
    p.app.interaction->reference_picks = {element_ref::Point{doc::point_ref::SketchPoint{doc::FeatureId{3}, 0}}};
    p.app.viewport.selection.picks = face;  // what the view put there
    const ScreenPoint click = p.at(c.at[0], c.at[1], c.at[2]);
    EXPECT_EQ(part_view_reference_click(p.app, kRect, click, face, c.additive), c.taken);
    EXPECT_EQ(p.app.selected_feature, c.selected);
    EXPECT_EQ(p.app.viewport.selection.picks, c.selection);
    const auto& picks = p.app.interaction->reference_picks;
    const bool vertex = !picks.empty() && std::holds_alternative<element_ref::Point>(picks.back()) &&
                        !std::holds_alternative<doc::point_ref::SketchPoint>(std::get<element_ref::Point>(picks.back()).value);
    EXPECT_EQ(vertex, c.vertex_picked);
    // A plain click replaces the picks; one that adds keeps the earlier pick.
    EXPECT_EQ(picks.size(), c.additive ? 1u + c.vertex_picked : c.vertex_picked ? 1u : 0u);
  }
  PlateWithRing p;
  EXPECT_FALSE(part_view_reference_click(p.app, kRect, {std::nanf(""), 10}, face, false));
  EXPECT_FALSE(p.app.selected_feature);
  // A double click on the ring opens it in the sketcher.
  EXPECT_TRUE(part_view_reference_click(p.app, kRect, p.at(30, 15, 10), face, false, true));
  EXPECT_EQ(p.app.selected_feature, doc::FeatureId{3});
  EXPECT_EQ(p.app.edit_mode, EditMode::Sketch);
  EXPECT_EQ(p.app.editing_feature, doc::FeatureId{3});
  wait_for_rebuild(p.app);
}

TEST(ReferencePicks, ModelVerticesOnceEachAndOnlyWhileTheBodiesShow) {
  Plate p;
  const ModelVertices vertices = model_vertex_points(p.app);
  EXPECT_EQ(vertices->size(), 8u);
  EXPECT_EQ(model_vertex_points(p.app), vertices);  // kept while the model stays
  auto count_vertices = [&] {
    std::size_t n = 0;
    for (const ScreenCandidate& c : reference_candidates(p.app, kRect, true))
      if (const auto* point = std::get_if<element_ref::Point>(&c.element);
          point && !std::holds_alternative<doc::point_ref::SketchPoint>(point->value))
        ++n;
    return n;
  };
  EXPECT_EQ(count_vertices(), 8u);
  p.app.tree_view->bodies.insert(0);
  EXPECT_EQ(count_vertices(), 0u);
}

TEST(ReferencePicks, PickSketchAtFindsTheSelectedSketchEvenSuppressed) {
  Plate p;
  const ScreenPoint near = beside_line(p, 20.0f);
  EXPECT_FALSE(pick_sketch_at(p.app, kRect, near));  // hidden: used by the extrusion
  p.app.selected_feature = doc::FeatureId{1};
  EXPECT_EQ(pick_sketch_at(p.app, kRect, near), doc::FeatureId{1});
  p.app.document->parts[0].features[0].suppressed = true;
  EXPECT_EQ(pick_sketch_at(p.app, kRect, near), doc::FeatureId{1});
  const ScreenPoint far{near[0] + 30, near[1] + 30};
  EXPECT_FALSE(pick_sketch_at(p.app, kRect, far));
}

TEST(ReferencePicks, ACloseViewPicksASketchCurveWhereItTrulyRuns) {
  // Close enough that a chord of a few degrees of the ring lies tens of pixels inside it: the
  // ring is sampled for this view, so a pointer on the circle itself, between any coarse samples,
  // still finds it.
  PlateWithRing p;
  const double angle = std::numbers::pi / 64.0;
  const std::array<float, 3> on_ring{float(20 + 10 * std::cos(angle)), float(15 + 10 * std::sin(angle)), 10.0f};
  p.app.viewport.camera.target = on_ring;
  p.app.viewport.camera.distance = 0.3f;
  p.app.viewport.camera.pitch = 1.5f;
  const ScreenPoint pointer = p.at(on_ring[0], on_ring[1], on_ring[2]);
  EXPECT_EQ(pick_sketch_at(p.app, kRect, pointer), doc::FeatureId{3});
  // The hovered ring is outlined along the same curve.
  p.app.interaction->hover_target = hover_target::Sketch{doc::FeatureId{3}};
  float nearest = 1e9f;
  for (const auto& [a, b] : hover_outline(p.app, kRect)) nearest = std::min(nearest, polyline_distance({a, b}, pointer));
  EXPECT_LT(nearest, 1.0f);
  // A twentieth of a millimetre inside the ring is far away at this distance.
  const ScreenPoint inside = p.at(20 + 9.95 * std::cos(angle), 15 + 9.95 * std::sin(angle), 10);
  EXPECT_FALSE(pick_sketch_at(p.app, kRect, inside));
}

TEST(ReferencePicks, A3dSketchIsPickedByItsDrawnCurvesNotItsConstructionOnes) {
  // Two parallel lines at height 20, the front one a construction line.
  doc::Sketch3dFeature s3;
  const std::array<doc::Vec3, 4> corners{{{0, 0, 20}, {40, 0, 20}, {0, 30, 20}, {40, 30, 20}}};
  for (const doc::Vec3& c : corners) s3.points.push_back(doc::Point3d{c, std::nullopt});
  s3.curves.push_back(doc::Curve3d{doc::Curve3dKind::Line, {0, 1}, true, std::nullopt});
  s3.curves.push_back(doc::Curve3d{doc::Curve3dKind::Line, {2, 3}, false, std::nullopt});
  doc::Document d = doc::new_document();
  doc::Feature f;
  f.id = doc::FeatureId{1};
  f.name = "Esquisse 3D";
  f.kind = doc::feature_kind::Sketch3d{s3};
  d.parts[0].features = {f};
  d.parts[0].next_id = 2;
  AppState app = init_app_state(doc::Settings{}, std::move(d));
  app.viewport.camera.target = {20, 15, 20};
  ASSERT_TRUE(app.evaluation && app.evaluation->sketches3d.contains(doc::FeatureId{1}));
  const auto at = [&](float x, float y, float z) { return *render::visible_point(app.viewport.camera, kRect, {x, y, z}); };
  EXPECT_EQ(pick_sketch_at(app, kRect, at(20, 30, 20)), doc::FeatureId{1});
  EXPECT_FALSE(pick_sketch_at(app, kRect, at(20, 0, 20)));
}

TEST(ReferencePicks, PolylineDistance) {
  EXPECT_TRUE(std::isinf(polyline_distance({}, {0, 0})));
  EXPECT_FLOAT_EQ(polyline_distance({{3, 4}}, {0, 0}), 5.0f);
  EXPECT_FLOAT_EQ(polyline_distance({{0, 0}, {10, 0}}, {5, 2}), 2.0f);
  EXPECT_FLOAT_EQ(polyline_distance({{0, 0}, {10, 0}}, {13, 4}), 5.0f);
  EXPECT_FLOAT_EQ(polyline_distance({{2, 2}, {2, 2}}, {2, 5}), 3.0f);  // a segment of no length
}

}  // namespace
}  // namespace vx::app
