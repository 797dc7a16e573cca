#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "app/dialogs/dialog_session.hpp"
#include "app/dialogs/point_placement.hpp"
#include "app/state/dialog_session.hpp"
#include "app/interaction/face_points.hpp"
#include "app/tests/part_state.hpp"
#include "doc-model/document/journal.hpp"
#include "features/tests/fixtures.hpp"
#include "pennox/i18n/text.hpp"
#include "render/projection.hpp"

namespace vx::app {
namespace {

using namespace features::testing;
namespace fk = doc::feature_kind;

TEST(PlaneSnap, StepsOfOneTwoOrFiveTimesAPowerOfTen) {
  const std::pair<double, double> cases[] = {{37, 50},
                                             {7.6, 10},
                                             {7.4, 5},
                                             {3.4, 2},
                                             {1.49, 1},
                                             {1.5, 2},
                                             {0.66, 0.5},
                                             {150, 200},
                                             {0, 0.01},
                                             {-3, 0.01},
                                             {std::nan(""), 0.01},
                                             {INFINITY, 0.01}};
  for (const auto& [size, step] : cases) EXPECT_NEAR(plane_snap_step(size), step, step * 1e-12) << size;
}

// A point on the XY plane awaiting its click, the plate seen from straight above in an orthographic view.
struct Awaiting {
  AppState app;
  const render::ScreenRect rect{0, 0, 800, 600};
  explicit Awaiting(doc::PlaneRef plane = doc::plane_ref::Base{doc::BasePlane::XY}) {
    doc::Part part = plate();
    part.features.push_back(doc::Feature{doc::FeatureId{3}, "Point1", false,
                                         fk::Construction{doc::construction::PlanePoint{plane, 0.0, 0.0}},
                                         std::nullopt});
    part.next_id = 4;
    app = test::state_of(std::move(part));
    app.viewport.camera.target = {20, 15, 0};
    app.viewport.camera.pitch = std::numbers::pi_v<float> / 2 - 1e-4f;
    app.viewport.camera.orthographic = true;
    app.selected_feature = doc::FeatureId{3};
    app.dialog->feature = doc::FeatureId{3};
    app.commands.point_placement = doc::FeatureId{3};
  }
  render::Point2f at(float x, float y) const { return render::project_point(app.viewport.camera, rect, {x, y, 0.0f}); }
  // What 8 points cover on the plane.
  double eight_points() const {
    return std::tan(app.viewport.camera.fov_y / 2.0) * 2.0 * app.viewport.camera.distance / rect.height * 8.0;
  }
};

TEST(PlaneSnap, TheClickTakesTheNearestStepThatFollowsTheZoom) {
  Awaiting t;
  const auto target = plane_point_target(t.app);
  ASSERT_TRUE(target);
  EXPECT_EQ(target->first, doc::FeatureId{3});
  for (const float distance : {60.0f, 600.0f}) {
    SCOPED_TRACE(distance);
    t.app.viewport.camera.distance = distance;
    const double step = plane_snap_step(t.eight_points());
    const render::Point2f p = t.at(12.3f, 6.8f);
    const auto snap = snap_on_plane(t.app, target->second, t.rect, p[0], p[1]);
    ASSERT_TRUE(snap);
    for (const double v : {snap->uv[0], snap->uv[1]}) EXPECT_NEAR(std::remainder(v, step), 0.0, 1e-9);
    EXPECT_NEAR(snap->uv[0], std::round(12.3 / step) * step, 1e-9);
    EXPECT_NEAR(snap->uv[1], std::round(6.8 / step) * step, 1e-9);
    EXPECT_NEAR(snap->point[0], snap->uv[0], 1e-9);
    EXPECT_NEAR(snap->point[2], 0.0, 1e-9);
  }
  // Ten times farther, ten times the step.
  t.app.viewport.camera.distance = 60;
  const double near = plane_snap_step(t.eight_points());
  t.app.viewport.camera.distance = 600;
  EXPECT_NEAR(plane_snap_step(t.eight_points()), 10 * near, 1e-9);

  // The click stores the snapped coordinates as one step and ends the placement.
  t.app.viewport.camera.distance = 60;
  const std::size_t steps = t.app.journal->done.size();
  const render::Point2f p = t.at(12.3f, 6.8f);
  ASSERT_TRUE(place_plane_point(t.app, t.rect, p[0], p[1]));
  const auto& placed = std::get<doc::construction::PlanePoint>(
      std::get<fk::Construction>(doc::find_feature(t.app.document->parts[0], doc::FeatureId{3})->kind).value);
  EXPECT_NEAR(placed.x, std::round(12.3 / near) * near, 1e-9);
  EXPECT_NEAR(placed.y, std::round(6.8 / near) * near, 1e-9);
  EXPECT_EQ(t.app.journal->done.size(), steps + 1);
  EXPECT_FALSE(plane_point_target(t.app));
  wait_for_rebuild(t.app);
}

// The point takes the view's click only while its own dialog is open: under another feature's dialog it
// has no marker and leaves the click, and a dialog closed without a click ends the placement.
TEST(PlaneSnap, OnlyItsOpenDialogGivesThePointTheViewsClick) {
  const auto placed = [](const AppState& app) {
    const auto& point = std::get<doc::construction::PlanePoint>(
        std::get<fk::Construction>(doc::find_feature(app.document->parts[0], doc::FeatureId{3})->kind).value);
    return std::pair{point.x, point.y};
  };
  Awaiting other;
  other.app.viewport.camera.distance = 60;
  const render::Point2f p = other.at(12.3f, 6.8f);
  other.app.selected_feature = other.app.dialog->feature = doc::FeatureId{2};
  EXPECT_FALSE(plane_point_target(other.app));
  EXPECT_FALSE(face_point_hover(other.app, other.rect, {p[0], p[1]}));
  EXPECT_FALSE(place_plane_point(other.app, other.rect, p[0], p[1]));
  EXPECT_EQ(placed(other.app), (std::pair{0.0, 0.0}));

  for (const bool confirmed : {true, false}) {
    SCOPED_TRACE(confirmed);
    Awaiting closed;
    closed.app.viewport.camera.distance = 60;
    if (confirmed) confirm_dialog(closed.app);
    else (void)cancel_dialog(closed.app);
    EXPECT_FALSE(closed.app.commands.point_placement);
    EXPECT_FALSE(face_point_hover(closed.app, closed.rect, {p[0], p[1]}));
    EXPECT_FALSE(place_plane_point(closed.app, closed.rect, p[0], p[1]));
    EXPECT_EQ(placed(closed.app), (std::pair{0.0, 0.0}));
    wait_for_rebuild(closed.app);
  }
}

// The marker follows the snapped place with its coordinates; none seen edge-on, none before a plane is
// chosen, none once the place leaves the view.
TEST(PlaneSnap, TheMarkerShowsTheSnappedCoordinates) {
  i18n::LanguageScope french(false);
  Awaiting t;
  t.app.viewport.camera.distance = 60;
  const double step = plane_snap_step(t.eight_points());
  const render::Point2f p = t.at(12.3f, -6.8f);
  const auto hover = face_point_hover(t.app, t.rect, {p[0], p[1]});
  ASSERT_TRUE(hover);
  EXPECT_EQ(hover->label, "X " + i18n::format_number(std::round(12.3 / step) * step, 2) + "  Y " +
                              i18n::format_number(-std::round(6.8 / step) * step, 2));
  EXPECT_NE(hover->label.find(','), std::string::npos);  // a decimal comma in French
  const render::Point2f snapped = t.at(float(std::round(12.3 / step) * step), float(-std::round(6.8 / step) * step));
  EXPECT_NEAR(hover->at[0], snapped[0], 1e-3);
  EXPECT_NEAR(hover->at[1], snapped[1], 1e-3);
  // Past the view's right edge: no marker.
  EXPECT_FALSE(face_point_hover(t.app, {0, 0, p[0] - 20, 600}, {p[0], p[1]}));
  // Seen edge-on, the ray never meets the plane.
  t.app.viewport.camera.pitch = 0;
  EXPECT_FALSE(face_point_hover(t.app, t.rect, {400, 300}));

  Awaiting unchosen(doc::plane_ref::Datum{doc::FeatureId{0}});
  EXPECT_FALSE(plane_point_target(unchosen.app));
  EXPECT_FALSE(face_point_hover(unchosen.app, unchosen.rect, {400, 300}));
  EXPECT_FALSE(place_plane_point(unchosen.app, unchosen.rect, 400, 300));
  EXPECT_TRUE(unchosen.app.commands.point_placement);  // still waiting for its plane
}

}  // namespace
}  // namespace vx::app
