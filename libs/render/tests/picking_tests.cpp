#include "render/picking.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <numbers>

#include "cube_fixture.hpp"
#include "render/camera_ops.hpp"

namespace vx::render {
namespace {

const ScreenRect kRect{0, 0, 400, 300};

Viewport cube_view() {
  Viewport v = new_viewport();
  set_scene_mesh_fitted(v, test::shared_cube());
  set_edge_polylines(v, test::cube_edges());
  return v;
}

TEST(Picking, TheRayHitsTheNearestFaceAndSkipsHiddenCutAndBrokenTriangles) {
  Viewport v = cube_view();
  const Point2f top = project_point(v.camera, kRect, {0.5f, 0.5f, 1.0f});
  EXPECT_EQ(pick_face_at(v, v.camera, kRect, top), 5u);
  const MeshHit hit = pick_at(v, v.camera, kRect, top);
  ASSERT_TRUE(hit.found);
  EXPECT_NEAR(hit.point[2], 1.0f, 1e-4);
  // Without the top the ray goes on to the far side, seen from inside.
  v.hidden_faces = {5};
  const MeshHit far = pick_at(v, v.camera, kRect, top);
  ASSERT_TRUE(far.found);
  EXPECT_NE(far.face, 5u);
  EXPECT_GT(far.distance, hit.distance);
  v.hidden_faces.clear();
  v.clip_plane = SectionPlane{{0, 0, 1}, 0.99f};
  const MeshHit cut = pick_at(v, v.camera, kRect, top);
  EXPECT_EQ(cut.face, far.face);
  EXPECT_LE(cut.point[2], 0.99f);
  EXPECT_FALSE(pick_face_at(v, v.camera, kRect, {2, 2}));

  // An index past the positions is skipped, the other triangles still count.
  tessellate::DisplayMesh broken = test::unit_cube();
  broken.triangles[30] = 999;
  broken.triangles.push_back(0);  // a trailing incomplete triangle
  Ray ray{{0.25f, 0.75f, 5}, {0, 0, -1}, true};
  EXPECT_EQ(ray_mesh_hit(broken, ray, std::nullopt, {}).face, 5u);  // the second +Z triangle
  ray.origin = {0.75f, 0.25f, 5};
  EXPECT_EQ(ray_mesh_hit(broken, ray, std::nullopt, {}).face, 4u);
}

TEST(Picking, GrazingHitsCountAndEqualDistancesKeepTheFirst) {
  tessellate::DisplayMesh m;
  m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  m.triangles = {0, 1, 2, 1, 3, 2};
  m.triangle_faces = {7, 8};
  // Through the shared diagonal (u + v = 1): both triangles hit at one distance, the first wins.
  const Ray ray{{0.5f, 0.5f, 1}, {0, 0, -1}, true};
  const MeshHit hit = ray_mesh_hit(m, ray, std::nullopt, {});
  ASSERT_TRUE(hit.found);
  EXPECT_EQ(hit.face, 7u);
  // Too close along the ray.
  const Ray close{{0.2f, 0.2f, 1e-7f}, {0, 0, -1}, true};
  EXPECT_FALSE(ray_mesh_hit(m, close, std::nullopt, {}).found);
  // Hidden face 7: the second triangle.
  EXPECT_EQ(ray_mesh_hit(m, ray, std::nullopt, {7}).face, 8u);
}

TEST(Picking, EdgesWithinTheToleranceThatTheMeshDoesNotHide) {
  Viewport v = cube_view();
  // The top front edge (x from 0 to 1 at y = 0, z = 1) is index 2 of the fixture? Find it by its ends.
  std::uint32_t front_top = 0, back_bottom = 0;
  for (std::uint32_t e = 0; e < v.edge_polylines.size(); ++e) {
    const auto& l = v.edge_polylines[e];
    if (l[0] == Point3f{0, 0, 1} && l[1] == Point3f{1, 0, 1}) front_top = e;
    if (l[0] == Point3f{0, 1, 0} && l[1] == Point3f{1, 1, 0}) back_bottom = e;
  }
  const Point2f mid = project_point(v.camera, kRect, {0.5f, 0, 1});
  EXPECT_EQ(pick_edge_at(v, v.camera, kRect, mid), front_top);
  // 8 points off is beyond the 7 of a mouse, 10 within the touch tolerance.
  const Point2f a = project_point(v.camera, kRect, {0, 0, 1}), b = project_point(v.camera, kRect, {1, 0, 1});
  const float len = std::hypot(b[0] - a[0], b[1] - a[1]);
  const Point2f normal{-(b[1] - a[1]) / len, (b[0] - a[0]) / len};
  const auto away = [&](float d) { return Point2f{mid[0] + d * normal[0], mid[1] + d * normal[1]}; };
  // Whichever side is away from the cube's other edges: the one where nothing is picked at 8.
  const float side = pick_edge_at(v, v.camera, kRect, away(8)) ? -1.0f : 1.0f;
  EXPECT_FALSE(pick_edge_at(v, v.camera, kRect, away(8 * side)));
  EXPECT_EQ(pick_edge_at(v, v.camera, kRect, away(6 * side)), front_top);
  const Point2f off = away(10 * side);
  EXPECT_FALSE(pick_edge_at(v, v.camera, kRect, off));
  TOUCH_INPUT_SEEN = true;
  EXPECT_TRUE(pick_edge_at(v, v.camera, kRect, off));
  TOUCH_INPUT_SEEN = false;
  // A hidden edge is skipped.
  v.hidden_edges = {front_top};
  EXPECT_NE(pick_edge_at(v, v.camera, kRect, mid, 7.0f), std::optional<std::uint32_t>(front_top));
  v.hidden_edges.clear();

  // The back bottom edge lies behind the cube: picked only in Wireframe.
  const Point2f back = project_point(v.camera, kRect, {0.5f, 1, 0});
  EXPECT_NE(pick_edge_at(v, v.camera, kRect, back, 3.0f), std::optional<std::uint32_t>(back_bottom));
  v.display_mode = DisplayMode::Wireframe;
  EXPECT_EQ(pick_edge_at(v, v.camera, kRect, back, 3.0f), back_bottom);
}

// The edges' screen points are kept between searches of a still view: an edge moved in the same list (the
// same counts), a turned camera, a resized room or another view searched between two of this one's are each
// seen by the next search, never answered from the last one's points.
TEST(Picking, EdgeSearchesFollowEdgesMovedInPlaceTheCameraAndTheRoom) {
  Viewport v = cube_view();
  v.display_mode = DisplayMode::Wireframe;  // every edge is in view, none hidden by the cube
  const Point3f far_mid{0.5f, 0, 3};
  const Point2f far_at = project_point(v.camera, kRect, far_mid);
  ASSERT_FALSE(pick_edge_at(v, v.camera, kRect, far_at));
  // Edge 0 moved to run through the point looked at, the list taken out, written over and set back: the
  // same place and length, only the count of lists written tells.
  const auto rewrite_first = [&](Polyline line) {
    std::vector<Polyline> lines = std::move(v.edge_polylines);
    const Polyline* place = lines.data();
    lines[0] = std::move(line);
    set_edge_polylines(v, std::move(lines));
    ASSERT_EQ(v.edge_polylines.data(), place);
  };
  rewrite_first({{0, 0, 3}, {1, 0, 3}});
  EXPECT_EQ(pick_edge_at(v, v.camera, kRect, far_at), 0u);
  // A turned camera, then another room: the old screen point misses, the new one meets.
  OrbitCamera turned = v.camera;
  turned.yaw += 0.6f;
  const Point2f turned_at = project_point(turned, kRect, far_mid);
  ASSERT_GT(std::hypot(turned_at[0] - far_at[0], turned_at[1] - far_at[1]), 20.0f);
  EXPECT_FALSE(pick_edge_at(v, turned, kRect, far_at));
  EXPECT_EQ(pick_edge_at(v, turned, kRect, turned_at), 0u);
  const ScreenRect wide{0, 0, 800, 300};
  const Point2f wide_at = project_point(v.camera, wide, far_mid);
  EXPECT_EQ(pick_edge_at(v, v.camera, wide, wide_at), 0u);
  // Another view's search between two of this one's.
  Viewport other = cube_view();
  other.display_mode = DisplayMode::Wireframe;
  EXPECT_FALSE(pick_edge_at(other, other.camera, kRect, far_at));
  EXPECT_EQ(pick_edge_at(v, v.camera, kRect, far_at), 0u);
  // One edge running through a point that is not finite is measured as before: never picked, and the
  // others still are.
  rewrite_first({{0, 0, 3}, {NAN, 0, 3}, {1, 0, 3}});
  EXPECT_FALSE(pick_edge_at(v, v.camera, kRect, far_at));
  const Point2f front_top = project_point(v.camera, kRect, {0.5f, 0, 1});
  EXPECT_TRUE(pick_edge_at(v, v.camera, kRect, front_top));
}

// In wireframe the edge picked is the nearest within 7 points on the screen, the first among equals,
// whatever the search passes over on the way: a sweep of pointers over aslant polylines of several
// segments, more edges than one group of boxes holds, some short, one crossing the whole view, each
// pointer's answer checked against every segment measured plainly. Pointers near a tie or the tolerance
// are left out, where the rounding of either measure may decide.
TEST(Picking, TheEdgeSearchPicksWhatMeasuringEverySegmentPicks) {
  Viewport v = cube_view();
  v.display_mode = DisplayMode::Wireframe;
  std::vector<Polyline> lines;
  for (int e = 0; e < 11; ++e) {
    Polyline line;
    const float t = 0.3f * static_cast<float>(e);
    for (int i = 0; i < 2 + e % 4; ++i) {
      const float s = static_cast<float>(i) * (e == 5 ? 20.0f : 0.35f);
      const float z = 0.2f * static_cast<float>(e) - 0.5f * s;
      line.push_back({std::cos(t) * s - 1.0f, 0.4f * t + std::sin(t) * s - 2.0f, z});
    }
    lines.push_back(std::move(line));
  }
  lines.push_back({{0.2f, 0.2f, 0.2f}, {0.2f, 0.2f, 0.2f}});  // no length
  set_edge_polylines(v, lines);
  const auto screen = [&](const Point3f& p) { return project_point(v.camera, kRect, p); };
  int picked = 0, checked = 0;
  for (float y = 0; y < 300; y += 3.7f)
    for (float x = 0; x < 400; x += 4.3f) {
      double best = 1e30, second = 1e30;
      std::optional<std::uint32_t> expected;
      for (std::uint32_t e = 0; e < lines.size(); ++e)
        for (std::size_t i = 0; i + 1 < lines[e].size(); ++i) {
          const Point2f a = screen(lines[e][i]), b = screen(lines[e][i + 1]);
          const double abx = b[0] - a[0], aby = b[1] - a[1], ab2 = abx * abx + aby * aby;
          const double u = ab2 <= 1e-6 ? 0 : std::clamp(((x - a[0]) * abx + (y - a[1]) * aby) / ab2, 0.0, 1.0);
          const double d = std::hypot(a[0] + u * abx - x, a[1] + u * aby - y);
          if (d < best) {
            if (!expected || *expected != e) second = best;
            best = d;
            expected = e;
          } else if (d < second && e != *expected) {
            second = d;
          }
        }
      if (std::fabs(best - 7.0) < 0.01 || (second - best < 0.01 && second <= 7.01)) continue;
      ++checked;
      const auto got = pick_edge_at(v, v.camera, kRect, {x, y});
      if (best <= 7.0) {
        ++picked;
        EXPECT_EQ(got, expected) << "at " << x << ", " << y;
      } else {
        EXPECT_FALSE(got) << "at " << x << ", " << y;
      }
    }
  EXPECT_GT(picked, 200);
  EXPECT_GT(checked - picked, 2000);
}

// Seen from above and aside, a pointer a few points inside the front face, above its bottom edge, picks
// that edge up to the tolerance: the face under the pointer lies nearer the eye than the edge beside it,
// as a face seen aslant does, and hid the edge from 3 points in. The back bottom edge, behind the cube,
// stays hidden.
TEST(Picking, AnEdgeBelowAFaceSeenAslantIsPickedFromInsideTheFace) {
  Viewport v = cube_view();
  v.camera.target = {0.5f, 0.5f, 0.5f};
  v.camera.yaw = -0.25f * std::numbers::pi_v<float>;
  v.camera.pitch = 35.0f * std::numbers::pi_v<float> / 180.0f;
  v.camera.distance = 3.0f;
  std::uint32_t front_bottom = 0, back_bottom = 0;
  for (std::uint32_t e = 0; e < v.edge_polylines.size(); ++e) {
    const auto& l = v.edge_polylines[e];
    if (l[0] == Point3f{0, 0, 0} && l[1] == Point3f{1, 0, 0}) front_bottom = e;
    if (l[0] == Point3f{0, 1, 0} && l[1] == Point3f{1, 1, 0}) back_bottom = e;
  }
  const Point2f a = project_point(v.camera, kRect, {0, 0, 0}), b = project_point(v.camera, kRect, {1, 0, 0});
  const Point2f on = project_point(v.camera, kRect, {0.3f, 0, 0}), inside = project_point(v.camera, kRect, {0.3f, 0, 0.5f});
  const float len = std::hypot(b[0] - a[0], b[1] - a[1]);
  Point2f normal{-(b[1] - a[1]) / len, (b[0] - a[0]) / len};
  if ((inside[0] - on[0]) * normal[0] + (inside[1] - on[1]) * normal[1] < 0) normal = {-normal[0], -normal[1]};
  for (const float d : {1.0f, 3.0f, 5.0f, 6.5f}) {
    const Point2f p{on[0] + d * normal[0], on[1] + d * normal[1]};
    ASSERT_TRUE(pick_face_at(v, v.camera, kRect, p)) << "inside the face at " << d;
    EXPECT_EQ(pick_edge_at(v, v.camera, kRect, p), front_bottom) << d << " points inside";
    EXPECT_EQ(pick_hover(v, kRect, p), std::optional<ModelPick>(edge_pick(front_bottom))) << d << " points inside";
  }
  const Point2f behind = project_point(v.camera, kRect, {0.5f, 1, 0});
  ASSERT_TRUE(pick_face_at(v, v.camera, kRect, behind));
  EXPECT_NE(pick_edge_at(v, v.camera, kRect, behind, 3.0f), std::optional<std::uint32_t>(back_bottom));
}

// Seen from the front and a little above, the back bottom edge shows just above the front bottom one,
// behind the front face. A pointer on it is nearer the hidden edge than the visible one: the visible one
// is picked, and the hidden one only in Wireframe.
TEST(Picking, AHiddenEdgeNearerThePointerLeavesTheVisibleOnePicked) {
  Viewport v = cube_view();
  v.camera.target = {0.5f, 0.5f, 0.5f};
  v.camera.distance = 4.0f;
  // The yaw that puts the eye in front of the face at y = 0.
  float front_yaw = 0.0f, lowest = INFINITY;
  for (int k = 0; k < 4; ++k) {
    v.camera.yaw = static_cast<float>(k) * 0.5f * std::numbers::pi_v<float>;
    if (const float y = camera_eye(v.camera)[1]; y < lowest) lowest = y, front_yaw = v.camera.yaw;
  }
  v.camera.yaw = front_yaw;
  std::uint32_t front_bottom = 0, back_bottom = 0;
  for (std::uint32_t e = 0; e < v.edge_polylines.size(); ++e) {
    const auto& l = v.edge_polylines[e];
    if (l[0] == Point3f{0, 0, 0} && l[1] == Point3f{1, 0, 0}) front_bottom = e;
    if (l[0] == Point3f{0, 1, 0} && l[1] == Point3f{1, 1, 0}) back_bottom = e;
  }
  // The eye lowered toward the bottom face's plane, never below it, until the two edges are at most
  // 5 points apart on the screen.
  Point2f back{}, front{};
  for (float degrees = 0.0f; degrees > -7.0f; degrees -= 0.1f) {
    v.camera.pitch = degrees * std::numbers::pi_v<float> / 180.0f;
    back = project_point(v.camera, kRect, {0.5f, 1, 0});
    front = project_point(v.camera, kRect, {0.5f, 0, 0});
    if (std::hypot(back[0] - front[0], back[1] - front[1]) <= 5.0f) break;
  }
  ASSERT_GT(camera_eye(v.camera)[2], 0.0f);
  const float apart = std::hypot(back[0] - front[0], back[1] - front[1]);
  ASSERT_LE(apart, 5.0f);
  ASSERT_GE(apart, 1.0f);
  ASSERT_TRUE(pick_face_at(v, v.camera, kRect, back));
  EXPECT_EQ(pick_edge_at(v, v.camera, kRect, back), front_bottom);
  EXPECT_EQ(pick_hover(v, kRect, back), std::optional<ModelPick>(edge_pick(front_bottom)));
  v.display_mode = DisplayMode::Wireframe;
  EXPECT_EQ(pick_edge_at(v, v.camera, kRect, back), back_bottom);
}

TEST(Picking, HoverTriesEdgesThenFacesAsSwitched) {
  Viewport v = cube_view();
  const Point2f mid = project_point(v.camera, kRect, {0.5f, 0, 1});
  const Point2f top = project_point(v.camera, kRect, {0.5f, 0.5f, 1});
  EXPECT_EQ(pick_hover(v, kRect, mid)->kind, kEdgePick);
  EXPECT_EQ(pick_hover(v, kRect, top), face_pick(5));
  v.pick_edges = false;
  EXPECT_EQ(pick_hover(v, kRect, mid)->kind, kFacePick);
  v.pick_faces = false;
  EXPECT_FALSE(pick_hover(v, kRect, mid));
  EXPECT_FALSE(pick_hover(v, kRect, top));
}

}  // namespace
}  // namespace vx::render
