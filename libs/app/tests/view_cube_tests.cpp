#include "app/view/view_cube.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

constexpr CubeRect kView{100, 50, 900, 650};

std::vector<std::uint8_t> faces_of(const ViewCubeLayout& l) {
  std::vector<std::uint8_t> out;
  for (const auto& f : l.faces) out.push_back(f.face);
  return out;
}

TEST(ViewCube, HomeViewShowsRightTopAndFrontEquallyAndTheirLabels) {
  const render::OrbitCamera home;  // yaw -pi/4, pitch 0.615
  const ViewCubeLayout l = view_cube_layout(kView, home);
  EXPECT_EQ(l.cube, (CubeRect{792, 60, 888, 156}));
  EXPECT_EQ(l.home, (CubeRect{764, 62, 788, 86}));
  ASSERT_EQ(l.faces.size(), 3u);
  for (const auto& f : l.faces) {
    EXPECT_NEAR(f.facing, 0.577f, 0.002f) << int(f.face);
    EXPECT_TRUE(f.labelled);
  }
  auto sorted = faces_of(l);
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<std::uint8_t>{0, 2, 4}));  // Right, Top, Front
  EXPECT_EQ(l.axis_edge, (std::array<bool, 3>{true, false, true}));  // Y's faces (Left, Bottom) face away

  // The Top face's centre, 20 points above the cube's centre, is hovered and asks for the Top view.
  const CubePoint top = view_cube_point(l, {0, 0, 1});
  EXPECT_NEAR(top.x, kView.x1 - 60, 0.01);
  EXPECT_NEAR(top.y, kView.y0 + 38, 0.5);
  EXPECT_EQ(view_cube_hovered(l, top), 2);
  EXPECT_EQ(view_cube_face_view(2), StandardView::Top);
  // Between the corners and the rectangle's edge: nothing.
  EXPECT_EQ(view_cube_hovered(l, {l.cube.x0 + 1, l.cube.y0 + 1}), std::nullopt);
}

// The title lines' room runs from 14 points into the view to 8 short of the home button; a view too
// narrow for any gives none.
TEST(ViewCube, PointsAreProjectedOnTheViewsRightAndUpAxes) {
  const std::vector<CubeVec> corners{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  EXPECT_EQ(project_cube_points(corners, {100, 50}, 10, {1, 0, 0}, {0, 0, 1}),
            (std::vector<CubePoint>{{110, 50}, {100, 50}, {100, 40}}));
  // The layout's face corners are those points at the cube's scale about its centre.
  const ViewCubeLayout layout = view_cube_layout({0, 0, 800, 600}, render::OrbitCamera{});
  ASSERT_FALSE(layout.faces.empty());
  for (const CubeFace& f : layout.faces)
    for (const CubePoint& p : f.polygon) EXPECT_TRUE(std::hypot(p.x - layout.centre.x, p.y - layout.centre.y) < 24.0f * 1.75f);
  EXPECT_EQ(view_cube_point(layout, {0, 0, 0}), layout.centre);
}

TEST(ViewCube, TheTitlesStopShortOfTheHomeButton) {
  const ViewCubeLayout l = view_cube_layout(kView, render::OrbitCamera{});
  EXPECT_FLOAT_EQ(kView.x0 + 14 + view_titles_width(kView), l.home.x0 - 8);
  EXPECT_FLOAT_EQ(view_titles_width({0, 0, 600, 300}), 600 - 136 - 8 - 14);
  // A smaller cube leaves the lines more room.
  EXPECT_FLOAT_EQ(view_titles_width({0, 0, 300, 200}), 300 - 12 - view_cube_side({0, 0, 300, 200}) - 28 - 8 - 14);
  EXPECT_EQ(view_titles_width({0, 0, 80, 200}), 0.0f);
}

// The cube keeps its 96 points where it stands clear of the model that the home view frames (a disc of
// about 0.32 of the view's height about its centre), and shrinks, 2 points at a time down to 48, in views
// where it would stand over it: the 220 x 130 view a 760 x 480 window once left between its panes.
TEST(ViewCube, ASmallViewDrawsASmallerCubeClearOfTheFramedModel) {
  const struct {
    CubeRect view;
    bool whole;
  } cases[] = {{kView, true},        {{0, 0, 380, 161}, true},  {{272, 174, 492, 335}, false},
               {{272, 174, 492, 304}, false}, {{0, 56, 480, 512}, true}, {{0, 0, 160, 120}, false}};
  for (const auto& [view, whole] : cases) {
    SCOPED_TRACE(testing::Message() << view.x1 - view.x0 << " x " << view.y1 - view.y0);
    const ViewCubeLayout l = view_cube_layout(view, render::OrbitCamera{});
    const float side = l.cube.x1 - l.cube.x0;
    EXPECT_EQ(side == 96.0f, whole) << side;
    EXPECT_GE(side, 48.0f);
    EXPECT_FLOAT_EQ(l.cube.y1 - l.cube.y0, side);
    // The same corner, the home button beside it, the faces and axes at a quarter of the side per unit.
    EXPECT_EQ(l.cube.x1, view.x1 - 12);
    EXPECT_EQ(l.cube.y0, view.y0 + 10);
    EXPECT_EQ(l.home, (CubeRect{l.cube.x0 - 28, view.y0 + 12, l.cube.x0 - 4, view.y0 + 36}));
    EXPECT_FLOAT_EQ(l.scale, side / 4);
    EXPECT_EQ(view_cube_point(l, {0, 0, 0}), (CubePoint{l.cube.x0 + side / 2, l.cube.y0 + side / 2}));
    for (const CubeFace& f : l.faces)
      for (const CubePoint& p : f.polygon) {
        EXPECT_GE(p.x, l.cube.x0 - 0.01f);
        EXPECT_LE(p.x, l.cube.x1 + 0.01f);
        EXPECT_GE(p.y, l.cube.y0 - 0.01f);
        EXPECT_LE(p.y, l.cube.y1 + 0.01f);
      }
    // Clear of the disc wherever a cube of more than 48 is: its nearest point 4 points past the disc.
    const float cx = (view.x0 + view.x1) / 2, cy = (view.y0 + view.y1) / 2;
    const float disc = 0.3185f * (view.y1 - view.y0);
    const CubeRect& b = l.cube;
    if (side > 48.0f) {
      EXPECT_GE(std::hypot(std::max({b.x0 - cx, 0.0f, cx - b.x1}), std::max({b.y0 - cy, 0.0f, cy - b.y1})), disc + 3.9f);
    }
  }
  // Shrunk no more than it needs: in a 300 x 200 view 72 points stand clear, 74 would reach the disc
  // (0.3185 × 200 about (150, 100)).
  EXPECT_EQ(view_cube_side({0, 0, 300, 200}), 72.0f);
  EXPECT_LT(std::hypot(150.0f - (288 - 74), 100.0f - (10 + 74)), 0.3185f * 200 + 4);
}

TEST(ViewCube, StraightViewsGrazingFacesAndADegenerateCamera) {
  render::OrbitCamera top;
  top.yaw = -1.5707964f;
  top.pitch = 1.5707964f;
  ViewCubeLayout l = view_cube_layout(kView, top);
  ASSERT_EQ(faces_of(l), (std::vector<std::uint8_t>{2}));
  EXPECT_NEAR(l.faces[0].facing, 1.0f, 1e-6);
  // Seen from the top, +X runs right and +Y up: the label reads upright.
  EXPECT_NEAR(l.basis.right[0], 1.0f, 1e-5);
  EXPECT_NEAR(l.basis.up[1], 1.0f, 1e-5);

  render::OrbitCamera grazing;
  grazing.yaw = -1.5707964f;  // looking along +Y from the front
  grazing.pitch = 0.05f;      // Top seen at a facing of about 0.05: drawn, not labelled
  l = view_cube_layout(kView, grazing);
  ASSERT_EQ(l.faces.size(), 2u);
  EXPECT_EQ(l.faces.front().face, 2);  // the smaller facing is painted first
  EXPECT_FALSE(l.faces.front().labelled);
  EXPECT_EQ(l.faces.back().face, 4);

  render::OrbitCamera none;
  none.distance = 0;
  l = view_cube_layout(kView, none);
  EXPECT_TRUE(l.faces.empty());
  EXPECT_EQ(l.axis_edge, (std::array<bool, 3>{false, false, false}));
  EXPECT_EQ(view_cube_hovered(l, l.centre), std::nullopt);
}

TEST(ViewCube, LabelsFitTheirBoxOnTheFaceAndFollowTheLanguage) {
  EXPECT_FLOAT_EQ(view_cube_label_scale(34, 14), 0.03f);    // held by the height
  EXPECT_FLOAT_EQ(view_cube_label_scale(85, 10), 0.02f);    // held by the width
  render::OrbitCamera front;
  front.yaw = -1.5707964f;
  front.pitch = 0;
  const ViewCubeLayout l = view_cube_layout(kView, front);
  // The text's centre lands on the face's centre; its top-left corner up and left of it.
  const CubePoint mid = view_cube_label_point(l, 4, 0.03f, 17, 7, 34, 14);
  EXPECT_NEAR(mid.x, l.centre.x, 1e-3);
  EXPECT_NEAR(mid.y, l.centre.y, 1e-3);
  const CubePoint corner = view_cube_label_point(l, 4, 0.03f, 0, 0, 34, 14);
  EXPECT_NEAR(corner.x, l.centre.x - 24 * 0.03f * 17, 1e-3);
  EXPECT_NEAR(corner.y, l.centre.y - 24 * 0.03f * 7, 1e-3);
  {
    i18n::LanguageScope french(false);
    EXPECT_EQ(view_cube_face_label(5), "Arriere");
    EXPECT_EQ(view_cube_face_label(3), "Dessous");
  }
  i18n::LanguageScope english(true);
  EXPECT_EQ(view_cube_face_label(4), "Front");
  EXPECT_EQ(view_cube_axis_point(0, 2.0f), (CubeVec{1, -1, -1}));
}

}  // namespace
}  // namespace vx::app
