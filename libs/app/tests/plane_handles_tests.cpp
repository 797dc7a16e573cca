// The selected construction plane's corner and centre handles: where they are, which one a point is on,
// and a drag that resizes about the opposite corner or moves the rectangle, kept as one undo step.
#include <gtest/gtest.h>

#include <cmath>

#include "app/edit/edits.hpp"
#include "app/interaction/interaction_state.hpp"
#include "app/interaction/plane_handles.hpp"
#include "app/selection/selection.hpp"
#include "app/state/app_state.hpp"
#include "app/view/view_state.hpp"
#include "app/tests/plate_and_plane.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/tests/fixtures.hpp"
#include "render/projection.hpp"

namespace vx::app {
namespace {

using namespace features::testing;
const render::ScreenRect kView{0, 0, 800, 600};

// The plate and, as feature 3, a plane 20 above XY, seen from above; the plane selected.
struct PlaneAbovePlate {
  AppState app = test::plate_and_plane();
  PlaneAbovePlate() {
    app.viewport.camera.target = {20, 15, 20};
    app.viewport.camera.pitch = 1.3f;
    app.selected_feature = doc::FeatureId{3};
  }
  std::array<float, 2> at(double u, double v) const {
    return *render::visible_point(app.viewport.camera, kView, {float(u), float(v), 20.0f});
  }
  PlaneFrame frame() const { return plane_frame(app, 3u, PlanePlacement{{0, 0, 20}, {1, 0, 0}, {0, 1, 0}}); }
};

TEST(PlaneHandles, CornersThenCentreOfTheSelectedPlaneOnly) {
  PlaneAbovePlate p;
  const PlaneFrame f = p.frame();
  const auto handles = plane_handles(p.app, kView);
  ASSERT_EQ(handles.size(), 5u);
  const double signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (std::uint8_t k = 0; k < 4; ++k) {
    EXPECT_EQ(handles[k].kind, k);
    const auto c = p.at(f.u + signs[k][0] * f.half_width, f.v + signs[k][1] * f.half_height);
    EXPECT_NEAR(handles[k].at[0], c[0], 1e-3);
    EXPECT_NEAR(handles[k].at[1], c[1], 1e-3);
  }
  EXPECT_EQ(handles[4].kind, kPlaneCentre);

  // 9 points reach; beyond, nothing until touch input doubles it.
  const auto corner = handles[2].at;
  EXPECT_EQ(plane_handle_at(p.app, kView, {corner[0] + 8.9f, corner[1]})->kind, 2);
  EXPECT_FALSE(plane_handle_at(p.app, kView, {corner[0] + 9.5f, corner[1]}));
  p.app.interaction->touch_seen = true;
  EXPECT_EQ(plane_handle_at(p.app, kView, {corner[0] + 9.5f, corner[1]})->kind, 2);

  p.app.selected_feature = doc::FeatureId{2};  // the extrusion: no plane
  EXPECT_TRUE(plane_handles(p.app, kView).empty());
  p.app.selected_feature = doc::FeatureId{3};
  p.app.tree_view->toggled.insert({0, 3});  // hidden
  EXPECT_TRUE(plane_handles(p.app, kView).empty());
}

TEST(PlaneHandles, ACornerResizesAboutTheOppositeOneAndTheCentreMovesInOneStep) {
  PlaneAbovePlate p;
  const PlaneFrame f = p.frame();
  const double fixed_u = f.u - f.half_width, fixed_v = f.v - f.half_height;  // corner 0 stays
  const std::size_t steps = p.app.journal->done.size();
  ASSERT_TRUE(start_plane_handle_drag(p.app, kView, plane_handles(p.app, kView)[2].at));
  drag_plane_handle_to(p.app, kView, p.at(fixed_u + 10, fixed_v + 6));
  drag_plane_handle_to(p.app, kView, p.at(fixed_u + 30, fixed_v + 20));
  PlaneFrame now = p.frame();
  EXPECT_NEAR(now.half_width, 15, 0.05);
  EXPECT_NEAR(now.half_height, 10, 0.05);
  EXPECT_NEAR(now.u - now.half_width, fixed_u, 0.05);
  EXPECT_NEAR(now.v - now.half_height, fixed_v, 0.05);
  EXPECT_EQ(p.app.journal->done.size(), steps);  // shown, not yet recorded
  end_plane_handle_drag(p.app);
  EXPECT_EQ(p.app.journal->done.size(), steps + 1);
  EXPECT_EQ(p.frame(), now);

  // The centre carries the rectangle by the pointer's move; the size stays.
  ASSERT_TRUE(start_plane_handle_drag(p.app, kView, plane_handles(p.app, kView)[4].at));
  drag_plane_handle_to(p.app, kView, p.at(now.u + 5, now.v - 4));
  end_plane_handle_drag(p.app);
  const PlaneFrame moved = p.frame();
  EXPECT_NEAR(moved.u, now.u + 5, 0.05);
  EXPECT_NEAR(moved.v, now.v - 4, 0.05);
  EXPECT_NEAR(moved.half_width, now.half_width, 1e-9);
  EXPECT_EQ(p.app.journal->done.size(), steps + 2);
  undo(p.app);
  EXPECT_EQ(p.frame(), now);

  // A press beside every handle starts nothing; a drag that ends where it began records nothing.
  EXPECT_FALSE(start_plane_handle_drag(p.app, kView, p.at(now.u + 3, now.v + 3)));
  ASSERT_TRUE(start_plane_handle_drag(p.app, kView, plane_handles(p.app, kView)[4].at));
  end_plane_handle_drag(p.app);
  EXPECT_EQ(p.app.journal->done.size(), steps + 1);
}

TEST(PlaneHandles, ACornerCrossingOrMeetingItsOppositeKeepsPositiveSizes) {
  PlaneAbovePlate p;
  const PlaneFrame f = p.frame();
  const double fixed_u = f.u - f.half_width, fixed_v = f.v - f.half_height;
  ASSERT_TRUE(start_plane_handle_drag(p.app, kView, plane_handles(p.app, kView)[2].at));
  // Past the fixed corner: the sizes are the distances, the rectangle lies on the other side.
  drag_plane_handle_to(p.app, kView, p.at(fixed_u - 8, fixed_v - 4));
  const PlaneFrame crossed = p.frame();
  EXPECT_NEAR(crossed.half_width, 4, 0.05);
  EXPECT_NEAR(crossed.half_height, 2, 0.05);
  EXPECT_NEAR(crossed.u + crossed.half_width, fixed_u, 0.05);
  // Onto it: a sliver of a thousandth of the larger start size, never zero.
  drag_plane_handle_to(p.app, kView, p.at(fixed_u, fixed_v));
  const PlaneFrame flat = p.frame();
  const double least = 0.001 * std::max(f.half_width, f.half_height);
  EXPECT_NEAR(flat.half_width, least, 0.02);
  EXPECT_GE(flat.half_width, least);
  EXPECT_GE(flat.half_height, least);
  end_plane_handle_drag(p.app);
  const auto* step = std::get_if<doc::step::ReplacePart>(&p.app.journal->done.back());
  ASSERT_TRUE(step);
  EXPECT_TRUE(step->label == "Cadre du plan" || step->label == "Plane frame") << step->label;
}

TEST(PlaneHandles, AViewEdgeOnMeetsThePlaneNowhere) {
  PlaneAbovePlate p;
  const auto plane = selected_plane(p.app);
  ASSERT_TRUE(plane);
  EXPECT_TRUE(pointer_on_plane(p.app, kView, {400, 300}, *plane));
  p.app.viewport.camera.pitch = 0;
  p.app.viewport.camera.orthographic = true;  // every ray along the plane
  EXPECT_FALSE(pointer_on_plane(p.app, kView, {400, 300}, *plane));
}

}  // namespace
}  // namespace vx::app
