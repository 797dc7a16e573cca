#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "app/interaction/hover_targets.hpp"
#include "app/start/app_start.hpp"
#include "app/state/dialog_session.hpp"
#include "doc-model/document/document.hpp"
#include "features/tests/fixtures.hpp"

namespace vx::app {
namespace {

using namespace features::testing;

TEST(HoverTargets, PermissionsFollowPlanePickDialogAndMeasureFilter) {
  doc::Document d = doc::new_document();
  d.parts[0] = plate();
  d.parts[0].features.push_back(doc::Feature{doc::FeatureId{3}, "Point1", false,
                                             doc::feature_kind::Construction{doc::construction::FacePoint{}}, std::nullopt});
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
  // A plane awaited hovers nothing, before anything else.
  app.dialog->feature = doc::FeatureId{3};
  app.commands.plane_pick = true;
  EXPECT_EQ(hover_permissions(app), (HoverPermissions{false, false}));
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
