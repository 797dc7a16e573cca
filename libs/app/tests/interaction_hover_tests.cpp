#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

#include "app/edit/rebuild_requests.hpp"
#include "app/interaction/hover_targets.hpp"
#include "app/interaction/interaction_state.hpp"
#include "app/interaction/reference_picks.hpp"
#include "app/interaction/screen_segments.hpp"
#include "app/sketch/editor.hpp"
#include "app/view/view_state.hpp"
#include "features/evaluate.hpp"
#include "render/projection.hpp"
#include "render/picking.hpp"
#include "app/start/app_start.hpp"
#include "app/dialogs/dialog_picks.hpp"
#include "app/state/dialog_session.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/tests/fixtures.hpp"

namespace vx::app {
namespace {

using namespace features::testing;

TEST(HoverTargets, PermissionsFollowPlanePickDialogAndMeasureFilter) {
  doc::Document d = doc::new_document();
  d.parts[0] = plate();
  d.parts[0].features.push_back(doc::Feature{doc::FeatureId{3}, "Point1", false,
                                             doc::feature_kind::Construction{doc::construction::FacePoint{}}, std::nullopt});
  d.parts[0].features.push_back(
      doc::Feature{doc::FeatureId{4}, "Hole1", false, doc::feature_kind::Hole{doc::HoleFeature{}}, std::nullopt});
  d.parts[0].features.push_back(
      doc::Feature{doc::FeatureId{5}, "Draft1", false, doc::feature_kind::Draft{doc::DraftFeature{}}, std::nullopt});
  AppState app = init_app_state(doc::Settings{}, std::move(d));
  EXPECT_EQ(hover_permissions(app), (HoverPermissions{true, true}));

  app.commands.measure_mode = true;
  const std::pair<MeasureFilter, HoverPermissions> filters[] = {
      {MeasureFilter::All, {true, true}},     {MeasureFilter::Face, {false, true}},
      {MeasureFilter::Edge, {true, false}},   {MeasureFilter::Vertex, {false, false}},
      {MeasureFilter::Body, {false, true}},
  };
  for (const auto& [filter, allowed] : filters) {
    app.commands.measure_pick = filter;
    EXPECT_EQ(hover_permissions(app), allowed) << static_cast<int>(filter);
  }
  app.commands.measure_pick = MeasureFilter::All;

  // A point placed on a face hovers faces only, whatever the measure tool says.
  app.dialog->feature = doc::FeatureId{3};
  EXPECT_EQ(hover_permissions(app), (HoverPermissions{false, true}));
  app.dialog->feature = doc::FeatureId{2};  // the extrusion's dialog
  EXPECT_EQ(hover_permissions(app), (HoverPermissions{true, true}));
  // A hole is placed on faces: no edge lights to take a click beside it.
  app.dialog->feature = doc::FeatureId{4};
  EXPECT_EQ(hover_permissions(app), (HoverPermissions{false, true}));
  // Nor for a draft, made of a plane and faces.
  app.dialog->feature = doc::FeatureId{5};
  EXPECT_EQ(hover_permissions(app), (HoverPermissions{false, true}));
  // A plane awaited hovers nothing, before anything else.
  app.dialog->feature = doc::FeatureId{3};
  app.commands.plane_pick = true;
  EXPECT_EQ(hover_permissions(app), (HoverPermissions{false, false}));
}

// A plane awaited (a new sketch's, a section's) gives the view's clicks to a dialog opened after it and
// keeps them from the dialog that was open when it was asked for, until another dialog opens.
TEST(HoverTargets, ADialogOpenedAfterAPlanePickTakesTheClicks) {
  doc::Document d = doc::new_document();
  d.parts[0] = plate();
  AppState app = init_app_state(doc::Settings{}, std::move(d));
  app.commands.plane_pick = true;
  app.sketch_editor->reopen_after_sketch = doc::FeatureId{7};
  yield_view_to_dialog(app);
  EXPECT_TRUE(app.commands.plane_pick) << "no dialog: the pick waits";
  app.dialog->feature = doc::FeatureId{2};
  yield_view_to_dialog(app);
  EXPECT_FALSE(app.commands.plane_pick);
  EXPECT_FALSE(app.sketch_editor->reopen_after_sketch);
  EXPECT_EQ(hover_permissions(app), (HoverPermissions{true, true}));

  app.commands.plane_pick = app.commands.plane_pick_for_section = true;
  yield_view_to_dialog(app);
  EXPECT_TRUE(app.commands.plane_pick && app.commands.plane_pick_for_section) << "asked for with the dialog open";
  app.dialog->feature = doc::FeatureId{1};
  yield_view_to_dialog(app);
  EXPECT_FALSE(app.commands.plane_pick || app.commands.plane_pick_for_section);
}

TEST(HoverTargets, InsideAQuadrilateral) {
  const std::array<ScreenPoint, 4> square{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}};
  const std::array<ScreenPoint, 4> reversed{{{0, 10}, {10, 10}, {10, 0}, {0, 0}}};
  const std::array<ScreenPoint, 4> flat{{{0, 5}, {10, 5}, {10, 5}, {0, 5}}};
  const std::array<ScreenPoint, 4> dot{{{3, 3}, {3, 3}, {3, 3}, {3, 3}}};
  EXPECT_TRUE(inside_quadrilateral(square, {5, 5}));
  EXPECT_TRUE(inside_quadrilateral(reversed, {5, 5}));  // either winding
  EXPECT_FALSE(inside_quadrilateral(square, {11, 5}));
  EXPECT_FALSE(inside_quadrilateral(flat, {5, 4}));  // seen edge-on
  EXPECT_FALSE(inside_quadrilateral(dot, {3, 3}));   // every edge degenerate
  EXPECT_FALSE(inside_quadrilateral(square, {std::nanf(""), 5}));
}

TEST(HoverTargets, BasePlanesAre55PointsEachSideOfTheOrigin) {
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  const render::ScreenRect rect{0, 0, 800, 600};
  // From the front: XZ faces the eye, XY and YZ are seen edge-on.
  app.viewport.camera.target = {0, 0, 0};
  app.viewport.camera.yaw = -std::numbers::pi_v<float> / 2;
  app.viewport.camera.pitch = 0;
  EXPECT_EQ(pick_base_plane_at(app, rect, {450, 280}), 1);
  EXPECT_EQ(pick_base_plane_at(app, rect, {350, 250}), 1);
  EXPECT_EQ(pick_base_plane_at(app, rect, {460, 280}), kNoBasePlane);
  EXPECT_EQ(pick_base_plane_at(app, rect, {400, 360}), kNoBasePlane);
  // From above XY comes first.
  app.viewport.camera.pitch = std::numbers::pi_v<float> / 2 - 0.01f;
  EXPECT_EQ(pick_base_plane_at(app, rect, {430, 320}), 0);
  // Behind the eye nothing is picked, never a mirrored square.
  app.viewport.camera.pitch = -std::numbers::pi_v<float> / 2 + 0.01f;  // from below, looking up
  app.viewport.camera.target = {0, 0, 100};
  app.viewport.camera.distance = 10;
  EXPECT_EQ(pick_base_plane_at(app, rect, {400, 300}), kNoBasePlane);
}

}  // namespace
}  // namespace vx::app

namespace vx::app {
namespace {

using namespace features::testing;
namespace dc = doc::construction;

const render::ScreenRect kView{0, 0, 800, 600};

doc::Feature construction(std::uint32_t id, doc::Construction c) {
  return doc::Feature{doc::FeatureId{id}, "C" + std::to_string(id), false, doc::feature_kind::Construction{std::move(c)},
                      std::nullopt};
}

// Construction features alone (no body: display sizes from the 60-unit default), seen from the front in
// an orthographic view so that screen distances scale evenly: 1 the Z axis, 2 a point at (x, 0, 10), 3
// and 4 planes parallel to XZ through the origin and 5 behind it, 7 a point at (-20, 0, -20) and 5 a
// coordinate system there. The base planes' squares are about 4.5 each side of the origin.
struct Constructions {
  AppState app;
  explicit Constructions(double point_x = 100) {
    doc::Document d = doc::new_document();
    d.parts[0] = part_of({
        construction(1, dc::TwoPlanesAxis{doc::plane_ref::Base{doc::BasePlane::XZ}, doc::plane_ref::Base{doc::BasePlane::YZ}}),
        construction(2, dc::CoordinatesPoint{point_x, 0, 10}),
        construction(3, dc::OffsetPlane{doc::plane_ref::Base{doc::BasePlane::XZ}, 0}),
        construction(4, dc::OffsetPlane{doc::plane_ref::Base{doc::BasePlane::XZ}, -5}),
        construction(7, dc::CoordinatesPoint{-20, 0, -20}),
        construction(5, dc::CoordinateSystem{doc::point_ref::Datum{doc::FeatureId{7}}, {}, {}, {}, {}, {}, {}}),
    });
    app = init_app_state(doc::Settings{}, std::move(d));
    app.viewport.camera.target = {0, 0, 0};
    app.viewport.camera.yaw = -std::numbers::pi_v<float> / 2;
    app.viewport.camera.pitch = 0;
    app.viewport.camera.orthographic = true;
  }
  ScreenPoint at(double x, double y, double z) const {
    return *render::visible_point(app.viewport.camera, kView, {float(x), float(y), float(z)});
  }
  float points_per_mm() const { return at(1, 0, 0)[0] - at(0, 0, 0)[0]; }
  void toggle(std::uint32_t id) { app.tree_view->toggled.insert({0, id}); }
};

std::optional<std::uint32_t> picked(const Constructions& c, ScreenPoint p, bool no_planes = false) {
  const auto id = pick_construction_at(c.app, kView, p, no_planes);
  return id ? std::optional<std::uint32_t>(id->value) : std::nullopt;
}

TEST(ConstructionPicks, AxesScoreOneMoreThanPointsAndTheNearestWins) {
  {
    Constructions c;
    ASSERT_TRUE(c.app.evaluation);
    ASSERT_GT(c.points_per_mm(), 0.5f);
    const ScreenPoint axis = c.at(0, 0, 10);
    EXPECT_EQ(picked(c, {axis[0] + 6.5f, axis[1]}, true), std::nullopt);
    EXPECT_EQ(picked(c, {axis[0] + 5.5f, axis[1]}, true), 1u);
  }
  // A point 6 points from the pointer (score 6) beats the axis 5.5 points from it (score 6.5).
  Constructions base;
  Constructions c((5.5 + 6.0) / base.points_per_mm());
  const ScreenPoint axis = c.at(0, 0, 10);
  const ScreenPoint pointer{axis[0] + 5.5f, axis[1]};
  EXPECT_NEAR(c.at((5.5 + 6.0) / base.points_per_mm(), 0, 10)[0] - pointer[0], 6.0f, 0.01f);
  EXPECT_EQ(picked(c, pointer, true), 2u);
  // Suppressed, hidden or rolled back: never a candidate.
  c.app.document->parts[0].features[1].suppressed = true;
  EXPECT_EQ(picked(c, pointer, true), 1u);
  c.app.document->parts[0].features[1].suppressed = false;
  c.toggle(2);
  EXPECT_EQ(picked(c, pointer, true), 1u);
}

TEST(ConstructionPicks, FramesByOriginOrAxesAndPlanesLastInHistoryFirst) {
  Constructions c;
  // The frame's X axis runs 7.2 from its origin: a point on it, off every other candidate.
  const ScreenPoint on_x = c.at(-16, 0, -20);
  EXPECT_EQ(picked(c, {on_x[0], on_x[1] + 3}, true), 5u);
  EXPECT_EQ(picked(c, {on_x[0], on_x[1] + 8}, true), std::nullopt);  // 8 + 1 is out of reach
  // Over the planes (21 each side of the origin) away from the axis: the later plane of the two.
  const ScreenPoint inside = c.at(15, 0, 5);
  EXPECT_EQ(picked(c, inside), 4u);
  EXPECT_EQ(picked(c, inside, true), std::nullopt);  // a model element under the pointer hides them
  c.toggle(4);
  EXPECT_EQ(picked(c, inside), 3u);
  const ScreenPoint outside = c.at(25, 0, 5);
  EXPECT_EQ(picked(c, outside), std::nullopt);
  EXPECT_EQ(picked(c, {std::nanf(""), 5}), std::nullopt);
}

TEST(ConstructionPicks, OriginAxesWithinSevenPointsUnlessHidden) {
  Constructions c;
  c.app.document->parts[0].features.clear();
  const ScreenPoint x_axis = c.at(9, 0, 0);
  EXPECT_EQ(origin_axis_at(c.app, kView, {x_axis[0], x_axis[1] + 7}, true), 0);
  EXPECT_EQ(origin_axis_at(c.app, kView, {x_axis[0], x_axis[1] + 7.5f}, true), kNoOriginAxis);
  EXPECT_EQ(origin_axis_at(c.app, kView, {x_axis[0], x_axis[1] + 7}, false), kNoOriginAxis);
  c.app.interaction->touch_seen = true;
  EXPECT_EQ(origin_axis_at(c.app, kView, {x_axis[0], x_axis[1] + 13}, true), 0);
  const ScreenPoint z_axis = c.at(0, 0, 9);
  EXPECT_EQ(origin_axis_at(c.app, kView, {z_axis[0] + 3, z_axis[1]}, true), 2);
}

bool hovers(const AppState& app, HoverTarget expected) { return app.interaction->hover_target == expected; }

TEST(HoverPass, SketchThenConstructionThenBasePlane) {
  Constructions c;
  auto& features = c.app.document->parts[0].features;
  // A sketch on XZ: its rectangle from (30, 0, 30) to (50, 0, 40) seen from the front.
  features.push_back(sketch_feature(9, rectangle(30, 30, 20, 10), doc::sketch_plane::Base{doc::BasePlane::XZ}));
  c.app = init_app_state(doc::Settings{}, *c.app.document);
  c.app.viewport.camera = Constructions{}.app.viewport.camera;
  ASSERT_TRUE(c.app.evaluation->sketch_frames.contains(doc::FeatureId{9}));

  const ScreenPoint edge = c.at(40, 0, 30);
  update_hover(c.app, kView, ScreenPoint{edge[0], edge[1] + 2});
  EXPECT_TRUE(hovers(c.app, hover_target::Sketch{doc::FeatureId{9}}));
  // The same key keeps the decision without looking again.
  c.app.interaction->hover_target = std::monostate{};
  update_hover(c.app, kView, ScreenPoint{edge[0], edge[1] + 2});
  EXPECT_TRUE(hovers(c.app, std::monostate{}));
  // The camera moving under a still pointer decides again.
  c.app.viewport.camera.distance *= 1.01f;
  update_hover(c.app, kView, c.at(40, 0, 30));
  EXPECT_TRUE(hovers(c.app, hover_target::Sketch{doc::FeatureId{9}}));

  update_hover(c.app, kView, c.at(15, 0, 5));
  EXPECT_TRUE(hovers(c.app, hover_target::Construction{doc::FeatureId{4}}));
  // Constructions hidden: over empty space near the origin, the base plane facing the eye (XZ).
  for (std::uint32_t id : {1u, 2u, 3u, 4u, 5u, 7u}) c.toggle(id);
  update_hover(c.app, kView, c.at(2, 0, 1));
  EXPECT_TRUE(hovers(c.app, hover_target::BasePlane{1}));
  // Not with a model face under the pointer, nor once hidden in the tree.
  c.app.viewport.hover = render::face_pick(0);
  update_hover(c.app, kView, c.at(2, 0, 1.5));
  EXPECT_TRUE(hovers(c.app, std::monostate{}));
  c.app.viewport.hover.reset();
  c.app.tree_view->planes = {doc::BasePlane::XZ};
  update_hover(c.app, kView, c.at(2, 0, 2));
  EXPECT_TRUE(hovers(c.app, std::monostate{}));
  // Off the view, or hovering nothing at all: none, and the key is forgotten.
  c.app.tree_view->planes.clear();
  update_hover(c.app, kView, c.at(2, 0, 2.5));
  EXPECT_TRUE(hovers(c.app, hover_target::BasePlane{1}));
  update_hover(c.app, kView, std::nullopt);
  EXPECT_TRUE(hovers(c.app, std::monostate{}));
  EXPECT_TRUE(c.app.interaction->hover_key.empty());
  c.app.commands.measure_mode = true;
  c.app.commands.measure_pick = MeasureFilter::Vertex;
  update_hover(c.app, kView, c.at(2, 0, 2));
  EXPECT_TRUE(hovers(c.app, std::monostate{}));
}

// A shown sketch lights under the pointer for a dialog that would take it as a reference; a dialog made
// of faces, edges or bodies takes nothing there, so the sketch stays unlit and the model keeps its hover.
TEST(HoverPass, ASketchLightsOnlyForADialogWithAReferenceInput) {
  Constructions c;
  c.app.document->parts[0].features.push_back(
      sketch_feature(9, rectangle(30, 30, 20, 10), doc::sketch_plane::Base{doc::BasePlane::XZ}));
  c.app = init_app_state(doc::Settings{}, *c.app.document);
  c.app.viewport.camera = Constructions{}.app.viewport.camera;
  // Beyond a reference's 6 points, within a sketch's 7: a dialog takes a curve under the pointer first.
  // Inside the rectangle, where a dialog's click takes the sketch; outside it, a click takes nothing there
  // and nothing lights.
  const ScreenPoint edge = c.at(40, 0, 30);
  const ScreenPoint beside{edge[0], edge[1] - 6.5f}, outside{edge[0], edge[1] + 6.5f};
  struct Case {
    std::string_view name;
    doc::FeatureKind kind;
    bool lights;
  };
  const Case cases[] = {
      {"extrude without its sketch", doc::feature_kind::Extrude{extrusion(0, 10)}, true},
      {"fillet", doc::feature_kind::Fillet{doc::FinishFeature{}}, false},
      {"shell", doc::feature_kind::Shell{}, false},
      {"combine", doc::feature_kind::Combine{}, false},
      {"thicken", doc::feature_kind::Thicken{}, false},
      {"scale", doc::feature_kind::Scale{}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto& features = c.app.document->parts[0].features;
    features.push_back(doc::Feature{doc::FeatureId{20}, std::string(k.name), false, doc::FeatureKind(k.kind), std::nullopt});
    c.app.dialog->feature = c.app.selected_feature = doc::FeatureId{20};
    ASSERT_TRUE(feature_dialog_active(c.app));
    EXPECT_EQ(feature_dialog_picks(c.app).takes_references, k.lights);
    update_hover(c.app, kView, beside);
    EXPECT_EQ(hovers(c.app, hover_target::Sketch{doc::FeatureId{9}}), k.lights);
    update_hover(c.app, kView, outside);
    EXPECT_FALSE(hovers(c.app, hover_target::Sketch{doc::FeatureId{9}}));
    features.pop_back();
    c.app.dialog->feature = c.app.selected_feature = std::nullopt;
    update_hover(c.app, kView, std::nullopt);  // the next kind decides anew under the same pointer
  }
  for (const ScreenPoint at : {beside, outside}) {
    update_hover(c.app, kView, at);
    EXPECT_TRUE(hovers(c.app, hover_target::Sketch{doc::FeatureId{9}})) << "no dialog: the sketch lights";
  }
}

// The open dialog, looked for once per move, decides as each of its checks says: a point being placed on
// its plane takes the pointer (nothing is hovered), a point-on-face dialog leaves the constructions to
// hover, and whether the dialog takes references is in the key, so opening it on the selected feature
// under a still pointer decides anew.
TEST(HoverPass, TheOpenDialogDecidesAsItsChecksSay) {
  Constructions c;
  auto& features = c.app.document->parts[0].features;
  features.push_back(construction(8, dc::PlanePoint{doc::plane_ref::Base{doc::BasePlane::XZ}, 1, 1}));
  features.push_back(construction(9, dc::FacePoint{}));
  c.app = init_app_state(doc::Settings{}, *c.app.document);
  c.app.viewport.camera = Constructions{}.app.viewport.camera;
  const ScreenPoint near4 = c.at(15, 0, 5);
  update_hover(c.app, kView, near4);
  ASSERT_TRUE(hovers(c.app, hover_target::Construction{doc::FeatureId{4}}));

  c.app.dialog->feature = doc::FeatureId{8};
  c.app.commands.point_placement = doc::FeatureId{8};
  update_hover(c.app, kView, near4);
  EXPECT_TRUE(hovers(c.app, std::monostate{}));
  EXPECT_TRUE(c.app.interaction->hover_key.empty());
  c.app.commands.point_placement.reset();
  update_hover(c.app, kView, near4);
  EXPECT_TRUE(hovers(c.app, hover_target::Construction{doc::FeatureId{4}}));

  c.app.dialog->feature = doc::FeatureId{9};
  EXPECT_EQ(hover_permissions(c.app), (HoverPermissions{false, true}));
  update_hover(c.app, kView, near4);
  EXPECT_TRUE(hovers(c.app, hover_target::Construction{doc::FeatureId{4}}));
  // Its feature selected with the dialog shut, then the dialog opened on it: only the dialog's check
  // tells the two moves apart.
  c.app.dialog->feature.reset();
  c.app.selected_feature = doc::FeatureId{9};
  update_hover(c.app, kView, near4);
  ASSERT_TRUE(hovers(c.app, hover_target::Construction{doc::FeatureId{4}}));
  c.app.dialog->feature = doc::FeatureId{9};
  ASSERT_TRUE(feature_dialog_active(c.app));
  c.app.interaction->hover_target = std::monostate{};
  update_hover(c.app, kView, near4);
  EXPECT_TRUE(hovers(c.app, hover_target::Construction{doc::FeatureId{4}})) << "the dialog's check left out of the key";
}

// The screen lists are made once for a still camera and view; a camera move or a new result makes them anew.
// The grid answers as the walk over every segment does: the same owner at the same distance, ties to the
// lower owner, at every reach, about the view's edges and far outside it, for points, slivers and long
// segments crossing many cells.
TEST(HoverPass, TheSegmentGridFindsWhatTheWalkFinds) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> x(-60.0f, 460.0f), y(-60.0f, 360.0f), step(-30.0f, 30.0f);
  std::vector<ScreenSegment> segments;
  for (std::uint32_t i = 0; i < 400; ++i) {
    const ScreenPoint a{x(random), y(random)};
    const ScreenPoint b = i % 5 == 0 ? a : i % 7 == 0 ? ScreenPoint{x(random), y(random)}
                                                      : ScreenPoint{a[0] + step(random), a[1] + step(random)};
    segments.push_back({a, b, i / 2});  // owners shared by pairs
  }
  segments.push_back({{100, 100}, {100, 100}, 7});  // the same point twice: owner 3 is kept
  segments.push_back({{100, 100}, {100, 100}, 3});
  segments.push_back({{std::nanf(""), 0}, {10, 10}, 0});  // never near
  const render::ScreenRect rect{0, 0, 400, 300};
  const SegmentGrid grid(segments, rect);
  const auto walked = [&](ScreenPoint p, float tolerance) {
    std::optional<std::pair<float, std::uint32_t>> best;
    for (const ScreenSegment& s : segments) {
      const float d = segment_distance(s.a, s.b, p);
      if (d <= tolerance && (!best || d < best->first || (d == best->first && s.owner < best->second)))
        best = std::pair{d, s.owner};
    }
    return best;
  };
  std::size_t found = 0;
  for (int k = 0; k < 4000; ++k) {
    const ScreenPoint p = k == 0 ? ScreenPoint{100, 100} : ScreenPoint{x(random), y(random)};
    for (const float tolerance : {0.0f, 6.0f, 8.0f, 14.0f, 40.0f}) {
      const auto expected = walked(p, tolerance);
      ASSERT_EQ(grid.nearest(p, tolerance), expected) << p[0] << ", " << p[1] << " within " << tolerance;
      found += expected.has_value();
    }
  }
  EXPECT_EQ(grid.nearest({100, 100}, 0.0f), (std::pair{0.0f, 3u}));
  EXPECT_GT(found, 2000u);  // enough searches met a segment for the comparison to mean something
}

TEST(HoverPass, ScreenListsFollowTheCameraAndTheModel) {
  Constructions c;
  auto& features = c.app.document->parts[0].features;
  features.push_back(sketch_feature(9, rectangle(30, 30, 20, 10), doc::sketch_plane::Base{doc::BasePlane::XZ}));
  c.app = init_app_state(doc::Settings{}, *c.app.document);
  c.app.viewport.camera = Constructions{}.app.viewport.camera;
  const auto kept = [&] { return c.app.interaction->hover_screens.get(); };
  const ScreenPoint edge = c.at(40, 0, 30);
  update_hover(c.app, kView, ScreenPoint{edge[0], edge[1] + 2});
  ASSERT_TRUE(hovers(c.app, hover_target::Sketch{doc::FeatureId{9}}));
  const auto* first = kept();
  ASSERT_NE(first, nullptr);
  // The pointer moving one point at a time searches the same lists.
  for (float dy : {3.0f, 20.0f, 4.0f}) update_hover(c.app, kView, ScreenPoint{edge[0], edge[1] + dy});
  EXPECT_TRUE(hovers(c.app, hover_target::Sketch{doc::FeatureId{9}}));
  EXPECT_EQ(kept(), first);

  // The camera panned under the pointer: the line has moved away from it.
  c.app.viewport.camera.target[2] += 5;
  update_hover(c.app, kView, ScreenPoint{edge[0], edge[1] + 3});
  EXPECT_FALSE(hovers(c.app, hover_target::Sketch{doc::FeatureId{9}}));
  EXPECT_NE(kept(), first);
  const ScreenPoint moved = c.at(40, 0, 30);
  update_hover(c.app, kView, ScreenPoint{moved[0], moved[1] + 2});
  EXPECT_TRUE(hovers(c.app, hover_target::Sketch{doc::FeatureId{9}}));

  // A new result with the rectangle 30 to the right, the camera still: lit at its new place only.
  const auto* before = kept();
  const doc::Feature shifted = sketch_feature(9, rectangle(60, 30, 20, 10), doc::sketch_plane::Base{doc::BasePlane::XZ});
  ASSERT_TRUE(doc::edit_feature(*c.app.journal, *c.app.document, shifted, false).has_value());
  const std::uint64_t results = c.app.results_applied;
  request_rebuild(c.app);
  wait_for_rebuild(c.app);
  ASSERT_GT(c.app.results_applied, results);
  update_hover(c.app, kView, ScreenPoint{moved[0], moved[1] + 3});
  EXPECT_FALSE(hovers(c.app, hover_target::Sketch{doc::FeatureId{9}}));
  EXPECT_NE(kept(), before);
  const ScreenPoint right = c.at(70, 0, 30);
  update_hover(c.app, kView, ScreenPoint{right[0], right[1] + 2});
  EXPECT_TRUE(hovers(c.app, hover_target::Sketch{doc::FeatureId{9}}));

  // Hidden in the tree under a still pointer and camera: no longer lit, and lit again once shown.
  c.toggle(9);
  update_hover(c.app, kView, ScreenPoint{right[0], right[1] + 2});
  EXPECT_FALSE(hovers(c.app, hover_target::Sketch{doc::FeatureId{9}}));
  c.app.tree_view->toggled.clear();
  update_hover(c.app, kView, ScreenPoint{right[0], right[1] + 2});
  EXPECT_TRUE(hovers(c.app, hover_target::Sketch{doc::FeatureId{9}}));
}

// Each value the lists are projected from, changed alone, makes them again; the same values written
// again, a zero as its negative among them, keep them.
TEST(HoverPass, EveryCameraRectAndBoundsValueRenewsTheScreenLists) {
  Constructions c;
  render::ScreenRect rect = kView;
  const auto kept = [&] {
    update_hover(c.app, rect, ScreenPoint{300, 200});
    return c.app.interaction->hover_screens.get();
  };
  render::OrbitCamera& camera = c.app.viewport.camera;
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"target x", [&] { camera.target[0] += 0.5f; }},  {"target y", [&] { camera.target[1] += 0.5f; }},
      {"target z", [&] { camera.target[2] += 0.5f; }},  {"yaw", [&] { camera.yaw += 0.01f; }},
      {"pitch", [&] { camera.pitch += 0.01f; }},        {"roll", [&] { camera.roll += 0.01f; }},
      {"distance", [&] { camera.distance += 1; }},      {"fov", [&] { camera.fov_y += 0.01f; }},
      {"near", [&] { camera.near *= 2; }},              {"far", [&] { camera.far *= 2; }},
      {"orthographic", [&] { camera.orthographic = !camera.orthographic; }},
      {"rect x", [&] { rect.x += 1; }},                 {"rect y", [&] { rect.y += 1; }},
      {"rect width", [&] { rect.width += 1; }},         {"rect height", [&] { rect.height += 1; }},
      {"bounds", [&] { c.app.model_bounds = ModelBox{{0, 0, 0}, {10, 10, 10}}; }},
      {"bounds min", [&] { c.app.model_bounds->min[0] = -1; }},
      {"bounds max", [&] { c.app.model_bounds->max[2] = 11; }},
      {"no bounds", [&] { c.app.model_bounds.reset(); }},
  };
  for (const auto& [name, change] : changes) {
    const auto* before = kept();
    change();
    EXPECT_NE(kept(), before) << name;
  }
  const auto* before = kept();
  const render::OrbitCamera same = camera;
  camera = same;
  EXPECT_EQ(kept(), before);
  camera.target[0] = 0.0f;
  before = kept();
  camera.target[0] = -0.0f;
  EXPECT_EQ(kept(), before);
}

// A clear box has nothing within the tolerance at any of its points, and the grid says so exactly when
// no segment's box lies within reach of the box (the walk's own test), inside the view, about its edges
// and far outside it.
TEST(HoverPass, AClearBoxIsOneNoSearchFromItsPointsFindsAnything) {
  std::mt19937 random(5);
  std::uniform_real_distribution<float> x(-60.0f, 460.0f), y(-60.0f, 360.0f), step(-30.0f, 30.0f), size(0.0f, 40.0f);
  std::vector<ScreenSegment> segments;
  for (std::uint32_t i = 0; i < 120; ++i) {
    const ScreenPoint a{x(random), y(random)};
    segments.push_back({a, i % 4 == 0 ? a : ScreenPoint{a[0] + step(random), a[1] + step(random)}, i});
  }
  const SegmentGrid grid(segments, render::ScreenRect{0, 0, 400, 300});
  const auto apart = [&](ScreenPoint lo, ScreenPoint hi, float reach) {
    return std::ranges::all_of(segments, [&](const ScreenSegment& s) {
      return hi[0] + reach < std::min(s.a[0], s.b[0]) || lo[0] - reach > std::max(s.a[0], s.b[0]) ||
             hi[1] + reach < std::min(s.a[1], s.b[1]) || lo[1] - reach > std::max(s.a[1], s.b[1]);
    });
  };
  std::size_t clear = 0, busy = 0;
  for (int k = 0; k < 3000; ++k) {
    const ScreenPoint lo{x(random), y(random)};
    const ScreenPoint hi{lo[0] + size(random), lo[1] + size(random)};
    for (const float tolerance : {0.0f, 7.0f, 16.0f}) {
      const bool is_clear = grid.clear(lo, hi, tolerance);
      ASSERT_EQ(is_clear, apart(lo, hi, tolerance + 1.0f)) << lo[0] << ", " << lo[1] << " within " << tolerance;
      (is_clear ? clear : busy) += 1;
      if (!is_clear) continue;
      for (int i = 0; i < 9; ++i) {
        const ScreenPoint p{lo[0] + (hi[0] - lo[0]) * float(i % 3) / 2, lo[1] + (hi[1] - lo[1]) * float(i / 3) / 2};
        ASSERT_FALSE(grid.nearest(p, tolerance)) << p[0] << ", " << p[1] << " within " << tolerance;
      }
    }
  }
  EXPECT_GT(clear, 1000u);
  EXPECT_GT(busy, 1000u);
  EXPECT_TRUE(SegmentGrid{}.clear({0, 0}, {10, 10}, 8.0f));
  EXPECT_FALSE(grid.clear({std::nanf(""), 0}, {10, 10}, 8.0f));
}

// A pointer moving over the whole view, over the model or off it, with or without touch reaches, is
// given what the pickers themselves find there, one after the other: a sketch, nothing over a reference,
// a construction feature, a base plane off the model.
TEST(HoverPass, EveryPointOfTheViewDecidesAsThePickersDo) {
  Constructions c;
  auto& features = c.app.document->parts[0].features;
  // In the view from the front: a rectangle from (5, 0, 8) to (17, 0, 14) and a circle about (-15, 0, 12).
  features.push_back(sketch_feature(9, rectangle(5, 8, 12, 6), doc::sketch_plane::Base{doc::BasePlane::XZ}));
  features.push_back(sketch_feature(10, circle(-15, 12, 4), doc::sketch_plane::Base{doc::BasePlane::XZ}));
  c.app = init_app_state(doc::Settings{}, *c.app.document);
  const render::OrbitCamera front = Constructions{}.app.viewport.camera;
  render::OrbitCamera tilted = front;
  tilted.orthographic = false;
  tilted.yaw += 0.35f;
  tilted.pitch = 0.3f;
  tilted.distance = 90;
  const auto expected = [&](ScreenPoint p, bool model_under) -> HoverTarget {
    if (const auto s = pick_sketch_at(c.app, kView, p)) return hover_target::Sketch{*s};
    if (reference_under_pointer(c.app, kView, p)) return std::monostate{};
    if (const auto f = pick_construction_at(c.app, kView, p, model_under)) return hover_target::Construction{*f};
    if (const std::uint8_t k = pick_base_plane_at(c.app, kView, p); !model_under && k != kNoBasePlane)
      return hover_target::BasePlane{k};
    return std::monostate{};
  };
  struct Pass {
    const render::OrbitCamera& camera;
    bool touch, model_under, planes_hidden;
  };
  std::array<std::size_t, std::variant_size_v<HoverTarget>> met{};
  // With the construction planes hidden, base planes show about the origin.
  for (const Pass& pass : {Pass{front, false, false, false}, Pass{front, false, true, false}, Pass{front, true, false, true},
                           Pass{tilted, false, false, true}, Pass{tilted, true, false, false}}) {
    c.app.viewport.camera = pass.camera;
    c.app.interaction->touch_seen = pass.touch;
    c.app.viewport.hover = pass.model_under ? std::optional(render::face_pick(0)) : std::nullopt;
    c.app.tree_view->toggled.clear();
    if (pass.planes_hidden) for (std::uint32_t id : {3u, 4u}) c.toggle(id);
    // The view every 8 points, and rings about the sketches' corners and the construction points and axis
    // on either side of every reach.
    std::vector<ScreenPoint> points;
    for (float py = 1; py < kView.height; py += 8)
      for (float px = 2; px < kView.width; px += 8) points.push_back({px, py});
    for (const auto& [x, z] : {std::pair{5.0, 8.0}, {17.0, 8.0}, {17.0, 14.0}, {11.0, 14.0}, {-19.0, 12.0},
                               {-15.0, 8.0}, {-20.0, -20.0}, {0.0, 10.0}}) {
      const auto centre = render::visible_point(c.app.viewport.camera, kView, {float(x), 0.0f, float(z)});
      if (!centre) continue;
      for (const float r : {5.5f, 6.5f, 7.5f, 8.5f, 11.5f, 12.5f, 13.5f, 14.5f, 15.5f, 16.5f})
        for (int k = 0; k < 16; ++k) {
          const float a = float(k) * std::numbers::pi_v<float> / 8;
          points.push_back({(*centre)[0] + r * std::cos(a), (*centre)[1] + r * std::sin(a)});
        }
    }
    for (const ScreenPoint& p : points) {
      update_hover(c.app, kView, p);
      const HoverTarget want = expected(p, pass.model_under);
      ASSERT_EQ(c.app.interaction->hover_target, want)
          << p[0] << ", " << p[1] << (pass.touch ? " touch" : "") << (pass.model_under ? " over the model" : "");
      ++met[want.index()];
    }
  }
  for (std::size_t i = 0; i < met.size(); ++i) EXPECT_GT(met[i], 20u) << "target kind " << i;
}

TEST(HoverPass, OutlinesOfWhatIsLit) {
  Constructions c;
  const std::pair<HoverTarget, std::size_t> cases[] = {
      {std::monostate{}, 0},
      {hover_target::BasePlane{1}, 4},
      {hover_target::Construction{doc::FeatureId{1}}, 1},
      {hover_target::Construction{doc::FeatureId{2}}, 2},
      {hover_target::Construction{doc::FeatureId{3}}, 4},
      {hover_target::Construction{doc::FeatureId{5}}, 3},
      {hover_target::Construction{doc::FeatureId{99}}, 0},
      {hover_target::Sketch{doc::FeatureId{99}}, 0},
  };
  for (const auto& [target, segments] : cases) {
    c.app.interaction->hover_target = target;
    EXPECT_EQ(hover_outline(c.app, kView).size(), segments) << target.index();
  }
  // The plane's rectangle runs 21 each side of the origin.
  c.app.interaction->hover_target = hover_target::Construction{doc::FeatureId{3}};
  float left = 1e9f;
  for (const auto& [a, b] : hover_outline(c.app, kView)) left = std::min({left, a[0], b[0]});
  EXPECT_NEAR(left, c.at(-21, 0, 0)[0], 0.5f);
}

TEST(ConstructionClicks, SelectOrFeedTheOpenDialog) {
  Constructions c;
  const ScreenPoint point = c.at(100, 0, 10);
  EXPECT_TRUE(part_view_construction_click(c.app, kView, point, true));
  EXPECT_EQ(c.app.selected_feature, doc::FeatureId{2});

  // Over empty space near the origin, constructions hidden: the base plane is chosen, nothing selected.
  for (std::uint32_t id : {1u, 2u, 3u, 4u, 5u, 7u}) c.toggle(id);
  c.app.viewport.selection.picks = {render::face_pick(0)};
  EXPECT_TRUE(part_view_construction_click(c.app, kView, c.at(2, 0, 1), true));
  EXPECT_FALSE(c.app.selected_feature);
  EXPECT_TRUE(c.app.viewport.selection.picks.empty());
  EXPECT_EQ(c.app.commands.sketch_plane, doc::BasePlane::XZ);
  // A model element under the click: neither base plane nor origin axis.
  c.app.commands.sketch_plane.reset();
  c.app.viewport.hover = render::face_pick(0);
  EXPECT_FALSE(part_view_construction_click(c.app, kView, c.at(2, 0, 1), true));
  EXPECT_FALSE(c.app.commands.sketch_plane);
  c.app.viewport.hover.reset();

  // An angled plane's dialog takes the origin's Z axis as its axis.
  auto& features = c.app.document->parts[0].features;
  features.push_back(construction(8, dc::AnglePlane{{}, doc::plane_ref::Base{doc::BasePlane::XZ}, 30}));
  c.app.selected_feature = doc::FeatureId{8};
  c.app.dialog->feature = doc::FeatureId{8};
  const ScreenPoint z_axis = c.at(0, 0, 9);
  EXPECT_TRUE(part_view_construction_click(c.app, kView, {z_axis[0] + 2, z_axis[1]}, true));
  const auto& angle = std::get<dc::AnglePlane>(
      std::get<doc::feature_kind::Construction>(doc::find_feature(c.app.document->parts[0], doc::FeatureId{8})->kind).value);
  EXPECT_EQ(angle.axis, doc::AxisRef{doc::axis_ref::Base{doc::BaseAxis::Z}});
}

}  // namespace
}  // namespace vx::app
