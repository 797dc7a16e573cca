// What the part view paints of the construction geometry: the shown base planes' squares that keep their
// size on screen, the construction planes, axes and points before the roll-back marker, and which of them
// are lit by the tree's selection or the view's hover.
#include "app/interaction/construction_overlay.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/interaction/interaction_state.hpp"
#include "app/state/app_state.hpp"
#include "app/tests/part_state.hpp"
#include "app/tests/plate_and_plane.hpp"
#include "app/view/view_state.hpp"
#include "features/tests/fixtures.hpp"
#include "pennox/i18n/text.hpp"
#include "render/projection.hpp"
#include "render/screen_scale.hpp"

namespace vx::app {
namespace {

namespace cs = doc::construction;

doc::Feature construction(std::uint32_t id, std::string name, doc::Construction c) {
  return doc::Feature{doc::FeatureId{id}, std::move(name), false, doc::feature_kind::Construction{std::move(c)}, std::nullopt};
}

// The plate, then a plane 20 above XY (3), the X axis where XY meets XZ (4) and a point (5).
AppState with_constructions() {
  doc::Part part = test::plate_and_plane_part();
  const doc::PlaneRef xy = doc::plane_ref::Base{doc::BasePlane::XY}, xz = doc::plane_ref::Base{doc::BasePlane::XZ};
  part.features.push_back(construction(4, "Axe1", cs::TwoPlanesAxis{xy, xz}));
  part.features.push_back(construction(5, "Point1", cs::CoordinatesPoint{1, 2, 3}));
  part.next_id = 6;
  return test::state_of(std::move(part));
}

TEST(ConstructionOverlay, BasePlanesKeepTheirScreenSizeAndSkipTheHiddenOnes) {
  render::OrbitCamera camera;
  camera.pitch = 1.5f;  // nearly from above: XY faces the eye
  const render::ScreenRect view{0, 0, 800, 600};
  const doc::BasePlane all[] = {doc::BasePlane::XY, doc::BasePlane::XZ, doc::BasePlane::YZ};
  for (const float distance : {30.0f, 300.0f}) {
    camera.distance = distance;
    const auto planes = visible_base_planes(all, {}, camera, view.height);
    ASSERT_EQ(planes.size(), 3u);
    EXPECT_EQ(planes[0].plane, doc::BasePlane::XY);
    EXPECT_EQ(planes[2].plane, doc::BasePlane::YZ);
    EXPECT_EQ(planes[2].x, (OverlayVec{0, 1, 0}));
    EXPECT_EQ(planes[1].y, (OverlayVec{0, 0, 1}));
    // 110 points across its centre, whatever the zoom.
    const auto& c = planes[0].corners;
    const auto mid = [](const OverlayVec& a, const OverlayVec& b) {
      return render::Point3f{float((a[0] + b[0]) / 2), float((a[1] + b[1]) / 2), float((a[2] + b[2]) / 2)};
    };
    const auto left = render::project_point(camera, view, mid(c[0], c[3]));
    const auto right = render::project_point(camera, view, mid(c[1], c[2]));
    EXPECT_NEAR(std::hypot(right[0] - left[0], right[1] - left[1]), 110.0, 0.5) << distance;
  }
  const doc::BasePlane hidden[] = {doc::BasePlane::XZ};
  const auto shown = visible_base_planes(all, hidden, camera, view.height);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].plane, doc::BasePlane::YZ);
  EXPECT_TRUE(visible_base_planes(all, all, camera, view.height).empty());

  const doc::BasePlane two[] = {doc::BasePlane::XY, doc::BasePlane::YZ};
  i18n::LanguageScope english(true);
  const auto entries = base_plane_entries(two, doc::BasePlane::YZ);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1], (BasePlaneEntry{"YZ plane", {0, 0, 0}, {0, 1, 0}, {0, 0, 1}, true}));
  EXPECT_EQ(entries[0].name, "XY plane");
  EXPECT_FALSE(entries[0].current);
  EXPECT_EQ(visible_base_planes(all, {}, camera, view.height)[1].name, "XZ plane");
}

TEST(ConstructionOverlay, SceneHoldsTheShownConstructionsAndWhatLightsThem) {
  AppState app = with_constructions();
  ConstructionScene scene = construction_scene(app, 600, std::nullopt);
  ASSERT_EQ(scene.planes.size(), 4u);  // the three base planes, unlit, then Plan1
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_FALSE(scene.planes[i].feature);
    EXPECT_FALSE(scene.planes[i].highlighted);
  }
  EXPECT_EQ(scene.planes[3].feature, doc::FeatureId{3});
  EXPECT_EQ(scene.planes[3].name, "Plan1");
  for (const auto& corner : scene.planes[3].corners) EXPECT_NEAR(corner[2], 20, 1e-9);
  EXPECT_FALSE(scene.planes[3].highlighted);
  ASSERT_EQ(scene.axes.size(), 1u);
  // Along X, where XY meets XZ: its display segment is centred on the model.
  for (const OverlayVec& end : {scene.axes[0].start, scene.axes[0].end}) {
    EXPECT_NEAR(end[1], 0, 1e-9);
    EXPECT_NEAR(end[2], 0, 1e-9);
  }
  EXPECT_GT(std::abs(scene.axes[0].end[0] - scene.axes[0].start[0]), 1.0);
  ASSERT_EQ(scene.points.size(), 1u);
  EXPECT_EQ(scene.points[0].at, (OverlayVec{1, 2, 3}));
  EXPECT_TRUE(scene.path.empty());

  // The tree's selection lights a plane and marks an axis; the view's hover marks the point.
  app.selected_feature = doc::FeatureId{3};
  app.interaction->hover_target = hover_target::Construction{doc::FeatureId{5}};
  scene = construction_scene(app, 600, doc::BasePlane::XZ);
  ASSERT_EQ(scene.planes.size(), 4u);
  for (const auto& corner : scene.planes[1].corners) EXPECT_EQ(corner[1], 0.0) << "XZ";
  EXPECT_FALSE(scene.planes[0].highlighted);
  EXPECT_TRUE(scene.planes[1].highlighted) << "XZ, chosen in the tree";
  EXPECT_FALSE(scene.planes[2].highlighted);
  EXPECT_TRUE(scene.planes[3].highlighted);
  EXPECT_EQ(scene.points[0].tone, OverlayTone::Hovered);
  EXPECT_EQ(scene.axes[0].tone, OverlayTone::Plain);
  app.selected_feature = doc::FeatureId{4};
  app.interaction->hover_target = hover_target::BasePlane{0};
  scene = construction_scene(app, 600, std::nullopt);
  EXPECT_EQ(scene.axes[0].tone, OverlayTone::Selected);
  ASSERT_EQ(scene.planes.size(), 4u);
  for (const auto& corner : scene.planes[0].corners) EXPECT_EQ(corner[2], 0.0) << "XY";
  EXPECT_TRUE(scene.planes[0].highlighted) << "XY, hovered in the view";
  EXPECT_FALSE(scene.planes[1].highlighted);
  EXPECT_FALSE(scene.planes[3].highlighted);

  // A row hovered in the tree lights its construction or base plane in the view.
  app.selected_feature.reset();
  app.interaction->hover_target = std::monostate{};
  app.interaction->tree_hover = {doc::FeatureId{4}, std::nullopt};
  scene = construction_scene(app, 600, std::nullopt);
  EXPECT_EQ(scene.axes[0].tone, OverlayTone::Hovered);
  EXPECT_EQ(scene.points[0].tone, OverlayTone::Plain);
  ASSERT_EQ(scene.planes.size(), 4u);
  EXPECT_TRUE(std::ranges::none_of(scene.planes, [](const OverlayPlane& p) { return p.highlighted; }));
  app.interaction->tree_hover = {doc::FeatureId{3}, doc::BasePlane::YZ};
  scene = construction_scene(app, 600, std::nullopt);
  ASSERT_EQ(scene.planes.size(), 4u);
  for (const auto& corner : scene.planes[2].corners) EXPECT_EQ(corner[0], 0.0) << "YZ";
  EXPECT_TRUE(scene.planes[2].highlighted) << "YZ, hovered in the tree";
  EXPECT_FALSE(scene.planes[0].highlighted);
  EXPECT_TRUE(scene.planes[3].highlighted);
  EXPECT_EQ(scene.axes[0].tone, OverlayTone::Plain);
  app.interaction->tree_hover = {};

  // Hidden base planes, a hidden feature and those past the roll-back marker are left out.
  app.interaction->hover_target = hover_target::BasePlane{0};
  app.tree_view->planes = {doc::BasePlane::XY, doc::BasePlane::XZ, doc::BasePlane::YZ};  // XY hovered, hidden
  app.tree_view->toggled.insert({0, 5});
  app.rollback_marker.active = true;
  app.rollback_marker.position = 3;  // before the axis
  scene = construction_scene(app, 600, std::nullopt);
  ASSERT_EQ(scene.planes.size(), 1u);
  EXPECT_EQ(scene.planes[0].feature, doc::FeatureId{3});
  EXPECT_TRUE(scene.axes.empty());
  EXPECT_TRUE(scene.points.empty());
}

}  // namespace
}  // namespace vx::app
