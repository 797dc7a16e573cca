/*
 * Pins the parts of the path model that need no scene: lights and sky for each environment kind,
 * the camera frame, the tone curve and the text form of the lights. The functions are called
 * directly and share no state, so the tests can run in any order. A changed constant shows up here
 * as a number rather than as a slightly different picture.
 */
#include "raytrace/path_model.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "raytrace/trace_descriptors.hpp"

namespace vx::raytrace {
namespace {

float azimuth_deg(Vec3 d) { return std::atan2(d.y, d.x) / DEG_TO_RAD; }
// Right only for unit vectors: asin takes z as the sine, and a z above 1 gives NaN.
float elevation_deg(Vec3 d) { return std::asin(d.z) / DEG_TO_RAD; }

TEST(EnvironmentLights, OutdoorSunTurnsWithTheRotation) {
  Environment env = environment_lights(1, 2, 0);
  ASSERT_EQ(env.lights.size(), 1u);
  EXPECT_NEAR(azimuth_deg(env.lights[0].direction), -60, 1e-3);
  EXPECT_NEAR(elevation_deg(env.lights[0].direction), 50, 1e-3);
  // The cosine of the cone's half angle, here about 1.2 degrees.
  EXPECT_FLOAT_EQ(env.lights[0].cos_max, 0.99978065f);
  EXPECT_FLOAT_EQ(env.lights[0].radiance.x, 5926.7334f * 2);
  Environment turned = environment_lights(1, 1, 90 * DEG_TO_RAD);
  // -60 + 90: the rotation is added to the azimuth, about the vertical axis.
  EXPECT_NEAR(azimuth_deg(turned.lights[0].direction), 30, 1e-3);
  EXPECT_EQ(turned.kind, 1);
  EXPECT_FLOAT_EQ(turned.rotation, 90 * DEG_TO_RAD);
}

TEST(EnvironmentLights, CountsAndConesPerKind) {
  const std::size_t counts[] = {3, 1, 0, 1, 2, 0};
  for (std::uint8_t k = 0; k < 6; ++k) {
    Environment env = environment_lights(k, 1, 0.3f);
    EXPECT_EQ(env.lights.size(), counts[k]) << int(k);
    for (const TraceLight& l : env.lights) EXPECT_NEAR(materials::length(l.direction), 1, 1e-6);
  }
  Environment neutral = environment_lights(3, 1, 1.0f);
  // Straight up lies on the axis of rotation, so turning by 1 radian leaves it alone.
  EXPECT_EQ(neutral.lights[0].direction, (Vec3{0, 0, 1}));
  EXPECT_NEAR(neutral.lights[0].cos_max, std::cos(35 * DEG_TO_RAD), 1e-6);
  // The solid angle of a cone, 2 pi (1 - cos): the cosine of 35 degrees is 0.819, which gives
  // about 1.14 steradians.
  EXPECT_FLOAT_EQ(light_solid_angle(neutral.lights[0]), 6.2831855f * (1 - neutral.lights[0].cos_max));
}

TEST(Sky, RadianceAtZenithAndNadir) {
  struct Case {
    std::uint8_t kind;
    Vec3 up, down;
  };
  const Case cases[] = {
      {0, {0.95f, 0.95f, 0.95f}, {0.30f, 0.30f, 0.30f}},
      {1, {0.20f, 0.38f, 0.85f}, {0.30f, 0.27f, 0.22f}},
      {2, {1.1f, 1.1f, 1.1f}, {0.24f, 0.24f, 0.24f}},
      {3, {0.74f, 0.74f, 0.74f}, {0.50f, 0.50f, 0.50f}},
      {4, {0.02f, 0.02f, 0.02f}, {0.015f, 0.015f, 0.015f}},
      {5, {1, 1, 1}, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    Vec3 up = sky_radiance(c.kind, 2, {0, 0, 1}), down = sky_radiance(c.kind, 2, {0, 0, -1});
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(up[i], 2 * c.up[i], 1e-5) << int(c.kind);
      EXPECT_NEAR(down[i], 2 * c.down[i], 1e-5) << int(c.kind);
    }
  }
  // The horizon of Outdoor is the first colour of its upper mix.
  EXPECT_NEAR(sky_radiance(1, 1, {1, 0, 0}).z, 0.95f, 1e-6);
}

TEST(TraceCamera, FrameAndFallbacks) {
  RenderCamera c;
  c.eye = {0, -10, 0};
  c.target = {0, 0, 0};
  c.up = {0, 0, 1};
  c.fov = 1.0f;
  TraceCamera t = make_trace_camera(c, 200, 100, 5);
  EXPECT_EQ(t.forward, (Vec3{0, 1, 0}));
  // The cross product of forward and the up hint: (0, 1, 0) x (0, 0, 1) = (1, 0, 0).
  EXPECT_EQ(t.right, (Vec3{1, 0, 0}));
  EXPECT_EQ(t.up, (Vec3{0, 0, 1}));
  EXPECT_FLOAT_EQ(t.aspect, 2);
  EXPECT_FLOAT_EQ(t.focus_distance, 10);
  EXPECT_FLOAT_EQ(t.ortho_offset, 15);
  EXPECT_FLOAT_EQ(t.tan_half_fov, std::tan(0.5f));

  c.target = c.eye;  // no direction: looks down -z
  t = make_trace_camera(c, 10, 0, 0);
  EXPECT_EQ(t.forward, (Vec3{0, 0, -1}));
  // A height of 0 counts as 1, which keeps the aspect ratio from dividing by zero.
  EXPECT_FLOAT_EQ(t.height, 1);
  // Eye and target coincide, so the distance of 0 is raised to a tiny positive floor.
  EXPECT_FLOAT_EQ(t.focus_distance, 1e-6f);
  // The up hint is parallel to the view: right comes from the forward's own basis.
  EXPECT_NEAR(materials::length(t.right), 1, 1e-6);
  EXPECT_NEAR(materials::dot(t.right, t.forward), 0, 1e-6);
  EXPECT_NEAR(materials::length(t.up), 1, 1e-6);
}

TEST(ToneCurve, AcesAndEncoding) {
  EXPECT_EQ(aces({0, -1, 100}), (Vec3{0, 0, 1}));
  EXPECT_NEAR(aces({1, 1, 1}).x, 0.80377f, 1e-4);
  EXPECT_EQ(encode_byte(0), 0);
  EXPECT_EQ(encode_byte(1), 255);
  // The sRGB curve lifts 0.5 to about 0.7354, and 0.7354 x 255 + 0.5 = 188.02 is cut to 188.
  EXPECT_EQ(encode_byte(0.5f), 188);
  EXPECT_EQ(encode_byte(0.001f), 3);  // linear segment: 12.92 x 0.001 x 255 + 0.5
  // Alpha skips that curve: 0.5 x 255 + 0.5 = 128.
  EXPECT_EQ(alpha_byte(0.5f), 128);
}

TEST(LightText, EnvironmentPrintsItsLights) {
  Environment env{4, 1.5f, 0.25f, {}};
  EXPECT_EQ(record::text_form(env), "Environment { kind: 4, brightness: 1.5, rotation: 0.25, lights: [] }");
  env.lights.push_back(TraceLight{{0, 0, 1}, 0.5f, {0.1f, 2, 3}});
  EXPECT_EQ(record::text_form(env.lights[0]),
            "Light { direction: Vec3(0.0, 0.0, 1.0), cos_max: 0.5, radiance: Vec3(0.1, 2.0, 3.0) }");
}

}  // namespace
}  // namespace vx::raytrace
