// The 3D view widget in the widget harness (no GPU: the backdrop and the strokes are what it paints):
// drags orbit and pan, short presses do not, the wheel zooms, clicks select and clear, a small room
// is skipped.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "gui/kit/viewport.hpp"
#include "pennox/core/harness.hpp"
#include "render/projection.hpp"
#include "tessellate/display_mesh.hpp"

namespace vx::kit {
namespace {

using pennox::Vec2;

// [0, 1]^3, one face id per side (0 -X, 1 +X, 2 -Y, 3 +Y, 4 -Z, 5 +Z), and the top's front side as edge 0.
std::shared_ptr<const tessellate::DisplayMesh> cube() {
  auto m = std::make_shared<tessellate::DisplayMesh>();
  // Each side lists its corners counter-clockwise seen from outside, so the normals point
  // outwards. For side 5, (1,0,0) × (1,1,0) = (0,0,1).
  const std::array<std::array<std::array<float, 3>, 4>, 6> faces{{
      {{{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}},
      {{{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}},
      {{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}},
      {{{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}}},
      {{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}},
      {{{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}},
  }};
  // Corners are not shared between sides, so every side brings four positions of its own. Side 5
  // starts at base 20 and gives the triangles 20, 21, 22 and 20, 22, 23, with its face id entered
  // once for each of the two.
  for (std::uint32_t f = 0; f < 6; ++f) {
    const auto base = static_cast<std::uint32_t>(m->positions.size());
    for (const auto& p : faces[f]) m->positions.push_back(p);
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m->triangles.push_back(base + i);
    m->triangle_faces.insert(m->triangle_faces.end(), {f, f});
  }
  return m;
}

// Holds one view and the harness it is drawn in. SetUp runs a first frame, so `shown` is already
// filled when a test body starts; every later `frame()` overwrites it with the newest answer.
class ViewportWidget : public ::testing::Test {
 protected:
  void SetUp() override {
    render::set_scene_mesh_fitted(view, cube());
    // The only polyline becomes edge 0, the one `edge_pick(0)` selects further down.
    render::set_edge_polylines(view, {{{0, 0, 1}, {1, 0, 1}}});
    frame();
  }
  void frame() {
    harness.frame([&](pennox::Ui& ui) { shown = show_viewport(view, ui, 77); });
  }
  // A press at `from`, moves by `by` in `steps`, a release; a frame after each event.
  void drag(Vec2 from, Vec2 by, int button = 0, int steps = 5) {
    harness.move(from);
    frame();
    harness.press(button);
    frame();
    // The pointer travels in equal parts: from x 10 by 100 in 5 steps it visits 30, 50, 70, 90 and
    // 110.
    for (int i = 1; i <= steps; ++i) {
      harness.move({from.x + by.x * float(i) / float(steps), from.y + by.y * float(i) / float(steps)});
      frame();
    }
    harness.release(button);
    frame();
    frame();
  }
  // The rectangle has to match the harness size below, because the view fills the whole room;
  // otherwise a click on the returned point would miss what was projected.
  Vec2 screen_of(render::Point3f p) const {
    const auto s = render::project_point(view.camera, {0, 0, 400, 300}, p);
    return {s[0], s[1]};
  }
  pennox::Harness harness{{400.0f, 300.0f}};
  render::Viewport view = render::new_viewport();
  std::optional<ViewportResponse> shown;
};

TEST_F(ViewportWidget, DragsOrbitAndPanButAShortPressDoesNot) {
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->rect.width(), 400.0f);
  const render::OrbitCamera start = view.camera;
  // Two points of travel still count as a press. The camera is compared exactly, so `start` stays
  // a valid baseline for the real drag that follows.
  drag({10, 10}, {2, 0});
  EXPECT_EQ(view.camera.yaw, start.yaw);
  EXPECT_EQ(view.camera.target, start.target);

  drag({10, 10}, {100, 0});
  EXPECT_NE(view.camera.yaw, start.yaw);
  EXPECT_EQ(view.camera.target, start.target);

  const render::OrbitCamera orbited = view.camera;
  drag({10, 10}, {0, 60}, 2);  // middle button
  EXPECT_NE(view.camera.target, orbited.target);
  EXPECT_EQ(view.camera.yaw, orbited.yaw);
  EXPECT_EQ(view.camera.pitch, orbited.pitch);
}

TEST_F(ViewportWidget, TheWheelZoomsByFiftyPointsANotch) {
  const float before = view.camera.distance;
  harness.move({200, 150});
  frame();
  // The scroll goes straight to the input, so the pointer was moved over the view one frame
  // earlier.
  harness.ctx().input().scroll({0, 1});
  frame();
  // One notch leaves 1 - 0.0015 * 50 = 0.925 of the distance; the tolerance scales with the
  // distance.
  EXPECT_NEAR(view.camera.distance, before * (1.0f - 0.0015f * 50.0f), before * 1e-5f);
}

// Two fingers moving together pan the view, spreading apart zooms it in; outside the view they do nothing.
TEST_F(ViewportWidget, TwoFingersPanAndPinchTheView) {
  using pennox::TouchPhase;
  harness.move({200, 150});
  frame();
  const render::OrbitCamera start = view.camera;
  harness.touch(1, TouchPhase::Start, {150, 150});
  harness.touch(2, TouchPhase::Start, {250, 150});
  frame();
  // Both fingers move by (20, 20): their centre goes from (200, 150) to (220, 170) while the
  // spread stays 100, so this is a pan without any zoom.
  harness.touch(1, TouchPhase::Move, {170, 170});
  harness.touch(2, TouchPhase::Move, {270, 170});
  frame();
  EXPECT_NE(view.camera.target, start.target) << "the fingers' centre moved: the view pans";
  EXPECT_EQ(view.camera.yaw, start.yaw);
  EXPECT_FLOAT_EQ(view.camera.distance, start.distance);

  const render::OrbitCamera panned = view.camera;
  // Now the centre stays at (220, 170) and the spread grows from 100 to 200, which isolates the
  // zoom.
  harness.touch(1, TouchPhase::Move, {120, 170});
  harness.touch(2, TouchPhase::Move, {320, 170});
  frame();
  EXPECT_NEAR(view.camera.distance, panned.distance / 2.0f, panned.distance * 1e-4f) << "twice the spread: half the distance";
  // Both touches end here, so that fingers 3 and 4 form a gesture of their own.
  harness.touch(1, TouchPhase::End, {120, 170});
  harness.touch(2, TouchPhase::End, {320, 170});
  frame();

  // A gesture whose centre lies outside the view's room leaves the camera alone.
  const render::OrbitCamera pinched = view.camera;
  // The centre is at x 550, beyond the 400-point view. The moves below shift it down by 50 and
  // double the spread, so a pan or a zoom wrongly applied would show in the checks.
  harness.touch(3, TouchPhase::Start, {500, 150});
  harness.touch(4, TouchPhase::Start, {600, 150});
  frame();
  harness.touch(3, TouchPhase::Move, {450, 200});
  harness.touch(4, TouchPhase::Move, {650, 200});
  frame();
  EXPECT_EQ(view.camera.target, pinched.target);
  EXPECT_FLOAT_EQ(view.camera.distance, pinched.distance);
  harness.touch(3, TouchPhase::End, {450, 200});
  harness.touch(4, TouchPhase::End, {650, 200});
  frame();
}

TEST_F(ViewportWidget, ClicksSelectAddAndClear) {
  // The middle of the top side, hence the expected pick of face 5.
  const Vec2 top = screen_of({0.5f, 0.5f, 1.0f});
  harness.click(top);
  frame();
  frame();
  ASSERT_EQ(view.selection.picks.size(), 1u);
  EXPECT_EQ(view.selection.picks[0], render::face_pick(5));

  // This corner of the view lies off the cube, so the click hits nothing and empties the
  // selection. Press and release are sent with no frame between them.
  harness.move({5, 5});
  frame();
  harness.press();
  harness.release();
  frame();
  frame();
  EXPECT_TRUE(view.selection.picks.empty());
}

TEST_F(ViewportWidget, PaintsTheBackgroundAndStrokesTheSelectedEdge) {
  // The pick is set directly, without the pointer, so the test depends on the painting alone.
  view.selection.picks = {render::edge_pick(0)};
  frame();
  const render::ViewColours colours = theme_view_colours();
  const pennox::Color background{colours.background[0], colours.background[1], colours.background[2],
                                 colours.background[3]};
  EXPECT_FALSE(harness.shapes(pennox::ShapeKind::Fill, background).empty());
  // The stroke is looked up by this exact colour; a changed highlight colour makes the list empty.
  const pennox::Color orange{240, 140, 32, 255};
  const auto strokes = harness.shapes(pennox::ShapeKind::Line, orange);
  ASSERT_FALSE(strokes.empty());
  EXPECT_EQ(strokes[0].width, 3.5f);
}

// A room 7 wide and 100 high is refused: one side below the limit is enough. The answer is then an
// empty optional.
TEST(ViewportWidgetRoom, BelowEightPointsNothingIsShownOrTouched) {
  pennox::Harness harness{{400.0f, 300.0f}};
  render::Viewport view = render::new_viewport();
  const render::OrbitCamera camera = view.camera;
  std::optional<ViewportResponse> shown;
  harness.frame([&](pennox::Ui& ui) {
    pennox::Ui small = ui.child(pennox::Rect{0, 0, 7, 100}, pennox::Layout::column());
    shown = show_viewport(view, small, 5);
  });
  EXPECT_FALSE(shown);
  EXPECT_EQ(view.camera.distance, camera.distance);
}

TEST(ViewportPixels, TheRectangleRoundsAtThePixelGrid) {
  // 50 * 1.25 = 62.5 rounds up to 63.
  EXPECT_EQ(view_pixels({0, 0, 100, 50}, 1.25f), (std::pair<std::uint32_t, std::uint32_t>{125, 63}));
  // The rectangle has no width, which gives 0 pixels rather than a minimum of 1; its height of 10
  // gives 20.
  EXPECT_EQ(view_pixels({10, 10, 10, 20}, 2.0f), (std::pair<std::uint32_t, std::uint32_t>{0, 20}));
}

}  // namespace
}  // namespace vx::kit
