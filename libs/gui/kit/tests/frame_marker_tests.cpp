// The coordinate frame marker's triad as shapes: axis lengths by the model's size, the axes' colours and
// widths, letters past the axis ends, the origin dot and the name's place.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "gui/kit/frame_marker.hpp"
#include "pennox/theme/palette.hpp"

namespace vx::kit {
namespace {

using pennox::Shape;
using pennox::ShapeKind;
using pennox::Vec2;

// Seen from the top with the origin on the camera's target: X runs right, Y up, Z at the eye.
TEST(FrameMarker, TheTriadSeenFromTheTop) {
  render::OrbitCamera camera;
  camera.yaw = -std::numbers::pi_v<float> / 2;
  camera.pitch = std::numbers::pi_v<float> / 2;
  camera.distance = 100.0f;
  const render::ScreenRect view{100, 50, 800, 600};
  const auto size = [](pennox::FontId, std::string_view t) { return Vec2{6.0f * static_cast<float>(t.size()), 11.0f}; };
  const theme::Palette& p = theme::active_palette();
  const Vec2 o{500, 350};
  for (const bool highlighted : {false, true}) {
    SCOPED_TRACE(highlighted);
    const std::vector<Shape> shapes = frame_marker_shapes(camera, view, {}, 10.0, "Repere1", highlighted, {}, size);
    ASSERT_EQ(shapes.size(), 9u);
    const auto centre = [](const Shape& s) { return Vec2{(s.rect.x0 + s.rect.x1) / 2, (s.rect.y0 + s.rect.y1) / 2}; };
    const pennox::Color colours[] = {p.danger(), p.success(), p.accent()};
    for (int k = 0; k < 3; ++k) {
      const Shape& line = shapes[2 * k];
      const Shape& letter = shapes[2 * k + 1];
      EXPECT_EQ(line.kind, ShapeKind::Line);
      EXPECT_EQ(line.color, colours[k]);
      EXPECT_FLOAT_EQ(line.width, highlighted ? 2.5f : 1.6f);
      EXPECT_NEAR(line.rect.x0, o.x, 1e-3);
      EXPECT_NEAR(line.rect.y0, o.y, 1e-3);
      EXPECT_EQ(letter.text, std::string(1, "XYZ"[k]));
      EXPECT_EQ(letter.color, colours[k]);
    }
    // X to the right and Y up, each letter 8 points past its end; Z points at the eye, its letter on the origin.
    EXPECT_GT(shapes[0].rect.x1, o.x + 10);
    EXPECT_NEAR(shapes[0].rect.y1, o.y, 1e-3);
    EXPECT_NEAR(centre(shapes[1]).x, shapes[0].rect.x1 + 8, 1e-3);
    EXPECT_NEAR(centre(shapes[1]).y, o.y, 1e-3);
    EXPECT_LT(shapes[2].rect.y1, o.y - 10);
    EXPECT_NEAR(centre(shapes[3]).y, shapes[2].rect.y1 - 8, 1e-3);
    EXPECT_NEAR(centre(shapes[5]).x, o.x, 1e-3);
    EXPECT_NEAR(centre(shapes[5]).y, o.y, 1e-3);

    const float r = highlighted ? 4.5f : 3.5f;
    const pennox::Color outline = highlighted ? p.accent() : p.text_secondary();
    EXPECT_EQ(shapes[6].kind, ShapeKind::Fill);
    EXPECT_EQ(shapes[6].rect, (pennox::Rect{o.x - r, o.y - r, o.x + r, o.y + r}));
    EXPECT_EQ(shapes[7].kind, ShapeKind::Stroke);
    EXPECT_EQ(shapes[7].color, outline);
    const Shape& name = shapes[8];
    EXPECT_EQ(name.text, "Repere1");
    EXPECT_EQ(name.color, outline);
    EXPECT_NEAR(name.rect.x1, o.x - 7, 1e-3);
    EXPECT_NEAR(name.rect.y0, o.y + 7, 1e-3);
  }
}

// The eye 100 above the origin looking down: a frame 50 above the eye has its origin and its X and Y axes
// behind it; only the part of Z that comes down in front of the eye is drawn, with its letter, no dot and
// no name. A frame in front of the eye is drawn whole.
TEST(FrameMarker, WhatLiesBehindTheEyeIsLeftOut) {
  render::OrbitCamera camera;
  camera.yaw = -std::numbers::pi_v<float> / 2;
  camera.pitch = std::numbers::pi_v<float> / 2;
  camera.distance = 100.0f;
  const render::ScreenRect view{0, 0, 800, 600};
  const auto size = [](pennox::FontId, std::string_view t) { return Vec2{6.0f * static_cast<float>(t.size()), 11.0f}; };
  FramePose pose;
  pose.origin = {10, 0, 150};
  pose.z = {0, 0, -1};
  const std::vector<Shape> shapes = frame_marker_shapes(camera, view, pose, 120.0, "Repere1", true, {}, size);
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_EQ(shapes[0].kind, ShapeKind::Line);
  EXPECT_EQ(shapes[0].color, theme::active_palette().accent());
  for (const float v : {shapes[0].rect.x0, shapes[0].rect.y0, shapes[0].rect.x1, shapes[0].rect.y1})
    EXPECT_TRUE(std::isfinite(v)) << v;
  EXPECT_EQ(shapes[1].text, "Z");
  // The drawn end is the axis end's own point, right of the view's centre.
  EXPECT_GT(shapes[0].rect.x1, 400.0f);

  pose.origin = {0, 0, 50};
  EXPECT_EQ(frame_marker_shapes(camera, view, pose, 20.0, "Repere1", true, {}, size).size(), 9u);
}

}  // namespace
}  // namespace vx::kit
