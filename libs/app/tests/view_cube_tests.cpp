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
  EXPECT_FLOAT_EQ(view_titles_width({0, 0, 300, 200}), 300 - 136 - 8 - 14);
  EXPECT_EQ(view_titles_width({0, 0, 120, 200}), 0.0f);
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
