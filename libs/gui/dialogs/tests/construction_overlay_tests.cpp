// The construction geometry as the part view paints it: plane fills and outlines by whether they are lit,
// names beside their corner, axes dashed and cut 32 points outside the view, points as discs.
#include "gui/dialogs/construction_overlay.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "gui/dialogs/face_tint.hpp"
#include "render/projection.hpp"

namespace vx::gui::dialogs {
namespace {

using pennox::Shape;
using pennox::ShapeKind;

const render::ScreenRect kView{0, 0, 800, 600};

render::OrbitCamera from_above() {
  render::OrbitCamera c;
  c.pitch = 1.5f;
  c.distance = 100;
  return c;
}

ConstructionLook look() {
  ConstructionLook l;
  l.selected = {20, 90, 200, 255};
  l.plain = {90, 90, 90, 255};
  l.font = {0, 11.0f};
  l.measure = [](pennox::FontId, std::string_view t) { return pennox::Vec2{6.0f * t.size(), 11.0f}; };
  return l;
}

app::OverlayPlane square(std::string name, double half, double z, bool lit) {
  app::OverlayPlane p{std::move(name), std::nullopt, {}, lit};
  p.corners = {{{-half, -half, z}, {half, -half, z}, {half, half, z}, {-half, half, z}}};
  return p;
}

std::vector<Shape> of_kind(const std::vector<Shape>& shapes, ShapeKind kind) {
  std::vector<Shape> out;
  std::ranges::copy_if(shapes, std::back_inserter(out), [&](const Shape& s) { return s.kind == kind; });
  return out;
}

TEST(ConstructionOverlayShapes, LitPlanesAreFilledStrongerAndOutlinedWider) {
  app::ConstructionScene scene;
  scene.planes = {square("Plan XY", 10, 0, false), square("Plan1", 5, 0, true)};
  const ConstructionShapes out = construction_overlay_shapes(scene, from_above(), kView, look());
  const std::vector<Shape> lines = of_kind(out.shapes, ShapeKind::Line);
  ASSERT_EQ(lines.size(), 8u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(lines[i].color, (pennox::Color{168, 98, 22, 179}));
    EXPECT_FLOAT_EQ(lines[i].width, 1.2f);
    EXPECT_EQ(lines[4 + i].color, kConstructionOrange);
    EXPECT_FLOAT_EQ(lines[4 + i].width, 2.0f);
  }
  // The insides, premultiplied: 0.1 of the orange for the plain one, 0.2 for the lit one.
  ASSERT_FALSE(out.fills.vertices.empty());
  EXPECT_EQ(out.fills.vertices.front().colour, translucent(kConstructionOrange, 0.1f).to_imgui());
  EXPECT_EQ(out.fills.vertices.back().colour, translucent(kConstructionOrange, 0.2f).to_imgui());
  // Each name 4 right of and 2 below its fourth corner, in its outline's colour.
  const std::vector<Shape> names = of_kind(out.shapes, ShapeKind::Text);
  ASSERT_EQ(names.size(), 2u);
  const render::Point2f corner = render::project_point(from_above(), kView, {-5, 5, 0});
  EXPECT_EQ(names[1].text, "Plan1");
  EXPECT_NEAR(names[1].rect.x0, corner[0] + 4, 1e-3);
  EXPECT_NEAR(names[1].rect.y0, corner[1] + 2, 1e-3);
  EXPECT_EQ(names[1].color, kConstructionOrange);
  EXPECT_FLOAT_EQ(names[1].font.size, 11.0f);
}

TEST(ConstructionOverlayShapes, APlaneReachingBehindTheEyeIsLeftOut) {
  app::ConstructionScene scene;
  render::OrbitCamera c = from_above();
  c.distance = 20;
  scene.planes = {square("Plan1", 1000, 0, false)};
  scene.planes[0].corners[2] = {0, 0, 60};  // above the eye
  const ConstructionShapes out = construction_overlay_shapes(scene, c, kView, look());
  EXPECT_TRUE(out.fills.vertices.empty());
  EXPECT_TRUE(out.shapes.empty());
  EXPECT_TRUE(construction_overlay_shapes({}, c, kView, look()).shapes.empty());
}

TEST(ConstructionOverlayShapes, AxesAreDashedAndCutOutsideTheView) {
  app::ConstructionScene scene;
  render::OrbitCamera flat = from_above();
  flat.orthographic = true;     // the axis runs on past the view instead of meeting its vanishing point
  flat.yaw = -float(M_PI / 2);  // X across the screen
  scene.axes.push_back({"Axe1", doc::FeatureId{4}, {-5000, 0, 0}, {5000, 0, 0}, app::OverlayTone::Plain});
  scene.axes.push_back({"Axe2", doc::FeatureId{5}, {0, -5, 0}, {0, 5, 0}, app::OverlayTone::Selected});
  const ConstructionShapes out = construction_overlay_shapes(scene, flat, kView, look());
  std::vector<Shape> first, second;
  for (const Shape& s : of_kind(out.shapes, ShapeKind::Line)) (s.color == look().plain ? first : second).push_back(s);
  ASSERT_GT(first.size(), 20u);
  float left = 1e9f, right = -1e9f;
  for (const Shape& dash : first) {
    EXPECT_FLOAT_EQ(dash.width, 1.6f);
    const float length = std::hypot(dash.rect.x1 - dash.rect.x0, dash.rect.y1 - dash.rect.y0);
    EXPECT_LE(length, 10.0f + 1e-3f);
    left = std::min({left, dash.rect.x0, dash.rect.x1});
    right = std::max({right, dash.rect.x0, dash.rect.x1});
  }
  // Cut 32 points out on both sides (the last dash may stop short of the edge).
  EXPECT_GE(left, -32.0f - 1e-3f);
  EXPECT_LT(left, -32.0f + 15.0f);
  EXPECT_LE(right, 832.0f + 1e-3f);
  EXPECT_GT(right, 832.0f - 15.0f);
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(second.front().color, look().selected);
  EXPECT_FLOAT_EQ(second.front().width, 2.5f);
}

TEST(ConstructionOverlayShapes, PointsAreDiscsEmphasisedWhenLit) {
  app::ConstructionScene scene;
  scene.points.push_back({"Point1", doc::FeatureId{5}, {0, 0, 0}, app::OverlayTone::Plain});
  scene.points.push_back({"Point2", doc::FeatureId{6}, {3, 0, 0}, app::OverlayTone::Hovered});
  const ConstructionShapes out = construction_overlay_shapes(scene, from_above(), kView, look());
  const std::vector<Shape> strokes = of_kind(out.shapes, ShapeKind::Stroke);
  ASSERT_EQ(strokes.size(), 2u);
  EXPECT_FLOAT_EQ(strokes[0].rect.width(), 8.0f);
  EXPECT_FLOAT_EQ(strokes[1].rect.width(), 10.0f);
  EXPECT_EQ(strokes[1].color, kConstructionOrange);
  EXPECT_FLOAT_EQ(strokes[0].width, 1.5f);
  const std::vector<Shape> fills = of_kind(out.shapes, ShapeKind::Fill);
  EXPECT_EQ(fills[0].color, (pennox::Color{32, 32, 32, 255}));  // 35 % of the plain grey
}

}  // namespace
}  // namespace vx::gui::dialogs
